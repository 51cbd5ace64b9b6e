#pragma once

#include <optional>

namespace orvel::sky
{

/// Counts the midnights that a sky's clock passes, from its daytime read once an update. A sky with a date brings its
/// daytime back from 1 to 0 when a day ends, so between two updates a fall of more than half a day, but of less than a
/// day and a half, is a step forward into the next day. Any other fall is a step back in time. A clock that is set back
/// by hand by more than half a day thus reads as one that ran on through midnight.
class DayCounter
{
public:
    /// @param daytime  the sky's, at this update
    /// @return whether it lies in the day after that of the last call
    bool Follow(float daytime)
    {
        const float fall = m_daytime ? *m_daytime - daytime : 0;
        const bool midnight = fall > 0.5f && fall < 1.5f;
        m_days += midnight ? 1 : 0;
        m_daytime = daytime;
        return midnight;
    }

    /// The midnights passed since the first call.
    int GetDays() const { return m_days; }

private:
    std::optional<float> m_daytime; ///< of the last call
    int m_days = 0;
};

} // namespace orvel::sky
