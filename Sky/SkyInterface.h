#pragma once

#include "Sky/BaseSkyInterface.h"

namespace orvel::sky
{

/// A whole sky: its settings, its sun and moon, and the light that passes through its air.
///
/// Lengths are in km and angles in radians. The axes are x east, y north and z up, from an origin on the ground.
/// Elevations rise from the horizontal; azimuths turn from south towards west.
/// Where a query takes `earthTest`, true lets the ground end the ray. Its `steps` is a number of evenly spaced samples,
/// or 0 for the sky's own sampling.
class ORVEL_API SkyInterface : public BaseSkyInterface
{
public:
    virtual float GetPlanetRadius() const = 0;
    virtual void SetPlanetRadius(float km) = 0;
    virtual float GetAtmosphereThickness() const = 0;
    virtual void SetAtmosphereThickness(float km) = 0;
    virtual float GetMieEccentricity() const = 0;
    virtual void SetMieEccentricity(float eccentricity) = 0;
    virtual const float4& GetSunIrradiance() const = 0;
    virtual void SetSunIrradiance(const float4& irradiance) = 0;

    /// The light of the sky from straight above. All skies share the result: copy it before the next call.
    virtual const float4& GetAmbientLight(float altitudeKm) const = 0;

    virtual float GetHaze() const = 0;
    virtual void SetHaze(float haze) = 0;
    virtual float GetHazeScaleHeightKm() const = 0;
    virtual void SetHazeScaleHeightKm(float km) = 0;
    virtual float GetHazeBaseHeightKm() const = 0;
    virtual void SetHazeBaseHeightKm(float km) = 0;
    virtual float GetOvercast() const = 0;
    virtual void SetOvercast(float overcast) = 0;
    virtual float GetOvercastBaseKm() const = 0;
    virtual void SetOvercastBaseKm(float km) = 0;
    virtual float GetOvercastRangeKm() const = 0;
    virtual void SetOvercastRangeKm(float km) = 0;

    virtual float GetSunRadiusArcMinutes() const = 0;
    virtual void SetSunRadiusArcMinutes(float arcMinutes) = 0;
    virtual float GetAzimuthToSunRadians() const = 0;
    virtual void SetAzimuthToSunRadians(float azimuth) = 0;
    virtual float GetElevationToSunRadians() const = 0;
    virtual void SetElevationToSunRadians(float elevation) = 0;
    virtual const float4& GetDirectionToSun() const = 0;
    virtual void SetDirectionToSun(const float4& direction) = 0;
    virtual const float4& GetDirectionToMoon() const = 0;
    virtual void SetDirectionToMoon(const float4& direction) = 0;

    /// Changes with the settings that call for new fade tables.
    virtual unsigned GetAtmosphericPropertiesChecksum() const = 0;

    /// Also changes with what moves in time: the sun and the haze.
    virtual unsigned GetAtmosphericStateChecksum() const = 0;

    /// The light from a direction of any length: the sky's own, and what is left of a background beyond the air.
    virtual float4 GetSkyColour(const float4& direction, float altitudeKm) const = 0;
    virtual float4 GetSkyColour(const float4& direction, const float4& background, float altitudeKm) const = 0;

    /// The share of a colour that survives the way between two points, per channel.
    virtual float4 GetColourLossFactor(const float4& from, const float4& to, bool earthTest, int steps) const = 0;

    /// The light that the air between two points scatters towards the first.
    virtual float4 GetInscatter(const float4& from, const float4& to, bool earthTest, int steps) const = 0;

    /// The share of a colour that survives along a ray, per channel.
    virtual float4 GetIsotropicColourLossFactor(float altitudeKm, float elevation, float distanceKm, bool earthTest,
                                                int steps) const = 0;

    /// The light scattered along a ray, in all directions together. Its w is the Mie weight that
    /// GetInscatterAngularMultiplier takes.
    virtual float4 GetIsotropicInscatterFactor(float altitudeKm, float elevation, float distanceKm, bool earthTest,
                                               int steps) const = 0;

