/*
 * Checks how the texture generators choose rays, scale and reorder colours, and store them as
 * floats, halves or bytes. EchoSky replaces the physics by its own arguments, so each expected
 * texel can be worked out by hand from its row, column and altitude. The conversion to halves is
 * tested exhaustively in a separate process, because it depends on whether a table of halves has
 * been made before. The density image is the exception that uses a real Sky.
 */
#include "Sky/TextureGenerator.h"

#include "Sky/Sky.h"
#include "Tests/Sky/Colours.h"
#include "Tests/Support/Bytes.h"

#include <array>
#include <cfloat>

namespace
{

using namespace orvel::sky;
using namespace orvel::sky::TextureGenerator;
using namespace test;

using Byte4 = std::array<unsigned char, 4>;
using Half4 = std::array<unsigned short, 4>;

constexpr float Up = 1.5707964f;
constexpr float4 Untouched = {-7, -7, -7, -7};

/// Answers each query with its arguments, so that a texel tells how it was asked for.
struct EchoSky : Sky
{
    float4 GetIsotropicColourLossFactor(float km, float elevation, float distance, bool earthTest, int) const override
    {
        return {-km, std::sin(elevation), distance, earthTest ? 1.0f : 0};
    }
    float4 GetIsotropicInscatterFactor(float km, float elevation, float distance, bool earthTest, int) const override
    {
        return {km, std::sin(elevation), distance, earthTest ? 1.0f : 0};
    }
    float4 GetSkyColour(const float4& direction, float km) const override { return direction + float4(0, 0, 0, km); }
    float4 GetLocalIrradiance(float km) const override { return {km, 0.25f, -0.25f, 0.5f}; }

