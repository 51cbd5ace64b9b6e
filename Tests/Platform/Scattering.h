#pragma once

#include "Sky/float4.h"

#include <cmath>

namespace test
{

/// The light that a table's inscatter factor sends in one direction, worked out apart from the shaders.
inline orvel::sky::float4 Inscatter(const orvel::sky::float4& factor, double cosine, double g,
                                    const orvel::sky::float4& mieRatio)
{
    const double sphere = 4 * std::acos(-1.0);
    const double rayleigh = 0.75 / sphere * (1 + cosine * cosine);
    const double mie = 0.5 / sphere * (1 + (1 - g * g) / std::pow(1 + g * g - 2 * g * cosine, 1.5));
    const auto channel = [&](double light, double ratio)
    { return static_cast<float>(light * (rayleigh + mie * factor.w * ratio) / (1 + factor.w * ratio)); };
    return {channel(factor.x, mieRatio.x), channel(factor.y, mieRatio.y), channel(factor.z, mieRatio.z), 1};
}

} // namespace test
