#include "PlugIns/Brumelo/ScriptClock.h"

#include "Math/Units.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvel::plugin
{
namespace
{

constexpr double HoursPerDay = math::HoursPerDay; // a script may count on for years

// Floats near 24 lie 2e-6 apart, and a step is rounded five times on its way into the sky's hour.
constexpr double RoundingHours = 2e-5;

// A longer jump is taken as one of this many days and the rest of the day: beyond a lifetime nothing would show it.
constexpr double LongestStepDays = 36500;

} // namespace

float ScriptClock::StepTo(float hours, float skyHour)
{
    const double moved = hours - std::exchange(m_hours, hours);
    if (moved == 0)
        return 0;

    // The shorter way round the dial, -12 to 12. Both reductions are exact, however large the hours are.
    const double gap = std::remainder(std::fmod(hours, HoursPerDay) - skyHour, HoursPerDay);
    const bool sameTimeOfDay = std::abs(gap) <= RoundingHours;
    const double withinTheDay = sameTimeOfDay ? std::max(gap, 0.0) : gap < 0 ? gap + HoursPerDay : gap;

    // A script that counts on by a day or more moves the sky, and the wind, by as much.
    const double days = std::clamp(std::round((moved - withinTheDay) / HoursPerDay), 0.0, LongestStepDays);
    return static_cast<float>(withinTheDay + days * HoursPerDay);
}

void ScriptClock::SkyWasSetTo(float skyHour)
{
    m_hours = std::floor(m_hours / HoursPerDay) * HoursPerDay + skyHour;
}

} // namespace orvel::plugin
