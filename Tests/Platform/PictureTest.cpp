// Whole frames against pictures that somebody has looked at. A frame that differs is saved in the temporary
// directory; if it is the better one, copy it into Pictures/.

#include "Tests/Platform/Weather.h"
#include "Tests/Support/CapturedOutput.h"

#include <stb_image.h>

#include <filesystem>

using orvel::sky::float4;
using standin::Image;

namespace
{

// A file that stb_image can't load leaves bytes null and the image without pixels, so LooksLike
// finds the sizes unequal, saves the frame and fails. Three channels are requested whatever the
// file holds, and alpha is set to 1.
Image ReadPng(const std::string& path)
{
    Image image;
    const std::unique_ptr<stbi_uc, void (*)(void*)> bytes(
        stbi_load(path.c_str(), &image.width, &image.height, nullptr, 3), stbi_image_free);
    for (int i = 0; bytes && i < image.width * image.height; ++i)
    {
        const stbi_uc* rgb = bytes.get() + 3 * i;
        image.pixels.push_back({rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1});
    }
    return image;
}

// Another rasteriser may round differently everywhere, and move the odd edge by a pixel.
testing::AssertionResult LooksLike(const Image& frame, const std::string& name)
{
    constexpr float MeanTolerance = 1.5f / 255, PixelTolerance = 12.0f / 255;
    constexpr std::size_t StrayPixels = 10;

    const Image golden = ReadPng(PICTURES_DIR "/" + name);
    // Equal counts are what let one index run through both images below.
    if (golden.pixels.size() == frame.pixels.size())
    {
        std::size_t strays = 0;
        for (std::size_t i = 0; i < frame.pixels.size(); ++i)
            strays += !test::IsNear(frame.pixels[i], golden.pixels[i], PixelTolerance);
        // Strays limit large differences in a few places, and the mean limits small ones spread
        // over the frame. At 128 x 96 there are 12288 pixels, so ten strays are less than 0.1% of
        // them.
        if (strays <= StrayPixels && test::GetMeanDifference(frame, golden) <= MeanTolerance)
            return testing::AssertionSuccess();
    }

    // The path converts to std::string implicitly only where its native characters are char, as on
    // POSIX.
    const std::string path = std::filesystem::temp_directory_path() / name;
    frame.WritePng(path);
    return testing::AssertionFailure() << "the frame is in " << path;
}

class Picture : public testing::Test
{
protected:
    Picture()
    {
        // Weather takes these options when it is constructed, so a test changes them before that.
        options.width = 128;
        options.height = 96;
    }

    test::Weather::Options options;
    test::CapturedOutput out{std::cout}, errors{std::cerr};
};

} // namespace

TEST_F(Picture, SunlitCumulusUnderCirrus)
{
    options.cirrus = true;
    test::Weather weather(options);
    weather.Start(10, 0.5f);
    EXPECT_TRUE(LooksLike(weather.Draw(), "Morning.png"));
}

TEST_F(Picture, BrightEdgesAtSunset)
{
    test::Weather weather(options);
    // The camera turns to the west, as 90 is due east.
    weather.stage.Look(270, 20, 2);
    weather.Start(17.5f, 0.5f);
    EXPECT_TRUE(LooksLike(weather.Draw(), "Sunset.png"));
}

TEST_F(Picture, RainFromAGreyDeck)
{
    test::Weather weather(options);
    weather.renderer.SetPrecipitation(2, 0);
    weather.Start(14, 1);
    EXPECT_TRUE(LooksLike(weather.Draw(), "Rain.png"));
}

TEST_F(Picture, TheFlareBesideALitAndAnUnlitPlanet)
{
    options.clouds = false;
    test::Weather weather(options);
    // The disc ends at 0.48, just inside the square, and is transparent beyond. Red grows with u
    // and green with v, so a turned or mirrored disc would show.
    const auto disc = weather.stage.Paint(
        32, 32,
        [](float u, float v)
        { return std::hypot(u - 0.5f, v - 0.5f) < 0.48f ? float4(0.4f * u, 0.2f * v, 0, 1) : float4(0, 0, 0, 0); });
    OrvelSkyRenderer& sky = *weather.renderer.GetSkyRenderer();
    // Both planets share the disc and the size and stand mirrored in x, so the last flag alone
    // should tell them apart.
    sky.SetPlanet(1, disc, 0.12f, true);
    sky.SetPlanetDirection(1, 0.55f, -1, 1);
    sky.SetPlanet(2, disc, 0.12f, false);
    sky.SetPlanetDirection(2, -0.55f, -1, 1);

    weather.renderer.SetExposure(5); // the flare is at its full size at once
    weather.stage.Look(180, 64, 2, 80);
    weather.Start(12, 0);
    EXPECT_TRUE(LooksLike(weather.Draw(), "Planets.png"));
}
