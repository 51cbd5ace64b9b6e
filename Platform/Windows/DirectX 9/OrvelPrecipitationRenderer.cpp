/*
 * Draws rain as a textured double cone around the camera. Update advances the scroll offset of the
 * texture, and Render passes it to the effect with the intensity and the light colour. Render
 * draws nothing until the intensity is above 0 and the effect, the declaration and a texture are
 * all there.
 */
#include "Platform/Windows/DirectX 9/OrvelPrecipitationRenderer.h"

#include "Platform/Windows/DirectX 9/Camera.h"
#include "Platform/Windows/DirectX 9/EffectPass.h"
#include "Platform/Windows/DirectX 9/StateScope.h"
#include "Platform/Windows/DirectX 9/VReturn.h"

#include <array>
#include <cmath>
#include <cstddef>

using namespace orvel::dx9;

namespace
{

using Vertex = OrvelPrecipitationRenderer::Vertex;

constexpr float RingRadius = 10; // metres
constexpr float TipHeight = 100; // metres above and below the ring
constexpr int Sectors = 36;
constexpr float FullTurn = 6.28318f;
constexpr float TextureRepeats = 14; // around the ring
constexpr double FallSpeed = 1.6;    // heights of the texture a second
constexpr float DropAlbedo = 0.02f;  // share of the light that a drop sends to the eye

// One triangle strip, zigzagging between ring and tip: around the lower cone, then around the upper.
using Cone = std::array<Vertex, 2 * 2 * (Sectors + 1)>;

// Sector 9 of 36, a quarter turn, puts its ring vertex at about (0, 0, 10) with u = 3.5. Each tip
// is stored once per sector, because u differs while the position stays the same.
Cone MakeCone()
{
    Cone cone;
    auto vertex = cone.begin();
    // The strip runs on from the lower cone to the upper. The triangle that joins the tips lies in
    // a plane through the axis, so an eye at the centre sees it edge-on.
    for (const float side : {-1.0f, 1.0f})
        for (int sector = 0; sector <= Sectors; ++sector)
        {
            // The last step returns to the first position with u = 14 instead of 0. As 14 is
            // whole, the repeating texture meets itself without a seam.
            const float turns = static_cast<float>(sector) / Sectors;
            const float angle = FullTurn * turns;
            const float u = TextureRepeats * turns;
            *vertex++ = {RingRadius * std::cos(angle), 0, RingRadius * std::sin(angle), u, 0, 1};
            *vertex++ = {0, side * TipHeight, 0, u, side, 0};
        }
    return cone;
}

const Cone ConeVertices = MakeCone();

// The second element covers three floats: u, v and the value that is 1 on the ring and 0 at the
// tips.
const D3DVERTEXELEMENT9 VertexElements[] = {
    {0, offsetof(Vertex, x), D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, offsetof(Vertex, u), D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END()};

} // namespace

OrvelPrecipitationRenderer::~OrvelPrecipitationRenderer()
{
    DeleteDeviceObjects();
}

HRESULT OrvelPrecipitationRenderer::RestoreDeviceObjects(IDirect3DDevice9* device)
{
    m_device = device;
    // A failure here is reported but does not stop the restore. Render checks for the declaration
    // itself.
    V_REPORT(device->CreateVertexDeclaration(VertexElements, m_declaration.Receive()));
    V_RETURN(CreateDX9Effect(device, *m_effect.Receive(), "orvel_rain.fx", {}, {{"orvel_rain", &m_handles.technique}}));

    m_handles.worldViewProj = m_effect->GetParameterByName(nullptr, "worldViewProj");
    m_handles.offset = m_effect->GetParameterByName(nullptr, "offset");
    m_handles.intensity = m_effect->GetParameterByName(nullptr, "intensity");
    m_handles.lightColour = m_effect->GetParameterByName(nullptr, "lightColour");

    return V_REPORT(m_texture.Restore(device));
}

HRESULT OrvelPrecipitationRenderer::InvalidateDeviceObjects()
{
    m_declaration.Reset();
    m_texture.Invalidate();
    return InvalidateEffect(m_effect);
}

HRESULT OrvelPrecipitationRenderer::DeleteDeviceObjects()
{
    InvalidateDeviceObjects();
    return S_OK;
}

void OrvelPrecipitationRenderer::Update(float seconds)
{
    // Summed in double precision, so that small steps still count after a long run; 1/60 s adds
    // about 0.027.
    m_offset += FallSpeed * seconds;
}

void OrvelPrecipitationRenderer::SetLightColour(const orvel::sky::float4& colour)
{
    m_lightColour = DropAlbedo * colour;
    // The scaling has changed w as well, so it is set back to 1.
    m_lightColour.w = 1;
}

HRESULT OrvelPrecipitationRenderer::SetRainTexture(IDirect3DTexture9* texture)
{
    m_texture.Borrow(texture);
    return S_OK;
}

HRESULT OrvelPrecipitationRenderer::Render()
{
    // Written as a negated comparison so that a NaN intensity draws nothing either.
    if (!(m_intensity > 0) || !m_effect || !m_declaration || !m_texture.Get())
        return S_OK;

    // The texture repeats, so whole heights change nothing. They would only use up the shader's precision.
    const auto offset = static_cast<float>(m_offset - std::floor(m_offset));
    // The cone is built around the origin, and the centred view keeps the eye there, so the rain
    // travels with the camera.
    const D3DXMATRIX worldViewProj = Camera(m_device).GetCentredViewProjection();
    m_effect->SetTechnique(m_handles.technique);
    m_effect->SetMatrix(m_handles.worldViewProj, &worldViewProj);
    m_effect->SetFloat(m_handles.offset, offset);
    m_effect->SetFloat(m_handles.intensity, m_intensity);
    SetVector(m_effect, m_handles.lightColour, m_lightColour);

    m_device->SetVertexDeclaration(m_declaration);
    StateScope states(m_device);
    states.SetTexture(0, m_texture.Get());
    // The 148 vertices, two cones of 37 pairs, make 146 triangles.
    return DrawWithEffect(m_device, m_effect, D3DPT_TRIANGLESTRIP, ConeVertices.size() - 2, ConeVertices.data());
}
