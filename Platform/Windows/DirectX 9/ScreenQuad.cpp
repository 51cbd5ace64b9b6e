#include "Platform/Windows/DirectX 9/ScreenQuad.h"

#include "Platform/Windows/DirectX 9/EffectPass.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <vector>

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

/// Sets render states for as long as it lives, then gives each its earlier value back.
class RenderStateScope
{
public:
    struct Setting
    {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };

    RenderStateScope(IDirect3DDevice9* device, std::initializer_list<Setting> settings) : m_device(device)
    {
        for (const Setting& setting : settings)
        {
            DWORD earlier = 0;
            m_device->GetRenderState(setting.state, &earlier);
            m_earlier.push_back({setting.state, earlier});
            m_device->SetRenderState(setting.state, setting.value);
        }
    }
    RenderStateScope(const RenderStateScope&) = delete;
    RenderStateScope& operator=(const RenderStateScope&) = delete;

    ~RenderStateScope()
    {
        for (const Setting& setting : m_earlier)
            m_device->SetRenderState(setting.state, setting.value);
    }

private:
    IDirect3DDevice9* m_device;
    std::vector<Setting> m_earlier;
};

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
    const RenderStateScope states(m_device, {{D3DRS_ALPHABLENDENABLE, FALSE},
                                             {D3DRS_FOGENABLE, FALSE},
                                             {D3DRS_STENCILENABLE, FALSE},
                                             {D3DRS_COLORWRITEENABLE, 0xF},
                                             {D3DRS_CULLMODE, D3DCULL_NONE},
                                             {D3DRS_FILLMODE, D3DFILL_SOLID},
                                             {D3DRS_SRGBWRITEENABLE, FALSE},
                                             {D3DRS_CLIPPLANEENABLE, 0}});
    Bind();
    m_device->SetTexture(0, texture);
    m_device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    m_device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    const HRESULT result =
        m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, MakeFan(width, height).data(), sizeof(Vertex));
    m_device->SetTexture(0, nullptr);
    return result;
}

void ScreenQuad::Bind() const
{
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
    m_device->SetVertexDeclaration(m_declaration);
}

} // namespace orvel::dx9
