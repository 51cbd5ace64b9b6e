/*
 * Runs the plug-in's commands through host scripts and its exported functions, then compares the
 * result with the renderers behind the global `state`, the answers to the "GET" commands, and the
 * host's images, draws and live objects. The fixture is itself a `Game`, and gtest builds a new
 * one for each test. Within a test the order of script lines matters, as later ones build on
 * settings, images and device states left by earlier ones. The tests cover units and ranges,
 * non-finite floats, lost devices, shutdown and hosts that can't serve the plug-in.
 */
#include "Clouds/CloudKeyframer.h"
#include "PlugIns/Brumelo/State.h"
#include "StandIns/Win32/Module.h"
#include "Tests/Support/CapturedOutput.h"
#include "Tests/Support/Game.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>

using orvel::plugin::state;
using orvel::sky::float4;
using standin::Picture;
using testing::ElementsAre;
using testing::FloatEq;
using testing::HasSubstr;

namespace
{

class Commands : public testing::Test, public test::Game
{
protected:
    using Game::Run;

    // These shortcuts dereference what `state` holds without a check, so a test may use them only
    // while the plug-in has a renderer.
    static OrvelWeatherRenderer& Weather() { return *state.weatherRenderer; }
    static OrvelSkyRenderer& Sky() { return *Weather().GetSkyRenderer(); }
    static auto& Clouds() { return *Weather().GetCloudRenderer()->GetCloudKeyframer(); }
    static auto& Cirrus() { return *Weather().Get2DCloudRenderer()->GetCloudKeyframer(); }

    std::array<float, 3> AskSunDirection()
    {
        return {AskFloat("VX GET SUN DIRECTION X"), AskFloat("VX GET SUN DIRECTION Y"),
                AskFloat("VX GET SUN DIRECTION Z")};
    }

