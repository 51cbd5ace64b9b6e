/*
 * Checks the sky whose colours are chosen rather than derived from physics. Its air must scatter
 * light so that a long ray shows the chosen horizon and zenith, while the simpler queries return
 * those colours directly. The expected numbers rest on an exponential air profile and on a colour
 * being the share of the sunlight of 25 that a ray loses.
 */
#include "Sky/ColourSky.h"

#include "Tests/Sky/Colours.h"

namespace
{

using namespace orvel::sky;
using namespace test;

constexpr float Up = 1.5707964f;

struct OpenColourSky : ColourSky
{
    using ColourSky::ColourToScatteringCoefficients;
    using ColourSky::GetOvercastFactor;
};

TEST(ColourSky, SunGoesRoundFromEastToWestWithoutADate)
{
    ColourSky sky;
    sky.SetDaytime(0.75f);
    EXPECT_TRUE(IsNear(sky.GetDirectionToLight(), {-1, 0, 0, 0}));
    // Half a day takes 0.75 to 1.25: the daytime runs on past 1, as there is no date to carry
    // into. The infinite step and the NaN that follow must leave it there.
    sky.TimeStep(43200);
    sky.TimeStep(INFINITY);
    sky.SetDaytime(NAN);
    EXPECT_EQ(sky.GetDaytime(), 1.25f);
    EXPECT_TRUE(IsNear(sky.GetApparentDirectionToSun(), {1, 0, 0, 0}));

    // The vector need not have unit length. Equal parts of -x and z give an azimuth of a quarter
    // turn and an elevation of an eighth.
    sky.SetDirectionToSun({-2, 0, 2, 0});
    EXPECT_FLOAT_EQ(sky.GetAzimuthToSunRadians(), Up);
    EXPECT_FLOAT_EQ(sky.GetElevationToSunRadians(), Up / 2);
}

TEST(ColourSky, ItsAirScattersTheChosenColours)
{
    ColourSky sky;
    sky.SetHaze(0);
    sky.SetDaytime(0.25f);
    const float4 sun = Rgb(sky.GetSunIrradiance());
    const struct
    {
        float elevation, cosineToSun;
        float4 colour;
    } views[] = {{Up, 0, sky.GetZenith()}, {0, 1, sky.GetHorizon()}};
    for (const auto& view : views)
    {
        // The table's half-texel offset makes the horizon a little brighter.
        const float4 factor = sky.GetIsotropicInscatterFactor(0, view.elevation, 1e5f, false, 0);
        const float4 seen = factor * sky.GetInscatterAngularMultiplier(view.cosineToSun, factor.w, 0);
        EXPECT_TRUE(IsNear(seen, view.colour, view.elevation == 0 ? 0.05f : 0.003f));
        // What the ray takes from the sunlight must equal what it scatters into view.
        EXPECT_TRUE(
            IsNear(sun - sun * sky.GetIsotropicColourLossFactor(0, view.elevation, 1e5f, false, 0), seen, 0.003f));
    }

    // Haze of 50 adds its colour's coefficient 50 times over, and that colour is reached over the level haze length.
    const float clear = sky.GetIsotropicColourLossFactor(0, 0, 1, false, 0).x;
    sky.SetHaze(50);
    sky.SetHazeColour({5, 5, 5, 0});
    // The haze colour of 5 takes a fifth of the sunlight of 25, hence the log of 0.8. As the table
    // reads the horizon half a texel up, the expected haze length is taken at Up / 511 as well.
    const float perKm = std::log(clear / sky.GetIsotropicColourLossFactor(0, 0, 1, false, 0).x);
    EXPECT_NEAR(perKm, -50 * std::log(0.8f) / sky.GetHazeFactorOpticalLength(Up / 511, 0), 0.05f * perKm);
    EXPECT_EQ(sky.GetIsotropicInscatterFactor(0, 0, 1, false, 0).w, 50);
}

TEST(ColourSky, AirAndOvercastAlongARay)
{
    OpenColourSky sky;
    EXPECT_FLOAT_EQ(sky.GetDensityAtAltitude(-3), 1.225f);
    // The density falls as exp(-h / 32) over 64 km, which integrates to 27.67. The next line takes
    // one kilometre from 32 km up, so the value at its middle, 32.5 km, is close enough.
    EXPECT_NEAR(sky.GetOpticalLength(Up, 0), 32 * (1 - std::exp(-2.0f)), 0.15f);
    EXPECT_NEAR(sky.GetOpticalLength(Up, 32, 1), std::exp(-32.5f / 32), 1e-3f);

    // Over a length of 2, black needs no scattering, 12.5 is half the sunlight and gives ln(2) / 2
    // = 0.347, and 40 is more than the sunlight has, so no finite coefficient reaches it.
    const float4 coefficients = sky.ColourToScatteringCoefficients({0, 12.5f, 40, 9}, 2);
    EXPECT_EQ(coefficients.x, 0);
    EXPECT_FLOAT_EQ(coefficients.y, std::log(2.0f) / 2);
    EXPECT_EQ(coefficients.z, INFINITY);

    sky.SetOvercast(0.8f);
    sky.SetOvercastBaseKm(5);
    // A ray that ends at 4 km stays below the overcast and keeps 1 - 0.8 of the light; one that
    // starts at 7 km is above it and keeps all.
    EXPECT_NEAR(sky.GetOvercastFactor(Up, 0, 4), 0.2f, 1e-5f);
    EXPECT_NEAR(sky.GetOvercastFactor(Up, 7, -1), 1, 1e-5f);
}

TEST(ColourSky, OtherQueriesGiveTheColoursThemselves)
{
    ColourSky colours;
    colours.SetSunlight({1, 2, 3, 4});
    const SkyInterface& sky = colours;
    const float4 any(1, 0, 0, 0), ones(1, 1, 1, 1), horizon(0.8f, 0.9f, 1.3f, 0);
    // Some rows add or multiply two queries to check both at once. The second row is the sky
    // colour of the first laid over the ones passed in.
    const std::pair<float4, float4> answers[] = {
        {sky.GetSkyColour(any, 0), {0.5f, 0.5f, 0.9f, 0}},
        {sky.GetSkyColour(any, ones, 0), {1.5f, 1.5f, 1.9f, 1}},
        {sky.GetColourLossFactor(any, ones, true, 0), ones},
        {sky.GetInscatter(any, ones, true, 0), horizon},
        {sky.GetIsotropicInscatter(0, 0, 1, true, 0), horizon},
        {sky.GetLocalIrradiance(0), {25, 50, 75, 100}},
        {sky.GetRayleighCoefficients() + sky.GetMieCoefficients(), {0, 0, 0, 2}},
        {sky.GetMieRayleighRatio(), ones},
        {sky.GetSunlightColour(any) + sky.GetSunlightColour(0.0f), {2, 4, 6, 8}},
        {sky.GetSunlightFactor(any) * sky.GetSunlightFactor(0.0f), ones},
    };
    for (const auto& answer : answers)
        EXPECT_TRUE(IsNear(answer.first, answer.second)) << "answer " << &answer - answers;

    const unsigned checksum = sky.GetAtmosphericPropertiesChecksum();
    EXPECT_EQ(sky.GetAtmosphericStateChecksum(), checksum + 2);
}

} // namespace