    float GetOpticalLength(float elevation, float) const override { return 200 + 100 * elevation / Up; }
    float GetHazeFactorOpticalLength(float, float km) const override { return km; }
    float GetOzoneOpticalLength(float, float) const override { return 9; }
};

// Takes bits without a sign. 0x3C00 has exponent 15 and gives 1024 * 2^-10 = 1. For 0x7C00,
// infinity as a half, it yields 65536, which the last tie below needs.
float FromFloat16(unsigned bits)
{
    const int exponent = bits >> 10;
    return exponent == 0 ? std::ldexp(bits, -24) : std::ldexp(1024 + (bits & 1023), exponent - 25);
}

// Run in a process of its own, since the first table of halves changes how ties round for good.
TEST(SkyTexturesDeathTest, HalfFloatsAreTheNearestBeforeAndAfterTheFirstTable)
{
    const auto countWrong = [](bool tableIsBuilt)
    {
        int wrong = 0;
        const auto check = [&](float value, unsigned bits) {
            wrong +=
                ToFloat16(value) != static_cast<short>(bits) || ToFloat16(-value) != static_cast<short>(bits | 0x8000);
        };
        // Past the largest half, 0x7BFF, a finite value stays finite.
        const auto finite = [](unsigned bits) { return std::min(bits, 0x7BFFu); };
        for (unsigned bits = 1; bits < 0x7C00; ++bits)
        {
            // The midpoint between two neighbouring halves, which a float holds exactly. The
            // floats just below and above it have to go to different neighbours.
            const float tie = (FromFloat16(bits) + FromFloat16(bits + 1)) / 2;
            check(FromFloat16(bits), bits);
            check(std::nextafter(tie, 0.0f), bits);
            check(std::nextafter(tie, INFINITY), finite(bits + 1));
            // Before the first table, ties go to the even neighbour. Afterwards those from 0x400
            // up to 0x77FF go up: 1.00048828125 is first 0x3C00 and then 0x3C01.
            check(tie, finite(tableIsBuilt && bits >= 0x400 && bits < 0x7800 ? bits + 1 : bits + bits % 2));
        }
        check(1e-10f, 0), check(0x1p-25f, 0), check(0x1.1p-25f, 1), check(1e10f, 0x7BFF), check(FLT_MAX, 0x7BFF);
        check(INFINITY, 0x7C00);
        // Minus zero loses its sign, although a tiny negative value above keeps it. NaN must
        // remain NaN, which means more than 0x7C00 once the sign is masked off.
        return wrong + (ToFloat16(-0.0f) != 0) + ((ToFloat16(NAN) & 0x7FFF) <= 0x7C00) +
               ((ToFloat16(-NAN) & 0x7FFF) <= 0x7C00);
    };
    const auto run = [&]
    {
        const int before = countWrong(false);
        const EchoSky sky;
        Half4 texel;
        Make1DSunlightTexture(&sky, {1}, &texel, RGBA, 1, 0, 0, 8);
        // The exit code tells the phases apart: 1 for errors before the table, 2 after it, 3 for
        // both.
        std::_Exit((before > 0 ? 1 : 0) + (countWrong(true) > 0 ? 2 : 0));
    };
    // This style starts the program afresh for the child, so a table made by an earlier test
    // cannot be inherited, as it would be by a mere fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

TEST(SkyTextures, EachTexelSizeHasItsForm)
{
    const EchoSky sky;
    // The irradiance at 1 km is (1, 0.25, -0.25, 0.5). Doubling spares w, and BGRA swaps the ends
    // to (-0.5, 0.5, 2, 0.5). As bytes, -127 wraps to 129 and 510 to 254.
    const std::string halves = Bytes(Half4{0xB800, 0x3800, 0x4000, 0x3800}),
                      floats = Bytes(float4(-0.5f, 0.5f, 2, 0.5f));
    for (const std::string& texel :
         {floats, floats.substr(0, 12), halves, halves.substr(0, 6), Bytes(Byte4{129, 127, 254, 127})})
    {
        const auto size = static_cast<unsigned>(texel.size());
        // Dots around the middle texel reveal a write outside the range of one texel starting at
        // 1.
        std::string table(3 * size, '.');
        EXPECT_TRUE(Make1DSunlightTexture(&sky, {0, 1, 0}, table.data(), BGRA, 2, 1, 1, size));
        EXPECT_EQ(table, std::string(size, '.') + texel + std::string(size, '.')) << size << " bytes";
    }

    // Only the sunlight's bytes wrap round above 1.
    Byte4 bytes[2];
    Make1DSkyTexture(&sky, 2, bytes, RGBA, 1, 0.5f, 0, 0, 4, 0, false, false);
    EXPECT_EQ(bytes[0], (Byte4{127, 255, 255, 0}));

    // The null targets show that the texel size is checked before anything is written, and in the
    // second call even before a start past the end.
    EXPECT_THROW(Make1DSkyTexture(&sky, 2, nullptr, RGBA, 1, 0, 0, 0, 5, 0, false, false), BadParameter);
    EXPECT_THROW(Make2DLossTexture(&sky, 2, 2, nullptr, RGBA, 0, 1, 9, 0, 0, false), BadParameter);
    EXPECT_THROW(Make2DInscatterTexture(&sky, 2, 2, nullptr, RGBA, 0, 1, 0, 0, 32, false, false), BadParameter);
}

TEST(SkyTextures, RangesStopAtTheEndAndKeepEachTexelsCoordinates)
{
    const EchoSky sky;
    const struct
    {
        // A count of 0 means up to the end. 2 + ~0u overflows to 1, so the end must not be
        // computed by a plain sum; a start past the end writes nothing. The sixteenth texel
        // belongs to no table and stays untouched.
        unsigned start, count, end;
    } ranges[] = {{0, 0, 15}, {4, 0, 15}, {4, 4, 8}, {13, 20, 15}, {15, 1, 15}, {2, ~0u, 15}, {~0u, 3, 0}};
    for (const auto& range : ranges)
    {
        std::vector<float4> column(16, Untouched), loss = column, inscatter = column, fast = column;
        Make1DSkyTexture(&sky, 15, column.data(), RGBA, 2, 3, range.start, range.count, 16, 0.5f, true, false);
        Make2DLossTexture(&sky, 5, 3, loss.data(), RGBA, 3, 80, range.start, range.count, 16, true);
        Make2DInscatterTexture(&sky, 5, 3, inscatter.data(), RGBA, 3, 80, range.start, range.count, 16, true, false);
        Make2DFastSky(&sky, 5, 3, fast.data(), RGBA, 2, 3, range.start, range.count, false, 16, 0.5f);
        for (unsigned i = 0; i < 16; ++i)
        {
            SCOPED_TRACE(testing::Message() << range.start << " + " << range.count << ", texel " << i);
            const auto inRange = [&](const float4& texel)
            { return i >= range.start && i < range.end ? texel : Untouched; };
            const float sine = 1 - i / 7.0f, rowSine = 1 - (i / 3) / 2.0f, distance = 40.0f * (i % 3);
            ASSERT_TRUE(IsNear(column[i], inRange({6 + sine, 2 * sine, 2e5f, 1})));
            ASSERT_TRUE(IsNear(loss[i], inRange({-3, rowSine, distance, 0})));
            ASSERT_TRUE(IsNear(inscatter[i], inRange({3, rowSine, distance, 1})));
            ASSERT_TRUE(IsNear(fast[i], inRange({6 + rowSine, 2 * rowSine, 2e5f, 2})));
        }
    }
    // 0x3F800000 is the bit pattern of 1.0f: the altitude enters the checksum by its bits, not by
    // its value.
    EXPECT_EQ(Get1DSkyChecksum(&sky, 1), sky.GetAtmosphericPropertiesChecksum() + 0x3F800000);
}

TEST(SkyTextures, LookupTextureSeesTheSunOverTheDippedHorizon)
{
    // From one radius up the horizon dips by 60 degrees. This sun is 120 degrees wide.
    const EchoSky sky;
    float4 floats[6];
    EXPECT_TRUE(Make2DSkyLookupTexture(&sky, 300, 3600, 2, 3, floats, RGBA, true, true, 300, false));
    // y is the visible share of the sun. In the second row the horizon lies at -60 degrees, and a
    // sun centred at -90 reaches up to -30, so 30 of its 120 degrees show: 0.25.
    const float4 expected[] = {{100, 0, 0, 9},       {200, 0.5f, 0, 9}, {300, 1, 0, 9},
                               {100, 0.25f, 300, 9}, {200, 1, 300, 9},  {300, 1, 300, 9}};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(IsNear(floats[i], expected[i])) << i;

    Half4 halves[6];
    Make2DSkyLookupTexture(&sky, 300, 3600, 2, 3, halves, BGRA, true, false, 300, true);
    EXPECT_EQ(halves[1], (Half4{0, 0x3800, 0x5A40, 0x4880}));
    Byte4 bytes[6];
    Make2DSkyLookupTexture(&sky, 300, 3600, 2, 3, bytes, RGBA, false, true, 300, false);
    EXPECT_EQ(bytes[3], (Byte4{50, 63, 255, 4}));
    EXPECT_FALSE(Make2DSkyLookupTexture(nullptr, 300, 3600, 2, 3, bytes, RGBA, false, true, 300, false));
}

TEST(SkyTextures, DensityImageEndsInEmptySpace)
{
    Sky sky;
    sky.SetAtmosphereThickness(33);
    float4 floats[3];
    Byte4 bytes[3];
    EXPECT_TRUE(Make1DDensityImage(&sky, 3, floats, RGBA, true));
    EXPECT_TRUE(Make1DDensityImage(&sky, 3, bytes, BGRA, false));
    // The bytes below are the same values times 255, cut off: 75.8 becomes 75 and 27.3 becomes 27.
    // Their alpha is 255, while that of the floats is 0.
    EXPECT_TRUE(IsNear(floats[1], {0.2971f, 0.1071f, 0, 0}, 1e-3f));
    EXPECT_TRUE(IsNear(floats[2], {0, 0, 0, 0}));
    EXPECT_EQ(bytes[1], (Byte4{0, 27, 75, 255}));
    EXPECT_EQ(bytes[2], (Byte4{0, 0, 0, 255}));
    EXPECT_FALSE(Make1DDensityImage(nullptr, 3, floats, RGBA, true));
}

TEST(SkyTextures, SkyStripIsAveragedGreyedAndBlurred)
{
    EchoSky sky;
    sky.SetAzimuthToSunRadians(-Up);

    // The four texels look north at sines of -1, -0.5, 0 and 0.5, and weigh 0, q, 1 and q.
    const float q = std::sqrt(0.75f), total = 1 + 2 * q;
    float4 strip[4], average = Untouched;
    EXPECT_TRUE(Make1DSkyImage(&sky, 4, strip, average, 2, 0, 0, RGBA, true, 0));
    EXPECT_TRUE(IsNear(strip[1], {0, 2 * q, -1, 1}));
    // The weights are the cosines of the elevations. For y that is 2 * (0.75 + 1 + 0.75) = 5
    // before the division; w is left as the caller had it.
    EXPECT_TRUE(IsNear(average, {0, 5 / total, 0, Untouched.w}));

    Make1DSkyImage(&sky, 4, strip, average, 1, 0.5f, 0, BGRA, true, 0);
    // Pure y of 1 has a grey of 0.67. Half of each gives 0.335 in all channels and 0.5 more in y.
    EXPECT_TRUE(IsNear(strip[2], {0.335f, 0.835f, 0.335f, 1}));

    Make1DSkyImage(&sky, 4, strip, average, 1, 0, 1, RGBA, true, 0);
    // The blur works in place, so each texel already sees its blurred predecessor. At the ends the
    // inner neighbour counts on both sides, hence the factor 2 for the last texel.
    const float second = -0.5f * q / (1 + q), third = q * (second + 0.5f) / total;
    EXPECT_TRUE(IsNear({strip[0].z, strip[1].z, strip[2].z, strip[3].z},
                       {-0.5f, second, third, (2 * third + 0.5f * q) / (2 + q)}));

    // A single texel looks straight down and has weight 0, so the average would be 0 / 0; it has
    // to come out as zero. The multiplier of -1 turns z into +1.
    Byte4 only;
    Make1DSkyImage(&sky, 1, &only, average, -1, 0, 3, RGBA, false, 0);
    EXPECT_EQ(only, (Byte4{0, 0, 255, 255}));
    EXPECT_TRUE(IsNear(Rgb(average), {0, 0, 0, 0}));
    EXPECT_FALSE(Make1DSkyImage(nullptr, 4, strip, average, 1, 0, 0, RGBA, true, 0));
}

TEST(SkyTextures, SkyImageRunsDownwardsAndFromNorthToWest)
{
    const EchoSky sky;
    float4 floats[12];
    Byte4 bytes[12];
    EXPECT_TRUE(Make2DSkyImage(&sky, 3, 4, floats, RGBA, 2, true, 0.25f));
    Make2DSkyImage(&sky, 3, 4, bytes, BGRA, 2, false, 0.25f);
    // Texel 4 begins the middle row, at the horizon: north is y, and the next column, a quarter
    // turn on, is west at -x. The multiplier doubles w too, from 0.25 to 0.5.
    EXPECT_TRUE(IsNear(floats[4], {0, 2, 0, 0.5f}));
    EXPECT_TRUE(IsNear(floats[5], {-2, 0, 0, 0.5f}));
    EXPECT_TRUE(IsNear(floats[11], {0, 0, -2, 0.5f}));
    EXPECT_EQ(bytes[0], (Byte4{255, 0, 0, 127}));
}

} // namespace
