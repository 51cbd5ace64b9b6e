#pragma once

namespace orvel::math
{

/// Each is the float nearest to its value.
constexpr float Pi = 3.14159265358979323846f;
constexpr float TwoPi = 2 * Pi;
constexpr float HalfPi = Pi / 2;

} // namespace orvel::math
