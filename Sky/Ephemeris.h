/// Angles of the sun and the moon, in radians.
#pragma once

#include "Base/Export.h"

namespace orvel::sky
{

/// How much higher than it is the air makes a body appear: half a degree on the horizon at sea level.
ORVEL_API float RefractionOffset(float elevation, float altitudeKm);

/// The same angle from 0 to 2 pi. One that is not finite gives 0.
ORVEL_API double WrapAngle2Pi(double angle);

/// The same angle from -pi to pi. One that is not finite gives 0.
ORVEL_API float WrapAnglePi(float angle);

/// A place on the celestial sphere.
struct EquatorialPosition
{
    double declination;
    double rightAscension;
};

/// @param dayNumber  days since the start of 2000
EquatorialPosition GetMoonEquatorialPosition(float dayNumber);

/// The mean sidereal time at Greenwich, not wrapped.
float GetMeanSiderealTime(float dayNumber);

} // namespace orvel::sky
