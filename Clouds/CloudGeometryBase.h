#pragma once

#include "Base/Referenced.h"
#include "Clouds/CloudInterface.h"
#include "Clouds/CloudSlices.h"
#include "Geometry/Orientation.h"
#include "Graph/StandardNodes/MemoryUsageInterface.h"
#include "Math/Vector3.h"
#include "Sky/FadeTableInterface.h"
#include "Sky/SkyInterface.h"

#include <optional>
#include <vector>

namespace orvel::clouds
{

/// What CloudGeometryHelper and Cloud2DGeometryHelper share: the camera and its frustum, the curve of the earth, and
/// slices cut from a sphere of rings and azimuths. Rings are evenly spaced in the sine of their elevation, from the
/// nadir (ring 0) to the zenith. Lengths are in metres and angles in radians.
class ORVEL_API CloudGeometryBase : public base::Referenced, public graph::standardnodes::MemoryUsageInterface
{
public:
    using RealtimeSlice = CloudSlices::RealtimeSlice;
    using RealtimeSequence = CloudSlices::RealtimeSequence;

    struct Vertex
    {
        float x, y, z;
        float cloudU, cloudV, cloudW; ///< 0 to 1 across the cloud's box, always in the model's axes
        float noiseU, noiseV;
        int azimuthIndex, ringIndex;
    };

    /// The quads between two rings. Strips take their indices from the index list one after the other.
    struct QuadStrip
    {
        float innerDistance, outerDistance;
        float innerElevation, outerElevation;
        int indexCount;
    };

    /// Makes the slices anew. The defaults are 1 and 20 km.
    void Initialize(unsigned layers, float maxCloudDistance);
    unsigned GetMaxLayers() const { return m_maxLayers; }
    float GetMaxCloudDistance() const { return m_maxCloudDistance; }

    /// The number of bands between the rings, and of steps around them.
    void GetGrid(unsigned& rings, unsigned& azimuths) const;

    /// The rings in use and the azimuths in view, ends included. An azimuth beyond the grid's wraps around.
    void GetCurrentGrid(unsigned& firstRing, unsigned& lastRing, unsigned& firstAzimuth, unsigned& lastAzimuth) const;

    /// The tangents of half the field of view.
    void SetFrustum(float horizontalTangent, float verticalTangent);

    /// Tells the next Update how far the cloud's offset was moved by whole repeats of its box since the last, in
    /// metres in the caller's axes (CloudKeyframer::GetWindOffsetBroughtBack). The clouds look the same, so that part
    /// of the offset's change moves neither the slices nor the noise. Amounts told before an Update add up. Without
    /// them every change of the offset is the clouds' motion.
    void ExpectOffsetBroughtBack(const math::Vector3& metres) { m_offsetBroughtBack += SwapIfYVertical(metres); }

    /// Takes every direction to be in view. Off by default.
    void SetNoFrustumLimit(bool unlimited) { m_noFrustumLimit = unlimited; }

    /// Takes camera vectors, and gives positions, with y up in place of z. Off by default.
    void SetYVertical(bool yVertical) { m_yVertical = yVertical; }

    /// The distance within which slices fade out, in steps of the finest sequence. The default is 0.5.
    void SetNearCloudFade(float steps) { m_nearCloudFade = steps; }

    /// How fast the noise rises through the clouds, in metres per unit of Update's time step. The default is 0.
    void SetChurn(float speed) { m_churn = speed; }

    /// How sharply a sequence fades in at its far end. The default of 1 takes one step.
    void SetDetailFadeStrength(float strength) { m_detailFadeStrength = strength; }
    float GetDetailFadeStrength() const { return m_detailFadeStrength; }

    /// Raises loss and inscatter colours to the power of 0.45, whatever exponent is given. Off by default.
    void EnablePrecalculatedGamma(float) { m_precalculatedGamma = true; }
    void DisablePrecalculatedGamma() { m_precalculatedGamma = false; }

    /// Bends the clouds down with the earth. On by default.
    void SetCurvedEarth(bool curved) { m_curvedEarth = curved; }

    /// The default is 6378 km. With 0 there is no horizon, and the radius is always fitted.
    void SetEffectiveEarthRadius(float radius) { m_earthRadius = radius; }

    /// Lets a smaller, fitted radius replace the set one. On by default.
    void SetAdjustCurvature(bool adjust) { m_adjustCurvature = adjust; }

    /// The set radius, or the fitted one: that at which a layer of this height sinks to the horizon at the maximum
    /// cloud distance, from 100 m to 1e9 m.
    float GetEffectiveEarthRadius(float height) const;

    /// How far a layer of this height has sunk at a distance: 0 or less.
    float GetVerticalShiftDueToCurvature(float distance, float height) const;
    float GetVerticalShiftDueToCurvature(float distance, float height, float radius) const;

