/*
 * Checks the arithmetic of float4 and the filtered lookup in Texture1D4 and Texture2D4. Setup
 * fixes size, addressing and border and hands out the texel array for the caller to fill; Get then
 * blends neighbouring texels.
 */
#include "Sky/Texture1D4.h"
#include "Sky/Texture2D4.h"
#include "Tests/Sky/Colours.h"

namespace
{

using namespace orvel::sky;
using namespace test;

constexpr float4 Border = {100, 100, 0, 0};

TEST(Float4, OnlyDotLengthAndUnitLeaveWOut)
{
    const float values[] = {3, 0, 4, 7};
    float4 v;
    v = values;
    EXPECT_EQ(length(v), 5);
    EXPECT_EQ(float4::dot(v, {1, 1, 1, 100}), 7);
    unit(v);
    EXPECT_TRUE(IsNear(v, {0.6f, 0, 0.8f, 7}));

    v.Set(1, 2, 3, 4);
    // In turn v is (2, 4, 6, 8), (1, 3, 5, 7), (4, 9, 10, 7), (4, 3, 2, 1), (12, 9, 6, 3) and (6,
    // 4.5, 3, 1.5).
    v += v, v -= float4(1, 1, 1, 1), v *= float4(4, 3, 2, 1), v /= float4(1, 3, 5, 7), v *= 3, v /= 2;
    EXPECT_TRUE(IsNear(-v, {-6, -4.5f, -3, -1.5f}));
    EXPECT_TRUE(IsNear(log(exp(v)), v));
    EXPECT_TRUE(IsNear(float4::Min({1, 5, 2, 9}, {1, 3, 4, 0}), {1, 3, 2, 0}));
    EXPECT_TRUE(IsNear(float4::Max({1, 5, 2, 0}, {1, 3, 4, 9}), {1, 5, 4, 9}));
    zero(v);
    EXPECT_TRUE(IsNear(v, {0, 0, 0, 0}));
}

// Each texel holds its own coordinates, so a read tells where it landed.
TEST(FloatTables, FilterAndAddressAlikeAlongEveryAxis)
{
    // Texel i lies at u = i / 4. At 0.875 the read falls midway between texel 3 and its neighbour:
    // 0 when wrapped, 3 when clamped, 100 at the border, giving 1.5, 3 and 51.5.
    const struct
    {
        float u, wrapped, clamped, bordered;
    } cases[] = {
        {0, 0, 0, 0},        {0.125f, 0.5f, 0.5f, 0.5f}, {0.75f, 3, 3, 3},    {0.875f, 1.5f, 3, 51.5f},
        {1, 0, 3, 100},      {-0.125f, 1.5f, 0, 50},     {-0.25f, 3, 0, 100}, {5.5f, 2, 3, 100},
        {-1e30f, 0, 0, 100}, {INFINITY, 0, 3, 100},      {NAN, 0, 0, 0},
    };
    Texture1D4 row;
    Texture2D4 grid;
    float4* rowTexels = row.Setup(4, false, false, Border);
    float4* gridTexels = grid.Setup(4, 4, false, false, Border);
    for (int i = 0; i < 16; ++i)
        rowTexels[i % 4] = gridTexels[i] = float4(i % 4, i / 4, 0, 0);

    const auto expect = [&](float u, bool wrap, bool border, float expected)
    {
        // The third argument has opposite senses: true clamps the row but gives the grid its
        // border. Setting up again at the same size keeps the texels, so they are filled just
        // once.
        row.Setup(4, wrap, !border, Border);
        grid.Setup(4, 4, wrap, border, Border);
        EXPECT_FLOAT_EQ(row.Get(u).x, expected) << u;
        EXPECT_FLOAT_EQ(grid.Get(u, 0.3f).x, expected) << u;
        EXPECT_FLOAT_EQ(grid.Get(0.3f, u).y, expected) << u;
    };
    for (const auto& c : cases)
    {
        expect(c.u, true, true, c.wrapped);
        expect(c.u, false, false, c.clamped);
        expect(c.u, false, true, c.bordered);
    }
}

TEST(FloatTables, ReuseTheirArraysAndCopyDeeply)
{
    Texture2D4 grid;
    EXPECT_EQ(grid.GetDataPointer(), nullptr);
    EXPECT_TRUE(IsNear(grid.Get(0.5f, 0.5f), {0, 0, 0, 0}));
    float4* texels = grid.Setup(4, 4, false, false, Border);
    texels[15] = Border;
    // The grid keeps its larger array for a smaller size, and texel 15 outlasts the detour; the
    // row below takes a new array whenever its size changes.
    EXPECT_EQ(grid.Setup(2, 3, false, false, Border), texels);
    EXPECT_EQ(grid.Setup(4, 4, false, false, Border), texels);

    const Texture2D4 copy = grid;
    zero(texels[15]);
    EXPECT_TRUE(IsNear(copy.Get(1, 1), Border));

    Texture1D4 row;
    EXPECT_TRUE(IsNear(row.Get(0.5f), {0, 0, 0, 0}));
    texels = row.Setup(4, false, true, Border);
    EXPECT_EQ(row.Setup(4, true, true, Border), texels);
    EXPECT_NE(row.Setup(3, true, true, Border), texels);
}

} // namespace
