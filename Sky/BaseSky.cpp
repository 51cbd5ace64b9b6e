/*
 * Computes the geometry and the haze and overcast profiles that do not depend on how the air
 * scatters light. The sun is held both as a vector and as two angles, and whichever is set, the
 * other is derived from it. Path lengths come from AtmosphereRay, cut off at the top of the
 * atmosphere.
 */
#include "Sky/BaseSky.h"

#include "Sky/AtmosphereRay.h"

namespace orvel::sky
{

const float4& BaseSky::GetAmbientLight(float altitudeKm) const
{
    // The reference returned is to this one object, shared by all skies, so its value lasts only
    // until the next call.
    static float4 ambient;
    const float4 overhead = GetIsotropicInscatterFactor(altitudeKm, HalfPi, BeyondTheAirKm, false, 0);
    ambient = overhead * GetInscatterAngularMultiplier(0, overhead.w, altitudeKm);
    return ambient;
}

float BaseSky::GetHazeAtAltitude(float altitudeKm) const
{
    return Haze * GetHazeFactorAtAltitude(altitudeKm);
}

float BaseSky::GetHazeFactorAtAltitude(float altitudeKm) const
{
    const float falloff = std::exp((HazeBaseHeightKm - PositivePart(altitudeKm)) / HazeScaleHeightKm);
    // Dividing by the scale height makes the part above the base height integrate to 1. With base
    // and scale both 0.5 km, the ground gives 1 / 0.5 = 2, and 1 km gives exp(-1) / 0.5, about
    // 0.74.
    return std::min(falloff, 1.0f) / HazeScaleHeightKm;
}

float BaseSky::GetOvercastAtAltitude(float altitudeKm) const
{
    if (altitudeKm < OvercastBaseKm)
        return Overcast;
    // With a base of 2 km and a range of 4, an altitude of 5 km keeps (2 + 4 - 5) / 4 = 0.25 of
    // the overcast.
    return Overcast * Saturate((OvercastBaseKm + OvercastRangeKm - altitudeKm) / OvercastRangeKm);
}

float BaseSky::GetOvercastAtAltitudeRange(float altitude1Km, float altitude2Km) const
{
    const float low = std::min(altitude1Km, altitude2Km);
    const float high = std::max(altitude1Km, altitude2Km);
    const float top = OvercastBaseKm + OvercastRangeKm;
    if (top <= low)
        return 0;
    if (high <= OvercastBaseKm)
        return Overcast;
    // Equal altitudes inside the layer have no span to average over, and would divide by 0 below.
    if (high == low)
        return GetOvercastAtAltitude(low);

    // Inside the layer the profile is linear, so its mean there is its value half way.
    const float insideLow = std::max(low, OvercastBaseKm);
    const float insideHigh = std::min(high, top);
    // Weights each part by its share of the height; any part above the top adds nothing. For a
    // full overcast with base 1 and range 2, the span from 0 to 2 km gives 0.5 * 1 + 0.5 * 0.75 =
    // 0.875.
    const float below = (insideLow - low) / (high - low);
    const float inside = (insideHigh - insideLow) / (high - low);
    return Saturate(below * Overcast + inside * GetOvercastAtAltitude((insideLow + insideHigh) / 2));
}

float BaseSky::GetDistanceToSpace(float elevation, float altitudeKm) const
{
    return AtmosphereRay(PlanetRadius, altitudeKm, elevation).DistanceToExit(AtmosphereThickness);
}

float BaseSky::GetOpticalPathKm(float elevation, float altitudeKm, float maxDistanceKm) const
{
    const float toSpace = GetDistanceToSpace(elevation, altitudeKm);
    return maxDistanceKm < 0 ? toSpace : std::min(toSpace, maxDistanceKm);
}

void BaseSky::SetSunPosByDirection()
{
    Normalise(DirectionToSun);
    // The vector must be normalised by now, as the arcsine needs z within -1 to 1. The angles are
    // assigned directly, because a change through their properties leads to SetSunPosByAngle.
    ElevationToSunRadians = ArcSine(DirectionToSun.z);
    AzimuthToSunRadians = AzimuthOf(DirectionToSun);
    UpdateSunPosition();
}

void BaseSky::SetSunPosByAngle()
{
    PointAt(DirectionToSun, AzimuthToSunRadians, ElevationToSunRadians);
}

void BaseSky::SetMoonPosByDirection()
{
    Normalise(DirectionToMoon);
}

void BaseSky::Normalise(float4& direction)
{
    const float size = length(direction);
    // A length that is zero, subnormal, infinite or NaN fails isnormal, and the fallback then
    // clears w as well.
    direction = std::isnormal(size) ? direction / size : float4(0, 0, 1, 0);
}

void BaseSky::PointAt(float4& direction, float azimuth, float elevation)
{
    const float level = std::cos(elevation);
    // Azimuth 0 points along -y and a quarter turn along -x; AzimuthOf uses the same signs to undo
    // this.
    direction.Set(-std::sin(azimuth) * level, -std::cos(azimuth) * level, std::sin(elevation), direction.w);
}

float BaseSky::AzimuthOf(const float4& direction)
{
    return std::atan2(-direction.x, -direction.y);
}

} // namespace orvel::sky
