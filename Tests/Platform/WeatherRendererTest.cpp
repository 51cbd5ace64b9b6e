/*
 * Runs the whole weather renderer, in most tests together with the HDR renderer, and checks how
 * sky, clouds, rain and exposure act on one another and on the final picture. Start builds a
 * Weather with coarse grids, restores it and draws the first frames; the tests then move the
 * camera or change settings and compare pictures. A frame carries the camera and the state of the
 * clouds to the other parts, so several tests draw once before the picture that counts. The last
 * tests cover device resets, weaker hardware and failed creations.
 */
#include "Tests/Platform/Weather.h"
#include "Tests/Support/CapturedOutput.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>

using orvel::sky::float4;
using standin::Image;
using test::GetMeanDifference;
using test::HasColour;

namespace
{

constexpr int Width = 32, Height = 24;

class WeatherRenderer : public testing::Test
{
protected:
    WeatherRenderer()
    {
        options.width = Width;
        options.height = Height;

        // Any small picture will do for the noise, and spares each restore the making of a large one.
        folder.Fetch("SunFlare.dds", "Media/Textures/noise.dds");
        for (const char* file : {"SunFlare.dds", "Rain.jpg"})
            folder.Fetch(file, file);
    }

    std::unique_ptr<test::Weather> Start(float hour, float cloudiness)
    {
        auto weather = std::make_unique<test::Weather>(options);
        // The sizes must be set before Start, which restores the device objects that are made from
        // them.
        weather->Coarsen();
        weather->Start(hour, cloudiness);
        return weather;
    }

    // The result refers into the picture, so the picture must outlive its use. A temporary lasts
    // to the end of the full expression, which is enough for reading one channel.
    static const standin::Pixel& Centre(const Image& picture) { return picture.At(Width / 2, Height / 2); }

    test::WorkingFolder folder;
    test::Weather::Options options;
    test::CapturedOutput out{std::cout}, errors{std::cerr};
};

} // namespace

TEST_F(WeatherRenderer, ShowsTheSunOnlyThroughTheBufferAndWhereNoCloudIs)
{
    for (const float cloudiness : {0.0f, 1.0f})
    {
        const auto weather = Start(12, cloudiness);
        weather->stage.LookAlong(weather->GetSky().GetDirectionToSun(), 2, 10);
        // The camera has just turned, so this frame is drawn for its effect on the renderer and
        // its picture is dropped.
        weather->DrawLinear();
        // A cube map face is drawn without the sun, so the difference of the two pictures is the
        // sun alone. Its clear value is the gain of 25 times the local irradiance.
        const float sun = Centre(weather->DrawLinear()).r - Centre(weather->DrawLinear(true)).r;
        const float clearSun = 25 * weather->renderer.GetSkyRenderer()->GetLocalIrradiance().x;
        EXPECT_NEAR(sun / clearSun, 1 - cloudiness, 0.01f) << cloudiness;
        EXPECT_TRUE(weather->stage.IsBound());
    }
}

TEST_F(WeatherRenderer, DrawsTheCloudsFromEveryHeight)
{
    const auto weather = Start(10, 0.9f);
    const Image fromBelow = weather->DrawLinear();

    // The first frame after the climb is the one that tells the clouds where the camera is.
    weather->stage.Look(0, -60, 20000);
    const Image fromAbove = weather->DrawLinear();
    // No time passes between the two frames, so they must be identical. A first frame drawn with
    // the clouds' old idea of the camera would differ.
    EXPECT_EQ(GetMeanDifference(weather->DrawLinear(), fromAbove), 0);
    weather->renderer.GetSkyRenderer()->Render();
    EXPECT_GT(GetMeanDifference(weather->stage.ReadTarget(), fromAbove), 0.1f) << "against the bare sky";

    weather->stage.Look(0, 20, 2);
    EXPECT_LT(GetMeanDifference(weather->DrawLinear(), fromBelow), 0.03f);
}

