/*
 * Runs a CloudKeyframer against a small cloud, a sky and a renderer that records its calls, and
 * checks what reaches the textures and what is left in the cloud. Most cases build a Rig, set it
 * up, call Connect for the first textures, then move the clock with Update or PlayStep and compare
 * the string of calls that comes back. Taking that string empties it, so it covers just the calls
 * since it was last taken. The wind cases compare distances modulo the cloud's repeating box, and
 * the file cases load byte strings put together from a header and records.
 */
#include "Clouds/CloudKeyframer.h"

#include "Clouds/FastCloudNode.h"
#include "Clouds/TextureGenerator.h"
#include "Sky/Sky.h"
#include "Tests/Clouds/BareCloud.h"
#include "Tests/Clouds/CloudFixtures.h"
#include "Tests/Support/Bytes.h"

#include <gmock/gmock.h>

#include <array>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

namespace
{

using namespace orvel;
using clouds::CloudKeyframer;
using math::Vector3;
using test::Bytes;
using test::WithinARepeat;
using testing::ElementsAre;
using Keyframe = CloudKeyframer::Keyframe;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinity = std::numeric_limits<float>::infinity();

/// A power of two, so that times within steps are exact.
constexpr float Step = 1.f / 16;

/// Keeps the textures as a renderer would, and fails the test on a block that is out of place.
struct Recorder final : clouds::CloudRenderCallback
{
    // Clears all three textures to zero bytes, so one that is not sent again afterwards shows up
    // in a comparison. The size depends on bytesPerTexel, which a test must therefore set before
    // the keyframer asks for textures.
    void SetCloudTextureSize(unsigned width, unsigned length, unsigned height) override
    {
        calls += 'S';
        size = {width, length, height};
        for (std::string& texture : textures)
            texture.assign(width * length * height * bytesPerTexel, 0);
    }

    // Counts first and count in texels, not bytes. A block as large as its texture is logged by
    // its digit and leaves the fill count alone; a smaller one leaves no mark in the calls and
    // just moves the fill count on.
    void FillCloudTextureBlock(int texture, unsigned first, unsigned count, const void* texels) override
    {
        const std::size_t end = (first + count) * bytesPerTexel;
        // Stands before the copy because ASSERT returns from the method: a block that runs past
        // the end is reported and not written.
        ASSERT_LE(end, textures[texture].size());
        std::memcpy(&textures[texture][first * bytesPerTexel], texels, count * bytesPerTexel);
        if (count * bytesPerTexel == textures[texture].size())
            calls += static_cast<char>('0' + texture);
        else
        {
            EXPECT_EQ(texture, 2);
            // Blocks must follow each other without a gap. Once the texture is full, the next
            // block has to start again at 0: with 512 texels of 4 bytes, a fill count of 512 gives
            // 2048 bytes, the whole size.
            EXPECT_EQ(first, filled * bytesPerTexel == textures[2].size() ? 0 : filled);
            filled = first + count;
        }
    }

    void CycleTexturesForward() override
    {
        calls += 'C';
        // Texture 1 becomes 0, 2 becomes 1, and the old 0 moves to the end, where the next state
        // overwrites it. Two cycles in a row therefore amount to one step back.
        std::rotate(textures.begin(), textures.begin() + 1, textures.end());
        filled = 0;
    }

    /// S for a new size, C for a cycle, and a digit for a texture that came whole.
    std::string TakeCalls() { return std::exchange(calls, {}); }

    unsigned bytesPerTexel = 4;
    std::array<unsigned, 3> size{};
    std::array<std::string, 3> textures;
    unsigned filled = 0; ///< texels of texture 2 that came in blocks
    std::string calls;
};

/// A cloud whose coverage, and whose speed at lighting, the test can set.
struct TestCloud : clouds::FastCloudNode
{
    float GetCoverage() const override { return coverage.value_or(FastCloudNode::GetCoverage()); }
    // While stalled, answers true without calling the base class, so the lighting makes no
    // progress however often it is asked.
    bool UpdatePartial(float fraction) override { return stalled || FastCloudNode::UpdatePartial(fraction); }
    bool NeedsRecalculation() const override { return unready || FastCloudNode::NeedsRecalculation(); }

    std::optional<float> coverage;
    bool stalled = false;
    bool unready = false;
};

// Owns everything that the keyframer points to, with a grid small enough that the texel counts are
// easy to follow: 32 x 16 x 4, or 2048 texels, in 3-D, and 32 x 16, or 512, for a flat texture.
struct Rig
{
    explicit Rig(bool flat = false) : keyframer(&cloud, flat)
    {
        cloud.SetGrid(32, 16, flat ? 2 : 4);
        cloud.SetWrap(true);
        cloud.SetNoiseResolution(8);
        cloud.SetNoiseOctaves(2);
        cloud.SetNoisePeriod(1);
        keyframer.SetInterpStepTime(Step);
    }

    /// Returns the calls that the renderer gets, as Update does.
    std::string Connect()
    {
        keyframer.SetSkyInterface(&sky);
        keyframer.SetRenderCallback(&renderer);
        return renderer.TakeCalls();
    }

    std::string Update(float daytime)
    {
        keyframer.Update(daytime);
        return renderer.TakeCalls();
    }

    /// Goes from the start of one step to the start of the next in ten frames.
    std::string PlayStep(int step)
    {
        std::string calls;
        // Leaves out the start of the step itself. The tenth frame falls on the start of the next
        // step, so a step that goes well returns the cycle that this frame causes.
        for (int frame = 1; frame <= 10; ++frame)
            calls += Update((static_cast<float>(step) + static_cast<float>(frame) / 10) * Step);
        return calls;
    }

    /// The cloud's present state, packed at once with the given masks.
    std::string Pack(std::array<unsigned, 4> masks = {0xFF0000, 0xFF, 0xFF00, 0xFF000000})
    {
        // Copied for its size; the texture made below is written into the same buffer.
        std::string texels = renderer.textures[0];
        auto* buffer = reinterpret_cast<unsigned char*>(texels.data());
        // The masks are set on the generator, not on an object, so they must be in place before
        // the call that packs.
        clouds::TextureGenerator::SetBits(masks[0], masks[1], masks[2], masks[3], renderer.bytesPerTexel, false);
        EXPECT_TRUE(keyframer.GetMake2DTextures() ? clouds::TextureGenerator::Make2DCloudTexture(&cloud, buffer)
                                                  : clouds::TextureGenerator::Make3DCloudTexture(
                                                        &cloud, buffer, nullptr, nullptr, false, 0, true));
        return texels;
    }

