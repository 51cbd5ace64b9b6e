/*
 * Derives the scattering of the air from the colours that the sky is meant to show, then uses it
 * to work out light loss and inscatter along any ray. The colours at zenith and horizon are
 * divided by the optical lengths in those directions to give coefficients per km, which
 * GetCoefficients blends by elevation and tops up with haze. GetTransmittance applies them to the
 * ray's own optical length, and both the loss and the inscatter factors follow from it. The
 * coefficients depend on the lookup table that the constructor builds.
 */
#include "Sky/ColourSky.h"

#include "Sky/AtmosphereRay.h"

namespace orvel::sky
{

namespace
{

constexpr unsigned TableSize = 512;
constexpr int SamplesPerRay = 6;
constexpr float AirScaleHeightKm = 32;

constexpr float4 Grey(float value)
{
    return {value, value, value, value};
}

} // namespace

ColourSky::ColourSky()
{
    Haze = 1;
    MieEccentricity = 0.7f;
    // During construction, virtual calls that the build makes on this object reach ColourSky's own
    // versions, even when a derived class is being made.
    MakeOpticalLengthLookupTable();
}

void ColourSky::TimeStep(float seconds)
{
    // An hour of 3600 seconds adds 1 / HoursPerDay. Going through the setter lets DaytimeChanged
    // move the sun.
    SetDaytime(Daytime + seconds / 60 / 60 / HoursPerDay);
}

void ColourSky::DaytimeChanged()
{
    // Daytime 0 puts the sun straight below, 0.25 on the horizon along +x, and 0.5 overhead. Later
    // elevations pass a right angle, so with the azimuth fixed the sun comes down along -x at
    // 0.75. The direct assignment bypasses the property's limit of a right angle.
    ElevationToSunRadians = ReduceFarDaytime(Daytime) * TwoPi - HalfPi;
    AzimuthToSunRadians = -HalfPi;
    SetSunPosByAngle();
}

unsigned ColourSky::GetAtmosphericPropertiesChecksum() const
{
    // Each call returns a new number, from a counter shared by all colour skies, so a caller that
    // compares checksums sees a change every time.
    static unsigned counter = 0;
    return ++counter;
}

float ColourSky::GetDensityFactorAtAltitude(float altitudeKm) const
{
    // Altitudes below sea level count as 0, which keeps the factor at 1 or less; at 32 km it is
    // exp(-1), about 0.37.
    return std::exp(-PositivePart(altitudeKm) / AirScaleHeightKm);
}

float ColourSky::GetDensityAtAltitude(float altitudeKm) const
{
    return GetDensityFactorAtAltitude(altitudeKm) * SeaLevelAirDensity;
}

float ColourSky::GetOpticalLength(float elevation, float altitudeKm) const
{
    return GetOpticalLength(elevation, altitudeKm, -1);
}

float ColourSky::GetOpticalLength(float elevation, float altitudeKm, float maxDistanceKm) const
{
    const AtmosphereRay ray(PlanetRadius, altitudeKm, elevation);
    const float pathKm = GetOpticalPathKm(elevation, altitudeKm, maxDistanceKm);
    // Dividing by the sea level density turns mass along the path into the km of sea level air
    // that would hold as much.
    return ray.Integrate(pathKm, SamplesPerRay, [this](float km) { return GetDensityAtAltitude(km); }) /
           SeaLevelAirDensity;
}

float ColourSky::GetHazeFactorOpticalLength(float elevation, float altitudeKm) const
{
    const AtmosphereRay ray(PlanetRadius, altitudeKm, elevation);
    return ray.Integrate(ray.DistanceToExit(AtmosphereThickness), SamplesPerRay,
                         [this](float km) { return GetHazeFactorAtAltitude(km); });
}

bool ColourSky::MakeOpticalLengthLookupTable() const
{
    // A table that is already filled is kept, so it has to be emptied before a call here can pick
    // up changed settings.
    if (m_opticalLengths.IsEmpty())
        m_opticalLengths.Build(*this, *this, TableSize);
    return true;
}

void ColourSky::LookupOpticalLengths(float elevation, float altitudeKm, float& air, float& visibility, float& ozone,
                                     float& haze) const
{
    // The table takes altitude as a share of the atmosphere's thickness: 16 km of 64 is looked up
    // at 0.25.
    m_opticalLengths.Lookup(elevation, altitudeKm / AtmosphereThickness, air, visibility, ozone, haze);
}

float ColourSky::GetAirOverhead(float altitudeKm) const
{
    float air, visibility, ozone, haze;
    LookupOpticalLengths(HalfPi, altitudeKm, air, visibility, ozone, haze);
    return air;
}

// Solves colour = irradiance * (1 - exp(-coefficient * opticalLength)).
float4 ColourSky::ColourToScatteringCoefficients(float4 colour, float opticalLength) const
{
    // With no air along the path no coefficient could produce the colour, and the division below
    // would fail.
    if (opticalLength <= 0)
        return Grey(0);

    // Light is capped at the sun's, so a brighter colour gives a transmittance of 0 and not a
    // negative one, which has no logarithm. A channel without sunlight gets 1, and so a
    // coefficient of 0. Example: a colour of 12.5 under a sun of 25 over a length of 10 gives
    // -ln(0.5) / 10, about 0.069.
    const auto unscattered = [](float light, float sun) { return sun != 0 ? 1 - std::min(light, sun) / sun : 1; };
    const float4& sun = SunIrradiance;
    const float4 transmittance(unscattered(colour.x, sun.x), unscattered(colour.y, sun.y), unscattered(colour.z, sun.z),
                               1);
    return WithW(-log(transmittance) / opticalLength, 0);
}

float4 ColourSky::GetFiniteCoefficients(const float4& colour, float opticalLength) const
{
    // As opaque as infinity, but a weight or a distance of 0 still cancels it.
    constexpr float OpaquePerKm = 1e30f;
    return float4::Min(ColourToScatteringCoefficients(colour, opticalLength), Grey(OpaquePerKm));
}

float4 ColourSky::GetCoefficients(float altitudeKm, float elevation, float, bool, int) const
{
    constexpr float4 Faintest = Grey(0.0001f); // even a black sky scatters this much
    constexpr float HazeOfFullColour = 50;

    float levelAir, visibility, ozone, levelHaze;
    // Elevation 0 gives the lengths for a level ray. Each colour is divided by the air in the
    // direction where it is to appear: the horizon by this, the zenith by the air overhead.
    LookupOpticalLengths(0, altitudeKm, levelAir, visibility, ozone, levelHaze);
    const float4 zenith = GetFiniteCoefficients(Zenith + Faintest, GetAirOverhead(altitudeKm));
    const float4 horizon = GetFiniteCoefficients(Horizon + Faintest, levelAir);
    const float4 haze = GetFiniteCoefficients(Haze / HazeOfFullColour * HazeColour + Faintest, levelHaze);
    // The absolute value mirrors the sky below the horizon: 45 degrees up or down gives a weight
    // of 0.5. Haze is added equally in all directions.
    return Blend(horizon, zenith, Saturate(std::abs(elevation / HalfPi))) + Haze * haze;
}

float4 ColourSky::GetTransmittance(float altitudeKm, float elevation, float distanceKm) const
{
    const float4 extinction = GetCoefficients(altitudeKm, elevation, distanceKm, false, 0);
    // A distance of 0 gives a length of 0 and so a transmittance of 1. A negative distance means
    // the whole way to space.
    return exp(-extinction * GetOpticalLength(elevation, altitudeKm, distanceKm));
}

float4 ColourSky::GetIsotropicColourLossFactor(float altitudeKm, float elevation, float distanceKm, bool, int) const
{
    return GetTransmittance(altitudeKm, elevation, distanceKm);
}

float4 ColourSky::GetIsotropicInscatterFactor(float altitudeKm, float elevation, float distanceKm, bool, int) const
{
    // The viewer will multiply by the phase. Dividing by it here gives the chosen colours in the plane of the sun.
    const float phase = RayleighPhase(std::cos(elevation - ArcSine(DirectionToSun.z)));
    const float4 scattered = Grey(1) - GetTransmittance(altitudeKm, elevation, distanceKm);
    // Haze travels in w, which BaseSky::GetAmbientLight passes on to the angular multiplier.
    return WithW(scattered * SunIrradiance / phase, Haze);
}

float4 ColourSky::GetInscatterAngularMultiplier(float cosine, float, float altitudeKm) const
{
    constexpr float4 NegligiblePerKm = Grey(0.000001f);
    const float4 zenith = GetFiniteCoefficients(Zenith, GetAirOverhead(altitudeKm));
    // The ratio is close to 1 in a channel that the zenith colour uses and 0 in one that it does
    // not, where the tiny addend prevents 0 / 0. That leaves the phase, which
    // GetIsotropicInscatterFactor has divided out.
    return zenith * RayleighPhase(cosine) / (zenith + NegligiblePerKm);
}

float4 ColourSky::GetLocalIrradiance(float) const
{
    constexpr float WattsOfWhite = 25; // per square metre
    return Sunlight * WattsOfWhite;
}

float ColourSky::GetOvercastFactor(float elevation, float altitudeKm, float maxDistanceKm) const
{
    const AtmosphereRay ray(PlanetRadius, altitudeKm, elevation);
    const float stepKm = GetOpticalPathKm(elevation, altitudeKm, maxDistanceKm) / SamplesPerRay;
    float air = 0;
    float shadedAir = 0;
    for (int i = 0; i < SamplesPerRay; ++i)
    {
        const float startKm = ray.AltitudeAt(static_cast<float>(i) * stepKm);
        const float endKm = ray.AltitudeAt(static_cast<float>(i + 1) * stepKm);
        const float density = GetDensityAtAltitude((startKm + endKm) / 2);
        // Weighting by density makes dense low air count for most. The segments are equally long,
        // so their length would cancel in the final ratio and is left out.
        air += density;
        shadedAir += density * GetOvercastAtAltitudeRange(startKm, endKm);
    }
    // Gives the share of the air that the overcast leaves lit: if three of six equally dense
    // segments are fully shaded, the result is 0.5.
    return PositivePart(1 - shadedAir / air);
}

} // namespace orvel::sky
