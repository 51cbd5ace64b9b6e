/*
 * Runs the techniques of gamma.fx one at a time on a full-target quad and checks the centre pixel
 * against values worked out by hand. Load compiles the effect, with defines if needed, and Draw
 * clears to a known background, selects technique and texture, and reads the pixel back.
 * Parameters belong to the loaded effect, so a test sets them after Load and before Draw.
 */
#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "Platform/Windows/DirectX 9/ScreenQuad.h"
#include "Tests/Platform/Stage.h"

using namespace orvel::dx9;
using orvel::sky::float4;
using test::HasColour;

namespace
{

constexpr int Size = 15; // odd, so that the centre pixel reads the textures at (0.5, 0.5)

class ScreenEffect : public testing::Test
{
protected:
    ScreenEffect()
    {
        quad.Restore(stage);
        Load({});
    }

    // ASSERT_EQ returns from the function it stands in, which must return void; the constructor
    // can't use it directly. A failure leaves Load but not the test that called it.
    void Load(const EffectDefines& defines)
    {
        ASSERT_EQ(CreateDX9Effect(stage, *effect.Receive(), "gamma.fx", defines), S_OK);
    }

    /// Draws over a background of (0.2, 0.4, 0.6, 0.8) at a depth of its own, and reads the centre.
    standin::Pixel Draw(const char* technique, IDirect3DTexture9* texture, float depth = 1)
    {
        // The bytes run alpha, red, green, blue: CC is 204 / 255 = 0.8, and 33 is 0.2.
        stage.Clear(0xCC336699, depth);
        EXPECT_EQ(effect->SetTechnique(technique), S_OK);
        effect->SetTexture("hdrTexture", texture);
        EXPECT_EQ(quad.Draw(Size, Size, effect), S_OK);
        return stage.ReadTarget().At(Size / 2, Size / 2);
    }

    /// Red is u and green is v, wherever it is filtered.
    DeviceObject<IDirect3DTexture9> MakeRamp()
    {
        return stage.Paint(Size, Size, [](float u, float v) { return float4(u, v, 0.25f, 0.5f); });
    }

    test::Stage stage{Size, Size};
    DeviceObject<ID3DXEffect> effect;
    ScreenQuad quad;
};

} // namespace

TEST_F(ScreenEffect, EachTechniqueShadesAndBlendsByItsFormula)
{
    const float4 background(0.2f, 0.4f, 0.6f, 0.8f);
    // Values above one and below zero show that the blending techniques neither clamp the source
    // nor the result: the cloud blend leaves blue at -1 + 0.5 x 0.6 = -0.7.
    const float4 source(0.25f, 2, -1, 0.5f);
    const float4 mapped(0.72974f, 1.87786f, 0, 0); // (2 x source) ^ (1 / 2.2), and no NaN from the negative blue
    const struct
    {
        const char* technique;
        float4 expected;
        bool testsDepth;
    } cases[] = {{"orvel_cloud_blend", source + 0.5f * background, true},
                 {"orvel_direct", float4(0.25f, 2, -1, 0) + background, true},
                 {"orvel_gamma", mapped + background, true},
                 {"orvel_sky_to_screen", mapped + background, false},
                 {"orvel_gamma_zwrite", mapped, true},
                 {"orvel_tonemap", mapped, true},
                 {"orvel_tonemap_zwrite", mapped, true}};

    const auto texture = stage.Paint(source);
    effect->SetFloat("exposure", 2);
    for (const auto& c : cases)
    {
        EXPECT_TRUE(HasColour(Draw(c.technique, texture), c.expected, 1e-4f)) << c.technique;
        // With the depth cleared to 0.5 the quad lies behind it, so a technique that tests depth
        // leaves the background untouched.
        EXPECT_TRUE(HasColour(Draw(c.technique, texture, 0.5f), c.testsDepth ? background : c.expected, 1e-4f))
            << c.technique;
    }
}

TEST_F(ScreenEffect, TheBrightPassKeepsTheMeanOfFourSamplesAboveTheThreshold)
{
    // They average to (0.6, 0.45), whose luminance with the blue is 0.4785.
    const float offsets[] = {0.1f, 0, 0.3f, 0.1f, -0.2f, -0.2f, 0.2f, -0.1f};
    effect->SetFloatArray("brightpassOffsets", offsets, 8);
    effect->SetFloat("exposure", 1.8f);

    // The two thresholds lie closely on either side of 0.4785. The comparison comes before the
    // exposure, since 1.8 x 0.4785 = 0.86 would pass both. What passes is multiplied by 1.8, alpha
    // included, and red stops at 1 instead of 1.08.
    effect->SetFloat("brightpassThreshold", 0.475f);
    EXPECT_TRUE(HasColour(Draw("orvel_brightpass", MakeRamp()), {1, 0.81f, 0.45f, 0.9f}, 1e-3f));
    effect->SetFloat("brightpassThreshold", 0.482f);
    EXPECT_TRUE(HasColour(Draw("orvel_brightpass", MakeRamp()), {0, 0, 0, 1}, 1e-3f));
}

TEST_F(ScreenEffect, TheBlurWeighsAsManySamplesAsItWasCompiledFor)
{
    for (const unsigned size : {15u, 9u})
    {
        // Without defines the effect takes 15 samples, so only 9 has to be named.
        Load(size == 15 ? EffectDefines() : EffectDefines{{"BLUR_SIZE", "9"}});
        std::vector<float> offsets, weights;
        float4 expected(0, 0, 0, 1);
        for (unsigned i = 0; i < size; ++i)
        {
            // Each sample has its own offset and weight, so a skipped or mismatched one changes
            // the sum. The furthest is 0.3 from the centre, still inside the ramp.
            const float step = 0.02f * static_cast<float>(i + 1);
            offsets.insert(offsets.end(), {step, -step});
            weights.push_back(step);
            // The weights are not normalised: they add up to 2.4 for 15 samples and 0.9 for 9,
            // which makes blue 0.6 and 0.225. Alpha stays 1.
            expected += step * float4(0.5f + step, 0.5f - step, 0.25f, 0);
        }
        // Offsets are u, v pairs, hence twice as many floats as weights.
        effect->SetFloatArray("bloomOffsets", offsets.data(), 2 * size);
        effect->SetFloatArray("bloomWeights", weights.data(), size);
        EXPECT_TRUE(HasColour(Draw("orvel_blur", MakeRamp()), expected, 1e-3f)) << size;
    }
}
