/*
 * Compares the light that Sky, SkyNode and ColourSky deliver with plain formulas and fixed
 * numbers. PlainSky, built on the sky under test, supplies the expected transmittance, loss,
 * inscatter and irradiance; the texture generator, the fade tables and direct queries supply the
 * values checked against it. Further tests derive skies with overrides, integrate the phase
 * weighting, tie the point forms to the ray forms, and push settings to their limits, where light
 * need only be finite and not negative. Some skies pass through several settings and keep the
 * earlier ones, so the order of changes matters there.
 */
#include "Sky/AltitudeFadeTable.h"
#include "Sky/ColourSky.h"
#include "Sky/SkyNode.h"
#include "Sky/TextureGenerator.h"
#include "Tests/Sky/Colours.h"
#include "Tests/Sky/PlainSky.h"
#include "Tests/Sky/RecordingCallback.h"

#include <functional>

namespace
{

using namespace orvel::sky;
using namespace test;

// A right angle in radians: the elevation of a ray straight up, and negated that of a ray straight
// down.
constexpr float Up = 1.5707964f;

/// How far the marches may stray from the plain formulas: by this share, or by a light too faint to matter.
constexpr float Share = 1e-3f, Faint = 1e-7f;

// Whether changes add up is decided by the loop that applies them: one test hands a single sky
// through its scenes, another makes a new sky for each.
struct Scene
{
    const char* name;
    std::function<void(Sky&)> change;
};

// The expected values are plain numbers, so an error shared by Sky and PlainSky would still show.
// All settings but the hour are defaults, hence a changed default for date, place, haze or sun can
// break this test too.
TEST(SkyLight, AfternoonMatchesAnIndependentComputation)
{
    Sky sky;
    sky.SetHourOfTheDay(15);
    EXPECT_TRUE(IsNear(sky.GetDirectionToSun(), {-0.7384f, 0.0832f, 0.6692f, 0}, 1e-3f));
    EXPECT_TRUE(IsNear(sky.GetSkyColour({0, 0, 1, 0}, 0), {0.1389f, 0.2352f, 0.4155f, 0}, 1e-3f));
    EXPECT_TRUE(IsNear(sky.GetLocalIrradiance(0), {23.203f, 21.811f, 18.875f, 1}, 1e-3f));
    EXPECT_TRUE(IsNear(sky.GetIsotropicColourLossFactor(0, 0.1f, 50, false, 0), {0.7168f, 0.5533f, 0.3047f, 1}, 1e-3f));
}

// One sky goes through all scenes, so that anything kept from an earlier one shows.
TEST(SkyLight, TablesAndQueriesStayWithThePlainFormulas)
{
    // The changes add up: the hazy scene still has the latitude and hour of the northern morning,
    // and day 268 from the moonlight. Moving or inserting a scene alters the sky for those after
    // it.
    const Scene scenes[] = {
        {"noon", [](Sky&) {}},
        {"sunset", [](Sky& s) { s.SetHourOfTheDay(17.8f); }},
        {"twilight", [](Sky& s) { s.SetHourOfTheDay(18.1f); }},
        {"moonlight",
         [](Sky& s)
         {
             s.SetDayOfTheYear(268), s.SetHourOfTheDay(23);
             ASSERT_TRUE(s.UseMoonlight());
         }},
        {"northern morning", [](Sky& s) { s.SetLatitudeRadians(0.9f), s.SetHourOfTheDay(8); }},
        {"hazy", [](Sky& s) { s.SetHaze(6); }},
        {"deep haze", [](Sky& s) { s.SetHazeScaleHeightKm(2); }},
        {"overcast", [](Sky& s) { s.SetOvercast(0.8f), s.SetOvercastBaseKm(1.5f), s.SetOvercastRangeKm(3); }},
        {"red sun",
         [](Sky& s) {
             s.SetSunIrradiance({30, 12, 5, 0});
         }},
        {"less ozone", [](Sky& s) { s.SetOzoneLevel(0.01f); }},
        {"dense",
         [](Sky& s) {
             s.SetDensity(2), s.SetColourWavelengthsNm({680, 550, 440, 0});
         }},
        {"odd steps", [](Sky& s) { s.SetSteps(7); }},
        {"small planet", [](Sky& s) { s.SetPlanetRadius(3390); }},
        {"manual sun",
         [](Sky& s) {
             s.SetAutomaticSunPosition(false), s.SetDirectionToSun({1, 1, 0.2f, 0});
         }},
    };
    constexpr unsigned Rows = 16, Columns = 5;

    Sky sky;
    for (const Scene& scene : scenes)
    {
        scene.change(sky);
        const PlainSky plain(sky);
        for (const float km : {0.0f, 2.6f, 32.0f})
        {
            using namespace TextureGenerator;
            // On for 2.6 km alone, so one pass over the altitudes covers both settings of the
            // earth test.
            const bool earthTest = km > 1 && km < 10;
            float4 toSpace[Rows], loss[Rows * Columns], inscatter[Rows * Columns];
            // A start and count of 0 fill the whole table. 16 bytes per texel mean four floats, so
            // no rounding to halves or bytes blurs the comparison.
            Make1DSkyTexture(&sky, Rows, toSpace, RGBA, 1, km, 0, 0, 16, 0, earthTest, false);
            Make2DLossTexture(&sky, Rows, Columns, loss, RGBA, km, 200, 0, 0, 16, earthTest);
            Make2DInscatterTexture(&sky, Rows, Columns, inscatter, RGBA, km, 200, 0, 0, 16, earthTest, false);

            SCOPED_TRACE(testing::Message() << scene.name << ", " << km << " km");
            ASSERT_TRUE(IsNear(sky.GetLocalIrradiance(km), plain.Irradiance(km), Share, Faint));
            for (unsigned i = 0; i < Rows * Columns; ++i)
            {
                // Rows are even in the sine of the elevation, from straight up to straight down,
                // and columns reach the 200 km asked for in steps of 50. Index 17 is row 3, column
                // 2: a sine of 1 - 6 / 15 = 0.6 at 100 km.
                const float elevation = std::asin(1 - 2.0f * (i / Columns) / (Rows - 1)),
                            distance = 50.0f * (i % Columns);
                ASSERT_TRUE(IsNear(toSpace[i / Columns], plain.Inscatter(km, elevation, 1e5f, earthTest), Share, Faint))
                    << i;
                ASSERT_TRUE(IsNear(loss[i], plain.Loss(km, elevation, distance), Share, Faint)) << i;
                ASSERT_TRUE(IsNear(inscatter[i], plain.Inscatter(km, elevation, distance, earthTest), Share, Faint))
                    << i;
            }
            // Both sides get the step count as it is, including values that are no usable count,
            // and 70, which lies above the 50 where the setter stops.
            for (const int steps : {-3, 0, 5, 70})
            {
                ASSERT_TRUE(IsNear(sky.GetIsotropicColourLossFactor(km, -0.02f, 30, true, steps),
                                   plain.Loss(km, -0.02f, 30, true, steps), Share, Faint))
                    << steps;
                ASSERT_TRUE(IsNear(sky.GetIsotropicInscatterFactor(km, -0.02f, 30, false, steps),
                                   plain.Inscatter(km, -0.02f, 30, false, steps), Share, Faint))
                    << steps;
            }
        }
    }
}

// The third keyframe arrives in blocks that begin and end anywhere in a row.
TEST(SkyLight, FadeTableTexelsStayWithThePlainFormulas)
{
    const struct
    {
        const char* name;
        float hour, irradiance, overcast;
    } cases[] = {{"day", 15, 25, 0},
                 {"twilight", 18, 25, 0},
                 {"moonlight, bright enough to outshine the night's glow", 23, 1e6f, 0},
                 {"overcast", 9, 25, 0.9f}};
    constexpr int SkySize = 9, Rows = 9, Columns = 11;

    for (const auto& c : cases)
    {
        SkyNode sky;
        sky.SetDayOfTheYear(268);
        sky.SetSunIrradiance({c.irradiance, c.irradiance, c.irradiance, c.irradiance});
        sky.SetOvercast(c.overcast);
        sky.SetOvercastBaseKm(1.5f);
        sky.SetOvercastRangeKm(3);
        // Built before the hours are set but asked afterwards, so the comparison relies on
        // PlainSky reading the sky at each query.
        const PlainSky plain(sky);

        for (const bool earthTest : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (earthTest ? ", earth test" : ""));
            RecordingCallback callback;
            AltitudeFadeTable table(&sky, &callback, SkySize, Rows, Columns, 200);
            table.SetEarthTest(earthTest);
            // The clock moves by uneven amounts, 0.23, 0.12, 0.19 and 0.17 hours, so that the
            // share of the keyframe due at each Update does not fall on whole rows.
            for (const float hoursBefore : {1.2f, 0.97f, 0.85f, 0.66f, 0.49f})
            {
                sky.SetHourOfTheDay(c.hour - hoursBefore);
                table.Update();
            }
            // The last Update ran 0.49 hours earlier, yet the keyframe must hold the light of this
            // hour, since it is computed ahead. The clock is moved here for PlainSky's sake, and
            // no further Update follows.
            sky.SetHourOfTheDay(c.hour);
            ASSERT_EQ(sky.UseMoonlight(), c.hour == 23);

            const RecordingCallback::Buffer& texels = callback.buffers[1];
            // Altitudes follow one another, each with Rows * Columns texels. Index 140 is row 12,
            // column 8: altitude 1, elevation row 3 with a sine of 1 - 6 / 8 = 0.25, and 160 km.
            // The sky has one texel for a whole row and is therefore indexed by row.
            for (unsigned i = 0; i < table.GetNumAltitudes() * Rows * Columns; ++i)
            {
                const unsigned row = i / Columns;
                const float km = table.GetAltitude(row / Rows);
                const float elevation = std::asin(1 - 2.0f * (row % Rows) / (Rows - 1));
                const float distance = 20.0f * (i % Columns);
                ASSERT_TRUE(IsNear(&texels.loss[4 * i], plain.Loss(km, elevation, distance), Share, Faint)) << i;
                ASSERT_TRUE(
                    IsNear(&texels.inscatter[4 * i], plain.Inscatter(km, elevation, distance, earthTest), Share, Faint))
                    << i;
                ASSERT_TRUE(IsNear(&texels.sky[4 * row], plain.Inscatter(km, elevation, 1e5f, earthTest), Share, Faint))
                    << i;
            }
        }
    }
}

