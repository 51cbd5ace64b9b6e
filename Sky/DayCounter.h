#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace orvel::sky
{

/// Counts the midnights that a sky's clock passes, from its daytime read once an update.
///
/// A clock that tells how far it is about to run (ExpectStep) is counted exactly: any step forward, of an hour or of
/// days, passes the midnights that it spans. Otherwise the count is inferred from the daytime alone: a sky with a date
/// brings its daytime back from 1 to 0 when a day ends, so between two updates a fall of more than half a day, but of
/// less than a day and a half, is a step forward into the next day, and any other fall is a step back in time. A clock
/// that is set back by hand by more than half a day thus reads as one that ran on through midnight.
class DayCounter
{
public:
    /// Tells the next call of Follow how far the clock has run since the last. Steps told before it add up.
    /// @param days  negative for a clock that was set back; a step that is not finite is ignored
    void ExpectStep(double days)
    {
        if (std::isfinite(days))
            m_expectedStep = m_expectedStep.value_or(0) + days;
    }

    /// @param daytime  the sky's, at this update
    /// @return the midnights passed since the last call; 0 for the first call and for a step back
    int Follow(float daytime)
    {
        const std::optional<double> step = std::exchange(m_expectedStep, std::nullopt);
        int midnights = 0;
        if (m_daytime && step)
            midnights = static_cast<int>(std::clamp(std::round(*m_daytime + *step - daytime), 0.0, LongestStep));
        else if (m_daytime)
        {
            const float fall = *m_daytime - daytime;
            midnights = fall > 0.5f && fall < 1.5f ? 1 : 0;
        }
        m_days += midnights;
        m_daytime = daytime;
        return midnights;
    }

    /// The midnights passed since the first call.
    int GetDays() const { return m_days; }

private:
    static constexpr double LongestStep = 1 << 20; ///< days, so that the count stays an int for thousands of years

    std::optional<float> m_daytime; ///< of the last call
    std::optional<double> m_expectedStep;
    int m_days = 0;
};

} // namespace orvel::sky
