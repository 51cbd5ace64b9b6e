#pragma once

#include "Base/Export.h"

namespace orvel::plugin
{

/// Turns a script's hours into steps for the sky's clock, which only moves forward.
///
/// A script may wrap its hours at midnight or count on, so the sky heads for their time of day, a day at most a call.
/// The sky's hour is a sum of rounded steps and is often a hair off. Where it is, only the script's own movement can
/// tell a step of nothing from one of a whole day.
class ORVEL_API ScriptClock
{
public:
    /// Hours, 0 to 24, that take the sky from `skyHour` to the time of day of `hours`, which must be finite. A whole
    /// day only where the script's hours moved on by at least half a day to the sky's own time of day.
    float StepTo(float hours, float skyHour);

    /// Call when the sky's hour was set by other means.
    void SkyWasSetTo(float skyHour);

private:
    double m_hours = 0; ///< where the sky stands, as the script counts
};

} // namespace orvel::plugin
