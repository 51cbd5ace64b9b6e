/*
 * Gives the factors between metres and kilometres and between days, hours and seconds.
 */
#pragma once

namespace orvel::math
{

constexpr float MetresPerKm = 1000;
constexpr float KmPerMetre = 0.001f;

constexpr float HoursPerDay = 24;
constexpr float SecondsPerHour = 3600;
constexpr float SecondsPerDay = HoursPerDay * SecondsPerHour;

} // namespace orvel::math
