/*
 * Draws the sky into host images: one frame a call for VXUpdate, and up to six cube faces for
 * VXMakeCubemap. VXInit makes the target image and the device objects, and VXUpdate goes back to
 * it when that image is missing. Both kinds of drawing pass through RenderToImage, which binds the
 * texture, hands over the lent images and then runs the drawing function. After VXShutdown the
 * other commands here return early, as the weather renderer is gone.
 */
#include "Math/Units.h"
#include "Platform/Windows/DirectX 9/Camera.h"
#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "Platform/Windows/DirectX 9/SavedRenderTarget.h"
#include "PlugIns/Brumelo/Exports.h"
#include "PlugIns/Brumelo/State.h"

#include <algorithm>
#include <iostream>

using orvel::plugin::state;

namespace
{

constexpr int MaxStepsPerHour = 10;
constexpr int MaxCubeFaceSize = 256;
constexpr float CubeNearPlane = 1, CubeFarPlane = 200000; // metres

struct CubeFace
{
    int image;
    D3DXVECTOR3 direction;
    D3DXVECTOR3 up;
};

// The weather renderer exists from Constructor on, but the HDR renderer only once VXInit has made
// its target, so this stays false until then.
bool CanDraw()
{
    return state.weatherRenderer && state.hdrRenderer && state.host.IsComplete() && !state.deviceLost;
}

void MakeTargetAndDeviceObjects()
{
    const int width = state.host.GetDisplayWidth();
    const int height = state.host.GetDisplayHeight();
    state.host.MakeRenderTarget(state.targetImage, width, height, D3DFMT_A8R8G8B8);

    IDirect3DDevice9* device = state.host.GetDirect3DDevice();
    state.hdrRenderer = std::make_unique<OrvelHDRRenderer>(width, height);
    state.hdrRenderer->RestoreDeviceObjects(device);
    state.weatherRenderer->SetDevice(device);
    state.weatherRenderer->RestoreDeviceObjects(device);
}

// With 10 steps the sky gets 240 a day, the main clouds 10 an hour and the 2D clouds 5. A single
// step would halve to 0 in integer division, so the 2D clouds get at least 1.
void SetStepsPerHour(int steps)
{
    OrvelWeatherRenderer& weather = *state.weatherRenderer;
    weather.GetSkyRenderer()->SetStepsPerDay(static_cast<float>(steps) * orvel::math::HoursPerDay);
    weather.GetCloudRenderer()->SetStepsPerHour(steps);
    weather.Get2DCloudRenderer()->SetStepsPerHour(std::max(steps / 2, 1));
    weather.GetCloudRenderer()->SetDetail(1);
}

/// False, with nothing changed, when the texture cannot be bound.
bool BeginRenderToImage(IDirect3DDevice9* device, IDirect3DTexture9* texture)
{
    orvel::dx9::DeviceObject<IDirect3DSurface9> imageSurface;
    // The target is set only if the surface was obtained. The render states below change only
    // after both have succeeded, so a failure leaves the device as it was.
    if (FAILED(texture->GetSurfaceLevel(0, imageSurface.Receive())) || FAILED(device->SetRenderTarget(0, imageSurface)))
        return false;

    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);

    constexpr D3DCOLOR Red = 0xFFFF0000; // gives away any pixel that is not drawn
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Red, 1, 0);
    device->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, 0);
    device->SetRenderState(D3DRS_DEPTHBIAS, 0);
    return true;
}

void EndRenderToImage(IDirect3DDevice9* device)
{
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
}

/// Calls `draw` with the texture as the render target, and gives the host its own target back.
void RenderToImage(IDirect3DTexture9* texture, void (*draw)())
{
    IDirect3DDevice9* device = state.host.GetDirect3DDevice();
    // Declared before the target changes, so that its scope also covers the early return.
    const orvel::dx9::SavedRenderTarget hostTarget(device);
    if (!BeginRenderToImage(device, texture))
        return;

    // Done for each drawing, since the texture to be withheld is the one now bound as the target,
    // and that differs from face to face.
    state.images.HandTo(*state.weatherRenderer, state.host, texture);
    draw();
    EndRenderToImage(device);
}

// The weather is drawn between StartRender and FinishRender, with precipitation after the sky and
// clouds so that it lies over them.
void DrawFrame()
{
    state.hdrRenderer->StartRender();
    state.hdrRenderer->ApplyAtmospherics();
    state.weatherRenderer->Render(false);
    state.weatherRenderer->RenderPrecipitation();
    state.hdrRenderer->FinishRender();
}

/// Makes the image if need be. Null for one that exists and is not a render target of that size.
IDirect3DTexture9* GetFaceTexture(int image, int size)
{
    if (!state.host.GetExist(image))
        return state.host.MakeRenderTarget(image, size, size, D3DFMT_A8R8G8B8);

    IDirect3DTexture9* texture = state.host.GetPointer(image);
    D3DSURFACE_DESC level = {};
    if (!texture || FAILED(texture->GetLevelDesc(0, &level)))
        return nullptr;
    const auto edge = static_cast<UINT>(size);
    return level.Width == edge && level.Height == edge && level.Usage == D3DUSAGE_RENDERTARGET ? texture : nullptr;
}

void LookAtFace(IDirect3DDevice9* device, const D3DXVECTOR3& eye, const CubeFace& face)
{
    // D3DXMatrixLookAtLH wants a point to look at, not a direction, so the direction is added to
    // the eye.
    const D3DXVECTOR3 ahead(eye.x + face.direction.x, eye.y + face.direction.y, eye.z + face.direction.z);
    D3DXMATRIX view, projection;
    device->SetTransform(D3DTS_VIEW, D3DXMatrixLookAtLH(&view, &eye, &ahead, &face.up));
    // A right angle with an aspect ratio of 1 makes the six views meet at their edges without gap
    // or overlap.
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1, CubeNearPlane, CubeFarPlane);
    device->SetTransform(D3DTS_PROJECTION, &projection);
}

} // namespace

void VXInit(int image, int stepsPerHour)
{
    if (!state.weatherRenderer)
        return;

    SetShaderPath("../Media/Shaders/");
    // Kept even if the host's functions are not known yet: VXUpdate can then make the image from
    // this number once they are.
    state.targetImage = image;
    VXSetBrightness(1);
    if (!state.host.IsComplete())
        return;

    // An image that exists is never taken over. When the HDR renderer is there already, this is a
    // repeated call and ends quietly, with the step count unchanged.
    if (state.host.GetExist(image))
    {
        if (!state.hdrRenderer)
            std::cerr << "Brumelo will draw nothing: image " << image
                      << " exists, and the first VX INIT needs an image number that is free" << std::endl;
        return;
    }

    // New objects would make the host's reset fail. The first frame after it finds no image, and comes back here.
    if (!state.deviceLost)
        MakeTargetAndDeviceObjects();
    // A request for 25 becomes 10; 0, which VXUpdate passes, leaves the count alone.
    if (stepsPerHour > 0)
        SetStepsPerHour(std::min(stepsPerHour, MaxStepsPerHour));
}

void VXUpdate(float hours)
{
    if (!state.Accepts(hours) || state.targetImage == 0 || !state.host.IsComplete() || state.deviceLost)
        return;
    // This call only makes the image and draws nothing. The clock is not stepped, so the next
    // frame's step starts from where the sky still stands.
    if (!state.host.GetExist(state.targetImage))
        return VXInit(state.targetImage, 0);

    IDirect3DTexture9* texture = state.host.GetPointer(state.targetImage);
    if (!texture || !CanDraw())
        return;

    // The step is measured before Update moves the sky, and the models are told of it first so
    // that they expect the move. With the sky at 23 and the script at 1, the step is 2 hours and
    // Update gets 7200 seconds.
    const float step = state.clock.StepTo(hours, state.GetSkyHour());
    state.TellModelsTheStep(step);
    state.weatherRenderer->Update(step * orvel::math::SecondsPerHour);
    RenderToImage(texture, DrawFrame);
}

void VXMakeCubemap(int size, int east, int west, int up, int down, int north, int south)
{
    if (!CanDraw() || size < 1)
        return;

    IDirect3DDevice9* device = state.host.GetDirect3DDevice();
    // LookAtFace overwrites both transforms, so the host's are kept here and put back after the
    // last face. The eye is also read before the first face replaces the view.
    D3DXMATRIX hostView, hostProjection;
    device->GetTransform(D3DTS_VIEW, &hostView);
    device->GetTransform(D3DTS_PROJECTION, &hostProjection);
    const orvel::sky::float4 eye = orvel::dx9::Camera(device).GetPosition();

    // Here y points up. The faces that look along y take their up vector from z, because one
    // parallel to the view direction would give no valid view matrix.
    const CubeFace faces[] = {
        {east, {1, 0, 0}, {0, 1, 0}},  {west, {-1, 0, 0}, {0, 1, 0}}, {up, {0, 1, 0}, {0, 0, -1}},
        {down, {0, -1, 0}, {0, 0, 1}}, {north, {0, 0, 1}, {0, 1, 0}}, {south, {0, 0, -1}, {0, 1, 0}},
    };
    for (const CubeFace& face : faces)
    {
        if (face.image < 0)
            continue;
        LookAtFace(device, {eye.x, eye.y, eye.z}, face);
        // A size of 512 is drawn as 256, and an image that exists already must then measure 256 as
        // well. A face without a usable texture is skipped and the others go on.
        if (IDirect3DTexture9* texture = GetFaceTexture(face.image, std::min(size, MaxCubeFaceSize)))
            RenderToImage(texture, [] { state.weatherRenderer->Render(true); });
    }

    device->SetTransform(D3DTS_VIEW, &hostView);
    device->SetTransform(D3DTS_PROJECTION, &hostProjection);
}

// The HDR renderer stays until Constructor or Destructor drops it, and the device handlers go on
// serving it. Setting the target to 0 marks that no frames are drawn.
void VXShutdown()
{
    if (state.weatherRenderer)
        state.weatherRenderer->InvalidateDeviceObjects();
    state.weatherRenderer.reset();
    state.targetImage = 0;
}