TEST_F(WeatherRenderer, TellsTheSkyAndTheRainOfTheClouds)
{
    const auto weather = Start(14, 1);
    OrvelWeatherRenderer& renderer = weather->renderer;
    EXPECT_GT(weather->GetSky().GetOvercast(), 0.6f);
    EXPECT_EQ(weather->GetSky().GetOvercast(), renderer.GetCloudRenderer()->GetOvercastFactor());
    EXPECT_FLOAT_EQ(weather->GetSky().GetOvercastBaseKm(), 3.3f);
    EXPECT_FLOAT_EQ(weather->GetSky().GetOvercastRangeKm(), 12);

    // Taken before the change, as the rate of 3 is expected to multiply this intensity.
    const float intensity = renderer.GetPrecipitationRenderer()->GetIntensity();
    renderer.SetPrecipitation(3, 100);
    const Image wet = weather->Draw();
    EXPECT_FLOAT_EQ(renderer.GetPrecipitationRenderer()->GetIntensity(), 3 * intensity);
    renderer.SetPrecipitation(0, 100);
    EXPECT_GT(GetMeanDifference(weather->Draw(), wet), 0.01f);
}

TEST_F(WeatherRenderer, ExposesForTheLightFromAbove)
{
    const auto weather = Start(14, 0.7f);
    OrvelWeatherRenderer& renderer = weather->renderer;
    renderer.SetExposure(1.5f);
    renderer.SetAutoExposure(true);
    EXPECT_EQ(renderer.GetExposure(), 1.5f) << "until a frame is drawn";

    weather->Draw();
    const float overcast = weather->GetSky().GetOvercast();
    // This is the light from straight overhead at the camera's height of 2 m: the clear sky's
    // colour and the light through cloud, weighted by the overcast. The exposure is the set value
    // divided by the luminance of that light, so a luminance of 0.5 would give 1.5 / 0.5 = 3.
    const float4 light = (1 - overcast) * weather->GetSky().GetSkyColour({0, 0, 1, 0}, 0.002f) +
                         overcast * 0.26259f * weather->GetSky().GetLocalIrradiance(0.002f); // exp(-12 x 1.4 / 12.564)
    EXPECT_NEAR(renderer.GetExposure(), 1.5f / (0.299f * light.x + 0.587f * light.y + 0.114f * light.z), 1e-4f);

    weather->GetSky().SetSunIrradiance({0, 0, 0, 0});
    weather->DrawLinear();
    // Without light the division has no finite result. The exposure stops at 16 times the set
    // value, as if the luminance were 1 / 16.
    EXPECT_EQ(renderer.GetExposure(), 1.5f * 16);

    renderer.SetAutoExposure(false);
    weather->DrawLinear();
    EXPECT_EQ(renderer.GetExposure(), 1.5f);
}

TEST_F(WeatherRenderer, GivesTheSameSkyByEveryRoute)
{
    options.clouds = options.rain = false;
    const auto draw = [&](bool useBuffer, bool gammaPass)
    {
        options.useBuffer = useBuffer;
        options.gammaPass = gammaPass;
        const auto weather = Start(10, 0);
        weather->stage.Look(0, 60, 2);
        weather->Draw();
        return weather->Draw(); // the frame before must have left the camera alone
    };
    const Image buffered = draw(true, false);
    // Makes sure that the reference shows a blue sky, since three blank pictures would agree as
    // well.
    EXPECT_GT(Centre(buffered).b, Centre(buffered).r + 0.1f);
    EXPECT_LT(GetMeanDifference(draw(false, false), buffered), 0.01f);
    EXPECT_LT(GetMeanDifference(draw(true, true), buffered), 0.01f);
}

TEST_F(WeatherRenderer, FillsABufferThatIsLargerThanTheDisplay)
{
    test::Stage stage(Width, Height);
    stage.Look(0, 60);
    OrvelWeatherRenderer renderer(true, false, 4 * Width, 4 * Height, true, false, false, false, false);
    ASSERT_EQ(renderer.RestoreDeviceObjects(stage), S_OK);
    renderer.Update(0);
    EXPECT_EQ(renderer.Render(false), S_OK);

    // The pixel is chosen far from the top left corner. If the sky covered just 32 x 24 texels of
    // the 128 x 96 buffer, it would shrink to 8 x 6 pixels on the screen and miss this one.
    const float4 model = renderer.GetSkyRenderer()->GetSkyInterface()->GetSkyColour(stage.GetDirection(28, 20), 0);
    EXPECT_NEAR(stage.ReadTarget().At(28, 20).b, model.z, 0.03f * model.z);
}

