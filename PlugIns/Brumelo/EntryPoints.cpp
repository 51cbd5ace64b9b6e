/*
 * Builds and takes down the one plug-in state, and carries it through the loss and reset of the
 * host's device. Constructor makes the weather renderer without touching a device. D3DDeviceLost
 * lets the renderers drop their device objects; D3DDeviceNotReset restores them and only then
 * hands over the lent images. Either renderer may be absent at that time, so each is checked by
 * itself.
 */
#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "PlugIns/Brumelo/Exports.h"
#include "PlugIns/Brumelo/State.h"

using orvel::plugin::state;

namespace
{

std::unique_ptr<OrvelWeatherRenderer> MakeWeatherRenderer()
{
    // Sky and clouds are soft, so they are drawn small and magnified.
    constexpr int BufferWidth = 480, BufferHeight = 360;
    constexpr bool UseBuffer = true, GammaPass = false, ColourSky = false;
    constexpr bool Sky = true, Clouds = true, Cirrus = true, Rain = true;
    return std::make_unique<OrvelWeatherRenderer>(UseBuffer, GammaPass, BufferWidth, BufferHeight, Sky, Clouds, Cirrus,
                                                  Rain, ColourSky);
}

} // namespace

void Constructor()
{
    SetLoadFromResources(false);
    SetResourceModuleName("Brumelo.dll");

    state.weatherRenderer = MakeWeatherRenderer();
    state.weatherRenderer->GetCloudRenderer()->GetCloudKeyframer()->SetUserKeyframes(false);
    state.weatherRenderer->Get2DCloudRenderer()->GetCloudKeyframer()->SetUserKeyframes(false);
    state.weatherRenderer->Get2DCloudRenderer()->SetEnabled(false);
    state.hdrRenderer.reset();
    // Reads the hour from the renderer made above, so it has to come after that assignment.
    state.clock.SkyWasSetTo(state.GetSkyHour());
}

void PreDestructor() {}

void Destructor()
{
    // A host that starts the plug-in again without unloading it may not hand over its functions again.
    const orvel::plugin::HostFunctions host = state.host;
    // Assigning a fresh State destroys both renderers and puts the clock, the image numbers and
    // the lost flag back to their defaults.
    state = {};
    state.host = host;
}

void ReceiveCoreDataPtr(void* coreData)
{
    state.host = orvel::plugin::HostFunctions::Find(coreData);
}

int GetAssociatedDLLs()
{
    return 1;
}

int GetNumDependencies()
{
    return 0;
}

const char* GetDependencyID(int)
{
    return "";
}

void ReceiveDependenciesHinstance(char*, HINSTANCE) {}

void D3DDeviceLost()
{
    // Set even without a renderer, because VXInit and VXUpdate read it to keep from making device
    // objects before the reset.
    state.deviceLost = true;
    if (state.weatherRenderer)
        state.weatherRenderer->InvalidateDeviceObjects();
    if (state.hdrRenderer)
        state.hdrRenderer->InvalidateDeviceObjects();
}

void D3DDeviceNotReset()
{
    state.deviceLost = false;
    if (!state.host.IsComplete())
        return;

    IDirect3DDevice9* device = state.host.GetDirect3DDevice();
    if (state.weatherRenderer)
        state.weatherRenderer->RestoreDeviceObjects(device);
    if (state.hdrRenderer)
        state.hdrRenderer->RestoreDeviceObjects(device);

    if (state.weatherRenderer)
    {
        // Renew has to come first: a number that had no texture when it was named may have one
        // now, and HandTo passes on only the images in use.
        state.images.Renew(state.host);
        state.images.HandTo(*state.weatherRenderer, state.host, nullptr);
    }
}
