/*
 * Works out where the moon stands and how far the earth has turned from a day number alone, and
 * offers refraction and angle wrapping besides. The moon's orbital elements grow linearly with the
 * day; they give a direction relative to the ecliptic, which is then tilted by the obliquity into
 * declination and right ascension. The elements take the day number as it is, whereas obliquity
 * and sidereal time count from the epoch. No function keeps state.
 */
#include "Sky/Ephemeris.h"

#include "Sky/SkyMath.h"

namespace orvel::sky
{

namespace
{

constexpr double RadiansPerDegree = 3.14159265358979323846 / 180;

/// The day number that counts as the epoch J2000.
constexpr float EpochDayNumber = 2;

struct EclipticPosition
{
    double longitude;
    double latitude;
};

double CenturiesSinceEpoch(float dayNumber)
{
    constexpr float DaysPerCentury = 36525;
    return (dayNumber - EpochDayNumber) / DaysPerCentury;
}

/// The angle from the perigee, by one Newton step on Kepler's equation.
double TrueAnomaly(double meanAnomaly, double eccentricity)
{
    const double guess =
        meanAnomaly + eccentricity * std::sin(meanAnomaly) * (1 + eccentricity * std::cos(meanAnomaly));
    // The divisor is at least 1 - eccentricity, so it can't reach 0 on an elliptical orbit.
    const double eccentricAnomaly =
        guess - (guess - eccentricity * std::sin(guess) - meanAnomaly) / (1 - eccentricity * std::cos(guess));
    return std::atan2(std::sqrt(1 - eccentricity * eccentricity) * std::sin(eccentricAnomaly),
                      std::cos(eccentricAnomaly) - eccentricity);
}

// The orbital elements are those of Schlyter, "How to compute planetary positions", without the perturbations.
EclipticPosition GetMoonEclipticPosition(float dayNumber)
{
    constexpr double Inclination = 0.08980417063646019;
    constexpr double Eccentricity = 0.0549;
    // Wrapped in double before narrowing: at day 10000 the mean anomaly is near 2280 radians,
    // where a float resolves only about 0.0002.
    const auto element = [=](double atDayZero, double perDay) -> double
    { return static_cast<float>(WrapAngle2Pi(atDayZero + perDay * dayNumber)); };
    const double ascendingNode = element(2.183804829321456, -0.0009242183063079039);
    const double perigee = element(5.551253560105768, 0.002868576423905819);
    const double meanAnomaly = element(2.0135060728868077, 0.2280271437437957);

    const double fromNode = TrueAnomaly(meanAnomaly, Eccentricity) + perigee;
    const double along = std::cos(fromNode);
    const double across = std::sin(fromNode) * std::cos(Inclination);
    // Turns the orbit's tilted plane about the ecliptic's pole, so that it crosses the ecliptic at
    // the ascending node.
    const double x = std::cos(ascendingNode) * along - std::sin(ascendingNode) * across;
    const double y = std::sin(ascendingNode) * along + std::cos(ascendingNode) * across;
    const double z = std::sin(fromNode) * std::sin(Inclination);
    return {std::atan2(y, x), std::atan2(z, std::sqrt(x * x + y * y))};
}

// Meeus, "Astronomical Algorithms", formula 22.2.
double ObliquityOfTheEcliptic(float dayNumber)
{
    constexpr double ArcSecondsPerDegree = 3600;
    const double t = CenturiesSinceEpoch(dayNumber);
    const double arcSeconds = 46.815 * t + 0.00059 * t * t - 0.001813 * t * t * t;
    return (23.43929111111111 - arcSeconds / ArcSecondsPerDegree) * RadiansPerDegree;
}

/// Takes off, or adds, the fewest whole turns that bring an angle into the turn that starts at `lowest`.
double WrapIntoTurn(double angle, double lowest)
{
    if (!std::isfinite(angle))
        return 0;
    const double turn = TwoPi;
    const double highest = lowest + turn;
    if (angle >= lowest && angle <= highest)
        return angle;

    // fmod keeps the sign of its dividend, hence the two starting points: from 0, an angle of 7
    // gives 0.717 and -1 gives 5.283. Whole turns land on the nearer end.
    const double beyond = std::fmod(angle - lowest, turn);
    return angle > highest ? (beyond == 0 ? highest : lowest + beyond) : (beyond == 0 ? lowest : highest + beyond);
}

} // namespace

float RefractionOffset(float elevation, float altitudeKm)
{
    constexpr float OnTheHorizon = 0.5f * 3.14159f / 180;
    constexpr float FalloffPerRadian = 10.246f;
    // Here the offset's slope at sea level reaches -1; below, the offset stays at about 0.098.
    constexpr float LowestElevation = -0.23565f; // below it the fit would lift the sun faster than it sinks
    constexpr float ScaleHeightKm = 4;
    return std::exp(-FalloffPerRadian * std::max(elevation, LowestElevation)) * OnTheHorizon *
           std::exp(-altitudeKm / ScaleHeightKm);
}

double WrapAngle2Pi(double angle)
{
    return WrapIntoTurn(angle, 0);
}

float WrapAnglePi(float angle)
{
    return static_cast<float>(WrapIntoTurn(angle, -Pi));
}

EquatorialPosition GetMoonEquatorialPosition(float dayNumber)
{
    const auto [longitude, latitude] = GetMoonEclipticPosition(dayNumber);
    const double obliquity = ObliquityOfTheEcliptic(dayNumber);

    const double x = std::cos(latitude) * std::cos(longitude);
    const double eclipticY = std::cos(latitude) * std::sin(longitude);
    const double y = std::cos(obliquity) * eclipticY - std::sin(obliquity) * std::sin(latitude);
    const double z = std::sin(obliquity) * eclipticY + std::cos(obliquity) * std::sin(latitude);
    // Rounding can push z * z just past 1, and the root would then be NaN.
    const double level = std::sqrt(std::max(1 - z * z, 0.0));
    // The half-angle form of atan2(y, x): with x = 0 and y = 1, level is 1 and the result pi / 2.
    return {std::atan2(z, level), 2 * std::atan2(y, x + level)};
}

// Meeus, formula 12.4, in radians.
float GetMeanSiderealTime(float dayNumber)
{
    const double t = CenturiesSinceEpoch(dayNumber);
    // Each day adds a full turn and about 0.0172 radians more.
    return static_cast<float>(4.894961418364687 + 6.300388213751944 * (dayNumber - EpochDayNumber) +
                              6.770707879475866e-6 * t * t - 0.01745329238474369 * t * t * t / 3.871e7);
}

} // namespace orvel::sky
