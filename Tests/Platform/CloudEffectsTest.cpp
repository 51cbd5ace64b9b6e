/*
 * Draws a single surface point with each cloud and lightning effect onto a target of one pixel,
 * and compares the result with the shader's formula repeated in C++. A test loads an effect, sets
 * its parameters and textures, and calls Draw, which builds a triangle around the point and reads
 * the pixel back. The textures are gradients with a known formula, so the expected samples can be
 * computed without a sampler. ShellEffect adds the set-up and light model of the volumetric layer;
 * the cirrus and strike tests use the base fixture directly.
 */
#include "Platform/Windows/DirectX 9/Camera.h"
#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "Platform/Windows/DirectX 9/EffectPass.h"
#include "Platform/Windows/DirectX 9/Orvel2DCloudRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelCloudRenderer.h"
#include "Tests/Support/TestDevice.h"

#include <algorithm>
#include <cmath>

using namespace orvel;
using sky::Blend;
using sky::float4;
using test::IsNear;
using test::Pixel;

namespace
{

constexpr float Tolerance = 2e-4f;
constexpr float4 Background = {0.2f, 0.4f, 0.6f, 1};
constexpr float4 Eye = {1000, 500, -2000, 0};
constexpr float4 Point = {31000, 40500, 118000, 0}; // 130 km from the eye
// The offset (30000, 40000, 120000) has length 130000, so the direction is (3, 4, 12) / 13 and its
// cosine with the light is 12 / 13.
constexpr float4 View = (Point - Eye) / 130000;
constexpr float4 LightDir = {0, 0.6f, 0.8f, 0};
constexpr float Cosine = float4::dot(View, LightDir);
constexpr float4 Sunlight = {3, 2.5f, 2, 0};
constexpr float4 Skylight = {0.1f, 0.2f, 0.3f, 0};
constexpr float4 Response = {0.7f, 0.05f, 0, 0.03f};
constexpr float4 FractalScale = {0.2f, 0.3f, 0.4f, 0};
constexpr float Interp = 0.25f;
constexpr float CloudEccentricity = 0.87f; // the effects' default

Pixel ToPixel(const float4& v)
{
    return {v.x, v.y, v.z, v.w};
}

// Half of the light scatters evenly, with 0.079577 as 1 / (4 pi), and half follows the
// Henyey-Greenstein function. A larger g gathers more of it around c = 1.
float Phase(double g, double c)
{
    return static_cast<float>(0.5 * 0.079577 + 0.5 * (1 - g * g) / (4 * M_PI * std::pow(1 + g * g - 2 * g * c, 1.5)));
}

/// Alpha keeps the share of the background that still shows.
Pixel OverBackground(float4 premultiplied, float opacity)
{
    // Alpha must not receive the alpha of the colour. With opacity 0.25 the target keeps 0.75 of
    // its background alpha of 1.
    premultiplied.w = 0;
    return ToPixel(premultiplied + Background * (1 - opacity));
}

/// A texture that changes along each axis at its own rate, so that a wrong coordinate shows. Two texels along an axis
/// filter to this very formula from 0.25 to 0.75.
struct Gradient
{
    // The three slopes differ in size and one is negative, so swapped axes or a reversed one
    // change the value.
    float4 operator()(float u, float v, float w = 0) const { return base * (1 + 0.3f * u - 0.5f * v + 0.7f * w); }

    float4 base;
};

/// Draws one point of a surface with an effect, onto a target of one pixel.
class CloudEffects : public testing::Test
{
protected:
    // A failed assertion leaves just this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    void Load(const char* fileName)
    {
        SetResourceModuleName("Brumelo.dll");
        ASSERT_EQ(CreateDX9EffectFromResource(m_device, *m_effect.Receive(), GetResourceId(fileName)), S_OK);

        D3DXMATRIX pointToCentre;
        // Moves the point to the middle of the clip square at half depth. D3DX puts the offset in
        // the last row, and the transpose turns this into the last column for the effect.
        D3DXMatrixTranslation(&pointToCentre, -Point.x, -Point.y, 0.5f - Point.z);
        D3DXMatrixTranspose(&pointToCentre, &pointToCentre);
        m_effect->SetMatrix("worldViewProj", &pointToCentre);
    }