    TestCloud cloud;
    sky::Sky sky;
    Recorder renderer;
    // Declared last, so that it is constructed after the cloud it is given and destroyed before
    // the cloud, the sky and the renderer that it points to.
    CloudKeyframer keyframer;
};

// Reads the third byte of each 4-byte texel, where the mask 0xFF0000 puts the density on a
// little-endian machine. Two texels with densities 255 and 0 give 255 x 4 / 255 / 8 = 0.5. An
// empty texture gives NaN.
float MeanDensity(const std::string& texture)
{
    float sum = 0;
    for (std::size_t red = 2; red < texture.size(); red += 4)
        sum += static_cast<unsigned char>(texture[red]);
    return sum * 4 / 255 / static_cast<float>(texture.size());
}

// Packs one keyframe as 36 bytes: a magic number and eight floats, of which the caller picks the
// first two. The other six differ from each other, so that swapped fields would show.
std::string Record(float time, float humidity = 0.5f)
{
    return Bytes(0x10239413u, time, humidity, 3.f, 4.f, 5.f, 0.6f, 0.7f, 0.8f);
}

// Packs the 8 bytes in front of the records. The count need not match what follows, which lets a
// test announce more keyframes than the file holds.
std::string Header(unsigned count)
{
    return Bytes(0x01039274u, count);
}

/// Returns whether the stream has not failed.
bool Load(CloudKeyframer& keyframer, const std::string& file)
{
    std::istringstream stream(file);
    return !keyframer.Load(stream).fail();
}

// Goes through the file format, so the keyframes stay in the order given, sorted or not. ASSERT
// leaves this helper and not the test that called it.
void SetTimes(CloudKeyframer& keyframer, const std::vector<float>& times)
{
    std::string file = Header(static_cast<unsigned>(times.size()));
    for (const float time : times)
        file += Record(time);
    ASSERT_TRUE(Load(keyframer, file));
}

std::vector<float> Times(const CloudKeyframer& keyframer)
{
    std::vector<float> times;
    for (const Keyframe& keyframe : keyframer.GetKeyframes())
        times.push_back(keyframe.time);
    return times;
}

// NaN fails both comparisons, so the range check catches it as well. Adding the wind offset's
// length to the daytime lets one check cover both, since the sum is not finite as soon as either
// is not.
void ExpectSane(const Rig& rig)
{
    const CloudKeyframer& keyframer = rig.keyframer;
    for (const float share :
         {keyframer.GetInterpolation(), keyframer.GetOvercastFactor(), keyframer.GetPrecipitation()})
        EXPECT_TRUE(share >= 0 && share <= 1) << share;
    EXPECT_TRUE(std::isfinite(rig.cloud.GetWindOffset().Magnitude() + rig.cloud.GetDaytime()));
}

TEST(CloudKeyframer, FeedsCompleteAndChangingTexturesThroughADayAndOn)
{
    const struct
    {
        const char* name;
        bool flat, userKeyframes;
    } cases[] = {{"3-D", false, false}, {"2-D", true, false}, {"3-D, with a keyframe each step", false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig(c.flat);
        std::vector<float> times;
        // One keyframe at the start of each step, so that the case with user keyframes must give
        // the same times and shares as the cases that count steps.
        for (int step = 0; step < 16; ++step)
            times.push_back(static_cast<float>(step) * Step);
        SetTimes(rig.keyframer, times);
        rig.keyframer.SetUserKeyframes(c.userKeyframes);
        EXPECT_EQ(rig.Connect(), "S012");
        // The flat texture is one layer high although its grid has two.
        EXPECT_THAT(rig.renderer.size, ElementsAre(32, 16, c.flat ? 1 : 4));

        // The clock wraps at midnight, and the steps go on into the next day. A state made the day before for midnight
        // has that day's hour 24.
        const auto withinTheDay = [](float days) { return days <= 1 ? days : days - 1; };
        std::set<std::string> states;
        // Runs three steps past midnight: step 16 starts at daytime 0 again, while the cloud's day
        // number must carry on.
        for (int step = 0; step < 19; ++step)
        {
            const float start = static_cast<float>(step % 16) * Step;
            for (int frame = 0; frame < 32; ++frame)
            {
                const float share = static_cast<float>(frame) / 32;
                rig.sky.SetDaytime(start + share * Step);
                // A new step begins with a cycle on its first frame. Step 0 needs none, as Connect
                // has just sent its textures.
                ASSERT_EQ(rig.Update(start + share * Step), frame == 0 && step > 0 ? "C" : "") << "step " << step;
                EXPECT_EQ(rig.keyframer.GetInterpolation(), share);

                const float texels = c.flat ? 512 : 2048;
                // Nothing is sent in the first half of a step, and the whole texture has gone by
                // 95% of it. At a share of 0.75 that is 0.25 / 0.45, or about 284 of 512 texels
                // and 1138 of 2048. The tolerance of one texel allows for rounding.
                EXPECT_NEAR(rig.renderer.filled, texels * std::clamp((share - 0.5f) / 0.45f, 0.f, 1.f), 1);
            }
            // The last frame is at 31/32 of the step, past the 95% mark, so texture 2 is complete
            // and must equal the cloud's state packed in one go.
            EXPECT_EQ(rig.renderer.textures[2], rig.Pack()) << "step " << step;
            // During step n, texture 0 shows step n, texture 1 step n + 1, and texture 2 is being
            // filled with n + 2, the state that the cloud itself holds.
            const float ahead = static_cast<float>(step + 2) * Step;
            EXPECT_FLOAT_EQ(rig.keyframer.GetTime0(), withinTheDay(static_cast<float>(step) * Step));
            EXPECT_FLOAT_EQ(rig.keyframer.GetTime2(), withinTheDay(ahead));
            EXPECT_FLOAT_EQ(static_cast<float>(rig.cloud.GetDayNumber()) + rig.cloud.GetDaytime(), ahead)
                << "the noise runs on through midnight";
            if (step < 16)
                states.insert(rig.renderer.textures[2]);
        }
        EXPECT_EQ(states.size(), 16u);
    }
}

TEST(CloudKeyframer, LightsEachStateFromWhereTheSunWillBe)
{
    Rig rig;
    rig.keyframer.SetInterpStartTime(6 * Step);
    rig.Connect();
    // Ends on the start of step 7, where the cycle makes the cloud begin the state two steps
    // ahead, that of step 9, at 13:30.
    rig.PlayStep(6);

    sky::Sky later;
    later.SetDaytime(9 * Step);
    // Compares the two directions by their dot product. The absolute value accepts either sense,
    // towards the light or away from it.
    EXPECT_NEAR(std::abs(rig.cloud.GetLightDir() * Vector3(later.GetDirectionToLight())), 1, 1e-4f);
}

TEST(CloudKeyframer, NewCloudinessReachesTheTexturesInTwoStepsWithoutARebuild)
{
    for (const bool flat : {false, true})
    {
        SCOPED_TRACE(flat ? "2-D" : "3-D");
        Rig rig(flat);
        rig.keyframer.SetCloudiness(0.2f);
        rig.Connect();
        const float before = MeanDensity(rig.renderer.textures[1]);
        rig.keyframer.SetCloudiness(1);

        // A lone C means that the change came in with the usual cycle; a rebuild would add S012.
        // The humidity closes half the gap to the new cloudiness at each step: from 0.2 to 0.6,
        // then to 0.8.
        EXPECT_EQ(rig.PlayStep(0), "C");
        EXPECT_FLOAT_EQ(rig.cloud.GetHumidity(), 0.6f);
        EXPECT_EQ(rig.PlayStep(1), "C");
        EXPECT_FLOAT_EQ(rig.cloud.GetHumidity(), 0.8f);
        // After the second cycle, texture 1 holds the state built during step 1 at a humidity of
        // 0.6, the first one that the new cloudiness touched.
        EXPECT_GT(MeanDensity(rig.renderer.textures[1]), before + 0.1f);
    }
}

TEST(CloudKeyframer, NeverHandsOnAnOldStateAsTheNext)
{
    Rig rig(true);
    rig.Connect();
    // The cloud keeps saying that it needs recalculation, so its grid still holds an earlier
    // state. Neither a block nor a cycle may come of it, even on the frame where the next step is
    // due.
    rig.cloud.unready = true;
    EXPECT_EQ(rig.PlayStep(0), "");
    EXPECT_EQ(rig.renderer.filled, 0u);
}

TEST(CloudKeyframer, LeavesTheSkysDateAndTimeAlone)
{
    Rig rig;
    rig.sky.SetDayOfTheYear(100);
    rig.Connect();
    // From 14 steps on, the state two steps ahead lies in the next day, and the last three times
    // lie before the day or many days after it. None of this may leak into the sky, whose own time
    // differs from the one given.
    for (const float steps : {14.5f, 14.99f, 15.01f, 15.99f, 0.1f, -0.2f, -40.f, 300.f})
    {
        rig.sky.SetDaytime(0.97f);
        rig.Update(steps * Step);
        EXPECT_EQ(rig.sky.GetDayOfTheYear(), 100) << steps;
        EXPECT_FLOAT_EQ(rig.sky.GetDaytime(), 0.97f) << steps;
    }
}

TEST(CloudKeyframer, StepsBackByOneTextureAndRebuildsOnceAfterAJump)
{
    // The start is the step count rounded down, so -0.25 belongs to step -1 at a share of 0.75.
    // One step forward sends the unfinished texture 2 whole and cycles. One step back cycles twice
    // and fills texture 0. Longer jumps begin in the same way and then rebuild once, however far
    // they go.
    const struct
    {
        float steps;
        const char* calls;
        float start;
    } cases[] = {{1, "2C", 1},
                 {-0.25f, "CC0", -1},
                 {2.5f, "2CS012", 2},
                 {700.5f, "2CS012", 700},
                 {-700.25f, "CC0S012", -701},
                 {500000.5f, "2CS012", 500000},
                 {-500000.5f, "CC0S012", -500001}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.steps);
        Rig rig;
        rig.Connect();
        EXPECT_EQ(rig.Update(c.steps * Step), c.calls);
        EXPECT_EQ(rig.keyframer.GetInterpolation(), c.steps - c.start);
        EXPECT_EQ(rig.keyframer.GetInterp(c.start * Step), 0);
    }

    Rig rig;
    rig.keyframer.SetInterpStartTime(8 * Step);
    rig.Connect();
    const std::string first = rig.renderer.textures[0];
    rig.Update(7.5f * Step);
    // Going back from step 8 to 7 must move the old first texture to second place unchanged, with
    // nothing but the new texture 0 built.
    EXPECT_EQ(rig.renderer.textures[1], first);
    EXPECT_FLOAT_EQ(rig.keyframer.GetTime0(), 7 * Step);
    EXPECT_FLOAT_EQ(rig.keyframer.GetTime1(), 8 * Step);
}

TEST(CloudKeyframer, WaitsUpToOneStepForALateTexture)
{
    Rig rig;
    rig.Connect();
    rig.cloud.stalled = true;
    EXPECT_EQ(rig.Update(1.5f * Step), "");
    // The step is half a step overdue, so the share stops at 1, with texture 1 fully shown, until
    // the late texture is done.
    EXPECT_EQ(rig.keyframer.GetInterpolation(), 1);

    rig.cloud.stalled = false;
    EXPECT_EQ(rig.Update(1.75f * Step), "2C");
    EXPECT_EQ(rig.keyframer.GetInterpolation(), 0.75f);

    rig.cloud.stalled = true;
    // Step 1 is still the current one, so a clock at 3 is a whole step late and the wait ends.
    // There is no 2 in the calls because the stalled texture is dropped, and the rebuild goes
    // through even while partial updates stall.
    EXPECT_EQ(rig.Update(3 * Step), "CS012");
}

TEST(CloudKeyframer, OutlivesAnyTimeStepAndWind)
{
    for (const bool userKeyframes : {false, true})
        for (const float wild : {NaN, Infinity, -Infinity, 3e38f, -1e20f, 1e9f, 9e4f, 1e-30f, 0.f, -0.5f})
        {
            SCOPED_TRACE(testing::Message() << wild << (userKeyframes ? " with keyframes" : ""));
            Rig rig(true);
            CloudKeyframer& keyframer = rig.keyframer;
            keyframer.SetUserKeyframes(userKeyframes);
            keyframer.SetWindSpeed(5);
            rig.Connect();
            const auto play = [&](float daytime)
            {
                const std::string calls = rig.Update(daytime);
                // However bad the value, one update may rebuild the textures once at most.
                EXPECT_LE(std::count(calls.begin(), calls.end(), 'S'), 1);
                ExpectSane(rig);
            };

            play(0.01f);
            play(wild);
            keyframer.SetWindSpeed(wild);
            keyframer.SetInterpStepTime(wild);
            rig.Connect();
            play(0.3f);
            play(0.4f);
            keyframer.SetInterpStepTime(Step);
            keyframer.SetInterpStartTime(wild);
            play(0.5f);

            keyframer.SetInterpStartTime(0);
            play(0.78125f);
            // The keyframer must recover once its times are good again, though the wind speed is
            // still wild. 0.78125 is 12.5 steps of 1/16, a share of 0.5; between the default
            // keyframes at 0.75 and 0.875 it is a quarter.
            EXPECT_EQ(keyframer.GetInterpolation(), userKeyframes ? 0.25f : 0.5f);
        }
}

/// The width and the length of the cloud's box.
std::array<double, 2> GetRepeats(const clouds::CloudInterface& cloud)
{
    Vector3 minimum, maximum;
    cloud.GetExtents(minimum, maximum);
    return {maximum.x - minimum.x, maximum.y - minimum.y};
}

// The cloud repeats, so the offset is known only within whole boxes; it stays within half of one of 0.
TEST(CloudKeyframer, MovesTheCloudsWithTheWindEvenWithoutARenderer)
{
    // Without being told, the keyframer has just the two daytimes to go by: 0.99 to 0.01 counts as
    // 0.02 of a day forward, or 1728 s, and 20:00 to 09:00 as 11 hours back. A told step settles
    // what daytimes cannot show, such as the 13 hours forward of the same night or a whole day
    // that ends at the same time.
    const struct
    {
        const char* name;
        float from, to;
        std::optional<double> toldDays; ///< by the clock's owner
        double seconds;
    } cases[] = {
        {"forward", 0.01f, 0.02f, {}, 864},
        {"through midnight", 0.99f, 0.01f, {}, 1728},
        {"from the end of the day", 1, 0.01f, {}, 864},
        {"from the start of the day", 0, 0.01f, {}, 864},
        {"back", 0.3f, 0.2f, {}, -8640},
        {"back by more than a day", 0.9f, -0.7f, {}, -138240},
        {"a night's sleep, untold", 20 / 24.f, 9 / 24.f, {}, -11 * 3600},
        {"a night's sleep", 20 / 24.f, 9 / 24.f, 13 / 24.0, 13 * 3600},
        {"a whole day", 0.5f, 0.5f, 1, 86400},
        {"two days", 0.5f, 0.5f, 2, 172800},
        {"23 hours", 0.5f, 11 / 24.f, 23 / 24.0, 23 * 3600},
        {"a frame, told", 0.5f, 0.5001f, 0.0001, 8.64},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.cloud.Generate();
        rig.keyframer.SetWindSpeed(10);
        rig.keyframer.SetWindHeadingDegrees(30);
        rig.Update(c.from);
        // The first update has no earlier time to measure from, so it sets the clock and moves
        // nothing.
        EXPECT_EQ(rig.cloud.GetWindOffset().Magnitude(), 0) << "the first update";

        // A bad time must not replace the last good one, or the move below would be measured from
        // nowhere.
        rig.Update(NaN);
        if (c.toldDays)
            rig.keyframer.ExpectClockStep(*c.toldDays);
        rig.Update(c.to);
        const auto [width, length] = GetRepeats(rig.cloud);
        const Vector3& offset = rig.cloud.GetWindOffset();
        const Vector3& back = rig.keyframer.GetWindOffsetBroughtBack();
        // The offset has been shifted by whole boxes to keep it small, so taking that shift away
        // gives the full distance. A speed of 10 at heading 30 moves 10 sin 30 = 5 in x and 10 cos
        // 30 = 8.66 in y each second.
        EXPECT_NEAR(offset.x - back.x, 5 * c.seconds, 1) << offset.x << " of " << width;
        EXPECT_NEAR(offset.y - back.y, 8.660254 * c.seconds, 1);
        EXPECT_EQ(std::remainder(back.x, width), 0) << "whole boxes";
        EXPECT_EQ(std::remainder(back.y, length), 0);
        EXPECT_LE(std::abs(offset.x), width / 2);
        EXPECT_LE(std::abs(offset.y), length / 2);
        EXPECT_EQ(offset.z, 0);
    }
}

// After years of wind the clouds still move by the wind's true step, at a clock that runs in real time and at one
// that runs a game hour a frame.
TEST(CloudKeyframer, MovesTheCloudsByEveryStepOfTheWindWhateverTheDay)
{
    constexpr double Speed = 8.9408f; // m/s: 20 mph, as the keyframer holds it
    constexpr int Frames = 600;
    for (const bool flat : {false, true})
        for (const int days : {1, 30, 365, 3650})
            for (const double secondsPerFrame : {1 / 60.0, 3600.0})
            {
                SCOPED_TRACE(testing::Message()
                             << (flat ? "2-D" : "3-D") << ", day " << days << ", " << secondsPerFrame << " s a frame");
                Rig rig(flat);
                rig.cloud.SetCloudWidth(120000);
                rig.cloud.SetCloudLength(60000);
                rig.cloud.Generate();
                rig.keyframer.SetWindSpeed(Speed);
                rig.keyframer.SetWindHeadingDegrees(60);
                rig.Connect();

                // The days pass in one step that the clock tells, from 08:00.
                double time = 1 / 3.0;
                rig.Update(static_cast<float>(time));
                // Announces the days right before an update whose daytime is unchanged; without it
                // that update would move no wind.
                rig.keyframer.ExpectClockStep(days);
                rig.Update(static_cast<float>(time));

                const auto [width, length] = GetRepeats(rig.cloud);
                const double eastward = Speed * std::sqrt(3.0) / 2, northward = Speed / 2; // m/s
                const double jump = days * 86400.0;
                EXPECT_NEAR(WithinARepeat(rig.cloud.GetWindOffset().x - eastward * jump, width), 0, 1) << "the jump";
                EXPECT_NEAR(WithinARepeat(rig.cloud.GetWindOffset().y - northward * jump, length), 0, 1) << "the jump";

                // What each frame moved beyond the wind's step, within whole repeats. The daytime is a float, so a
                // frame at a real-time clock may be off by a part of its step, which the next one makes up.
                const double stepEast = eastward * secondsPerFrame, stepNorth = northward * secondsPerFrame;
                double offEast = 0, offNorth = 0;
                for (int frame = 0; frame < Frames; ++frame)
                {
                    // Held as a copy, so that the update below cannot change it.
                    const Vector3 before = rig.cloud.GetWindOffset();
                    const double step = secondsPerFrame / 86400;
                    rig.keyframer.ExpectClockStep(step);
                    time += step;
                    rig.Update(static_cast<float>(time - std::floor(time)));
                    const Vector3& after = rig.cloud.GetWindOffset();
                    const double east = WithinARepeat(after.x - before.x - stepEast, width);
                    const double north = WithinARepeat(after.y - before.y - stepNorth, length);
                    // Checked frame by frame just for the fast clock. A sixtieth of a second is
                    // 1.9e-7 of a day, while floats near a third of a day are 3e-8 apart, so
                    // single slow frames are too coarse and the sum after the loop judges them.
                    if (secondsPerFrame > 1)
                    {
                        ASSERT_LT(std::hypot(east, north), 0.01 * Speed * secondsPerFrame) << "frame " << frame;
                    }
                    offEast += east;
                    offNorth += north;
                }
                EXPECT_LT(std::hypot(offEast, offNorth), 0.01 * Speed * secondsPerFrame * Frames);
                const Vector3& end = rig.cloud.GetWindOffset();
                EXPECT_LE(std::max(std::abs(end.x) / width, std::abs(end.y) / length), 0.5) << "kept small";
            }
}

// A cloud that a user writes to the interface's fixed slots keeps no day number. Through midnight it is given the
// daytime of each state within its own day, and the steps and the wind go on as they do for any other cloud.
TEST(CloudKeyframer, DrivesACloudThatKeepsNoDayThroughMidnight)
{
    test::BareCloud cloud;
    sky::Sky sky;
    Recorder renderer;
    CloudKeyframer keyframer(&cloud, true);
    keyframer.SetInterpStepTime(Step);
    // Starts at 21:00, so that the third texture is that of midnight from the outset.
    keyframer.SetInterpStartTime(14 * Step);
    keyframer.SetWindSpeed(10);
    keyframer.SetWindHeadingDegrees(90);
    keyframer.SetSkyInterface(&sky);
    keyframer.SetRenderCallback(&renderer);
    EXPECT_EQ(renderer.TakeCalls(), "S012");

    // From 21:00 to 03:00 of the next day, eight frames a step.
    for (int frame = 1; frame <= 32; ++frame)
    {
        const float time = (14 + static_cast<float>(frame) / 8) * Step;
        const float daytime = time - std::floor(time);
        sky.SetDaytime(daytime);
        keyframer.Update(daytime);
        ASSERT_EQ(renderer.TakeCalls(), frame % 8 == 0 ? "C" : "") << "frame " << frame;
        EXPECT_EQ(keyframer.GetInterpolation(), static_cast<float>(frame % 8) / 8);

        // The integer division gives the whole steps gone by. In the first seven frames the state
        // ahead is step 16, which this cloud gets as daytime 0 of the new day, not as hour 24.
        const float ahead = (14 + static_cast<float>(frame / 8 + 2)) * Step;
        EXPECT_EQ(cloud.GetDaytime(), ahead - std::floor(ahead)) << "frame " << frame;
        EXPECT_EQ(cloud.GetDayNumber(), 0);
    }

    // The first update after the textures were built moved no wind.
    const double metres = 10 * 31 * Step / 8 * 86400.0;
    EXPECT_NEAR(WithinARepeat(cloud.GetWindOffset().x - metres, cloud.GetCloudWidth()), 0, 1);
    EXPECT_LE(std::abs(cloud.GetWindOffset().x), cloud.GetCloudWidth() / 2);
}

/// The largest mean change of the density bytes from one texture to the next, 0 to 1.
float LargestChange(const std::vector<std::string>& textures)
{
    // Stays 0 for fewer than two textures. All of them must have the same size, as each is read at
    // the offsets of the next.
    float largest = 0;
    for (std::size_t i = 1; i < textures.size(); ++i)
    {
        float sum = 0;
        for (std::size_t red = 2; red < textures[i].size(); red += 4)
            sum += static_cast<float>(std::abs(textures[i][red] - textures[i - 1][red]));
        largest = std::max(largest, sum * 4 / 255 / static_cast<float>(textures[i].size()));
    }
    return largest;
}

// The noise runs on through midnight. That of the cirrus takes 128 days to repeat, so that a jump back by a day at
// midnight is a small part of it, which a picture hardly shows; the densities of the states show it plainly.
TEST(CloudKeyframer, BuildsCirrusThatChangesNoMoreAfterMidnightThanAfterNoon)
{
    constexpr float Half = 1.f / 48; // a step of the layer, in days
    std::map<int, float> largest;
    for (const int hour : {0, 12})
    {
        Rig rig(true);
        rig.cloud.SetGrid(128, 128, 2);
        rig.cloud.SetNoiseOctaves(5);
        rig.cloud.SetNoisePersistence(0.75f);
        rig.cloud.SetNoisePeriod(128);
        rig.keyframer.SetInterpStepTime(Half);
        // Three steps of half an hour before the hour. For midnight this is a negative start time,
        // which stands for 22:30 of the day before.
        rig.keyframer.SetInterpStartTime(static_cast<float>(hour) / 24 - 3 * Half);
        rig.Connect();

        // The states built from 22:30 to 01:30, or from 10:30 to 13:30, at ten frames a step.
        std::vector<std::string> states;
        for (int step = -3; step < 3; ++step)
        {
            for (int frame = 1; frame <= 10; ++frame)
            {
                const float time = static_cast<float>(hour) / 24 + (static_cast<float>(step) + 0.1f * frame) * Half;
                rig.Update(time - std::floor(time));
            }
            // The tenth frame has just cycled the textures, so texture 1 is the state that was
            // built during this step.
            states.push_back(rig.renderer.textures[1]);
        }
        largest[hour] = LargestChange(states);
    }
    // Guards the comparison below, which states that never change would pass as well.
    EXPECT_GT(largest[12], 0) << "the states change";
    EXPECT_LE(largest[0], 1.5f * largest[12]) << "after noon " << largest[12];
}

TEST(CloudKeyframer, OvercastAndRainFollowTheCoverageOverAStep)
{
    // Half of a 4-layer grid holds cloud, so the optical depth is coverage x 2.5 x 10 km, over 4 pi.
    const struct
    {
        float coverage, overcast, rain;
    } cases[] = {{0, 0, 0}, {0.3f, 0.4494f, 0}, {0.6052f, 0.7f, 0.5f}, {1, 0.8632f, 1}, {NaN, 0, 0}, {-1, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.coverage);
        Rig rig;
        rig.cloud.SetCloudHeight(20000);
        rig.cloud.SetExtinction(2.5f);
        rig.cloud.coverage = c.coverage;
        rig.Connect();
        rig.Update(0);
        EXPECT_NEAR(rig.keyframer.GetOvercastFactor(), c.overcast, 1e-3f);
        EXPECT_NEAR(rig.keyframer.GetPrecipitation(), c.rain, 1e-3f);

        // The new coverage is taken up at step 1. At 1.25 steps a quarter of the change to it has
        // been made, so three quarters of the old values remain.
        rig.cloud.coverage = 0;
        rig.Update(1.25f * Step);
        EXPECT_NEAR(rig.keyframer.GetOvercastFactor(), 0.75f * c.overcast, 1e-3f);
        EXPECT_NEAR(rig.keyframer.GetPrecipitation(), 0.75f * c.rain, 1e-3f);
    }
}

TEST(CloudKeyframer, TakesTheWeatherFromUserKeyframes)
{
    Rig rig;
    CloudKeyframer& keyframer = rig.keyframer;
    keyframer.SetUserKeyframes(true);
    // The fields are time, wind speed, humidity, cloud base, cloud height and three light
    // responses. Base and height are in thousands of the cloud's own units.
    keyframer.GetKeyframe(3) = {0.375f, 9, 0.5f, 8, 2, 2, 0, 5};
    rig.Connect();

    rig.Update(0.28125f); // a quarter of the way from keyframe 2 to 3
    // Three quarters of keyframe 2's speed of 5 and a quarter of 9 make 6. The other values blend
    // in the same way: a base of 4 and 8 gives 5, which the cloud gets as 5000.
    EXPECT_EQ(keyframer.GetWindSpeed(), 6);
    EXPECT_EQ(rig.cloud.GetCloudBaseZ(), 5000);
    EXPECT_EQ(rig.cloud.GetCloudHeight(), 5000);
    EXPECT_EQ(rig.cloud.GetLightResponse(), 1.25f);
    EXPECT_EQ(rig.cloud.GetSecondaryLightResponse(), 0.75f);
    EXPECT_EQ(rig.cloud.GetAmbientLightResponse(), 2);

    EXPECT_EQ(rig.Update(0.38f), "2C");
    EXPECT_EQ(rig.cloud.GetHumidity(), 0.75f) << "of keyframe 5";
    EXPECT_EQ(rig.cloud.GetDaytime(), 0.625f);

    // The day's last keyframe and the next day's first stand at the same time.
    rig.Update(1);
    // The span between those two keyframes has no length, so the share within it must not come out
    // as 0 / 0.
    ExpectSane(rig);
    EXPECT_EQ(keyframer.GetInterp(1.0625f), 0.5f);
}

TEST(CloudKeyframer, PacksAsItIsTold)
{
    using K = CloudKeyframer;
    const struct
    {
        void (*configure)(K&);
        // In the order density, direct, secondary and ambient light, as Pack hands them on.
        std::array<unsigned, 4> masks;
        unsigned bytes;
    } cases[] = {
        {[](K& k) { k.SetUse16Bit(true); }, {0xF000, 0xF00, 0xF0, 0xF}, 2},
        {[](K& k) { k.SetBits(0x3, 0xC, 0x30, 0xC0, 1, false); }, {0x3, 0xC, 0x30, 0xC0}, 1},
        {[](K& k) { k.SetBits(K::AmbientLight, K::Density, K::DirectLight, K::SecondaryLight); },
         {0xFF00, 0xFF, 0xFF000000, 0xFF0000},
         4},
        {[](K& k)
         {
             // With OpenGL on, the first to fourth arguments below take the bytes from the highest
             // down, so density gets 0xFF000000 and direct light 0xFF. The value 4 in third place
             // leaves 0xFF00 to the secondary light.
             k.SetOpenGL(true);
             k.SetBits(K::Density, K::AmbientLight, static_cast<K::GridVariable>(4), K::DirectLight);
         },
         {0xFF000000, 0xFF, 0xFF00, 0xFF0000},
         4},
        {[](K& k) { k.SetUse16Bit(false); }, {0xFF0000, 0xFF, 0xFF00, 0xFF000000}, 4},
    };
    for (const auto& c : cases)
    {
        Rig rig;
        // Textures are first made at 16 bits, so each case must also switch a keyframer that is
        // already running to its new format.
        rig.keyframer.SetUse16Bit(true);
        rig.renderer.bytesPerTexel = 2;
        rig.Connect();

        rig.keyframer.SetUse16Bit(false);
        c.configure(rig.keyframer);
        rig.renderer.bytesPerTexel = c.bytes;
        rig.Connect();
        rig.PlayStep(0);
        // The last time is past 95% of the step, so that texture 2 is complete before it is
        // compared.
        for (const float steps : {1.6f, 1.8f, 1.99f})
            rig.Update(steps * Step);
        EXPECT_EQ(rig.renderer.textures[2], rig.Pack(c.masks)) << std::hex << c.masks[0];
    }
}

TEST(CloudKeyframer, SendsBlocksOnlyForTexturesThatTheRendererHas)
{
    Rig rig;
    rig.Connect();
    rig.cloud.SetGrid(64, 16, 8);
    EXPECT_EQ(rig.Update(0.1f * Step), "S012");
    EXPECT_THAT(rig.renderer.size, ElementsAre(64, 16, 8));

    // Without a sky no new state is built, so the changed grid brings neither a resize nor blocks.
    // Time still passes: the textures cycle once for a step forward and twice for one back, with
    // no digit since nothing is filled.
    rig.keyframer.SetSkyInterface(nullptr);
    rig.cloud.SetGrid(64, 32, 8);
    EXPECT_EQ(rig.Update(0.9f * Step), "");
    EXPECT_EQ(rig.renderer.filled, 0u);
    EXPECT_EQ(rig.Update(Step), "C");
    EXPECT_EQ(rig.Update(0.5f * Step), "CC");

    rig.keyframer.SetCloudInterface(nullptr);
    EXPECT_EQ(rig.Update(5 * Step), "");
}

TEST(CloudKeyframer, StreamsItsPropertiesInOrder)
{
    const auto record = [](float cloudiness)
    { return Bytes(0.25f, 0.5f, cloudiness, true, false, true, 3.f, 4.f, true, false, 5.f, 6.f, 7.f); };
    CloudKeyframer keyframer(nullptr, false);
    std::istringstream in(record(1.5f));
    keyframer.StreamInAutoPropertiesDefinition(in);

    std::ostringstream out;
    CloudKeyframer(keyframer).StreamOutAutoPropertiesDefinition(out);
    // A cloudiness of 1.5 is held to 1 on the way in, and the rest comes back byte for byte, here
    // from a copy of the keyframer.
    EXPECT_EQ(out.str(), record(1));
    EXPECT_TRUE(keyframer.GetUse16Bit() && keyframer.GetMake2DTextures() && keyframer.GetUserKeyframes());
    EXPECT_EQ(keyframer.GetWindHeadingDegrees(), 4);

    keyframer.SetUserKeyframes(false);
    // With a start of 0.5 and a step of 0.25, time 1 is (1 - 0.5) / 0.25 = 2 steps on. This share
    // is not held to the range 0 to 1.
    EXPECT_EQ(keyframer.GetInterp(1), 2);
    keyframer.InitializePropertiesDefinition();
    EXPECT_EQ(keyframer.GetCloudiness(), 0.5f);
    EXPECT_EQ(keyframer.GetInterpStepTime(), 0.25f);
}

TEST(CloudKeyframes, RepeatFromDayToDay)
{
    CloudKeyframer keyframer(nullptr, false);
    SetTimes(keyframer, {0.25f, 0.5f, 0.75f});
    // Indices past either end stand for the same keyframes on other days. With three keyframes, -4
    // is keyframe 2 two days earlier: 0.75 - 2 = -1.25.
    for (const auto& [index, time] : {std::pair{-4, -1.25f}, {-3, -0.75f}, {-1, -0.25f}, {2, 0.75f}, {3, 1.25f}})
        EXPECT_EQ(keyframer.GetKeyframeTime(index), time) << index;
    // Times on other days are brought into the day first, so 1.6 and -0.4 both look up 0.6. A time
    // before the first keyframe gives 0, and -1 gives the last.
    for (const auto& [time, index] : {std::pair{0.1f, 0}, {0.5f, 1}, {0.9f, 2}, {1.6f, 1}, {-0.4f, 1}, {-1.f, 2}})
        EXPECT_EQ(keyframer.GetKeyframeAtTime(time), index) << time;

    keyframer.SetDayLoop(false);
    EXPECT_EQ(keyframer.GetKeyframeAtTime(1.6f), 2);
}

TEST(CloudKeyframes, CanBeInsertedDeletedAndSorted)
{
    Rig rig(true);
    CloudKeyframer& keyframer = rig.keyframer;
    SetTimes(keyframer, {0, 0.25f, 0.5f, 0.75f});
    keyframer.SetUserKeyframes(true);
    rig.Connect();
    rig.sky.SetDaytime(0.5625f);
    rig.Update(0.5625f);

    // The time is brought into the day. The new keyframe lies before the current one and shifts
    // its index, yet the pair in use is unchanged and nothing is rebuilt.
    EXPECT_EQ(keyframer.InsertKeyframe(1.125f).time, 0.125f);
    EXPECT_EQ(rig.renderer.TakeCalls(), "");
    EXPECT_EQ(keyframer.GetInterp(0.5625f), 0.25f) << "the step is still the same";

    // Splits the span from 0.5 to 0.75 that is in use, so the textures are rebuilt within this
    // call, without waiting for an update. The share becomes 0.0625 / 0.125 = 0.5.
    keyframer.InsertKeyframe(0.625f);
    EXPECT_EQ(rig.renderer.TakeCalls(), "S012");
    EXPECT_NEAR(keyframer.GetInterpolation(), 0.5f, 1e-5f);

    // There are six keyframes, so -1 and 6 are out of range and change nothing; 2 removes the one
    // at 0.25.
    for (const int index : {-1, 6, 2})
        keyframer.DeleteKeyframe(index);
    EXPECT_THAT(Times(keyframer), ElementsAre(0, 0.125f, 0.5f, 0.625f, 0.75f));

    Load(keyframer, Header(5) + Record(0.3f, 0.1f) + Record(NaN) + Record(0.2f) + Record(0.3f, 0.9f) + Record(0.1f));
    keyframer.SortKeyframes();
    EXPECT_THAT(Times(keyframer), ElementsAre(0.1f, 0.2f, 0.3f, 0.3f, testing::IsNan()));
    // Equal times keep their order, so the record with humidity 0.9 stays behind the one with 0.1.
    // The NaN time goes last.
    EXPECT_EQ(keyframer.GetKeyframe(3).humidity, 0.9f);
}

TEST(CloudKeyframes, MayBeNone)
{
    Rig rig(true);
    SetTimes(rig.keyframer, {});
    rig.keyframer.SetUserKeyframes(true);
    EXPECT_EQ(rig.Connect(), "S012");
    EXPECT_EQ(rig.Update(0.7f), "");
    ExpectSane(rig);
    EXPECT_EQ(rig.keyframer.GetKeyframeAtTime(0.5f), -1);

    rig.keyframer.InsertKeyframe(0.5f);
    rig.Update(0.75f);
    // A lone keyframe is followed by itself a day later, so the span runs from 0.5 to 1.5 and 0.75
    // is a quarter of it.
    EXPECT_EQ(rig.keyframer.GetInterpolation(), 0.25f);
}

TEST(CloudKeyframeFile, HoldsHumidityBeforeWindSpeed)
{
    CloudKeyframer keyframer(nullptr, false);
    const std::string file = Header(2) + Record(0.75f, 0.1f) + Record(0.25f, 0.2f);
    EXPECT_TRUE(Load(keyframer, file));
    // In memory the wind speed comes before the humidity, the reverse of the file. Loading does
    // not sort, so index 1 is the earlier time.
    const Keyframe expected{0.25f, 3, 0.2f, 4, 5, 0.6f, 0.7f, 0.8f};
    EXPECT_EQ(Bytes(keyframer.GetKeyframe(1)), Bytes(expected));

    std::ostringstream saved;
    keyframer.Save(saved);
    EXPECT_EQ(saved.str(), file);
}

TEST(CloudKeyframeFile, IsNotTakenOnTrust)
{
    const std::vector<float> old{0.125f};
    // A wrong file magic leaves both the keyframes and the stream as they were. A false count must
    // not be believed: the load fails, keeping the records that were there. A wrong record magic
    // uses up its four bytes and leaves a keyframe at time 0, and reading goes on with the next
    // record.
    const struct
    {
        const char* what;
        std::string file;
        bool good;
        std::vector<float> times;
    } cases[] = {
        {"another file", Bytes(1u, 1u) + Record(0.5f), true, old},
        {"no keyframes", Header(0), true, {}},
        {"a count and nothing else", Header(0xFFFFFFFF), false, old},
        {"too high a count", Header(0xFFFFFFFF) + Record(0.5f), false, {0.5f}},
        {"a wrong record magic", Header(2) + Bytes(7u) + Record(0.5f), true, {0, 0.5f}},
    };
    for (const auto& c : cases)
    {
        CloudKeyframer keyframer(nullptr, false);
        SetTimes(keyframer, old);
        EXPECT_EQ(Load(keyframer, c.file), c.good) << c.what;
        EXPECT_EQ(Times(keyframer), c.times) << c.what;
    }
}

TEST(CloudKeyframeFile, CutAtAnyLengthLeavesAKeyframerThatRuns)
{
    Rig rig(true);
    rig.cloud.SetGrid(32, 2, 2);
    rig.keyframer.SetUserKeyframes(true);
    rig.Connect();
    std::ostringstream saved;
    rig.keyframer.Save(saved);
    const std::string file = saved.str();
    ASSERT_EQ(file.size(), 332u);

    for (std::size_t length = 0; length < file.size(); ++length)
    {
        SCOPED_TRACE(length);
        // Loads the whole file first, so that each cut starts from the same nine keyframes.
        Load(rig.keyframer, file);
        EXPECT_FALSE(Load(rig.keyframer, file.substr(0, length)));
        // The file is 8 + 9 x 36 = 332 bytes. Up to 8 bytes no record has begun and the old nine
        // stay; after that a record counts from its first byte, so lengths 9 to 44 give one
        // keyframe and 45 gives two.
        EXPECT_EQ(rig.keyframer.GetNumKeyframes(), length <= 8 ? 9 : static_cast<int>(length - 9) / 36 + 1);
        for (const float daytime : {0.2f, 0.9f})
            rig.Update(daytime);
        ExpectSane(rig);
    }
}

TEST(CloudKeyframeFile, WithAnyValuesLeavesAKeyframerThatRunsAndSettles)
{
    // The repeated values make keyframes at equal times more likely, and 1e-40 is too small for a
    // normal float.
    const float values[] = {0, 0, 0.1f, 0.3f, 0.5f, 0.5f, 0.9f, 1, -2.5f, 40, 1e-40f, 9e4f, -3e38f, NaN, Infinity};
    // The fixed seed gives the same files on each run, so a failing trial number can be run again.
    std::mt19937 random(1);
    const auto any = [&] { return values[random() % std::size(values)]; };

    for (int trial = 0; trial < 100; ++trial)
    {
        SCOPED_TRACE(trial);
        const unsigned count = 1 + random() % 4;
        std::string file = Header(count);
        for (unsigned i = 0; i < count * 9; ++i)
            file += i % 9 == 0 ? Bytes(0x10239413u) : Bytes(any());

        Rig rig(true);
        rig.cloud.SetGrid(32, 2, 2);
        rig.keyframer.SetUserKeyframes(true);
        EXPECT_TRUE(Load(rig.keyframer, file));
        rig.Connect();
        for (const float daytime : {0.05f, 0.5f, 0.95f, 0.2f})
        {
            rig.keyframer.Update(daytime);
            rig.Update(daytime);
            ExpectSane(rig);
            // This is the third update at the same time. The first two may still build textures,
            // and their calls have been taken.
            EXPECT_EQ(rig.Update(daytime), "") << "a clock that stands still rebuilds nothing";
        }
    }
}

} // namespace
