/*
 * Checks how cloud nodes light their cells, mostly against PlainCloud, which works out the same
 * results from spelled-out formulas. A typical test sets the fields of a CloudRig, applies them to
 * a node and lights it, then builds a PlainCloud from the same rig so that both sides start from
 * the same numbers. Packed bytes, coverage and lookups by position are compared within small
 * tolerances, while lighting in parts has to equal lighting at once exactly. The other tests
 * expect fixed figures for coverage, single rays, the minimum elevation, progress reports and
 * cancelling.
 */
#include "Clouds/ThunderCloudNode.h"
#include "Tests/Clouds/CloudFixtures.h"
#include "Tests/Support/CapturedOutput.h"

namespace
{

using namespace orvel::clouds;
using orvel::math::Vector3;
using test::AreWithinOne;
using test::CloudRig;
using test::IsNear;
using test::PackVolume;
using test::PlainCloud;
using test::ToTriple;
using test::ToVector;

/// High, overhead, on both sides of the change of axis, low from four quarters, and from below the horizon.
const test::Triple LightDirections[] = {{0.48f, 0.6f, 0.64f},       {0, 0, 1},
                                        {-0.7f, 0.68f, 0.218174f},  {0.6f, -0.777f, 0.19045f},
                                        {0.95f, 0.29f, 0.115758f},  {-0.9f, 0.43f, 0.071414f},
                                        {-0.2f, 0.978f, 0.059296f}, {-0.8f, -0.59f, -0.109087f},
                                        {0.36f, -0.48f, -0.8f}};

TEST(CloudLighting, WeatherCloudHasItsKnownCoverage)
{
    CloudRig rig;
    rig.grid = {128, 128, 16};
    rig.resolution = 8;
    rig.light = {0, 0, 1};
    ThunderCloudNode node;
    for (const auto& [humidity, coverage] : {std::pair(0.3f, 0.095f), {0.5f, 0.307f}, {0.8f, 0.869f}})
    {
        rig.humidity = humidity;
        // The node is reused, so each pass must also replace what the humidity before it left
        // behind.
        rig.ApplyAndLight(node);
        EXPECT_NEAR(node.GetCoverage(), coverage, 0.001f) << humidity;
    }
}

TEST(CloudLighting, TexelsFollowThePlainFormulas)
{
    void (*const variants[])(CloudRig&) = {
        [](CloudRig&) {},
        [](CloudRig& r) {
            // A width of 45000 over 16 cells gives 2812.5 per cell, against 1875 along y, so
            // swapped axes would show.
            r.humidity = 0.8f, r.time = 0.37f, r.seed = 7, r.grid = {16, 32, 16}, r.size[0] = 45000;
        },
        [](CloudRig& r) {
            r.wrap = false, r.selfShadowScale = 0.2f, r.extinction = 0.3f, r.grid = {32, 16, 4};
        },
        [](CloudRig& r) {
            r.separate = false, r.diffusivity = 0.3f, r.lightExtend = 0.1f, r.grid = {16, 16, 8};
        },
        [](CloudRig& r) { r.multiplier = [](float x, float y, float z) { return 0.8f + 0.4f * x - y * z / 4; }; },
    };
    // Both loops take references because the trace below finds an index by subtracting the start
    // of the array from the element's address.
    for (const auto& vary : variants)
        for (const test::Triple& light : LightDirections)
        {
            SCOPED_TRACE(testing::Message()
                         << "variant " << &vary - variants << ", light " << &light - LightDirections);
            CloudRig rig;
            vary(rig);
            rig.light = light;
            FastCloudNode node;
            rig.ApplyAndLight(node);

            const PlainCloud plain(rig);
            EXPECT_TRUE(AreWithinOne(PackVolume(node), plain.PackVolume()));
            EXPECT_NEAR(node.GetCoverage(), plain.GetCoverage(), 1e-4);
        }
}

TEST(CloudLighting, ThinLayerFollowsThePlainFormulas)
{
    CloudRig rig;
    // With just two layers the oracle keeps the bottom and top layers cloudy, does not stretch the
    // light grid down to height 0, and does not dim a light from below.
    rig.grid = {32, 32, 2};
    rig.size = {120000, 120000, 1200};
    rig.baseZ = 20000;
    rig.octaves = 4;
    rig.diffusivity = 0.5f;
    rig.humidity = 0.7f;
    rig.selfShadowScale = 0.1f;
    for (const test::Triple& light : LightDirections)
    {
        rig.light = light;
        FastCloudNode node;
        rig.ApplyAndLight(node);
        test::TexelBytes bytes(4 * 32 * 32);
        test::SetDefaultLayout();
        // 1024 texels in runs of 75 take 14 calls. The last starts at 975 and asks for 75 where 49
        // remain, so the fill has to stop at the final texel to stay inside the buffer.
        for (unsigned first = 0; first < 32 * 32; first += 75)
            EXPECT_TRUE(TextureGenerator::Partial2DCloudTextureFill(&node, first, 75, bytes.data()));
        EXPECT_TRUE(AreWithinOne(bytes, PlainCloud(rig).PackLayer())) << &light - LightDirections;
    }
}

TEST(CloudLighting, InPartsGivesTheBytesOfLightingAtOnce)
{
    CloudRig rig;
    for (const test::Triple& light : LightDirections)
    {
        rig.light = light;
        FastCloudNode atOnce, inParts;
        rig.ApplyAndLight(atOnce);
        rig.Apply(inParts);
        // Fractions are shares of the whole job, not increments. One below zero, or behind its
        // predecessor as 0.1 is after 0.4, must still return true for work left.
        for (const float fraction : {-1.0f, 0.013f, 0.4f, 0.1f, 0.61f, 0.611f, 0.93f})
            EXPECT_TRUE(inParts.ReLightPartial(fraction));
        // Coverage reads 0 until the call with 1 completes the job, which that call reports by
        // returning false.
        EXPECT_EQ(inParts.GetCoverage(), 0);
        EXPECT_FALSE(inParts.ReLightPartial(1));

        EXPECT_EQ(PackVolume(inParts, 3), PackVolume(atOnce));
        EXPECT_EQ(inParts.GetCoverage(), atOnce.GetCoverage());
        // Finishing in parts leaves the relight number at 0, where lighting at once raises it to
        // 1.
        EXPECT_EQ(std::pair(inParts.GetRelightNumber(), atOnce.GetRelightNumber()), std::pair(0, 1));
    }
}

TEST(CloudLighting, InPartsFollowsAGridThatWasResized)
{
    CloudRig rig;
    FastCloudNode node;
    rig.ApplyAndLight(node);
    rig.grid = {64, 16, 8};
    // 64 x 16 x 8 is 8192 cells, just as 32 x 32 x 8 is, so comparing cell totals alone would miss
    // the new shape.
    node.SetGridWidth(64);
    node.SetGridLength(16);
    node.Generate();
    EXPECT_FALSE(node.ReLightPartial(1));
    EXPECT_TRUE(AreWithinOne(PackVolume(node), PlainCloud(rig).PackVolume()));
}

TEST(CloudLighting, LookupsByPositionAgreeWithTheCells)
{
    CloudRig rig;
    FastCloudNode node;
    rig.ApplyAndLight(node);
    const PlainCloud plain(rig);
    // Written for the rig's default box: 60000 / 32 = 1875 across and 12000 / 8 = 1500 upwards
    // from 3300. Cell 0 is centred at -29062.5.
    const auto centre = [](int x, int y, int z)
    { return Vector3((x - 15.5f) * 1875, (y - 15.5f) * 1875, 3300 + (z + 0.5f) * 1500); };

    for (int i = 0; i < 200; ++i)
    {
        const int x = i % 32, y = i * 7 % 31, z = i % 7;
        const auto [light, secondary, density, ambient] = plain.GetCell(x, y, z);
        // One byte step is 1 / 255, about 0.0039, so 0.005 leaves room for little more than one
        // step.
        EXPECT_NEAR(node.GetLight(centre(x, y, z)), light, 0.005);
        EXPECT_NEAR(node.GetSecondaryLight(centre(x, y, z)), secondary, 0.005);
        EXPECT_NEAR(node.GetAmbient(centre(x, y, z)), ambient, 0.005);
        // A point far below the cloud takes the ambient light of the bottom layer.
        EXPECT_NEAR(node.GetAmbient(centre(x, y, -40)), plain.GetCell(x, y, 0)[3], 0.005);
        // 64 cells are two whole widths, so wrapping must lead back to the same density.
        EXPECT_NEAR(node.GetCloudDensity(centre(x + 64, y, z)), density, 0.001);
    }

    const test::CapturedOutput errors(std::cerr);
    // Both points lie outside the box and give different fallbacks, 0 and 1, yet the captured text
    // holds a single message.
    EXPECT_EQ(node.GetAmbient(centre(3, 32, 2)), 0);
    EXPECT_EQ(node.GetAmbient(centre(-2, 3, 2)), 1);
    EXPECT_EQ(errors.GetText(), "ERROR lookup in CellularCloudNode::GetAmbient\n");
}

TEST(CloudLighting, RayThroughSolidCloudFadesByBeersLaw)
{
    struct Solid : CellularCloudNode
    {
        // With full density everywhere, the fading depends on the path length alone.
        float GetCloud(int, int, int) const override { return 1; }
        using CellularCloudNode::CUDALight;
        using CellularCloudNode::DoQuicklight;
        using CellularCloudNode::DoQuicklightStep;
    } node;
    node.SetGrid(8, 8, 4);
    node.Generate();
    node.SetLightDirection(Vector3(0, 0, 1));

    // Two rays of three cells, each 100 m long at 0.18 per km.
    unsigned sizes[] = {2, 1, 3};
    const Vector3 down(0, 0, -1), origin(0, 0, 8000), extent(1000, 1000, -300);
    unsigned char lightBytes[6] = {}, secondBytes[6] = {};
    unsigned char *light = lightBytes, *second = secondBytes;
    // Ray 1 fills bytes 3 to 5 and leaves ray 0 untouched. A cell's light is stored before its own
    // density counts: 1, then exp(-0.018), then exp(-0.036) = 0.96464, which is also returned.
    // Times 255 and cut down, that is 255, 250, 245.
    EXPECT_NEAR(node.DoQuicklightStep(1, 0, light, second, true, down, origin, extent, 2, 0, 1, sizes), 0.96464f,
                1e-5f);
    EXPECT_THAT(lightBytes, testing::ElementsAre(0, 0, 0, 255, 250, 245));
    // A brightness of 0.5 halves the light before it is cut to a byte: 127.5 becomes 127.
    EXPECT_TRUE(node.DoQuicklight(light, second, true, down, origin, extent, 2, 0, 0.5f, sizes));
    EXPECT_THAT(lightBytes, testing::ElementsAre(127, 125, 122, 127, 125, 122));
    // Unseparated with a share of 0, the light is all secondary. Its depth is divided by 4 pi, so
    // exp(-0.018 / 12.566) * 255 = 254.6 becomes 254.
    EXPECT_TRUE(node.CUDALight(light, second, false, down, origin, extent, 2, 0, 1, sizes));
    EXPECT_THAT(lightBytes, testing::ElementsAre(255, 254, 254, 255, 254, 254));
}

TEST(CloudLighting, LowLightIsRaisedAndASmallTurnIsIgnored)
{
    const float sine = 0.052336f, cosine = 0.99863f; // of 3 degrees
    const struct
    {
        // A lower light is lifted to this elevation with its compass direction kept. One from
        // straight below has none, and gets the x axis. At 0, even a light from below is left as
        // it is.
        float minimumDegrees;
        test::Triple given, used;
    } cases[] = {{3, {0.6f, -0.8f, 0}, {0.6f * cosine, -0.8f * cosine, sine}},
                 {3, {0, 0.6f, -0.8f}, {0, cosine, sine}},
                 {3, {0, 0, -1}, {cosine, 0, sine}},
                 {3, {0, 0.6f, 0.8f}, {0, 0.6f, 0.8f}},
                 {0, {0, 0.6f, -0.8f}, {0, 0.6f, -0.8f}},
                 {-90, {1, 0, 0}, {1, 0, 0}}};
    CellularCloudNode node;
    node.SetGrid(8, 8, 4);
    node.Generate();
    for (const auto& c : cases)
    {
        node.SetMinimumLightElevationDegrees(c.minimumDegrees);
        node.ReLight(ToVector(c.given));
        EXPECT_THAT(ToTriple(node.GetLightDir()), IsNear(c.used, 1e-5f));
        EXPECT_EQ(node.GetCoverage(), 0);
    }

    // The last case left the light at (1, 0, 0). A turn of about 0.001 radians is dropped, keeping
    // the old direction, while 0.003 is taken up and asks for a relight.
    node.SetLightDirection(Vector3(0.9999995f, 0.001f, 0));
    EXPECT_FALSE(node.NeedsRelight());
    EXPECT_EQ(node.GetLightDir().y, 0);
    node.SetLightDirection(Vector3(0.9999955f, 0.003f, 0));
    EXPECT_TRUE(node.NeedsRelight());
}

TEST(CloudLighting, ReportsProgressAndStaysPendingWhenCancelledOrEmpty)
{
    CellularCloudNode node;
    EXPECT_FALSE(node.ReLight());

    test::ProgressLog progress;
    node.SetResourceInterface(&progress);
    node.SetGrid(32, 16, 2);
    node.Generate();
    EXPECT_TRUE(node.ReLight());
    EXPECT_EQ(progress.text, "[Initializing][Ambient Lighting][Direct Lighting]]");
    // The lighting stages report every 256 of their 32 * 16 = 512 rays, as a fraction of the last
    // index, 511.
    EXPECT_THAT(progress.fractions, testing::ElementsAre(0, 0.5f, 0, 256 / 511.f, 0, 256 / 511.f));

    for (const std::size_t cancelAt : {1, 4})
    {
        progress.fractions.clear();
        progress.cancelAt = cancelAt;
        EXPECT_FALSE(node.ReLight(Vector3(0, 0.6f, 0.8f)));
        // No report may follow the one that cancels.
        EXPECT_EQ(progress.fractions.size(), cancelAt);
        EXPECT_TRUE(node.NeedsRelight());
    }
    EXPECT_EQ(node.GetRelightNumber(), 1);
}

} // namespace
