#pragma once

#include "Sky/SkyInterface.h"

namespace orvel::sky
{

/// What all skies share: the planet, the sun and the moon, the haze layer and the overcast layer.
/// A derived class says what the air does to light.
class ORVEL_API BaseSky : public SkyInterface
{
public:
    BaseSky() = default;
    BaseSky(const BaseSky&) = default;
    BaseSky& operator=(const BaseSky&) = default;
    virtual ~BaseSky() = default;

    ORVEL_REFLECTED(BaseSky, 0, 14);

    ORVEL_PROPERTY(0, float, AtmosphereThickness, 64, Limits(0, 100).OnChange(&Self::AtmosphereThicknessChanged),
                   "Maximum height in Km.");
    ORVEL_PROPERTY(7, float, PlanetRadius, 6378, Limits(100, 200000).OnChange(&Self::PlanetRadiusChanged),
                   "Radius in km of the planet, default=6378km (Earth).");
    ORVEL_PROPERTY(14, const float4&, SunIrradiance, float4(25, 25, 25, 1), Stored(),
                   "Irradiance, watts/square metre of the sun in space, x=red, y=green, z=blue, w unused.");

    ORVEL_CATEGORY(SunPosition, 24, 66);
    ORVEL_STATE_PROPERTY(31, float, SunRadiusArcMinutes, 16, Limits(0, 160).OnChange(&Self::UpdateSunPosition),
                         "Angular size of the sun.");
    ORVEL_STATE_PROPERTY(38, float, Daytime, 0, FiniteOnly().OnChange(&Self::DaytimeChanged),
                         "Time of day, from 0 to 1.0. Changing this updates HourOfTheDay and vice-versa.");
    ORVEL_STATE_PROPERTY(45, const float4&, DirectionToSun, float4(0, 0, 1, 0), OnEverySet(&Self::SetSunPosByDirection),
                         "Direction vector towards the sun.");
    ORVEL_STATE_PROPERTY(52, float, AzimuthToSunRadians, 0,
                         Limits(-6.2831855f, 6.2831855f).OnChange(&Self::SetSunPosByAngle),
                         "Azimuthal angle towards the sun, in radians.");
    ORVEL_STATE_PROPERTY(59, float, ElevationToSunRadians, 0,
                         Limits(-1.5707964f, 1.5707964f).OnChange(&Self::SetSunPosByAngle),
                         "Elevation angle towards the sun, in radians.");

    ORVEL_CATEGORY(HazeAndOvercastValues, 73, 129);
    ORVEL_STATE_PROPERTY(
        80, float, Haze, 0, Limits(0, 250).OnChange(&Self::HazeChanged),
        "Haze, the level of non-gaseous particles in the atmosphere. This can be changed in real time.");
    ORVEL_STATE_PROPERTY(87, float, MieEccentricity, 0.8f, Limits(-0.99f, 0.99f),
                         "Eccentricity of Mie (haze) scattering.");
    ORVEL_STATE_PROPERTY(
        94, float, HazeBaseHeightKm, 0.5f, Limits(-25, 25).OnChange(&Self::HazeScaleHeightChanged),
        "Base height of the haze curve. Changing this causes a rebuild of the internal tables, so use sparingly.");
    ORVEL_STATE_PROPERTY(101, float, HazeScaleHeightKm, 0.5f, Limits(0.1f, 25).OnChange(&Self::HazeScaleHeightChanged),
                         "Characteristic height at which haze or fog tails off. Changing this causes a rebuild of the "
                         "internal tables, so use sparingly.");
    ORVEL_STATE_PROPERTY(108, float, Overcast, 0, Limits(0, 1), "The overcast effect strength.");
    ORVEL_STATE_PROPERTY(115, float, OvercastBaseKm, 0, Limits(-100, 100),
                         "The base altitude for the overcast effect.");
    ORVEL_STATE_PROPERTY(122, float, OvercastRangeKm, 1, Limits(0.001f, 100),
                         "The altitude range for the overcast effect, e.g. thickness of the cloud layer.");

    ORVEL_PROPERTY(136, const float4&, DirectionToMoon, float4(0, 0, 1, 0), OnEverySet(&Self::SetMoonPosByDirection),
                   "Direction vector towards the moon.");

    const float4& GetDirectionToLight() const override { return DirectionToSun; }
    const float4& GetAmbientLight(float altitudeKm) const override;

    float GetHazeAtAltitude(float altitudeKm) const override;

    /// Constant up to the base height, and falling off exponentially above.
    float GetHazeFactorAtAltitude(float altitudeKm) const override;

    /// Full below the layer, and falling linearly to 0 at its top.
    float GetOvercastAtAltitude(float altitudeKm) const override;

    /// The km along a ray to where it leaves the atmosphere; 0 for a ray outside that does not enter.
    float GetDistanceToSpace(float elevation, float altitudeKm) const;

protected:
    virtual void HazeChanged() {}
    virtual void HazeScaleHeightChanged() {}
    virtual void AtmosphereThicknessChanged() {}
    virtual void PlanetRadiusChanged() {}
    virtual void DaytimeChanged() {}

    /// Normalises the direction to the sun, and derives the two angles from it.
    virtual void SetSunPosByDirection();

    /// Derives the direction to the sun from the two angles.
    virtual void SetSunPosByAngle();
    virtual void UpdateSunPosition() {}

    /// Normalises the direction to the moon.
    virtual void SetMoonPosByDirection();

    /// The mean overcast between two altitudes, given in either order.
    float GetOvercastAtAltitudeRange(float altitude1Km, float altitude2Km) const;

    /// The km that an optical length covers: the way to space, or a shorter limit that is not negative.
    float GetOpticalPathKm(float elevation, float altitudeKm, float maxDistanceKm) const;

    /// Divides all four components by the length. A vector that has no direction comes to point straight up.
    static void Normalise(float4& direction);

    /// Leaves w as it is.
    static void PointAt(float4& direction, float azimuth, float elevation);
    static float AzimuthOf(const float4& direction);
};

} // namespace orvel::sky
