/*
 * Checks one-, two- and three-dimensional noise against a slow second calculation in double
 * precision. Draws rebuilds the lattice values that a seed should give, and PlainNoise sums them
 * over cell corners and octaves. The first test compares both over several points, with and
 * without a filter. Later tests mostly read single lattice entries, where interpolation drops out,
 * to check wrapping, mixing, table reuse and copying.
 */
#include "Math/Noise1D.h"
#include "Math/Noise2D.h"
#include "Math/Noise3D.h"
#include "Tests/Support/CountingMemory.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

using namespace orvel::math;

// The engine yields 1 to 2147483646, so draws start at 0 and stay below 1. A longer list begins
// with the same numbers as a shorter one of that seed, which lets one list of 125 serve all three
// dimensions.
std::vector<double> Draws(unsigned seed, unsigned count)
{
    std::minstd_rand engine(seed);
    std::vector<double> draws(count);
    for (double& draw : draws)
        draw = (engine() - 1) / 2147483648.0;
    return draws;
}

struct Square final : NoiseFilter
{
    float Filter(float value) override { return value * value; }
};

constexpr unsigned Frequency = 5;
constexpr int Seed = 77;
constexpr int Octaves = 3;
constexpr float Persistence = 0.7f;

/// Noise of any dimension, as a weighted sum over the corners of a cell.
double PlainNoise(const std::vector<double>& point, bool squared)
{
    const std::vector<double> lattice = Draws(Seed, Frequency * Frequency * Frequency);
    double sum = 0, total = 0;
    for (int octave = 0; octave < Octaves; ++octave)
    {
        double value = 0;
        for (unsigned corner = 0; corner < 1u << point.size(); ++corner)
        {
            double weight = 1;
            unsigned index = 0;
            // Going from the last axis down makes x vary fastest: at frequency 5, corner (1, 2, 3)
            // has index (3 * 5 + 2) * 5 + 1 = 86.
            for (auto axis = point.size(); axis-- > 0;)
            {
                double cell = 0;
                // Each octave doubles the cells per unit, while the lattice still repeats after
                // Frequency entries. modf truncates towards zero, so -0.33 becomes -1.65, with
                // cell -1 and fraction -0.65.
                const double fraction = std::modf(point[axis] * Frequency * (1 << octave), &cell);
                const double share = point.size() == 3 ? fraction : (1 - std::cos(fraction * M_PI)) / 2;
                const unsigned far = corner >> axis & 1;
                weight *= far ? share : 1 - share;
                // The cast goes through int because converting a negative double straight to
                // unsigned is undefined. The unsigned remainder decides what negative cells read:
                // -1 becomes 4294967295, which leaves 0 when divided by 5.
                index = index * Frequency + (static_cast<unsigned>(static_cast<int>(cell)) + far) % Frequency;
            }
            value += weight * lattice[index];
        }
        sum += std::pow(Persistence, octave) * (squared ? value * value : value);
        total += std::pow(Persistence, octave);
    }
    return sum / total;
}

TEST(Noise, EachDimensionIsTheFilteredSumOfItsOctaves)
{
    Noise1D line;
    Noise2D plane;
    Noise3D volume;
    line.Setup(Frequency, Seed, Octaves, Persistence);
    plane.Setup(Frequency, Seed, Octaves, Persistence);
    volume.Setup(Frequency, Seed, Octaves, Persistence);
    EXPECT_TRUE(line.GetNoiseFrequency() == Frequency && volume.GetNoiseFrequency() == Frequency);

    Square square;
    const float points[][3] = {{0, 0, 0}, {0.13f, 0.52f, 0.98f}, {1.77f, 0.31f, 2.04f}, {-0.33f, 0.67f, -1.21f}};
    for (NoiseFilter* filter : std::initializer_list<NoiseFilter*>{&square, nullptr})
    {
        line.SetFilter(filter);
        plane.SetFilter(filter);
        volume.SetFilter(filter);
        for (const auto& [x, y, z] : points)
        {
            EXPECT_NEAR(line.PerlinNoise1D(x), PlainNoise({x}, filter), 1e-5) << x;
            EXPECT_NEAR(plane.PerlinNoise2D(x, y), PlainNoise({x, y}, filter), 1e-5) << x;
            EXPECT_NEAR(volume.PerlinNoise3D(x, y, z), PlainNoise({x, y, z}, filter), 1e-5) << x;
        }
    }
}

TEST(Noise, GridCellsGoThroughTheFloatFormOfADerivedClass)
{
    struct Probe : Noise3D
    {
        float PerlinNoise3D(float x, float y, float z) const override { return x + 10 * y + 100 * z; }
    } probe;
    // The override in Probe hides the integer form, so the call needs the base reference. The grid
    // turns the cell into -2 / 8, 3 / 4 and 1 / 2.
    NoiseInterface& noise = probe;
    noise.SetCacheGrid(8, 4, 2);
    EXPECT_EQ(noise.PerlinNoise3D(-2, 3, 1), -0.25f + 7.5f + 50);
}

