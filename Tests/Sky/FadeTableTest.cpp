#include "Sky/AltitudeFadeTable.h"
#include "Sky/ColourFadeTable.h"
#include "Sky/Sky.h"
#include "Tests/Sky/Colours.h"
#include "Tests/Sky/RecordingCallback.h"
#include "Tests/Support/Bytes.h"

#include <gmock/gmock.h>

#include <functional>
#include <optional>

namespace
{

using namespace orvel::sky;
using namespace test;

const std::string Rebuild = "fade=4x4x1 sky=8 F00:0+16 S00:0+8 F01:0+16 S01:0+8 F02:0+16 S02:0+8 ";

/// Its inscatter tells the altitude, the hour and the haze at which it was computed.
struct StampingSky : Sky
{
    float4 GetIsotropicInscatterFactor(float km, float, float, bool, int) const override
    {
        return {km, GetHourOfTheDay(), GetHaze(), 0};
    }
};

/// Its loss tells the elevation's sine and the distance.
struct GridSky : StampingSky
{
    float4 GetIsotropicColourLossFactor(float km, float elevation, float distance, bool, int) const override
    {
        return {km, std::sin(elevation), distance, 0};
    }
};

/// A table with a keyframe every three hours, updated once at 00:00.
struct FadeTable : testing::Test
{
    FadeTable()
    {
        table.SetStepsPerDay(8);
        firstLog = UpdateAt(0);
    }

    std::string UpdateAt(float hour)
    {
        sky.SetHourOfTheDay(hour);
        table.Update();
        return callback.TakeLog();
    }

    float4 Stamp(int buffer) const { return &callback.buffers[buffer].inscatter.back() - 3; }

