/*
 * Compares colours component by component for the sky tests, and names the first component that
 * fails.
 */
#pragma once

#include "Sky/float4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test
{

using orvel::sky::float4;

/// Whether all four components are within a share of the expected ones, or within an absolute distance.
inline testing::AssertionResult IsNear(const float4& actual, const float4& expected, float share = 1e-5f,
                                       float distance = 1e-6f)
{
    // The comparison is negated rather than turned round so that NaN fails. The larger of the two
    // limits counts; with a distance of 0, an expected 0 must be met exactly.
    for (int i = 0; i < 4; ++i)
        if (!(std::abs(actual[i] - expected[i]) <= std::max(share * std::abs(expected[i]), distance)))
            return testing::AssertionFailure() << "component " << i << " is " << actual[i] << ", not " << expected[i];
    return testing::AssertionSuccess();
}

inline testing::AssertionResult IsFiniteAndNotNegative(const float4& colour)
{
    // NaN is not below 0, so the test for finite values has to catch it.
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(colour[i]) || colour[i] < 0)
            return testing::AssertionFailure() << "component " << i << " is " << colour[i];
    return testing::AssertionSuccess();
}

inline float4 Rgb(float4 colour)
{
    colour.w = 0;
    return colour;
}

} // namespace test
