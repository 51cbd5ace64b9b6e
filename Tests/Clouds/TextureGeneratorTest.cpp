#include "Clouds/ThunderCloudNode.h"
#include "Tests/Clouds/CloudFixtures.h"

namespace
{

using namespace orvel::clouds;
using namespace orvel::clouds::TextureGenerator;
using orvel::math::Vector3;
using test::TexelBytes;
using test::Triple;
using testing::ElementsAre;

constexpr std::uint8_t Untouched = 0xAB;

/// A lit cloud of 8 x 8 x 4 cells whose values tell where they were read.
struct Ruler : FastCloudNode
{
    Ruler()
    {
        SetGrid(8, 8, 4);
        Generate();
        ReLight();
        test::SetDefaultLayout();
    }

    // The half keeps the value clear of whole numbers: Mark(6) * 255 is about 6.5, which truncates
    // to 6 even after a small rounding error.
    static float Mark(float byte) { return (byte + 0.5f) / 255; }

    void GetGridValues(float& density, float& light, float& ambient, float& secondary, int x, int y,
                       int z) const override
    {
        density = 1;
        light = Mark(x);
        secondary = Mark(y);
        ambient = Mark(z);
    }

    // These four answer for points in space instead of cells. A coordinate must lie between 0 and
    // 255 to come back as its own byte.
    float GetCloudDensity(const Vector3&) const override { return 1; }
    float GetLight(const Vector3& position) const override { return Mark(position.x); }
    float GetSecondaryLight(const Vector3& position) const override { return Mark(position.y); }
    float GetAmbient(const Vector3& position) override { return Mark(position.z); }
};

/// Direct light, secondary light, density and ambient light.
std::array<int, 4> TexelOf(const TexelBytes& bytes, unsigned texel)
{
    return {bytes[4 * texel], bytes[4 * texel + 1], bytes[4 * texel + 2], bytes[4 * texel + 3]};
}

TEST(CloudTextureGenerator, MasksPlaceTheChannels)
{
    struct Even : Ruler
    {
        void GetGridValues(float& density, float& light, float& ambient, float& secondary, int, int, int) const override
        {
            // The first two must be clamped to 1 and 0. The others show that scaling truncates:
            // 0.25 * 255 = 63.75 gives 63.
            density = 1.7f, light = -1, secondary = 0.5f, ambient = 0.25f;
        }
    } cloud;
    // Each value is scaled to the width of its mask. In the one-byte row density gives 0xC0, light
    // 0, secondary 0.5 * 3 = 1.5 gives 1 (0x08) and ambient 0.25 * 7 = 1.75 gives 1, together
    // 0xC9. With high set, the bytes come from the upper end of a four-byte value, so the 16-bit
    // masks leave {0, 0}.
    const struct
    {
        unsigned density, light, secondary, ambient, bytes;
        bool high;
        TexelBytes texel;
    } layouts[] = {{0x00FF0000, 0x000000FF, 0x0000FF00, 0xFF000000, 4, false, {0, 127, 255, 63}},
                   {0x000000FF, 0x00FF0000, 0x0000FF00, 0, 3, true, {127, 0, 63}},
                   {0xF000, 0x0F00, 0x00F0, 0x000F, 2, false, {0x73, 0xF0}},
                   {0xF000, 0x0F00, 0x00F0, 0x000F, 2, true, {0, 0}},
                   {0xC0, 0x20, 0x18, 0x07, 1, false, {0xC9}},
                   {0xFFFFFFFF, 0, 0, 0, 4, false, {255, 255, 255, 255}}};
    for (const auto& layout : layouts)
    {
        SetBits(layout.density, layout.light, layout.secondary, layout.ambient, layout.bytes, layout.high);
        // There is room for three texels and only the middle one is filled, so a write before or
        // after it fails the comparison.
        TexelBytes bytes(3 * layout.bytes, Untouched), expected = bytes;
        std::copy(layout.texel.begin(), layout.texel.end(), expected.begin() + layout.bytes);
        EXPECT_TRUE(PartialCloudTextureFill(&cloud, 1, 1, bytes.data(), false, 0, false));
        EXPECT_EQ(bytes, expected) << &layout - layouts;
    }
}

TEST(CloudTextureGenerator, VolumeBlocksStayInTheirPlace)
{
    Ruler cloud;
    TexelBytes bytes(4 * 257, Untouched);
    // A count of ~0u has to stop at the cloud's 256 cells, though 190 + ~0u wraps round. The next
    // call starts past the last cell and must write nothing.
    PartialCloudTextureFill(&cloud, 190, ~0u, bytes.data(), false, 0, true);
    PartialCloudTextureFill(&cloud, 256, 5, bytes.data(), false, 0, true);
    EXPECT_THAT(TexelOf(bytes, 189), testing::Each(Untouched));
    // Texel 190 is 6 + 8 * (7 + 8 * 2), hence x 6, y 7, z 2. Texel 201 is in the top layer, which
    // loses its density but keeps its light because the last argument is true.
    EXPECT_THAT(TexelOf(bytes, 190), ElementsAre(6, 7, 255, 2));
    EXPECT_THAT(TexelOf(bytes, 201), ElementsAre(1, 1, 0, 3));
    EXPECT_THAT(TexelOf(bytes, 256), testing::Each(Untouched));

    test::ProgressLog progress;
    EXPECT_TRUE(Make3DCloudTexture(&cloud, bytes.data(), &progress, &cloud, true, 0, true));
    EXPECT_EQ(progress.text, "[Making Cloud 3D Texture]");
    // The fifth argument makes height the second axis and y the slowest, so the index is x + 8 *
    // (z + 4 * y). The bottom layer, z 0, is emptied too.
    EXPECT_THAT(TexelOf(bytes, 3 + 8 * (2 + 4 * 5)), ElementsAre(3, 5, 255, 2));
    EXPECT_THAT(TexelOf(bytes, 3 + 8 * (0 + 4 * 5)), ElementsAre(3, 5, 0, 0));

    cloud.SetRelight(true);
    EXPECT_FALSE(Make3DCloudTexture(&cloud, bytes.data(), nullptr, nullptr, false, 0, true));
}

TEST(CloudTextureGenerator, LayerLimitShortensOrPadsTheVolume)
{
    Ruler cloud;
    TexelBytes bytes(4 * 64 * 7, Untouched);
    Make3DCloudTexture(&cloud, bytes.data(), nullptr, nullptr, false, 2, false);
    // Two layers of 64 texels are written, so 127 is the last, at x 7, y 7, z 1.
    EXPECT_THAT(TexelOf(bytes, 127), ElementsAre(7, 7, 255, 1));
    EXPECT_THAT(TexelOf(bytes, 128), testing::Each(Untouched));

    // Of the three spare layers two go below the cloud and one above, so cloud layer 1 lands in
    // layer 3. The padding has no density: it is dark below and fully lit above, with the ambient
    // light of the nearest cloud layer.
    Make3DCloudTexture(&cloud, bytes.data(), nullptr, nullptr, false, 7, false);
    EXPECT_THAT(TexelOf(bytes, 9), ElementsAre(0, 0, 0, 0));
    EXPECT_THAT(TexelOf(bytes, 9 + 64 * 3), ElementsAre(1, 1, 255, 1));
    EXPECT_THAT(TexelOf(bytes, 9 + 64 * 6), ElementsAre(255, 255, 0, 3));
}

TEST(CloudTextureGenerator, SampledVolumeSpansTheBox)
{
    Ruler cloud;
    const Vector3 minimum(10, 20, 30), maximum(30, 80, 150);
    TexelBytes bytes(4 * 2 * 3 * 4, Untouched);
    EXPECT_TRUE(Make3DCloudTexture(&cloud, 2, 3, 4, minimum, maximum, bytes.data(), nullptr, nullptr, false));
    EXPECT_THAT(TexelOf(bytes, 5), ElementsAre(0, 0, 0, 0));
    // Points start at the minimum and advance by extent over count, so the maximum is not reached.
    // Indices 1, 1, 2 give x = 10 + 20 / 2, y = 20 + 60 / 3 and z = 30 + 2 * 120 / 4.
    EXPECT_THAT(TexelOf(bytes, 1 + 2 * (1 + 3 * 2)), ElementsAre(20, 40, 255, 90));
    EXPECT_THAT(TexelOf(bytes, 18), ElementsAre(255, 255, 0, 255));

    test::ProgressLog progress;
    // The fourth report cancels before the last of the four slices is filled, so texel 18 stays
    // untouched, yet the call returns true.
    progress.cancelAt = 4;
    bytes.assign(bytes.size(), Untouched);
    EXPECT_TRUE(Make3DCloudTexture(&cloud, 2, 3, 4, minimum, maximum, bytes.data(), &progress, &cloud, true));
    EXPECT_EQ(progress.text, "[Making 3D Cloud Texture]");
    EXPECT_THAT(progress.fractions, ElementsAre(0, 0.25f, 0.5f, 0.75f));
    // Height now has three steps and y four: y = 20 + 2 * 60 / 4 = 50 and z = 30 + 120 / 3 = 70.
    EXPECT_THAT(TexelOf(bytes, 1 + 2 * (1 + 3 * 2)), ElementsAre(20, 50, 255, 70));
    EXPECT_THAT(TexelOf(bytes, 4), ElementsAre(255, 255, 0, 255));
    EXPECT_THAT(TexelOf(bytes, 18), testing::Each(Untouched));

    cloud.StartMarching();
    EXPECT_FALSE(Make3DCloudTexture(&cloud, 2, 3, 4, minimum, maximum, bytes.data(), nullptr, nullptr, false));
}

TEST(CloudTextureGenerator, LightningSourcesEachFillTheirOwnChannel)
{
    struct Lamps : ThunderCloudNode
    {
        unsigned GetNumLightSources() const override { return 3; }
        float GetLightAt(unsigned source, const float position[3]) const override
        {
            return source == 2 ? 5 : Ruler::Mark(position[source] + position[2]);
        }
    } lamps;
    const Vector3 minimum(10, 20, 30), maximum(30, 80, 150);
    test::SetDefaultLayout();

    TexelBytes whole(4 * 24, Untouched), inParts = whole;
    EXPECT_TRUE(Make3DLightningTexture(&lamps, 2, 3, 4, minimum, maximum, whole.data(), nullptr, nullptr, false));
    // The point is (20, 40, 90), so source 0 gives 20 + 90 = 110 in the third byte and source 1
    // gives 40 + 90 = 130 in the first. Source 2 returns 5, clamped to 255.
    EXPECT_THAT(TexelOf(whole, 1 + 2 * (1 + 3 * 2)), ElementsAre(130, 255, 110, 0));

    for (unsigned source = 0; source < 4; ++source)
    {
        unsigned done = 0;
        // The counter carries the position from call to call: 10, 20, 24, and then nothing is
        // left. There is no source 3, so its counter stays 0.
        for (int i = 0; i < 4; ++i)
            PartialMake3DLightningTexture(&lamps, source, 2, 3, 4, minimum, maximum, done, 10, inParts.data(), false);
        EXPECT_EQ(done, source < 3 ? 24u : 0u);
    }
    // The whole build clears the fourth channel, while the partial calls leave it as it was.
    for (unsigned texel = 0; texel < 24; ++texel)
        whole[4 * texel + 3] = Untouched;
    EXPECT_EQ(inParts, whole);

    // Source 2 uses the secondary mask, which falls on the high half of the first byte. The 2 of
    // 0x12 and the later bytes must survive.
    SetBits(0xF0000000, 0x0F000000, 0x00F00000, 0x000F0000, 2, true);
    TexelBytes small = {0x12, 0x34, 0x56};
    unsigned done = 0;
    PartialMake3DLightningTexture(&lamps, 2, 1, 1, 1, minimum, maximum, done, 1, small.data(), false);
    EXPECT_THAT(small, ElementsAre(0xF2, 0x34, 0x56));
}

/// A noise texture by the plain formulas. A flat one has cosine weights, a volume linear ones.
struct PlainNoise
{
    unsigned size, frequency, octaves;
    double persistence;
    std::array<unsigned, 3> seeds;
    bool volume = false, cirrus = false;

