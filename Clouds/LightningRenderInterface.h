#pragma once

#include "Base/Export.h"
#include "Math/Vector3.h"

namespace orvel::clouds
{

/// What a renderer sees of lightning. Each strike is a light source: a trunk (branch 0) and its branches, all made of
/// straight segments. Positions are in the cloud's axes, in metres.
///
/// After each time step a renderer looks for sources that can start, fills its light volume from GetLightAt and starts
/// them. Indices must lie below the counts given here, unless a function says otherwise.
class ORVEL_API LightningRenderInterface
{
public:
    /// The centre and the width of the zone in which strikes start.
    virtual const math::Vector3& GetLightningCentreX() const = 0;
    virtual void SetLightningCentreX(const math::Vector3& centre) = 0;
    virtual float GetLightningZoneSize() const = 0;
    virtual void SetLightningZoneSize(float metres) = 0;

    /// Whether strikes grow and play as time passes.
    virtual bool GetLightningEnabled() const = 0;
    virtual void SetLightningEnabled(bool enabled) = 0;

    /// 0 to 4.
    virtual unsigned GetNumLightSources() const = 0;

    /// 0 unless the source is playing.
    virtual unsigned GetNumBranches(unsigned source) const = 0;

    /// About 1 for a trunk.
    virtual float GetBranchWidth(unsigned source, unsigned branch) const = 0;
    virtual unsigned GetNumSegments(unsigned source, unsigned branch) const = 0;

    /// Where a segment starts, and how bright it is now.
    virtual void GetSegmentVertex(unsigned source, unsigned branch, unsigned segment, float& brightness,
                                  float position[3]) const = 0;

    /// The mean of the unit directions of the segments that meet at the start of this one.
    virtual void GetSegmentVertexDirection(unsigned source, unsigned branch, unsigned segment,
                                           float direction[3]) const = 0;

    /// The light that the source casts on a point at its full brightness, 0 to 1.
    virtual float GetLightAt(unsigned source, const float position[3]) const = 0;

    /// The time since the source was started, on a clock that runs twice as fast as the time steps.
    virtual float GetLightSourceProgress(unsigned source) const = 0;

    /// The brightness of the whole strike now, 0 to 1.
    virtual float GetLightSourceBrightness(unsigned source) const = 0;

    /// A source can start once it is fully grown. These three take any index.
    virtual bool GetSourceStarted(unsigned source) const = 0;
    virtual bool CanStartSource(unsigned source) const = 0;
    virtual void StartSource(unsigned source) = 0;

protected:
    ~LightningRenderInterface() = default;
};

} // namespace orvel::clouds