    void Set(const char* name, float value) { EXPECT_EQ(m_effect->SetFloat(name, value), S_OK) << name; }
    void Set(const char* name, const float4& value) { EXPECT_EQ(dx9::SetVector(m_effect, name, value), S_OK) << name; }

    void SetTexture(const char* name, const Gradient& gradient, bool volume)
    {
        // Texels are listed with u fastest, then v, then w. They hold the gradient at 0.25 and
        // 0.75, the centres of two texels along an axis.
        std::vector<Pixel> texels;
        for (const float w : volume ? std::vector{0.25f, 0.75f} : std::vector{0.0f})
            for (const float v : {0.25f, 0.75f})
                for (const float u : {0.25f, 0.75f})
                    texels.push_back(ToPixel(gradient(u, v, w)));
        EXPECT_EQ(volume ? m_effect->SetTexture(name, m_device.MakeVolume(2, 2, 2, texels).get())
                         : m_effect->SetTexture(name, m_device.MakeTexture(2, 2, texels).get()),
                  S_OK);
    }

    /// @param widths  the floats of each texture coordinate that follows the position
    template <class Vertex>
    Pixel Draw(const char* technique, const Vertex& vertex, std::initializer_list<int> widths)
    {
        // The declaration is built from the widths, which have to match the members of Vertex in
        // order and size, since nothing here compares them.
        std::vector<D3DVERTEXELEMENT9> elements = {
            {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}};
        WORD offset = 12;
        for (const int width : widths)
        {
            // The float types are numbered in sequence, so width 3 gives D3DDECLTYPE_FLOAT3. The
            // usage index is the count of elements so far less the position, which makes the first
            // texture coordinate number 0.
            elements.push_back({0, offset, static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + width - 1), D3DDECLMETHOD_DEFAULT,
                                D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(elements.size() - 1)});
            offset += 4 * width;
        }
        elements.push_back(D3DDECL_END());
        dx9::DeviceObject<IDirect3DVertexDeclaration9> declaration;
        m_device->CreateVertexDeclaration(elements.data(), declaration.Receive());
        m_device->SetVertexDeclaration(declaration);

        // All corners share every attribute but the position, so interpolation cannot change the
        // others. The triangle reaches well beyond the clip square, and its offsets of up to 4
        // units hardly turn a view 130000 units long.
        Vertex corners[] = {vertex, vertex, vertex};
        corners[0].position[0] -= 4;
        corners[0].position[1] -= 2;
        corners[1].position[0] += 4;
        corners[1].position[1] -= 2;
        corners[2].position[1] += 4;

        m_device.BindNewTarget(1, 1);
        // The clear colour is Background in bytes: 0x33, 0x66 and 0x99 are 0.2, 0.4 and 0.6 of
        // 255. The two have to change together.
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1, 0);
        EXPECT_EQ(m_effect->ValidateTechnique(technique), S_OK) << technique;
        m_effect->SetTechnique(technique);
        EXPECT_EQ(dx9::DrawWithEffect(m_device, m_effect, D3DPT_TRIANGLESTRIP, 1, corners), S_OK);
        return m_device.ReadTarget().At(0, 0);
    }

    // Needs a loaded effect, so it comes after Load in both places that call it.
    void SetWhatBothLayersTake()
    {
        Set("eyePosition", Eye);
        Set("lightDir", LightDir);
        Set("lightResponse", Response);
        Set("fractalScale", FractalScale);
        SetTexture("noiseTexture", m_noise, false);
    }

    const Gradient m_noise{{0.9f, 0.2f, 0.7f, 0}};
    const Gradient m_earlier{{0.6f, 0.5f, 0.4f, 0.3f}}, m_later{{0.4f, 0.1f, 0.7f, 0.6f}};
    // Declared before the effect, so that the effect is released first and the device outlives it.
    test::TestDevice m_device;
    dx9::DeviceObject<ID3DXEffect> m_effect;
};

