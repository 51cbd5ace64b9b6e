/*
 * Draws a thin cloud layer as one curved sheet whose vertices are computed on the CPU for each
 * frame. The default constructor builds the cloud model and passes it to the private one, which
 * hands it to the base class and sets up the geometry helper. A restore creates the declaration,
 * noise, image and effect before it connects the keyframer. Render then aims the helper at the
 * camera, turns its rings into one strip, sets the effect's parameters and draws. BuildSheet and
 * SetParameters share that helper, so the fractal scales belong to the geometry just made.
 */
#include "Platform/Windows/DirectX 9/Orvel2DCloudRenderer.h"

#include "Math/Units.h"
#include "Platform/Windows/DirectX 9/VReturn.h"

#include <cmath>
#include <cstddef>

using namespace orvel;
using clouds::Cloud2DGeometryHelper;
using sky::float4;

namespace
{

using Vertex = Orvel2DCloudRenderer::Vertex;
// 3 + 2 + 4 + 4 + 2 + 2 floats make 17, or 68 bytes: there is no padding between the members.
static_assert(sizeof(Vertex) == 68);

// The usage indices are how the effect's vertex shader finds its inputs, so a change here needs
// the same change in "orvel_clouds_2d.fx".
constexpr D3DVERTEXELEMENT9 VertexElements[] = {
    {0, offsetof(Vertex, position), D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, offsetof(Vertex, texCoords), D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, offsetof(Vertex, loss), D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    {0, offsetof(Vertex, inscatter), D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2},
    {0, offsetof(Vertex, texCoordNoise), D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 3},
    {0, offsetof(Vertex, imageCoords), D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 4},
    D3DDECL_END()};

constexpr std::size_t MaxVertices = 500;

constexpr unsigned SheetRings = 6;
constexpr unsigned SheetAzimuths = 9;
constexpr float SheetRadius = 320000; // metres

// Turned against the cloud grid, so that the two patterns do not line up.
constexpr float NoiseAngle = -0.8f; // radians
constexpr float NoiseScale = 1;

// BuildSheet divides by this, so a cloud coordinate from 0 to 1 becomes an image coordinate from 0
// to 4: four images fit across one cloud texture.
constexpr float ImageScale = 0.25f; // the side of the image over that of the cloud texture
constexpr float ImageEffect = 0.9f; // 0 ignores the image; 1 clears the sky where the image is black
constexpr float SecondaryLightWeight = 0.05f;

base::SmartPtr<clouds::FastCloudNode> MakeCirrus()
{
    base::SmartPtr<clouds::FastCloudNode> node = new clouds::FastCloudNode;
    clouds::CloudInterface& cloud = *node;
    cloud.SetWrap(true);
    cloud.SetThinLayer(true);
    cloud.SetGridLength(128);
    cloud.SetGridWidth(128);
    cloud.SetGridHeight(2);
    cloud.SetCloudBaseZ(20000);
    cloud.SetCloudWidth(120000);
    cloud.SetCloudLength(120000);
    cloud.SetCloudHeight(1200);
    cloud.SetFractalEffectScale(20);
    cloud.SetFractalPatternScale(100);
    cloud.SetOpticalDensity(1.5f);
    cloud.SetHumidity(0.45f);
    cloud.SetExtinction(2.9f);
    cloud.SetLightResponse(1);
    cloud.SetSecondaryLightResponse(1);
    cloud.SetAmbientLightResponse(1);
    cloud.SetAnisotropicLightResponse(6);
    cloud.SetNoiseResolution(8);
    cloud.SetNoiseOctaves(5);
    cloud.SetNoisePersistence(0.75f);
    cloud.SetNoisePeriod(128);
    cloud.SetSelfShadowScale(0.1f);
    node->SetDiffusivity(0.5f);
    return node;
}

} // namespace

// The temporary pointer lives until the delegated constructor has finished, and by then m_node
// holds the node as well.
Orvel2DCloudRenderer::Orvel2DCloudRenderer() : Orvel2DCloudRenderer(MakeCirrus()) {}

Orvel2DCloudRenderer::Orvel2DCloudRenderer(const base::SmartPtr<clouds::FastCloudNode>& node)
    : CloudLayerRenderer(node.get(), true), m_node(node), m_geometry(new Cloud2DGeometryHelper), m_sheet(MaxVertices)
{
    m_geometry->SetYVertical(true);
    m_geometry->Initialize(SheetRings, SheetRadius);
    m_geometry->SetGrid(SheetRings, SheetAzimuths);
    m_geometry->SetCurvedEarth(true);
    m_geometry->Set2DNoiseTexturing(NoiseAngle, NoiseScale);
}

Orvel2DCloudRenderer::~Orvel2DCloudRenderer()
{
    DeleteDeviceObjects();
}

HRESULT Orvel2DCloudRenderer::RestoreDeviceObjects(IDirect3DDevice9* device)
{
    constexpr NoiseSettings Noise = {512, 16, 8, 0.8f};

    // Clears what an earlier restore left. InvalidateDeviceObjects would not do here, since it
    // would also forget a texture lent before this call.
    InvalidateLayer();
    V_RETURN(device->CreateVertexDeclaration(VertexElements, m_declaration.Receive()));
    V_RETURN(CreateNoiseTexture(device, Noise));
    // The result is not checked, so the layer is still restored when the image file cannot be
    // loaded.
    m_image.Restore(device);
    V_RETURN(CreateEffect(device));
    return V_REPORT(ConnectKeyframer(device));
}

HRESULT Orvel2DCloudRenderer::CreateEffect(IDirect3DDevice9* device)
{
    V_RETURN(CreateLayerEffect(device, "orvel_clouds_2d.fx", {{"orvel_clouds_2d", &m_technique}}));
    // Handles belong to the effect they were asked from, so they are looked up again whenever the
    // effect is created.
    m_parameters.ambientColour = FindParameter("ambientColour");
    m_parameters.layerDensity = FindParameter("layerDensity");
    m_parameters.imageEffect = FindParameter("imageEffect");
    m_parameters.imageTexture = FindParameter("imageTexture");
    return S_OK;
}

HRESULT Orvel2DCloudRenderer::InvalidateDeviceObjects()
{
    m_image.Invalidate();
    // An open loan stays open. The next restore then loads no file, and there is no image until
    // SetImageTexture is called again.
    m_image.ForgetBorrowed();
    return InvalidateLayer();
}

void Orvel2DCloudRenderer::Update(float)
{
    if (IsRestored())
        FollowSky();
}

HRESULT Orvel2DCloudRenderer::Render()
{
    if (!m_enabled || !IsRestored())
        return S_OK;

    const dx9::Camera camera = GetCamera(m_geometry->GetMaxCloudDistance());
    BuildSheet(camera);
    SetParameters(camera);

    // The owner of an outside image may delete it before the next frame.
    m_effect->SetTexture(m_parameters.imageTexture, m_image.Get());
    // The result is kept while the texture is unbound, so that a failed draw lets go of it too.
    const HRESULT result = DrawLayer(m_sheet, m_technique);
    m_effect->SetTexture(m_parameters.imageTexture, nullptr);
    return result;
}

void Orvel2DCloudRenderer::BuildSheet(const dx9::Camera& camera)
{
    AimGeometry(*m_geometry, camera, false);
    m_geometry->MakeGeometry(m_cloud, false, 0, false);
    m_geometry->CalcInscatterFactors(m_cloud, m_sky, m_fadeTable, false);

    const auto* indices = m_geometry->GetQuadStripIndices().data();
    // Captures `indices` by reference, so the loop below moves it on to the next ring by advancing
    // the pointer. If the first ring has 20 indices, i = 3 in the second ring reads index 23 of
    // the whole array.
    const auto vertexAt = [&](std::size_t i) -> Vertex
    {
        const Cloud2DGeometryHelper::Vertex& v = m_geometry->GetVertices()[indices[i]];
        const float4 loss = m_geometry->GetLoss(nullptr, v);
        const float4 inscatter = m_geometry->GetInscatter(nullptr, v, m_sky, m_fadeTable);
        return {{v.x, v.y, v.z},
                {v.cloudU, v.cloudV},
                {loss.x, loss.y, loss.z, 0},
                {inscatter.x, inscatter.y, inscatter.z, 0},
                {v.noiseU, v.noiseV},
                {v.cloudU / ImageScale, v.cloudV / ImageScale}};
    };

    m_sheet.Clear();
    for (const Cloud2DGeometryHelper::QuadStrip& ring : m_geometry->GetQuadStrips())
    {
        m_sheet.Append(ring.indexCount, vertexAt);
        indices += ring.indexCount;
    }
}

void Orvel2DCloudRenderer::SetParameters(const dx9::Camera& camera)
{
    // The sky's directions have z up, while the sheet's vertices have y up.
    const float4 zenith = {0, 0, 1, 0};
    const float interpolation = m_keyframer->GetInterpolation();
    // The height is in metres and the density per kilometre. MakeCirrus gives 1200 m * 0.001 * 1.5
    // = 1.8, and so a layer density of 1 - exp(-1.8), about 0.83.
    const float opticalDepth = m_cloud->GetCloudHeight() * math::KmPerMetre * m_cloud->GetOpticalDensity();
    const float secondaryResponse = SecondaryLightWeight * m_cloud->GetSecondaryLightResponse();

    SetLayerParameters(camera);
    // Two weights that add up to 1: an interpolation of 0.25 gives 0.25 and 0.75.
    dx9::SetVector(m_effect, m_layerParameters.interp, {interpolation, 1 - interpolation, 0, 0});
    dx9::SetVector(m_effect, m_layerParameters.fractalScale, m_geometry->GetFractalScales(m_cloud));
    dx9::SetVector(m_effect, m_layerParameters.lightResponse, {m_cloud->GetLightResponse(), secondaryResponse, 0, 0});
    dx9::SetVector(m_effect, m_layerParameters.sunlightColour, m_sky->GetLocalIrradiance(GetCloudBaseKm()));
    dx9::SetVector(m_effect, m_parameters.ambientColour, m_sky->GetSkyColour(zenith, GetCloudBaseKm()));
    m_effect->SetFloat(m_parameters.layerDensity, 1 - std::exp(-opticalDepth));
    m_effect->SetFloat(m_parameters.imageEffect, ImageEffect);
}
