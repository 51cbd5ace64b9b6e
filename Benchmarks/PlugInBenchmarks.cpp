#include "StandIns/Direct3D9/DeviceControl.h"
#include "StandIns/Host/Script.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

// The Time column of these is the plug-in's own. The CPU column includes the device and D3DX.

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

/// The longest frame of those within half an hour of an hour of the day.
double WorstAround(const std::vector<Frame>& frames, double hour)
{
    double worst = 0;
    for (const Frame& frame : frames)
        if (std::abs(std::remainder(frame.hour - hour, HoursPerDay)) < 0.5)
            worst = std::max(worst, frame.milliseconds);
    return worst;
}

/// A whole game day, with wind and cirrus, and with the hours wrapping from 24 to 0 as a script's do. Each iteration
/// is a frame, so Time is the mean.
void GameDay(benchmark::State& timing)
{
    constexpr double start = 6.01;
    Game game(start);
    game.Run("VX SET WIND 10, 45");
    int frame = 0;
    double hour = start;
    const auto drawFrame = [&]
    {
        hour = std::fmod(start + static_cast<double>(++frame) / FramesPerHour, HoursPerDay);
        game.Update(hour);
    };

    // The first steps of the cirrus and the clouds still find the keyframes of the start.
    while (frame < 2 * FramesPerStep)
        drawFrame();

    // Growing the list in the middle of the day would slow the frames after it.
    std::vector<Frame> frames;
    frames.reserve(timing.max_iterations);
    for (auto _ : timing)
    {
        const long preemptions = CountPreemptions();
        const double seconds = TimeWithoutDevice(drawFrame);
        timing.SetIterationTime(seconds);
        frames.push_back({seconds * 1000, hour, CountPreemptions() != preemptions});
    }

    // The clock on the wall also counts the time that the system gave to others; such a frame says little of ours.
    const auto uninterrupted =
        std::partition(frames.begin(), frames.end(), [](const Frame& f) { return !f.interrupted; });
    timing.counters["interrupted_frames"] = static_cast<double>(frames.end() - uninterrupted);
    timing.counters["uninterrupted_worst_ms"] =
        std::max_element(frames.begin(), uninterrupted,
                         [](const Frame& a, const Frame& b) { return a.milliseconds < b.milliseconds; })
            ->milliseconds;

    timing.counters["midnight_worst_ms"] = WorstAround(frames, 0);
    timing.counters["noon_worst_ms"] = WorstAround(frames, 12);
    std::sort(frames.begin(), frames.end(),
              [](const Frame& a, const Frame& b) { return a.milliseconds < b.milliseconds; });
    timing.counters["median_ms"] = frames[frames.size() / 2].milliseconds;
    timing.counters["p99.9_ms"] = frames[frames.size() * 999 / 1000].milliseconds;
    timing.counters["worst_ms"] = frames.back().milliseconds;
    timing.counters["worst_hour"] = frames.back().hour;
}
BENCHMARK(GameDay)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(24 * FramesPerHour);

} // namespace
