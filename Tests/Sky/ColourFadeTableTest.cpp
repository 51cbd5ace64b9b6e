/*
 * Checks the table that fades a ColourSky between keyframes of the day: blending, wrapping of
 * indices and times, edits of the list, and the file format. The fixture joins a sky, a table that
 * drives it and a callback whose log shows when the table redoes its buffers. A test sets the
 * sky's daytime, calls Update, and then reads the blended values back from the sky. Damaged files
 * and senseless times are covered too, where the table must stay usable.
 */
#include "Sky/ColourFadeTable.h"

#include "Tests/Sky/Colours.h"
#include "Tests/Sky/RecordingCallback.h"
#include "Tests/Support/Bytes.h"
#include "Tests/Support/CapturedOutput.h"

namespace
{

using namespace orvel::sky;
using namespace test;

// FileMagic opens a file and is followed by the count of keyframes; RecordMagic opens each
// keyframe's record.
constexpr unsigned FileMagic = 0xA1903874, RecordMagic = 0x09B83FF3;
const std::string Complaint = "Load - not found magic number in file - possibly out of date file.\n";

// A record of 84 bytes: magic number, time, the colours Horizon, Zenith, Sunlight and HazeColour,
// then Haze, its base height and its scale height. The numbers differ so that a swapped field
// shows.
std::string Record(float daytime)
{
    return Bytes(RecordMagic, daytime, float4(1, 2, 3, 4), float4(5, 6, 7, 8), float4(9, 8, 7, 6), float4(5, 4, 3, 2),
                 11.0f, 12.0f, 13.0f);
}

struct ColourKeyframes : testing::Test
{
    bool Load(const std::string& file)
    {
        std::istringstream stream(file);
        return static_cast<bool>(table.Load(stream));
    }

    std::string Save() const
    {
        std::ostringstream stream;
        table.Save(stream);
        return stream.str();
    }

    std::vector<float> Times() const
    {
        std::vector<float> times;
        for (const auto& keyframe : table.GetKeyframes())
            times.push_back(keyframe.daytime);
        return times;
    }

    // Update and Reset must leave the clock alone and bring the sky into a usable state. The check
    // of 0.5 within 0.5 keeps the interpolation in 0 to 1 and also fails on NaN, which a division
    // by an empty span between keyframes would give.
    void ExpectUsableAt(float daytime)
    {
        sky.SetDaytime(daytime);
        table.Update();
        table.Reset();
        EXPECT_EQ(sky.GetDaytime(), daytime);
        EXPECT_NEAR(table.GetInterpolation(), 0.5f, 0.5f);
        EXPECT_TRUE(IsFiniteAndNotNegative(table.GetAmbientLight(0)));
        EXPECT_TRUE(IsFiniteAndNotNegative(sky.GetZenith()));
    }

