#pragma once

#include "Base/Export.h"

namespace orvel::sky
{

class ORVEL_API AtmosphereDensityInterface
{
public:
    /// Relative to sea level.
    virtual float GetDensityFactorAtAltitude(float altitudeKm) const = 0;

    /// In kg per cubic metre.
    virtual float GetDensityAtAltitude(float altitudeKm) const = 0;

protected:
    ~AtmosphereDensityInterface() = default;
};

} // namespace orvel::sky