    // The three lattices give the length, azimuth and elevation of one vector per octave. Dividing
    // by the summed amplitudes keeps the mean within unit length.
    std::array<double, 3> GetMeanVector(const std::array<std::vector<float>, 3>& lattices, unsigned texel) const
    {
        // The lattice's x goes with the texture's slowest axis.
        const unsigned x = texel % size, y = texel / size % size, z = texel / size / size;
        const std::array<unsigned, 3> index = volume ? std::array{z, y, x} : std::array{y, x, 0u};
        std::array<double, 3> sum{};
        double total = 0;
        for (unsigned octave = 0; octave < octaves; ++octave)
        {
            unsigned cell[3] = {};
            Triple weight{};
            for (int e = 0; e < (volume ? 3 : 2); ++e)
            {
                const double position = (index[e] + 0.5) / size * (frequency << octave);
                cell[e] = static_cast<unsigned>(position);
                weight[e] =
                    static_cast<float>(volume ? position - cell[e] : (1 - std::cos((position - cell[e]) * M_PI)) / 2);
            }
            // Cells wrap at the base frequency, so finer octaves reuse the same lattice: at
            // frequency 2, cell 5 reads entry 1.
            const auto sample = [&, f = frequency](int n)
            {
                return test::Trilinear(
                    weight, [&](int i, int j, int k)
                    { return lattices[n][((cell[2] + k) % f * f + (cell[1] + j) % f) * f + (cell[0] + i) % f]; });
            };
            const double amplitude = std::pow(persistence, octave), length = amplitude * (1 - std::pow(sample(0), 4));
            const double azimuth = 2 * M_PI * sample(1), elevation = std::asin(2 * sample(2) - 1);
            sum[0] += length * std::sin(azimuth) * std::cos(elevation);
            sum[1] += length * std::cos(azimuth) * std::cos(elevation);
            sum[2] += length * std::sin(elevation);
            total += amplitude;
        }
        if (octaves == 0) // no noise
            return {0, 0, 0};
        return {sum[0] / total, sum[1] / total, sum[2] / total};
    }