/// Each of these skies halves a quantity by an override, as a plain sky does by a setting.
template <class Base>
void ExpectOverridesToCount()
{
    // Halves the colour but leaves w alone, and counts how often it is asked. The counter is
    // mutable because the query is const.
    struct HalfIrradiance : Base
    {
        float4 GetLocalIrradiance(float km) const override
        {
            ++calls;
            return Sky::GetLocalIrradiance(km) * float4(0.5f, 0.5f, 0.5f, 1);
        }
        mutable int calls = 0;
    } halfIrradiance;
    struct HalfSunlight : Base
    {
        float4 GetSunlightFactor(const float4& at) const override
        {
            return Sky::GetSunlightFactor(at) * float4(0.5f, 0.5f, 0.5f, 1);
        }
    } halfSunlight;
    // Half the default irradiance of 25. The first two pairs match only as long as that default
    // stands.
    Sky dimSun;
    dimSun.SetSunIrradiance({12.5f, 12.5f, 12.5f, 1});

    // The profile is asked only inside the layer, so that holds all the air.
    struct HalfOvercast : Base
    {
        float GetOvercastAtAltitude(float km) const override { return Sky::GetOvercastAtAltitude(km) / 2; }
    } halfOvercast;
    Sky thinOvercast;
    // A full overcast halved by the override has to equal the plain setting of 0.5.
    halfOvercast.SetOvercast(1), halfOvercast.SetOvercastRangeKm(70);
    thinOvercast.SetOvercast(0.5f), thinOvercast.SetOvercastRangeKm(70);

    const std::pair<const Sky*, const Sky*> twins[] = {
        {&halfIrradiance, &dimSun}, {&halfSunlight, &dimSun}, {&halfOvercast, &thinOvercast}};
    for (const auto& twin : twins)
    {
        SCOPED_TRACE(&twin - twins);
        const PlainSky plain(*twin.second);
        float4 row[5];
        // The table has two rows, but a count of 5 stops after the first, which looks straight up;
        // row has no space for more. The columns lie at 0, 10, 20, 30 and 40 km.
        TextureGenerator::Make2DInscatterTexture(twin.first, 2, 5, row, TextureGenerator::RGBA, 1, 40, 0, 5, 16, false,
                                                 false);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(IsNear(row[i], plain.Inscatter(1, Up, 10.0f * i), Share, Faint)) << i;
    }
    // Five texels, each marched in GetSteps() samples, the one at distance 0 included. A value
    // kept from one sample to the next would give a lower count and bypass the override.
    EXPECT_EQ(halfIrradiance.calls, 5 * halfIrradiance.GetSteps()) << "once for each sample";

    // Constant answers survive any interpolation between texels, so the table below must return
    // them exactly if it was filled through these overrides.
    struct OwnRays : Base
    {
        float4 GetIsotropicColourLossFactor(float, float, float, bool, int) const override { return {1, 2, 3, 4}; }
        float4 GetIsotropicInscatterFactor(float, float, float, bool, int) const override { return {5, 6, 7, 8}; }
    } ownRays;
    InterpolatedFadeTable table(&ownRays, nullptr, 4, 4, 4, 200);
    table.Update();
    EXPECT_TRUE(IsNear(table.GetIsotropicColourLossFactor(0, 50), {1, 2, 3, 4}));
    EXPECT_TRUE(IsNear(table.GetIsotropicInscatterFactor(0, 50), {5, 6, 7, 8}));
}

