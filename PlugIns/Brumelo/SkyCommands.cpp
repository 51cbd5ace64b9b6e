#include "PlugIns/Brumelo/Exports.h"
#include "PlugIns/Brumelo/State.h"

#include <algorithm>

using orvel::plugin::state;
using orvel::sky::float4;

namespace
{

constexpr float DefaultSunIrradiance = 25;

// The sky's half-float tables hold light up to 65504 and burn white beyond it. A colour of 1e18 lies far past that,
// and keeps the products that the tables and the shaders take of the light (sums over the march's steps, phase
// functions, gains) twenty orders of magnitude below the float limit, past which they turn into infinities and NaNs.
constexpr float MaxSunColour = 1e18f;
constexpr float ScatteringUnitPerKm = 0.001f;

OrvelSkyRenderer& SkyRenderer()
{
    return *state.weatherRenderer->GetSkyRenderer();
}

} // namespace

void VXSetSunImage(int image, float angularRadius)
{
    if (!state.Accepts(angularRadius))
        return;
    if (IDirect3DTexture9* texture = state.images.sunImage.Name(image, state.host))
        SkyRenderer().SetSunTexture(texture, angularRadius);
}

void VXSetSunColor(float red, float green, float blue)
{
    if (!state.Accepts(red, green, blue))
        return;
    const auto bound = [](float channel) { return std::clamp(channel, -MaxSunColour, MaxSunColour); };
    SkyRenderer().GetSkyInterface()->SetSunIrradiance(float4(bound(red), bound(green), bound(blue), 0) *
                                                      DefaultSunIrradiance);
}

void VXSetSunDirectionX(float x, float y, float z)
{
    if (!state.Accepts(x, y, z))
        return;
    SkyRenderer().GetSiderealSkyInterface()->SetAutomaticSunPosition(false);
    SkyRenderer().GetSkyInterface()->SetDirectionToSun(float4(x, y, z, 0));
}

void VXSetAutoSunDirection()
{
    if (state.Accepts())
        SkyRenderer().GetSiderealSkyInterface()->SetAutomaticSunPosition(true);
}

void VXSetPlanetImage(int planet, int image, float angularRadius, int lighting)
{
    if (!state.Accepts(angularRadius))
        return;
    IDirect3DTexture9* texture = state.images.planetImages[planet].Name(image, state.host);
    if (!texture)
        return;

    if (lighting < 0 && angularRadius < 0)
        SkyRenderer().SetPlanetTexture(planet, texture);
    else
        SkyRenderer().SetPlanet(planet, texture, angularRadius, lighting != 0);
}

void VXSetPlanetDirection(int planet, float x, float y, float z)
{
    if (state.Accepts(x, y, z))
        SkyRenderer().SetPlanetDirection(planet, x, y, z);
}

void VXSetScattering(float red, float green, float blue)
{
    if (!state.Accepts(red, green, blue))
        return;
    SkyRenderer().GetSiderealSkyInterface()->SetAutomaticRayleighCoefficients(false);
    SkyRenderer().GetSiderealSkyInterface()->SetRayleigh(float4(red, green, blue, 0) * ScatteringUnitPerKm);
}

void VXSetTime(float hour)
{
    if (!state.Accepts(hour))
        return;
    // The date stays, so the models see a step within the day, forward or back.
    const float before = state.GetSkyHour();
    SkyRenderer().SetTime(hour);
    state.TellModelsTheStep(state.GetSkyHour() - before);
    state.clock.SkyWasSetTo(state.GetSkyHour());
}
