/*
 * Checks the clock, the calendar and the positions of sun and moon that Sky derives from them, and
 * then the two helpers that visit another time and come back. Clock sets a day and an hour
 * together, and Direction turns the expected angles into vectors. Days are counted from 0 and
 * daytimes in fractions of a day. Much of the table data sits at the ends of a day or year, or
 * beyond what a clock can hold, where time must wrap or stay put.
 */
#include "Sky/LookAhead.h"
#include "Sky/Sky.h"
#include "Tests/Sky/Colours.h"

#include <climits>

namespace
{

using namespace orvel::sky;
using namespace test;

constexpr float HalfTurn = 3.14159265f;

struct Clock : Sky
{
    using Sky::GetDate;
    using Sky::GetDayNumber;

    // Many tests move the clock and none of them compares a sky colour, so a small table will do.
    Clock() { SetLookupTableSize(16); }

    void Set(int day, float hour)
    {
        InitDayOfTheYear(day);
        SetHourOfTheDay(hour);
    }
};

// Azimuth 0 points along -y and a quarter turn along -x; z is up.
float4 Direction(float azimuth, float elevation)
{
    return {-std::sin(azimuth) * std::cos(elevation), -std::cos(azimuth) * std::cos(elevation), std::sin(elevation), 0};
}

TEST(Ephemeris, SunAndMoonMatchAnIndependentComputation)
{
    const struct
    {
        int year, day;
        float hour, latitude, longitude, timezone, sunAzimuth, sunElevation, moonAzimuth, moonElevation;
    } cases[] = {
        {2007, 277, 15, 0, 0, 0, 1.6830f, 0.7331f, 1.0879f, -0.4722f},
        {2007, 284, 23, 0, 0, 0, 2.1460f, -1.3293f, 2.2369f, -1.1664f},
        {2008, 59, 6.5f, 0.9f, -0.3f, -2, -1.7797f, -0.2094f, 0.0063f, 0.2301f},
        {1999, 171, 21, -0.6f, 2.5f, 9, 0.8593f, -0.7404f, -0.1548f, -1.0249f},
        {2000, 0, 0, 1.5f, 0, 0, 3.1275f, -0.4729f, -1.8482f, -0.0995f},
    };
    Clock sky;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.day);
        sky.SetTimezone(c.timezone);
        sky.SetYear(c.year);
        sky.SetLatitudeRadians(c.latitude);
        sky.SetLongitudeRadians(c.longitude);
        sky.Set(c.day, c.hour);
        EXPECT_NEAR(sky.GetSunAzimuth(), c.sunAzimuth, 2e-4f);
        EXPECT_NEAR(sky.GetSunElevation(), c.sunElevation, 2e-4f);
        EXPECT_TRUE(IsNear(sky.GetDirectionToMoon(), Direction(c.moonAzimuth, c.moonElevation), 0, 2e-4f));

        // The air lifts the sun by 0.0087266, half a degree, at the horizon, and by less the
        // higher it stands. The limit of -0.23565 stops the exponential from growing further for a
        // sun deep below the horizon.
        const float refraction = 0.0087266f * std::exp(-10.246f * std::max(c.sunElevation, -0.23565f));
        EXPECT_TRUE(
            IsNear(sky.GetApparentDirectionToSun(), Direction(c.sunAzimuth, c.sunElevation + refraction), 0, 3e-4f));
    }
}

TEST(Ephemeris, MoonLightsTheNightOnlyWhileItIsUp)
{
    Clock sky;
    sky.Set(268, 23); // full moon
    EXPECT_TRUE(IsNear(sky.GetDirectionToLight(), sky.GetDirectionToMoon()));
    EXPECT_NEAR(sky.GetLocalIrradiance(64).x, 25 * 0.12f * 0.000019038589f, 1e-7f);
    // A new moon stands close to the sun in the sky, so near midnight both are below the horizon
    // and there is no moonlight.
    sky.Set(284, 23); // new moon
    EXPECT_FALSE(sky.UseMoonlight());

    // Placing the moon by hand switches its automatic position off, so the time step leaves it
    // there. The vector of length 5 is brought to unit length.
    sky.SetDirectionToMoon({0, 3, 4, 0});
    sky.TimeStep(600);
    EXPECT_FALSE(sky.GetAutomaticMoonPosition());
    EXPECT_TRUE(IsNear(sky.GetDirectionToLight(), {0, 0.6f, 0.8f, 0}));
    // The moon is still up where it was put, but by day the light comes from the sun.
    sky.Set(284, 12);
    EXPECT_TRUE(IsNear(sky.GetDirectionToLight(), sky.GetDirectionToSun()));
}

