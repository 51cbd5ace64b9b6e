#pragma once

#include "Base/Export.h"
#include "Platform/Windows/DirectX 9/DeviceObject.h"

#include <d3d9.h>

namespace orvel::dx9
{

/// Remembers the device's render target 0, its depth-stencil surface or the lack of one, the viewport and the scissor
/// rectangle, and gives them all back when it ends: binding a target sets the other two to the whole target.
/// While it lives it holds both surfaces, so the device cannot be reset.
class ORVEL_API SavedRenderTarget
{
public:
    explicit SavedRenderTarget(IDirect3DDevice9* device);
    SavedRenderTarget(const SavedRenderTarget&) = delete;
    SavedRenderTarget& operator=(const SavedRenderTarget&) = delete;
    ~SavedRenderTarget();

    /// Null when none was bound.
    IDirect3DSurface9* GetDepthStencil() const { return m_depthStencil; }

    /// The size and format of the saved target; all 0 when there is none.
    D3DSURFACE_DESC GetDescription() const;

private:
    IDirect3DDevice9* m_device;
    DeviceObject<IDirect3DSurface9> m_target;
    DeviceObject<IDirect3DSurface9> m_depthStencil;
    D3DVIEWPORT9 m_viewport = {};
    RECT m_scissorRect = {};
};

} // namespace orvel::dx9
