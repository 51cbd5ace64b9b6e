/*
 * Sets up a sky model with its fade table, and draws the sky as a cube centred on the camera. The
 * fade table works out the colours and writes them through the callback methods of this class into
 * three keyframes of textures; Render blends the first two. Render also records the camera's
 * height, which the next Update passes to the table, so the tables follow the camera one frame
 * behind. The callback is attached only between RestoreDeviceObjects and InvalidateDeviceObjects,
 * while there is a texture format to create textures with.
 */
#include "Platform/Windows/DirectX 9/OrvelSkyRenderer.h"

#include "Math/Units.h"
#include "Platform/Windows/DirectX 9/Camera.h"
#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "Platform/Windows/DirectX 9/EffectPass.h"
#include "Platform/Windows/DirectX 9/VReturn.h"
#include "Sky/AltitudeFadeTable.h"
#include "Sky/ColourFadeTable.h"
#include "Sky/ColourSkyNode.h"
#include "Sky/SkyNode.h"

#include <fstream>

using namespace orvel::dx9;
using namespace orvel::sky;

namespace
{

constexpr int SkyElevations = 128;
constexpr int FadeElevations = 128;
constexpr int FadeDistances = 32;
constexpr float FadeDistanceKm = 200;

constexpr float Noon = 0.5f;
constexpr float4 SunIrradiance = {25, 25, 25, 0};
constexpr float HazeScaleHeightKm = 2;

using Position = std::array<float, 3>;
using Cube = std::array<Position, 36>;

// Three axes, two sides and six corners make the 36 vertices, or 12 triangles. Both sides of an
// axis take their corners in the same order, so opposite faces wind opposite ways when seen from
// the centre.
constexpr Cube MakeCube(float halfSide)
{
    constexpr struct
    {
        std::size_t normal, a, b;
    } Axes[] = {{2, 0, 1}, {1, 0, 2}, {0, 1, 2}};
    constexpr float TwoTriangles[][2] = {{-1, -1}, {1, -1}, {1, 1}, {1, 1}, {-1, 1}, {-1, -1}};

    Cube cube = {};
    std::size_t count = 0;
    for (const auto& axes : Axes)
        for (const float side : {halfSide, -halfSide})
            for (const auto& corner : TwoTriangles)
            {
                // For the first axes {2, 0, 1}, the positive side of 250 and the corner {1, -1},
                // this gives (250, -250, 250).
                Position& vertex = cube[count++];
                vertex[axes.normal] = side;
                vertex[axes.a] = corner[0] * halfSide;
                vertex[axes.b] = corner[1] * halfSide;
            }
    return cube;
}

// The camera sits at the centre, so the size does not change the direction in which any point of
// the cube is seen.
constexpr Cube SkyCubeVertices = MakeCube(250);

const D3DVERTEXELEMENT9 VertexElements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                            D3DDECL_END()};

} // namespace

// The smart pointer m_skyNode holds the node; m_sky and m_siderealSky are plain pointers to the
// same object and live only as long as it does. m_siderealSky stays null for a colour sky, which
// is what SetTime tests.
OrvelSkyRenderer::OrvelSkyRenderer(bool colourSky)
{
    if (colourSky)
    {
        auto* node = new ColourSkyNode;
        m_skyNode = node;
        m_sky = node;
        // The callback is null for now, because there are no textures to fill before
        // RestoreDeviceObjects.
        auto* table =
            new ColourFadeTable(node, m_sky, nullptr, SkyElevations, FadeElevations, FadeDistances, FadeDistanceKm);
        m_fadeTable = table;
        // A file that cannot be opened is passed over without an error.
        if (std::ifstream file{"skyfile.kvq", std::ios::binary})
            table->Load(file);
    }
    else
    {
        auto* node = new SkyNode;
        m_skyNode = node;
        m_sky = node;
        m_siderealSky = node;
        m_fadeTable =
            new AltitudeFadeTable(m_sky, nullptr, SkyElevations, FadeElevations, FadeDistances, FadeDistanceKm);
    }
    AddChild(m_skyNode);

    m_fadeTable->SetEarthTest(false);
    m_sky->SetDaytime(Noon);
    m_sky->SetSunIrradiance(SunIrradiance);
    m_sky->SetHazeScaleHeightKm(HazeScaleHeightKm);
}

OrvelSkyRenderer::~OrvelSkyRenderer()
{
    DeleteDeviceObjects();
}

HRESULT OrvelSkyRenderer::RestoreDeviceObjects(IDirect3DDevice9* device)
{
    // Restoring twice is allowed: whatever the first call made is dropped here.
    InvalidateDeviceObjects();
    m_device = device;
    // The format has to be known before the callback is attached, because the size methods create
    // nothing while it is unknown.
    V_RETURN(ChooseTextureFormat());
    V_REPORT(device->CreateVertexDeclaration(VertexElements, m_declaration.Receive()));

    // The other renderers need the fade textures even when this one has no effect to draw with.
    const HRESULT result = CreateSkyEffect();
    m_fadeTable->SetCallback(this);
    // The result is not checked, since RenderImage skips a null texture.
    m_flareTexture.Restore(device);
    return result;
}