    /// The heights between which cloud can show: the box less its two empty outer layers, plus the noise's reach.
    void GetRenderHeights(const CloudInterface* cloud, float& base, float& top) const;

    /// The size of the noise's offsets in the cloud's texture coordinates.
    sky::float4 GetFractalScales(const CloudInterface* cloud) const;

    /// A measure of the pixels to fill: 2π times the span of elevations that hold cloud, summed over the listed slices.
    float GetCoverage(const CloudInterface* cloud) const;

    /// Replaces the sequences by slices that the caller places with SetManualSlice. Off by default.
    void SetManualLayers(bool manual);
    bool GetManualLayers() const { return m_manualLayers; }
    void SetManualSlice(unsigned index, float distance, float fade);

    /// Fills the vertex and index lists with the whole unit sphere, ring by ring.
    void GenerateSphereVertices();

    /// Finds the noise coordinates of the directions in view, which all slices share. MakeGeometry does so.
    void Update2DNoiseCoords();

    /// Replaces the vertex, strip and index lists by the part of a slice that is in view and can hold cloud, as of the
    /// last MakeGeometry. The strips run back and forth, so together they make one triangle strip.
    void MakeLayerGeometry(const CloudInterface* cloud, RealtimeSlice* slice);

    /// Gives that same part of the unit sphere the slice's texture coordinates, in place.
    void UpdateLayerGeometry(const CloudInterface* cloud, RealtimeSlice* slice);

    /// An entry is null while its slice has no place in the order yet.
    const std::vector<RealtimeSlice*>& GetSlices() const { return m_slices.GetList(); }
    const std::vector<Vertex>& GetVertices() const { return m_vertices; }
    const std::vector<QuadStrip>& GetQuadStrips() const { return m_quadStrips; }
    const std::vector<int>& GetQuadStripIndices() const { return m_quadStripIndices; }

    /// The slices that were found to reach the cloud layer.
    unsigned GetNumActiveLayers() const { return m_activeLayers; }

    /// The frame whose x and y axes are those of the slices' noise.
    const geometry::OrvelOrientation& GetNoiseOrientation() const { return m_noiseFrame; }

    /// How far the camera has moved through the clouds along its line of sight.
    float GetOffset() const { return m_offset; }

    /// An inscatter factor times the angular multiplier of a vertex, as of the last CalcInscatterFactors.
    sky::float4 GetInscatter(const sky::float4& factor, const Vertex& vertex) const;

protected:
    static constexpr unsigned DefaultRings = 24;
    static constexpr unsigned DefaultAzimuths = 18;

    struct Angle
    {
        float radians, sine, cosine;
    };

    /// The part of the sphere that the camera sees.
    struct Window
    {
        float lowestSine = 0, highestSine = 0;
        unsigned firstAzimuth = 0, lastAzimuth = 0;
    };

    /// The cloud as the slices meet it.
    struct Layer
    {
        math::Vector3 origin{0, 0, 0}; ///< the least corner of its box, moved by the wind
        math::Vector3 size{0, 0, 0};
        float boxBase = 0;
        float earthRadius = 0; ///< the effective one at boxBase
        float clipBase = 0, clipTop = 0;
        bool uncutTop = false;
        float horizonSine = 0, horizonDistance = 0;
    };

    /// How the camera has moved through the clouds, and how much of that was along its line of sight.
    struct Motion
    {
        math::Vector3 relative;
        float forward;
        /// Whole repeats of the box by which the cloud's offset was moved, which show nothing, as told.
        math::Vector3 broughtBack;
    };

    /// Asks the fade table what the air does to the view from the camera, or the sky if there is no table.
    struct Air
    {
        sky::float4 GetLoss(float elevation, float distance) const;
        sky::float4 GetInscatter(float elevation, float distance) const;

        /// @param direction  a unit vector
        sky::float4 GetMultiplier(const math::Vector3& direction, float mieWeight) const;

        sky::float4 Encode(const sky::float4& colour) const;

        const sky::SkyInterface& skyModel;
        const sky::FadeTableInterface* fadeTable;
        math::Vector3 directionToLight;
        float altitudeKm;
        bool gamma;
    };

    CloudGeometryBase() = default;

    unsigned GetNumBands() const { return static_cast<unsigned>(m_rings.size()) - 1; }
    unsigned GetNumAzimuths() const { return static_cast<unsigned>(m_azimuths.size()); }

    /// A count of 0 is taken as 1.
    void BuildGrid(unsigned bands, unsigned azimuths);

    /// Turns a vector from the caller's axes into the model's, or back.
    math::Vector3 SwapIfYVertical(const math::Vector3& v) const
    {
        return m_yVertical ? math::Vector3(v.x, v.z, v.y) : v;
    }

