#include "PlugIns/Brumelo/State.h"
#include "Tests/Support/Game.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

using orvel::plugin::state;
using standin::Picture;
using Colour = Picture::Colour;
using orvel::math::Vector3;

namespace
{

int Distance(const Colour& a, const Colour& b)
{
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

/// The largest difference in any channel of any pixel.
int Distance(const Picture& a, const Picture& b)
{
    int distance = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        distance = std::max(distance, Distance(a.pixels[i], b.pixels.at(i)));
    return distance;
}

/// The mean difference of all channels of all pixels.
double MeanDistance(const Picture& a, const Picture& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        for (int channel = 0; channel < 3; ++channel)
            sum += std::abs(a.pixels[i][channel] - b.pixels.at(i)[channel]);
    return sum / static_cast<double>(3 * a.pixels.size());
}

MATCHER_P2(IsWithin, tolerance, expected, "")
{
    *result_listener << "which is " << Distance(arg, expected) << " away";
    return Distance(arg, expected) <= tolerance;
}

class Frames : public testing::Test, public test::Game
{
protected:
    using Game::Run;

    Picture Draw(const std::string& script)
    {
        Run(script);
        return GetPicture();
    }

    /// A render-target image in one colour.
    void Paint(int image, D3DCOLOR colour)
    {
        const standin::Owned<IDirect3DSurface9> screen = GetTarget();
        IDirect3DSurface9* surface = nullptr;
        GetImages().MakeRenderTarget(image, 4, 4, D3DFMT_A8R8G8B8)->GetSurfaceLevel(0, &surface);
        GetDevice()->SetRenderTarget(0, surface);
        GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1, 0);
        GetDevice()->SetRenderTarget(0, screen.get());
        surface->Release();
    }

    standin::Owned<IDirect3DSurface9> GetTarget()
    {
        IDirect3DSurface9* target = nullptr;
        GetDevice()->GetRenderTarget(0, &target);
        return standin::Owned<IDirect3DSurface9>(target);
    }

    static int GetDay()
    {
        return state.weatherRenderer->GetSkyRenderer()->GetSiderealSkyInterface()->GetDayOfTheYear();
    }
};

// The figures come from a separate computation of the model.
TEST_F(Frames, AClearAfternoonHasTheKnownLight)
{
    const Picture zenith = Draw(R"(host camera 0, 0, 0, 0, 90
                                   VX SET CLOUDY 0
                                   VX INIT 1, 10
                                   VX UPDATE 15
                                   VX UPDATE 15)");
    EXPECT_NEAR(AskFloat("VX GET SUN DIRECTION X"), -0.7384f, 2e-4f);
    EXPECT_NEAR(AskFloat("VX GET SUN DIRECTION Y"), 0.0832f, 2e-4f);
    EXPECT_NEAR(AskFloat("VX GET SUN DIRECTION Z"), 0.6692f, 2e-4f);
    EXPECT_THAT(AskColour("VX GET AMBIENT COLOR"), IsWithin(3, Colour{49, 84, 151}));
    EXPECT_THAT(zenith.At(Width / 2, Height / 2), IsWithin(3, Colour{102, 131, 170}));

    // That direction lies at a heading of 276.4 and a height of 42 degrees.
    EXPECT_EQ(Draw("host camera 0, 0, 0, 276.4, 42 \n VX UPDATE 15").At(Width / 2, Height / 2),
              (Colour{255, 255, 255}));

    // Automatic brightness brings the luminance of the sky's light to the exposure, here (1.2 x 0.5) squared.
    Run("VX SET BRIGHTNESS 0.5 \n VX SET AUTO BRIGHTNESS 1 \n VX UPDATE 15.025");
    const Colour ambient = AskColour("VX GET AMBIENT COLOR");
    EXPECT_NEAR(0.299 * ambient[0] + 0.587 * ambient[1] + 0.114 * ambient[2], 0.36 * 255, 1.5);
    EXPECT_THAT(Run("VXGETDEBUGTEXT"), testing::ElementsAre("interp 0.25"));
}

// Beyond the range of the sky's half-float tables the light is as bright as they go, and the picture burns out.
TEST_F(Frames, ASunTooBrightForTheTablesBurnsTheSkyWhite)
{
    Run("host camera 0, 2, 0, 270, 20 \n VX SET CLOUDY 0.3 \n VX INIT 1, 10");
    const struct
    {
        const char* colour;
        const char* hours;
    } cases[] = {{"1e4", "16"}, {"1e5", "17"}};
    for (const auto& c : cases)
    {
        const std::string update = std::string("\n VX UPDATE ") + c.hours;
        const Picture sky =
            Draw(std::string("VX SET SUN COLOR ") + c.colour + ", " + c.colour + ", " + c.colour + update + update);
        const auto white = std::count(sky.pixels.begin(), sky.pixels.end(), Colour{255, 255, 255});
        EXPECT_EQ(white, sky.width * sky.height) << c.colour;
    }
}

TEST_F(Frames, APausedClockHoldsTheDateUntilTheSkyIsSet)
{
    Run("VX SET CLOUDY 0 \n VX INIT 1, 1 \n VX UPDATE 12.3");
    const int day = GetDay();
    Run("VX UPDATE 12.3 \n VX UPDATE inf \n VX UPDATE nan \n VX UPDATE 0.1 \n VX UPDATE 0.1 \n VX UPDATE 0.1");
    EXPECT_EQ(GetDay(), day + 1);

    GetPlugIn().GetExport<void(float)>("?VXSetTime@@YAXM@Z")(0);
    Run("VX UPDATE 0.1");
    EXPECT_NEAR(state.GetSkyHour(), 0.1f, 1e-5f);
    EXPECT_EQ(GetDay(), day + 1);
}

/// One layer of clouds, shown alone.
struct Layer
{
    const char* name;
    const char* weather;
    float noisePeriodDays; ///< 0 for the layer's own
};

void PrintTo(const Layer& layer, std::ostream* stream)
{
    *stream << layer.name;
}

class LayerAlone : public Frames, public testing::WithParamInterface<Layer>
{
};

// In a wind, the clouds change as much from one game minute to the next at noon as a new shape would make them, so
// that only still clouds can tell a reshape.
TEST_P(LayerAlone, ChangesNoMoreInTheHourAfterMidnightThanAfterNoon)
{
    // The sun and the wind stand still, so that only the clouds' noise changes them.
    const Layer& layer = GetParam();
    Run("host camera 0, 2, 0, 270, 30 \n VX SET SUN DIRECTION 0.3, 0.5, 1 \n VX SET WIND 0, 90 \n" +
        std::string(layer.weather) + "\n VX INIT 1, 10");
    if (layer.noisePeriodDays > 0)
        state.weatherRenderer->Get2DCloudRenderer()->GetCloudInterface()->SetNoisePeriod(layer.noisePeriodDays);

    // After a jump to two steps of the cirrus before, a frame each game minute as the hours wrap, to an hour after.
    const auto largestChangeAfter = [&](int hour)
    {
        double largest = 0;
        std::optional<Picture> before;
        for (int minute = -24; minute <= 60; ++minute)
        {
            Run("VX UPDATE " + std::to_string(std::fmod(hour + minute / 60.0 + 24, 24)));
            if (minute > 0)
                largest = std::max(largest, MeanDistance(*before, GetPicture()));
            if (minute >= 0)
                before = GetPicture();
        }
        return largest;
    };
    const double noon = largestChangeAfter(12);
    EXPECT_LE(largestChangeAfter(0), 1.5 * noon + 0.02) << "noon " << noon;
}

// The cirrus' noise repeats every 128 days, so that a jump back to the start of its day would barely show: here it
// repeats every two, and such a jump takes it half round.
const Layer Layers[] = {
    {"Volumetric", "VX SET CLOUDY 0.5 \n VX SET CIRRUS CLOUDS -1", 0},
    {"Flat", "VX SET CLOUDY 0 \n VX SET CIRRUS CLOUDS 1", 2},
};
INSTANTIATE_TEST_SUITE_P(Clouds, LayerAlone, testing::ValuesIn(Layers),
                         [](const testing::TestParamInfo<Layer>& each) { return std::string(each.param.name); });

// The offsets are compared within whole boxes, by which the clouds repeat.
TEST_F(Frames, EveryStepOfTheClockMovesTheWindAndTheCloudsByItsLength)
{
    const struct
    {
        const char* what;
        float from, to, hours;
    } cases[] = {
        {"a night's sleep", 20, 9, 13}, {"a whole day", 12.02f, 36.02f, 24}, {"two days", 12.02f, 60.02f, 24},
        {"an hour back", 12, 11, 23},   {"a frame", 11, 11.01f, 0.01f},
    };
    Run("VX SET WIND 20, 30 \n VX SET CLOUDY 0.5 \n VX SET CIRRUS CLOUDS 0.5 \n VX INIT 1, 10");
    OrvelWeatherRenderer& weather = *state.weatherRenderer;
    const orvel::dx9::CloudLayerRenderer* layers[] = {weather.GetCloudRenderer(), weather.Get2DCloudRenderer()};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Run("VX UPDATE " + std::to_string(c.from) + "\n VX UPDATE " + std::to_string(c.from));
        // The cloud is always at the time of the next state that it builds, two steps ahead.
        const auto noiseDays = [](const orvel::clouds::CloudInterface& cloud)
        { return cloud.GetDayNumber() + static_cast<double>(cloud.GetDaytime()); };
        std::vector<Vector3> offsets;
        std::vector<double> times;
        for (const auto* layer : layers)
        {
            offsets.push_back(layer->GetCloudInterface()->GetWindOffset());
            times.push_back(noiseDays(*layer->GetCloudInterface()));
        }

        Run("VX UPDATE " + std::to_string(c.to));
        for (std::size_t i = 0; i < std::size(layers); ++i)
        {
            const orvel::clouds::CloudInterface& cloud = *layers[i]->GetCloudInterface();
            const orvel::clouds::CloudKeyframer& keyframer = *layers[i]->GetCloudKeyframer();
            const double heading = keyframer.GetWindHeadingDegrees() * std::acos(-1.0) / 180;
            const double metres = keyframer.GetWindSpeed() * c.hours * 3600.0;
            Vector3 minimum, maximum;
            cloud.GetExtents(minimum, maximum);
            const auto withinABox = [](double distance, double box)
            { return distance - box * std::round(distance / box); };
            EXPECT_NEAR(
                withinABox(cloud.GetWindOffset().x - offsets[i].x - metres * std::sin(heading), maximum.x - minimum.x),
                0, 1)
                << i;
            EXPECT_NEAR(
                withinABox(cloud.GetWindOffset().y - offsets[i].y - metres * std::cos(heading), maximum.y - minimum.y),
                0, 1)
                << i;

            // The clouds are built a keyframe step at a time, so that a shorter frame shows in the wind alone.
            const double buildStep = keyframer.GetInterpStepTime() * 24.0;
            if (c.hours >= buildStep)
            {
                EXPECT_NEAR((noiseDays(cloud) - times[i]) * 24, c.hours, buildStep + 1e-3)
                    << i << ": the clouds are built for the time that the clock reached";
            }
        }
    }
}

