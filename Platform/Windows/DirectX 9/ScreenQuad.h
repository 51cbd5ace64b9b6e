#pragma once

#include "Base/Export.h"
#include "Platform/Windows/DirectX 9/DeviceObject.h"

#include <d3dx9.h>

namespace orvel::dx9
{

/// The power that turns linear light into the values that a display takes.
constexpr float DisplayGamma = 1 / 2.2f;

/// Stretches a texture over a render target of width x height pixels, on the far plane. Texel centres map onto
/// pixel centres as Direct3D maps them: a texture of the target's size is copied texel for texel, and a smaller one
/// is magnified about the target's centre.
class ORVEL_API ScreenQuad
{
public:
    HRESULT Restore(IDirect3DDevice9* device);
    void Invalidate() { m_declaration.Reset(); }

    /// Draws with the effect's current technique and parameters.
    HRESULT Draw(int width, int height, ID3DXEffect* effect) const;

    /// Draws the texture without a shader, filtered and clamped, replacing what the target held. Depth and the alpha
    /// test follow the device's present states; every other state that the copy depends on, texture stages and
    /// sampler 0 among them, is set for it alone and given back after it.
    HRESULT Copy(int width, int height, IDirect3DTexture9* texture) const;

private:
    void Bind() const;

    IDirect3DDevice9* m_device = nullptr;
    DeviceObject<IDirect3DVertexDeclaration9> m_declaration;
};

} // namespace orvel::dx9
