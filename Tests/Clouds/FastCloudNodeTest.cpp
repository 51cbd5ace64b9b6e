/*
 * Checks the noise and densities of FastCloudNode and how its updates spread over several calls.
 * The first tests pin the noise lattice and the step from noise to density with values simple
 * enough to work out by hand. The later ones change a lit node, drive UpdatePartial, and compare
 * the outcome with a PlainCloud built from a rig that received the same changes.
 */
#include "Tests/Clouds/CloudFixtures.h"

namespace
{

using namespace orvel::clouds;
using orvel::math::Vector3;
using test::AreWithinOne;
using test::CloudRig;
using test::PackVolume;
using test::PlainCloud;

TEST(TimedNoise3D, LatticeSwingsWithTimeBelowTheCeiling)
{
    struct Open : TimedNoise3D
    {
        using TimedNoise3D::cnoise3;
        using TimedNoise3D::cvalue_at;
    } noise;
    noise.Setup(4, 1, 1, 0.5f);
    noise.SetCacheGrid(8, 8, 8);

    // The first draw from seed 1 is 0.00002, so the first point has next to no phase.
    EXPECT_NEAR(noise.cvalue_at(0, 0, 0, 0.25f, 1), 1, 1e-6f);
    // Coordinates repeat every four points, so (4, -4, 4) is the first point again. Its wave is
    // 0.5 + 0.5 * sin(2 pi * time), which is 1 at 0.25 and 0 at 0.75.
    EXPECT_NEAR(noise.cvalue_at(4, -4, 4, 0.75f, 5), 0, 1e-6f);
    // The wave alone would give 1 here, so the 0 comes from the ceiling of 4.
    EXPECT_EQ(noise.cvalue_at(0, 0, 4, 0.25f, 4), 0);
    EXPECT_EQ(noise.cvalue_at(0, 0, -4, 0.25f, 4), 0);
    const float upwards[] = {0, 0, 0.25f};
    EXPECT_NEAR(noise.cnoise3(upwards, 0.25f, 1), 0.75f, 1e-6f);

    noise.SetTime(0.25f);
    // Four lattice points over eight cells put cell 1 halfway between point 0, worth 1, and point
    // 1, cut to 0 by the ceiling.
    EXPECT_NEAR(noise.PerlinNoise3D(0, 0, 1), 0.5f, 1e-6f);
    noise.SetInitialGridHeight(4.5f);
    // Cell 8 falls on point 4, a repeat of point 0, and shows its 1 only when the ceiling lies
    // higher.
    EXPECT_NEAR(noise.PerlinNoise3D(0, 0, 8), 1, 1e-6f);
}

TEST(FastCloudNode, DensityRisesOverTheDiffusivityBand)
{
    CloudRig rig;
    rig.grid = {8, 8, 2};
    FastCloudNode node;
    rig.Apply(node);
    // Humidity 0.5 starts the band at 0.5 and diffusivity makes it 0.01 wide, so noise of 0.505
    // gives (0.505 - 0.5) / 0.01 = 0.5.
    for (const auto& [noise, density] : {std::pair(0.6f, 1.0f), {0.505f, 0.5f}, {0.4f, 0}})
    {
        // The node was set up before this change and must still follow it, so the rig has to
        // outlive the node's use of the filter.
        rig.filter = [level = noise](float) { return level; };
        EXPECT_NEAR(node.GetCloud(3, 4, 0), density, 1e-4f);
        EXPECT_NEAR(node.GetCloud(3, 4, 1), density, 1e-4f);
        EXPECT_EQ(node.GetCloudDensity(Vector3(0, 0, 10000)), 0);
    }
}

TEST(FastCloudNode, UpdateWithNothingPendingMovesOnlyTheNoise)
{
    CloudRig rig;
    FastCloudNode node;
    rig.ApplyAndLight(node);
    node.SetHumidity(0.9f);
    // Clearing both flags after the new humidity keeps it from taking effect: the rig stays at 0.5
    // and must still match.
    node.SetRecalculate(false);
    node.SetRelight(false);
    node.SetDaytime(0.8f);

    // The noise time is the daytime over the period, 0.8 / 4 = 0.2. A period of 0 stops the clock
    // at 0 instead of dividing.
    for (const auto& [period, time] : {std::pair(4.0f, 0.2f), {0, 0}})
    {
        node.SetNoisePeriod(period);
        EXPECT_FALSE(node.UpdatePartial(0.5f));
        rig.time = time;
        const PlainCloud plain(rig);
        for (int x = 0; x < 32; ++x)
            for (int y = 0; y < 32; ++y)
                ASSERT_NEAR(node.GetCloud(x, y, 2), plain.GetDensity(x, y, 2), 0.001f) << period;
    }
}

TEST(FastCloudNode, FinishedUpdateLeavesANewStateThatPacks)
{
    using Cloud = FastCloudNode;
    void (*const changes[])(Cloud&, CloudRig&) = {
        [](Cloud& c, CloudRig& r) { c.SetHumidity(r.humidity = 0.8f), c.SetDaytime(r.time = 0.3f); },
        [](Cloud& c, CloudRig& r) { c.SetRandomSeed(r.seed = 9); },
        [](Cloud& c, CloudRig& r) { c.UpdatePartial(0.7f), c.SetCloudHeight(r.size[2] = 800); },
    };
    CloudRig rig;
    rig.grid = {32, 32, 2};
    rig.diffusivity = 0.5f;
    Cloud node;
    rig.ApplyAndLight(node);

    test::TexelBytes bytes(4 * 32 * 32);
    test::SetDefaultLayout();
    // Changes pile up in both node and rig, so the second still has the humidity and time of the
    // first. The third arrives in the middle of an update.
    for (const auto& change : changes)
    {
        SCOPED_TRACE(&change - changes);
        node.StartMarching();
        change(node, rig);
        EXPECT_TRUE(node.UpdatePartial(0.8f));
        // An update that is still under way must refuse to pack.
        EXPECT_FALSE(TextureGenerator::Make2DCloudTexture(&node, bytes.data()));
        EXPECT_FALSE(node.UpdatePartial(1));
        EXPECT_TRUE(TextureGenerator::Make2DCloudTexture(&node, bytes.data()));
        EXPECT_TRUE(AreWithinOne(bytes, PlainCloud(rig).PackLayer()));
    }
    EXPECT_EQ(node.GetGenerationNumber(), 1);
}

} // namespace
