#pragma once

#include "Sky/Lanes.h"
#include "Sky/SkyMath.h"

namespace orvel::sky
{

/// A straight ray through the air of a round planet. Lengths are in km.
class AtmosphereRay
{
public:
    /// @param elevation  radians above the horizontal at the start
    AtmosphereRay(float planetRadius, float altitude, float elevation)
        : m_planetRadius(planetRadius), m_startRadius(planetRadius + altitude), m_sine(std::sin(elevation)),
          m_cosine(std::cos(elevation))
    {
    }

    /// @param distance  a float, or the Lanes of four
    template <class Number>
    Number AltitudeAt(Number distance) const
    {
        using sky::sqrt;
        using std::sqrt;
        const Number up = m_startRadius + distance * m_sine;
        const Number across = distance * m_cosine;
        return sqrt(up * up + across * across) - m_planetRadius;
    }

    /// Where the ray last leaves the air below an altitude; 0 if it starts above and never gets there.
    float DistanceToExit(float altitude) const
    {
        const float discriminant = Discriminant(altitude);
        return discriminant < 0 ? 0 : PositivePart((std::sqrt(discriminant) - LinearTerm()) / 2);
    }

    /// Where the ray's line first meets the planet, which may be behind the start; -1 if it passes by.
    float DistanceToGround() const
    {
        const float discriminant = Discriminant(0);
        return discriminant < 0 ? -1 : (-LinearTerm() - std::sqrt(discriminant)) / 2;
    }

    /// The integral of `profile(altitude)` over the first stretch of the ray, by the midpoint rule.
    template <class Profile>
    float Integrate(float distance, int samples, const Profile& profile) const
    {
        const float step = distance / static_cast<float>(samples);
        float sum = 0;
        for (int i = 0; i < samples; ++i)
            sum += profile(AltitudeAt((static_cast<float>(i) + 0.5f) * step)) * step;
        return PositivePart(sum);
    }

private:
    // The ray meets the sphere of radius r at the roots of d^2 + b d + (startRadius^2 - r^2), b being the linear term.
    float LinearTerm() const { return 2 * m_startRadius * m_sine; }

    float Discriminant(float altitude) const
    {
        const float radius = m_planetRadius + altitude;
        return LinearTerm() * LinearTerm() - 4 * (m_startRadius * m_startRadius - radius * radius);
    }

    float m_planetRadius;
    float m_startRadius;
    float m_sine;
    float m_cosine;
};

} // namespace orvel::sky
