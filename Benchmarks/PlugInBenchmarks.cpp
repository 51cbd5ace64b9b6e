#include "PlugIns/Brumelo/State.h"
#include "StandIns/Direct3D9/DeviceControl.h"
#include "StandIns/Host/Script.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// The Time column of these is the plug-in's own, but for VXInit. The CPU column includes the device and D3DX.

namespace
{

constexpr int StepsPerHour = 10;

/// Seconds that the work takes, less those inside the device and D3DX.
template <class Work>
double TimeWithoutDevice(Work work)
{
    using Clock = std::chrono::steady_clock;
    const double inDeviceBefore = standin::GetSecondsInDevice();
    const Clock::time_point start = Clock::now();
    work();
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    return elapsed.count() - (standin::GetSecondsInDevice() - inDeviceBefore);
}

/// A game that has started the plug-in and drawn its first frame.
class Game
{
public:
    explicit Game(double hours)
    {
        standin::MoveToTextures();
        m_script.RunLine("host camera 0, 2, 0, 270, 20");
        m_script.RunLine("VX SET CIRRUS CLOUDS 0.5");
        m_script.RunLine("VX INIT 1, " + std::to_string(StepsPerHour));

        // Behind the plug-in's back: it does all its work, and the software rasteriser does none.
        standin::Control(m_host.GetDevice()).Lose();
        Update(hours);
    }

    void Update(double hours) { m_update(static_cast<float>(hours)); }
    void Run(const std::string& line) { m_script.RunLine(line); }

    /// Takes the models on by whole days in one step, as a C++ caller may that tells them the step: a script moves
    /// the sky by a day at most a frame.
    void RunOnByDays(double days)
    {
        const auto hours = static_cast<float>(days * orvel::math::HoursPerDay);
        orvel::plugin::state.TellModelsTheStep(hours);
        orvel::plugin::state.weatherRenderer->Update(hours * orvel::math::SecondsPerHour);
    }

private:
    standin::Host m_host;
    standin::Script m_script{m_host};
    void (*m_update)(float) = m_host.GetPlugIn().GetExport<void(float)>("?VXUpdate@@YAXM@Z");
};

void StartUp(benchmark::State& timing)
{
    std::optional<Game> game;
    for (auto _ : timing)
        timing.SetIterationTime(TimeWithoutDevice([&] { game.emplace(15); }));
}
BENCHMARK(StartUp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1); // a game starts with cold caches

/// An update that rebuilds sky, clouds and cirrus.
void TimeJump(benchmark::State& timing)
{
    constexpr double times[] = {10, 13, 15};
    std::size_t jumps = 0;
    Game game(15);
    for (auto _ : timing)
        timing.SetIterationTime(TimeWithoutDevice([&] { game.Update(times[jumps++ % std::size(times)]); }));
}
BENCHMARK(TimeJump)->Unit(benchmark::kMillisecond)->UseManualTime();

// A game minute a second, at 60 frames a second.
constexpr int FramesPerHour = 60 * 60;
constexpr int FramesPerStep = FramesPerHour / StepsPerHour;
constexpr double HoursPerDay = 24;
constexpr double StartHour = 6.01;

struct Frame
{
    double milliseconds;
    double hour;
    bool interrupted; ///< the system ran something else on the core in the meantime
};

/// How often the system has taken this thread's core away.
long CountPreemptions()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw;
}

using Frames = std::vector<Frame>;

/// The longest frame of those within half an hour of an hour of the day.
double WorstAround(Frames::const_iterator first, Frames::const_iterator last, double hour)
{
    double worst = 0;
    for (; first != last; ++first)
        if (std::abs(std::remainder(first->hour - hour, HoursPerDay)) < 0.5)
            worst = std::max(worst, first->milliseconds);
    return worst;
}

/// A script's clock at 60 frames a second and a game minute a second, from an hour of the day, the hours wrapping from
/// 24 to 0 as a script's do.
class FrameClock
{
public:
    FrameClock(Game& game, double start) : m_game(game), m_start(start), m_hour(start) {}

    /// The first steps of the cirrus and the clouds still find the keyframes of the start.
    void PassTheFirstSteps()
    {
        while (m_frame < 2 * FramesPerStep)
            DrawFrame();
    }

    void DrawFrame()
    {
        m_hour = std::fmod(m_start + static_cast<double>(++m_frame) / FramesPerHour, HoursPerDay);
        m_game.Update(m_hour);
    }

    double GetHour() const { return m_hour; }

private:
    Game& m_game;
    double m_start;
    double m_hour;
    int m_frame = 0;
};

/// Times a frame for each iteration. Time is then the mean.
Frames TimeFrames(benchmark::State& timing, FrameClock& clock)
{
    // Growing the list in the middle of the run would slow the frames after it.
    Frames frames;
    frames.reserve(timing.max_iterations);
    for (auto _ : timing)
    {
        const long preemptions = CountPreemptions();
        const double seconds = TimeWithoutDevice([&] { clock.DrawFrame(); });
        timing.SetIterationTime(seconds);
        frames.push_back({seconds * 1000, clock.GetHour(), CountPreemptions() != preemptions});
    }
    return frames;
}

