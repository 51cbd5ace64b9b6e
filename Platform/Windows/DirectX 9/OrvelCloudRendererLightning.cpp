/*
 * Lights the clouds by lightning and draws the strikes themselves. UpdateIllumination fills one
 * channel of a volume texture for each waiting strike, spread over several calls, and starts the
 * strike when its channel is full. SetLightningParameters hands that volume and the current
 * brightness of each strike to the cloud effect, and RenderLightning draws the strikes as ribbons
 * and lines. Strikes come from m_node, and both the fill and the cloud effect place the volume by
 * GetIlluminationBox. RestoreLightning has to succeed first, because it creates the volume, the
 * ramp and the effect.
 */
#include "Clouds/TextureGenerator.h"
#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "Platform/Windows/DirectX 9/EffectPass.h"
#include "Platform/Windows/DirectX 9/OrvelCloudRenderer.h"
#include "Platform/Windows/DirectX 9/StateScope.h"
#include "Platform/Windows/DirectX 9/TextureLock.h"
#include "Platform/Windows/DirectX 9/VReturn.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace orvel;
using math::Vector3;
using sky::float4;

namespace
{

using Vertex = OrvelCloudRenderer::LightningVertex;
// Five floats without padding. The size is also the stride for DrawPrimitiveUP, so it must agree
// with VertexElements.
static_assert(sizeof(Vertex) == 20);

constexpr D3DVERTEXELEMENT9 VertexElements[] = {
    {0, offsetof(Vertex, position), D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, offsetof(Vertex, texCoords), D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END()};

// The limit for all strikes of a frame together, since RenderLightning empties the list just once.
constexpr std::size_t MaxVertices = 4500;
constexpr unsigned Trunk = 0;
constexpr float TrunkWidth = 50; // metres at brightness 1

// Blue-white. w weighs the light that a cloud scatters against the glow of the air.
constexpr float4 LightningColour = {1.5f, 1.5f, 2.4f, 20};
constexpr float GlowStrength = 0.1f;

constexpr unsigned IlluminationSide = 64;
constexpr unsigned IlluminationLayers = 8;
constexpr unsigned IlluminationTexels = IlluminationSide * IlluminationSide * IlluminationLayers;
// A fill takes about 0.6 s. The volume has 64 * 64 * 8 = 32768 texels, so a step of 1/60 s is due
// 32768 * 1.7 / 60, or 928 texels for each waiting source.
constexpr float IlluminationFillsPerSecond = 1.7f;

constexpr unsigned RampTexels = 64;

// The brightness across a strike: a soft halo around a core two texels wide.
D3DCOLOR GetRampTexel(unsigned i)
{
    constexpr float HaloPeak = 0.5f;
    constexpr float CoreEdge = 0.97f;
    constexpr float CoreBrightness = 5;

    // Runs from near 0 at either edge to near 1 in the middle. Texels 31 and 32 give 0.984 and lie
    // in the core; texel 30 gives 0.953, whose halo brightness is 0.45.
    const float inward = 1 - std::abs(2 * (static_cast<float>(i) + 0.5f) / RampTexels - 1);
    const float brightness = HaloPeak * (inward * inward) + (inward > CoreEdge ? CoreBrightness : 0);
    // The limit of 1 keeps a channel within its byte. In the core, red would be 1.5 * 5.48 = 8.2,
    // and its extra bits would spill into the next channel.
    const auto toByte = [&](float channel)
    { return static_cast<D3DCOLOR>(255 * std::min(channel * brightness, 1.0f)); };

    // Blue serves for green too, which tints the halo cyan.
    const D3DCOLOR blue = toByte(LightningColour.z);
    return toByte(LightningColour.x) << 24 | toByte(LightningColour.y) << 16 | blue << 8 | blue;
}

} // namespace

void OrvelCloudRenderer::SetLightningEnabled(bool enabled)
{
    m_lightningEnabled = enabled;
    m_node->SetLightningEnabled(enabled);
    // Room for a full list is set aside here, so that adding vertices during a frame does not
    // allocate.
    if (enabled)
        m_lightningVertices.reserve(MaxVertices);
}

HRESULT OrvelCloudRenderer::RestoreLightning(IDirect3DDevice9* device)
{
    V_RETURN(device->CreateVertexDeclaration(VertexElements, m_lightningDeclaration.Receive()));
    V_RETURN(CreateLightningTexture(device));
    V_RETURN(CreateIlluminationTexture(device));
    V_RETURN(
        CreateDX9Effect(device, *m_lightningEffect.Receive(), "orvel_lightning.fx", {},
                        {{"orvel_lightning_quads", &m_ribbonTechnique}, {"orvel_lightning_lines", &m_lineTechnique}}));
    // The handle belongs to this effect object, so it is looked up again whenever the effect is
    // created.
    m_lightningWorldViewProj = m_lightningEffect->GetParameterByName(nullptr, "worldViewProj");
    return S_OK;
}

HRESULT OrvelCloudRenderer::CreateLightningTexture(IDirect3DDevice9* device)
{
    std::array<D3DCOLOR, RampTexels> texels;
    for (unsigned i = 0; i < RampTexels; ++i)
        texels[i] = GetRampTexel(i);

    // With automatic mip levels only level 0 is written here, and the driver derives the others
    // from it.
    V_RETURN(D3DXCreateTexture(device, RampTexels, 1, D3DX_DEFAULT, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8,
                               D3DPOOL_MANAGED, m_lightningRamp.Receive()));
    const dx9::TextureLock lock(m_lightningRamp.Get());
    lock.Write(0, texels.size(), texels.data(), sizeof(D3DCOLOR));
    return lock.GetResult();
}

HRESULT OrvelCloudRenderer::CreateIlluminationTexture(IDirect3DDevice9* device)
{
    // The device's own call gives the very size and format that the fill relies on, or fails.
    V_RETURN(device->CreateVolumeTexture(IlluminationSide, IlluminationSide, IlluminationLayers, 1, 0, D3DFMT_A8R8G8B8,
                                         D3DPOOL_MANAGED, m_illumination.Receive(), nullptr));
    const dx9::TextureLock lock(m_illumination.Get());
    V_RETURN(lock.GetResult());
    std::fill_n(static_cast<D3DCOLOR*>(lock.GetBits()), IlluminationTexels, 0);
    // The new volume is empty, so a fill that was under way has to start again from its first
    // texel.
    m_illuminatedTexels = {};
    return S_OK;
}

// From the ground to the top of the clouds, whatever the height of the zone's centre.
OrvelCloudRenderer::IlluminationBox OrvelCloudRenderer::GetIlluminationBox() const
{
    const Vector3& centre = m_node->GetLightningCentreX();
    const float side = m_node->GetLightningZoneSize();
    // A square around the zone's centre: with the centre at x = 1000 and a side of 60000, x runs
    // from -29000 to 31000.
    return {{centre.x - side / 2, centre.y - side / 2, 0},
            {side, side, m_cloud->GetCloudBaseZ() + m_cloud->GetCloudHeight()}};
}

HRESULT OrvelCloudRenderer::UpdateIllumination(float seconds)
{
    // Comes before the box is taken, so that the box follows the centre which the node holds from
    // now on.
    m_node->SetLightningCentreX(m_cameraPosition);

    const IlluminationBox box = GetIlluminationBox();
    const float texelsDue = IlluminationTexels * IlluminationFillsPerSecond * seconds;
    // A negative or NaN step gives 0 texels. A long step stops at one whole volume, which also
    // keeps the conversion to unsigned in range: 1 s would be due 55705 texels and gets 32768.
    const auto count = static_cast<unsigned>(texelsDue > 0 ? std::min<float>(texelsDue, IlluminationTexels) : 0);

    for (unsigned source = 0; source < MaxLightSources; ++source)
    {
        if (!m_node->CanStartSource(source))
            continue;

        // Every lock makes the driver upload the volume again, so there is none while no strike waits.
        const dx9::TextureLock lock(m_illumination.Get());
        // A failed lock leaves the progress as it was, so a later call can carry on from there.
        V_RETURN(lock.GetResult());

        // The shader reads sources 0 to 3 from red, green, blue and alpha.
        unsigned& done = m_illuminatedTexels[source];
        // These are the masks of D3DFMT_A8R8G8B8 at 4 bytes a texel. They have to change together
        // with the format in CreateIlluminationTexture.
        clouds::TextureGenerator::SetBits(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 4, false);
        clouds::TextureGenerator::PartialMake3DLightningTexture(
            m_node.get(), source, IlluminationSide, IlluminationSide, IlluminationLayers, box.origin,
            box.origin + box.size, done, count, static_cast<unsigned char*>(lock.GetBits()), m_cloud->GetUseTbb());
        if (done >= IlluminationTexels)
        {
            // The count returns to 0 so that the next strike of this source fills its channel from
            // the start.
            done = 0;
            m_node->StartSource(source);
        }
    }
    return S_OK;
}

// Also without lightning, since the vertex shader divides by the size of the box.
void OrvelCloudRenderer::SetLightningParameters()
{
    float4 multipliers = {0, 0, 0, 0};
    // The limit protects the four floats of the vector if the node has more sources. Channels
    // without a source keep the multiplier 0 and add no light.
    for (unsigned source = 0; source < std::min(m_node->GetNumLightSources(), MaxLightSources); ++source)
        static_cast<float*>(multipliers)[source] = GlowStrength * m_node->GetLightSourceBrightness(source);

    const auto [origin, size] = GetIlluminationBox();
    dx9::SetVector(m_effect, m_parameters.lightningMultipliers, multipliers);
    dx9::SetVector(m_effect, m_parameters.lightningColour, LightningColour);
    dx9::SetVector(m_effect, m_parameters.illuminationOrigin, {origin.x, origin.y, origin.z, 0});
    dx9::SetVector(m_effect, m_parameters.illuminationScales, {size.x, size.y, size.z, 0});
    m_effect->SetTexture(m_parameters.lightningIlluminationTexture, m_illumination);
}

HRESULT OrvelCloudRenderer::RenderLightning()
{
    if (!m_lightningEnabled || !IsRestored())
        return S_OK;

    const dx9::Camera camera = GetCamera(m_geometry->GetMaxCloudDistance());
    const D3DXMATRIX viewProjection = camera.GetViewProjection();
    m_lightningEffect->SetMatrix(m_lightningWorldViewProj, &viewProjection);

    // The ramp has a full chain of mip levels, which narrow strikes far away read.
    dx9::StateScope states(m_device);
    states.SetTexture(0, m_lightningRamp)
        .SetSampler(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP)
        .SetSampler(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP)
        .SetSampler(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR)
        .SetSampler(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR)
        .SetSampler(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR)
        .SetSampler(0, D3DSAMP_MAXMIPLEVEL, 0)
        .SetSampler(0, D3DSAMP_MIPMAPLODBIAS, 0)
        .SetSampler(0, D3DSAMP_MAXANISOTROPY, 1)
        .SetSampler(0, D3DSAMP_SRGBTEXTURE, FALSE);
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
    m_device->SetVertexDeclaration(m_lightningDeclaration);

    // The device has y up and the clouds have z up. The eye is swapped into the cloud's axes to be
    // compared with strike positions, and AddBranch swaps the vertices back.
    const Vector3 eye = ToVector3(dx9::SwapYZ(camera.GetPosition()));
    HRESULT result = S_OK;
    // Strikes append to one list, and each branch is drawn from its own start in it.
    m_lightningVertices.clear();
    for (unsigned source = 0; source < m_node->GetNumLightSources() && SUCCEEDED(result); ++source)
        result = DrawStrike(source, eye);
    return result;
}

HRESULT OrvelCloudRenderer::DrawStrike(unsigned source, const Vector3& eye)
{
    const unsigned branchCount = m_node->GetNumBranches(source);
    if (branchCount == 0)
        return S_OK;

    // The whole strike sinks with the earth as far as the cloud that it comes from.
    Vector3 top(0, 0, 0);
    float brightness = 0;
    m_node->GetSegmentVertex(source, Trunk, 0, brightness, top);
    const float shift = m_geometry->GetVerticalShiftDueToCurvature((top - eye).Magnitude(), top.z);

    // Trunk and branches need different techniques, hence two passes. Of five branches, the first
    // call draws branch 0 and the second draws 1 to 4.
    V_RETURN(DrawBranches(source, Trunk, Trunk + 1, eye, shift));
    return DrawBranches(source, Trunk + 1, branchCount, eye, shift);
}

HRESULT OrvelCloudRenderer::DrawBranches(unsigned source, unsigned first, unsigned end, const Vector3& eye, float shift)
{
    const D3DPRIMITIVETYPE type = first == Trunk ? D3DPT_TRIANGLESTRIP : D3DPT_LINESTRIP;
    V_RETURN(m_lightningEffect->SetTechnique(first == Trunk ? m_ribbonTechnique : m_lineTechnique));

    dx9::EffectPass pass(m_lightningEffect);
    for (unsigned branch = first; pass && branch < end; ++branch)
    {
        const std::size_t start = m_lightningVertices.size();
        AddBranch(source, branch, eye, shift);
        const auto count = static_cast<UINT>(m_lightningVertices.size() - start);
        // The count is unsigned, so 0 or 1 vertices, as when the list is full, would wrap to a
        // huge number of primitives. A trunk of 10 points has 20 vertices and 18 triangles.
        if (count > 2)
            V_RETURN(m_device->DrawPrimitiveUP(type, count - 2, &m_lightningVertices[start], sizeof(LightningVertex)));
    }
    return pass.End();
}

// The trunk is a ribbon that faces the eye and widens as it brightens. Any other branch is a line.
void OrvelCloudRenderer::AddBranch(unsigned source, unsigned branch, const Vector3& eye, float shift)
{
    const auto add = [&](const Vector3& p, float u, float v)
    {
        // Vertices beyond the limit are dropped without an error, so the branches added last are
        // the ones cut short.
        if (m_lightningVertices.size() < MaxVertices)
            m_lightningVertices.push_back({{p.x, p.z + shift, p.y}, {u, v}});
    };

    Vector3 previousSide(0, 0, 0);
    for (unsigned segment = 0; segment < m_node->GetNumSegments(source, branch); ++segment)
    {
        Vector3 position, direction;
        float brightness = 0;
        m_node->GetSegmentVertex(source, branch, segment, brightness, position);
        const float strength = brightness * m_node->GetBranchWidth(source, branch);
        if (branch != Trunk)
        {
            add(position, strength, 0);
            continue;
        }

        // At brightness 0.5 and branch width 1 the ribbon is 25 m wide, 12.5 m to each side of the
        // strike.
        const float width = TrunkWidth * strength;
        m_node->GetSegmentVertexDirection(source, branch, segment, direction);
        // The cross product is at right angles to both the line of sight and the strike, which
        // turns the flat of the ribbon to the eye.
        Vector3 side = (position - eye) ^ direction;
        side.Unit();
        side *= width;
        // Smooths the joints with a running average, since previousSide is itself averaged:
        // parallel sides of 20, 40 and 40 become 20, 30 and 35. The first point has no
        // predecessor, and averaging it with zero would halve its width.
        if (segment > 0)
            side = 0.5f * (side + previousSide);
        add(position - 0.5f * side, width, 0);
        add(position + 0.5f * side, width, 1);
        previousSide = side;
    }
}
