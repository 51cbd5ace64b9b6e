/*
 * Draws a thick layer of clouds as a series of shells around the camera, cut through a wrapping
 * cloud volume. The default constructor generates the model once and hands it to the private one,
 * which sets up the geometry. Update follows the sky, then steps the cloud and, if enabled, the
 * lightning's light. Render stores the camera's position first, because the sun occlusion and the
 * precipitation are worked out from it, then builds the shells, sets the parameters and draws. The
 * fade table and fade textures come from outside, and invalidating forgets the textures.
 */
#include "Platform/Windows/DirectX 9/OrvelCloudRenderer.h"

#include "Graph/Meta/TimeStepVisitor.h"
#include "Math/NoiseInterface.h"
#include "Math/Units.h"
#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "Platform/Windows/DirectX 9/VReturn.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace orvel;
using clouds::CloudGeometryHelper;
using math::Vector3;
using sky::float4;

namespace
{

using Vertex = OrvelCloudRenderer::Vertex;
// 3 + 3 + 1 + 2 + 3 floats make 12, or 48 bytes: there is no padding between the members.
static_assert(sizeof(Vertex) == 48);

constexpr D3DVERTEXELEMENT9 VertexElements[] = {
    {0, offsetof(Vertex, position), D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, offsetof(Vertex, texCoords), D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, offsetof(Vertex, layerFade), D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    {0, offsetof(Vertex, texCoordsNoise), D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2},
    {0, offsetof(Vertex, lightColour), D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 3},
    D3DDECL_END()};

constexpr std::size_t MaxVertices = 12000;

// The shells at detail 0 and 1. Distances are in metres.
constexpr float MaxShells = 160;
constexpr float LeastCloudDistance = 60000;
constexpr float GreatestCloudDistance = 320000;

constexpr float SecondaryLightWeight = 0.03f;

// The cloud nodes are given the addresses of these two objects, so they must outlive every
// renderer. All renderers built by the default constructor share them.
CircleFilter circleFilter;
ExampleHumidityCallback evenHumidity;

base::SmartPtr<clouds::ThunderCloudNode> MakeCumulus()
{
    base::SmartPtr<clouds::ThunderCloudNode> node = new clouds::ThunderCloudNode;
    node->SetLightExtend(0.5f);
    node->SetHumidityCallback(&evenHumidity);

    clouds::CloudInterface& cloud = *node;
    cloud.SetWrap(true);
    cloud.SetGridLength(128);
    cloud.SetGridWidth(128);
    cloud.SetGridHeight(16);
    cloud.SetExtinction(1.4f);
    cloud.SetAlphaSharpness(0.15f);
    cloud.SetFractalEffectScale(3);
    cloud.SetFractalPatternScale(140);
    cloud.SetCloudBaseZ(3300);
    cloud.SetCloudWidth(60000);
    cloud.SetCloudLength(60000);
    cloud.SetCloudHeight(12000);
    cloud.SetNoisePeriod(25);
    cloud.SetOpticalDensity(2.1f);
    cloud.SetHumidity(0);
    cloud.SetLightResponse(0.75f);
    cloud.SetSecondaryLightResponse(0.75f);
    cloud.SetAmbientLightResponse(1);
    cloud.SetAnisotropicLightResponse(3);
    cloud.SetNoiseResolution(8);
    cloud.SetNoiseOctaves(3);
    cloud.SetNoisePersistence(0.55f);
    node->SetCacheNoise(true);

    // The noise exists only after the first generation.
    cloud.Generate();
    // The filter is set after the first generation and so has no part in it.
    node->GetNoiseInterface()->SetFilter(&circleFilter);
    cloud.SetUseTbb(true);
    return node;
}

} // namespace

float CircleFilter::Filter(float value)
{
    // The circle's height at 0.5 and a gain of 1 / (2 (1 - that height)) keep the values 0.5 and 1 where they are.
    constexpr float MiddleHeight = 0.866f;
    constexpr float Gain = 3.7313433f;

    // The height of a unit circle centred on 1, which rises steeply at first and flattens towards
    // 1. The lower bound of 0 keeps the root real for values outside 0 to 2.
    const float height = std::sqrt(std::max(0.0f, 1 - (1 - value) * (1 - value)));
    // Stretches the upper part of the circle over the whole range, which sharpens the contrast:
    // 0.4 has height 0.8 and gives about 0.25, while 0.7 gives about 0.83. Values below about 0.32
    // would come out negative and become 0.
    return std::clamp((height - MiddleHeight) * Gain + 0.5f, 0.0f, 1.0f);
}

OrvelCloudRenderer::OrvelCloudRenderer() : OrvelCloudRenderer(MakeCumulus()) {}

// The base class is complete before the body runs, so its keyframer can be added as a child next
// to the cloud.
OrvelCloudRenderer::OrvelCloudRenderer(const base::SmartPtr<clouds::ThunderCloudNode>& node)
    : CloudLayerRenderer(node.get(), false), m_node(node), m_geometry(new CloudGeometryHelper), m_shells(MaxVertices)
{
    AddChild(m_node.get());
    AddChild(m_keyframer.get());

    m_geometry->SetYVertical(true);
    InitializeShells();
    m_geometry->SetCurvedEarth(true);
    m_geometry->SetAdjustCurvature(false);
}

OrvelCloudRenderer::~OrvelCloudRenderer()
{
    DeleteDeviceObjects();
}

void OrvelCloudRenderer::SetDetail(float detail)
{
    // Limits the detail to 0 to 1. The comparison is false for NaN, which therefore becomes 0 as
    // well.
    detail = detail > 0 ? std::min(detail, 1.0f) : 0;
    // The geometry is set up again only when the limited value changes: going from 1 to 5 does
    // nothing.
    if (std::exchange(m_detail, detail) != detail)
        InitializeShells();
}

void OrvelCloudRenderer::InitializeShells()
{
    // Detail 0.5 gives 80 shells and a distance of 60000 + 0.5 * 260000 = 190000 m. The cast drops
    // any fraction of a shell.
    m_geometry->Initialize(static_cast<unsigned>(m_detail * MaxShells),
                           LeastCloudDistance + m_detail * (GreatestCloudDistance - LeastCloudDistance));
}

void OrvelCloudRenderer::SetFadeTextures(IDirect3DBaseTexture9* loss1, IDirect3DBaseTexture9* loss2,
                                         IDirect3DBaseTexture9* inscatter1, IDirect3DBaseTexture9* inscatter2)
{
    m_lossTextures = {loss1, loss2};
    m_inscatterTextures = {inscatter1, inscatter2};
}

HRESULT OrvelCloudRenderer::RestoreDeviceObjects(IDirect3DDevice9* device)
{
    constexpr NoiseSettings Noise = {1024, 8, 7, 0.79f};

    // Clears only the layer. InvalidateDeviceObjects would also forget fade textures that were set
    // before this call.
    InvalidateLayer();
    V_RETURN(device->CreateVertexDeclaration(VertexElements, m_declaration.Receive()));
    V_RETURN(CreateNoiseTexture(device, Noise));
    V_RETURN(CreateCloudEffect(device));
    V_RETURN(RestoreLightning(device));
    m_geometry->GenerateSphereVertices();
    return V_REPORT(ConnectKeyframer(device));
}

HRESULT OrvelCloudRenderer::CreateCloudEffect(IDirect3DDevice9* device)
{
    // Both techniques are looked up whether lightning is on or not, because Render chooses between
    // them anew for each draw.
    V_RETURN(CreateLayerEffect(
        device, "orvel_clouds_and_lightning.fx",
        {{"orvel_clouds", &m_cloudsTechnique, TechniqueLookup::OrModel2Twin},
         {"orvel_clouds_and_lightning", &m_cloudsAndLightningTechnique, TechniqueLookup::OrModel2Twin}}));
    m_parameters.skylightColour = FindParameter("skylightColour");
    m_parameters.alphaSharpness = FindParameter("alphaSharpness");
    m_parameters.fadeInterp = FindParameter("fadeInterp");
    m_parameters.altitudeTexCoord = FindParameter("altitudeTexCoord");
    m_parameters.skyLossTexture1 = FindParameter("skyLossTexture1");
    m_parameters.skyLossTexture2 = FindParameter("skyLossTexture2");
    m_parameters.skyInscatterTexture1 = FindParameter("skyInscatterTexture1");
    m_parameters.skyInscatterTexture2 = FindParameter("skyInscatterTexture2");
    m_parameters.lightningMultipliers = FindParameter("lightningMultipliers");
    m_parameters.lightningColour = FindParameter("lightningColour");
    m_parameters.illuminationOrigin = FindParameter("illuminationOrigin");
    m_parameters.illuminationScales = FindParameter("illuminationScales");
    m_parameters.lightningIlluminationTexture = FindParameter("lightningIlluminationTexture");
    return S_OK;
}

HRESULT OrvelCloudRenderer::InvalidateDeviceObjects()
{
    // The sky loses its textures together with ours.
    SetFadeTextures(nullptr, nullptr, nullptr, nullptr);
    m_lightningDeclaration.Reset();
    m_lightningRamp.Reset();
    m_illumination.Reset();

    // Stored first, so that the layer is released whichever of the two results is returned.
    const HRESULT layerResult = InvalidateLayer();
    return m_lightningEffect ? dx9::InvalidateEffect(m_lightningEffect) : layerResult;
}

void OrvelCloudRenderer::Update(float seconds)
{
    if (!IsRestored())
        return;

    FollowSky();

    // The time step goes to the cloud node alone and not through the whole group, whose other
    // child is the keyframer.
    graph::meta::TimeStepVisitor step;
    step.SetTimeStep(seconds);
    m_node->Accept(step);

    if (m_lightningEnabled)
        UpdateIllumination(seconds);
}

HRESULT OrvelCloudRenderer::Render(bool cubeFace)
{
    // SetParameters takes the skylight from the fade table, so without one there is nothing to
    // draw with.
    if (!IsRestored() || !m_fadeTable)
        return S_OK;

    const dx9::Camera camera = GetCamera(m_geometry->GetMaxCloudDistance());
    // Turns the device's y-up position into the cloud model's z-up one: (10, 500, 20) becomes (10,
    // 20, 500). It is kept in a member, so GetPrecipitationAtCamera answers for the camera that
    // was last rendered, cube faces included.
    m_cameraPosition = ToVector3(dx9::SwapYZ(camera.GetPosition()));
    m_sunOcclusion = CalculateSunOcclusion();

    // The air glows around a strike, so with lightning the shells reach down to the ground.
    AimGeometry(*m_geometry, camera, cubeFace);
    m_geometry->MakeGeometry(m_cloud, m_lightningEnabled, 0, false);

    // Taken once at the height of the cloud base, so every vertex carries the same sunlight.
    const float4 sunlight = m_sky->GetLocalIrradiance(GetCloudBaseKm());
    BuildShells(sunlight);
    SetParameters(camera, sunlight, cubeFace);
    SetLightningParameters();
    return DrawLayer(m_shells, m_lightningEnabled ? m_cloudsAndLightningTechnique : m_cloudsTechnique);
}

void OrvelCloudRenderer::BuildShells(const float4& sunlight)
{
    m_shells.Clear();
    // The shells are appended in the order in which the helper lists them, and that is the order
    // in which they are drawn.
    for (CloudGeometryHelper::RealtimeSlice* shell : m_geometry->GetSlices())
    {
        // The strips of one shell run back and forth, so they need no joins between them.
        m_geometry->MakeLayerGeometry(m_cloud, shell);
        // The helper now holds the vertices and indices of this one shell. They are copied into
        // the strip before the next turn of the loop replaces them.
        const auto& vertices = m_geometry->GetVertices();
        const auto& indices = m_geometry->GetQuadStripIndices();
        const auto vertexAt = [&](std::size_t i) -> Vertex
        {
            const CloudGeometryHelper::Vertex& v = vertices[indices[i]];
            return {{v.x, v.y, v.z},
                    {v.cloudU, v.cloudV, v.cloudW},
                    shell->fade,
                    {v.noiseU, v.noiseV},
                    {sunlight.x, sunlight.y, sunlight.z}};
        };
        m_shells.Append(indices.size(), vertexAt);
    }
}

void OrvelCloudRenderer::SetParameters(const dx9::Camera& camera, const float4& sunlight, bool cubeFace)
{
    const float4 skylight = m_fadeTable->GetAmbientLight(GetCloudBaseKm()) * m_cloud->GetAmbientLightResponse();
    // Cube faces get scales of 0 and so go without the fractal detail.
    const float4 fractalScale = m_geometry->GetFractalScales(m_cloud) * (cubeFace ? 0.0f : 1.0f);
    const float secondaryResponse = SecondaryLightWeight * m_cloud->GetSecondaryLightResponse();

    SetLayerParameters(camera);
    m_effect->SetFloat(m_layerParameters.interp, m_keyframer->GetInterpolation());
    dx9::SetVector(m_effect, m_layerParameters.fractalScale, fractalScale);
    // This effect takes the secondary response in the fourth component, unlike the cirrus effect,
    // which takes it in the second. MakeCumulus's values give 0.75 and 0.03 * 0.75 = 0.0225.
    dx9::SetVector(m_effect, m_layerParameters.lightResponse, {m_cloud->GetLightResponse(), 0, 0, secondaryResponse});
    dx9::SetVector(m_effect, m_layerParameters.sunlightColour, sunlight);
    dx9::SetVector(m_effect, m_parameters.skylightColour, skylight);
    m_effect->SetFloat(m_parameters.alphaSharpness, m_cloud->GetAlphaSharpness());

    m_effect->SetFloat(m_parameters.fadeInterp, m_fadeInterpolation);
    m_effect->SetFloat(m_parameters.altitudeTexCoord, m_altitudeTexCoord);
    m_effect->SetTexture(m_parameters.skyLossTexture1, m_lossTextures[0]);
    m_effect->SetTexture(m_parameters.skyLossTexture2, m_lossTextures[1]);
    m_effect->SetTexture(m_parameters.skyInscatterTexture1, m_inscatterTextures[0]);
    m_effect->SetTexture(m_parameters.skyInscatterTexture2, m_inscatterTextures[1]);
}

// The clouds are drawn moved by the wind, so what is seen at the camera lies upwind in the model.
Vector3 OrvelCloudRenderer::GetCameraInCloud() const
{
    // With a wind offset of 1000 m along x, a camera at x = 5000 looks up the model at x = 4000.
    return m_cameraPosition - m_cloud->GetWindOffset();
}

float OrvelCloudRenderer::CalculateSunOcclusion() const
{
    const float path = m_cloud->GetOpticalPathLength(GetCameraInCloud(), ToVector3(m_sky->GetDirectionToLight()));
    // The share of sunlight lost on the way to the camera. At optical density 2.1, a path of 1000
    // m lets through exp(-2.1), about 0.12, so the occlusion is 0.88. With no cloud on the path it
    // is 0.
    return 1 - std::clamp(std::exp(-math::KmPerMetre * m_cloud->GetOpticalDensity() * path), 0.0f, 1.0f);
}

float OrvelCloudRenderer::GetPrecipitationAtCamera() const
{
    const float base = m_cloud->GetCloudBaseZ();
    const float height = m_cloud->GetCloudHeight();
    // Also keeps the division below from dividing by zero.
    if (height <= 0)
        return 0;

    // Counts in grid layers how far the camera is below the cloud base. In MakeCumulus's cloud a
    // layer is 12000 / 16 = 750 m thick, so a camera at 3675 m, above the base at 3300 m, gives
    // -0.5.
    const float layersBelowBase = static_cast<float>(m_cloud->GetGridHeight()) * (base - m_cameraPosition.z) / height;
    // Full strength at the base and below, fading to nothing one layer above it: the -0.5 above
    // gives 0.5, and a camera at 4050 m gets 0.
    const float altitudeFactor = std::clamp(1 + layersBelowBase, 0.0f, 1.0f);

    Vector3 overhead = GetCameraInCloud();
    // Samples the middle of the cloud's height straight above or below the camera, here 3300 +
    // 6000 = 9300 m, so that a viewer on the ground gets rain from the cloud overhead.
    overhead.z = base + height / 2;
    // The factors are multiplied, so a clear sky overhead or a keyframer without precipitation
    // gives 0 at any altitude.
    return m_keyframer->GetPrecipitation() * m_precipitationScale * altitudeFactor * m_cloud->GetCloudDensity(overhead);
}
