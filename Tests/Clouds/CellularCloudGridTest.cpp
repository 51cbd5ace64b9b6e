/*
 * Checks the grid of cell bits beneath the cellular clouds: how sizes are limited, how cells are
 * seeded and read, how noise becomes masks, and how a grid is saved and loaded. The tests work
 * through a CellularCloudNode and name CellularCloudGrid explicitly where the node's own records
 * must stay out of the stream. Most expected values follow from 32 cells sharing one word.
 */
#include "Tests/Clouds/CloudFixtures.h"
#include "Tests/Support/Bytes.h"
#include "Tests/Support/CapturedOutput.h"
#include "Tests/Support/CountingMemory.h"

namespace
{

using orvel::clouds::CellularCloudGrid;
using orvel::clouds::CellularCloudNode;
using test::Bytes;
using testing::ElementsAre;

std::array<unsigned, 3> GridOf(const CellularCloudNode& node)
{
    std::array<unsigned, 3> grid;
    node.GetGrid(grid[0], grid[1], grid[2]);
    return grid;
}

TEST(CellularCloudGrid, SizesBecomePowersOfTwoAndLimitTheNoise)
{
    CellularCloudNode node;
    node.SetGrid(100, 2000, 0);
    EXPECT_THAT(GridOf(node), ElementsAre(64, 1024, 1));

    // The resolution times two for each octave after the first may not exceed the grid's shorter
    // side, here 64. So 64 leaves room for one octave, 8 for four (8 * 8) and 4 for five (4 * 16).
    const struct
    {
        unsigned resolution, octaves, keptResolution, keptOctaves;
    } cases[] = {{100, 3, 64, 1}, {8, 3, 8, 3}, {15, 12, 8, 4}, {1, 5, 4, 5}};
    for (const auto& c : cases)
    {
        node.SetNoiseResolution(c.resolution);
        node.SetNoiseOctaves(c.octaves);
        EXPECT_EQ(node.GetNoiseResolution(), c.keptResolution) << c.resolution;
        EXPECT_EQ(node.GetNoiseOctaves(), c.keptOctaves) << c.resolution;
    }

    node.SetGridLength(5);
    EXPECT_EQ(node.GetGridLength(), 8u);
    // The shorter side is now 8 and the resolution still 4, which leaves 4 * 2 and so two octaves.
    EXPECT_EQ(node.GetNoiseOctaves(), 2u);
}

TEST(CellularCloudGrid, RefusesThreadingBuildingBlocks)
{
    const test::CapturedOutput errors(std::cerr);
    CellularCloudNode node;
    node.SetUseTbb(true);
    EXPECT_FALSE(node.GetUseTbb());
    EXPECT_EQ(errors.GetText(), "Can't use Threading Building Blocks with Static Runtimes (MT, MTd)\n");
}

TEST(CellularCloudGrid, SeededCellsAreReadWrappedAndInterpolated)
{
    CellularCloudNode node;
    node.SetGrid(8, 16, 2);
    node.Generate();
    node.Seed(7, 15, true);
    node.Seed(1, 2, true);
    node.Seed(3, 3, true);
    node.Seed(3, 3, false);
    node.Seed(32, 2, true); // outside the grid, but its bit would be that of (0, 3)

    // No term can be negative, so a sum of zero shows that each is zero. Seeds reach the bottom
    // layer alone, which is why (1, 2, 1) is empty.
    EXPECT_EQ(node.GetCloud(3, 3, 0) + node.GetCloud(0, 3, 0) + node.GetCloud(1, 2, 1) + node.GetCloud(9u, 2u, 0u), 0);
    // In a grid of 8 by 16, -1 wraps to 7 and -17 wraps to 15, the first seeded cell.
    EXPECT_EQ(node.GetCloud(-1, -17, 0), 1);
    EXPECT_EQ(node.GetCloud(9, 2, 0), 1);
    // Of the eight cells around the point only (1, 2, 0) is set, so the result is its weight
    // alone: 1 - 0.5, 1 - 0.25 and 1 - 0.125 multiplied.
    EXPECT_FLOAT_EQ(node.InterpCloud(1.5f, 2.25f, 0.125f), 0.5f * 0.75f * 0.875f);
    EXPECT_FLOAT_EQ(node.InterpCloud(-0.25f, -1, 0), 0.25f);

    node.SetWrap(false);
    EXPECT_EQ(node.GetCloud(-1, -1, 0) + node.GetCloud(9, 2, 0), 0);
    EXPECT_EQ(node.GetCloud(1, 2, 0), 1);
    node.Generate();
    EXPECT_EQ(node.GetCloud(1, 2, 0), 0);
}

TEST(CellularCloudGrid, InitOffersEveryWordToADerivedClassUntilItIsCancelled)
{
    struct Counting : CellularCloudNode
    {
        void MakeNoiseCache(unsigned, unsigned, unsigned) override { ++words; }
        int words = 0;
    } node;
    node.SetGrid(64, 64, 16);
    node.Generate();
    // 64 * 64 * 16 cells at 32 to a word.
    EXPECT_EQ(node.words, 2048);

    test::ProgressLog progress;
    progress.cancelAt = 2;
    node.words = 0;
    node.Init(&progress, nullptr, &node, nullptr, 8, 12, 4);
    EXPECT_THAT(GridOf(node), ElementsAre(64, 8, 4));
    // Each of the four layers has 64 * 8 / 32 = 16 words. Cancelling at the second report, a
    // quarter of the way, leaves just the first layer offered.
    EXPECT_THAT(progress.fractions, ElementsAre(0, 0.25f));
    EXPECT_EQ(node.words, 16);
}

TEST(CellularCloudGrid, MasksShowTheLastWordDividedByTheTrackedHumidity)
{
    struct HumidEast : orvel::graph::meta::Node, orvel::clouds::HumidityCallbackInterface
    {
        float GetHumidityMultiplier(float x, float y, float z) override
        {
            // Coordinates are the cell's index over the grid's size, so y is 7 / 8 and z is 1 / 2
            // in the last row. There x reaches 0.75 at cell 48, which is bit 16 of the last word
            // and gives the mask 0xFFFF0000.
            return x >= 0.75f && y == 0.875f && z == 0.5f ? 100 : 0;
        }
    };

    // The cache holds 1 to 2 before the division, so only humid cells come below the threshold.
    CellularCloudNode node;
    node.SetGrid(64, 8, 2);
    node.AddChild(new HumidEast);
    node.Generate();
    EXPECT_EQ(node.GetNoiseMask(), 0xFFFF0000);
    EXPECT_EQ(node.GetNoiseMask(5), 0xFFFF0000);
    EXPECT_EQ(node.GetExtinctionMask(), 0xFFFF0000);

    node.ClearChildren();
    node.StartMarching();
    node.Generate();
    EXPECT_EQ(node.GetNoiseMask(), 0u);
}

TEST(CellularCloudGrid, SavedGridRestoresSizesAndBits)
{
    CellularCloudNode saved, loaded;
    saved.SetGrid(16, 8, 1);
    saved.Generate();
    saved.Seed(3, 1, true);
    std::stringstream bare, whole;
    saved.CellularCloudGrid::SaveGrid(bare);
    // The length comes before the width, then the height, then one word for each of the eight
    // rows. Cell 3 of row 1 is bit 3 of the second word, hence the 8.
    EXPECT_EQ(bare.str(), Bytes(8u, 16u, 1u, 0u, 8u, 0u, 0u, 0u, 0u, 0u, 0u));

    saved.SetExtinction(2);
    saved.SaveGrid(whole);
    // The node puts its 139-byte definition and a 4-byte state before the grid.
    EXPECT_EQ(whole.str().size(), 139 + 4 + bare.str().size());
    loaded.SetGrid(64, 64, 4);
    loaded.Generate();
    loaded.LoadGrid(whole);
    EXPECT_TRUE(whole.good());
    EXPECT_THAT(GridOf(loaded), ElementsAre(16, 8, 1));
    EXPECT_EQ(loaded.GetCloud(3, 1, 0), 1);
    EXPECT_EQ(loaded.GetExtinction(), 2);
}

TEST(CellularCloudGrid, LoadRefusesSizesThatNoGridHas)
{
    const std::string headers[] = {Bytes(2048u, 8u, 1u), Bytes(8u, 2048u, 1u), Bytes(8u, 8u, 128u),
                                   Bytes(24u, 8u, 1u),   Bytes(8u, 40u, 1u),   Bytes(8u, 8u, 3u)};
    CellularCloudNode node;
    node.SetGrid(16, 16, 2);
    node.Generate();
    node.Seed(1, 1, true);
    for (const std::string& header : headers)
    {
        // The padding makes sure that the size is what fails and not the end of the data: the
        // greediest header, 2048 rows of one word, would need 8192 bytes.
        std::istringstream stream(header + std::string(1 << 14, 0));
        node.CellularCloudGrid::LoadGrid(stream);
        EXPECT_TRUE(stream.fail());
        EXPECT_THAT(GridOf(node), ElementsAre(16, 16, 2));
        EXPECT_EQ(node.GetCloud(1, 1, 0), 1);
    }
}

TEST(CellularCloudGrid, LoadedBitsGoBackTheWayTheyCame)
{
    test::CountingMemory memory;
    CellularCloudNode node;
    node.SetResourceInterface(&memory);
    node.SetGrid(16, 16, 2);
    node.Generate();
    const std::size_t blocks = memory.GetLiveBlocks();

    // Just one of the eight words follows the header, yet the bit in it must be readable
    // afterwards.
    std::istringstream stream(Bytes(8u, 8u, 1u, 1u));
    node.CellularCloudGrid::LoadGrid(stream);
    // The loaded bits are not taken from this memory, so one block fewer is live, and
    // DeallocateMemory must not hand them to it later.
    EXPECT_EQ(memory.GetLiveBlocks(), blocks - 1);
    EXPECT_EQ(node.GetCloud(0, 0, 0), 1);
    node.DeallocateMemory(&memory);
    EXPECT_EQ(node.GetCloud(0, 0, 0), 0);
}

} // namespace
