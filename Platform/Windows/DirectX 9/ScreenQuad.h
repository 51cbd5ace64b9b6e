#pragma once

#include "Base/Export.h"
#include "Platform/Windows/DirectX 9/DeviceObject.h"

#include <d3dx9.h>

namespace orvel::dx9
{

/// The power that turns linear light into the values that a display takes.
constexpr float DisplayGamma = 1 / 2.2f;

/// Stretches a texture over the render target from (0, 0) to (width, height), in pixels, on the far plane.
/// The corners lie on pixel centres, so the picture moves half a pixel right and down.
class ORVEL_API ScreenQuad
{
public:
    HRESULT Restore(IDirect3DDevice9* device);
    void Invalidate() { m_declaration.Reset(); }

    /// Draws with the effect's current technique and parameters.
    HRESULT Draw(int width, int height, ID3DXEffect* effect) const;

    /// Draws the texture without a shader, filtered and clamped, in the device's present render states.
    HRESULT Copy(int width, int height, IDirect3DTexture9* texture) const;

private:
    void Bind() const;

    IDirect3DDevice9* m_device = nullptr;
    DeviceObject<IDirect3DVertexDeclaration9> m_declaration;
};

} // namespace orvel::dx9