// Fixture for the volumetric layer. SetUp fills the parameters common to its techniques, DrawShell
// supplies the vertex, and GetCloud, GetLight and ThroughAir rebuild the stages of the shader in
// that order. A test adds the settings of its own technique and combines the stages into the
// expected pixel.
class ShellEffect : public CloudEffects
{
protected:
    static constexpr float4 Coords = {0.4f, 0.6f, 0.45f, 0};
    static constexpr float4 MieRatio = {2, 1, 0.5f, 0};
    static constexpr float HazeEccentricity = 0.6f, FadeInterp = 0.75f, Altitude = 0.3f;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Load("orvel_clouds_and_lightning.fx"));
        SetWhatBothLayersTake();
        Set("interp", Interp);
        Set("skylightColour", Skylight);
        Set("mieRayleighRatio", MieRatio);
        Set("hazeEccentricity", HazeEccentricity);
        Set("fadeInterp", FadeInterp);
        Set("altitudeTexCoord", Altitude);
        SetTexture("cloudDensity1", m_earlier, true);
        SetTexture("cloudDensity2", m_later, true);
        SetTexture("skyLossTexture1", m_loss[0], true);
        SetTexture("skyLossTexture2", m_loss[1], true);
        SetTexture("skyInscatterTexture1", m_inscatter[0], true);
        SetTexture("skyInscatterTexture2", m_inscatter[1], true);
    }

    Pixel DrawShell(const char* technique, float fade)
    {
        // The noise coordinates (1.3, -0.4) also rely on wrapping, and GetCloud reads them as
        // (0.3, 0.6).
        const OrvelCloudRenderer::Vertex vertex = {{Point.x, Point.y, Point.z},
                                                   {Coords.x + 3, Coords.y - 2, Coords.z}, // the cloud wraps sideways
                                                   fade,
                                                   {1.3f, -0.4f},
                                                   {Sunlight.x, Sunlight.y, Sunlight.z}};
        return Draw(technique, vertex, {3, 1, 2, 3});
    }

    float4 GetCloud(float noiseCentre, float noiseWeight) const
    {
        // The noise shifts the place where the density is read. At (0.3, 0.6) it is 0.79 times its
        // base, and with full weight (0.4, 0.6, 0.45) moves to about (0.44, 0.50, 0.47). That
        // stays within 0.25 to 0.75, where the gradient formula matches the filter.
        const float4 offset = m_noise(0.3f, 0.6f) - float4(1, 1, 1, 1) * noiseCentre;
        const float4 p = Coords + FractalScale * offset * noiseWeight;
        return Blend(m_earlier(p.x, p.y, p.z), m_later(p.x, p.y, p.z), Interp);
    }

    static float4 GetLight(const float4& cloud, float directWeight)
    {
        // The z channel carries direct light and depends on the angle to the sun. The y channel
        // carries scattered light without a direction, and w weighs the skylight.
        return (directWeight * cloud.z * Phase(CloudEccentricity, Cosine) + Response.w * cloud.y) * Sunlight +
               cloud.w * Skylight;
    }

    float4 ThroughAir(const float4& colour) const
    {
        // The distance counts as a share of 200 km, so 130 km gives 0.65. In these vertices y
        // points up, and a view with y = 4 / 13 gives v of about 0.35.
        const float u = 130.0f / 200, v = 0.5f * (1 - View.y);
        const float4 loss = Blend(m_loss[0](u, v, Altitude), m_loss[1](u, v, Altitude), FadeInterp);
        const float4 f = Blend(m_inscatter[0](u, v, Altitude), m_inscatter[1](u, v, Altitude), FadeInterp);
        const float4 one = {1, 1, 1, 1};
        const float4 rayleigh = 0.0596831f * (1 + Cosine * Cosine) * one;
        // The factor 0.0596831 is 3 / (16 pi), the Rayleigh normalisation. The alpha of the
        // inscatter table sets how much haze joins in; at alpha 0 the Rayleigh term alone remains.
        return colour * loss +
               (rayleigh + Phase(HazeEccentricity, Cosine) * f.w * MieRatio) / (one + f.w * MieRatio) * f;
    }

    const Gradient m_loss[2] = {{{0.7f, 0.6f, 0.5f, 0}}, {{0.5f, 0.3f, 0.1f, 0}}};
    const Gradient m_inscatter[2] = {{{1, 2, 3, 0.2f}}, {{2, 1, 4, 0.6f}}};
};

} // namespace