// The sky keeps its date when its hour is set, so the models see a step within the day, even one of more than half.
TEST_F(Frames, AnHourSetBackKeepsTheDayAndTakesTheWindBack)
{
    Run("VX SET WIND 20, 90 \n VX SET CLOUDY 0.5 \n VX INIT 1, 10 \n VX UPDATE 20 \n VX UPDATE 20");
    const orvel::dx9::CloudLayerRenderer& layer = *state.weatherRenderer->GetCloudRenderer();
    const float before = layer.GetCloudInterface()->GetWindOffset().x;
    const int day = GetDay();

    GetPlugIn().GetExport<void(float)>("?VXSetTime@@YAXM@Z")(6);
    Run("VX UPDATE 6");
    Vector3 minimum, maximum;
    layer.GetCloudInterface()->GetExtents(minimum, maximum);
    const double box = maximum.x - minimum.x;
    const double moved = layer.GetCloudInterface()->GetWindOffset().x - before;
    const double expected = -layer.GetCloudKeyframer()->GetWindSpeed() * 14 * 3600.0;
    EXPECT_NEAR(moved - expected - box * std::round((moved - expected) / box), 0, 1);
    EXPECT_EQ(GetDay(), day);
}

TEST_F(Frames, TheSkyComesBackAfterALossAndAfterADroppedTarget)
{
    const int objects = GetControl().CountLiveObjects();
    const Picture before = Draw(R"(host camera 0, 2, 0, 90, 20
                                   VX SET CLOUDY 0
                                   VX INIT 1, 10
                                   VX UPDATE 15
                                   VX UPDATE 15)");

    const int draws = GetControl().CountDraws();
    Run("host lose \n VX UPDATE 16 \n VX MAKE CUBEMAP 8, 2, 3, 4, 5, 6, 7 \n host drop 1 \n VX UPDATE 16");
    EXPECT_EQ(GetControl().CountDraws(), draws);
    EXPECT_EQ(state.GetSkyHour(), 15);

    // The reset takes the image, so the first frame after it only makes a new one.
    EXPECT_THAT(Draw("host reset \n VX UPDATE 15 \n VX UPDATE 15"), IsWithin(1, before));

    // Such a frame must not count as having reached its hours.
    Run("VX SET BRIGHTNESS 2 \n host drop 1 \n VX UPDATE 15.05");
    EXPECT_FLOAT_EQ(state.weatherRenderer->GetExposure(), 1.44f);
    EXPECT_THAT(Draw("VX UPDATE 15.05"), IsWithin(8, before));
    EXPECT_FLOAT_EQ(state.GetSkyHour(), 15.05f);

    Run("VX SHUT DOWN \n host lose \n host reset \n VX UPDATE 16");
    GetPlugIn().GetExport<void()>("?Destructor@@YAXXZ")();
    EXPECT_EQ(GetControl().CountLiveObjects(), objects);
}

