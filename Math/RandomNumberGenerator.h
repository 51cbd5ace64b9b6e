#pragma once

#include "Base/Export.h"

#include <cstdint>

namespace orvel::math
{

/// The minimal standard generator of Park and Miller, with the multiplier 48271. A seed gives the same draws on every
/// platform, and a copy goes on with the same draws as its source.
class ORVEL_API RandomNumberGenerator
{
public:
    virtual ~RandomNumberGenerator() = default;

    /// Taken modulo 2^31 - 1. A multiple of that, 0 included, acts as 1, which is also the seed of a new generator.
    void Seed(int seed);

    /// Uniform from `low` to `high`. Rounding can reach `high`, except in the range from 0 to 1.
    float FRand(float low, float high) const;

    /// A direction that is uniform over the sphere, in radians: azimuth from 0 to 2π, elevation within ±π/2.
    void RandomAngle(float& azimuth, float& elevation) const;

    /// The same as a unit vector. Azimuth 0 is +y and turns towards +x.
    void RandomDirection(float& x, float& y, float& z) const;

    /// A point in the unit ball, most likely near its surface: the radius is 1 - u^4 for a uniform u.
    void SphericalRandom(float& x, float& y, float& z) const;

private:
    void RandomPointAtRadius(float radius, float& x, float& y, float& z) const;

    mutable std::int32_t m_state = 1; ///< never a multiple of the modulus
};

} // namespace orvel::math