TEST(Noise, ADerivedClassReadsTheRepeatingLattice)
{
    struct Open : Noise3D
    {
        using Noise3D::noise3;
    } noise;
    noise.Setup(4, Seed, 1, 0.5f);
    const int point[] = {-1, 6, 1};
    EXPECT_FLOAT_EQ(noise.noise3(point), Draws(Seed, 64)[3 + 2 * 4 + 1 * 16]);
}

TEST(Noise, IsZeroInADimensionThatItLacks)
{
    const Noise2D plane;
    const Noise3D volume;
    EXPECT_EQ(plane.PerlinNoise3D(1, 2, 3) + plane.PerlinNoise3D(0.1f, 0.2f, 0.3f), 0);
    EXPECT_EQ(volume.PerlinNoise2D(1, 2) + volume.PerlinNoise2D(0.1f, 0.2f), 0);
}

TEST(Noise, LatticePointsOfThePlaneHalveTheirCoordinatesWithEachOctave)
{
    Noise2D noise;
    noise.Setup(8, Seed, 3, 0.5f);
    const std::vector<double> lattice = Draws(Seed, 64);
    // (13, 6) wraps to (5, 6) at frequency 8. Halving gives (6, 3) and then (3, 1), with weights
    // 1, 2 and 4 that add up to 7.
    EXPECT_NEAR(noise.PerlinNoise2D(13, 6), (lattice[6 * 8 + 5] + 2 * lattice[3 * 8 + 6] + 4 * lattice[8 + 3]) / 7,
                1e-6);
}

TEST(Noise, MixBlendsLatticesOfOneFrequencyAndAdoptsAnother)
{
    Noise2D noise, same, larger;
    noise.Setup(4, 1, 5, 0.5f);
    same.Setup(4, 2, 1, 0.5f);
    larger.Setup(8, 3, 1, 0.5f);

    noise.Mix(0.25f, same);
    // The first noise had five octaves, yet a single term for (3, 3) is expected, so the mix also
    // takes over the other's octave count.
    EXPECT_NEAR(noise.PerlinNoise2D(3, 3), 0.75 * Draws(1, 16)[15] + 0.25 * Draws(2, 16)[15], 1e-6);
    noise.Mix(0.25f, larger);
    EXPECT_EQ(noise.GetNoiseFrequency(), 8);
    EXPECT_NEAR(noise.PerlinNoise2D(7, 7), Draws(3, 64)[63], 1e-6);
}

TEST(Noise, OnlyTheVolumeKeepsALargerTable)
{
    Noise1D line;
    Noise2D plane;
    Noise3D volume;
    // The larger frequency comes first, so the second Setup needs less than is already held. The
    // volume keeps 16 * 16 * 16 floats but lays out its new lattice by 8.
    for (const unsigned frequency : {16, 8})
    {
        line.Setup(frequency, Seed, 1, 0.5f);
        plane.Setup(frequency, Seed, 1, 0.5f);
        volume.Setup(frequency, Seed, 1, 0.5f);
    }
    EXPECT_EQ(line.GetMemoryUsage(), 8 * 4 + 12u);
    EXPECT_EQ(plane.GetMemoryUsage(), 64 * 4 + 12u);
    EXPECT_EQ(volume.GetMemoryUsage(), 4096 * 4 + 12u);
    EXPECT_FLOAT_EQ(volume.PerlinNoise3D(0.125f, 0.25f, 0.375f), Draws(Seed, 512)[1 + 2 * 8 + 3 * 64]);
}

TEST(Noise, ACopyOwnsItsTableAndGenerator)
{
    test::CountingMemory memory;
    auto source = std::make_unique<Noise3D>(&memory);
    source->Setup(Frequency, Seed, Octaves, Persistence);
    EXPECT_EQ(memory.GetLiveBlocks(), 2u);

    const Noise3D copy = *source;
    Noise3D assigned;
    assigned = *source;
    source.reset();
    // The copy draws on the source's memory, so its two blocks remain after the source has freed
    // its own. The assigned noise was built without that memory and is not counted.
    EXPECT_EQ(memory.GetLiveBlocks(), 2u);
    EXPECT_NEAR(copy.PerlinNoise3D(0.3f, 0.5f, 0.7f), PlainNoise({0.3, 0.5, 0.7}, false), 1e-5);
    EXPECT_EQ(assigned.PerlinNoise3D(0.3f, 0.5f, 0.7f), copy.PerlinNoise3D(0.3f, 0.5f, 0.7f));
}

} // namespace
