/*
 * Draws the renderers' passes under render states such as a game may leave on the device, and
 * expects the picture that they give without them. Each test of a pass hands
 * test::ExpectTheSameUnderLeftStates a function that clears the target, draws and reads it back,
 * so that every run starts alike. Two pixel checks come first, since a pass that drew nothing
 * would also look the same each time. The last test covers SavedRenderTarget, which notes the
 * device's target when made and gives it back when destroyed.
 */
#include "Platform/Windows/DirectX 9/OrvelAtmosphericsRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelWeatherRenderer.h"
#include "Platform/Windows/DirectX 9/SavedRenderTarget.h"
#include "Platform/Windows/DirectX 9/ScreenQuad.h"
#include "Sky/Sky.h"
#include "Tests/Platform/Stage.h"
#include "Tests/Support/GameStates.h"

using orvel::sky::float4;

namespace
{

/// One effect's techniques drawn over a small target by the screen quad, as the screen passes draw.
class ScreenPasses : public testing::Test
{
protected:
    static constexpr int Size = 15;

    // A failed ASSERT_EQ leaves the function it stands in, which works only in one that returns
    // void. Draw returns an image and so uses EXPECT_EQ.
    void Load(const char* fileName)
    {
        ASSERT_EQ(m_quad.Restore(m_stage), S_OK);
        ASSERT_EQ(CreateDX9Effect(m_stage, *m_effect.Receive(), fileName, {}), S_OK);
    }

    standin::Image Draw()
    {
        // A technique may blend with what is there, so each draw starts from the same colour: 0.2,
        // 0.4, 0.6 and an alpha of 0.8.
        m_stage.Clear(0xCC336699);
        EXPECT_EQ(m_quad.Draw(Size, Size, m_effect), S_OK);
        return m_stage.ReadTarget();
    }

    test::Stage m_stage{Size, Size};
    orvel::dx9::ScreenQuad m_quad;
    orvel::dx9::DeviceObject<ID3DXEffect> m_effect;
};

} // namespace

// The weather and HDR renderers use only some of them in a frame, so every technique is drawn here.
TEST_F(ScreenPasses, EveryScreenTechniqueDrawsTheSameUnderLeftStates)
{
    Load("gamma.fx");
    const auto ramp = m_stage.Paint(Size, Size, [](float u, float v) { return float4(u, v, 0.25f, 0.5f); });
    // Fifteen weights of 1 / 15 add up to 1, with two offsets for each weight. The bright pass
    // takes the first 8 of the same offsets.
    const std::vector<float> offsets(30, 0.05f), weights(15, 1.0f / 15);
    m_effect->SetFloatArray("bloomOffsets", offsets.data(), 30);
    m_effect->SetFloatArray("bloomWeights", weights.data(), 15);
    m_effect->SetFloatArray("brightpassOffsets", offsets.data(), 8);
    m_effect->SetFloat("brightpassThreshold", 0.3f);
    m_effect->SetTexture("hdrTexture", ramp);

    // The list is kept by hand: a technique added to gamma.fx is covered only once its name is
    // here.
    for (const char* technique :
         {"orvel_cloud_blend", "orvel_brightpass", "orvel_blur", "orvel_gamma_zwrite", "orvel_sky_to_screen",
          "orvel_gamma", "orvel_direct", "orvel_tonemap", "orvel_tonemap_zwrite"})
    {
        SCOPED_TRACE(technique);
        ASSERT_EQ(m_effect->SetTechnique(technique), S_OK);
        test::ExpectTheSameUnderLeftStates(m_stage, [&] { return Draw(); });
    }
}

// No frame draws the sky effect's plain query pass, so it is drawn here: it adds opaque red to what the target holds.
TEST_F(ScreenPasses, TheQueryPassOfTheSkyEffectDrawsTheSameUnderLeftStates)
{
    Load("orvel_sky.fx");
    ASSERT_EQ(m_effect->SetTechnique("orvel_query"), S_OK);
    // The clear colour with 1 added to red and to alpha. The sums of 1.2 and 1.8 can be read back
    // because the target does not clamp at 1.
    EXPECT_TRUE(test::HasColour(Draw().At(Size / 2, Size / 2), {0.2f + 1, 0.4f, 0.6f, 0.8f + 1}, 1e-4f));
    test::ExpectTheSameUnderLeftStates(m_stage, [&] { return Draw(); });
}