TEST_F(WeatherRenderer, AddsABufferToTheScreenWithOrWithoutGamma)
{
    for (const bool gammaPass : {false, true})
    {
        test::Stage stage;
        OrvelWeatherRenderer renderer(true, gammaPass, 8, 8, false, false, false, false, false);
        ASSERT_EQ(renderer.RestoreDeviceObjects(stage), S_OK);
        renderer.SetExposure(2);
        renderer.SetAutoExposure(true); // there is no sky to measure
        renderer.Update(1);
        stage.Clear(0xFFFF0000);
        EXPECT_EQ(renderer.RenderBufferToScreen(stage.Paint({0.25f, 0.25f, 0, 1}), 8, 8, true, false), S_OK);
        // The gamma pass applies the exposure of 2 and the display curve: (2 x 0.25) ^ (1 / 2.2) =
        // 0.72974. Without it the buffer's 0.25 is added as it is.
        const float added = gammaPass ? 0.72974f : 0.25f;
        EXPECT_TRUE(HasColour(stage.ReadTarget().At(4, 4), {1 + added, added, 0, 1}, 1e-4f));
    }
}

TEST_F(WeatherRenderer, MagnifiesTheBufferAboutTheCentreOfTheScreen)
{
    // Direct3D samples a pixel at its centre, so pixel x reads u = (x + 0.5) / width. Red and green run with u and v
    // through the texel centres, and so come back as the u and v of each pixel, clamped where no texel centre lies
    // beyond. A picture off by half a pixel is off by 0.5 / width.
    constexpr int BufferWidth = 480, BufferHeight = 360, ScreenWidth = 1280, ScreenHeight = 720;
    const auto read = [](int pixel, int screen, int buffer)
    {
        const float edge = 0.5f / static_cast<float>(buffer);
        // Pixel 0 of 1280 reads 0.5 / 1280 = 0.00039, which is below the first texel centre at 0.5
        // / 480 = 0.00104, and so gets 0.00104.
        return std::clamp((static_cast<float>(pixel) + 0.5f) / static_cast<float>(screen), edge, 1 - edge);
    };

    test::Stage stage(ScreenWidth, ScreenHeight);
    OrvelWeatherRenderer renderer(true, false, BufferWidth, BufferHeight, false, false, false, false, false);
    ASSERT_EQ(renderer.RestoreDeviceObjects(stage), S_OK);
    const auto ramp = stage.Paint(BufferWidth, BufferHeight, [](float u, float v) { return float4(u, v, 0, 1); });
    for (const bool useShader : {true, false}) // the blend over the target, and the copy of the gamma pass
    {
        stage.Clear(0);
        ASSERT_EQ(renderer.RenderBufferToScreen(ramp, ScreenWidth, ScreenHeight, useShader, useShader), S_OK);
        const Image picture = stage.ReadTarget();
        // One worst error for a route keeps 921600 pixels from reporting separately. The limit of
        // 1e-4 is well below the 0.00039 that half a pixel would cost across the width.
        float worst = 0;
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x)
            {
                const standin::Pixel& p = picture.At(x, y);
                worst = std::max({worst, std::abs(p.r - read(x, ScreenWidth, BufferWidth)),
                                  std::abs(p.g - read(y, ScreenHeight, BufferHeight)), std::abs(p.a - 1)});
            }
        EXPECT_LT(worst, 1e-4f) << (useShader ? "blended" : "copied");
    }
}