TEST(SkyLight, TablesFollowTheOverridesOfADerivedSky)
{
    ExpectOverridesToCount<Sky>();
    ExpectOverridesToCount<SkyNode>();
}

// Sums the weighting over the whole sphere for air without haze, a mixture, and haze alone. A
// total other than 1 would mean that scattering creates or loses light.
TEST(SkyLight, PhaseWeightingIntegratesToOne)
{
    const Sky sky;
    constexpr int Bands = 4000;
    for (const float mieWeight : {0.0f, 0.4f, 1.0f})
    {
        float4 sum(0, 0, 0, 0);
        // Bands of equal width in the cosine cover equal solid angles: 4 pi / Bands, written as 8
        // * Up / Bands. The cosine is taken mid-band, from -0.99975 to 0.99975.
        for (int i = 0; i < Bands; ++i)
            sum += sky.GetInscatterAngularMultiplier((2 * i + 1.0f) / Bands - 1, mieWeight, 0) * (8 * Up / Bands);
        EXPECT_TRUE(IsNear(sum, {1, 1, 1, 0}, 1e-3f)) << mieWeight;
    }
    // Half of (1 + g) / (4 pi (1 - g)^2), and half of 1 / (4 pi).
    EXPECT_NEAR(Sky::HenyeyGreenstein(0.8f, 1), 1.83028f, 1e-4f);
}