TEST(Ephemeris, OnlyAManualSunStaysWhereItIsPut)
{
    Clock sky;
    const float4 noon = sky.GetDirectionToSun(), low = Direction(1, 0.02f);
    sky.SetAzimuthToSunRadians(2);
    EXPECT_TRUE(IsNear(sky.GetDirectionToSun(), noon));
    // Even an automatic sun accepts a direction, but the next time step computes it anew, be it a
    // step of 0 seconds.
    sky.SetDirectionToSun(2 * low);
    EXPECT_TRUE(IsNear(sky.GetDirectionToSun(), low));
    sky.TimeStep(0);
    EXPECT_TRUE(IsNear(sky.GetDirectionToSun(), noon));

    sky.SetAutomaticSunPosition(false);
    sky.SetDirectionToSun(low);
    sky.TimeStep(3600);
    EXPECT_TRUE(IsNear(sky.GetDirectionToSun(), low));
    EXPECT_NEAR(sky.GetSunAzimuth(), 1, 1e-6f);
    // The direction that was set is the apparent one. GetSunElevation gives the elevation before
    // refraction, which has to be added to arrive at 0.02 again.
    EXPECT_NEAR(sky.GetSunElevation() + RefractionOffset(sky.GetSunElevation(), 0), 0.02f, 1e-6f);
    sky.SetElevationToSunRadians(0.5f);
    EXPECT_TRUE(IsNear(sky.GetDirectionToSun(), Direction(1, 0.5f)));

    // A vector without a usable direction puts the sun straight overhead. The w of 5 does not
    // count as length.
    for (const float4& nowhere : {float4(0, 0, 0, 5), float4(NAN, 0, 0, 0), float4(0, INFINITY, 0, 0)})
    {
        sky.SetDirectionToSun(nowhere);
        EXPECT_TRUE(IsNear(sky.GetDirectionToSun(), {0, 0, 1, 0}));
    }
}

TEST(Ephemeris, ClockCarriesHoursIntoDays)
{
    const struct
    {
        // The year has 366 days here. A step that ends at midnight stays on the day it came
        // through: 12 hours on from noon of day 10 is hour 24 of day 10, while 36 hours back is
        // hour 0 of day 9. 1000 days back from day 10 is -990, and three years of 366 bring that
        // to 108. Steps that are not finite are ignored.
        int day;
        float hour, hours;
        int newDay;
        float newHour;
    } cases[] = {
        {365, 23.5f, 1, 0, 0.5f}, {0, 0.5f, -1, 365, 23.5f}, {10, 12, 12, 10, 24},    {10, 12, 36, 11, 24},
        {10, 12, -36, 9, 0},      {10, 0, 366 * 24, 9, 24},  {10, 6, -24000, 108, 6}, {10, 6, INFINITY, 10, 6},
        {10, 6, NAN, 10, 6},      {0, 0, 0x1p100f, 282, 16}, // 2^100 = 6784 (mod 366 * 24)
    };
    Clock sky;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hours);
        sky.Set(c.day, c.hour);
        sky.TimeStep(c.hours * 3600);
        EXPECT_EQ(sky.GetDayOfTheYear(), c.newDay);
        EXPECT_EQ(sky.GetHourOfTheDay(), c.newHour);
        EXPECT_EQ(sky.GetDaytime(), c.newHour / 24);
    }

    sky.Set(10, 6);
    // A quarter of a day before day 10 is 18:00 on day 9. The infinities and NaN that follow must
    // change neither day nor hour.
    sky.SetDaytime(-0.25f);
    for (const float nonsense : {INFINITY, -INFINITY, NAN})
        sky.SetDaytime(nonsense), sky.SetHourOfTheDay(nonsense);
    EXPECT_EQ(sky.GetTimeInSeconds(), (9 * 24 + 18) * 3600);
    EXPECT_EQ(sky.GetDaytime(), 0.75f);
}

