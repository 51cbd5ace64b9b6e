/// Constants and small functions that the sources of the sky model share.
#pragma once

#include "Math/Constants.h"
#include "Sky/float4.h"

#include <algorithm>
#include <cmath>

namespace orvel::sky
{

using math::HalfPi;
using math::Pi;
using math::TwoPi;

constexpr float HoursPerDay = 24;

/// A distance that takes any ray out of the atmosphere.
constexpr float BeyondTheAirKm = 100000;

/// Of the standard atmosphere, in kg per cubic metre.
constexpr float SeaLevelAirDensity = 1.225f;

/// Clamps to 0 to 1. A NaN, such as a share of nothing, gives 0.
constexpr float Saturate(float value)
{
    return value > 0 ? std::min(value, 1.0f) : 0;
}

/// A negative value or a NaN gives 0.
constexpr float PositivePart(float value)
{
    return value > 0 ? value : 0;
}

/// The remainder from 0 to count - 1, also of a negative index.
constexpr int WrapIndex(int index, int count)
{
    const int remainder = index % count;
    return remainder < 0 ? remainder + count : remainder;
}

/// Where a step stands between the first, at 0, and the last, at 1.
constexpr float StepShare(unsigned step, unsigned steps)
{
    return steps > 1 ? static_cast<float>(step) / static_cast<float>(steps - 1) : 0;
}

/// These two forgive an argument that rounding has carried beyond 1.
inline float ArcSine(float sine)
{
    return std::asin(std::clamp(sine, -1.0f, 1.0f));
}

inline float ArcCosine(float cosine)
{
    return std::acos(std::clamp(cosine, -1.0f, 1.0f));
}

/// Drops the whole days of a time so far off that a float could not tell its noon from its midnight.
inline float ReduceFarDaytime(float daytime)
{
    constexpr float FarthestDays = 1 << 22;
    return std::abs(daytime) > FarthestDays ? daytime - std::floor(daytime) : daytime;
}

constexpr float4 WithW(const float4& v, float w)
{
    return {v.x, v.y, v.z, w};
}

/// The share of the light scattered by air that leaves in one direction, per steradian.
/// @param cosine  of the scattering angle
constexpr float RayleighPhase(float cosine)
{
    constexpr float ThreeOverSixteenPi = 0.0596831f;
    return (cosine * cosine + 1) * ThreeOverSixteenPi;
}

} // namespace orvel::sky
