/// Computed in double precision and rounded once, so that the C library's float functions have no say in the result.
/// Angles are in radians.
#pragma once

#include "Base/Export.h"

namespace orvel::math
{

ORVEL_API float Sine(float angle);
ORVEL_API float Cosine(float angle);

/// The direction of the point (x, y), within ±π.
ORVEL_API float InverseTangent(float y, float x);

ORVEL_API float InverseCosine(float cosine);
ORVEL_API float Sqrt(float value);

} // namespace orvel::math
