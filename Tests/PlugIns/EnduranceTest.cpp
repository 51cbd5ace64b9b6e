/*
 * Feeds the plug-in long runs of commands and checks what is left: live device objects, the look
 * of the sky, the date and the heap. `Madness` writes random script lines from a seed, and the
 * fixture's `RunMad` hands them to the game one by one, then loses and resets the device so that a
 * run ends with a usable one. Other tests use a regular week of weather, or a weather renderer
 * without a game, to measure memory.
 */
#include "PlugIns/Brumelo/State.h"
#include "Tests/Support/CapturedOutput.h"
#include "Tests/Support/Game.h"
#include "Tests/Support/IdleCloudCallback.h"

#include <gmock/gmock.h>
#include <malloc.h>

#include <cmath>
#include <random>

#ifdef __SANITIZE_ADDRESS__
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace
{

using orvel::plugin::state;
using std::to_string;

/// Writes the script of a game that has gone mad, a line at a time.
class Madness
{
public:
    // Keeps a reference to the plug-in's own table, so the plug-in must outlive this object.
    Madness(const standin::PlugIn& plugIn, unsigned seed) : m_commands(plugIn.GetCommands()), m_random(seed) {}

    /// Any command but the shutdown. Frames, rebuilds and resets are slow, so they come less often than settings.
    std::string NextLine()
    {
        // While the device is lost, a reset comes after eight lines on average, which leaves time
        // for commands to meet the lost device.
        if (m_deviceIsLost && OneIn(8))
            return Reset();
        if (OneIn(10))
            return HostStatement();
        // A clock that runs forward in small steps, 12.03, 12.06 and so on, beside the "VX UPDATE"
        // lines with arbitrary hours from the loop below.
        if (OneIn(200))
            return "VX UPDATE " + to_string(m_hours += 0.03);

        for (;;)
        {
            const standin::Command& command = m_commands[m_random() % m_commands.size()];
            const bool slow = command.text == "VX UPDATE" || command.text == "VX INIT" || IsCubeMap(command);
            // A rejected draw is repeated with a new command. An update or init is accepted once
            // in 5 draws, a cube map once in 20, the shutdown never.
            if (command.text != "VX SHUT DOWN" && (!slow || OneIn(IsCubeMap(command) ? 20 : 5)))
                return command.text + ' ' + ArgumentsOf(command);
        }
    }

    std::string Reset()
    {
        m_deviceIsLost = false;
        return "host reset";
    }

private:
    static bool IsCubeMap(const standin::Command& command) { return command.text == "VX MAKE CUBEMAP"; }

    bool OneIn(unsigned count) { return m_random() % count == 0; }

    std::string Pick(std::initializer_list<const char*> words) { return words.begin()[m_random() % words.size()]; }

    std::string Float()
    {
        // A third of the floats are extremes: signed zeros, a denormal, values whose squares
        // overflow, the largest floats, infinities and NaN.
        if (OneIn(3))
            return Pick({"0", "-0", "1e-42", "-1e-20", "24", "-24", "1e6", "-1e9", "1e19", "1e30", "3.4028234e38",
                         "-3.4028234e38", "inf", "-inf", "nan"});
        // The rest lie from 0 to 23.99, like hours, or from 0 to about 1.2, like fractions; one in
        // six is moved down by 1. A draw of 1200 gives 12 or 0.6, or with the shift 11 or -0.4.
        return to_string(static_cast<int>(m_random() % 2400) / (OneIn(3) ? 100.0 : 2000.0) - (OneIn(6) ? 1 : 0));
    }

    /// Mostly one of a few image numbers, so that commands meet.
    std::string Integer()
    {
        return OneIn(6) ? Pick({"-1", "-2147483648", "2147483647", "0", "300"}) : to_string(1 + m_random() % 6);
    }

    std::string ArgumentsOf(const standin::Command& command)
    {
        std::string arguments;
        for (const char type : command.parameterTypes)
            arguments += (arguments.empty() ? "" : ", ") + (type == 'F' ? Float() : Integer());
        return arguments;
    }

    std::string HostStatement()
    {
        // The tests run in sequence, so the later odds apply to what is left: about half of the
        // host's lines reach the camera at the end.
        if (OneIn(40))
        {
            m_deviceIsLost = true;
            return "host lose";
        }
        if (OneIn(3))
            return "host drop " + Integer();
        if (OneIn(4))
            return "host read " + Integer() + ", SunFlare.dds";

        std::string line = "host camera " + Float();
        line += ", " + (OneIn(2) ? to_string(m_random() % 30000) : Float());
        for (int i = 0; i < 2; ++i)
            line += ", " + Float();
        return line + ", " + Pick({"-90", "-30", "0", "20", "90"});
    }

    const std::vector<standin::Command>& m_commands;
    std::mt19937 m_random;
    double m_hours = 12;
    bool m_deviceIsLost = false;
};

class Endurance : public testing::Test
{
protected:
    /// --gtest_random_seed=N gives another run.
    void RunMad(unsigned seed, int lines)
    {
        // The factor keeps the tests' small seeds apart from those of another --gtest_random_seed.
        Madness madness(game->GetPlugIn(), seed + 1000 * GTEST_FLAG_GET(random_seed));
        for (int i = 0; i < lines; ++i)
            game->Run(madness.NextLine());
        // The run may stop with the device lost or present; losing and resetting it gives the
        // caller a present one either way.
        game->Run("host lose\n" + madness.Reset());
    }

    static orvel::sky::SiderealSkyInterface& GetCalendar()
    {
        return *state.weatherRenderer->GetSkyRenderer()->GetSiderealSkyInterface();
    }

    /// Draws the weather as it stands into a float target, where a NaN would survive.
    bool DrawsOnlyNumbers()
    {
        // Takes over image number 1, so the plug-in has to be drawing into that number.
        IDirect3DTexture9* image = game->GetImages().MakeRenderTarget(1, 32, 24, D3DFMT_A32B32G32R32F);
        game->Run("VX UPDATE " + to_string(GetCalendar().GetHourOfTheDay() + 1e-3));
        const standin::Image picture = standin::ReadBack(image);
        // A NaN or an infinity in any of the three channels makes the sum non-finite. Blue above 0
        // also rejects pixels left black.
        return std::all_of(picture.pixels.begin(), picture.pixels.end(),
                           [](const auto& pixel) { return std::isfinite(pixel.r + pixel.g + pixel.b) && pixel.b > 0; });
    }

    // Declared before the game, so the captures start before it and end after it, and hold what it
    // prints while it is built and destroyed.
    const test::CapturedOutput information{std::cout}, errors{std::cerr};
    // Optional so that a test can destroy the game early and look at what remains.
    std::optional<test::Game> game{std::in_place};
};

TEST_F(Endurance, RandomCommandsAndAShutdownLeaveNoDeviceObject)
{
    IDirect3DDevice9* device = game->GetDevice();
    // The extra reference keeps the device alive once the game is gone, so that its objects can
    // still be counted; `outlivesTheHost` gives the reference back.
    device->AddRef();
    const standin::Owned<IDirect3DDevice9> outlivesTheHost(device);

    game->Run("VX INIT 1, 10");
    RunMad(1, 2500);
    game->Run("VX SHUT DOWN");
    // These lines include inits, frames and resets, none of which may leave device objects behind
    // after the shutdown.
    RunMad(2, 500);
    game.reset();
    EXPECT_EQ(standin::Control(device).CountLiveObjects(), 0);
}

TEST_F(Endurance, SaneSettingsBringASaneSkyBackAfterRandomCommands)
{
    game->Run("VX INIT 1, 10");
    RunMad(3, 2500);

    // Number 7 is one that Madness never uses, so this sun image is sure to be the one read here.
    game->Run("host read 7, SunFlare.dds\n VX SET SUN IMAGE 7, 0.17");
    // These are the numbers that Madness::Integer can give; a number added there belongs here too,
    // or its random image stays.
    for (const int image : {1, 2, 3, 4, 5, 6, 0, -1, 300, INT_MIN, INT_MAX})
        game->GetImages().Drop(image);
    game->Run(R"(host camera 0, 0, 0, 0, 90
                 VX SET CLOUDY 0
                 VX SET CIRRUS CLOUDS -1
                 VX SET WIND 10, 90
                 VX SET RAIN 1, 0
                 VX SET SUN COLOR 1, 1, 1
                 VX SET SCATTERING 7.4906, 13.8772, 28.7758
                 VX SET AUTO SUN DIRECTION
                 VX SET AUTO BRIGHTNESS 0
                 VX INIT 1, 10
                 VX UPDATE 8
                 VX UPDATE 10
                 VX UPDATE 12)");
    // The random hours may have moved the date, and the sun's height at 15 o'clock depends on it,
    // so the day is fixed just before the frames that are measured.
    GetCalendar().SetDayOfTheYear(277);
    game->Run("VX UPDATE 15\n VX UPDATE 15");

    // The zenith of a fresh start, from a separate computation.
    const auto near = [](int value) { return testing::AllOf(testing::Ge(value - 3), testing::Le(value + 3)); };
    EXPECT_THAT(game->GetPicture().At(test::Game::Width / 2, test::Game::Height / 2),
                testing::ElementsAre(near(102), near(131), near(170)));
    EXPECT_THAT(game->AskColour("VX GET AMBIENT COLOR"), testing::ElementsAre(near(49), near(84), near(151)));

    // Clouds and a lower sun bring in the parts of the weather that the clear zenith above doesn't
    // show, where a NaN could have stayed behind.
    game->Run("host camera 0, 2, 0, 270, 20\n VX SET CLOUDY 0.6\n VX SET CIRRUS CLOUDS 0.5\n VX UPDATE 17");
    EXPECT_TRUE(DrawsOnlyNumbers());
}

std::size_t GetHeapBytes()
{
#ifdef __SANITIZE_ADDRESS__
    return __sanitizer_get_current_allocated_bytes();
#else
    // Large blocks are mapped on their own and missing from uordblks, so hblkhd is added. The
    // fields of mallinfo2 are size_t, where those of mallinfo are int and could overflow.
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
#endif
}

TEST_F(Endurance, AWeekOfWeatherMovesTheDateBySevenAndTakesNoMoreMemory)
{
    constexpr int UpdatesPerDay = 60;
    game->Run("host camera 0, 2, 0, 270, 20\n VX SET CIRRUS CLOUDS 0.5\n VX INIT 1, 1\n VX UPDATE 12");
    const int firstDay = GetCalendar().GetDayOfTheYear();

    std::vector<double> heapBytes;
    for (int day = 0; day < 7; ++day)
    {
        for (int update = 1; update <= UpdatesPerDay; ++update)
        {
            // Days since the noon at which the test starts. An update is 24 minutes, so updates
            // 20, 40 and 60 fall on 20, 4 and 12 o'clock.
            const double days = day + static_cast<double>(update) / UpdatesPerDay;
            game->Run("VX SET CLOUDY " + to_string(0.5 + 0.5 * std::sin(5 * days)));
            game->Run("VX SET WIND " + to_string(30 + 20 * std::sin(3 * days)) + ", " + to_string(100 * days));
            // Every twentieth update goes through the command; the others move the models on by
            // 1,440 seconds directly. Both keep the same pace, so the week crosses seven
            // midnights.
            if (update % 20 == 0)
                game->Run("VX UPDATE " + to_string(std::fmod(12 + 24 * days, 24)));
            else
                state.weatherRenderer->Update(86400.f / UpdatesPerDay);
        }
        heapBytes.push_back(static_cast<double>(GetHeapBytes()));
    }

    EXPECT_EQ(GetCalendar().GetDayOfTheYear(), firstDay + 7);
    // The end of the first day is the measure, so that what is allocated once on that day doesn't
    // count as growth. All readings are taken at noon, in the same phase of the day.
    EXPECT_THAT(heapBytes, testing::Each(testing::DoubleNear(heapBytes[0], 64 * 1024)));
    EXPECT_TRUE(DrawsOnlyNumbers());
}

TEST(Memory, TheModelsOfAWeatherRendererHoldAtMost16Megabytes)
{
    const std::size_t before = GetHeapBytes();
    // Declared before the renderer and so destroyed after it, because the keyframers are given its
    // address.
    test::IdleCloudCallback noTextures;
    OrvelWeatherRenderer weather(true, false, 480, 360, true, true, true, true, false);
    weather.Update(5.5f * 3600); // a low sun, for which the light's grid is laid out differently
    for (auto* keyframer :
         {weather.GetCloudRenderer()->GetCloudKeyframer(), weather.Get2DCloudRenderer()->GetCloudKeyframer()})
    {
        keyframer->SetRenderCallback(&noTextures);
        keyframer->Update(weather.GetSkyRenderer()->GetSkyInterface()->GetDaytime());
    }

    const double megabytes = static_cast<double>(GetHeapBytes() - before) / 1e6;
    RecordProperty("megabytes", to_string(megabytes));
    // The lower bound shows that the measurement works: a heap reading that missed the tables
    // would pass the upper one unnoticed.
    EXPECT_GT(megabytes, 3) << "the sky's tables alone take that much";
    EXPECT_LT(megabytes, 16);
}

} // namespace
