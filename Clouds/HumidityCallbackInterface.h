#pragma once

#include "Base/Export.h"

namespace orvel::clouds
{

/// Makes some parts of a cloud volume more humid than others.
class ORVEL_API HumidityCallbackInterface
{
public:
    /// 1 leaves the cloud as it is, 0 leaves no cloud.
    /// The position is a cell's coordinates over the size of the grid: each from 0 up to, but not reaching, 1.
    virtual float GetHumidityMultiplier(float x, float y, float z) = 0;

protected:
    ~HumidityCallbackInterface() = default;
};

} // namespace orvel::clouds
