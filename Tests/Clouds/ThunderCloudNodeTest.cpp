/*
 * Replays the random draws behind a lightning strike and compares its shape, widths, brightness
 * and cast light with formulas written out in the tests. A strike is first grown, at once by
 * GenerateLightning or in stages by TimeStep, and must then be started before it plays. A new
 * storm draws the same sequence as PlainRandom(1), so the tests have to take their numbers in the
 * same order and quantity, even those they do not use.
 */
#include "Clouds/ThunderCloudNode.h"

#include "Tests/Clouds/CloudFixtures.h"

namespace
{

using namespace orvel::clouds;
using orvel::math::Vector3;
using test::IsNear;
using test::PlainPi;
using test::ToVector;
using test::Triple;

/// A cloud from 2 km to 8 km, in eight layers, that fills everything east of a line.
struct Storm : ThunderCloudNode
{
    explicit Storm(float westernEdge = -1e6f) : edge(westernEdge)
    {
        SetGrid(8, 8, 8);
        Generate();
        SetLightningEnabled(true);
    }

    float GetCloudDensity(const Vector3& p) const override
    {
        return p.x > edge && p.z > 2000 && p.z < 8000 ? 0.75f : 0;
    }

    Triple GetPoint(unsigned branch, unsigned segment) const
    {
        float brightness;
        Triple point;
        GetSegmentVertex(0, branch, segment, brightness, point.data());
        return point;
    }

    Vector3 GetHeading(unsigned branch, unsigned segment) const
    {
        // Segments are 125 long, so the quotient is a unit vector.
        return (ToVector(GetPoint(branch, segment + 1)) - ToVector(GetPoint(branch, segment))) / 125;
    }

    float GetBrightness(unsigned branch, unsigned segment) const
    {
        float brightness, point[3];
        GetSegmentVertex(0, branch, segment, brightness, point);
        return brightness;
    }

