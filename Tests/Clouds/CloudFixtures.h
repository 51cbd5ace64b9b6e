#pragma once

#include "Clouds/FastCloudNode.h"
#include "Clouds/TextureGenerator.h"
#include "Tests/Clouds/PlainCloud.h"

#include <gmock/gmock.h>

#include <string>

namespace test
{

using TexelBytes = std::vector<std::uint8_t>;

/// A distance brought within half a repeat of 0, as the offsets of a cloud that repeats compare.
inline double WithinARepeat(double distance, double repeat)
{
    return distance - repeat * std::round(distance / repeat);
}

inline orvel::math::Vector3 ToVector(const Triple& triple)
{
    return orvel::math::Vector3(triple.data());
}

inline Triple ToTriple(const orvel::math::Vector3& vector)
{
    return {vector.x, vector.y, vector.z};
}

inline auto IsNear(const Triple& expected, float tolerance)
{
    return testing::Pointwise(testing::FloatNear(tolerance), expected);
}

/// Settings that also serve a node as its filter and its humidity callback.
struct CloudRig final : CloudSettings, orvel::math::NoiseFilter, orvel::clouds::HumidityCallbackInterface
{
    float Filter(float value) override { return filter(value); }
    float GetHumidityMultiplier(float x, float y, float z) override { return multiplier(x, y, z); }

    /// Leaves the node generated, at the time of the settings, and with its lighting pending.
    void Apply(orvel::clouds::FastCloudNode& node)
    {
        node.SetGrid(grid[0], grid[1], grid[2]);
        node.SetCloudWidth(size[0]);
        node.SetCloudLength(size[1]);
        node.SetCloudHeight(size[2]);
        node.SetCloudBaseZ(baseZ);
        node.SetWrap(wrap);
        node.SetRandomSeed(seed);
        node.SetNoiseResolution(resolution);
        node.SetNoiseOctaves(octaves);
        node.SetNoisePersistence(persistence);
        node.SetDaytime(time);
        node.SetHumidity(humidity);
        node.InitDiffusivity(diffusivity);
        node.SetExtinction(extinction);
        node.SetSelfShadowScale(selfShadowScale);
        node.SetLightExtend(lightExtend);
        node.SetOpticalDensity(opticalDensity);
        node.SetSeparateSecondaryLight(separate);
        node.SetLightResponse(lightResponse);
        node.SetSecondaryLightResponse(secondaryResponse);
        node.SetMinimumLightElevationDegrees(-90);
        node.SetHumidityCallback(this);
        node.Generate();
        node.GetNoiseInterface()->SetFilter(this);
        node.SetLightDirection(ToVector(light));
        node.UpdatePartial(0);
    }

    void ApplyAndLight(orvel::clouds::FastCloudNode& node)
    {
        Apply(node);
        ASSERT_TRUE(node.ReLight(ToVector(light)));
    }
};

inline void SetDefaultLayout()
{
    orvel::clouds::TextureGenerator::SetBits(0x00FF0000, 0x000000FF, 0x0000FF00, 0xFF000000, 4, false);
}

/// The volume texture in the default layout, packed in blocks that begin and end anywhere in a row.
inline TexelBytes PackVolume(orvel::clouds::CloudInterface& cloud, unsigned blockSize = 1001)
{
    const unsigned texels = cloud.GetGridWidth() * cloud.GetGridLength() * cloud.GetGridHeight();
    TexelBytes bytes(4 * texels);
    SetDefaultLayout();
    for (unsigned first = 0; first < texels; first += blockSize)
        orvel::clouds::TextureGenerator::PartialCloudTextureFill(&cloud, first, blockSize, bytes.data(), false, 0,
                                                                 false);
    return bytes;
}

/// Whether no byte is further from its counterpart than rounding can take it.
inline testing::AssertionResult AreWithinOne(const TexelBytes& actual, const TexelBytes& expected)
{
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << actual.size() << " bytes, not " << expected.size();
    for (std::size_t i = 0; i < actual.size(); ++i)
        if (std::abs(actual[i] - expected[i]) > 1)
            return testing::AssertionFailure()
                   << "byte " << i % 4 << " of texel " << i / 4 << " is " << +actual[i] << ", not " << +expected[i];
    return testing::AssertionSuccess();
}

/// Writes down what it is told, and cancels once it has heard of a number of fractions.
struct ProgressLog final : orvel::graph::standardnodes::ShowProgressInterface
{
    void StartProgress(orvel::graph::meta::Node*, const char* task) override { text += std::string("[") + task; }
    void SetProgress(orvel::graph::meta::Node*, float fraction) override { fractions.push_back(fraction); }
    void EndProgress(orvel::graph::meta::Node*) override { text += "]"; }
    bool CancelRequested(orvel::graph::meta::Node*) override { return fractions.size() >= cancelAt; }

    std::string text;
    std::vector<float> fractions;
    std::size_t cancelAt = SIZE_MAX;
};

} // namespace test
