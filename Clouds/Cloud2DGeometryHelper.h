#pragma once

#include "Clouds/CloudGeometryBase.h"

namespace orvel::clouds
{

/// The geometry of a thin cloud layer: a curved sheet of rings that is centred over the camera. It has one ring for
/// each layer given to Initialize, evenly spaced from the centre outwards. The cloudW of a vertex is the layer's
/// height in metres.
///
/// Call Initialize and then SetGrid. In each frame call Update, MakeGeometry and CalcInscatterFactors, and draw the
/// lists that they leave.
class ORVEL_API Cloud2DGeometryHelper : public CloudGeometryBase
{
public:
    Cloud2DGeometryHelper();

    /// Unless the grid has these counts already, it gets as many rings as there are layers, and these azimuths.
    void SetGrid(unsigned rings, unsigned azimuths);

    /// Turns the noise by an angle, then stretches it along its u and squeezes it along its v. The defaults are 0, 1.
    void Set2DNoiseTexturing(float angle, float scale);

    /// @param view, up  the camera's axes, as unit vectors
    void Update(const math::Vector3& camera, const math::Vector3& windOffset, const math::Vector3& view,
                const math::Vector3& up, float, bool);

    /// Finds what is in view, and builds the sheet.
    /// @param uncutTop  slices reach up to the edge of the view
    void MakeGeometry(const CloudInterface* cloud, bool, float, bool uncutTop);

    /// Replaces the vertex, strip and index lists by the sheet.
    void Make2DGeometry(const CloudInterface* cloud);

    /// Finds the colours that the lookups below return. Without a sky, or before Initialize, it does nothing.
    /// @param fadeTable  asked in place of the sky where it can answer; may be null
    void CalcInscatterFactors(const CloudInterface* cloud, const sky::SkyInterface* skyModel,
                              const sky::FadeTableInterface* fadeTable, bool);

    sky::float4 GetLoss(const RealtimeSlice*, const Vertex& vertex) const;
    sky::float4 GetInscatterFactor(const RealtimeSlice*, const Vertex& vertex) const;
    sky::float4 GetInscatter(const RealtimeSlice*, const Vertex& vertex, const sky::SkyInterface*,
                             const sky::FadeTableInterface*) const;
    using CloudGeometryBase::GetInscatter;

    using CloudGeometryBase::GetHorizonDistance;
    using CloudGeometryBase::GetHorizonElevation;
    using CloudGeometryBase::PrepareLayerGeometry;
    using CloudGeometryBase::UpdateFrustum;

    /// Deletes the sequences and their slices.
    void ClearRealtimeSequences() { m_slices.Clear(); }

    unsigned GetMemoryUsage() const override;

private:
    struct SheetRing
    {
        float radius, height;
    };

    SheetRing GetSheetRing(unsigned ring, float layerHeight) const;
    void MakeSheetVertices(const math::Vector3& minimum, const math::Vector3& size, float repeatLength);
    void MakeSheetStrips(float layerHeight);

    float m_noiseAngle = 0;
    float m_noiseScale = 1;

    // The noise is turned against the box and repeats on its own, so the whole boxes by which the cloud's offset was
    // brought back move it by a part of its repeat. Its coordinates are shifted back to where they would be, 0 to 1.
    math::Vector3 m_broughtBack{0, 0, 0}; ///< metres, since the last sheet was made
    double m_noiseShiftU = 0, m_noiseShiftV = 0;
    std::vector<sky::float4> m_loss, m_inscatter; ///< for each ring of the sheet
};

} // namespace orvel::clouds
