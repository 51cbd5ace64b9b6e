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

} // namespace

float ScriptClock::StepTo(float hours, float skyHour)
{
    const double moved = hours - std::exchange(m_hours, hours);
    if (moved == 0)
        return 0;

    // The shorter way round the dial, -12 to 12. Both reductions are exact, however large the hours are.
    const double gap = std::remainder(std::fmod(hours, HoursPerDay) - skyHour, HoursPerDay);
    const bool sameTimeOfDay = std::abs(gap) <= RoundingHours;
    // At the script's time of day already, only its own movement tells a pause from a day on. Counted on by more, the
    // sky still moves a day at most, so that a count from any start gives the same sky.
    const bool throughTheDay = sameTimeOfDay ? moved > HoursPerDay / 2 : gap < 0;
    return static_cast<float>(std::clamp(throughTheDay ? gap + HoursPerDay : gap, 0.0, HoursPerDay));
}

void ScriptClock::SkyWasSetTo(float skyHour)
{
    m_hours = std::floor(m_hours / HoursPerDay) * HoursPerDay + skyHour;
}

} // namespace orvel::plugin
