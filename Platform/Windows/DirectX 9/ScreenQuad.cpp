#include "Platform/Windows/DirectX 9/ScreenQuad.h"

#include "Platform/Windows/DirectX 9/EffectPass.h"
#include "Platform/Windows/DirectX 9/StateScope.h"

#include <array>
#include <cstddef>

namespace orvel::dx9
{
namespace
{

struct Vertex
{
    float x, y, z, rhw;
    float u, v;
};

// Direct3D puts a pixel's centre on whole coordinates and a texel's on halves. With its corners half a pixel up and
// left, the quad covers whole pixels, and each pixel reads the texture at its own place.
std::array<Vertex, 4> MakeFan(int width, int height)
{
    constexpr float left = -0.5f, top = -0.5f;
    const float right = static_cast<float>(width) + left;
    const float bottom = static_cast<float>(height) + top;
    return {
        {{left, top, 1, 1, 0, 0}, {right, top, 1, 1, 1, 0}, {right, bottom, 1, 1, 1, 1}, {left, bottom, 1, 1, 0, 1}}};
}

} // namespace

HRESULT ScreenQuad::Restore(IDirect3DDevice9* device)
{
    const D3DVERTEXELEMENT9 elements[] = {
        {0, offsetof(Vertex, x), D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
        {0, offsetof(Vertex, u), D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END()};
    m_device = device;
    return device->CreateVertexDeclaration(elements, m_declaration.Receive());
}

HRESULT ScreenQuad::Draw(int width, int height, ID3DXEffect* effect) const
{
    Bind();
    return DrawWithEffect(m_device, effect, D3DPT_TRIANGLEFAN, 2, MakeFan(width, height).data());
}

HRESULT ScreenQuad::Copy(int width, int height, IDirect3DTexture9* texture) const
{
    // No effect pass gives the game its states back here, so the copy sets what its picture depends on and restores
    // the states it found. Pre-transformed vertices ignore the transforms, so those stay as they are: later draws read
    // the camera from them. Depth and the alpha test are the caller's.
    StateScope states(m_device);
    states.Set(D3DRS_ALPHABLENDENABLE, FALSE)
        .Set(D3DRS_FOGENABLE, FALSE)
        .Set(D3DRS_STENCILENABLE, FALSE)
        .Set(D3DRS_COLORWRITEENABLE, 0xF)
        .Set(D3DRS_CULLMODE, D3DCULL_NONE)
        .Set(D3DRS_FILLMODE, D3DFILL_SOLID)
        .Set(D3DRS_SHADEMODE, D3DSHADE_GOURAUD)
        .Set(D3DRS_SRGBWRITEENABLE, FALSE)
        .Set(D3DRS_CLIPPLANEENABLE, 0)
        .Set(D3DRS_SCISSORTESTENABLE, FALSE)
        .Set(D3DRS_WRAP0, 0);

    // The texel as it stands, from the one level of the texture.
    states.SetTexture(0, texture)
        .SetSampler(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP)
        .SetSampler(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP)
        .SetSampler(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR)
        .SetSampler(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR)
        .SetSampler(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE)
        .SetSampler(0, D3DSAMP_MAXMIPLEVEL, 0)
        .SetSampler(0, D3DSAMP_MIPMAPLODBIAS, 0)
        .SetSampler(0, D3DSAMP_SRGBTEXTURE, FALSE);
    states.SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1)
        .SetStage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE)
        .SetStage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1)
        .SetStage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE)
        .SetStage(0, D3DTSS_TEXCOORDINDEX, 0)
        .SetStage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE)
        .SetStage(0, D3DTSS_RESULTARG, D3DTA_CURRENT)
        .SetStage(1, D3DTSS_COLOROP, D3DTOP_DISABLE)
        .SetStage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);

    Bind();
    return m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, MakeFan(width, height).data(), sizeof(Vertex));
}

void ScreenQuad::Bind() const
{
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
    m_device->SetVertexDeclaration(m_declaration);
}

} // namespace orvel::dx9
