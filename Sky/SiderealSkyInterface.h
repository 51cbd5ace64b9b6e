/*
 * Declares the accessors through which a physical sky is placed in time and on the planet, and its
 * air and ozone are tuned. It stores nothing itself. Some settings feed others in Sky: the
 * wavelengths can determine Rayleigh, and the ozone level determines Ozone, so a derived value set
 * by hand lasts only until Sky next works it out.
 */
#pragma once

#include "Graph/Meta/Reflection.h"
#include "Sky/float4.h"

namespace orvel::sky
{

/// The date, the place and the constants of the air of a physical sky. Sky gives the limits and the defaults.
class ORVEL_API SiderealSkyInterface
{
public:
    virtual float GetHourOfTheDay() const = 0;
    virtual void SetHourOfTheDay(float hour) = 0;
    // Sky multiplies both its Rayleigh coefficients and its air density by this, so 0.5 halves the
    // two together.
    virtual float GetDensity() const = 0;
    virtual void SetDensity(float density) = 0;
    virtual bool GetAutomaticRayleighCoefficients() const = 0;
    virtual void SetAutomaticRayleighCoefficients(bool automatic) = 0;
    virtual const float4& GetRayleigh() const = 0;
    virtual void SetRayleigh(const float4& perKm) = 0;
    // Sky multiplies a fixed absorption by this level to get Ozone: at 0.5, the 0.0006 per km of x
    // becomes 0.0003.
    virtual float GetOzoneLevel() const = 0;
    virtual void SetOzoneLevel(float level) = 0;
    // The centre of a bell in Sky's ozone profile, whose share falls to 1/e at 5 km above or
    // below.
    virtual float GetOzoneLayerAltitude() const = 0;
    virtual void SetOzoneLayerAltitude(float km) = 0;
    virtual float GetTimezone() const = 0;
    virtual void SetTimezone(float hours) = 0;
    virtual const float4& GetOzone() const = 0;
    virtual void SetOzone(const float4& perKm) = 0;
    virtual bool GetAutomaticSunPosition() const = 0;
    virtual void SetAutomaticSunPosition(bool automatic) = 0;
    virtual float GetLatitudeRadians() const = 0;
    virtual void SetLatitudeRadians(float latitude) = 0;
    virtual float GetLongitudeRadians() const = 0;
    virtual void SetLongitudeRadians(float longitude) = 0;
    virtual int GetDayOfTheYear() const = 0;
    virtual void SetDayOfTheYear(int day) = 0;
    // Rayleigh scattering goes with the inverse fourth power, so half the wavelength scatters
    // sixteen times as much. Sky treats anything under 10 nm as 10.
    virtual const float4& GetColourWavelengthsNm() const = 0;
    virtual void SetColourWavelengthsNm(const float4& wavelengths) = 0;

    ORVEL_HELP(HourOfTheDay, "Time of day in floating-point hours.");
    ORVEL_HELP(Density, "Ratio of density at sea-level to earth standard sea-level density");
    ORVEL_HELP(AutomaticRayleighCoefficients,
               "Whether to calculate Rayleigh scattering coefficients from the wavelength values.");
    ORVEL_HELP(Rayleigh, "Rayleigh scattering at sea-level.");
    ORVEL_HELP(OzoneLevel, "Amount of Ozone in the atmosphere.");
    ORVEL_HELP(OzoneLayerAltitude, "Altitude in km of the Ozone layer.");
    ORVEL_HELP(Timezone, "Timezone in hours +/- relative to GMT");
    ORVEL_HELP(Ozone, "Ozone absorption coefficients");
    ORVEL_HELP(AutomaticSunPosition, "If true, automatically calculate sun position based on time of day and location; "
                                     "if false, sun position is set manually using SetDirectionToSun().");
    ORVEL_HELP(LatitudeRadians, "Latitude in radians.");
    ORVEL_HELP(LongitudeRadians, "Longitude in radians.");
    ORVEL_HELP(DayOfTheYear, "Day, from zero to 364.");
    ORVEL_HELP(
        ColourWavelengthsNm,
        "Wavelengths in nanometres, xyz = red, green, blue. These values are used to calculate the Mie coefficients is "
        "MieWavelengthExponent is non-zero, and the Rayleigh coefficients if AutoRayleighCoefficients is true.");

protected:
    // Protected and not virtual, so nobody can delete a sky through this interface; its owner must
    // hold another type.
    ~SiderealSkyInterface() = default;
};

} // namespace orvel::sky
