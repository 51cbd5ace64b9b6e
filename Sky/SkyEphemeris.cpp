// The clock of the physical sky, and where it puts the sun and the moon.
#include "Sky/Sky.h"
#include "Sky/SkyMath.h"

#include <cstdint>

namespace orvel::sky
{

namespace
{

/// The clock's days run from 0 to 365, in leap years and others alike.
constexpr int DaysPerCycle = 366;

// Takes the month from 1 and does not check it; GetDate passes 1 to 12. February gains its day in
// 2000 and 2008 but not in 1900.
int DaysInMonth(int month, int year)
{
    constexpr int Lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leapYear = year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
    return Lengths[month - 1] + (month == 2 && leapYear ? 1 : 0);
}

} // namespace

void Sky::TimeStep(float seconds)
{
    SetClock(HourOfTheDay + seconds / 60 / 60);
}

void Sky::DaytimeChanged()
{
    SetClock(static_cast<double>(Daytime) * HoursPerDay);
}

void Sky::SetClock(double hours)
{
    // NaN fails both comparisons and ends in the last branch, which leaves the clock alone.
    if (hours >= 0 && hours <= HoursPerDay)
    {
        HourOfTheDay = static_cast<float>(hours);
    }
    else if (std::isfinite(hours))
    {
        // The date moves as little as it can: a midnight ahead is hour 24, and a midnight behind is hour 0.
        const double inCycle = std::fmod(hours, HoursPerDay * DaysPerCycle);
        // 48 hours give 1 day and hour 24; -24 hours give -1 day and hour 0. The remainder taken
        // above keeps the count within one cycle, so the cast to int cannot overflow.
        const double days = hours > 0 ? std::ceil(inCycle / HoursPerDay) - 1 : std::floor(inCycle / HoursPerDay);
        HourOfTheDay = static_cast<float>(inCycle - days * HoursPerDay);
        DayOfTheYear = WrapIndex(DayOfTheYear + static_cast<int>(days), DaysPerCycle);
    }
    else
    {
        return;
    }
    UpdateSunPosition();
}

float Sky::GetTimeInSeconds() const
{
    // Hour 24 of one day and hour 0 of the next give the same result. Beyond 2^24 seconds, during
    // day 194, a float can only step by 2 seconds.
    return (static_cast<float>(DayOfTheYear) * HoursPerDay + HourOfTheDay) * SecondsPerHour;
}

// Takes whole months off until the rest fits in one: day 277 of 2007 less the 273 days of nine
// months gives month 10, day 4.
void Sky::GetDate(int& month, int& day) const
{
    int daysLeft = DayOfTheYear;
    for (int candidate = 1; candidate <= 12; ++candidate)
    {
        if (daysLeft < DaysInMonth(candidate, Year))
        {
            month = candidate;
            day = daysLeft;
            return;
        }
        daysLeft -= DaysInMonth(candidate, Year);
    }
}

// Schlyter's formula. It expects days of the month from 1, so the moon runs a day late; scenes are composed for that.
float Sky::GetDayNumber() const
{
    int month = 0;
    int day = 0;
    GetDate(month, day);
    const std::int64_t year = Year;
    // These must stay integer divisions, since their truncation supplies the leap days and the
    // uneven months. Month 10, day 4 of 2007 gives 736569 - 3514 + 305 + 4 - 730530 = 2834. In 32
    // bits, 367 * year could overflow.
    const std::int64_t days = 367 * year - 7 * (year + (month + 9) / 12) / 4 + 275 * month / 9 + day - 730530;
    return static_cast<float>(days) + HourOfTheDay / HoursPerDay;
}

// The three functions of the sun follow the appendix of Preetham, Shirley and Smits, "A Practical Analytic Model for
// Daylight" (1999).
void Sky::GetSolarTime(float* solarTime, float hour, float standardMeridian, float longitude, int day) const
{
    const auto j = static_cast<float>(day);
    // In hours: on day 277 the two terms add 0.059 and 0.129, about 11 minutes.
    const float equationOfTime = 0.17f * std::sin(4 * Pi * (j - 80) / 373) - 0.129f * std::sin(TwoPi * (j - 8) / 355);
    *solarTime = hour + equationOfTime + HoursPerDay * (standardMeridian - longitude) / TwoPi;
}

void Sky::GetSunPosition(float* azimuth, float* elevation, float hour, float latitude, float longitude,
                         float timezone) const
{
    constexpr float AxialTilt = 0.4093f;
    float solarTime = 0;
    GetSolarTime(&solarTime, hour, timezone * TwoPi / HoursPerDay, longitude, DayOfTheYear);
    // Zero on day 81, and at its peak of 0.4093 a quarter of 368 days later, on day 173.
    const float declination = AxialTilt * std::sin(TwoPi * (static_cast<float>(DayOfTheYear) - 81) / 368);
    GetSunPosition(azimuth, elevation, latitude, declination, solarTime);
}

void Sky::GetSunPosition(float* azimuth, float* elevation, float latitude, float declination, float solarTime) const
{
    // 0 at midnight and pi at noon, where the cosine is -1 and the sun stands highest.
    const float sinceMidnight = solarTime * TwoPi / HoursPerDay;
    const float north = std::sin(declination);
    const float down = std::cos(declination) * std::cos(sinceMidnight);
    const float east = std::cos(declination) * std::sin(sinceMidnight);
    *elevation = ArcSine(std::sin(latitude) * north - std::cos(latitude) * down);
    *azimuth = std::atan2(-east, std::cos(latitude) * north - std::sin(latitude) * down);
}

float Sky::GetSiderealTimeAtGreenwich() const
{
    return GetMeanSiderealTime(GetDayNumber());
}

float Sky::GetLocalSiderealTime() const
{
    return GetSiderealTimeAtGreenwich() + WrapAnglePi(LongitudeRadians);
}

void Sky::GetMoonPosition(float& azimuth, float& elevation) const
{
    // Works from the clock, not from DirectionToMoon, so a moon placed by hand does not show here.
    const EquatorialPosition moon = GetMoonEquatorialPosition(GetDayNumber());
    AscensionDeclinationToAzimuthElevation(moon.declination, moon.rightAscension, azimuth, elevation);
}

void Sky::AscensionDeclinationToAzimuthElevation(double declination, double rightAscension, float& azimuth,
                                                 float& elevation) const
{
    const double latitude = LatitudeRadians;
    // Needs no wrapping, as only its sine and cosine are used.
    const double hourAngle = GetLocalSiderealTime() - rightAscension;
    const double up =
        std::sin(declination) * std::sin(latitude) - std::cos(declination) * std::cos(latitude) * std::cos(hourAngle);
    const double south = std::tan(declination) * std::cos(latitude) - std::sin(latitude) * std::cos(hourAngle);
    elevation = ArcSine(static_cast<float>(up));
    azimuth = static_cast<float>(std::atan2(-std::sin(hourAngle), south));
}

void Sky::UpdateSunPosition()
{
    Daytime = HourOfTheDay / HoursPerDay;
    // With a manual sun, the moon and the choice of light stay as they were.
    if (AutomaticSunPosition)
        PlaceSunAndMoon();
    else
        DeriveSunAngles();
}

void Sky::PlaceSunAndMoon()
{
    GetSunPosition(&AzimuthToSunRadians, &ElevationToSunRadians, HourOfTheDay, LatitudeRadians, LongitudeRadians,
                   Timezone);
    // Only the direction includes refraction; the stored angles stay true.
    PointAt(DirectionToSun, AzimuthToSunRadians, ElevationToSunRadians + RefractionOffset(ElevationToSunRadians, 0));

    if (AutomaticMoonPosition)
    {
        float azimuth = 0;
        float elevation = 0;
        GetMoonPosition(azimuth, elevation);
        PointAt(DirectionToMoon, azimuth, elevation);
    }

    // Both bodies must be placed before their light is compared. A tie goes to the sun.
    const float4 topOfTheAir(0, 0, AtmosphereThickness, 0);
    m_useMoonlight = length(GetMoonlightColour(topOfTheAir)) > length(GetSunlightColour(topOfTheAir));
}

void Sky::DeriveSunAngles()
{
    // The direction is where the sun is seen. Undo the refraction by fixed-point iteration.
    constexpr int Iterations = 5;
    // Reading z as a sine needs a unit vector, hence the normalising in SetSunPosByDirection.
    const float apparent = ArcSine(DirectionToSun.z);
    ElevationToSunRadians = apparent;
    for (int i = 0; i < Iterations; ++i)
        ElevationToSunRadians = apparent - RefractionOffset(ElevationToSunRadians, 0);
    AzimuthToSunRadians = AzimuthOf(DirectionToSun);
}

void Sky::SetSunPosByDirection()
{
    Normalise(DirectionToSun);
    if (!AutomaticSunPosition)
        UpdateSunPosition();
}

void Sky::SetSunPosByAngle()
{
    if (!AutomaticSunPosition)
        BaseSky::SetSunPosByAngle();
}

void Sky::SetMoonPosByDirection()
{
    BaseSky::SetMoonPosByDirection();
    // Otherwise the next automatic update would overwrite the direction just set.
    AutomaticMoonPosition = false;
}

} // namespace orvel::sky
