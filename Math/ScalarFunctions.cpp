/*
 * Widens each argument to double, which selects the library's double overload, and narrows the
 * result to float.
 */
#include "Math/ScalarFunctions.h"

#include <cmath>

namespace orvel::math
{

float Sine(float angle)
{
    return static_cast<float>(std::sin(double{angle}));
}

float Cosine(float angle)
{
    return static_cast<float>(std::cos(double{angle}));
}

float InverseTangent(float y, float x)
{
    return static_cast<float>(std::atan2(double{y}, double{x}));
}

float InverseCosine(float cosine)
{
    // Nothing clamps the argument: a cosine rounded to just above 1 gives NaN.
    return static_cast<float>(std::acos(double{cosine}));
}

float Sqrt(float value)
{
    return static_cast<float>(std::sqrt(double{value}));
}

} // namespace orvel::math
