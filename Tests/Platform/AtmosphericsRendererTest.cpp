/*
 * Draws the atmosphere pass over a painted image and compares chosen pixels with the same formula
 * worked out on the processor. The four volume tables are indexed by distance, view direction and
 * altitude, and each pair is blended by the interpolation. The pass needs an input image before it
 * draws at all. The sky supplies the light direction and scattering parameters, which the pass
 * must keep after the sky is taken away.
 */
#include "Platform/Windows/DirectX 9/OrvelAtmosphericsRenderer.h"
#include "Sky/Sky.h"
#include "Tests/Platform/Scattering.h"
#include "Tests/Platform/Stage.h"

using orvel::sky::float4;
using test::HasColour;

TEST(AtmosphericsRenderer, DimsAndLightsEachPixelByItsDistanceAndDirection)
{
    // Each table is linear in its three coordinates, so filtering does not change it.
    const auto loss1 = [](float u, float v, float w) { return float4(1 - u, v, w, 0); };
    const auto loss2 = [](float u, float v, float w) { return float4(w, 1 - u, v, 0); };
    const auto inscatter1 = [](float u, float v, float w) { return float4(4 * u, 2 * v, w, 2); };
    const auto inscatter2 = [](float u, float v, float w) { return float4(v, 3 * w, 5 * u, v); };
    // Alpha holds the distance. The top quarter has 0.99 and counts as sky; elsewhere it runs from
    // 0.2 to 0.8 across the image.
    const auto scene = [](float u, float v) { return float4(1 + u, 2 - v, 0.5f, v < 0.25f ? 0.99f : 0.2f + 0.6f * u); };
    constexpr float altitude = 0.4f, interpolation = 0.3f;

    test::Stage stage(32, 24);
    stage.Look(250, 10, 5000);
    const auto image = stage.Paint(32, 24, scene);
    const test::Held<IDirect3DVolumeTexture9> tables[] = {stage.PaintVolume(8, loss1), stage.PaintVolume(8, loss2),
                                                          stage.PaintVolume(8, inscatter1),
                                                          stage.PaintVolume(8, inscatter2)};
    orvel::sky::Sky sky;
    sky.SetHourOfTheDay(16.5f);

    OrvelAtmosphericsRenderer pass;
    ASSERT_EQ(pass.RestoreDeviceObjects(stage), S_OK);
    pass.SetSkyInterface(&sky);
    pass.SetFadeTextures(tables[0].get(), tables[1].get(), tables[2].get(), tables[3].get());
    pass.SetAltitudeTexCoord(altitude);
    pass.SetFadeInterpolation(interpolation);
    pass.Render();
    EXPECT_EQ(stage.Control().CountDraws(), 0) << "there is no image yet";
    pass.SetInputTextures(image, nullptr);

    // The second time there is no sky, and the light stays.
    for (int round = 0; round < 2; ++round)
    {
        // Magenta with zero alpha does not occur in the scene, so finding it unchanged at a sky
        // pixel shows that the pass wrote nothing there.
        stage.Clear(0x00FF00FF);
        ASSERT_EQ(pass.Render(), S_OK);
        const standin::Image picture = stage.ReadTarget();
        EXPECT_TRUE(HasColour(picture.At(16, 2), {1, 0, 1, 0}, 0)) << "sky is left as it is";
        for (const auto& [x, y] : {std::pair(3, 8), {16, 12}, {29, 10}, {20, 21}})
        {
            // Image and target are both 32 by 24, so the centre of a pixel falls on the centre of
            // a texel.
            const float4 pixel = scene((static_cast<float>(x) + 0.5f) / 32, (static_cast<float>(y) + 0.5f) / 24);
            const float4 view = stage.GetDirection(x, y);
            // Straight up, where z is 1, maps to row 0, the horizon to 0.5 and straight down to 1.
            const float row = 0.5f * (1 - view.z);
            const float4 loss = Blend(loss1(pixel.w, row, altitude), loss2(pixel.w, row, altitude), interpolation);
            const float4 factor =
                Blend(inscatter1(pixel.w, row, altitude), inscatter2(pixel.w, row, altitude), interpolation);
            const float4 light = test::Inscatter(factor, float4::dot(view, sky.GetDirectionToLight()),
                                                 sky.GetMieEccentricity(), sky.GetMieRayleighRatio());
            EXPECT_TRUE(HasColour(picture.At(x, y), pixel * loss + light, 2e-3f)) << x << ", " << y;
        }
        // Removed after the first round. The expected light still comes from the local sky object,
        // so the second round compares the values that the pass kept.
        pass.SetSkyInterface(nullptr);
    }
}
