#pragma once

#include <cmath>
#include <limits>

namespace orvel::math
{

/// Rounds towards zero. Unlike a cast it is defined for every float: a NaN or a value that no int holds gives the
/// lowest int, as the processor's own conversion does.
inline int Truncate(float value)
{
    return std::abs(value) < 0x1p31f ? static_cast<int>(value) : std::numeric_limits<int>::min();
}

} // namespace orvel::math