TEST(PassesUnderLeftStates, TheAtmosphericsPassDrawsTheSame)
{
    test::Stage stage(32, 24);
    stage.Look(250, 10, 5000);
    const auto image =
        stage.Paint(32, 24, [](float u, float v) { return float4(1 + u, 2 - v, 0.5f, 0.2f + 0.6f * u); });
    const auto table = [&](float scale)
    { return stage.PaintVolume(8, [=](float u, float v, float w) { return float4(scale * u, v, w, 0.5f); }); };
    // Held for the whole test, as the pass is given bare pointers. The tables and the sky are
    // declared before the pass and so outlive it.
    const test::Held<IDirect3DVolumeTexture9> tables[] = {table(1), table(0.5f), table(2), table(3)};
    orvel::sky::Sky sky;

    OrvelAtmosphericsRenderer pass;
    ASSERT_EQ(pass.RestoreDeviceObjects(stage), S_OK);
    pass.SetSkyInterface(&sky);
    pass.SetFadeTextures(tables[0].get(), tables[1].get(), tables[2].get(), tables[3].get());
    pass.SetInputTextures(image, nullptr);
    test::ExpectTheSameUnderLeftStates(stage,
                                       [&]
                                       {
                                           stage.Clear(0);
                                           EXPECT_EQ(pass.Render(), S_OK);
                                           return stage.ReadTarget();
                                       });
}

// The gamma pass copies its buffer without a shader, over whatever depth and alpha the target holds.
TEST(PassesUnderLeftStates, TheCopyOfTheGammaPassDrawsTheSame)
{
    constexpr int Size = 15;
    test::Stage stage(Size, Size);
    OrvelWeatherRenderer renderer(true, true, Size, Size, false, false, false, false, false);
    ASSERT_EQ(renderer.RestoreDeviceObjects(stage), S_OK);
    const auto ramp = stage.Paint(Size, Size, [](float u, float v) { return float4(u, v, 0.25f, 0.5f); });
    const auto draw = [&]
    {
        stage.Clear(0xCC336699, 0.5f);
        EXPECT_EQ(renderer.RenderBufferToScreen(ramp, Size, Size, false, false), S_OK);
        return stage.ReadTarget();
    };

    // Pixel 7 of 15 has its centre at 7.5 / 15 = 0.5, so the ramp gives 0.5 for red and green. The
    // target was cleared to a red of 0.2; blending by the ramp's alpha of 0.5 would give 0.35, so
    // this shows a plain replacement.
    EXPECT_TRUE(test::HasColour(draw().At(Size / 2, Size / 2), {0.5f, 0.5f, 0.25f, 0.5f}, 1e-4f));
    test::ExpectTheSameUnderLeftStates(stage, draw);
}

TEST(SavedRenderTarget, GivesBackTheTargetItsDepthBufferOrNoneTheViewportAndTheScissorRectangle)
{
    test::Stage stage(8, 8);
    // Neither covers the whole target. SetRenderTarget resets both to the full size, so a viewport
    // or scissor rectangle that was not put back would show.
    const D3DVIEWPORT9 viewport = {1, 2, 4, 5, 0.25f, 0.75f};
    const RECT scissor = {2, 3, 6, 7};
    for (const bool withDepth : {true, false})
    {
        SCOPED_TRACE(withDepth ? "with a depth buffer" : "without one");
        IDirect3DSurface9* depth = nullptr;
        stage->CreateDepthStencilSurface(8, 8, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr);
        const test::Held<IDirect3DSurface9> heldDepth(depth);
        stage->SetDepthStencilSurface(withDepth ? depth : nullptr);
        stage->SetViewport(&viewport);
        stage->SetScissorRect(&scissor);
        const test::DeviceSnapshot before(stage);
        IDirect3DSurface9* target = nullptr;
        stage->GetRenderTarget(0, &target);
        const test::Held<IDirect3DSurface9> heldTarget(target);

        IDirect3DSurface9* otherDepth = nullptr;
        stage->CreateDepthStencilSurface(4, 4, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, FALSE, &otherDepth, nullptr);
        const test::Held<IDirect3DSurface9> heldOtherDepth(otherDepth);
        {
            // Saves here and restores at the closing brace. The new target is declared later, so
            // its handle goes first, before the restore.
            const orvel::dx9::SavedRenderTarget saved(stage);
            const auto other = stage.BindNewTarget(4, 4);
            // Turns the case round: no depth buffer where there was one, and one where there was
            // none. Giving back none means setting it as such, not skipping it.
            stage->SetDepthStencilSurface(withDepth ? nullptr : otherDepth);
        }

        IDirect3DSurface9* after = nullptr;
        stage->GetRenderTarget(0, &after);
        EXPECT_EQ(test::Held<IDirect3DSurface9>(after).get(), target);
        EXPECT_THAT(before.ListChanges(test::DeviceSnapshot(stage)), testing::IsEmpty());
    }
}
