/*
 * Computes irradiance, transmittance, loss and inscatter directly, with altitudes in kilometres
 * above the ground and angles in radians. The constructor tabulates densities by altitude and
 * optical lengths by altitude and elevation. Loss and Inscatter walk a ray through samples of the
 * densities, and Inscatter lights each sample through Irradiance, which reads the lengths by way
 * of Transmittance. The tables keep the settings of the moment of construction while coefficients
 * are read at each call, so a changed sky needs a new object.
 */
#pragma once

#include "Sky/Sky.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace test
{

/// The light of the physical sky, formula by formula and with no short cut. It takes only settings, coefficients and
/// the directions of sun and moon from the sky that it checks.
class PlainSky
{
public:
    using float4 = orvel::sky::float4;

    // The sky is held by reference and must outlive this object. Its lookup table size must be at
    // least 2, as the table steps divide by size - 1.
    explicit PlainSky(const orvel::sky::Sky& sky)
        : m_sky(sky), m_radius(sky.GetPlanetRadius()), m_top(sky.GetAtmosphereThickness()),
          m_size(sky.GetLookupTableSize()), m_steps(sky.GetSteps())
    {
        for (int i = 0; i < m_size; ++i)
        {
            const float km = m_top * i / m_size;
            // Zero in the last texel ends the atmosphere, because Filter holds that texel for
            // higher altitudes.
            m_densities.push_back(i < m_size - 1 ? float4(Air(km), Ozone(km), Haze(km), 0) : float4(0, 0, 0, 0));
            for (int j = 0; j < m_size; ++j)
                m_lengths.push_back(Lengths((2.0f * j / (m_size - 1) - 1) * Pi / 2, float(i) / (m_size - 1) * m_top));
        }
    }

    float4 Irradiance(float km) const
    {
        const float4 direction = m_sky.UseMoonlight() ? m_sky.GetDirectionToMoon() : m_sky.GetDirectionToSun();
        const float fromCentre = km + m_radius;
        // Beyond the planet's centre the altitude is mirrored to the far side, so the direction's
        // height changes sign with it.
        const float4 factor = Transmittance(Pi / 2 - std::acos(fromCentre > 0 ? direction.z : -direction.z),
                                            std::abs(fromCentre) - m_radius);
        float4 light = factor * m_sky.GetSunIrradiance();
        if (m_sky.UseMoonlight())
            return light * 0.12f * 0.000019038589f;
        // Inscatter weighs haze by w, which in sunlight is the visible share of the sun's disc
        // alone.
        light.w = factor.w;
        return light;
    }

    float4 Transmittance(float elevation, float km) const
    {
        const auto row = [&](int i)
        { return Filter(elevation / Pi + 0.5f, [&](int j) { return m_lengths[i * m_size + j]; }); };
        const float4 lengths = Filter(km / m_top, row);
        float4 factor = lengths.y * Exp(-Extinction(lengths.x, lengths.z, lengths.w));
        factor.w = lengths.y;
        return factor;
    }

    float4 Loss(float km, float elevation, float distance, bool earthTest = false, int steps = 0) const
    {
        float4 loss(1, 1, 1, 1);
        for (const Sample& s : Samples(km, elevation, std::min(distance, ToSpace(elevation, km)), steps))
        {
            loss *= Exp(-s.length * Extinction(s.air, s.haze, s.ozone));
            // The loss fades out over the first kilometre below ground: a sample at -0.25 km lets
            // 0.75 through, one below -1 km nothing.
            if (earthTest && s.km < 0)
                loss *= s.km < -1 ? 0 : 1 + s.km;
        }
        return loss;
    }

    float4 Inscatter(float km, float elevation, float distance, bool earthTest = false, int steps = 0) const
    {
        distance = std::min(distance, ToSpace(elevation, km));
        // Start and ground sphere are both taken 1 km lower, so a ray straight down from 3 km
        // still meets the ground after 3 km. The smaller root is the nearer crossing; a start
        // below ground makes it negative, hence the clamp to zero.
        const float ground = m_radius - 1, start = ground + km, b = 2 * start * std::sin(elevation);
        const float discriminant = b * b - 4 * (start * start - ground * ground);
        if (earthTest && elevation < 0 && discriminant >= 0)
            distance = std::min(distance, std::max((-b - std::sqrt(discriminant)) / 2, 0.0f));

        float4 sum(0, 0, 0, 0);
        float airWeight = 0, hazeWeight = 0, previousKm = 100000;
        // Samples come from far to near, and the order matters: each one dims the light gathered
        // behind it before adding its own.
        for (const Sample& s : Samples(km, elevation, distance, steps))
        {
            const float4 light =
                (Irradiance(s.km) + float4(0.01f, 0.01f, 0.01f, 0)) * (1 - MeanOvercast(s.km, previousKm));
            airWeight += s.air * s.air * s.length;
            hazeWeight += s.haze * light.w * s.length;
            const float4 sigma = m_sky.GetRayleighCoefficients() * s.air + m_sky.GetMie() * s.haze;
            sum = sum * Exp(-s.length * (sigma + m_sky.GetOzone() * s.ozone)) +
                  light * (float4(1, 1, 1, 1) - Exp(-s.length * sigma));
            previousKm = s.km;
        }
        // A path without air would divide by zero, so there the haze weight stands alone.
        sum.w = std::clamp(airWeight == 0 ? hazeWeight : hazeWeight / airWeight, 0.0f, 1.0f);
        return sum;
    }

    /// Air, visibility, haze and ozone.
    float4 Lengths(float elevation, float km) const
    {
        const float start = m_radius + km, step = ToSpace(elevation, km) / m_steps;
        float4 sum(0, 0, 0, 0);
        for (int i = 0; i < m_steps; ++i)
        {
            const float t = (i + 0.5f) * step;
            // The law of cosines gives the height at distance t; the clamp keeps rounding from
            // taking the root of a negative number.
            const float h =
                std::sqrt(std::max(t * t + start * start + 2 * start * t * std::sin(elevation), 0.0f)) - m_radius;
            sum += float4(Air(h) * m_sky.GetDensity() / 1.225f, 0, Haze(h), km < m_top ? Ozone(h) : 0) * step;
        }
        const float sun = m_sky.GetSunRadiusArcMinutes() * Pi / 10800;
        // The horizon dips by acos(radius / start), which needs an altitude of at least zero. A
        // sun centred on the horizon is half visible; one radius higher gives 1, one radius lower
        // 0.
        sum.y = std::clamp(1 - (sun - (elevation + std::acos(m_radius / start))) / (2 * sun), 0.0f, 1.0f);
        return sum;
    }

private:
    static constexpr float Pi = 3.14159265f;

    struct Sample
    {
        float km, length, air, ozone, haze;
    };

    static float4 Exp(const float4& v) { return {std::exp(v.x), std::exp(v.y), std::exp(v.z), std::exp(v.w)}; }

    static float Air(float km)
    {
        constexpr float K = 284.04373f / 8314.3203f;
        const auto lapse = [&](float base, float kelvin, float rate)
        { return std::pow(kelvin / (kelvin + rate * 1000 * (km - base)), K / rate + 1); };
        // At constant temperature the rate is zero, which lapse would divide by.
        const auto isothermal = [&](float base, float kelvin) { return std::exp(-K * 1000 * (km - base) / kelvin); };
        if (km <= 11)
            return km < 0 ? 1 : lapse(0, 288.15f, -0.0065f);
        // Each layer goes on from the density at the top of the one below. The borders must stay
        // inclusive: with < 20, Air(20) would call itself without end.
        if (km <= 32)
            return km <= 20 ? Air(11) * isothermal(11, 216.65f) : Air(20) * lapse(20, 216.65f, 0.001f);
        if (km <= 53)
            return km <= 47 ? Air(32) * lapse(32, 228.65f, 0.0028f) : Air(47) * isothermal(47, 270.65f);
        return 0;
    }

    float Ozone(float km) const
    {
        const float fromLayer = (km - m_sky.GetOzoneLayerAltitude()) / 5;
        return 0.1f + 0.9f * std::exp(-fromLayer * fromLayer) + 0.2f * std::exp(-km * km / 4);
    }

    float Haze(float km) const
    {
        const float scale = m_sky.GetHazeScaleHeightKm();
        // Constant up to the base height, then falling by e per scale height. With base 1 and
        // scale 2 it is 0.5 up to 1 km and 0.18 at 3 km.
        return std::min(std::exp((m_sky.GetHazeBaseHeightKm() - std::max(km, 0.0f)) / scale), 1.0f) / scale;
    }

    /// From the antiderivative of the profile.
    float MeanOvercast(double a, double b) const
    {
        // Overcast is full up to the base and falls linearly to none over the range. With base 2
        // and range 2, the integrals at 2 and 4 km are 2 and 3, a mean of 0.5. Equal altitudes
        // would give 0 / 0, so they take the profile itself.
        const double base = m_sky.GetOvercastBaseKm(), range = m_sky.GetOvercastRangeKm();
        const auto left = [&](double km) { return std::clamp(1 - (km - base) / range, 0.0, 1.0); };
        const auto integral = [&](double km) { return std::min(km, base) + range * (1 - left(km) * left(km)) / 2; };
        return m_sky.GetOvercast() * (a == b ? left(a) : (integral(b) - integral(a)) / (b - a));
    }

    float4 Extinction(float air, float haze, float ozone) const
    {
        return m_sky.GetRayleighCoefficients() * air + m_sky.GetHaze() * m_sky.GetMie() * haze +
               m_sky.GetOzone() * ozone;
    }

    float ToSpace(float elevation, float km) const
    {
        // The larger root is the way out through the top, even straight through the planet. The
        // start must not lie above the top, where a ray can miss and leave no real root.
        const float start = m_radius + km, top = m_radius + m_top, b = 2 * start * std::sin(elevation);
        return (std::sqrt(b * b - 4 * (start * start - top * top)) - b) / 2;
    }

    template <class Texel>
    float4 Filter(float coordinate, const Texel& texel) const
    {
        // Texel i is read exactly at i / size, so of 32 texels the last holds from 31/32 to 1.
        const float x = std::clamp(coordinate, 0.0f, 1.0f) * m_size;
        const int i = static_cast<int>(x);
        return texel(std::min(i, m_size - 1)) * (1 - (x - i)) + texel(std::min(i + 1, m_size - 1)) * (x - i);
    }

    std::vector<Sample> Samples(float km, float elevation, float distance, int steps) const
    {
        const int n = steps == 0 ? m_steps : steps;
        const auto crowded = [&](float i) { return (1 - i / n) * (1 - i / n); };
        std::vector<Sample> samples;
        for (int i = 0; i < n; ++i)
        {
            // Without a given step count, squared spacing crowds the samples towards the viewer:
            // four steps have borders at 1, 0.5625, 0.25, 0.0625 and 0 of the distance.
            const float x = steps == 0 ? crowded(i + 0.5f) * distance : (n - i - 0.5f) * distance / n;
            const float length = steps == 0 ? (crowded(i) - crowded(i + 1)) * distance : distance / n;
            const float up = km + m_radius + x * std::sin(elevation), across = x * std::cos(elevation);
            const float h = std::sqrt(up * up + across * across) - m_radius;
            const float4 densities = Filter(h / m_top, [&](int k) { return m_densities[k]; });
            samples.push_back({h, length, densities.x, densities.y, densities.z});
        }
        return samples;
    }

    const orvel::sky::Sky& m_sky;
    float m_radius, m_top;
    int m_size, m_steps;
    // The packing differs: densities hold air, ozone and haze, but lengths hold air, visibility,
    // haze and ozone, with one row per altitude.
    std::vector<float4> m_densities, m_lengths;
};

} // namespace test
