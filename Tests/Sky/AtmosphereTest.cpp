/*
 * Checks the physical sky against published densities, closed integrals and simple geometry, then
 * checks which settings rebuild which lookup table and move which checksum. OpenSky opens two
 * further queries and counts the ozone calls, from which Rebuilds tells the table builds apart.
 * Where a test changes settings step by step, later expectations build on the state that earlier
 * steps leave, so the order of the steps matters. Altitudes and distances are in kilometres,
 * elevations in radians.
 */
#include "Sky/Sky.h"
#include "Tests/Sky/Colours.h"
#include "Tests/Sky/PlainSky.h"
#include "Tests/Support/Bytes.h"

#include <functional>
#include <sstream>

namespace
{

using namespace orvel::sky;
using namespace test;

constexpr float Up = 1.5707964f;

struct OpenSky : Sky
{
    using Sky::GetDistanceToEarth;
    using Sky::GetOvercastAtAltitudeRange;

    /// Whether each table is built anew after the change. A build shows by its calls for the ozone.
    std::pair<bool, bool> Rebuilds(const std::function<void(Sky&)>& change)
    {
        float a, b, c, d;
        // Both lookups run before the count starts, so that a table which is unbuilt, or stale
        // from an earlier change, is not put down to this one.
        LookupDensities(0, a, b, c);
        Lookup(0, 0, a, b, c, d);
        ozoneCalls = 0;
        change(*this);
        Lookup(0, 0, a, b, c, d);
        // Reads the count and zeroes it in one step, which keeps the sky table's calls apart from
        // those that the density lookup adds next.
        const bool skyTable = std::exchange(ozoneCalls, 0) > 0;
        LookupDensities(0, a, b, c);
        return {skyTable, ozoneCalls > 0};
    }

    // Counts the call and passes on the base's value, so the tables hold what a plain Sky would
    // compute. The lookups see a const object, hence the mutable counter.
    float GetOzoneAtAltitude(float km) const override { return ++ozoneCalls, Sky::GetOzoneAtAltitude(km); }

