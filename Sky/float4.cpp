/*
 * Holds the float4 functions that need the maths library, and the reset to zero.
 */
#include "Sky/float4.h"

#include <cmath>

namespace orvel::sky
{

float length(const float4& v)
{
    return std::sqrt(float4::dot(v, v));
}

void zero(float4& v)
{
    v.Set(0, 0, 0, 0);
}

void unit(float4& v)
{
    const float size = length(v);
    // The length was taken before any component changes, and w passes through unscaled.
    v.Set(v.x / size, v.y / size, v.z / size, v.w);
}

float4 exp(const float4& v)
{
    return {std::exp(v.x), std::exp(v.y), std::exp(v.z), std::exp(v.w)};
}

float4 log(const float4& v)
{
    return {std::log(v.x), std::log(v.y), std::log(v.z), std::log(v.w)};
}

} // namespace orvel::sky
