#pragma once

#include "Graph/Meta/Reflection.h"

namespace orvel::clouds
{

class CloudInterface;
class CloudRenderCallback;

/// Steps a cloud through time and feeds its states to a renderer. All times are in days.
class ORVEL_API CloudKeyframerInterface
{
public:
    virtual float GetInterpStepTime() const = 0;
    virtual void SetInterpStepTime(float days) = 0;
    ORVEL_HELP(InterpStepTime, "Current, or global, time between keyframes.");

    virtual float GetInterpStartTime() const = 0;
    virtual void SetInterpStartTime(float days) = 0;
    ORVEL_HELP(InterpStartTime, "Current, or global, initial keyframe time.");

    virtual float GetCloudiness() const = 0;
    virtual void SetCloudiness(float cloudiness) = 0;
    ORVEL_HELP(Cloudiness, "How much cloud to have, from zero (clear) to one (overcast).");

    /// Neither is owned, and either may be null.
    virtual void SetRenderCallback(CloudRenderCallback* callback) = 0;
    virtual void SetCloudInterface(CloudInterface* cloud) = 0;

    /// Call it once a frame.
    virtual void Update(float daytime) = 0;

protected:
    ~CloudKeyframerInterface() = default;
};

} // namespace orvel::clouds
