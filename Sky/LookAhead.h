#pragma once

#include "Sky/SkyBookmark.h"

namespace orvel::sky
{

/// Holds a sky at another time for the length of a scope, and then gives it back its date and its time of day.
///
///     const LookAhead tomorrow(sky, 1.25f);
///     const float4 morningLight = sky.GetDirectionToLight();
class LookAhead
{
public:
    /// @param daytime  in days from the start of the sky's present day, forward or back; ignored unless it is finite
    LookAhead(BaseSkyInterface& sky, float daytime) : m_sky(sky), m_bookmark(sky) { m_bookmark.MoveTo(sky, daytime); }
    ~LookAhead() { m_bookmark.Restore(m_sky); }

    LookAhead(const LookAhead&) = delete;
    LookAhead& operator=(const LookAhead&) = delete;

private:
    BaseSkyInterface& m_sky;
    SkyBookmark m_bookmark;
};

} // namespace orvel::sky