    mutable int ozoneCalls = 0;
};

TEST(Atmosphere, DensityFollowsTheStandardAtmosphere)
{
    // The published densities at these geopotential altitudes, in kg per cubic metre.
    const struct
    {
        // Below the ground the sea-level density holds, and at 53.1 km it is 0. The tolerance is a
        // share of the expected density, so that 0 must be met exactly.
        float km, density;
    } cases[] = {{-1, 1.225f},    {0, 1.225f},     {5, 0.73612f},    {11, 0.36392f},    {15, 0.19367f}, {20, 0.088035f},
                 {25, 0.039466f}, {32, 0.013225f}, {47, 0.0014275f}, {51, 0.00086160f}, {53.1f, 0}};
    Sky sky;
    sky.SetDensity(1.225f);
    for (const auto& c : cases)
        EXPECT_NEAR(sky.GetDensityAtAltitude(c.km), c.density, 2e-4f * c.density) << c.km << " km";
}

TEST(Atmosphere, OpticalLengthsConvergeOnTheIntegrals)
{
    Sky sky;
    sky.SetSteps(50);
    sky.SetHazeScaleHeightKm(8);
    sky.SetHazeBaseHeightKm(0);

    // Straight up: pressure over weight gives 8.43 km of sea-level air; the rest are a decay and two bell curves.
    EXPECT_NEAR(sky.GetOpticalLength(Up, 0), 8.434f / 1.225f, 0.02f);
    EXPECT_NEAR(sky.GetHazeFactorOpticalLength(Up, 0), 1, 0.005f);
    // 1.77245 is the square root of pi, the area under exp(-x * x), so the column comes to 6.4 +
    // 4.7 * 1.77245 = 14.73.
    EXPECT_NEAR(sky.GetOzoneOpticalLength(Up, 0), 6.4f + (0.9f * 5 + 0.2f) * 1.77245f, 0.01f);
    EXPECT_NEAR(sky.GetOpticalLength(0, 0, 2), 2 / 1.225f, 1e-3f);
    // The air ends at 64 km. A ray that starts there gathers nothing, even though it points down.
    EXPECT_EQ(sky.GetOzoneOpticalLength(-1, 64), 0);

    const PlainSky plain(sky);
    // From 3 km the horizon lies about 0.031 below level, the square root of 2 * 3 / 6378, so the
    // first two rays end at the ground and the other two leave the air.
    for (const float elevation : {-1.0f, -0.05f, 0.0f, 0.4f})
    {
        // The y component has no length to compare: it is 0 here, and the mask clears it in the
        // expected value.
        const float4 lengths(sky.GetOpticalLength(elevation, 3), 0, sky.GetHazeFactorOpticalLength(elevation, 3),
                             sky.GetOzoneOpticalLength(elevation, 3));
        EXPECT_TRUE(IsNear(lengths, plain.Lengths(elevation, 3) * float4(1, 0, 1, 1), 1e-3f)) << elevation;
    }
}

TEST(Atmosphere, RaysEndAtSpaceAndAtTheGround)
{
    const OpenSky sky;
    EXPECT_NEAR(sky.GetDistanceToSpace(Up, 4), 60, 0.01f);
    // A level ray from the ground runs sqrt(6442 * 6442 - 6378 * 6378) = 905.80 km before it is 64
    // km up.
    EXPECT_NEAR(sky.GetDistanceToSpace(0, 0), 905.80f, 0.02f);
    EXPECT_EQ(sky.GetDistanceToSpace(0, 100), 0);
    EXPECT_EQ(sky.GetDistanceToSpace(Up, 100), 0);
    EXPECT_NEAR(sky.GetDistanceToEarth(-Up, 4), 4, 0.01f);
    // From 4 km the horizon is about 0.035 below level, so a ray at -0.01 passes over the ground,
    // which is answered with -1. A start below the ground gives 0 instead.
    EXPECT_EQ(sky.GetDistanceToEarth(-0.01f, 4), -1);
    EXPECT_EQ(sky.GetDistanceToEarth(-Up, -0.5f), 0);
}

TEST(Atmosphere, HazeAndOvercastHaveTheirProfiles)
{
    OpenSky sky;
    EXPECT_FLOAT_EQ(sky.GetHazeFactorAtAltitude(-3), 2);
    EXPECT_FLOAT_EQ(sky.GetHazeAtAltitude(1), std::exp(-1.0f));

    sky.SetOvercast(0.8f);
    sky.SetOvercastBaseKm(2);
    const struct
    {
        // Overcast is 0.8 up to its base at 2 km and falls in a straight line to 0 at 3 km. From 1
        // to 2.5 km that makes 0.8 over the first kilometre and 0.6 on average over the last half:
        // (0.8 + 0.3) / 1.5 = 0.73333. A range of no length gives the value at that altitude.
        float from, to, mean;
    } cases[] = {{0, 2, 0.8f},         {1, 3, 0.6f}, {1, 2.5f, 0.73333f}, {2.5f, 2.5f, 0.4f},
                 {2.25f, 2.75f, 0.4f}, {1, 4, 0.4f}, {2.5f, 3.5f, 0.1f},  {3, 5, 0}};
    for (const auto& c : cases)
    {
        EXPECT_NEAR(sky.GetOvercastAtAltitudeRange(c.from, c.to), c.mean, 1e-5f) << c.from << " to " << c.to;
        EXPECT_NEAR(sky.GetOvercastAtAltitudeRange(c.to, c.from), c.mean, 1e-5f) << c.to << " to " << c.from;
    }
    EXPECT_EQ(sky.GetOvercastAtAltitude(1), 0.8f);
    EXPECT_EQ(sky.GetOvercastAtAltitude(4), 0);
}

TEST(Atmosphere, CoefficientsAreDerivedUnlessThatIsSwitchedOff)
{
    const float4 rayleigh(0.0074906f, 0.0138772f, 0.0287758f, 0), mie(0.0042410f, 0.0051820f, 0.0065680f, 0),
        ones(1, 1, 1, 1);
    Sky sky;
    // While coefficients are derived, the ones passed to these setters do not survive: the derived
    // values take their place.
    sky.SetRayleigh(ones);
    sky.SetMie({1, 1, 1, 0});
    sky.SetOzone(ones);
    EXPECT_TRUE(IsNear(sky.GetRayleighCoefficients(), rayleigh));
    EXPECT_TRUE(IsNear(sky.GetMieCoefficients(), mie));
    EXPECT_TRUE(IsNear(sky.GetMieRayleighRatio(), Rgb(mie / rayleigh), 1e-3f));
    // The default distance of 1e-6 would let a coefficient of 1e-5 be wrong by a tenth, so the
    // distance is 0 and the share alone decides.
    EXPECT_TRUE(IsNear(sky.GetOzone(), {6e-5f, 4e-5f, 1e-5f, 0}, 1e-5f, 0));
    sky.SetOzoneLevel(0.2f);
    EXPECT_TRUE(IsNear(sky.GetOzone(), {3e-5f, 2e-5f, 5e-6f, 0}, 1e-5f, 0));

    sky.SetDensity(2);
    EXPECT_TRUE(IsNear(sky.GetRayleighCoefficients(), rayleigh)) << "the density waits for the next Rayleigh change";
    // With the derivation off, the ones are kept and multiplied by the density of 2 that was set
    // above.
    sky.SetAutomaticRayleighCoefficients(false);
    sky.SetRayleigh(ones);
    EXPECT_TRUE(IsNear(sky.GetRayleighCoefficients(), {2, 2, 2, 2}));

    // An exponent of 0 ends the derivation for Mie: the values already there stay, and the next
    // SetMie is taken as given.
    sky.SetMieWavelengthExponent(0);
    sky.SetHaze(9);
    EXPECT_TRUE(IsNear(sky.GetMie(), mie));
    sky.SetMie(ones);
    EXPECT_TRUE(IsNear(sky.GetMie(), ones));
}

TEST(Atmosphere, EachSettingReachesItsTablesAndChecksums)
{
    const struct
    {
        const char* name;
        std::function<void(Sky&)> change;
        bool skyTable, densityTable, properties, state;
    } cases[] = {
        {"table size", [](Sky& s) { s.SetLookupTableSize(16); }, true, false, false, false},
        {"density", [](Sky& s) { s.SetDensity(2); }, true, false, true, true},
        {"steps", [](Sky& s) { s.SetSteps(3); }, true, false, true, true},
        {"thickness", [](Sky& s) { s.SetAtmosphereThickness(50); }, true, false, false, false},
        {"radius", [](Sky& s) { s.SetPlanetRadius(5000); }, true, false, false, false},
        {"haze base", [](Sky& s) { s.SetHazeBaseHeightKm(1); }, true, true, true, true},
        {"haze scale", [](Sky& s) { s.SetHazeScaleHeightKm(1); }, true, true, true, true},
        {"wavelengths",
         [](Sky& s) {
             s.SetColourWavelengthsNm({630, 540, 400, 0});
         },
         true, false, true, true},
        {"Mie, which is derived again at once",
         [](Sky& s) {
             // The derivation arrives at the same values, so the checksums stand still, yet the
             // sky table is built again.
             s.SetMie({1, 1, 1, 0});
         },
         true, false, false, false},
        {"exponent", [](Sky& s) { s.SetMieWavelengthExponent(-2); }, false, false, true, true},
        {"eccentricity", [](Sky& s) { s.SetMieEccentricity(0.5f); }, false, false, true, true},
        {"ozone level", [](Sky& s) { s.SetOzoneLevel(0); }, false, false, true, true},
        {"red sunlight",
         [](Sky& s) {
             s.SetSunIrradiance({20, 25, 25, 1});
         },
         false, false, true, true},
        {"blue sunlight",
         [](Sky& s) {
             // Just the blue component differs from the row before, 25 to 5, and neither checksum
             // moves.
             s.SetSunIrradiance({20, 25, 5, 1});
         },
         false, false, false, false},
        {"haze", [](Sky& s) { s.SetHaze(3); }, false, false, false, true},
        {"hour", [](Sky& s) { s.SetHourOfTheDay(9); }, false, false, false, true},
        {"overcast", [](Sky& s) { s.SetOvercast(1); }, false, false, false, false},
        {"ozone altitude", [](Sky& s) { s.SetOzoneLayerAltitude(9); }, false, false, false, false},
        {"sun radius", [](Sky& s) { s.SetSunRadiusArcMinutes(60); }, false, false, false, false},
        {"time zone", [](Sky& s) { s.SetTimezone(3); }, false, false, false, false},
        {"held", [](Sky& s) { s.SetAutoUpdateTables(false), s.SetHazeBaseHeightKm(2); }, false, false, true, true},
        {"on request", [](Sky& s) { s.InitLookupTables(); }, true, false, false, false},
    };
    // One sky goes through all the rows, so they cannot be reordered freely. The last one shows
    // that an explicit request rebuilds the sky table although the row before it has switched
    // automatic updates off.
    OpenSky sky;
    for (const auto& c : cases)
    {
        const unsigned properties = sky.GetAtmosphericPropertiesChecksum(), state = sky.GetAtmosphericStateChecksum();
        EXPECT_EQ(sky.Rebuilds(c.change), std::pair(c.skyTable, c.densityTable)) << c.name;
        EXPECT_EQ(sky.GetAtmosphericPropertiesChecksum() != properties, c.properties) << c.name;
        EXPECT_EQ(sky.GetAtmosphericStateChecksum() != state, c.state) << c.name;
    }
}

TEST(Atmosphere, TableThatWasNeverBuiltIsBuiltEvenWithoutAutoUpdate)
{
    // Switching updates off holds back rebuilding, not the first build, so the horizon must match
    // that of a sky with default settings.
    Sky held;
    held.SetAutoUpdateTables(false);
    EXPECT_TRUE(IsNear(held.GetHorizonColour(0), Sky().GetHorizonColour(0)));
}

TEST(Atmosphere, BaseChainsHoldOnlyThePlanetAndTheSunlight)
{
    const Sky sky;
    std::ostringstream stream;
    // The qualified calls run BaseSky's own versions even where Sky overrides them. All three
    // outputs share one stream, so the comparison also fails if a call adds anything else.
    sky.BaseSky::StreamOutAutoPropertiesDefinition(stream);
    sky.BaseSky::StreamOutAutoPropertiesState(stream);
    sky.StreamOutAutoPropertiesState(stream);
    EXPECT_EQ(stream.str(), Bytes(64.0f, 6378.0f, float4(25, 25, 25, 1)));
}

} // namespace