TEST_F(Frames, ALentImageIsUsedForJustAsLongAsTheHostHasIt)
{
    const struct
    {
        const char *lend, *nameAMissingImage;
    } uses[] = {
        {"VX SET PLANET IMAGE 0, 5, 0.3, 0 \n VX SET PLANET DIRECTION 0, 0, 0, 1", "VX SET PLANET IMAGE 0, 9, -1, -1"},
        {"VX SET SUN IMAGE 5, -1", "VX SET SUN IMAGE 9, -1"},
        {"VX SET CIRRUS IMAGE 5", "VX SET CIRRUS IMAGE 9"},
    };
    const std::string frame = "\n VX UPDATE 15";
    const Picture without = Draw(R"(host camera 0, 2, 0, 270, 65
                                    VX SET CLOUDY 0
                                    VX SET CIRRUS CLOUDS 0.8
                                    VX INIT 1, 1
                                    VX SET BRIGHTNESS 3  # the flare has its full size at once)" +
                                 frame + frame);
    for (const auto& use : uses)
    {
        SCOPED_TRACE(use.lend);
        Paint(5, 0xFFFF00FF);
        const Picture with = Draw(use.lend + frame);
        EXPECT_GT(Distance(with, without), 10);
        EXPECT_THAT(Draw(use.nameAMissingImage + frame), IsWithin(1, with));

        Paint(5, 0xFF00FF00); // another texture under the same number
        EXPECT_GT(Distance(Draw(frame), with), 10);
        EXPECT_THAT(Draw("host drop 5" + frame), IsWithin(1, without));
        Paint(5, 0xFFFF00FF);
        EXPECT_THAT(Draw(frame), IsWithin(1, with));
        Run("host drop 5");
    }
}