    /// The number of a grid point, in the tables and among the whole sphere's vertices.
    unsigned GetPoint(unsigned ring, unsigned azimuth) const { return ring * GetNumAzimuths() + azimuth; }

    /// The unit vector to a grid point. Azimuths run from east to north.
    math::Vector3 GetDirection(unsigned ring, unsigned azimuth) const
    {
        const Angle& elevation = m_rings[ring];
        return {elevation.cosine * m_azimuths[azimuth].cosine, elevation.cosine * m_azimuths[azimuth].sine,
                elevation.sine};
    }

    /// A vertex at a point in the model's axes, as yet without texture coordinates.
    Vertex MakeVertex(const math::Vector3& point, unsigned ring, unsigned azimuth) const
    {
        const math::Vector3 position = SwapIfYVertical(point);
        return {position.x, position.y, position.z, 0, 0, 0, 0, 0, static_cast<int>(azimuth), static_cast<int>(ring)};
    }

    template <class Visit>
    void ForEachAzimuthInView(Visit visit) const
    {
        const unsigned azimuths = GetNumAzimuths();
        for (unsigned k = m_window.firstAzimuth; k <= m_window.lastAzimuth; ++k)
            visit(k % azimuths);
    }

    /// Adds the indices that join one ring of the grid to the next, all the way round, and returns their number.
    int JoinRings(unsigned innerRing);

    Motion MoveCamera(const math::Vector3& camera, const math::Vector3& cloudOffset, const math::Vector3& view,
                      const math::Vector3& up);
    void UpdateFrustum();
    void PlaceLayer(const CloudInterface* cloud, bool uncutTop);

    /// Gives a slice its range of rings, and counts it if it reaches the layer.
    void PrepareLayerGeometry(RealtimeSlice* slice);

    /// Both are 0 for a camera at or below sea level.
    float GetHorizonElevation() const;
    float GetHorizonDistance() const;

    Air GetAir(const sky::SkyInterface& skyModel, const sky::FadeTableInterface* fadeTable) const;

    /// The bytes of the lists and tables, but for the slices themselves and the index list.
    unsigned GetTableBytes() const;

    /// Black outside the table.
    static sky::float4 ColourAt(const std::vector<sky::float4>& table, unsigned index);

    /// How far a sphere's surface lies below its top, at a distance from the vertical through it: 0 or less.
    static float GetDrop(float distance, double radius);

    unsigned m_maxLayers = 1;
    float m_maxCloudDistance = 20000;
    float m_nearCloudFade = 0.5f;
    float m_churn = 0;
    float m_detailFadeStrength = 1;

    // In the model's axes.
    math::Vector3 m_camera{0, 0, 0};
    math::Vector3 m_cloudOffset{0, 0, 0};
    math::Vector3 m_offsetBroughtBack{0, 0, 0}; ///< as told for the next Update
    math::Vector3 m_view{0, 0, 0};
    math::Vector3 m_up{0, 0, 0};

    geometry::OrvelOrientation m_noiseFrame;
    CloudSlices m_slices;
    Window m_window;
    Layer m_layer;
    unsigned m_firstRing = 0, m_lastRing = 0; ///< in use by any slice
    unsigned m_activeLayers = 0;

    std::vector<Angle> m_rings;
    std::vector<Angle> m_azimuths;
    std::vector<sky::float4> m_multipliers; ///< of the inscatter, for each ring and azimuth

    std::vector<Vertex> m_vertices;
    std::vector<QuadStrip> m_quadStrips;
    std::vector<int> m_quadStripIndices;

private:
    struct NoiseCoords
    {
        float u, v;
    };

    /// The sines of elevation between which a slice is in view and can hold cloud.
    struct Span
    {
        float lowest, highest;
    };

    struct Band
    {
        unsigned firstRing, lastRing;
    };

    class SliceMapping;

    float GetLayerShift(float distance) const;
    std::optional<Span> FindSpan(const RealtimeSlice& slice) const;
    std::optional<Band> ClaimRings(const std::optional<Span>& span);
    void AddStrip(RealtimeSlice& slice, unsigned ring);

    float m_horizontalTangent = 0, m_verticalTangent = 0;
    float m_earthRadius = 6378000;
    float m_offset = 0;
    bool m_noFrustumLimit = false;
    bool m_yVertical = false;
    bool m_curvedEarth = true;
    bool m_adjustCurvature = true;
    bool m_precalculatedGamma = false;
    bool m_manualLayers = false;
    bool m_firstUpdate = false;

    std::vector<NoiseCoords> m_noiseCoords; ///< angles in the noise frame, for each ring and azimuth
};

} // namespace orvel::clouds
