#pragma once

#include "Clouds/CloudGeometryBase.h"

namespace orvel::clouds
{

/// The geometry of volumetric clouds: spherical slices around the camera, dense nearby and sparse far away. As the
/// camera moves they scroll the other way, so that what it looks at stays in place.
///
/// Call Initialize once. Then in each frame call SetFrustum, Update and MakeGeometry, and for each of GetSlices call
/// MakeLayerGeometry and draw the lists that it leaves.
class ORVEL_API CloudGeometryHelper : public CloudGeometryBase
{
public:
    CloudGeometryHelper();

    /// The defaults are 24 bands and 18 azimuths.
    void SetGrid(unsigned bands, unsigned azimuths);

    /// Scrolls and fades the slices, and lists the visible ones from far to near.
    /// @param cloudOffset  how far the wind has moved the clouds
    /// @param view, up     the camera's axes, as unit vectors
    /// @param keepNoise    leaves the noise where it is, for a passing view such as a cube map's face
    void Update(const math::Vector3& camera, const math::Vector3& cloudOffset, const math::Vector3& view,
                const math::Vector3& up, float timeStep, bool keepNoise);

    /// Finds what is in view, and which rings of each listed slice can hold cloud.
    /// @param overrideBase  slices reach down to the height `base`, not just to the cloud's
    /// @param uncutTop      slices reach up to the edge of the view
    void MakeGeometry(const CloudInterface* cloud, bool overrideBase, float base, bool uncutTop);

    /// Finds the colours that the lookups below return. Without a sky it does nothing.
    /// @param fadeTable   asked in place of the sky where it can answer; may be null
    /// @param sliceDepth  the inscatter is that of the slice's own depth, not of the whole way to it
    void CalcInscatterFactors(const CloudInterface* cloud, const sky::SkyInterface* skyModel,
                              const sky::FadeTableInterface* fadeTable, bool sliceDepth);

    sky::float4 GetLoss(const RealtimeSlice* slice, const Vertex& vertex) const;
    sky::float4 GetInscatterFactor(const RealtimeSlice* slice, const Vertex& vertex) const;
    sky::float4 GetInscatter(const RealtimeSlice* slice, const Vertex& vertex, const sky::SkyInterface*,
                             const sky::FadeTableInterface*) const;
    using CloudGeometryBase::GetInscatter;

    unsigned GetMemoryUsage() const override;

private:
    float GetReachRatio() const;
    void FadeSequence(const RealtimeSequence& sequence, float reach);
    void MoveNoise(const math::Vector3& motion, float churn);
    void CalcRingColours(RealtimeSlice& slice, const Air& air, bool sliceDepth) const;
    void CalcMultipliers(const Air& air);

    // Of the last MakeGeometry.
    float m_layerMiddle = 0;
    float m_layerThickness = 0;
};

} // namespace orvel::clouds
