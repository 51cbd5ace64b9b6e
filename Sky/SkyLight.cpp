// What the physical sky does to light: single scattering, marched along the view ray.
#include "Sky/AtmosphereRay.h"
#include "Sky/Sky.h"

namespace orvel::sky
{

namespace
{

/// A ray fades out over this depth below the ground, which softens the horizon.
constexpr float GroundFadeDepthKm = 1;

/// Light that reaches all air at all times, in watts per square metre. It keeps the night from being black.
constexpr float4 NightGlow = {0.01f, 0.01f, 0.01f, 0};

constexpr float MoonAlbedo = 0.12f;

/// The share of the light reflected by the moon that reaches the planet.
constexpr float MoonlightDilution = 0.000019038589f;

float ElevationOf(const float4& way)
{
    return std::atan2(way.z, std::sqrt(way.x * way.x + way.y * way.y));
}

} // namespace

float Sky::HenyeyGreenstein(float g, float cosine)
{
    constexpr float FourPi = 12.566371f;
    constexpr float HalfOfUniform = 0.0397885f;
    return 0.5f * (1 - g * g) / (std::pow(g * g + 1 - 2 * g * cosine, 1.5f) * FourPi) + HalfOfUniform;
}

float4 Sky::GetInscatterAngularMultiplier(float cosine, float mieFraction, float) const
{
    const float airPhase = RayleighPhase(cosine);
    const float4 haze = Mie * mieFraction;
    const float4 weighted = m_scaledRayleigh * airPhase + haze * HenyeyGreenstein(MieEccentricity, cosine);
    const float4 weights = m_scaledRayleigh + haze;

    const auto mean = [=](float sum, float weight) { return weight != 0 ? sum / weight : airPhase; };
    return {mean(weighted.x, weights.x), mean(weighted.y, weights.y), mean(weighted.z, weights.z), weighted.w};
}

float4 Sky::GetExtinction(float air, float haze, float ozone) const
{
    return m_scaledRayleigh * air + Haze * Mie * haze + Ozone * ozone;
}

float4 Sky::GetTransmittanceToSpace(float elevation, float altitudeKm) const
{
    float air, visibility, ozone, haze;
    Lookup(elevation, altitudeKm, air, visibility, ozone, haze);
    return WithW(visibility * exp(-GetExtinction(air, haze, ozone)), visibility);
}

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

float4 Sky::GetSunlightFactor(float altitudeKm) const
{
    const float elevation = HalfPi - ArcCosine(DirectionToSun.z);
    return GetTransmittanceToSpace(elevation + RefractionOffset(elevation, altitudeKm), altitudeKm);
}

float4 Sky::GetSunlightColour(const float4& position) const
{
    return GetSunlightFactor(position) * WithW(SunIrradiance, 1);
}

float4 Sky::GetSunlightColour(float altitudeKm) const
{
    return GetSunlightFactor(altitudeKm) * SunIrradiance;
}

float4 Sky::GetMoonlightColour(const float4& position) const
{
    return GetSunlightFactor(position, DirectionToMoon) * SunIrradiance * MoonAlbedo * MoonlightDilution;
}

float4 Sky::GetLocalIrradiance(float altitudeKm) const
{
    const float4 position(0, 0, altitudeKm, 0);
    return m_useMoonlight ? GetMoonlightColour(position) : GetSunlightColour(position);
}

template <class Visit>
void Sky::March(float altitudeKm, float elevation, float distanceKm, int steps, const Visit& visit) const
{
    const AtmosphereRay ray(PlanetRadius, altitudeKm, elevation);
    const float pathKm = std::min(PositivePart(distanceKm), ray.DistanceToExit(AtmosphereThickness));
    if (steps == 0)
    {
        for (const Step& step : m_steps)
            visit(ray.AltitudeAt(step.position * pathKm), step.length * pathKm);
    }
    for (int i = steps; i > 0; --i)
    {
        const auto count = static_cast<float>(steps);
        visit(ray.AltitudeAt((static_cast<float>(i) - 0.5f) * pathKm / count), pathKm / count);
    }
}

float4 Sky::GetIsotropicColourLossFactor(float altitudeKm, float elevation, float distanceKm, bool earthTest,
                                         int steps) const
{
    float4 loss(1, 1, 1, 1);
    March(altitudeKm, elevation, distanceKm, steps,
          [&](float sampleKm, float lengthKm)
          {
              float air, ozone, haze;
              LookupDensities(sampleKm, air, ozone, haze);
              loss *= WithW(exp(-lengthKm * GetExtinction(air, haze, ozone)), 1);
              if (earthTest)
                  loss *= Saturate(1 + sampleKm / GroundFadeDepthKm);
          });
    return loss;
}

float4 Sky::GetIsotropicInscatterFactor(float altitudeKm, float elevation, float distanceKm, bool earthTest,
                                        int steps) const
{
    if (earthTest && elevation < 0)
    {
        const float toEarth = GetDistanceToEarth(elevation, altitudeKm);
        if (toEarth >= 0)
            distanceKm = std::min(distanceKm, toEarth);
    }

    float4 inscatter(0, 0, 0, 0);
    float airWeight = 0;
    float hazeWeight = 0;
    float fartherKm = BeyondTheAirKm;
    March(altitudeKm, elevation, distanceKm, steps,
          [&](float sampleKm, float lengthKm)
          {
              float air, ozone, haze;
              LookupDensities(sampleKm, air, ozone, haze);
              const float4 light =
                  (GetLocalIrradiance(sampleKm) + NightGlow) * (1 - GetOvercastAtAltitudeRange(sampleKm, fartherKm));
              airWeight += air * air * lengthKm;
              hazeWeight += haze * light.w * lengthKm;

              const float4 scattering = m_scaledRayleigh * air + Mie * haze;
              const float4 scattered = float4(1, 1, 1, 1) - exp(-lengthKm * scattering);
              inscatter = inscatter * exp(-lengthKm * (scattering + Ozone * ozone)) + light * scattered;
              fartherKm = sampleKm;
          });
    return WithW(inscatter, Saturate(airWeight != 0 ? hazeWeight / airWeight : hazeWeight));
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

void Sky::ApplyFade(float4& colour, const float4& viewer, const float4& target) const
{
    constexpr float KmPerMetre = 0.001f;
    const float4 targetKm = target * KmPerMetre;
    colour =
        WithW(colour * GetColourLossFactor(viewer, targetKm, false, 0) + GetInscatter(viewer, targetKm, false, 0), 1);
}

} // namespace orvel::sky