    /// Gives every command of the table, with 1 for each argument, but the one that shuts down.
    std::vector<std::string> RunEveryCommand()
    {
        std::string script;
        for (const standin::Command& command : GetPlugIn().GetCommands())
        {
            // A shutdown in the middle of the table would leave the commands after it with nothing
            // to act on.
            if (command.text == "VX SHUT DOWN")
                continue;
            // Two parameters give "VX SET WIND 1, 1": a space before the first argument, a comma
            // before the next.
            script += '\n' + command.text;
            for (std::size_t i = 0; i < command.parameterTypes.size(); ++i)
                script += i ? ", 1" : " 1";
        }
        return Run(script);
    }
};

// Drops w and gives a type with == and iterators, which the tuple comparison and gmock's container
// matchers need.
std::array<float, 3> Xyz(const float4& v)
{
    return {v.x, v.y, v.z};
}

TEST_F(Commands, TheTableAgreesWithTheDecoratedNames)
{
    // Fatal on a mismatch, because the index 5 at the end relies on the table's size.
    ASSERT_EQ(GetPlugIn().GetCommands().size(), 26u);
    for (const standin::Command& command : GetPlugIn().GetCommands())
    {
        // In Visual C++'s decorated names "YA" marks a free cdecl function and the next code its
        // result: "PBD" for const char*, "I" for unsigned int, "X" for void. Parameters follow,
        // with "M" for float, "H" for int and "K" for unsigned long. So "?VXSetTime@@YAXM@Z"
        // returns nothing and takes one float.
        std::string pattern = command.resultType == 'S' ? ".*@@YAPBD" : command.resultType ? ".*@@YAI" : ".*@@YAX";
        for (const char type : command.parameterTypes)
            pattern += type == 'F' ? "M" : "[HK]";
        // An empty parameter list is written as "X" and closed by "Z" alone; any other list ends
        // in "@Z".
        pattern += command.parameterTypes.empty() ? "XZ" : "@Z";
        EXPECT_THAT(command.exportName, testing::MatchesRegex(pattern));
    }
    EXPECT_EQ(GetPlugIn().GetCommands()[5].help, "Speed MPH%Heading Degrees");
}

TEST_F(Commands, ThePlugInDependsOnNoOther)
{
    EXPECT_EQ(GetPlugIn().GetExport<int()>("?GetAssociatedDLLs@@YAHXZ")(), 1);
    EXPECT_EQ(GetPlugIn().GetExport<int()>("?GetNumDependencies@@YAHXZ")(), 0);
    EXPECT_STREQ(GetPlugIn().GetExport<const char*(int)>("?GetDependencyID@@YAPBDH@Z")(3), "");
    // The empty braces pass a null buffer and a null instance; the call has only to return.
    GetPlugIn().GetExport<void(char*, HINSTANCE)>("?ReceiveDependenciesHinstance@@YAXPADPAUHINSTANCE__@@@Z")({}, {});
}

TEST_F(Commands, SettingsReachTheModelsInTheirUnits)
{
    // Kilometres become metres and are held between 1,000 and 9,000: 0.5 km would be 500 m and is
    // raised, 12 km is lowered, and 2.5 km passes unchanged.
    const struct
    {
        const char* km;
        float metres;
    } heights[] = {{"0.5", 1000}, {"2.5", 2500}, {"12", 9000}};
    for (const auto& height : heights)
    {
        Run(std::string("VX SET CLOUD HEIGHT ") + height.km);
        EXPECT_EQ(Weather().GetCloudRenderer()->GetCloudInterface()->GetCloudBaseZ(), height.metres);
    }

    Run(R"(VX SET CLOUDY 0.25
           VX SET CIRRUS CLOUDS 0.75
           VX SET WIND 23.4, 70
           VX SET SUN COLOR 1, 0.5, 2
           VX SET SCATTERING 5, 10, 20
           VX SET BRIGHTNESS 2.5)");
    EXPECT_EQ(Clouds().GetCloudiness(), 0.25f);
    EXPECT_EQ(Cirrus().GetCloudiness(), 0.75f);
    // One wind command serves both layers: 23.4 arrives as 10 at the clouds and as 2, a fifth of
    // that, at the cirrus, with the same heading for both.
    EXPECT_FLOAT_EQ(Clouds().GetWindSpeed(), 10);
    EXPECT_FLOAT_EQ(Cirrus().GetWindSpeed(), 2);
    EXPECT_EQ(Clouds().GetWindHeadingDegrees(), 70);
    EXPECT_EQ(Cirrus().GetWindHeadingDegrees(), 70);
    // The colour is scaled by 25, so 1, 0.5, 2 becomes 25, 12.5, 50, with no upper limit at 1.
    // Scattering is divided by 1,000.
    EXPECT_THAT(Xyz(Sky().GetSkyInterface()->GetSunIrradiance()), ElementsAre(25, 12.5f, 50));
    EXPECT_THAT(Xyz(Sky().GetSiderealSkyInterface()->GetRayleigh()),
                ElementsAre(FloatEq(0.005f), FloatEq(0.01f), FloatEq(0.02f)));
    // Exposure grows with the square of the brightness: 9 is 1.44 * 2.5 * 2.5, and 1.44 is what
    // the last test finds without a brightness command.
    EXPECT_FLOAT_EQ(Weather().GetExposure(), 9);
}

TEST_F(Commands, AFloatThatIsNotFiniteVoidsItsCommand)
{
    // Every integer below is 1, so the planet commands go to planet 1. A frame would be drawn into image 2.
    const auto settings = [this]
    {
        // Looked up anew for each snapshot, since a command may create the planet; nullopt against
        // a value then counts as a difference. A NaN that got into a setting also fails the
        // comparison, as it is unequal to itself.
        const auto* planet = Sky().GetPlanet(1);
        return std::tuple(
            Clouds().GetCloudiness(), Cirrus().GetCloudiness(), Clouds().GetWindSpeed(),
            Clouds().GetWindHeadingDegrees(), Clouds().GetCloudInterface()->GetCloudBaseZ(),
            Weather().GetCloudRenderer()->GetPrecipitationAtCamera(), Xyz(Sky().GetSkyInterface()->GetSunIrradiance()),
            Xyz(Sky().GetDirectionToLight()), Xyz(Sky().GetSiderealSkyInterface()->GetRayleigh()),
            Weather().GetExposure(), state.GetSkyHour(), state.images.sunImage.GetImageInUse(),
            GetControl().CountDraws(),
            planet ? std::optional(std::array{planet->direction[0], planet->direction[1], planet->direction[2]})
                   : std::nullopt);
    };
    const auto giveEveryCommandBadFloats = [&]
    {
        // Taken once per round and never renewed, because none of the calls below may change
        // anything.
        const auto before = settings();
        for (const float bad : {NAN, INFINITY, -INFINITY})
        {
            GetPlugIn().GetExport<void(float)>("?VXSetTime@@YAXM@Z")(bad);
            for (const standin::Command& command : GetPlugIn().GetCommands())
            {
                const std::string& types = command.parameterTypes;
                // Puts the bad value into one float place at a time: a command of two floats is
                // called with (NAN, 2), then with (2, NAN). Commands without a float are skipped.
                for (std::size_t i = types.find('F'); i != types.npos; i = types.find('F', i + 1))
                {
                    std::vector<standin::Command::Argument> arguments;
                    for (const char type : types)
                        type == 'F' ? arguments.emplace_back(2.0f) : arguments.emplace_back(1);
                    arguments[i] = bad;
                    command.Call(arguments);
                    // A fatal assertion returns from this lambda alone, so a failure ends the
                    // round but not the test.
                    ASSERT_EQ(settings(), before) << command.text << " with " << bad << " in place " << i;
                }
            }
        }
    };

    Run("host read 1, Rain.jpg \n VX INIT 2, 1 \n VX UPDATE 10");
    giveEveryCommandBadFloats(); // where a planet image would make planet 1
    Run("VX SET PLANET IMAGE 1, 1, 0.25, 1");
    giveEveryCommandBadFloats(); // where a planet direction would move it
}

TEST_F(Commands, TheSunFollowsTheScriptOrTheClock)
{
    Run("VX SET SUN DIRECTION 2, -3, 6");
    // The vector (2, -3, 6) has length 7, so the answers show that the direction is normalised.
    EXPECT_THAT(AskSunDirection(), ElementsAre(FloatEq(2.f / 7), FloatEq(-3.f / 7), FloatEq(6.f / 7)));

    Run("VX SET AUTO SUN DIRECTION");
    GetPlugIn().GetExport<void(float)>("?VXSetTime@@YAXM@Z")(15);
    EXPECT_THAT(AskSunDirection(), testing::Pointwise(testing::FloatNear(2e-4f), {-0.7384f, 0.0832f, 0.6692f}));
}

TEST_F(Commands, ColoursAreClampedAndTruncated)
{
    // Light is in proportion to the sun's colour, so a colour can be aimed at: here (2, 0.5, -1) at exposure 1.
    const float4 light = Sky().GetLocalIrradiance() * 0.2f;
    Run("VX SET SUN COLOR " + std::to_string(2 / light.x) + ',' + std::to_string(0.5f / light.y) + ',' +
        std::to_string(-1 / light.z));
    // The word is laid out as alpha, red, green, blue. Red 2 is clamped to FF, green 0.5 * 255 =
    // 127.5 is truncated to 7F, and blue -1 is clamped to 00.
    EXPECT_EQ(AskWord("VX GET LIGHT COLOR"), 0xFFFF7F00);

    Run("VX SET BRIGHTNESS 0");
    EXPECT_EQ(AskWord("VX GET LIGHT COLOR"), 0xFF000000);
    EXPECT_EQ(AskWord("VX GET AMBIENT COLOR"), 0xFF000000);

    Run("VX SET BRIGHTNESS 1e30 \n VX SET SUN COLOR 1, 0, 1"); // an infinite exposure of no green
    // Infinity times zero is NaN for green, which has to come out as 00, while red and blue clamp
    // to FF.
    EXPECT_EQ(AskWord("VX GET LIGHT COLOR"), 0xFFFF00FF);
}

TEST_F(Commands, APlanetNeedsAnImageWithATexture)
{
    // A size of -1 stands for the default of 0.1, and -1 as the last argument counts as lit. Image
    // 6 hasn't been read yet, so planet 3 isn't made, and giving it a direction must do no harm.
    Run(R"(host read 5, Rain.jpg
           VX SET PLANET IMAGE 1, 5, -1, -1
           VX SET PLANET IMAGE 2, 5, 0.25, 0
           VX SET PLANET IMAGE 3, 6, 0.25, 0
           VX SET PLANET DIRECTION 3, 0, 1, 0)");
    ASSERT_TRUE(Sky().GetPlanet(1) && Sky().GetPlanet(2));
    EXPECT_EQ(Sky().GetPlanet(1)->angularSize, 0.1f);
    EXPECT_TRUE(Sky().GetPlanet(1)->lit);
    EXPECT_EQ(Sky().GetPlanet(2)->angularSize, 0.25f);
    EXPECT_FALSE(Sky().GetPlanet(2)->lit);
    EXPECT_FALSE(Sky().GetPlanet(3));

    // The number was remembered, and a reset asks for it again.
    Run("host read 6, Rain.jpg \n host lose \n host reset");
    ASSERT_TRUE(Sky().GetPlanet(3));
    EXPECT_EQ(Sky().GetPlanet(3)->texture, GetImages().Find(6));
    EXPECT_EQ(Sky().GetPlanet(2)->angularSize, 0.25f);
}

TEST_F(Commands, StepsPerHourStayBetweenOneAndTen)
{
    // Above 10 the steps are cut to 10. The cirrus takes half, rounded down but at least 1: 7
    // gives 3, and 1 gives 1. Zero and -4 keep the counts of the case before them, so the order of
    // the cases matters.
    const struct
    {
        int asked, sky, cirrus;
    } cases[] = {{25, 10, 5}, {1, 1, 1}, {7, 7, 3}, {0, 7, 3}, {-4, 7, 3}};

    Run("host lose"); // which spares the building of device objects
    for (const auto& c : cases)
    {
        Run("VX INIT 1, " + std::to_string(c.asked));
        // Steps per hour times 24 hours: 7 steps make 168 keyframes a day, and the clouds' step
        // time is the fraction 1/168 of a day.
        EXPECT_EQ(Sky().GetFadeTableInterface()->GetNumKeyframes(), 24 * c.sky) << c.asked;
        EXPECT_FLOAT_EQ(1 / Clouds().GetInterpStepTime(), 24.f * c.sky) << c.asked;
        EXPECT_FLOAT_EQ(1 / Cirrus().GetInterpStepTime(), 24.f * c.cirrus) << c.asked;
    }
    EXPECT_FALSE(GetImages().Find(1));
}

TEST_F(Commands, AfterShutDownNothingHappens)
{
    // Counted before the script makes anything. The script also drops image 5, which the host
    // would otherwise still hold at the final count.
    const int objects = GetControl().CountLiveObjects();
    Run(R"(host read 5, Rain.jpg
           VX SET RAIN IMAGE 5
           VX SET CIRRUS IMAGE 5
           VX SET SUN IMAGE 5, 0.1
           VX SET PLANET IMAGE 0, 5, 0.1, 1
           VX SHUT DOWN
           host lose
           host reset
           host drop 5
           VX SHUT DOWN)");
    GetPlugIn().GetExport<void(float)>("?VXSetTime@@YAXM@Z")(15);
    // The two colours answer opaque black and the three parts of the sun's direction answer the
    // bits of 0.0.
    EXPECT_THAT(RunEveryCommand(),
                ElementsAre("0xFF000000", "0xFF000000", "0x00000000", "0x00000000", "0x00000000", ""));
    EXPECT_EQ(GetControl().CountLiveObjects(), objects);
}

TEST_F(Commands, AHostThatLacksAFunctionIsToldOnceAndLeftAlone)
{
    standin::Module images("Partial.dll", {{"?GetExist@@YA_NH@Z", standin::Procedure(+[](int) { return false; })}});
    HMODULE coreData[0x80 / sizeof(HMODULE)] = {};
    // Offsets into the block are in bytes, so they are divided by the size of a handle: 0x40 is
    // element 8 where handles have 8 bytes.
    coreData[0x40 / sizeof(HMODULE)] = images.GetHandle();

    const test::CapturedOutput errors(std::cerr);
    GetPlugIn().GetExport<void(void*)>("?ReceiveCoreDataPtr@@YAXPAX@Z")(coreData);
    RunEveryCommand();
    Run("VX UPDATE 13 \n host lose \n host reset");

    const std::string text = errors.GetText();
    EXPECT_THAT(text, HasSubstr("?GetPointer@@"));
    // One line break means one message, although all the commands, a frame and a device reset came
    // after the failed lookup.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_EQ(GetControl().CountDraws(), 0);
}

TEST_F(Commands, AFirstInitOnAnImageThatExistsIsReportedAndDrawsNothing)
{
    Run("host read 1, Cirrus.jpg \n VX MAKE CUBEMAP 8, 2, 3, 4, 5, 6, 7");
    const Picture before = GetPicture();

    const test::CapturedOutput errors(std::cerr);
    Run("VX INIT 1, 10 \n VX UPDATE 13 \n VX UPDATE 14 \n VX MAKE CUBEMAP 8, 2, 3, 4, 5, 6, 7");

    // The pattern has to match the whole output and allows a single line, so a second complaint
    // from the later commands would fail here.
    EXPECT_THAT(errors.GetText(), testing::MatchesRegex("[^\n]*image 1 exists[^\n]*\n"));
    EXPECT_TRUE(GetPicture().pixels == before.pixels);
    EXPECT_FALSE(GetImages().Find(2));
    EXPECT_EQ(GetControl().CountDraws(), 0);
    EXPECT_FLOAT_EQ(Weather().GetExposure(), 1.44f);
}

} // namespace