TEST_F(ShellEffect, CloudsAreLitFadedByTheAirAndCutWhereTheyAreThin)
{
    const float sharpness = 0.15f;
    Set("alphaSharpness", sharpness);
    const float4 cloud = GetCloud(127.0f / 255, 1);

    for (const char* technique : {"orvel_clouds", "orvel_clouds_sm2"})
        for (const float fade : {0.15f, 0.8f, 2.0f}) // cut, translucent, opaque
        {
            // Sharpening keeps full density at 1 but removes thin cloud: a product of density and
            // fade below 0.15 / 1.15, about 0.13, ends at 0. At fade 0.15 the product is at most
            // 0.11, so nothing of the cloud is left.
            const float opacity = std::clamp(cloud.x * fade * (1 + sharpness) - sharpness, 0.0f, 1.0f);
            const Pixel expected = OverBackground(ThroughAir(GetLight(cloud, 1)) * opacity, opacity);
            EXPECT_TRUE(IsNear(DrawShell(technique, fade), expected, Tolerance)) << technique << ", fade " << fade;
        }
}

TEST_F(ShellEffect, LightningLightsCloudAndClearAirInsideItsBoxOnly)
{
    const Gradient illumination{{0.1f, 0.2f, 0.3f, 0.4f}};
    const float4 multipliers = {0.04f, 0.03f, 0.02f, 0.01f};
    const float4 colour = {1.5f, 1, 2.4f, 20};
    const float4 size = {80000, 70000, 15000, 0};
    SetTexture("lightningIlluminationTexture", illumination, true);
    Set("lightningMultipliers", multipliers);
    Set("lightningColour", colour);
    Set("illuminationScales", size);
    // This technique centres the noise on 0.5 and weakens it lower in the layer. At height 0.45
    // its weight is 0.725.
    const float4 cloud = GetCloud(0.5f, 0.5f + 0.5f * Coords.z);

    const struct
    {
        float4 inBox;
        // The three cases are cloud inside the box, a fade so low that only clear air remains, and
        // a point beyond the box along its second axis, where the glow must vanish.
        float fade;
    } cases[] = {{{0.3f, 0.5f, 0.7f, 0}, 0.9f}, {{0.3f, 0.5f, 0.7f, 0}, 0.2f}, {{0.3f, 1.5f, 0.7f, 0}, 0.9f}};
    for (const auto& [inBox, fade] : cases)
    {
        // Places the box so that the point lies at inBox, as a fraction of its size. The box has
        // its second and third axes exchanged against the vertices.
        Set("illuminationOrigin", dx9::SwapYZ(Point) - inBox * size);
        const float4 light = multipliers * illumination(inBox.x, inBox.y, inBox.z);
        const float4 glow = colour * (inBox.y < 1 ? light.x + light.y + light.z + light.w : 0);
        const float opacity = std::clamp(1.5f * cloud.x * fade - 0.5f, 0.0f, 1.0f);
        const float4 lit = ThroughAir(GetLight(cloud, Response.x) + colour.w * glow);
        // The glow appears twice. Inside the cloud it is multiplied by colour.w and passes through
        // the air with the other light; in front it is added in proportion to opacity and fade, so
        // it shows even where opacity is 0.
        const Pixel expected = OverBackground(lit * opacity + glow * (opacity + fade), opacity);
        EXPECT_TRUE(IsNear(DrawShell("orvel_clouds_and_lightning", fade), expected, Tolerance)) << fade;
    }
}

