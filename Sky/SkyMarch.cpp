// Each Lanes here holds one quantity for four marches along the same ray, so the formulas read as they would for one.
#include "Sky/SkyMarch.h"

namespace orvel::sky
{

namespace
{

constexpr int ColourChannels = 3;

/// A ray fades out over this depth below the ground, which softens the horizon.
constexpr float GroundFadeDepthKm = 1;

/// Light that reaches all air at all times, in watts per square metre. It keeps the night from being black.
constexpr float NightGlow = 0.01f;

/// Texture1D4's clamped read, for four coordinates. The table has two texels or more.
inline Quad ReadTable(const float4* texels, int size, Lanes coordinates)
{
    const auto last = static_cast<float>(size - 1);
    const Lanes positions = Clamp(coordinates * static_cast<float>(size), 0, last);
    const IntLanes first = __builtin_convertvector(Min(positions, Uniform(last - 1)), IntLanes);
    const Lanes shares = positions - __builtin_convertvector(first, Lanes);
    const auto read = [&](int lane)
    {
        const Lanes from = ToLanes(texels[first[lane]]);
        return from + (ToLanes(texels[first[lane] + 1]) - from) * shares[lane];
    };
    return Transpose({read(0), read(1), read(2), read(3)});
}

} // namespace

struct SkyMarch::Sample
{
    Lanes altitudeKm;
    Lanes height;   ///< the altitude as a share of the atmosphere's thickness
    Lanes lengthKm; ///< of the stretch that the sample stands for
    Lanes air;      ///< the three profiles
    Lanes ozone;
    Lanes haze;
};

const Sky* SkyMarch::AsMarchedSky(const SkyInterface& sky)
{
    const auto* physical = dynamic_cast<const Sky*>(&sky);
    return physical && physical->HasOwnLight() ? physical : nullptr;
}

SkyMarch::SkyMarch(const Sky& sky, bool earthTest, int steps)
    : m_sky(sky), m_earthTest(earthTest), m_steps(steps), m_densities(sky.GetDensityTable())
{
}

void SkyMarch::GetLoss(const Ray& ray, float4* results) const
{
    const AtmosphereRay line(m_sky.PlanetRadius, ray.altitudeKm, ray.elevation);
    ForEachFourDistances(ray, line.DistanceToExit(m_sky.AtmosphereThickness), results,
                         [&](Lanes pathKm) { return MarchLoss(line, pathKm); });
}

void SkyMarch::GetInscatter(const Ray& ray, float4* results)
{
    if (m_lightColumn.empty() && m_sky.HasOwnLight())
        PrepareLight();

    const AtmosphereRay line(m_sky.PlanetRadius, ray.altitudeKm, ray.elevation);
    float limitKm = line.DistanceToExit(m_sky.AtmosphereThickness);
    if (m_earthTest && ray.elevation < 0)
    {
        const float toEarthKm = m_sky.GetDistanceToEarth(ray.elevation, ray.altitudeKm);
        if (toEarthKm >= 0)
            limitKm = std::min(limitKm, toEarthKm);
    }
    ForEachFourDistances(ray, limitKm, results, [&](Lanes pathKm) { return MarchInscatter(line, pathKm); });
}

template <class Evaluate>
void SkyMarch::ForEachFourDistances(const Ray& ray, float limitKm, float4* results, const Evaluate& evaluate)
{
    for (unsigned first = 0; first < ray.count; first += LaneCount)
    {
        const unsigned count = std::min<unsigned>(LaneCount, ray.count - first);
        const auto distance = [&](unsigned lane) { return ray.distancesKm[first + std::min(lane, count - 1)]; };
        const Lanes pathKm = Clamp(Lanes{distance(0), distance(1), distance(2), distance(3)}, 0, limitKm);

        // Past the end of the air, a longer way changes nothing.
        if (first > 0 && ray.distancesKm[first - 1] >= limitKm && All(pathKm == limitKm))
        {
            std::fill_n(results + first, count, results[first - 1]);
            continue;
        }
        const Quad colours = Transpose(evaluate(pathKm));
        for (unsigned lane = 0; lane < count; ++lane)
            results[first + lane] = ToFloat4(colours[lane]);
    }
}

template <class Visit>
void SkyMarch::ForEachSample(const AtmosphereRay& ray, Lanes pathKm, const Visit& visit) const
{
    const int count = m_steps == 0 ? m_sky.Steps : m_steps;
    for (int i = 0; i < count; ++i)
    {
        Sample sample;
        Lanes distanceKm;
        if (m_steps == 0)
        {
            distanceKm = m_sky.m_steps[i].position * pathKm;
            sample.lengthKm = m_sky.m_steps[i].length * pathKm;
        }
        else
        {
            distanceKm = (static_cast<float>(count - i) - 0.5f) * pathKm / static_cast<float>(count);
            sample.lengthKm = pathKm / static_cast<float>(count);
        }
        sample.altitudeKm = ray.AltitudeAt(distanceKm);
        sample.height = sample.altitudeKm / m_sky.AtmosphereThickness;
        const Quad densities = ReadTable(m_densities.GetDataPointer(), m_densities.GetSize(), sample.height);
        sample.air = densities[0];
        sample.ozone = densities[1];
        sample.haze = densities[2];
        visit(sample);
    }
}

Quad SkyMarch::MarchLoss(const AtmosphereRay& ray, Lanes pathKm) const
{
    // The product of the samples' exponentials is one exponential of a sum.
    Lanes air = {}, ozone = {}, haze = {};
    Lanes aboveGround = Uniform(1);
    ForEachSample(ray, pathKm,
                  [&](const Sample& sample)
                  {
                      air += sample.air * sample.lengthKm;
                      ozone += sample.ozone * sample.lengthKm;
                      haze += sample.haze * sample.lengthKm;
                      if (m_earthTest)
                          aboveGround *= Clamp(1 + sample.altitudeKm / GroundFadeDepthKm, 0, 1);
                  });

    Quad loss = {aboveGround, aboveGround, aboveGround, aboveGround};
    for (int c = 0; c < ColourChannels; ++c)
        loss[c] *=
            Transmittance(m_sky.m_scaledRayleigh[c] * air + m_sky.Haze * m_sky.Mie[c] * haze + m_sky.Ozone[c] * ozone);
    return loss;
}

Quad SkyMarch::MarchInscatter(const AtmosphereRay& ray, Lanes pathKm) const
{
    Quad inscatter = {};
    Lanes airWeight = {}, hazeWeight = {};
    Lanes fartherKm = Uniform(BeyondTheAirKm);
    ForEachSample(ray, pathKm,
                  [&](const Sample& sample)
                  {
                      const Lanes unshaded = 1 - GetOvercast(sample.altitudeKm, fartherKm);
                      const Quad light = GetIrradiance(sample);
                      fartherKm = sample.altitudeKm;
                      airWeight += sample.air * sample.air * sample.lengthKm;
                      hazeWeight += sample.haze * light[3] * unshaded * sample.lengthKm;
#pragma GCC unroll 3
                      for (int c = 0; c < ColourChannels; ++c)
                      {
                          const Lanes scattering = m_sky.m_scaledRayleigh[c] * sample.air + m_sky.Mie[c] * sample.haze;
                          const Lanes extinction = scattering + m_sky.Ozone[c] * sample.ozone;
                          const Lanes scattered = 1 - Transmittance(scattering * sample.lengthKm);
                          inscatter[c] = inscatter[c] * Transmittance(extinction * sample.lengthKm) +
                                         (light[c] + NightGlow) * unshaded * scattered;
                      }
                  });
    inscatter[3] = Clamp(airWeight != 0 ? hazeWeight / airWeight : hazeWeight, 0, 1);
    return inscatter;
}

// All samples take the light as it falls above the origin, so it has one elevation: one column of the sky's table.
void SkyMarch::PrepareLight()
{
    const Sky& sky = m_sky;
    const float elevation = HalfPi - ArcCosine(sky.GetDirectionToLight().z);
    m_lightColumn = sky.GetSkyTable().GetColumn(elevation);
    for (float4& entry : m_lightColumn)
        entry = WithW(sky.GetOpticalDepth(entry.x, entry.z, entry.w), entry.y);
    m_irradiance = sky.m_useMoonlight ? sky.GetMoonIrradiance() : WithW(sky.SunIrradiance, 1);
}

// A single query has the same march in all lanes, and asks only once.
Quad SkyMarch::AskForIrradiance(Lanes altitudeKm) const
{
    Quad light;
    for (int lane = 0; lane < LaneCount; ++lane)
    {
        const bool repeats = lane > 0 && altitudeKm[lane] == altitudeKm[lane - 1];
        light[lane] = repeats ? light[lane - 1] : ToLanes(m_sky.GetLocalIrradiance(altitudeKm[lane]));
    }
    return Transpose(light);
}

inline Quad SkyMarch::GetIrradiance(const Sample& sample) const
{
    if (m_lightColumn.empty())
        return AskForIrradiance(sample.altitudeKm);
    const auto [red, green, blue, visibility] =
        ReadTable(m_lightColumn.data(), static_cast<int>(m_lightColumn.size()), sample.height);
    return {m_irradiance.x * visibility * Transmittance(red), m_irradiance.y * visibility * Transmittance(green),
            m_irradiance.z * visibility * Transmittance(blue), m_irradiance.w * visibility};
}

inline Lanes SkyMarch::GetOvercast(Lanes altitudeKm, Lanes fartherKm) const
{
    // Most stretches lie wholly above the layer or wholly below it.
    if (All(Min(altitudeKm, fartherKm) >= m_sky.OvercastBaseKm + m_sky.OvercastRangeKm))
        return Uniform(0);
    if (All(Max(altitudeKm, fartherKm) <= m_sky.OvercastBaseKm))
        return Uniform(m_sky.Overcast);
    const auto mean = [&](int lane) { return m_sky.GetOvercastAtAltitudeRange(altitudeKm[lane], fartherKm[lane]); };
    return Lanes{mean(0), mean(1), mean(2), mean(3)};
}

} // namespace orvel::sky