TEST(SkyLight, PointFormsAreRaysWeightedByTheAngleToTheSun)
{
    Sky sky;
    sky.SetHourOfTheDay(16);
    // The difference is (-24, 0, 7), whose length is exactly 25, so the ray form can be given the
    // same path as an elevation and a distance.
    const float4 from(5, 5, 1, 0), to(-19, 5, 8, 0); // 25 km away
    const float elevation = std::asin(7 / 25.0f);
    const float4 loss = sky.GetIsotropicColourLossFactor(1, elevation, 25, false, 0);
    const float4 factor = sky.GetIsotropicInscatterFactor(1, elevation, 25, false, 0);
    const float cosine = float4::dot((to - from) / 25, sky.GetDirectionToSun());
    // The factor's w carries the share of Mie scattering, which selects the mixture of phase
    // functions at this angle.
    const float4 inscatter = factor * sky.GetInscatterAngularMultiplier(cosine, factor.w, 1);

    EXPECT_TRUE(IsNear(sky.GetColourLossFactor(from, to, false, 0), loss, 1e-3f));
    EXPECT_TRUE(IsNear(sky.GetInscatter(from, to, false, 0), inscatter, 1e-3f));
    // Two equal points give no direction to normalise; the result must be black rather than NaN.
    EXPECT_TRUE(IsNear(sky.GetInscatter(from, from, false, 0), {0, 0, 0, 0}));
    EXPECT_TRUE(IsNear(sky.GetIsotropicInscatter(1, elevation, 25, false, 0),
                       factor * sky.GetInscatterAngularMultiplier(0, 1, 0)));

    float4 faded(2, 2, 2, 0);
    // The eye is given in kilometres as before, the far point in thousandths of them. The colour
    // of 2 is dimmed by the loss, the inscatter is added, and w ends as 1 although it came in as
    // 0.
    sky.ApplyFade(faded, from, to * 1000);
    EXPECT_TRUE(IsNear(faded, Rgb(2 * loss + inscatter) + float4(0, 0, 0, 1), 1e-3f));

    // Ambient light is the inscatter of one endless ray straight up, weighted as if the sun stood
    // at a right angle to it.
    const float4 overhead = sky.GetIsotropicInscatterFactor(1, Up, 1e5f, false, 0);
    EXPECT_TRUE(IsNear(sky.GetAmbientLight(1), overhead * sky.GetInscatterAngularMultiplier(0, overhead.w, 1)));
}