TEST_F(Frames, RainFallsFromHeavyCloudWithAnyImageButTheTarget)
{
    const std::string frame = "\n VX UPDATE 14";
    const Picture own = Draw("host camera 0, 2, 0, 0, 20 \n VX SET CLOUDY 1 \n VX INIT 1, 1" + frame + frame);

    Paint(5, 0xFFFFFFFF);
    const Picture white = Draw("VX SET RAIN IMAGE 5" + frame);
    EXPECT_GT(Distance(white, own), 10);
    EXPECT_GT(Distance(Draw("VX SET RAIN 0, 0" + frame), white), 10);
    EXPECT_THAT(Draw("VX SET RAIN 1, 0 \n host drop 5" + frame), IsWithin(1, own));
    EXPECT_THAT(Draw("VX SET RAIN IMAGE 1" + frame), IsWithin(1, own));
}

TEST_F(Frames, AResetKeepsTheImagesThatSurviveIt)
{
    const std::string frame = "\n VX UPDATE 15";
    const Picture before = Draw(R"(host camera 0, 2, 0, 270, 65
                                   host read 5, Rain.jpg
                                   VX SET CLOUDY 0
                                   VX SET CIRRUS CLOUDS 0.8
                                   VX SET CIRRUS IMAGE 5
                                   VX SET PLANET IMAGE 0, 5, 0.3, 0
                                   VX SET PLANET DIRECTION 0, 0, 0, 1
                                   VX INIT 1, 2
                                   VX SET BRIGHTNESS 3)" +
                                frame + frame);
    Paint(6, 0xFFFF00FF);
    EXPECT_GT(Distance(Draw("VX SET SUN IMAGE 6, -1" + frame), before), 20);

    // The sun's image is a render target, and goes.
    EXPECT_THAT(Draw("host lose \n host reset \n VX INIT 1, 2 \n VX SET BRIGHTNESS 3" + frame), IsWithin(1, before));
}