TEST_F(WeatherRenderer, KeepsTheAtmosphericsPassReadyForTheHDRRenderer)
{
    options.clouds = false;
    const auto weather = Start(10, 0);
    weather->stage.Look(0, 30, 2);
    OrvelAtmosphericsRenderer* pass = weather->renderer.GetAtmosphericsRenderer();
    weather->hdr.SetAtmospherics(pass);

    // A red wall halfway along the tables, at 100 km. There is no update after the reset.
    weather->Invalidate();
    ASSERT_EQ(weather->stage.Reset(), S_OK);
    ASSERT_EQ(weather->Restore(), S_OK);
    weather->hdr.StartRender();
    // Clear works on the target that is bound, so it has to follow StartRender. Alpha holds the
    // distance, and 0x80 / 255 is about one half; red is the wall's colour.
    weather->stage.Clear(0x80FF0000);
    ASSERT_EQ(weather->hdr.ApplyAtmospherics(), S_OK);
    ASSERT_EQ(pass->Render(), S_OK);
    weather->hdr.FinishRender();

    const float4 eye(0, 0, 0, 0), wall = 100 * weather->stage.GetDirection(Width / 2, Height / 2);
    // The wall has no green or blue, so these two come from the inscattered light alone. Red also
    // has what the air lets through of the wall.
    const float4 seen = float4(1, 0, 0, 0) * weather->GetSky().GetColourLossFactor(eye, wall, false, 0) +
                        weather->GetSky().GetInscatter(eye, wall, false, 0);
    const auto map = [](float light) { return std::pow(light, 1 / 2.2f); };
    EXPECT_TRUE(HasColour(Centre(weather->stage.ReadTarget()), {map(seen.x), map(seen.y), map(seen.z), 0}, 0.04f));
}

TEST_F(WeatherRenderer, DrawsSkyAndCloudsOnShaderModel2AndWithoutTheRainFile)
{
    std::filesystem::remove("Rain.jpg");
    // Built by hand, as Start insists on a restore that succeeds, and here the missing rain file
    // makes it fail.
    test::Weather weather(options);
    weather.Coarsen();
    weather.stage.SetShaderModel(2);
    weather.stage.Control().GetCaps().PS20Caps = {0x1F, 32};
    weather.renderer.GetCloudRenderer()->SetCloudiness(1);
    EXPECT_TRUE(FAILED(weather.Restore()));
    // Sky and clouds must work in spite of the failed restore. This first frame tells them of the
    // camera, and the next one is measured.
    weather.Draw();

    const standin::Pixel grey = Centre(weather.Draw());
    EXPECT_GT(grey.r, 0.3f);
    EXPECT_NEAR(grey.b, grey.r, 0.2f);
    EXPECT_GT(weather.renderer.GetCloudRenderer()->GetSunOcclusion(), 0.9f);
}

TEST_F(WeatherRenderer, SurvivesAFailureOfEachCreationInTurn)
{
    options.cirrus = true;
    const auto weather = Start(10, 0.9f);
    const Image whole = weather->Draw();
    test::Stage& stage = weather->stage;

    int creation = 0;
    for (bool failed = true; failed;)
    {
        SCOPED_TRACE(++creation);
        weather->Invalidate();
        // This also checks the round before: a restore that stopped halfway must not leave objects
        // behind, and a reset needs them gone.
        ASSERT_EQ(stage.Control().CountLiveObjects(), 1) << "the stage's target";
        ASSERT_EQ(stage.Reset(), S_OK);
        const int draws = stage.Control().CountDraws();
        weather->Draw();
        ASSERT_EQ(stage.Control().CountDraws(), draws) << "nothing is drawn before the restore";

        stage.Faults().failingCreation = creation;
        weather->Restore();
        // The device sets the number back to 0 when it makes that creation fail. A number still
        // standing means that the restore made fewer creations than that, so nothing failed and
        // this is the last round.
        failed = std::exchange(stage.Faults().failingCreation, 0) == 0;

        weather->renderer.Render(true);
        const float difference = GetMeanDifference(weather->Draw(), whole);
        ASSERT_TRUE(stage.IsBound());
        // Draw cuts the colours off at 1, so 1.01 lets through a picture with parts missing. The
        // last round, with everything restored, must match the first picture.
        ASSERT_LT(difference, failed ? 1.01f : 0.01f); // a NaN fails either way
    }
    // Guards against a loop that ends early because the planned failures did not reach the
    // creations.
    EXPECT_GT(creation, 30);
}