TEST_F(CloudEffects, CirrusIsStreakedByItsImageAndFadedByItsVertices)
{
    ASSERT_NO_FATAL_FAILURE(Load("orvel_clouds_2d.fx"));
    SetWhatBothLayersTake();
    // This effect takes the weights of both textures as a vector, where the volumetric one takes a
    // single number.
    Set("interp", {Interp, 1 - Interp, 0, 0});
    Set("sunlightColour", Sunlight);
    Set("ambientColour", Skylight);
    Set("imageEffect", 0.9f);
    SetTexture("cloudDensity1", m_earlier, false);
    SetTexture("cloudDensity2", m_later, false);

    // The coordinates lie outside 0 to 1 on purpose and wrap: (2.4, -0.4) reads (0.4, 0.6), and
    // the image coordinates (-0.3, 0.35) read (0.7, 0.35). Loss and inscatter arrive ready in the
    // vertex, so no air tables are needed.
    const Orvel2DCloudRenderer::Vertex vertex = {{Point.x, Point.y, Point.z}, {2.4f, -0.4f}, {0.9f, 0.8f, 0.7f, 0},
                                                 {0.1f, 0.2f, 0.4f, 0},       {0.3f, 1.6f},  {-0.3f, 0.35f}};
    const float4 p = float4(0.4f, 0.6f, 0, 0) + FractalScale * (m_noise(0.3f, 0.6f) - float4(0.5f, 0.5f, 0, 0));
    const float4 cloud = Blend(m_earlier(p.x, p.y), m_later(p.x, p.y), Interp);
    const float4 light = (Response.x * Phase(CloudEccentricity, Cosine) * cloud.z + Response.y * cloud.y) * Sunlight +
                         cloud.w * Skylight;

    for (const float red : {-1.0f, 0.8f, 4.0f}) // clear, translucent, opaque
    {
        const Gradient image{{red, 0, 0, 0}};
        SetTexture("imageTexture", image, false);
        // The image shifts the density factor around 0.5. At this place the gradient is 1.035
        // times red, so red -1 gives a negative factor and a clear pixel, 0.8 gives about 0.8, and
        // 4 saturates.
        const float opacity = std::clamp(cloud.x * (0.5f + 0.9f * (image(0.7f, 0.35f).x - 0.5f)), 0.0f, 1.0f);
        const Pixel expected =
            OverBackground((light * float4(vertex.loss) + float4(vertex.inscatter)) * opacity, opacity);
        EXPECT_TRUE(IsNear(Draw("orvel_clouds_2d", vertex, {2, 4, 4, 2, 2}), expected, Tolerance)) << red;
    }
}

TEST_F(CloudEffects, StrikesAddTheirProfile)
{
    ASSERT_NO_FATAL_FAILURE(Load("orvel_lightning.fx"));
    const float4 left = {0.2f, 0.4f, 0.1f, 0.3f}, right = {1, 0.8f, 0.9f, 0.7f};
    // The profile is bound to the device's first sampler, not to an effect parameter. Linear
    // filtering is set as well, because the line technique expects the mean of the two texels.
    m_device->SetTexture(0, m_device.MakeTexture(2, 1, {ToPixel(left), ToPixel(right)}).get());
    m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);

    // The values land on texel centres, so each technique shows which coordinate it samples. The
    // first reads the right texel at u = 0.75; the quads read the left one at v = 0.25 and use u
    // to dim the colour but not the alpha.
    const float u = 0.75f, v = 0.25f;
    const OrvelCloudRenderer::LightningVertex vertex = {{Point.x, Point.y, Point.z}, {u, v}};
    const float4 dimmed = {u, u, u, 1};
    const std::pair<const char*, float4> cases[] = {{"orvel_lightning", right},
                                                    {"orvel_lightning_quads", left * dimmed},
                                                    {"orvel_lightning_lines", Blend(left, right, 0.5f) * dimmed}};
    for (const auto& [technique, source] : cases)
        EXPECT_TRUE(IsNear(Draw(technique, vertex, {2}), ToPixel(Background + source * source.w))) << technique;
}