TEST(Ephemeris, CalendarKnowsLeapYears)
{
    const struct
    {
        // Months count from 1 and days from 0, so day 59 is the 29th of February in 2008 and the
        // 1st of March in 2007. 1900 is no leap year. Day 365 does not exist in 2007, and the -1
        // set before the call must then stay.
        int year, dayOfYear, month, day;
    } cases[] = {{2007, 59, 3, 0},    {2008, 59, 2, 28},   {1900, 59, 3, 0},
                 {2000, 365, 12, 30}, {2007, 365, -1, -1}, {INT_MAX, 0, 1, 0}};
    Clock sky;
    for (const auto& c : cases)
    {
        sky.SetYear(c.year);
        sky.Set(c.dayOfYear, 12);
        int month = -1, day = -1;
        sky.GetDate(month, day);
        EXPECT_EQ(std::pair(month, day), std::pair(c.month, c.day)) << c.year;
        EXPECT_NEAR(length(sky.GetDirectionToMoon()), 1, 1e-5f) << c.year;
    }
    sky.SetYear(2000);
    // Relies on the last row, which left the clock at noon of day 0: half a day into the year
    // 2000.
    EXPECT_EQ(sky.GetDayNumber(), 0.5f);
}

TEST(Ephemeris, AnglesOfAnySizeWrapAtOnce)
{
    EXPECT_NEAR(WrapAngle2Pi(-1), 2 * HalfTurn - 1, 1e-6);
    EXPECT_NEAR(WrapAngle2Pi(20), 20 - 6 * HalfTurn, 1e-5);
    // Both ends of the range can occur: two whole turns give a full turn, and one turn backwards
    // gives 0.
    EXPECT_EQ(WrapAngle2Pi(4 * HalfTurn), 2 * HalfTurn);
    EXPECT_EQ(WrapAngle2Pi(-2 * HalfTurn), 0);
    EXPECT_NEAR(WrapAnglePi(4), 4 - 2 * HalfTurn, 1e-6f);
    EXPECT_NEAR(WrapAnglePi(-10), 4 * HalfTurn - 10, 1e-5f);
    // At 1e30 a full turn is far smaller than the gap between neighbouring floats, so taking turns
    // off one by one would make no progress. Whatever comes in, the result must lie in the range.
    for (const float angle : {1e30f, -1e30f, INFINITY, -INFINITY, NAN})
    {
        EXPECT_NEAR(WrapAngle2Pi(angle), HalfTurn, HalfTurn) << angle;
        EXPECT_NEAR(WrapAnglePi(angle), 0, HalfTurn) << angle;
    }
}

TEST(LookAhead, LeavesDateAndTimeAsItFoundThem)
{
    Clock sky;
    for (const int day : {0, 100, 365})
        for (const float hour : {0.0f, 0.01f, 12.0f, 23.9f, 24.0f})
            for (const float daytime :
                 {0.0f, 0.5f, 1.0f, 1.01f, 1.5f, 2.0f, -0.01f, -1.0f, -400.3f, 4e6f, 1e30f, INFINITY, NAN})
            {
                SCOPED_TRACE(testing::Message() << "day " << day << ", hour " << hour << ", to " << daytime);
                sky.Set(day, hour);
                {
                    // The inner block ends the visit, and its destructor puts the clock back
                    // before the checks.
                    const LookAhead visit(sky, daytime);
                }
                ASSERT_EQ(sky.GetDayOfTheYear(), day);
                // Hour 24 has to come back as 24 of the same day, not as hour 0 of the next.
                ASSERT_FLOAT_EQ(sky.GetHourOfTheDay(), hour);
            }
}

TEST(LookAhead, CountsEveryMoveFromTheMarkedDay)
{
    Clock sky;
    sky.Set(100, 23);
    SkyBookmark bookmark(sky);
    for (const float daytime : {1.25f, 1.5f, 1.0f, -0.5f, 0.75f})
    {
        bookmark.MoveTo(sky, daytime);
        // Each move starts from day 100, not from where the last one ended: 1.5 after 1.25 is day
        // 101 at noon. The marked hour of 23 plays no part.
        EXPECT_EQ(sky.GetTimeInSeconds(), (100 + daytime) * 86400) << daytime;
    }
}

} // namespace