HRESULT OrvelSkyRenderer::CreateSkyEffect()
{
    const HRESULT result =
        CreateDX9Effect(m_device, *m_effect.Receive(), "orvel_sky.fx", {{"USE_ALTITUDE_INTERPOLATION", ""}},
                        {{"orvel_sky", &m_handles.sky},
                         {"orvel_sun", &m_handles.sun},
                         {"orvel_flare", &m_handles.flare},
                         {"orvel_planet", &m_handles.planet}});
    if (FAILED(result))
        return result;

    // Handles belong to one effect, so they are looked up again for each new one.
    const auto parameter = [&](const char* name) { return m_effect->GetParameterByName(nullptr, name); };
    m_handles.worldViewProj = parameter("worldViewProj");
    m_handles.lightDir = parameter("lightDir");
    m_handles.mieRayleighRatio = parameter("MieRayleighRatio");
    m_handles.hazeEccentricity = parameter("HazeEccentricity");
    m_handles.skyInterp = parameter("skyInterp");
    m_handles.altitudeTexCoord = parameter("altitudeTexCoord");
    m_handles.colour = parameter("colour");
    m_handles.flareTexture = parameter("flareTexture");
    m_handles.skyTexture1 = parameter("skyTexture1");
    m_handles.skyTexture2 = parameter("skyTexture2");
    return result;
}

HRESULT OrvelSkyRenderer::InvalidateDeviceObjects()
{
    // The table is detached first, so that it cannot write into textures that are about to go.
    m_fadeTable->SetCallback(nullptr);
    m_keyframes = {};
    m_textureFormat = D3DFMT_UNKNOWN;
    // With the old sizes left in place, SetFadeTextureSize would take the same size after a
    // restore for no change and create nothing.
    m_fadeWidth = m_fadeHeight = m_altitudes = 0;
    m_flareTexture.Invalidate();
    m_declaration.Reset();
    return InvalidateEffect(m_effect);
}

HRESULT OrvelSkyRenderer::DeleteDeviceObjects()
{
    InvalidateDeviceObjects();
    return S_OK;
}

void OrvelSkyRenderer::Update(float seconds)
{
    m_fadeTable->SetAltitudeKM(m_cameraAltitudeKm);
    m_skyNode->TimeStep(seconds);
    m_fadeTable->Update();
    // Read after the table's update, which may have moved on to the next pair of keyframes.
    m_skyInterpolation = m_fadeTable->GetInterpolation();
}

HRESULT OrvelSkyRenderer::Render()
{
    if (!m_effect)
        return S_OK;

    const Camera camera(m_device);
    // Taken before the textures are tested, so the height follows the camera even while there is
    // nothing to draw.
    m_cameraAltitudeKm = camera.GetPosition().y * orvel::math::KmPerMetre;
    if (!m_declaration || !m_keyframes[0].sky.Get() || !m_keyframes[1].sky.Get())
        return S_OK;

    const D3DXMATRIX worldViewProj = camera.GetCentredViewProjection();
    m_effect->SetTechnique(m_handles.sky);
    m_effect->SetMatrix(m_handles.worldViewProj, &worldViewProj);
    m_effect->SetTexture(m_handles.skyTexture1, m_keyframes[0].sky.Get());
    m_effect->SetTexture(m_handles.skyTexture2, m_keyframes[1].sky.Get());
    m_effect->SetFloat(m_handles.skyInterp, m_skyInterpolation);
    m_effect->SetFloat(m_handles.altitudeTexCoord, GetAltitudeTexCoord());
    m_effect->SetFloat(m_handles.hazeEccentricity, m_sky->GetMieEccentricity());
    SetVector(m_effect, m_handles.mieRayleighRatio, m_sky->GetMieRayleighRatio());
    // The model has z up and the drawing axes have y up, hence the swap.
    SetVector(m_effect, m_handles.lightDir, SwapYZ(m_sky->GetDirectionToLight()));

    m_device->SetVertexDeclaration(m_declaration);
    return DrawWithEffect(m_device, m_effect, D3DPT_TRIANGLELIST, SkyCubeVertices.size() / 3, SkyCubeVertices.data());
}

void OrvelSkyRenderer::SetTime(float hour)
{
    if (!m_siderealSky)
        return;
    m_siderealSky->SetHourOfTheDay(hour);
    // The keyframes belong to the old hour, so the table has to start again.
    m_fadeTable->Reset();
}

void OrvelSkyRenderer::SetStepsPerDay(float steps)
{
    m_fadeTable->SetStepsPerDay(steps);
}

void OrvelSkyRenderer::SetOvercastBaseAndRangeKm(float baseKm, float rangeKm)
{
    m_sky->SetOvercastBaseKm(baseKm);
    m_sky->SetOvercastRangeKm(rangeKm);
}

FadeTableInterface* OrvelSkyRenderer::GetFadeTableInterface() const
{
    return m_fadeTable.get();
}

float4 OrvelSkyRenderer::GetZenithSkyColour() const
{
    // (0, 0, 1) is straight up in the model's axes.
    return m_sky->GetSkyColour(float4(0, 0, 1, 0), m_cameraAltitudeKm);
}

float OrvelSkyRenderer::GetInterpolation() const
{
    // Asks the table directly, whereas Render uses the value that the last Update stored.
    return m_fadeTable->GetInterpolation();
}