    /// The light scattered along a ray at a right angle to the sun.
    virtual float4 GetIsotropicInscatter(float altitudeKm, float elevation, float distanceKm, bool earthTest,
                                         int steps) const = 0;

    /// Turns an isotropic inscatter factor into the light seen in one direction.
    /// @param cosine  of the angle between that direction and the sun
    virtual float4 GetInscatterAngularMultiplier(float cosine, float mieFraction, float altitudeKm) const = 0;

    /// The shape of the ozone layer, about 1 at its peak.
    virtual float GetOzoneAtAltitude(float altitudeKm) const = 0;

    /// The haze factor times the haze.
    virtual float GetHazeAtAltitude(float altitudeKm) const = 0;

    /// The shape of the haze layer, per km.
    virtual float GetHazeFactorAtAltitude(float altitudeKm) const = 0;

    /// The share of the light that the clouds above take away, 0 to 1.
    virtual float GetOvercastAtAltitude(float altitudeKm) const = 0;

    /// The light of the sun, or of the moon while that is the brighter, in watts per square metre.
    virtual float4 GetLocalIrradiance(float altitudeKm) const = 0;

    /// Scattering at sea level, per km.
    virtual float4 GetRayleighCoefficients() const = 0;
    virtual float4 GetMieCoefficients() const = 0;
    virtual float4 GetMieRayleighRatio() const = 0;

    /// The sunlight that arrives.
    virtual float4 GetSunlightColour(float altitudeKm) const = 0;
    virtual float4 GetSunlightColour(const float4& position) const = 0;

    /// The share of the sunlight that arrives. Its w is the part of the sun's disc above the horizon.
    virtual float4 GetSunlightFactor(float altitudeKm) const = 0;
    virtual float4 GetSunlightFactor(const float4& position) const = 0;

    /// Where the sun is seen, refraction included.
    virtual float4 GetApparentDirectionToSun() const = 0;
    virtual void GetMoonPosition(float& azimuth, float& elevation) const = 0;

    ORVEL_HELP(PlanetRadius, "Radius of the planet, default 6378 km (Earth)");
    ORVEL_HELP(AtmosphereThickness, "Maximum height in Km, effectively where the atmosphere stops.");
    ORVEL_HELP(MieEccentricity, "Eccentricity of Mie (haze) scattering in the sky.");
    ORVEL_HELP(SunIrradiance, "RGB irradiance of the sun in space, in watts per square metre.");
    ORVEL_HELP(Haze, "Haze, the level of non-gaseous particles in the atmosphere.");
    ORVEL_HELP(HazeScaleHeightKm, "Haze scale height, representing the drop-off from ground level.");
    ORVEL_HELP(HazeBaseHeightKm, "Haze base height, the height above ground level where haze starts to fall off.");
    ORVEL_HELP(Overcast, "The overcast effect strength.");
    ORVEL_HELP(OvercastBaseKm, "The base altitude for the overcast effect.");
    ORVEL_HELP(OvercastRangeKm, "The altitude range for the overcast effect, e.g. thickness of the cloud layer.");
    ORVEL_HELP(SunRadiusArcMinutes, "Angular size of the sun.");
    ORVEL_HELP(AzimuthToSunRadians, "Azimuthal angle towards the sun, in radians.");
    ORVEL_HELP(ElevationToSunRadians, "Elevation angle towards the sun, in radians.");
    ORVEL_HELP(DirectionToSun, "Direction towards the sun. Use SetDirectionToSun to override the automatic sun "
                               "direction that is calculated due to time and location.");
    ORVEL_HELP(DirectionToMoon, "Direction towards the moon. Use SetDirectionToMoon to override the automatic "
                                "direction that is calculated due to time and location.");

protected:
    ~SkyInterface() = default;
};

} // namespace orvel::sky