TEST(SkyLight, GroundHidesTheBackgroundButNotTheAir)
{
    const Sky sky;
    // The upward vector has length 7 and a stray w, neither of which may influence the colour.
    const float4 star(10, 10, 10, 0), up(0, 0, 7, 3), down(0, 0, -1, 0);
    const float4 throughAir = star * sky.GetIsotropicColourLossFactor(0, Up, 100, false, 0);
    EXPECT_TRUE(IsNear(sky.GetSkyColour(up, star, 0), sky.GetSkyColour({0, 0, 1, 0}, 0) + throughAir, 1e-3f));
    // Looking down, the star must vanish, while the air between the eye and the ground still
    // scatters light.
    EXPECT_TRUE(IsNear(sky.GetSkyColour(down, star, 2), sky.GetSkyColour(down, 2)));
    EXPECT_GT(sky.GetSkyColour(down, 2).z, 0.1f);
    EXPECT_TRUE(IsNear(sky.GetHorizonColour(2), sky.GetSkyColour({1, 0, 0, 0}, 2)));
}

TEST(SkyLight, SunlightKnowsCurvatureAndRefraction)
{
    Sky sky;
    sky.SetAutomaticSunPosition(false);
    sky.SetDirectionToSun({std::cos(0.02f), 0, std::sin(0.02f), 0});
    sky.SetSunIrradiance({20, 20, 20, 2});
    const PlainSky plain(sky);

    // 0.1 radians round the planet towards the sun, it stands that much higher.
    const float4 east(6380 * std::sin(0.1f), 0, 6380 * std::cos(0.1f) - 6378, 0);
    // The point lies 6380 km from the centre of a planet of 6378, hence at 2 km, and there the
    // sun's elevation is 0.02 + 0.1. This form is compared without refraction and with a w of 1,
    // the altitude form below with the irradiance's w of 2.
    EXPECT_TRUE(IsNear(sky.GetSunlightColour(east), plain.Transmittance(0.12f, 2) * float4(20, 20, 20, 1), 1e-3f));

    // Comes to about 0.0055 radians, so the sun is seen at 0.0255 instead of 0.02.
    const float refraction = std::exp(-10.246f * 0.02f - 0.25f) * 0.0087266f;
    EXPECT_TRUE(
        IsNear(sky.GetSunlightColour(1.0f), plain.Transmittance(0.02f + refraction, 1) * float4(20, 20, 20, 2), 1e-3f));
}

// Takes the interface, so that both kinds of sky pass through the same queries, from the ground to
// far outside the air. A failed ASSERT leaves this function, but its caller goes on.
void ExpectSaneLight(const SkyInterface& sky)
{
    ASSERT_TRUE(IsFiniteAndNotNegative(sky.GetMieRayleighRatio()));
    for (const float km : {0.0f, 30.0f, 64.0f, 100.0f, 5000.0f})
    {
        SCOPED_TRACE(testing::Message() << km << " km");
        ASSERT_TRUE(IsFiniteAndNotNegative(sky.GetAmbientLight(km)));
        ASSERT_TRUE(IsFiniteAndNotNegative(sky.GetSunlightColour(km)));
        // Starts at the planet's centre and goes 3 * km towards the sun. At 0 km this is the
        // centre itself, where no direction is up; farther out the sun stands exactly overhead,
        // where a cosine can round past 1.
        ASSERT_TRUE(IsFiniteAndNotNegative(
            sky.GetSunlightColour(3 * km * sky.GetDirectionToSun() - float4(0, 0, sky.GetPlanetRadius(), 0))));
        for (const float elevation : {-Up, -0.3f, 0.0f, 0.01f, Up})
        {
            const float4 view(std::cos(elevation), 0, std::sin(elevation), 0);
            ASSERT_TRUE(IsFiniteAndNotNegative(sky.GetSkyColour(view, {1, 1, 1, 1}, km))) << elevation;
            for (const float distance : {0.0f, 40.0f, 1e5f})
            {
                ASSERT_TRUE(IsFiniteAndNotNegative(sky.GetIsotropicColourLossFactor(km, elevation, distance, false, 0)))
                    << elevation;
                ASSERT_TRUE(IsFiniteAndNotNegative(sky.GetIsotropicInscatterFactor(km, elevation, distance, true, 0)))
                    << elevation;
            }
        }
    }
}