TEST_F(Frames, TheHostKeepsItsOwnTargetAndCamera)
{
    const standin::Owned<IDirect3DSurface9> screen = GetTarget();
    GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1, 0);
    const Picture untouched(standin::ReadBack(screen.get()));

    const Picture before = Draw("host camera 0, 2, 0, 90, 20 \n VX SET CLOUDY 0 \n VX INIT 1, 1 \n VX UPDATE 13");
    Run("VX MAKE CUBEMAP 8, 2, 3, 4, 5, 6, 7");
    EXPECT_THAT(Draw("VX UPDATE 13"), IsWithin(3, before));

    Run("host read 8, Cirrus.jpg \n VX INIT 8, 0"); // not a render target
    const int draws = GetControl().CountDraws();
    Run("VX UPDATE 13");
    EXPECT_EQ(GetControl().CountDraws(), draws);
    EXPECT_EQ(GetTarget(), screen);
    EXPECT_EQ(Distance(Picture(standin::ReadBack(screen.get())), untouched), 0);
}

/// The texel of a Direct3D cube map that lies in a direction.
Colour LookUp(const std::vector<Picture>& faces, const std::array<float, 3>& direction)
{
    const auto [x, y, z] = direction;
    const float along[] = {x, -x, y, -y, z, -z}, right[] = {-z, z, x, x, x, -x}, down[] = {-y, -y, z, -z, -y, -y};
    const auto face = std::max_element(along, along + 6) - along;
    const auto texel = [&](float offset)
    { return static_cast<int>((offset / along[face] + 1) / 2 * faces[face].width); };
    return faces[face].At(texel(right[face]), texel(down[face]));
}

TEST_F(Frames, CubeFacesMeetAtTheirEdges)
{
    Run("VX SET CLOUDY 0.5 \n VX INIT 1, 1 \n VX UPDATE 17 \n VX MAKE CUBEMAP 1000, 10, 11, 12, 13, 14, 15");
    std::vector<Picture> faces;
    for (int image = 10; image < 16; ++image)
        faces.push_back(GetPicture(image));
    ASSERT_EQ(faces[0].width, 256);

    // An edge runs along one axis, at one of four corners of the other two.
    constexpr int samples = 100;
    for (int axis = 0; axis < 3; ++axis)
    {
        for (const auto& [first, second] : {std::pair(1.f, 1.f), {1, -1}, {-1, 1}, {-1, -1}})
        {
            int jump = 0;
            for (int i = 0; i < samples; ++i)
            {
                std::array<float, 3> here{}, there{};
                here[axis] = there[axis] = (2 * i + 1.f) / samples - 1;
                there[(axis + 1) % 3] = 0.999f * (here[(axis + 1) % 3] = first);
                here[(axis + 2) % 3] = 0.999f * (there[(axis + 2) % 3] = second);
                jump += Distance(LookUp(faces, here), LookUp(faces, there));
            }
            EXPECT_LT(jump, 4 * samples) << "axis " << axis << " at " << first << ", " << second;
        }
    }
    EXPECT_GT(Distance(faces[0], faces[1]), 50) << "the evening sky is not the same all round";
}

TEST_F(Frames, ACubeMapLeavesImagesThatDoNotFit)
{
    Run("VX SET CLOUDY 0 \n VX INIT 1, 1 \n VX UPDATE 12 \n host read 12, Cirrus.jpg");
    const Picture file = GetPicture(12);
    Paint(10, 0xFFFF00FF);
    Paint(11, 0xFFFF00FF);

    Run("VX MAKE CUBEMAP 0, 10, 11, 12, 13, 14, 15");
    EXPECT_FALSE(GetImages().Find(13));
    Run("VX MAKE CUBEMAP 8, 10, -1, 12, -1, -1, -1 \n VX MAKE CUBEMAP 4, -1, -1, 11, -1, -1, -1");
    EXPECT_FALSE(GetImages().Find(-1));
    EXPECT_EQ(GetPicture(10).At(0, 0), (Colour{255, 0, 255}));
    EXPECT_NE(GetPicture(11).At(0, 0), (Colour{255, 0, 255}));
    EXPECT_EQ(Distance(GetPicture(12), file), 0);
}

} // namespace
