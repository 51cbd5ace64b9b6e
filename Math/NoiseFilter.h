#pragma once

#include "Base/Export.h"

namespace orvel::math
{

/// Reshapes each octave of a noise before it enters the sum.
class ORVEL_API NoiseFilter
{
public:
    /// @param value  one octave at one point, from 0 to 1
    virtual float Filter(float value) = 0;

protected:
    ~NoiseFilter() = default;
};

} // namespace orvel::math