TEST(SkyLight, PhysicalSkyIsSaneAtTheLimitsOfItsSettings)
{
    // The automatic derivation goes off first, since it takes the coefficients from the
    // wavelengths.
    const auto manualRayleigh = [](Sky& s, float4 value)
    { s.SetAutomaticRayleighCoefficients(false), s.SetRayleigh(value); };
    // Each scene drives a divisor, an exponent or a length to an extreme. Without red scattering,
    // for instance, the ratio of Mie to Rayleigh would divide by zero in x.
    const Scene scenes[] = {
        {"default", [](Sky&) {}},
        {"no atmosphere", [](Sky& s) { s.SetAtmosphereThickness(0); }},
        {"no red scattering",
         [&](Sky& s) {
             manualRayleigh(s, {0, 0.01f, 0.02f, 0});
         }},
        {"no scattering",
         [&](Sky& s) {
             manualRayleigh(s, {0, 0, 0, 0}), s.SetMieWavelengthExponent(0), s.SetMie({0, 0, 0, 0});
         }},
        {"no wavelength",
         [](Sky& s) {
             s.SetColourWavelengthsNm({0, 0, 0, 0}), s.SetMieWavelengthExponent(-12), s.SetHaze(250);
         }},
        {"one step through the centre", [](Sky& s) { s.SetSteps(1), s.SetPlanetRadius(100); }},
        {"fog on a giant", [](Sky& s)
         { s.SetPlanetRadius(2e5f), s.SetHaze(250), s.SetHazeScaleHeightKm(0.1f), s.SetHazeBaseHeightKm(25); }},
        {"thin full overcast",
         [](Sky& s) { s.SetOvercast(1), s.SetOvercastBaseKm(100), s.SetOvercastRangeKm(0.001f); }},
        {"no table", [](Sky& s) { s.InitLookupTableSize(0); }},
        {"point sun", [](Sky& s) { s.SetSunRadiusArcMinutes(0), s.SetDensity(0); }},
    };
    for (const Scene& scene : scenes)
    {
        SCOPED_TRACE(scene.name);
        // A new sky each time, so one extreme cannot hide or cause the failure of another.
        Sky sky;
        scene.change(sky);
        ExpectSaneLight(sky);
    }
}

TEST(SkyLight, SunRoundedPastTheZenithStillShines)
{
    Sky sky;
    sky.SetAutomaticSunPosition(false);
    sky.SetDirectionToSun({0, 0, 1, 0});
    const float4 sunlight = sky.GetSunlightColour(1.0f), irradiance = sky.GetLocalIrradiance(1);
    const float4 inscatter = sky.GetIsotropicInscatterFactor(1, 0, 50, false, 0);

    // The square, about 1.08e-43, is among the coarsely spaced smallest floats. Its root comes out
    // too small, and dividing by it gives a z of about 1.0016, for which an unclamped arcsine is
    // NaN.
    sky.SetDirectionToSun({0, 0, 3.29e-22f, 0}); // its square is rounded down
    ASSERT_GT(sky.GetDirectionToSun().z, 1);
    EXPECT_FLOAT_EQ(sky.GetSunElevation(), Up);
    EXPECT_TRUE(IsNear(sky.GetSunlightColour(1.0f), sunlight));
    EXPECT_TRUE(IsNear(sky.GetLocalIrradiance(1), irradiance));
    EXPECT_TRUE(IsNear(sky.GetIsotropicInscatterFactor(1, 0, 50, false, 0), inscatter));
}

// The settings add up here, from the defaults through colours with empty channels to a sky without
// haze, without air and with a time of day close to the largest float.
TEST(SkyLight, ColourSkyIsSaneAtTheLimitsOfItsSettings)
{
    ColourSky sky;
    ExpectSaneLight(sky);
    sky.SetZenith({25, 100, 0, 0});
    sky.SetHorizon({0, 30, 30, 0});
    sky.SetHazeColour({1e4f, 0, 1, 0});
    ExpectSaneLight(sky);
    sky.SetHaze(0);
    sky.SetSunIrradiance({0, 25, 0, 0});
    ExpectSaneLight(sky);
    sky.SetAtmosphereThickness(0);
    sky.SetDaytime(3e38f);
    ExpectSaneLight(sky);
}

} // namespace
