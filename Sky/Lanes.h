/// Four floats in one register, for the inner loops of the sky's marches. The operators work lane by lane, and a plain
/// float stands for four of itself.
#pragma once

#include "Sky/float4.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace orvel::sky
{

using Lanes = float __attribute__((vector_size(16)));
using IntLanes = std::int32_t __attribute__((vector_size(16)));

constexpr int LaneCount = 4;

/// Four float4 values, or their x, y, z and w.
using Quad = std::array<Lanes, LaneCount>;

inline Lanes Uniform(float value)
{
    return Lanes{value, value, value, value};
}

inline Lanes ToLanes(const float4& value)
{
    Lanes lanes;
    std::memcpy(&lanes, &value, sizeof lanes);
    return lanes;
}

inline float4 ToFloat4(Lanes lanes)
{
    return {lanes[0], lanes[1], lanes[2], lanes[3]};
}

/// Turns either kind of Quad into the other.
inline Quad Transpose(const Quad& quad)
{
    const auto low = [](Lanes a, Lanes b) { return __builtin_shufflevector(a, b, 0, 4, 1, 5); };
    const auto high = [](Lanes a, Lanes b) { return __builtin_shufflevector(a, b, 2, 6, 3, 7); };
    const Lanes lowEven = low(quad[0], quad[2]), lowOdd = low(quad[1], quad[3]);
    const Lanes highEven = high(quad[0], quad[2]), highOdd = high(quad[1], quad[3]);
    return {low(lowEven, lowOdd), high(lowEven, lowOdd), low(highEven, highOdd), high(highEven, highOdd)};
}

/// Whether a comparison holds in every lane.
inline bool All(IntLanes holds)
{
    return (holds[0] & holds[1] & holds[2] & holds[3]) != 0;
}

/// Both give `b` where `a` is a NaN.
inline Lanes Min(Lanes a, Lanes b)
{
    return a < b ? a : b;
}

inline Lanes Max(Lanes a, Lanes b)
{
    return a > b ? a : b;
}

inline Lanes Clamp(Lanes lanes, float lowest, float highest)
{
    return Min(Max(lanes, Uniform(lowest)), Uniform(highest));
}

inline Lanes sqrt(Lanes lanes)
{
    return Lanes{std::sqrt(lanes[0]), std::sqrt(lanes[1]), std::sqrt(lanes[2]), std::sqrt(lanes[3])};
}

/// The share of light that passes an optical depth: exp(-depth) to four parts in a million, and 0 beyond a depth of 87.
inline Lanes Transmittance(Lanes depth)
{
    constexpr float Deepest = 88;        // one halving more than a float's exponent holds
    constexpr float Rounder = 0x1.8p23f; // a sum with it is rounded to a whole number
    constexpr float Log2E = 1.44269504f;
    constexpr float Ln2High = 0.693359375f; // so few bits that its multiples are exact
    constexpr float Ln2Low = -2.12194440e-4f;
    constexpr int ExponentBias = 127;
    constexpr int MantissaBits = 23;

    // exp(-depth) = 2^n exp(r), with r within ln 2 / 2 of 0 (Cody and Waite, 1980).
    depth = Clamp(depth, -Deepest, Deepest);
    const Lanes n = (Rounder - depth * Log2E) - Rounder;
    const Lanes r = (n * -Ln2High - depth) - n * Ln2Low;
    const IntLanes powerOfTwo = (__builtin_convertvector(n, IntLanes) + ExponentBias) << MantissaBits;

    // Taylor's series. The 1 comes last, so that thin air rounds as it would with std::exp.
    const Lanes r2 = r * r;
    const Lanes tail = (1 / 2.0f + r * (1 / 6.0f)) + r2 * (1 / 24.0f + r * (1 / 120.0f));
    return (1 + (r + r2 * tail)) * reinterpret_cast<Lanes>(powerOfTwo);
}

} // namespace orvel::sky
