#include "Platform/Windows/DirectX 9/OrvelAtmosphericsRenderer.h"
#include "Platform/Windows/DirectX 9/ScreenQuad.h"
#include "Sky/Sky.h"
#include "Tests/Platform/Stage.h"
#include "Tests/Support/GameStates.h"

using orvel::sky::float4;

// The weather and HDR renderers use only some of them in a frame, so every technique is drawn here.
TEST(PassesUnderLeftStates, EveryScreenTechniqueDrawsTheSame)
{
    constexpr int Size = 15;
    test::Stage stage(Size, Size);
    orvel::dx9::ScreenQuad quad;
    orvel::dx9::DeviceObject<ID3DXEffect> effect;
    ASSERT_EQ(quad.Restore(stage), S_OK);
    ASSERT_EQ(CreateDX9Effect(stage, *effect.Receive(), "gamma.fx", {}), S_OK);

    const auto ramp = stage.Paint(Size, Size, [](float u, float v) { return float4(u, v, 0.25f, 0.5f); });
    const std::vector<float> offsets(30, 0.05f), weights(15, 1.0f / 15);
    effect->SetFloatArray("bloomOffsets", offsets.data(), 30);
    effect->SetFloatArray("bloomWeights", weights.data(), 15);
    effect->SetFloatArray("brightpassOffsets", offsets.data(), 8);
    effect->SetFloat("brightpassThreshold", 0.3f);
    effect->SetTexture("hdrTexture", ramp);

    for (const char* technique :
         {"orvel_cloud_blend", "orvel_brightpass", "orvel_blur", "orvel_gamma_zwrite", "orvel_sky_to_screen",
          "orvel_gamma", "orvel_direct", "orvel_tonemap", "orvel_tonemap_zwrite"})
    {
        SCOPED_TRACE(technique);
        ASSERT_EQ(effect->SetTechnique(technique), S_OK);
        test::ExpectTheSameUnderLeftStates(stage,
                                           [&]
                                           {
                                               stage.Clear(0xCC336699);
                                               EXPECT_EQ(quad.Draw(Size, Size, effect), S_OK);
                                               return stage.ReadTarget();
                                           });
    }
}

TEST(PassesUnderLeftStates, TheAtmosphericsPassDrawsTheSame)
{
    test::Stage stage(32, 24);
    stage.Look(250, 10, 5000);
    const auto image =
        stage.Paint(32, 24, [](float u, float v) { return float4(1 + u, 2 - v, 0.5f, 0.2f + 0.6f * u); });
    const auto table = [&](float scale)
    { return stage.PaintVolume(8, [=](float u, float v, float w) { return float4(scale * u, v, w, 0.5f); }); };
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
