#pragma once

#include "Graph/Meta/Reflection.h"
#include "Sky/float4.h"

namespace orvel::sky
{

/// The smallest view of a sky: its clock, and where its light comes from.
class ORVEL_API BaseSkyInterface
{
public:
    /// The time as a fraction of the day. A sky with a calendar takes a value outside 0 to 1 to lie in another day,
    /// and moves its date: use LookAhead for a visit that is to leave no trace.
    virtual float GetDaytime() const = 0;
    virtual void SetDaytime(float daytime) = 0;

    /// The unit direction to the sun, or to the moon while that is the brighter.
    virtual const float4& GetDirectionToLight() const = 0;

    ORVEL_HELP(Daytime, "Time of day: from zero to 1.0");

protected:
    ~BaseSkyInterface() = default;
};

} // namespace orvel::sky
