/*
 * Draws one quad over the viewport with an effect that combines a finished image with the sky's
 * fade textures. The setters only store what they are given; Render checks that the needed inputs
 * are there, passes them to the effect and draws from user memory. The effect, its handles and the
 * vertex declaration come from RestoreDeviceObjects. Invalidating drops the input image with them,
 * so it has to be set again before anything is drawn.
 */
#include "Platform/Windows/DirectX 9/OrvelAtmosphericsRenderer.h"

#include "Platform/Windows/DirectX 9/Camera.h"
#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "Platform/Windows/DirectX 9/EffectPass.h"
#include "Platform/Windows/DirectX 9/VReturn.h"

#include <array>
#include <cstddef>

using namespace orvel::dx9;

namespace
{

struct Vertex
{
    float x, y; // clip space
    // The declaration reads these three as one FLOAT3, so the shader finds u and v in the second
    // and third components of texture coordinate 0.
    float unused, u, v;
};

const D3DVERTEXELEMENT9 VertexElements[] = {
    {0, offsetof(Vertex, x), D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, offsetof(Vertex, unused), D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END()};

// Direct3D maps the edge of clip space onto the centres of the outer pixels. With its corners half a pixel up and left
// of that edge, the quad covers whole pixels, and each pixel reads the image at its own place.
std::array<Vertex, 4> CoverViewport(IDirect3DDevice9* device)
{
    D3DVIEWPORT9 viewport = {};
    device->GetViewport(&viewport);
    // Clip space is 2 wide, so half a pixel is 1 / width. A viewport 800 pixels wide puts the left
    // edge at -1.00125 and the right edge at 0.99875.
    const float left = -1 - 1.0f / static_cast<float>(viewport.Width);
    const float top = 1 + 1.0f / static_cast<float>(viewport.Height);
    const float right = left + 2, bottom = top - 2;
    // The corners go round the quad, as the triangle fan in Render needs. v is 1 at the bottom
    // because texture rows run downwards.
    return {
        {{left, bottom, 0.5f, 0, 1}, {right, bottom, 0.5f, 1, 1}, {right, top, 0.5f, 1, 0}, {left, top, 0.5f, 0, 0}}};
}

} // namespace

OrvelAtmosphericsRenderer::~OrvelAtmosphericsRenderer()
{
    DeleteDeviceObjects();
}

HRESULT OrvelAtmosphericsRenderer::RestoreDeviceObjects(IDirect3DDevice9* device)
{
    m_device = device;
    V_RETURN(CreateDX9Effect(device, *m_effect.Receive(), "atmospherics.fx", {},
                             {{"orvel_atmospherics", &m_handles.technique}}));

    // The null parent makes the search cover the effect's top-level parameters. The names must
    // match those in "atmospherics.fx", including their case.
    const auto parameter = [&](const char* name) { return m_effect->GetParameterByName(nullptr, name); };
    m_handles.invViewProj = parameter("invViewProj");
    m_handles.altitudeTexCoord = parameter("altitudeTexCoord");
    m_handles.lightDir = parameter("lightDir");
    m_handles.mieRayleighRatio = parameter("MieRayleighRatio");
    m_handles.hazeEccentricity = parameter("HazeEccentricity");
    m_handles.fadeInterp = parameter("fadeInterp");
    m_handles.imageTexture = parameter("imageTexture");
    m_handles.lossTexture1 = parameter("lossTexture1");
    m_handles.lossTexture2 = parameter("lossTexture2");
    m_handles.inscatterTexture1 = parameter("inscatterTexture1");
    m_handles.inscatterTexture2 = parameter("inscatterTexture2");

    return device->CreateVertexDeclaration(VertexElements, m_declaration.Receive());
}

HRESULT OrvelAtmosphericsRenderer::InvalidateDeviceObjects()
{
    m_image = nullptr;
    m_declaration.Reset();
    return InvalidateEffect(m_effect);
}

void OrvelAtmosphericsRenderer::SetInputTextures(IDirect3DTexture9* image, IDirect3DTexture9*)
{
    m_image = image;
}

void OrvelAtmosphericsRenderer::SetFadeTextures(IDirect3DBaseTexture9* loss1, IDirect3DBaseTexture9* loss2,
                                                IDirect3DBaseTexture9* inscatter1, IDirect3DBaseTexture9* inscatter2)
{
    m_loss1 = loss1;
    m_loss2 = loss2;
    m_inscatter1 = inscatter1;
    m_inscatter2 = inscatter2;
}

HRESULT OrvelAtmosphericsRenderer::Render()
{
    // Missing inputs count as success, so the result does not tell the caller whether anything was
    // drawn.
    if (!CanDraw())
        return S_OK;

    SetParameters();
    m_device->SetVertexDeclaration(m_declaration);
    m_effect->SetTechnique(m_handles.technique);
    // The pass begins inside this call, with the technique and parameters set above. The temporary
    // array lives until the whole statement ends, and so outlasts the draw that reads it.
    const HRESULT result = DrawWithEffect(m_device, m_effect, D3DPT_TRIANGLEFAN, 2, CoverViewport(m_device).data());
    m_effect->SetTexture(m_handles.imageTexture, nullptr); // or the effect would keep another's render target alive
    return result;
}

bool OrvelAtmosphericsRenderer::CanDraw() const
{
    return m_effect && m_declaration && m_image && m_loss1 && m_loss2 && m_inscatter1 && m_inscatter2;
}

void OrvelAtmosphericsRenderer::SetParameters()
{
    // The view is centred on the viewer, so the inverse leads from a point in clip space to a
    // direction from the eye, free of the camera's position. The inversion may write over its own
    // input.
    D3DXMATRIX clipToDirection = Camera(m_device).GetCentredViewProjection();
    D3DXMatrixInverse(&clipToDirection, nullptr, &clipToDirection);
    m_effect->SetMatrix(m_handles.invViewProj, &clipToDirection);

    if (m_sky)
    {
        m_effect->SetFloat(m_handles.hazeEccentricity, m_sky->GetMieEccentricity());
        // The sky has z up and the device's world y up: a light straight overhead, (0, 0, 1),
        // becomes (0, 1, 0).
        SetVector(m_effect, m_handles.lightDir, SwapYZ(m_sky->GetDirectionToLight()));
        SetVector(m_effect, m_handles.mieRayleighRatio, m_sky->GetMieRayleighRatio());
    }

    m_effect->SetFloat(m_handles.fadeInterp, m_fadeInterpolation);
    m_effect->SetFloat(m_handles.altitudeTexCoord, m_altitudeTexCoord);
    m_effect->SetTexture(m_handles.imageTexture, m_image);
    m_effect->SetTexture(m_handles.lossTexture1, m_loss1);
    m_effect->SetTexture(m_handles.lossTexture2, m_loss2);
    m_effect->SetTexture(m_handles.inscatterTexture1, m_inscatter1);
    m_effect->SetTexture(m_handles.inscatterTexture2, m_inscatter2);
}
