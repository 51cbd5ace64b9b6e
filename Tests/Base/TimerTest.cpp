/*
 * Checks the timer's arithmetic against a scripted counter, so that no result depends on the real
 * clock.
 */
#include "Base/Timer.h"

#include "StandIns/Win32/PerformanceCounter.h"

#include <gtest/gtest.h>

namespace
{

using orvel::base::Timer;

TEST(Timer, GivesMillisecondsLessTheCostOfARead)
{
    const struct
    {
        const char* what;
        std::int64_t frequency, start, counts;
        float milliseconds;
    } cases[] = {
        {"plain", 10'000'000, 1000, 10000, 0.995f},
        {"across a carry, which halves the overhead", 10'000'000, 0xFFFF'FF00, 10000, 0.9975f},
        {"quicker than the calibration", 10'000'000, 1000, 20, 0},
        {"no counter", 0, 1000, 10000, 0},
    };
    for (const auto& c : cases)
    {
        standin::ScriptedCounter counter;
        counter.frequency = c.frequency;
        counter.readCost = 50;
        Timer timer;
        counter.count = c.start;
        timer.StartTime();
        // In the first case the reads give 1000 and 11000. The difference of 10000, less 50 for a
        // read, is 9950 counts, or 0.995 ms at 10 MHz. With 20 counts the result would be negative
        // and is held at 0.
        counter.count = c.start + c.counts;
        timer.FinishTime();
        EXPECT_FLOAT_EQ(timer.GetTimeStep(), c.milliseconds) << c.what;
    }
}

TEST(Timer, UpdateTimeMeasuresConsecutiveIntervals)
{
    standin::ScriptedCounter counter;
    Timer timer;
    timer.StartTime();
    counter.count += 10000;
    timer.UpdateTime();
    counter.count += 30000;
    timer.UpdateTime();
    // Reads cost nothing here, so the step is the last interval alone, 30000 counts or 3 ms, and
    // the total adds the first 1 ms.
    EXPECT_FLOAT_EQ(timer.GetTimeStep(), 3);
    EXPECT_FLOAT_EQ(timer.GetTotal(), 4);
}

} // namespace
