// The atmosphere of the physical sky: its coefficients, its profiles and the tables made from them.
#include "Sky/Sky.h"

#include "Sky/AtmosphereRay.h"
#include "Sky/FloatBits.h"
#include "Sky/TextureGenerator.h"

namespace orvel::sky
{

namespace
{

/// Absorption per km at an ozone level of 1.
constexpr float4 OzoneAbsorption = {0.0006f, 0.0004f, 0.0001f, 0};

/// Scattering grows without bound as the wavelength falls. Below this it would overflow.
constexpr float ShortestWavelengthNm = 10;

/// The marches blend two neighbouring entries of a table, and InitLookupTableSize does not clamp.
constexpr unsigned SmallestTableSize = 2;

/// A layer of the US Standard Atmosphere of 1976, in which the temperature changes linearly with altitude.
struct AirLayer
{
    float baseKm;
    float topKm;
    float baseKelvin;
    float lapseKelvinPerMetre;

    /// The barometric formula: the density relative to that at the layer's base.
    float GetDensityRatio(float altitudeKm) const
    {
        constexpr float GravityTimesMolarMass = 284.0437314505216f; // N per kmol
        constexpr float GasConstant = 8314.3203125f;                // J per kmol and K

        const float metres = MetresPerKm * (altitudeKm - baseKm);
        if (lapseKelvinPerMetre == 0)
            return std::exp(-GravityTimesMolarMass * metres / (GasConstant * baseKelvin));
        return std::pow(baseKelvin / (baseKelvin + lapseKelvinPerMetre * metres),
                        GravityTimesMolarMass / (lapseKelvinPerMetre * GasConstant) + 1);
    }
};

constexpr AirLayer AirLayers[] = {
    {0, 11, 288.15f, -0.0065f}, // troposphere
    {11, 20, 216.65f, 0},       // tropopause
    {20, 32, 216.65f, 0.001f},  // lower stratosphere
    {32, 47, 228.65f, 0.0028f}, // upper stratosphere
    {47, 53, 270.65f, 0},       // stratopause
};

/// 1 at a distance of 0, and 1/e at the width.
float Bell(float distance, float width)
{
    return std::exp(-Square(distance / width));
}

} // namespace

Sky::Sky()
{
    StepsChanged();
    SetHaze(0.5f);
    Sky::OzoneChanged();
    ChangedRayleighCoefficients();
    Sky::UpdateSunPosition();
}

float Sky::RayleighFromWavelength(float wavelengthNm)
{
    // Rayleigh's law, with the constants scaled for nanometres in and kilometres out.
    constexpr float Refractivity = 0.006009f;
    constexpr float MolecularDensity = 7.635e-12f;
    constexpr double Depolarisation = 6.0105 / 5.9755; // (6 + 3p) / (6 - 7p), with p = 0.0035

    const float fourthPower = Square(Square(std::max(wavelengthNm, ShortestWavelengthNm)));
    return static_cast<float>(TwoPi * TwoPi * TwoPi * Square(Refractivity) / (fourthPower * MolecularDensity) *
                              Depolarisation);
}

void Sky::ChangedRayleighCoefficients()
{
    if (AutomaticRayleighCoefficients)
    {
        const float4& nm = ColourWavelengthsNm;
        Rayleigh.Set(RayleighFromWavelength(nm.x), RayleighFromWavelength(nm.y), RayleighFromWavelength(nm.z), 0);
    }
    m_scaledRayleigh = Rayleigh * Density;
    RemakeSkyLookupTable();
}

void Sky::CalcMieCoefficients()
{
    if (MieWavelengthExponent == 0)
        return;

    // Angstrom's law. Its coefficient is the fit of Preetham, Shirley and Smits (1999) to the turbidity.
    constexpr float NmPerMicrometre = 1000;
    const float turbidity = Haze + 1;
    const float atOneMicrometre = 0.1f * (turbidity * 0.04608f - 0.04586f);
    const auto at = [&](float nm)
    { return atOneMicrometre * std::pow(std::max(nm, ShortestWavelengthNm) / NmPerMicrometre, MieWavelengthExponent); };
    Mie.Set(at(ColourWavelengthsNm.x), at(ColourWavelengthsNm.y), at(ColourWavelengthsNm.z), Mie.w);
}

void Sky::ChangedMieCoefficients()
{
    CalcMieCoefficients();
    RemakeSkyLookupTable();
}

void Sky::OzoneChanged()
{
    Ozone = OzoneAbsorption * OzoneLevel;
}

float4 Sky::GetMieRayleighRatio() const
{
    constexpr float Least = 1e-12f; // per km: no scattering to speak of, yet safe to divide by
    return Mie / float4::Max(m_scaledRayleigh, {Least, Least, Least, Least});
}

float Sky::GetDensityFactorAtAltitude(float altitudeKm) const
{
    if (altitudeKm < 0)
        return 1;

    float atBase = 1;
    for (const AirLayer& layer : AirLayers)
    {
        if (altitudeKm <= layer.topKm)
            return atBase * layer.GetDensityRatio(altitudeKm);
        atBase *= layer.GetDensityRatio(layer.topKm);
    }
    return 0;
}

float Sky::GetDensityAtAltitude(float altitudeKm) const
{
    return GetDensityFactorAtAltitude(altitudeKm) * Density;
}

float Sky::GetOzoneAtAltitude(float altitudeKm) const
{
    // A trace everywhere, the ozone layer, and a little more near the ground.
    constexpr float LayerWidthKm = 5;
    constexpr float GroundWidthKm = 2;
    return 0.1f + 0.9f * Bell(altitudeKm - OzoneLayerAltitude, LayerWidthKm) + 0.2f * Bell(altitudeKm, GroundWidthKm);
}

float Sky::GetOpticalLength(float elevation, float altitudeKm) const
{
    return GetOpticalLength(elevation, altitudeKm, -1);
}

float Sky::GetOpticalLength(float elevation, float altitudeKm, float maxDistanceKm) const
{
    const AtmosphereRay ray(PlanetRadius, altitudeKm, elevation);
    const float pathKm = GetOpticalPathKm(elevation, altitudeKm, maxDistanceKm);
    return ray.Integrate(pathKm, Steps, [this](float km) { return GetDensityAtAltitude(km); }) / SeaLevelAirDensity;
}

float Sky::GetHazeFactorOpticalLength(float elevation, float altitudeKm) const
{
    const AtmosphereRay ray(PlanetRadius, altitudeKm, elevation);
    return ray.Integrate(ray.DistanceToExit(AtmosphereThickness), Steps,
                         [this](float km) { return GetHazeFactorAtAltitude(km); });
}

float Sky::GetOzoneOpticalLength(float elevation, float altitudeKm) const
{
    if (altitudeKm >= AtmosphereThickness)
        return 0;
    const AtmosphereRay ray(PlanetRadius, altitudeKm, elevation);
    return ray.Integrate(ray.DistanceToExit(AtmosphereThickness), Steps,
                         [this](float km) { return GetOzoneAtAltitude(km); });
}

float Sky::GetDistanceToEarth(float elevation, float altitudeKm) const
{
    constexpr float GroundBelowRadiusKm = 1;
    return altitudeKm < 0 ? 0
                          : AtmosphereRay(PlanetRadius - GroundBelowRadiusKm, altitudeKm, elevation).DistanceToGround();
}

void Sky::StepsChanged()
{
    // Samples crowd towards the viewer, where a ray that leaves the ground meets the densest air.
    const auto positionOf = [this](float step) { return Square(1 - step / static_cast<float>(Steps)); };
    m_steps.clear();
    for (int i = 0; i < Steps; ++i)
    {
        const auto step = static_cast<float>(i);
        m_steps.push_back({positionOf(step + 0.5f), positionOf(step) - positionOf(step + 1)});
    }
    RemakeSkyLookupTable();
}

void Sky::HazeScaleHeightChanged()
{
    m_densityTableValid = false;
    RemakeSkyLookupTable();
}

void Sky::InitLookupTables()
{
    MakeSkyLookupTable();
}

bool Sky::MakeSkyLookupTable() const
{
    if (!m_skyTableValid)
        m_skyTable.Build(*this, *this, std::max(LookupTableSize, SmallestTableSize));
    m_skyTableValid = true;
    return true;
}

void Sky::MakeDensityLookupTable() const
{
    if (m_densityTableValid)
        return;
    const auto size = static_cast<int>(std::max(LookupTableSize, SmallestTableSize));
    float4* texels = m_densityTable.Setup(size, false, true, {0, 0, 0, 0});
    TextureGenerator::Make1DDensityImage(this, size, texels, TextureGenerator::RGBA, true);
    m_densityTableValid = true;
}

const OpticalLengthTable& Sky::GetSkyTable() const
{
    if (AutoUpdateTables || m_skyTable.IsEmpty())
        MakeSkyLookupTable();
    return m_skyTable;
}

const Texture1D4& Sky::GetDensityTable() const
{
    if (AutoUpdateTables || !m_densityTable.GetDataPointer())
        MakeDensityLookupTable();
    return m_densityTable;
}

void Sky::Lookup(float elevation, float altitudeKm, float& air, float& visibility, float& ozone, float& haze) const
{
    GetSkyTable().Lookup(elevation, altitudeKm / AtmosphereThickness, air, visibility, ozone, haze);
}

void Sky::LookupDensities(float altitudeKm, float& density, float& ozone, float& haze) const
{
    const float4 entry = GetDensityTable().Get(Saturate(altitudeKm / AtmosphereThickness));
    density = entry.x;
    ozone = entry.y;
    haze = entry.z;
}

// Haze and overcast are left out on purpose: they change all the time, and reach the fade tables with each keyframe.
unsigned Sky::GetAtmosphericPropertiesChecksum() const
{
    auto sum = static_cast<unsigned>(Steps);
    for (const float value :
         {SunIrradiance.x, MieEccentricity, HazeBaseHeightKm, HazeScaleHeightKm, Density, Rayleigh.x,
          ColourWavelengthsNm.x, ColourWavelengthsNm.y, ColourWavelengthsNm.z, MieWavelengthExponent, OzoneLevel})
        sum += FloatBits(value);
    return sum;
}

unsigned Sky::GetAtmosphericStateChecksum() const
{
    unsigned sum = GetAtmosphericPropertiesChecksum();
    for (const float value : {DirectionToSun.x, DirectionToSun.y, DirectionToSun.z, Haze, Mie.x, LatitudeRadians})
        sum += FloatBits(value);
    return sum;
}

} // namespace orvel::sky