/// The clock on the wall also counts the time that the system gave to others, so the worst figures leave out the
/// frames that it interrupted; such a frame says little of ours. The median and the 99.9th percentile take all.
/// @return the frames that the system did not interrupt
Frames::iterator ReportFrames(benchmark::State& timing, Frames& frames)
{
    const auto byLength = [](const Frame& a, const Frame& b) { return a.milliseconds < b.milliseconds; };
    const auto uninterrupted =
        std::partition(frames.begin(), frames.end(), [](const Frame& f) { return !f.interrupted; });
    timing.counters["interrupted_frames"] = static_cast<double>(frames.end() - uninterrupted);
    const Frame& worst = *std::max_element(frames.begin(), uninterrupted, byLength);
    timing.counters["uninterrupted_worst_ms"] = worst.milliseconds;
    timing.counters["uninterrupted_worst_hour"] = worst.hour;

    std::vector<double> lengths;
    for (const Frame& frame : frames)
        lengths.push_back(frame.milliseconds);
    std::sort(lengths.begin(), lengths.end());
    timing.counters["median_ms"] = lengths[lengths.size() / 2];
    timing.counters["p99.9_ms"] = lengths[lengths.size() * 999 / 1000];
    return uninterrupted;
}

/// A whole game day, with wind and cirrus.
void GameDay(benchmark::State& timing)
{
    Game game(StartHour);
    game.Run("VX SET WIND 10, 45");
    FrameClock clock(game, StartHour);
    clock.PassTheFirstSteps();

    Frames frames = TimeFrames(timing, clock);
    const auto uninterrupted = ReportFrames(timing, frames);
    timing.counters["uninterrupted_midnight_worst_ms"] = WorstAround(frames.begin(), uninterrupted, 0);
    timing.counters["uninterrupted_noon_worst_ms"] = WorstAround(frames.begin(), uninterrupted, 12);
}
BENCHMARK(GameDay)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(24 * FramesPerHour);

/// An hour of frames, as in GameDay, on the first day or after years taken in one step. The wind and the keyframes
/// have grown with the days, and a frame should cost no more for it.
void LateFrame(benchmark::State& timing)
{
    Game game(StartHour);
    game.Run("VX SET WIND 20, 45");
    game.RunOnByDays(static_cast<double>(timing.range(0)));
    FrameClock clock(game, StartHour);
    clock.PassTheFirstSteps();

    Frames frames = TimeFrames(timing, clock);
    ReportFrames(timing, frames);
}
BENCHMARK(LateFrame)
    ->ArgName("days")
    ->Arg(1)
    ->Arg(3650)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(FramesPerHour);

namespace fs = std::filesystem;

/// Seconds that "VX INIT" takes in a new brumelo-host, in a game's folders whose shader folder `makeShaders` fills: the
/// whole start of the plug-in, with every effect compiled from its file or its resource, device and D3DX included, in
/// a process whose caches are cold. Negative when the host failed.
double TimeInitInNewHost(const std::function<void(const fs::path&)>& makeShaders)
{
    std::string pattern = fs::temp_directory_path() / "brumelo-XXXXXX";
    const fs::path game = mkdtemp(pattern.data()), bin = game / "bin", shaders = game / "Media/Shaders";
    fs::create_directories(bin);
    fs::create_directories(shaders);
    const fs::path textures = fs::read_symlink("/proc/self/exe").parent_path();
    for (const char* texture : {"Cirrus.jpg", "Rain.jpg", "SunFlare.dds"})
        fs::create_symlink(textures / texture, bin / texture);
    makeShaders(shaders);

    // The host answers each question as soon as it has run the lines before it.
    std::ofstream(bin / "start.vx") << "VX GET LIGHT COLOR\nVX INIT 1, " << StepsPerHour << "\nVX GET LIGHT COLOR\n";
    using Clock = std::chrono::steady_clock;
    Clock::time_point answers[2];
    char line[64];
    const std::string command = "cd '" + bin.string() + "' && '" HOST_PROGRAM "' start.vx 2>/dev/null";
    FILE* host = popen(command.c_str(), "r");
    int answered = 0;
    while (answered < 2 && std::fgets(line, sizeof line, host))
        answers[answered++] = Clock::now();
    const int status = pclose(host);
    fs::remove_all(game);

    if (answered < 2 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(answers[1] - answers[0]).count();
}

/// Modders copy the shipped effects into the shader folder and edit them.
void CopyShippedEffects(const fs::path& shaders)
{
    for (const fs::directory_entry& effect : fs::directory_iterator(SHADER_DIR))
        if (effect.path().extension() == ".fx")
            fs::copy_file(effect.path(), shaders / effect.path().filename());
}

/// The sky effect after 10,000 parameters that no shader reads.
void WriteTenThousandParameters(const fs::path& shaders)
{
    std::ofstream file(shaders / "orvel_sky.fx");
    for (int i = 0; i < 10000; ++i)
        file << "float unused" << i << ";\n";
    file << std::ifstream(fs::path(SHADER_DIR) / "orvel_sky.fx").rdbuf();
}

void VXInit(benchmark::State& timing, const std::function<void(const fs::path&)>& makeShaders)
{
    for (auto _ : timing)
    {
        const double seconds = TimeInitInNewHost(makeShaders);
        if (seconds < 0)
            timing.SkipWithError("brumelo-host failed");
        else
            timing.SetIterationTime(seconds);
    }
}
BENCHMARK_CAPTURE(VXInit, NoFiles, [](const fs::path&) {})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(VXInit, ShippedEffects, CopyShippedEffects)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(VXInit, TenThousandParameters, WriteTenThousandParameters)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace
