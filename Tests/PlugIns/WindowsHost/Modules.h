#pragma once

#include <d3d9.h>

// What the host itself asks of its two modules. The plug-in finds the rest by decorated name.
extern "C"
{
    /// TWKSetupDebug.dll. The device stays the host's.
    void SetUpDisplay(IDirect3DDevice9* device, int width, int height);

    /// TWKImageDebug.dll. Every image goes before the device does, and render targets before it is reset.
    void UseDevice(IDirect3DDevice9* device);
    void DropImages(bool renderTargetsOnly);

    /// Makes or remakes an image as a render target, as a game makes its own. Null when the device refuses.
    IDirect3DTexture9* MakeRenderTarget(int image, int width, int height, D3DFORMAT format);
} // extern "C"
