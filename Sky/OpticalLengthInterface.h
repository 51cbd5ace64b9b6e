#pragma once

#include "Base/Export.h"

namespace orvel::sky
{

/// How much air, haze and ozone lie along a ray to space. Each is the integral of its profile over the way in km.
/// Elevations are radians above the horizontal. The ground does not end a ray.
class ORVEL_API OpticalLengthInterface
{
public:
    virtual float GetOpticalLength(float elevation, float altitudeKm) const = 0;

    /// @param maxDistanceKm  ends the ray early, unless it is negative
    virtual float GetOpticalLength(float elevation, float altitudeKm, float maxDistanceKm) const = 0;
    virtual float GetHazeFactorOpticalLength(float elevation, float altitudeKm) const = 0;
    virtual float GetOzoneOpticalLength(float elevation, float altitudeKm) const = 0;

protected:
    ~OpticalLengthInterface() = default;
};

} // namespace orvel::sky
