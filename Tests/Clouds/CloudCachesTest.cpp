// Lighting and packing take densities by the line, from tables and a cache. None may outlive what it was made from.
#include "Clouds/ThunderCloudNode.h"
#include "Tests/Clouds/CloudFixtures.h"

namespace
{

using namespace orvel::clouds;
using test::AreWithinOne;
using test::CloudRig;
using test::PackVolume;
using test::PlainCloud;
using test::ToVector;

// Leaves 0, 0.5 and 1 in place and bends what lies between: 0.25 becomes 0.0625 * 2.5 = 0.15625.
// The rig passes itself as the filter, so swapping this in changes the results while the node
// still holds the same pointer.
float Rough(float value)
{
    return value * value * (3 - 2 * value);
}

float Patchy(float x, float y, float)
{
    return 0.9f + 0.3f * x * y;
}

/// A derived class, for which the node asks cell by cell.
struct Uncached : FastCloudNode
{
};

// The rig is not reset between entries, so the changes pile up: the seed is tried with the new
// time still in force. The expected cloud is built from the same rig and follows along.
TEST(CloudCaches, NextLightingFollowsEverySettingThatShapesTheCloud)
{
    const std::pair<const char*, void (*)(CloudRig&)> changes[] = {
        {"time", [](CloudRig& r) { r.time = 0.3f; }},
        {"seed", [](CloudRig& r) { r.seed = 5; }},
        {"resolution", [](CloudRig& r) { r.resolution = 8; }},
        {"octaves", [](CloudRig& r) { r.octaves = 2; }},
        {"persistence", [](CloudRig& r) { r.persistence = 0.9f; }},
        {"humidity", [](CloudRig& r) { r.humidity = 0.7f; }},
        {"diffusivity", [](CloudRig& r) { r.diffusivity = 0.2f; }},
        {"grid", [](CloudRig& r) { r.grid[2] = 16; }},
        {"what the same filter does", [](CloudRig& r) { r.filter = Rough; }},
        {"what the same callback gives", [](CloudRig& r) { r.multiplier = Patchy; }},
    };
    CloudRig rig;
    ThunderCloudNode node;
    rig.ApplyAndLight(node);
    for (const auto& [name, change] : changes)
    {
        node.StartMarching();
        node.UpdatePartial(0.7f); // a lighting that is given up with its cache full

        change(rig);
        rig.ApplyAndLight(node);
        EXPECT_TRUE(AreWithinOne(PackVolume(node), PlainCloud(rig).PackVolume())) << name;
    }
}

TEST(CloudCaches, ChangeInTheMiddleOfALightingReachesTheRemainingRays)
{
    // Static, because a lambda must capture nothing to become a function pointer, and so can only
    // use a variable of static duration here.
    static CloudRig other;
    other.filter = Rough;
    other.multiplier = Patchy;
    const std::pair<const char*, void (*)(FastCloudNode&)> changes[] = {
        {"time", [](FastCloudNode& n) { n.SetDaytime(0.3f); }},
        {"humidity", [](FastCloudNode& n) { n.SetHumidity(0.7f); }},
        {"diffusivity", [](FastCloudNode& n) { n.SetDiffusivity(0.2f); }},
        {"extinction", [](FastCloudNode& n) { n.SetExtinction(0); }}, // the secondary light keeps the old one
        {"octaves", [](FastCloudNode& n) { n.SetNoiseOctaves(1); }},
        {"noise set up anew", [](FastCloudNode& n) { n.GetNoiseInterface()->Setup(4, 9, 3, 0.5f); }},
        {"cache grid", [](FastCloudNode& n) { n.GetNoiseInterface()->SetCacheGrid(20, 20, 5); }},
        {"filter", [](FastCloudNode& n) { n.GetNoiseInterface()->SetFilter(&other); }},
        {"callback", [](FastCloudNode& n) { n.SetHumidityCallback(&other); }},
    };
    for (const auto& entry : changes)
    {
        // Each entry has its own rig, so no change carries over to the next. It is declared before
        // both nodes, which take it as filter and callback, and outlives them.
        CloudRig rig;
        // Both kinds of node take the change at the same fraction, so the rays already lit keep
        // the old setting in both. A cache that missed the change would make only the first node
        // differ.
        const auto lightWithChange = [&](FastCloudNode&& node)
        {
            rig.Apply(node);
            node.UpdatePartial(0.6f);
            entry.second(node);
            EXPECT_FALSE(node.UpdatePartial(1));
            return PackVolume(node);
        };
        EXPECT_TRUE(AreWithinOne(lightWithChange(FastCloudNode()), lightWithChange(Uncached()))) << entry.first;
    }
}

TEST(CloudCaches, DerivedClassKeepsItsOwnDensityAndNoise)
{
    struct Clear : ThunderCloudNode
    {
        float GetCloud(unsigned, unsigned, unsigned) const override { return 0; }
    };
    struct Silence : TimedNoise3D
    {
        float PerlinNoise3D(float, float, float) const override { return 0; }
    };

    CloudRig rig;
    Clear derived;
    rig.ApplyAndLight(derived);

    Silence silence;
    silence.SetCacheGrid(32, 32, 8);
    FastCloudNode withOtherNoise;
    rig.Apply(withOtherNoise);
    withOtherNoise.Init(nullptr, nullptr, nullptr, &silence, 0, 0, 0);
    // Lighting follows Init, so that it is made from the noise just put in.
    withOtherNoise.ReLight(ToVector(rig.light));

    // Both nodes have taken their settings by now, so this alters only the expected volume.
    rig.humidity = 0;
    const test::TexelBytes clearSky = PlainCloud(rig).PackVolume();
    EXPECT_TRUE(AreWithinOne(PackVolume(derived), clearSky));
    EXPECT_TRUE(AreWithinOne(PackVolume(withOtherNoise), clearSky));
}

} // namespace
