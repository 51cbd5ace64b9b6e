#pragma once

#include "Sky/BaseSky.h"
#include "Sky/Ephemeris.h"
#include "Sky/OpticalLengthInterface.h"
#include "Sky/OpticalLengthTable.h"
#include "Sky/SiderealSkyInterface.h"
#include "Sky/Texture1D4.h"

#include <typeinfo>
#include <vector>

namespace orvel::sky
{

/// The physical sky: air that scatters (Rayleigh), haze that scatters (Mie) and ozone that absorbs, lit by a sun and a
/// moon that follow the date, the time and the place. SkyInterface gives the units and the axes.
///
/// The queries read two lookup tables, which they rebuild when needed: even a const sky belongs to one thread.
class ORVEL_API Sky : public BaseSky, public SiderealSkyInterface, public OpticalLengthInterface
{
public:
    /// Noon of day 277 of 2007, at latitude and longitude 0, with a haze of 0.5.
    Sky();

protected:
    /// Derives the ozone's coefficients from its level.
    virtual void OzoneChanged();

public:
    ORVEL_REFLECTED(Sky, 146, 251);

    ORVEL_PROPERTY(146, float, Density, 1, Limits(0, 10).OnChange(&Self::RemakeSkyLookupTable),
                   "Density at sea level, proportional to the default. It is not usually necessary to change this.");
    ORVEL_PROPERTY(153, const float4&, Rayleigh, float4(0, 0, 0, 0), OnEverySet(&Self::ChangedRayleighCoefficients),
                   "Rayleigh scattering coefficients at standard sea level density, xyz = red, green, blue.");
    ORVEL_PROPERTY(160, bool, AutomaticRayleighCoefficients, true, OnChange(&Self::ChangedRayleighCoefficients),
                   "Whether to calculate Rayleigh scattering coefficients from the wavelength values.");
    ORVEL_PROPERTY(
        167, const float4&, ColourWavelengthsNm, float4(630, 540, 450, 0),
        OnEverySet(&Self::ChangedRayleighCoefficients),
        "Wavelengths in nanometres, xyz = red, green, blue. These values are used to calculate the Mie coefficients is "
        "MieWavelengthExponent is non-zero, and the Rayleigh coefficients if AutoRayleighCoefficients is true.");

    ORVEL_CATEGORY(HazeAndOvercastValues, 174, 195);
    ORVEL_PROPERTY(181, const float4&, Mie, float4(0, 0, 0, 0), OnEverySet(&Self::ChangedMieCoefficients),
                   "Mie scattering coefficients at standard sea level density, xyz = red, green, blue.");
    ORVEL_PROPERTY(188, float, MieWavelengthExponent, -1.3f, Limits(-12, 0).OnChange(&Self::CalcMieCoefficients),
                   "A measure of the colour-dependence of Mie scattering, -1.3=default, 0=uniform.");

    ORVEL_PROPERTY(202, int, Steps, 12, Limits(1, 50).OnChange(&Self::StepsChanged),
                   "The number of integration steps taken to calculate results.");
    // A new sky has more ozone than the setter allows. Its colours depend on that.
    ORVEL_PROPERTY(209, float, OzoneLevel, 0.1f, Limits(0, 0.05f).OnChange(&Self::OzoneChanged),
                   "Amount of Ozone in the atmosphere.");
    ORVEL_PROPERTY(216, float, OzoneLayerAltitude, 22, Limits(0, 120).ResetTo(22),
                   "Mean altitude in km of the Ozone layer.");
    ORVEL_PROPERTY(223, float, Timezone, 0, Limits(-12, 11.5f).ResetTo(0), "Timezone in hours, +/- relative to GMT.");
    ORVEL_PROPERTY(230, const float4&, Ozone, float4(0, 0, 0, 0), OnEverySet(&Self::OzoneChanged),
                   "Ozone absorption coefficients");
    ORVEL_PROPERTY(237, unsigned, LookupTableSize, 64, Limits(16, 256).OnChange(&Self::RemakeSkyLookupTable),
                   "Size, from 16 to 256, of the table used to store densities and optical lengths.");
    ORVEL_PROPERTY(244, bool, AutoUpdateTables, true, Stored(),
                   "Whether to update the tables automatically when a value changes. This is usually true in a game or "
                   "similar context.");
    ORVEL_PROPERTY(251, bool, ThreadSafety, false, Stored(),
                   "Whether to use thread-safety - use if multiple threads may call the same Sky.");

