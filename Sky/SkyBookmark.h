#pragma once

#include "Sky/BaseSkyInterface.h"

namespace orvel::sky
{

/// A sky's place in time, and the way back to it. A sky does not tell its date, so the bookmark counts the days by
/// which its own moves have changed it. LookAhead is the scoped form.
class ORVEL_API SkyBookmark
{
public:
    SkyBookmark() = default;
    explicit SkyBookmark(const BaseSkyInterface& sky) : m_daytime(sky.GetDaytime()) {}

    /// @param daytime  in days from the start of the marked day, forward or back; ignored unless it is finite
    void MoveTo(BaseSkyInterface& sky, float daytime);

    /// Gives the sky the marked date and, within rounding, the marked time.
    void Restore(BaseSkyInterface& sky);

private:
    void RestoreDate(BaseSkyInterface& sky);

    float m_daytime = 0;
    float m_daysAway = 0; ///< a whole number
};

} // namespace orvel::sky
