#pragma once

#include "Base/Export.h"
#include "Platform/Windows/DirectX 9/DeviceObject.h"

#include <d3d9.h>

namespace orvel::dx9
{

/// A texture to draw into, and its surface. Assign {} to release both.
struct ORVEL_API RenderBuffer
{
    /// Makes a texture of one level in the default pool. The old one goes first, so the two never take up memory
    /// together. A failure leaves no surface.
    HRESULT Create(IDirect3DDevice9* device, int width, int height, D3DFORMAT format);

    DeviceObject<IDirect3DTexture9> texture;
    DeviceObject<IDirect3DSurface9> surface;
};

/// Clears the render target to opaque black and, if asked, the depth buffer to the far plane.
ORVEL_API HRESULT ClearToBlack(IDirect3DDevice9* device, bool depthToo = false);

} // namespace orvel::dx9