    ORVEL_CATEGORY(SunPosition, 261, 310);
    ORVEL_PROPERTY(268, bool, AutomaticSunPosition, true, OnChange(&Self::UpdateSunPosition),
                   "If true, automatically calculate sun position based on time of day and location; if false, sun "
                   "position is set manually using SetDirectionToSun().");
    ORVEL_STATE_PROPERTY(275, int, DayOfTheYear, 277, Limits(0, 364).OnChange(&Self::UpdateSunPosition),
                         "Day of the year from 0 to 364.");
    ORVEL_STATE_PROPERTY(282, float, HourOfTheDay, 12, FiniteOnly().Limits(0, 24).OnChange(&Self::UpdateSunPosition),
                         "Time of day from 0 to 24.");
    ORVEL_STATE_PROPERTY(289, float, LatitudeRadians, 0, Limits(-1.57f, 1.57f).OnChange(&Self::UpdateSunPosition),
                         "Latitude in radians.");
    ORVEL_STATE_PROPERTY(296, float, LongitudeRadians, 0,
                         Limits(-3.14159f, 3.14159f).OnChange(&Self::UpdateSunPosition), "Longitude in radians.");
    ORVEL_STATE_PROPERTY(303, int, Year, 2007, OnChange(&Self::UpdateSunPosition),
                         "Year - does not affect Sun position, but affects Moon position.");

    ORVEL_PROPERTY(317, bool, AutomaticMoonPosition, true, OnChange(&Self::UpdateSunPosition),
                   "If true, automatically calculate sun position based on time of day and location; if false, sun "
                   "position is set manually using SetDirectionToSun().");

    // The atmosphere (Sky.cpp).

    /// Relative to sea level, by the US Standard Atmosphere of 1976; 0 above 53 km.
    float GetDensityFactorAtAltitude(float altitudeKm) const;

    /// The density factor times Density.
    float GetDensityAtAltitude(float altitudeKm) const;
    float GetOzoneAtAltitude(float altitudeKm) const override;

    float GetOpticalLength(float elevation, float altitudeKm) const override;
    float GetOpticalLength(float elevation, float altitudeKm, float maxDistanceKm) const override;
    float GetHazeFactorOpticalLength(float elevation, float altitudeKm) const override;
    float GetOzoneOpticalLength(float elevation, float altitudeKm) const override;

    /// Rayleigh times the Density that the sky had when they were last derived.
    float4 GetRayleighCoefficients() const override { return m_scaledRayleigh; }
    float4 GetMieCoefficients() const override { return Mie; }

    /// Very large, but finite, in a channel that only the haze scatters.
    float4 GetMieRayleighRatio() const override;

    unsigned GetAtmosphericPropertiesChecksum() const override;
    unsigned GetAtmosphericStateChecksum() const override;

    /// Brings the table of optical lengths up to date, even while AutoUpdateTables is off.
    void InitLookupTables();

    // The clock, the sun and the moon (SkyEphemeris.cpp).

    /// Moves the clock, forward or back. The days run from 0 to 365 and round again; the year stays.
    /// A step that is not finite is ignored.
    void TimeStep(float seconds);

    /// Since the start of the year.
    float GetTimeInSeconds() const;

    /// The true angles, without refraction.
    float GetSunAzimuth() const { return AzimuthToSunRadians; }
    float GetSunElevation() const { return ElevationToSunRadians; }

    /// Whether the last automatic update found the moon brighter than the sun, at the top of the atmosphere.
    bool UseMoonlight() const { return m_useMoonlight; }
    const float4& GetDirectionToLight() const override { return m_useMoonlight ? DirectionToMoon : DirectionToSun; }
    float4 GetApparentDirectionToSun() const override { return DirectionToSun; }
    void GetMoonPosition(float& azimuth, float& elevation) const override;

    // The light (SkyLight.cpp).

    float4 GetSkyColour(const float4& direction, float altitudeKm) const override;
    float4 GetSkyColour(const float4& direction, const float4& background, float altitudeKm) const override;

    /// The sky colour due east.
    float4 GetHorizonColour(float altitudeKm) const;

    /// The w of a loss is the share that the ground alone lets through.
    float4 GetColourLossFactor(const float4& from, const float4& to, bool earthTest, int steps) const override;
    float4 GetIsotropicColourLossFactor(float altitudeKm, float elevation, float distanceKm, bool earthTest,
                                        int steps) const override;

    float4 GetInscatter(const float4& from, const float4& to, bool earthTest, int steps) const override;
    float4 GetIsotropicInscatterFactor(const float4& from, const float4& to, bool earthTest, int steps) const;
    float4 GetIsotropicInscatterFactor(float altitudeKm, float elevation, float distanceKm, bool earthTest,
                                       int steps) const override;
    float4 GetIsotropicInscatter(float altitudeKm, float elevation, float distanceKm, bool earthTest,
                                 int steps) const override;
    float4 GetInscatterAngularMultiplier(float cosine, float mieFraction, float altitudeKm) const override;

