// The light of the physical sky: the phase functions, sunlight and moonlight, and the queries along a ray.
#include "Sky/Sky.h"
#include "Sky/SkyMarch.h"

namespace orvel::sky
{

namespace
{

// The angle above the horizontal in radians, from -pi/2 to pi/2. The root is not negative, so a
// way straight up gives pi/2, and a way of no length gives 0.
float ElevationOf(const float4& way)
{
    return std::atan2(way.z, std::sqrt(way.x * way.x + way.y * way.y));
}

} // namespace

// Half a Henyey-Greenstein lobe plus half of a uniform phase, 1 / (8 pi), so the whole sphere
// still sums to 1. With g = 0 both halves are 0.0398 and make 1 / (4 pi). Keep g between -1 and 1:
// g = 1 with cosine = 1 is 0 / 0.
float Sky::HenyeyGreenstein(float g, float cosine)
{
    constexpr float FourPi = 12.566371f;
    constexpr float HalfOfUniform = 0.0397885f;
    return 0.5f * (1 - g * g) / (std::pow(g * g + 1 - 2 * g * cosine, 1.5f) * FourPi) + HalfOfUniform;
}

// Averages the phases of air and haze for each colour, weighted by how much each scatters. With
// weights of 0.01 for air and 0.03 for haze, the haze phase counts for three quarters. The w stays
// an undivided sum.
float4 Sky::GetInscatterAngularMultiplier(float cosine, float mieFraction, float) const
{
    const float airPhase = RayleighPhase(cosine);
    const float4 haze = Mie * mieFraction;
    const float4 weighted = m_scaledRayleigh * airPhase + haze * HenyeyGreenstein(MieEccentricity, cosine);
    const float4 weights = m_scaledRayleigh + haze;

    // A colour that nothing scatters takes the air's phase, which avoids a division by zero.
    const auto mean = [=](float sum, float weight) { return weight != 0 ? sum / weight : airPhase; };
    return {mean(weighted.x, weights.x), mean(weighted.y, weights.y), mean(weighted.z, weights.z), weighted.w};
}

float4 Sky::GetOpticalDepth(float air, float haze, float ozone) const
{
    return m_scaledRayleigh * air + Haze * Mie * haze + Ozone * ozone;
}

float4 Sky::GetTransmittanceToSpace(float elevation, float altitudeKm) const
{
    float air, visibility, ozone, haze;
    Lookup(elevation, altitudeKm, air, visibility, ozone, haze);
    // The visibility dims the colours and also replaces w, where the exponential has no meaning as
    // a colour.
    return WithW(visibility * exp(-GetOpticalDepth(air, haze, ozone)), visibility);
}

// Takes altitude and local vertical from the planet's centre, which lies PlanetRadius below the
// origin. With a radius of 6400 km, the point (100, 0, 0) is 0.78 km up. The direction must have
// unit length, as its dot product serves as a cosine.
float4 Sky::GetSunlightFactor(const float4& position, const float4& direction) const
{
    const float4 fromCentre(position.x, position.y, position.z + PlanetRadius, 0);
    const float radius = length(fromCentre);
    const float4 up = fromCentre / radius;
    return GetTransmittanceToSpace(HalfPi - ArcCosine(float4::dot(up, direction)), radius - PlanetRadius);
}

float4 Sky::GetSunlightFactor(const float4& position) const
{
    return GetSunlightFactor(position, DirectionToSun);
}

// Above the origin the vertical is z, so z alone gives the elevation. This overload adds
// refraction and those that take a position do not, so their results can differ at the same
// altitude.
float4 Sky::GetSunlightFactor(float altitudeKm) const
{
    const float elevation = HalfPi - ArcCosine(DirectionToSun.z);
    return GetTransmittanceToSpace(elevation + RefractionOffset(elevation, altitudeKm), altitudeKm);
}

float4 Sky::GetSunlightColour(const float4& position) const
{
    // The 1 leaves the visibility in w unscaled; the march weighs haze with it.
    return GetSunlightFactor(position) * WithW(SunIrradiance, 1);
}

float4 Sky::GetSunlightColour(float altitudeKm) const
{
    return GetSunlightFactor(altitudeKm) * SunIrradiance;
}

float4 Sky::GetMoonIrradiance() const
{
    constexpr float Albedo = 0.12f;
    constexpr float Dilution = 0.000019038589f; // the share of the reflected light that reaches the planet
    return SunIrradiance * Albedo * Dilution;
}

float4 Sky::GetMoonlightColour(const float4& position) const
{
    return GetSunlightFactor(position, DirectionToMoon) * GetMoonIrradiance();
}

// SkyMarch asks here when it has no light column. Sun or moon is chosen, not summed, and
// PrepareLight has to make the same choice.
float4 Sky::GetLocalIrradiance(float altitudeKm) const
{
    const float4 position(0, 0, altitudeKm, 0);
    return m_useMoonlight ? GetMoonlightColour(position) : GetSunlightColour(position);
}

float4 Sky::GetIsotropicColourLossFactor(float altitudeKm, float elevation, float distanceKm, bool earthTest,
                                         int steps) const
{
    float4 loss;
    SkyMarch(*this, earthTest, steps).GetLoss({altitudeKm, elevation, &distanceKm, 1}, &loss);
    return loss;
}

// The w of the result is the march's haze weight, from 0 to 1, which GetInscatter passes on as
// mieFraction.
float4 Sky::GetIsotropicInscatterFactor(float altitudeKm, float elevation, float distanceKm, bool earthTest,
                                        int steps) const
{
    float4 inscatter;
    SkyMarch(*this, earthTest, steps).GetInscatter({altitudeKm, elevation, &distanceKm, 1}, &inscatter);
    return inscatter;
}

float4 Sky::GetIsotropicInscatter(float altitudeKm, float elevation, float distanceKm, bool earthTest, int steps) const
{
    return GetIsotropicInscatterFactor(altitudeKm, elevation, distanceKm, earthTest, steps) *
           GetInscatterAngularMultiplier(0, 1, 0);
}

float4 Sky::GetColourLossFactor(const float4& from, const float4& to, bool earthTest, int steps) const
{
    return GetIsotropicColourLossFactor(from.z, ElevationOf(to - from), length(to - from), earthTest, steps);
}

float4 Sky::GetIsotropicInscatterFactor(const float4& from, const float4& to, bool earthTest, int steps) const
{
    return GetIsotropicInscatterFactor(from.z, ElevationOf(to - from), length(to - from), earthTest, steps);
}

float4 Sky::GetInscatter(const float4& from, const float4& to, bool earthTest, int steps) const
{
    constexpr float ShortestWayKm = 1e-12f; // a shorter one has no direction
    const float4 factor = GetIsotropicInscatterFactor(from, to, earthTest, steps);
    float4 view = to - from;
    if (length(view) < ShortestWayKm)
        return factor;
    unit(view);
    return factor * GetInscatterAngularMultiplier(float4::dot(view, DirectionToSun), factor.w, from.z);
}

float4 Sky::GetSkyColour(const float4& direction, const float4& background, float altitudeKm) const
{
    float4 view = direction;
    unit(view);
    const float4 viewer(0, 0, altitudeKm, 0);
    // The march cuts this length where the ray leaves the air.
    const float4 space = viewer + BeyondTheAirKm * view;

    // The ground hides the background, but the air's own light carries on below the horizon.
    const float4 seenBackground = background * GetColourLossFactor(viewer, space, true, 0);
    const float4 factor = GetIsotropicInscatterFactor(viewer, space, false, 0);
    return seenBackground +
           factor * GetInscatterAngularMultiplier(float4::dot(view, DirectionToSun), factor.w, altitudeKm);
}

float4 Sky::GetSkyColour(const float4& direction, float altitudeKm) const
{
    return GetSkyColour(direction, float4(0, 0, 0, 0), altitudeKm);
}

float4 Sky::GetHorizonColour(float altitudeKm) const
{
    return GetSkyColour(float4(1, 0, 0, 0), altitudeKm);
}

// The viewer is taken in kilometres and the target in metres. Both marches skip the ground test,
// so a target below ground level is not faded out, and w ends as 1.
void Sky::ApplyFade(float4& colour, const float4& viewer, const float4& target) const
{
    const float4 targetKm = target * KmPerMetre;
    colour =
        WithW(colour * GetColourLossFactor(viewer, targetKm, false, 0) + GetInscatter(viewer, targetKm, false, 0), 1);
}

} // namespace orvel::sky
