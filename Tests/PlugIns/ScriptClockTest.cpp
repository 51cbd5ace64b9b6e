#include "PlugIns/Brumelo/ScriptClock.h"

#include "Sky/SkyNode.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace
{

/// A real sky under a script's clock. It starts at noon.
struct DrivenSky
{
    DrivenSky() { clock.SkyWasSetTo(sky.GetHourOfTheDay()); }

    float Update(float hours)
    {
        const float step = clock.StepTo(hours, sky.GetHourOfTheDay());
        sky.GetSky()->TimeStep(step * 3600);
        return step;
    }

    void SetTime(float hour)
    {
        sky.SetHourOfTheDay(hour);
        clock.SkyWasSetTo(hour);
    }

    orvel::sky::SkyNode sky;
    orvel::plugin::ScriptClock clock;
};

TEST(ScriptClock, TheSkyOnlyMovesForward)
{
    const struct
    {
        const char* what;
        float hours, step;
    } frames[] = {
        {"the sky's own hour", 12, 0},
        {"on", 15, 3},
        {"back by an hour", 14, 23},
        {"on from there", 14.5f, 0.5f},
        {"back by four seconds", 14.499f, 23.999f},
        {"up to midnight", 23.75f, 9.251f},
        {"wrapped at midnight", 0.25f, 0.5f},
        {"paused after the wrap", 0.25f, 0},
        {"a whole day", 24.25f, 24},
        {"paused after the day", 24.25f, 0},
        {"counted on by a day and an hour", 49.25f, 1},
        {"back by whole days", 1.25f, 0},
        {"negative", -1, 21.75f},
        {"on by two days", 47, 24},
        {"on by two days and a half", 107, 12},
    };
    DrivenSky driven;
    for (const auto& frame : frames)
        EXPECT_NEAR(driven.Update(frame.hours), frame.step, 1e-5f) << frame.what;
}

// A script may count its hours from any start: it gets the sky of their time of day, a day on at most.
TEST(ScriptClock, ACountFromAnyStartGivesTheSameSky)
{
    const struct
    {
        float hours, hour;
        int daysOn;
    } cases[] = {{8, 8, 1}, {104, 8, 1}, {210008, 8, 1}, {36, 12, 1}, {60, 12, 1}, {1e38f, 8, 1}, {13, 13, 0}};
    for (const auto& c : cases)
    {
        DrivenSky driven;
        const int day = driven.sky.GetDayOfTheYear();
        driven.Update(c.hours);
        EXPECT_NEAR(driven.sky.GetHourOfTheDay(), c.hour, 1e-4f) << c.hours;
        EXPECT_EQ(driven.sky.GetDayOfTheYear(), day + c.daysOn) << c.hours;
    }
}

TEST(ScriptClock, RoundingNeverCostsADay)
{
    DrivenSky driven;
    for (int i = 1; i <= 1000; ++i)
    {
        const float counted = static_cast<float>(i) * 7.3137f / 50;
        const float hours = i % 2 ? std::fmod(counted * 50, 24.0f) : counted;
        driven.Update(hours);
        ASSERT_EQ(driven.Update(hours), 0) << "paused at " << hours;
        ASSERT_LT(driven.Update(std::nextafter(hours, FLT_MAX)), 1e-4f) << "creeping on from " << hours;
    }
}

TEST(ScriptClock, TheSameHoursBringBackASkyThatWasSet)
{
    DrivenSky driven;
    driven.Update(39);
    driven.SetTime(10);
    EXPECT_EQ(driven.Update(39), 5);

    driven.Update(2);
    driven.SetTime(20);
    EXPECT_EQ(driven.Update(20), 0);
}

TEST(ScriptClock, HugeHoursAreReducedExactly)
{
    // Modulo 24, the powers of two from 8 on are 8, 16, 8, 16 ...
    DrivenSky driven;
    driven.Update(std::ldexp(1.0f, 100));
    EXPECT_EQ(driven.sky.GetHourOfTheDay(), 16);
    driven.Update(-std::ldexp(1.0f, 126));
    EXPECT_EQ(driven.sky.GetHourOfTheDay(), 8);
}

} // namespace
