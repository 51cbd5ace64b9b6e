/*
 * Renders the rain around a camera and compares what is read back with a formula worked out on the
 * CPU, or with an earlier picture. The fixture aims the camera and sets full intensity; a test
 * then lends a texture or leaves the renderer its own, and calls RestoreDeviceObjects before it
 * expects anything drawn. Draw clears the target to zero first, so a picture holds the rain alone.
 */
#include "Platform/Windows/DirectX 9/OrvelPrecipitationRenderer.h"
#include "Tests/Platform/Stage.h"

#include <algorithm>

using orvel::sky::float4;
using test::HasColour;

namespace
{

constexpr int Size = 32;

class PrecipitationRenderer : public testing::Test
{
protected:
    PrecipitationRenderer()
    {
        stage.Look(90, 0, 700);
        rain.SetIntensity(1);
        // The channels stand at 50 : 25 : 10, which the expected colours show as 1 : 1/2 : 1/5.
        // The 7 has no part in them.
        rain.SetLightColour({50, 25, 10, 7});
    }

    standin::Image Draw()
    {
        stage.Clear(0);
        EXPECT_EQ(rain.Render(), S_OK);
        return stage.ReadTarget();
    }

    int CountTextures() { return stage.Control().CountLiveObjects(standin::ObjectKind::Texture); }

    test::Stage stage{Size, Size};
    OrvelPrecipitationRenderer rain;
};

// Smooth, and the same at both ends, so that it tiles.
float Streak(double v)
{
    return static_cast<float>(0.2 + 0.1 * std::sin(2 * std::acos(-1.0) * v));
}

} // namespace

TEST_F(PrecipitationRenderer, LayersTheTextureThreeTimesAsItFalls)
{
    // Only red holds the streaks, between 0.1 and 0.3; reading a 9 from another channel would push
    // the sum far past the clamp.
    const auto texture = stage.Paint(1, 256, [](float, float v) { return float4(Streak(v), 9, 9, 9); });
    rain.SetRainTexture(texture);
    ASSERT_EQ(rain.RestoreDeviceObjects(stage), S_OK);

    // The last step takes the offset to where a float has only sixteenths.
    double offset = 0;
    for (const auto& [seconds, intensity] : {std::pair(100.0f, 1.0f), {0.2f, 0.6f}, {0.1f, 0.01f}, {604800.0f, 0.8f}})
    {
        rain.Update(seconds);
        // Set after Update, so each later step falls under the previous intensity, yet the offset
        // still grows by 1.6 a second: 100 s give 160, and 0.2 s more give 160.32.
        rain.SetIntensity(intensity);
        offset += 1.6 * seconds;
        EXPECT_FLOAT_EQ(rain.GetOffset(), static_cast<float>(offset));

        const standin::Image picture = Draw();
        for (const int y : {2, 10, 19, 30})
        {
            // Due east the ray meets a cone's edge, which runs from 10 m out to 100 m up or down.
            const float4 view = stage.GetDirection(Size / 2, y);
            // The edge is x / 10 + |z| / 100 = 1. Scaling the view to meet it and dividing the
            // height by 100 gives v: 0 at eye level, 1 at the tip. For z = x it is 10 / 110, about
            // 0.09, and the fade is 1.82.
            const double v = 10 * view.z / (100 * view.x + 10 * std::abs(view.z));
            const auto fade = static_cast<float>(2 * (1 - std::abs(v)));
            // The phase comes from the double. At the last step GetOffset rounds 967840.48 to
            // 967840.5, and that 0.02 could move the sum by up to 0.055, well over the tolerance.
            const float sum =
                Streak(v + offset) + 0.7f * Streak(4 * v + 2 * offset) + 0.5f * Streak(16 * v + 4 * offset);
            // Lower intensity cuts the faint streaks first: at 0.01 only what exceeds 0.99
            // remains.
            const float shown = std::clamp(fade * sum - (1 - intensity), 0.0f, 1.0f);
            EXPECT_TRUE(HasColour(picture.At(Size / 2, y), fade * float4(shown, shown / 2, shown / 5, fade), 5e-3f))
                << "row " << y << " at " << offset;
        }
    }
}

TEST_F(PrecipitationRenderer, SurroundsTheCameraOnceWithoutAGap)
{
    const auto texture = stage.Paint({1, 1, 1, 1});
    rain.SetRainTexture(texture);
    ASSERT_EQ(rain.RestoreDeviceObjects(stage), S_OK);
    for (const float heading : {0.0f, 80.0f, 160.0f, 240.0f, 320.0f})
    {
        stage.Look(heading, 0, 700);
        const standin::Image picture = Draw();
        // White layers sum to 2.2 and clamp to 1, so red is the fade itself, nearly 2 around eye
        // level. A gap would leave the cleared 0.
        for (const standin::Pixel& pixel : picture.pixels)
            ASSERT_NEAR(pixel.r, 1.94f, 0.07f) << heading;
    }
}

TEST_F(PrecipitationRenderer, DrawsNothingWithoutRainOrDeviceObjects)
{
    rain.Render();
    ASSERT_EQ(rain.RestoreDeviceObjects(stage), S_OK);
    // NaN fails every ordered comparison, so a test for "zero or less" alone would let it through.
    for (const float intensity : {0.0f, -1.0f, NAN})
    {
        rain.SetIntensity(intensity);
        rain.Render();
    }
    // Full intensity again, so that only the missing device objects can prevent the draw.
    rain.SetIntensity(1);
    rain.InvalidateDeviceObjects();
    rain.Render();
    EXPECT_EQ(stage.Control().CountDraws(), 0);
}

TEST_F(PrecipitationRenderer, SwapsItsOwnTextureForALentOneAndBack)
{
    ASSERT_EQ(rain.RestoreDeviceObjects(stage), S_OK);
    const standin::Image own = Draw();
    const int textures = CountTextures();

    auto lent = stage.Paint({1, 1, 1, 1});
    rain.SetRainTexture(lent);
    rain.InvalidateDeviceObjects();
    ASSERT_EQ(rain.RestoreDeviceObjects(stage), S_OK);
    // The count stays level because the lent texture adds one while the renderer's own is gone and
    // not made again.
    EXPECT_EQ(CountTextures(), textures) << "the lent one alone";
    EXPECT_GT(test::GetMeanDifference(Draw(), own), 0.5f);
    EXPECT_FALSE(stage.HasAnyTextureBound());

    // The count drops at once, so nothing else holds a reference to the lent texture. The
    // renderer's pointer has to be replaced before the next Draw.
    lent.Reset();
    EXPECT_EQ(CountTextures(), textures - 1);
    rain.SetRainTexture(nullptr);
    EXPECT_EQ(test::GetMeanDifference(Draw(), own), 0);
}