    GridSky sky;
    RecordingCallback callback;
    InterpolatedFadeTable table{&sky, &callback, 8, 4, 4, 30};
    std::string firstLog;
};

TEST_F(FadeTable, FillsTheThirdKeyframeInStepWithTheDay)
{
    EXPECT_EQ(firstLog, "fade=4x4x1 sky=8 " + Rebuild);
    EXPECT_EQ(UpdateAt(0.75f), "S02:0+2 F02:0+4 ");
    EXPECT_EQ(UpdateAt(1), "F02:4+1 ");
    EXPECT_EQ(UpdateAt(1), "");
    EXPECT_EQ(UpdateAt(3.75f), "S02:2+6 F02:5+11 cycle ");
    EXPECT_EQ(table.GetInterpolation(), 0.25f);
    EXPECT_EQ(UpdateAt(4.5f), "S02:0+4 F02:0+8 ");
}

TEST_F(FadeTable, TwoKeyframesOnlyRotateButMoreOrAStepBackRebuild)
{
    const std::string finish = "S02:0+8 F02:0+16 ";
    EXPECT_EQ(UpdateAt(7), finish + "cycle cycle ");
    EXPECT_EQ(Stamp(0).y, 6);
    EXPECT_EQ(Stamp(1).y, 0) << "an old keyframe stands in";

    EXPECT_EQ(UpdateAt(16), finish + Rebuild);
    EXPECT_EQ(Stamp(0).y, 15);
    EXPECT_EQ(UpdateAt(13), finish + Rebuild) << "three hours back";
    EXPECT_EQ(Stamp(2).y, 18);
    EXPECT_NEAR(table.GetInterpolation(), 1 / 3.0f, 1e-6f);
}

TEST_F(FadeTable, GoesOnThroughMidnight)
{
    UpdateAt(22.5f);
    EXPECT_EQ(UpdateAt(23.25f), "S02:0+6 F02:0+12 ");
    EXPECT_EQ(UpdateAt(0.75f), "S02:6+2 F02:12+4 cycle ") << "the hour falls by more than half a day";
    EXPECT_EQ(Stamp(0).y, 24) << "made the day before";
    EXPECT_EQ(Stamp(1).y, 3);
    EXPECT_EQ(table.GetInterpolation(), 0.25f);

    EXPECT_EQ(UpdateAt(1.5f), "S02:0+4 F02:0+8 ");
    EXPECT_EQ(UpdateAt(13), "S02:4+4 F02:8+8 " + Rebuild) << "a step of more than two keyframes";
    EXPECT_EQ(Stamp(0).y, 12);
    EXPECT_EQ(Stamp(2).y, 18);
}

// A clock that tells its steps has them counted whole: every one of them moves the table on by its length.
TEST_F(FadeTable, AToldStepMovesOnByItsLength)
{
    const struct
    {
        const char* what;
        float from, to;
        double days;
        bool rebuilds;
    } cases[] = {
        {"a night's sleep", 20, 9.5f, 13.5 / 24, true},
        {"a whole day", 12.75f, 12.75f, 1, true},
        {"two days", 12.75f, 12.75f, 2, true},
        {"23 hours", 12.75f, 11.75f, 23 / 24.0, true},
        {"three hours through midnight", 22.5f, 1.5f, 0.125, false},
        {"an hour and a half", 12.75f, 14.25f, 1 / 16.0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        UpdateAt(c.from);
        UpdateAt(c.from);
        table.ExpectClockStep(c.days);
        EXPECT_EQ(UpdateAt(c.to).find("sky=") != std::string::npos, c.rebuilds);
        EXPECT_EQ(std::fmod(Stamp(0).y, 24), std::floor(c.to / 3) * 3) << "the keyframe before";
    }
}

// Keyframe times count on from day to day; after a hundred years the interpolation is as fine as on the first day.
TEST(FadeTables, InterpolateAsExactlyAfterYearsAsOnTheFirstDay)
{
    StampingSky sky;
    ColourSky colourSky;
    InterpolatedFadeTable plain(&sky, nullptr, 8, 4, 4, 30);
    AltitudeFadeTable layered(&sky, nullptr, 8, 4, 4, 30);
    ColourFadeTable coloured(&colourSky, &colourSky, nullptr, 8, 4, 4, 30);
    const struct
    {
        const char* name;
        InterpolatedFadeTable& table;
        BaseSkyInterface& sky;
        double keyframesPerDay;
    } tables[] = {{"plain", plain, sky, 240}, {"layered", layered, sky, 240}, {"colour", coloured, colourSky, 4}};
    for (const auto& t : tables)
        for (const int days : {1, 365, 3650, 36500})
        {
            SCOPED_TRACE(testing::Message() << t.name << ", day " << days);
            t.table.SetStepsPerDay(static_cast<float>(t.keyframesPerDay));
            t.sky.SetDaytime(0.3f);
            t.table.Update();
            t.table.ExpectClockStep(days - 1);
            t.table.Update();

            // Forward through a day in steps that are no whole part of a keyframe's.
            float largestError = 0;
            for (double daytime = 0.3; daytime < 1.3; daytime += 0.0013)
            {
                const float before = t.sky.GetDaytime();
                t.sky.SetDaytime(static_cast<float>(daytime - std::floor(daytime)));
                t.table.ExpectClockStep(std::fmod(t.sky.GetDaytime() - before + 1.0, 1.0));
                t.table.Update();
                const double keyframes = t.sky.GetDaytime() * t.keyframesPerDay;
                const double expected = keyframes - std::floor(keyframes);
                // A time on a keyframe is the end of one step and the start of the next.
                const double error = std::remainder(t.table.GetInterpolation() - expected, 1.0);
                largestError = std::max(largestError, static_cast<float>(std::abs(error)));
            }
            EXPECT_LT(largestError, 2e-5f);
        }
}

/// Its keyframes stand a quarter of the way from each of its base's keyframes to the next. It notes the hour at which
/// the sky stands for each keyframe that it computes.
template <class Table>
struct QuarterStepLater : Table
{
    using Table::Table;

    float GetKeyframeTime(int index) const override
    {
        const float time = Table::GetKeyframeTime(index);
        return time + (Table::GetKeyframeTime(index + 1) - time) / 4;
    }

    void ApplySkyKeyframe(int keyframe) override
    {
        Table::ApplySkyKeyframe(keyframe);
        hours.push_back(this->GetSkyInterface()->GetDaytime() * 24);
    }

    std::vector<float> hours;
};

struct TimesCase
{
    const char* what;
    float fromHour;
    std::optional<double> toldDays;
    float toHour;
    float interpolation;
    /// Of the last keyframes computed at toHour: the sky and fade blocks of the one under way, or the three of a
    /// rebuild.
    std::vector<float> lastHours;
};

template <class Table>
void ExpectTheTimesTaken(Table& table, BaseSkyInterface& sky, const TimesCase& c)
{
    SCOPED_TRACE(c.what);
    sky.SetDaytime(c.fromHour / 24);
    table.Update();
    if (c.toldDays)
        table.ExpectClockStep(*c.toldDays);
    sky.SetDaytime(c.toHour / 24);
    table.hours.clear();
    table.Update();
    EXPECT_NEAR(table.GetInterpolation(), c.interpolation, 1e-4f);
    ASSERT_GE(table.hours.size(), c.lastHours.size());
    const std::vector<float> last(table.hours.end() - c.lastHours.size(), table.hours.end());
    EXPECT_THAT(last, testing::Pointwise(testing::FloatNear(1e-3f), c.lastHours));
}

// A derived table's keyframe times are those that the table searches, interpolates between and computes, on any day.
TEST(FadeTables, TakeTheKeyframeTimesOfADerivedTable)
{
    // With 24 steps a day, keyframes at a quarter past each hour: 01:30 lies a quarter of the way from 01:15 to 02:15.
    const TimesCase everyHour[] = {
        {"an hour on", 0.5f, {}, 1.5f, 0.25f, {2.25f, 2.25f}},
        {"through midnight", 23.5f, {}, 0.5f, 0.25f, {1.25f, 1.25f}},
        {"a day told", 1.5f, 1, 1.5f, 0.25f, {1.25f, 2.25f, 3.25f}},
        {"a hundred years told", 1.5f, 36500, 1.5f, 0.25f, {1.25f, 2.25f, 3.25f}},
    };
    for (const TimesCase& c : everyHour)
    {
        StampingSky sky;
        QuarterStepLater<InterpolatedFadeTable> table(&sky, nullptr, 8, 4, 4, 30);
        table.SetStepsPerDay(24);
        ExpectTheTimesTaken(table, sky, c);
    }

    // With 7.5 steps a day the times do not repeat from day to day: keyframes every 3.2 hours from 00:48, so 23:12
    // and 02:24 the next day stand around 00:30, and 05:36 is computed.
    StampingSky sky;
    QuarterStepLater<InterpolatedFadeTable> table(&sky, nullptr, 8, 4, 4, 30);
    table.SetStepsPerDay(7.5f);
    ExpectTheTimesTaken(table, sky, {"7.5 steps, through midnight", 23.5f, {}, 0.5f, 1.3f / 3.2f, {5.6f, 5.6f}});

    // The colour table's four keyframes, 1.5 hours later: at 01:30, 07:30, 13:30 and 19:30, which it computes within
    // the first day. A colour sky changes at every update, so every update rebuilds; its daytime counts the days.
    const TimesCase colours[] = {
        {"colours, the first day", 0, {}, 3, 0.25f, {1.5f, 7.5f, 13.5f}},
        {"colours, through midnight", 21, {}, 27, 0.25f, {1.5f, 7.5f, 13.5f}},
        {"colours, a hundred years told", 3, 36500, 3, 0.25f, {1.5f, 7.5f, 13.5f}},
    };
    for (const TimesCase& c : colours)
    {
        ColourSky colourSky;
        QuarterStepLater<ColourFadeTable> colourTable(&colourSky, &colourSky, nullptr, 8, 4, 4, 30);
        ExpectTheTimesTaken(colourTable, colourSky, c);
    }
}

TEST_F(FadeTable, RebuildsForWhatChangesTheTables)
{
    const struct
    {
        const char* name;
        std::function<void()> change;
        bool rebuilds;
    } cases[] = {
        {"distance", [&] { table.SetMaxDistanceKm(5); }, true},
        {"distance, clamped to the same", [&] { table.SetMaxDistanceKm(10); }, false},
        {"earth test", [&] { table.SetEarthTest(true); }, true},
        {"atmosphere", [&] { sky.SetMieEccentricity(0.1f); }, true},
        {"reset", [&] { table.Reset(); }, true},
        {"new sky", [&] { table.ChangedSkyInterface(); }, true},
        {"initialiser", [&] { table.InitHaze(2); }, true},
        {"callback", [&] { table.SetCallback(nullptr), table.SetCallback(&callback); }, true},
        {"same callback", [&] { table.SetCallback(&callback); }, false},
        {"state", [&] { table.SetHaze(3), table.SetAltitudeKM(9), table.SetStepsPerDay(9), table.SetUseTbb(true); },
         false},
    };
    for (const auto& c : cases)
    {
        c.change();
        EXPECT_EQ(UpdateAt(0), c.rebuilds ? Rebuild : "") << c.name;
    }

    std::ostringstream stream;
    table.StreamOutAutoPropertiesDefinition(stream);
    table.StreamOutAutoPropertiesState(stream);
    EXPECT_EQ(stream.str(), Bytes(8u, 4u, 4u, 10.0f, true, true, 9.0f, 9.0f, 3.0f));
}

TEST_F(FadeTable, SendsNoTableOfAnOldSize)
{
    table.SetCallback(nullptr);
    table.SetTableWidth(64);
    table.SetSkySize(64);
    table.SetCallback(&callback);
    EXPECT_EQ(callback.TakeLog(), "fade=64x4x1 sky=64 ");
}

TEST_F(FadeTable, HazeAndAltitudeArriveWithTheNextKeyframes)
{
    table.SetHaze(4.5f);
    table.SetAltitudeKM(2);
    UpdateAt(2);
    EXPECT_EQ(sky.GetHaze(), 0.5f);
    UpdateAt(3.75f);
    EXPECT_EQ(sky.GetHaze(), 1.5f);
    UpdateAt(6);
    EXPECT_EQ(sky.GetHaze(), 4.5f);
    EXPECT_TRUE(IsNear(Stamp(1), {0.5f, 6, 0.5f, 0}));
    EXPECT_TRUE(IsNear(Stamp(2), {2, 9, 4.5f, 0}));
}

TEST_F(FadeTable, LookupsBlendTwoKeyframes)
{
    UpdateAt(4);
    const InterpolatedFadeTable copy = table;
    UpdateAt(20);

    // The rows stand at sines 1, 1/3, -1/3 and -1 but are read at 1, 1/2, 0 and -1/2; the columns likewise.
    const float4 stamp(0.5f, 4, 0.5f, 0);
    EXPECT_TRUE(IsNear(copy.GetIsotropicColourLossFactor(0, 15), {0.5f, -1 / 3.0f, 20, 0}));
    EXPECT_TRUE(IsNear(copy.GetIsotropicInscatterFactor(0, 15), stamp));
    EXPECT_TRUE(IsNear(copy.GetAmbientLight(0), stamp * 0.0596831f));
    EXPECT_EQ(copy.GetNumKeyframes(), 8);
    EXPECT_EQ(copy.GetAltitudeTexCoord(), 0);
}

TEST_F(FadeTable, AnyStepsPerDayLetsUpdateReturn)
{
    for (const float steps : {0.0f, -8.0f, INFINITY, NAN})
    {
        table.SetStepsPerDay(steps);
        table.SetRecalculate();
        EXPECT_EQ(UpdateAt(13), "") << steps;
        EXPECT_GE(table.GetNumKeyframes(), 0) << steps;
    }
    for (const float steps : {1e-40f, 0.01f, 1e8f, 3e38f, 8.0f})
    {
        table.SetStepsPerDay(steps);
        UpdateAt(13);
        EXPECT_NEAR(table.GetInterpolation(), 0.5f, 0.5f) << steps;
        EXPECT_EQ(sky.GetTimeInSeconds(), (277 * 24 + 13) * 3600) << steps;
    }
    EXPECT_NEAR(table.GetIsotropicInscatterFactor(0, 0).y, 13, 1e-4f);

    InterpolatedFadeTable withoutSky(nullptr, nullptr, 0, -1, 1, 0);
    withoutSky.Update();
    withoutSky.Reset();
    EXPECT_TRUE(IsNear(withoutSky.GetAmbientLight(0), {0, 0, 0, 0}));
}

/// Whether two buffers agree texel by texel. Keyframes that were computed the day before, from times that counted that
/// day, stand a fraction of a second off, and the one for midnight has that day's date.
testing::AssertionResult AreNear(const RecordingCallback::Buffer& actual, const RecordingCallback::Buffer& expected)
{
    using Buffer = RecordingCallback::Buffer;
    for (const auto table : {&Buffer::loss, &Buffer::inscatter, &Buffer::sky})
    {
        const std::vector<float>& a = actual.*table;
        const std::vector<float>& e = expected.*table;
        if (a.size() != e.size())
            return testing::AssertionFailure() << a.size() << " components, not " << e.size();
        for (std::size_t i = 0; i < a.size(); i += 4)
            if (testing::AssertionResult near = IsNear(&a[i], &e[i], 1e-4f); !near)
                return near << " of texel " << i / 4;
    }
    return testing::AssertionSuccess();
}

TEST(AltitudeFadeTable, TwoDaysBlockByBlockGiveTheTexelsOfAFullRebuild)
{
    Sky sky;
    sky.SetLookupTableSize(32);
    sky.SetDayOfTheYear(267);   // moonlit nights, so that a wrong date would show
    sky.SetHourOfTheDay(12.1f); // never on a keyframe, where two tables may choose the keyframes on either side
    RecordingCallback blocks, whole;
    AltitudeFadeTable table(&sky, &blocks, 8, 6, 4, 200);
    table.SetNumAltitudes(3);
    table.Update();

    int rotations = 0;
    for (int step = 0; step < 48 * 16; ++step)
    {
        blocks.TakeLog();
        sky.TimeStep(225);
        table.Update();
        const std::string log = blocks.TakeLog();
        ASSERT_EQ(log.find("sky="), std::string::npos) << "a rebuild at hour " << sky.GetHourOfTheDay();
        if (log.find("cycle") == std::string::npos)
            continue;

        ++rotations;
        Sky sameSky = sky;
        AltitudeFadeTable rebuilt(&sameSky, &whole, 8, 6, 4, 200);
        rebuilt.SetNumAltitudes(3);
        rebuilt.Update();
        for (int buffer = 0; buffer < 2; ++buffer)
            ASSERT_TRUE(AreNear(blocks.buffers[buffer], whole.buffers[buffer]))
                << "buffer " << buffer << ", day " << sky.GetDayOfTheYear() << ", hour " << sky.GetHourOfTheDay();
    }
    EXPECT_EQ(rotations, 2 * 48);
    EXPECT_EQ(sky.GetDayOfTheYear(), 269);
    EXPECT_NEAR(sky.GetHourOfTheDay(), 12.1f, 1e-3f);
}

TEST(AltitudeFadeTable, SendsEveryLayer)
{
    StampingSky sky;
    sky.SetHourOfTheDay(0);
    RecordingCallback callback;
    AltitudeFadeTable table(&sky, nullptr, 8, 4, 4, 30);
    table.SetStepsPerDay(8);
    table.Update();
    table.SetNumAltitudes(2);
    table.SetCallback(&callback);
    const std::string sizes = "fade=4x4x2 sky=8 ";
    EXPECT_EQ(callback.TakeLog(), sizes);

    const std::string everything =
        sizes +
        "F00:0+16 S00:0+8 F01:0+16 S01:0+8 F02:0+16 S02:0+8 F10:0+16 S10:0+8 F11:0+16 S11:0+8 F12:0+16 S12:0+8 ";
    table.Update();
    EXPECT_EQ(callback.TakeLog(), everything);
    table.SetCallback(nullptr);
    table.SetCallback(&callback);
    EXPECT_EQ(callback.TakeLog(), everything);

    sky.SetHourOfTheDay(1.5f);
    table.SetNumAltitudes(2); // as before, so no rebuild
    table.Update();
    EXPECT_EQ(callback.TakeLog(), "S02:0+4 S12:0+4 F02:0+8 F12:0+8 ");

    table.SetCallback(nullptr);
    table.SetRecalculate();
    table.SetCallback(&callback);
    EXPECT_EQ(callback.TakeLog(), sizes);
}

TEST(AltitudeFadeTable, LookupsBlendTheLayersAroundTheAltitude)
{
    GridSky sky;
    AltitudeFadeTable table(&sky, nullptr, 4, 4, 4, 30);
    table.Update();
    const struct
    {
        float km;
        int layer;
        float share;
    } cases[] = {{0, 0, 0}, {1, 1, 0.17708f}, {32, 6, 1}, {90, 6, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.km);
        table.SetAltitudeKM(c.km);
        EXPECT_EQ(table.GetAltitudeIndex(), c.layer);
        EXPECT_NEAR(table.GetAltitudeInterpolation(), c.share, 1e-5f);
        EXPECT_NEAR(table.GetAltitudeTexCoord(), (c.layer + c.share) / 7, 1e-5f);
        EXPECT_FLOAT_EQ(table.GetIsotropicColourLossFactor(0, 5).x, std::min(c.km, 32.0f));
        EXPECT_TRUE(IsNear(table.GetIsotropicInscatterFactor(0, 5), {std::min(c.km, 32.0f), 12, 0.5f, 0}));
        EXPECT_FLOAT_EQ(table.GetAmbientLight(20).x, 20 * 0.0596831f);
    }
}

TEST(AltitudeFadeTable, NewLayersTakeOverTheRange)
{
    GridSky sky;
    AltitudeFadeTable table(&sky, nullptr, 4, 4, 4, 30);
    table.SetAltitude(0, 5);
    table.SetAltitude(8, 99);
    table.SetNumAltitudes(4);
    EXPECT_TRUE(IsNear({table.GetAltitude(0), table.GetAltitude(1), table.GetAltitude(2), table.GetAltitude(3)},
                       {5, 8, 17, 32}));

    for (const unsigned count : {1u, 0u})
    {
        table.SetNumAltitudes(count);
        table.SetAltitudeKM(3.0f + count);
        table.Update();
        EXPECT_EQ(table.GetAltitudeTexCoord(), 0);
        EXPECT_TRUE(IsNear(table.GetIsotropicColourLossFactor(0, 30), float4(0, -1 / 3.0f, 30, 0) * count));
    }
    table.SetNumAltitudes(2);
    EXPECT_EQ(table.GetAltitude(1), 20);
}

} // namespace
