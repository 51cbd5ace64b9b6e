#pragma once

namespace orvel::math
{

/// Each is the float nearest to its value.
constexpr float Pi = 3.14159265358979323846f;
constexpr float TwoPi = 2 * Pi;
constexpr float HalfPi = Pi / 2;

/// A vector counts as zero when the square of no element is above this.
constexpr float NegligibleSquare = 1e-16f;

} // namespace orvel::math