    /// Turns the colour of a target into what the viewer sees of it, with a w of 1.
    /// @param viewer  in km
    /// @param target  in metres
    void ApplyFade(float4& colour, const float4& viewer, const float4& target) const;

    float4 GetLocalIrradiance(float altitudeKm) const override;

    /// The forms that take an altitude add the refraction there to the sun's elevation.
    float4 GetSunlightColour(float altitudeKm) const override;
    float4 GetSunlightColour(const float4& position) const override;
    float4 GetSunlightFactor(float altitudeKm) const override;
    float4 GetSunlightFactor(const float4& position) const override;

    /// The phase function of the haze, per steradian: half Henyey-Greenstein, half the same in all directions.
    /// @param g  the eccentricity, from -1 (backwards) to 1 (forwards)
    static float HenyeyGreenstein(float g, float cosine);

    /// The scattering by air at sea level, per km.
    static float RayleighFromWavelength(float wavelengthNm);

protected:
    void HazeChanged() override { CalcMieCoefficients(); }
    void HazeScaleHeightChanged() override;
    void AtmosphereThicknessChanged() override { RemakeSkyLookupTable(); }
    void PlanetRadiusChanged() override { RemakeSkyLookupTable(); }
    void DaytimeChanged() override;
    void SetSunPosByDirection() override;
    void SetSunPosByAngle() override;
    void UpdateSunPosition() override;

    /// Also switches AutomaticMoonPosition off.
    void SetMoonPosByDirection() override;

    /// Derives Mie from the haze and the wavelengths, unless MieWavelengthExponent is 0.
    void CalcMieCoefficients();
    void ChangedMieCoefficients();
    void ChangedRayleighCoefficients();
    void StepsChanged();

    /// Marks the table of optical lengths as out of date.
    void RemakeSkyLookupTable() { m_skyTableValid = false; }

    /// Each builds its table if that is out of date.
    bool MakeSkyLookupTable() const;
    void MakeDensityLookupTable() const;

    /// While AutoUpdateTables is off these build only a table that has never been built.
    void Lookup(float elevation, float altitudeKm, float& air, float& visibility, float& ozone, float& haze) const;
    void LookupDensities(float altitudeKm, float& density, float& ozone, float& haze) const;

    /// The km along a ray to the ground: 0 from below it, and negative if it is not ahead.
    float GetDistanceToEarth(float elevation, float altitudeKm) const;

    /// The month from 1 and its day from 0. A day past the end of the year leaves both as they are.
    void GetDate(int& month, int& day) const;

    /// Days since the start of 2000, in local time.
    float GetDayNumber() const;

    /// The hour that a sundial shows.
    void GetSolarTime(float* solarTime, float hour, float standardMeridian, float longitude, int day) const;
    void GetSunPosition(float* azimuth, float* elevation, float hour, float latitude, float longitude,
                        float timezone) const;
    void GetSunPosition(float* azimuth, float* elevation, float latitude, float declination, float solarTime) const;

    /// In radians, not wrapped.
    float GetSiderealTimeAtGreenwich() const;
    float GetLocalSiderealTime() const;
    void AscensionDeclinationToAzimuthElevation(double declination, double rightAscension, float& azimuth,
                                                float& elevation) const;

    /// The share of the light from a direction in space that reaches a position. Its w is the visibility.
    float4 GetSunlightFactor(const float4& position, const float4& direction) const;
    float4 GetMoonlightColour(const float4& position) const;

private:
    friend class SkyMarch;

    /// One sample of a march along a ray.
    struct Step
    {
        float position; ///< from the viewer
        float length;   ///< of the stretch that it stands for
    };

    /// Whether it is certain that no derived class has replaced the queries of light, so that a march may bypass them.
    virtual bool HasOwnLight() const { return typeid(*this) == typeid(Sky); }

    const OpticalLengthTable& GetSkyTable() const;
    const Texture1D4& GetDensityTable() const;

    /// Of the given optical lengths, per channel.
    float4 GetOpticalDepth(float air, float haze, float ozone) const;
    float4 GetMoonIrradiance() const;
    float4 GetTransmittanceToSpace(float elevation, float altitudeKm) const;

    /// @param hours  from the start of the present day
    void SetClock(double hours);
    void DeriveSunAngles();
    void PlaceSunAndMoon();

    bool m_useMoonlight = false;
    float4 m_scaledRayleigh = {0, 0, 0, 0};
    std::vector<Step> m_steps; ///< for a ray of length 1

    mutable OpticalLengthTable m_skyTable;
    mutable Texture1D4 m_densityTable; ///< density factor, ozone and haze factor by altitude
    mutable bool m_skyTableValid = false;
    mutable bool m_densityTableValid = false;
};

} // namespace orvel::sky