    TexelBytes Pack() const
    {
        std::array<std::vector<float>, 3> lattices;
        for (int n = 0; n < 3; ++n)
            lattices[n] = test::PlainRandom(seeds[n]).Draw(frequency * frequency * frequency);
        TexelBytes bytes;
        for (unsigned texel = 0; texel < size * size * (volume ? size : 1); ++texel)
        {
            const auto [x, y, z] = GetMeanVector(lattices, texel);
            // This runs from 0 at x = 1 to 0.5 at x = -1, so the cirrus value cannot fall below 0.
            // Without noise it is 0.433, which makes the cirrus byte 80 where the plain one is
            // 127.
            const double q = std::sqrt(4 - (1 + x) * (1 + x)) / 4;
            for (const double value : {cirrus ? (1 + y) * (1 - q) + 0.5 - q : 1 + y, 1 + z, 1 + x, 0.0})
                bytes.push_back(static_cast<std::uint8_t>(127.5 * value));
        }
        return bytes;
    }
};

TEST(CloudTextureGenerator, NoiseFollowsThePlainFormulas)
{
    const std::array<unsigned, 3> plainSeeds{36, 2346, 2}, otherSeeds{136, 12346, 12};
    // Make3DNoiseTexture takes neither frequency nor persistence, so the volume cases state what
    // it must use: a frequency equal to the size, and 0.5.
    const PlainNoise cases[] = {{64, 2, 4, 0.79, plainSeeds},
                                {32, 4, 8, 0.8, plainSeeds}, // octaves finer than the texels
                                {24, 3, 5, 0.6, plainSeeds}, // a size that halves only three times
                                {7, 2, 1, 0.5, plainSeeds},
                                {32, 4, 3, 0.5, otherSeeds, false, true},
                                {8, 8, 3, 0.5, otherSeeds, true},
                                {16, 4, 0, 0.5, plainSeeds}, // no octaves, so no noise
                                {16, 4, 0, 0.5, otherSeeds, false, true},
                                {4, 4, 0, 0.5, otherSeeds, true}};
    test::SetDefaultLayout();
    for (const PlainNoise& noise : cases)
    {
        const TexelBytes expected = noise.Pack();
        TexelBytes bytes(expected.size(), Untouched);
        if (noise.volume)
            Make3DNoiseTexture(bytes.data(), noise.size, noise.octaves);
        else if (noise.cirrus)
            Make2DCirrusNoiseTexture(bytes.data(), noise.size, noise.frequency, noise.octaves);
        else
            Make2DNoiseTexture(bytes.data(), noise.size, noise.frequency, noise.octaves,
                               static_cast<float>(noise.persistence));
        EXPECT_TRUE(test::AreWithinOne(bytes, expected)) << &noise - cases;
    }
}

} // namespace