    float edge;
};

TEST(ThunderCloudNode, StrikeFollowsItsRandomDraws)
{
    Storm storm;
    storm.SetLightningCentreX(Vector3(100, -200, 0));
    storm.GenerateLightning();
    storm.StartSource(0);

    test::PlainRandom random(1);
    // The bearing runs from 20 to 40 degrees and is measured from the y axis, which is why x takes
    // the sine.
    const float bearing = (random(0, 20) + 20) * PlainPi / 180;
    const float radius = random(30000, 40000);
    Triple point{radius * std::sin(bearing) + 100, radius * std::cos(bearing) - 200, 2750};
    random(); // the glow
    const float width = random(0.8, 1.2);
    float azimuth = random(0, 2 * PlainPi), elevation = -PlainPi / 2;
    unsigned segments = 0;
    // The segment that crosses the ground still counts, since the height is tested at its upper
    // end.
    for (; point[2] >= 0; ++segments)
    {
        ASSERT_LT(segments, storm.GetNumSegments(0, 0));
        EXPECT_THAT(storm.GetPoint(0, segments), IsNear(point, 0.1f));
        azimuth += random(-0.3141, 0.3141);
        // The kinked elevation is blended with 45 percent of straight down. Without a kink, -pi /
        // 2 therefore stays -pi / 2.
        elevation = 0.55f * (elevation + random(-1.2564, 1.2564)) - 0.45f * PlainPi / 2;
        point = {point[0] + 125 * std::cos(azimuth) * std::cos(elevation),
                 point[1] + 125 * std::sin(azimuth) * std::cos(elevation), point[2] + 125 * std::sin(elevation)};
    }
    EXPECT_EQ(storm.GetNumSegments(0, 0), segments);
    EXPECT_FLOAT_EQ(storm.GetBranchWidth(0, 0), width);

    // The first branch: Rodrigues' formula turns the heading of its fork about the two axes.
    random(); // the trunk's number of children
    // The result lies between 1 and segments - 2, and the power favours forks near the top: a draw
    // of 0.25 gives 0.125 of the range.
    const unsigned fork = static_cast<unsigned>(std::pow(random(), 1.5) * (segments - 2)) + 1;
    // The axis k must have unit length, hence the call to Unit below. Here ^ is the cross product
    // and * between vectors the dot product.
    const auto turn = [](const Vector3& v, const Vector3& k, float angle)
    { return std::cos(angle) * v + std::sin(angle) * (k ^ v) + (1 - std::cos(angle)) * (k * v) * k; };
    const Vector3 heading = storm.GetHeading(0, fork);
    Vector3 axis = Vector3(1, 0, 0) ^ heading;
    axis.Unit();
    // The branch leans away from its parent by 15 to 45 degrees, then swings round the parent's
    // heading by up to 90 degrees either way.
    const Vector3 tilted = turn(heading, axis, 0.5235f + random(-0.26175, 0.26175));
    const Vector3 spun = turn(tilted, heading, random(-PlainPi / 2, PlainPi / 2));
    random(); // thrown away
    azimuth = std::atan2(spun.y, spun.x) + random(-0.3141, 0.3141);
    // This is the trunk's blend with the branch's own elevation e as its aim: 0.55 * (e + kink) +
    // 0.45 * e = e + 0.55 * kink.
    elevation = std::asin(spun.z) + 0.55f * random(-1.2564, 1.2564);

    EXPECT_THAT(storm.GetPoint(1, 0), IsNear(storm.GetPoint(0, fork), 0));
    EXPECT_THAT(
        test::ToTriple(storm.GetHeading(1, 0)),
        IsNear({std::cos(azimuth) * std::cos(elevation), std::sin(azimuth) * std::cos(elevation), std::sin(elevation)},
               0.001f));
    // Width shrinks by 0.7 with each generation, so 0.49 marks branch 2 as a child of branch 1.
    EXPECT_FLOAT_EQ(storm.GetBranchWidth(0, 1), 0.7f * width);
    EXPECT_FLOAT_EQ(storm.GetBranchWidth(0, 2), 0.49f * width);
    EXPECT_LE(storm.GetNumSegments(0, 1), 0.8 * (segments - 1));

    Triple direction;
    // The direction at a vertex is the mean of the segments that meet there, here 2 and 3.
    storm.GetSegmentVertexDirection(0, 0, 3, direction.data());
    EXPECT_THAT(direction, IsNear(test::ToTriple((storm.GetHeading(0, 2) + storm.GetHeading(0, 3)) / 2), 0.001f));
}

TEST(ThunderCloudNode, GrowsPlaysAndRecyclesStrikes)
{
    Storm storm;
    storm.SetLightningEnabled(false);
    storm.TimeStep(0.05f);
    EXPECT_EQ(storm.GetNumLightSources(), 0u);

    storm.SetLightningEnabled(true);
    storm.TimeStep(0.05f);
    // Source 0 is still growing and source 7 does not exist, so both calls must be ignored.
    storm.StartSource(0);
    storm.StartSource(7);
    EXPECT_EQ(storm.GetNumLightSources(), 1u);
    EXPECT_FALSE(storm.CanStartSource(0) || storm.GetSourceStarted(0) || storm.GetSourceStarted(7));

    // A smaller limit applies at once, and a copy goes on from the same stage.
    storm.SetMaxBranches(9);
    Storm copy(storm);
    for (int i = 0; i < 200; ++i)
        copy.TimeStep(0.05f);
    EXPECT_EQ(copy.GetNumLightSources(), 4u);
    EXPECT_FALSE(copy.UpdateLightning());
    EXPECT_TRUE(copy.CanStartSource(0) && copy.CanStartSource(3));
    EXPECT_EQ(copy.GetNumBranches(0), 0u);
    EXPECT_EQ(copy.GetLightSourceBrightness(0), 0);

    copy.StartSource(0);
    EXPECT_EQ(copy.GetNumBranches(0), 9u);
    const Triple firstStart = copy.GetPoint(0, 0);
    int steps = 0;
    for (; copy.GetNumBranches(0) != 0 && steps < 100; ++steps)
    {
        // Progress runs at twice the clock: 0.05 s adds 0.1.
        EXPECT_NEAR(copy.GetLightSourceProgress(0), 0.1f * steps, 1e-4f);
        copy.TimeStep(0.05f);
    }
    EXPECT_THAT(steps, testing::AllOf(testing::Gt(5), testing::Lt(50))); // twice a decay of 0.25 to 2, and the drawing

    // The finished strike's slot is filled anew instead of a fifth source being added.
    copy.GenerateLightning();
    EXPECT_EQ(copy.GetNumLightSources(), 4u);
    EXPECT_TRUE(copy.CanStartSource(0));
    EXPECT_NE(copy.GetPoint(0, 0), firstStart);
}

TEST(ThunderCloudNode, StrikesWhereTheWindHasMovedTheCloud)
{
    // The zone lies 10 km to 26 km east of the origin, and the cloud begins at 50 km.
    for (const auto& [wind, strikes] : {std::pair(0.0f, false), {60000, false}, {-60000, true}})
    {
        // The zone follows from the draws: 30000 * sin 20 is about 10.3 km and 40000 * sin 40
        // about 25.7 km. An offset of -60000 moves the cloud's edge from 50 km to -10 km and so
        // covers it; +60000 would do so only if the sign were reversed.
        Storm storm(50000);
        storm.SetWindOffset(Vector3(wind, 0, 0));
        storm.GenerateLightning();
        EXPECT_EQ(storm.GetNumLightSources(), 1u);
        EXPECT_EQ(storm.CanStartSource(0), strikes) << wind;
    }
}

TEST(ThunderCloudNode, CloudThatTheWindHasMovedHidesTheSegmentsInIt)
{
    // With the widest kinks some branches climb into the cloud. Nothing but their brightness may differ.
    Storm everywhere, moved(50000);
    // The edge moves to -30 km, west of the strike zone, so both storms grow the same strike.
    moved.SetWindOffset(Vector3(-80000, 0, 0));
    for (Storm* storm : {&everywhere, &moved})
    {
        storm->SetStraighten(0);
        storm->GenerateLightning();
        storm->StartSource(0);
        storm->TimeStep(0.001f);
    }

    int hidden = 0;
    // Inside the cloud a segment shows a quarter of its brightness. Dividing by 0.25 recovers the
    // clear value if this vertex happens to be in it.
    const float clear = everywhere.GetBrightness(0, 1) / (everywhere.GetPoint(0, 1)[2] > 2750 ? 0.25f : 1);
    for (unsigned branch = 0; branch < moved.GetNumBranches(0); ++branch)
        for (unsigned segment = 1; segment < moved.GetNumSegments(0, branch); ++segment)
        {
            const float z = moved.GetPoint(branch, segment)[2];
            const bool inCloud = z > 2750 && z < 8000;
            hidden += inCloud;
            ASSERT_FLOAT_EQ(moved.GetBrightness(branch, segment), inCloud ? clear / 4 : clear);
        }
    // Without a hidden segment the loop would have proved nothing about the cloud.
    EXPECT_GT(hidden, 0);
}

TEST(ThunderCloudNode, StraightTrunkGlowsFlashesAndCastsLight)
{
    // From 2700 m, the 22nd segment ends below the ground.
    Storm storm;
    storm.SetCloudBaseZ(1950);
    storm.SetKinkAngle(0);
    storm.SetMaxBranches(1);
    storm.SetExtinction(0.01f);
    storm.GenerateLightning();
    storm.StartSource(0);
    ASSERT_EQ(storm.GetNumSegments(0, 0), 22u);

    test::PlainRandom random(1);
    // The count must match exactly, because the decay is the very next draw.
    const std::vector<float> draws = random.Draw(5 + 2 * 22 + 1 + 3); // seeding, segments, children, a refused branch
    const double glowTime = (0.02 + 0.005) * (1.5 + draws[2]), width = 0.8 + 0.4 * draws[3], drawTime = 0.21;
    const double decay = random(-0.875, 0.875) + 1.125;
    orvel::math::Noise1D flicker;
    flicker.Setup(4, 1, 3, 0.5f);

    for (int step = 1; step <= 25; ++step)
    {
        storm.TimeStep(0.01f);
        // The flash takes 0.01 of progress per segment, so it reaches segment 10 at 0.1. The glow
        // then peaks at 1 when age is 1.
        const double p = 0.02 * step, age = (p - 0.1) / glowTime;
        const double leader = 0.7 * std::min(std::exp(-2 * p), p / drawTime);
        const double fading = std::exp(-std::pow((p - drawTime) / decay, 2));
        // The flash begins only once the strike is fully drawn, and the flicker may not push it
        // below 0.
        const double flash = p > drawTime ? std::max(0.0, fading - flicker.PerlinNoise1D(static_cast<float>(p))) : 0;
        const double glow = age > 0 ? age * std::exp(1 - age) : 0;
        EXPECT_NEAR(storm.GetBrightness(0, 10), leader + width * (glow + flash), 0.001) << p;

        double pulses = 0;
        // Every fifth segment is sampled, at 0.05 of progress apart, and stands for five of the
        // 22.
        for (const double time : {0.0, 0.05, 0.1, 0.15, 0.2})
            pulses += std::exp(-std::pow((p - time) / glowTime, 2));
        EXPECT_NEAR(storm.GetLightSourceBrightness(0), std::min(1.0, 5 * pulses / 22 + flash + leader), 0.001) << p;
    }

    const Triple top = storm.GetPoint(0, 0);
    for (const float z : {1000.0f, 3000.0f})
    {
        double light = 0;
        // Every other segment lights the point, which is 5000 away horizontally (3000 and 4000).
        for (int segment = 0; segment < 22; segment += 2)
            light += 600 * 600 / (5000 * 5000 + std::pow(top[2] - 125 * segment - z, 2));
        // Only the height above the cloud base dims the light: 0 at z 1000, but 1050 at z 3000, a
        // factor of about 0.43.
        light *= std::exp(-std::max(0.0f, z - 1950) * 0.01 / 12.566371);
        EXPECT_NEAR(storm.GetLightAt(0, Triple{top[0] + 3000, top[1] - 4000, z}.data()), light, 1e-4) << z;
    }
    // At a vertex the distance is 0, and the light must be capped at 1.
    EXPECT_EQ(storm.GetLightAt(0, storm.GetPoint(0, 20).data()), 1);
}

} // namespace
