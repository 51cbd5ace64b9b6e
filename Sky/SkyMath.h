/// Constants and small functions that the sources of the sky model share.
#pragma once

#include "Math/Constants.h"
#include "Math/Elementary.h"
#include "Math/Units.h"
#include "Sky/float4.h"

#include <algorithm>
#include <cmath>

namespace orvel::sky
{

using math::ArcCosine, math::ArcSine, math::Saturate, math::Square, math::WrapIndex;
using math::HalfPi, math::Pi, math::TwoPi;
using math::HoursPerDay, math::KmPerMetre, math::MetresPerKm, math::SecondsPerHour;

/// A distance that takes any ray out of the atmosphere.
constexpr float BeyondTheAirKm = 100000;

/// Of the standard atmosphere, in kg per cubic metre.
constexpr float SeaLevelAirDensity = 1.225f;

/// A negative value or a NaN gives 0.
constexpr float PositivePart(float value)
{
    return value > 0 ? value : 0;
}

/// Where a step stands between the first, at 0, and the last, at 1.
constexpr float StepShare(unsigned step, unsigned steps)
{
    return steps > 1 ? static_cast<float>(step) / static_cast<float>(steps - 1) : 0;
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