    ColourSky sky;
    RecordingCallback callback;
    // The table holds the addresses of the sky and the callback, so it is declared after them and
    // destroyed before them.
    ColourFadeTable table{&sky, &sky, &callback, 4, 4, 4, 200};
    CapturedOutput errors{std::cerr};
};

TEST_F(ColourKeyframes, UpdateBlendsThemIntoTheSkyOnAnyDay)
{
    // Indices wrap round the four keyframes, so -1, 3 and 7 all mean the one at 0.75.
    table.GetKeyframe(-1).Haze = 6;
    table.GetKeyframe(3).HazeBaseHeightKm = 11;
    table.GetKeyframe(7).HazeScaleHeightKm = 9;
    table.GetKeyframe(3).HazeColour = {0, 0, 0, 0};
    // Each time is 0.8125 of some day, a quarter of the way from the keyframe at 0.75 to the next
    // midnight. Haze then becomes 0.75 * 6 + 0.25 * 1 = 4.75. The fractions are exact in a float
    // even at 100000.8125, so the interpolation can be compared exactly.
    for (const float daytime : {0.8125f, 3.8125f, -1.1875f, 100000.8125f})
    {
        SCOPED_TRACE(daytime);
        ExpectUsableAt(daytime);
        table.Update();
        EXPECT_EQ(table.GetInterpolation(), 0.25f);
        EXPECT_TRUE(IsNear(sky.GetHorizon(), {0.75f, 0.375f, 0.4f, 0}));
        EXPECT_TRUE(IsNear(sky.GetZenith(), {0, 0.375f, 0.775f, 0}));
        EXPECT_TRUE(IsNear(sky.GetSunlight(), {0.75f, 0.15f, 0, 0}));
        EXPECT_TRUE(
            IsNear({sky.GetHaze(), sky.GetHazeBaseHeightKm(), sky.GetHazeScaleHeightKm(), sky.GetHazeColour().x},
                   {4.75f, 8.5f, 7.75f, 0.25f}));

        // The w of a colour sky's inscatter is its haze: each buffer was computed with its own keyframe.
        EXPECT_EQ(callback.buffers[0].sky[3], 6);
        EXPECT_EQ(callback.buffers[1].sky[3], 1);
    }
}

TEST_F(ColourKeyframes, TimesRepeatEveryDay)
{
    // Index 5 is keyframe 1 a day later, 1 + 0.25; index -1 is keyframe 3 a day earlier, -1 +
    // 0.75.
    EXPECT_EQ(table.GetKeyframeTime(5), 1.25f);
    EXPECT_EQ(table.GetKeyframeTime(-1), -0.25f);
    EXPECT_EQ(table.GetKeyframeTime(-4), -1);
    // A keyframe's own time already belongs to it, as 0.25 shows. -0.6 is 0.4 of its day, which
    // gives 1, but -1.0 gives the last keyframe and not the first.
    for (const auto& [time, index] : {std::pair(0.1f, 0), {0.25f, 1}, {1.6f, 2}, {-0.6f, 1}, {-1.0f, 3}})
        EXPECT_EQ(table.GetKeyframeAtTime(time), index) << time;
}

TEST_F(ColourKeyframes, EditsKeepTheRingOnItsKeyframes)
{
    ExpectUsableAt(0.55f);
    callback.TakeLog();
    // The time 0.55 lies between 0.5 and 0.75. An insertion at 0.1 shifts their indices, but their
    // buffers remain valid, so the log must stay empty.
    table.InsertKeyframe(0.1f);
    EXPECT_EQ(callback.TakeLog(), "");
    EXPECT_EQ(table.GetInterp(0.625f), 0.5f);

    const auto& inserted = table.InsertKeyframe(0.6f);
    EXPECT_EQ(&inserted, &table.GetKeyframe(4));
    EXPECT_NE(callback.TakeLog().find("F00:0+16"), std::string::npos);
    // 0.55 is now halfway from 0.5 to the new keyframe at 0.6.
    EXPECT_NEAR(table.GetInterpolation(), 0.5f, 1e-5f);

    // The six keyframes have indices 0 to 5, so -1 and 6 delete nothing and 2 removes the one at
    // 0.25.
    for (const int index : {-1, 6, 2})
        table.DeleteKeyframe(index);
    EXPECT_EQ(Times(), (std::vector{0.0f, 0.1f, 0.5f, 0.6f, 0.75f}));

    table.GetKeyframe(0).daytime = 0.5f;
    table.SortKeyframes();
    EXPECT_EQ(Times(), (std::vector{0.1f, 0.5f, 0.5f, 0.6f, 0.75f}));
    EXPECT_EQ(table.GetKeyframe(1).Sunlight.x, 0) << "the night came first, and still does";

    // NaN compares false with every number, so a sort by plain "less than" would have no
    // consistent order. It has to go last.
    table.GetKeyframe(0).daytime = NAN;
    table.SortKeyframes();
    EXPECT_TRUE(std::isnan(Times().back()));
}

// The list's indices are those of the present day: a keyframe inserted before the two around the time moves them on by
// one, and one inserted among the ring's three rebuilds, after any number of days.
TEST(ColourFadeTable, InsertsAmongTheKeyframesOfThePresentDay)
{
    const struct
    {
        const char* what;
        double toldDays;
        float daytime;
    } cases[] = {
        {"the first day", 0, 0.5625f},
        {"a day told", 1, 0.5625f},
        {"a hundred years told", 36500, 0.5625f},
        {"a day on in the daytime", 0, 1.5625f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ColourSky sky;
        RecordingCallback callback;
        ColourFadeTable table(&sky, &sky, &callback, 4, 4, 4, 200);
        sky.SetDaytime(0.5f);
        table.Update();
        // The daytime of 0.5625 alone cannot tell the table whether a day or a hundred years have
        // passed, so the step is announced in days before the clock moves.
        table.ExpectClockStep(c.toldDays + c.daytime - 0.5f);
        sky.SetDaytime(c.daytime); // 13:30, a quarter of the way from noon to 18:00
        table.Update();
        callback.TakeLog();

        table.InsertKeyframe(0.1f);
        EXPECT_EQ(callback.TakeLog(), "") << "before the ring";
        EXPECT_EQ(table.GetInterp(c.daytime), 0.25f);

        table.InsertKeyframe(0.6f);
        EXPECT_NE(callback.TakeLog().find("F00:0+16"), std::string::npos) << "among the ring";
        EXPECT_NEAR(table.GetInterpolation(), 0.625f, 1e-5f) << "from noon to 14:24";
    }
}

TEST_F(ColourKeyframes, AnyListAndAnyTimeLetUpdateReturn)
{
    // Covers an empty list, a single keyframe, equal and unsorted times, times a full day apart,
    // and values that are not finite or so large that adding a day changes nothing.
    const std::vector<float> lists[] = {{},         {0.3f},      {0.5f, 0.5f, 0.5f},    {0.9f, 0.2f, 0.6f},
                                        {0, 1},     {NAN, 0.5f}, {-INFINITY, INFINITY}, {1e30f},
                                        {-3e38f, 0}};
    for (const auto& times : lists)
    {
        SCOPED_TRACE(testing::PrintToString(times));
        table.GetKeyframes().assign(times.size(), {});
        for (std::size_t i = 0; i < times.size(); ++i)
            table.GetKeyframes()[i].daytime = times[i];
        for (const float daytime : {0.5f, 0.95f, 0.0f, 3e38f, -4e6f, 0.1f})
            ExpectUsableAt(daytime);
        EXPECT_EQ(table.GetKeyframe(-5).Haze, 1);
        EXPECT_TRUE(!times.empty() || table.GetKeyframeTime(3) == 0);
        // The insertion must return the new keyframe even where the list holds NaN or infinite
        // times.
        EXPECT_EQ(table.InsertKeyframe(0.4f).daytime, 0.4f);
    }
}

TEST_F(ColourKeyframes, FileIsReadInItsOwnOrderAndWrittenBack)
{
    // 8 bytes of header and four records of 84.
    EXPECT_EQ(Save().size(), 344u);
    const std::string file = Bytes(FileMagic, 2u) + Record(0.75f) + Record(0.25f);
    EXPECT_TRUE(Load(file));
    EXPECT_EQ(Save(), file);
    const auto& keyframe = table.GetKeyframe(1);
    EXPECT_TRUE(
        IsNear({keyframe.Horizon.x, keyframe.Zenith.x, keyframe.Sunlight.x, keyframe.HazeColour.y}, {1, 5, 9, 4}));
    EXPECT_TRUE(IsNear({keyframe.daytime, keyframe.Haze, keyframe.HazeBaseHeightKm, keyframe.HazeScaleHeightKm},
                       {0.25f, 11, 12, 13}));

    EXPECT_TRUE(Load(Bytes(FileMagic, 0u)));
    EXPECT_EQ(table.GetNumKeyframes(), 0);
    EXPECT_EQ(errors.GetText(), "");
}

TEST_F(ColourKeyframes, WrongMagicNumbersAreReported)
{
    std::istringstream missingFile;
    missingFile.setstate(std::ios::failbit);
    table.Load(missingFile);
    Load(Bytes(RecordMagic, 1u) + Record(0.5f));
    EXPECT_EQ(table.GetNumKeyframes(), 4);

    // The first record has a wrong magic number. It stays a default keyframe at time 0 and takes
    // up just those four bytes, so the second record is still read from its proper start.
    EXPECT_TRUE(Load(Bytes(FileMagic, 2u, FileMagic) + Record(0.5f)));
    EXPECT_EQ(Times(), (std::vector{0.0f, 0.5f}));
    // Two complaints answer three loads: the two that left the four keyframes alone account for
    // one between them.
    EXPECT_EQ(errors.GetText(), "ColourFadeTable::" + Complaint + "ColourFadeTable::Keyframe::" + Complaint);
}

TEST_F(ColourKeyframes, CountIsNotTrusted)
{
    // A list sized by this count before reading would need some 360 GB. With no record behind the
    // count the old keyframes stay; with one, that one is kept and the load still fails.
    EXPECT_FALSE(Load(Bytes(FileMagic, ~0u)));
    EXPECT_EQ(table.GetNumKeyframes(), 4);
    EXPECT_FALSE(Load(Bytes(FileMagic, ~0u) + Record(0.5f)));
    EXPECT_EQ(Times(), std::vector{0.5f});
}

TEST_F(ColourKeyframes, FileCutAtEveryLengthKeepsTheRecordsThatBegin)
{
    const std::string file = Save();
    for (std::size_t size = 0; size < file.size(); ++size)
    {
        SCOPED_TRACE(size);
        // Each cut starts from the full list of four, which a cut within the header must leave as
        // it is.
        ASSERT_TRUE(Load(file));
        EXPECT_FALSE(Load(file.substr(0, size)));
        // Rounds up to the records that have at least one byte: 9 to 92 bytes give 1, and 93 give
        // 2.
        EXPECT_EQ(table.GetKeyframes().size(), size <= 8 ? 4 : (size - 8 + 83) / 84);
        ExpectUsableAt(0.6f);
    }
}

} // namespace
