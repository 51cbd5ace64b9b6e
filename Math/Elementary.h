/// One-line functions that the models share. Each is defined for every float.
#pragma once

#include <algorithm>
#include <cmath>

namespace orvel::math
{

constexpr float Square(float value)
{
    return value * value;
}

/// Limits a value to the range from 0 to 1. A NaN, such as a share of nothing, gives 0.
constexpr float Saturate(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

/// Gives exactly `from` when both ends are equal.
constexpr float Interpolate(float from, float to, float share)
{
    return from + (to - from) * share;
}

/// The weighted form, which gives exactly `to` at a share of 1.
constexpr float Blend(float from, float to, float share)
{
    return from * (1 - share) + to * share;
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

/// The remainder from 0 to count - 1, also of a negative index. The count is at least 1.
constexpr int WrapIndex(int index, unsigned count)
{
    if (static_cast<unsigned>(index) < count)
        return index;
    const int remainder = index % static_cast<int>(count);
    return remainder < 0 ? remainder + static_cast<int>(count) : remainder;
}

} // namespace orvel::math
