/*
 * Works out which part of each slice's sphere is in view and can hold cloud, then builds that part
 * with its texture coordinates. UpdateFrustum turns the camera's axes into m_window and PlaceLayer
 * turns the cloud's box into m_layer. FindSpan combines the two into a range of sines, and
 * ClaimRings rounds that out to rings. So both must be current before a slice is prepared or
 * built, and Update2DNoiseCoords must have run for the same window before texture coordinates are
 * made. ClaimRings also widens m_firstRing and m_lastRing, which the slices share.
 */
#include "Clouds/CloudGeometryBase.h"
#include "Math/Constants.h"

#include <algorithm>
#include <cmath>

namespace orvel::clouds
{

using math::Pi;
using math::TwoPi;
using math::Vector3;

namespace
{

/// A hair short of 2π, so that the whole circle ends at the azimuth count and not one beyond.
constexpr float AlmostWholeTurn = 6.2830853f;

/// An angle from -2π to 2π, brought into the range from -π to π.
float ShorterWay(float turn)
{
    // A turn of 3.5 becomes -2.78. Exactly π becomes -π, so the range is half open.
    return turn >= Pi ? turn - TwoPi : turn < -Pi ? turn + TwoPi : turn;
}

} // namespace

/// The texture coordinates of the points on one slice.
class CloudGeometryBase::SliceMapping
{
public:
    // Copies what it needs from m_layer and the slice, so PlaceLayer must come first and later
    // changes to either do not show.
    SliceMapping(const CloudGeometryBase& geometry, const CloudInterface& cloud, const RealtimeSlice& slice)
        : m_origin(geometry.m_layer.origin), m_inverseSize(Vector3(1, 1, 1) / geometry.m_layer.size)
    {
        // The whole box sinks with the earth at the slice's distance.
        m_origin.z += geometry.GetLayerShift(slice.distance);

        const float repeatLength = cloud.GetFractalRepeatLength();
        // Angle times distance is arc length, so at 5000 m with a repeat of 2000 m one radian
        // spans 2.5 repeats of the noise.
        m_noisePerRadian = slice.distance / repeatLength;
        m_noiseOffset = {slice.noiseOffsetX / repeatLength, slice.noiseOffsetY / repeatLength};
    }

    /// @param point  in the model's axes
    void Apply(Vertex& vertex, const Vector3& point, const NoiseCoords& angles) const
    {
        // With a box 1000 m high whose base has sunk from 2000 to 1950 m, a point at 2450 m gets
        // cloudW 0.5. Points outside the box fall outside 0 to 1 and are not clamped.
        vertex.cloudU = (point.x - m_origin.x) * m_inverseSize.x;
        vertex.cloudV = (point.y - m_origin.y) * m_inverseSize.y;
        vertex.cloudW = (point.z - m_origin.z) * m_inverseSize.z;
        vertex.noiseU = m_noiseOffset.u + m_noisePerRadian * angles.u;
        vertex.noiseV = m_noiseOffset.v + m_noisePerRadian * angles.v;
    }

private:
    Vector3 m_origin;
    Vector3 m_inverseSize;
    float m_noisePerRadian;
    NoiseCoords m_noiseOffset;
};

void CloudGeometryBase::SetFrustum(float horizontalTangent, float verticalTangent)
{
    m_horizontalTangent = horizontalTangent;
    m_verticalTangent = verticalTangent;
}

void CloudGeometryBase::UpdateFrustum()
{
    // The sign of the side vector does not matter, since the corners take it both ways.
    const Vector3 side = m_up ^ m_view;
    const Vector3 across = m_horizontalTangent * side;
    const Vector3 above = m_verticalTangent * m_up;
    // One infinite or NaN component makes the sum non-finite. The whole sphere is then taken,
    // because such values could not be converted to azimuth numbers below.
    if (m_noFrustumLimit || !std::isfinite(across.SquareSize() + above.SquareSize() + m_view.SquareSize()))
    {
        m_window = {-1, 1, 0, GetNumAzimuths()};
        return;
    }

    // Towards a pole the frustum's edge bulges beyond its corners, but never beyond their height before normalising.
    const float viewAzimuth = std::atan2(m_view.y, m_view.x);
    float lowest = 1, highest = -1, leastTurn = Pi, greatestTurn = -Pi;
    for (const Vector3& offset : {across + above, above - across, across - above, -across - above})
    {
        Vector3 corner = offset + m_view;
        const float height = corner.z;
        corner.Normalize();
        // Both heights count: normalising pulls a corner towards the horizontal, so when looking
        // down a corner at -0.5 may rise to -0.45, above its raw height.
        lowest = std::min({lowest, height, corner.z});
        highest = std::max({highest, height, corner.z});

        // Turns are measured from the view's azimuth so that a view across ±π is not split: from
        // 3.0 to -3.0 is a turn of 0.28, not -6.
        const float turn = ShorterWay(std::atan2(corner.y, corner.x) - viewAzimuth);
        leastTurn = std::min(leastTurn, turn);
        greatestTurn = std::max(greatestTurn, turn);
    }

    float start = viewAzimuth + leastTurn;
    float end = viewAzimuth + greatestTurn;
    // These are the pole's components along the side and up axes. With a pole in view every
    // azimuth is seen, and the corners' turns say nothing about the range.
    const bool poleInView = std::abs(side.z) < m_horizontalTangent && std::abs(m_up.z) < m_verticalTangent;
    if (poleInView)
    {
        start = 0;
        end = AlmostWholeTurn;
        highest = 1;
    }
    else if (start < 0)
    {
        // The start can be as low as -2π, and a negative value must not be converted to unsigned.
        // The end may then pass the grid's count, which ForEachAzimuthInView wraps.
        start += TwoPi;
        end += TwoPi;
    }

    const float azimuths = static_cast<float>(GetNumAzimuths());
    // The start rounds down and the end up: with 18 azimuths, 0.5 to 1.2 radians gives 1 to 4. A
    // whole turn gives 0 to 18, which repeats the first azimuth to close the circle.
    m_window = {std::max(lowest, -1.f), std::min(highest, 1.f), static_cast<unsigned>(start * azimuths / TwoPi),
                static_cast<unsigned>(end * azimuths / TwoPi) + 1};
}

void CloudGeometryBase::Update2DNoiseCoords()
{
    // A band reaches to the next ring outside the window.
    const float margin = Pi / static_cast<float>(GetNumBands());
    // With 24 bands the rings are 0.083 apart in sine and the margin is 0.131, enough for the
    // rings that ClaimRings rounds out to. Skipped points keep their old coordinates.
    for (unsigned ring = 0; ring < m_rings.size(); ++ring)
    {
        if (m_rings[ring].sine < m_window.lowestSine - margin || m_rings[ring].sine > m_window.highestSine + margin)
            continue;
        ForEachAzimuthInView(
            [&](unsigned azimuth)
            {
                Vector3 local;
                m_noiseFrame.GlobalToLocalPosition(local, GetDirection(ring, azimuth));
                // The angles do not depend on distance, so one table serves all slices and
                // SliceMapping scales it for each.
                m_noiseCoords[GetPoint(ring, azimuth)] = {std::atan2(local.x, local.z), std::atan2(local.y, local.z)};
            });
    }
}

void CloudGeometryBase::PlaceLayer(const CloudInterface* cloud, bool uncutTop)
{
    Vector3 minimum, maximum;
    cloud->GetExtents(minimum, maximum);
    // The camera and the cloud offset must be set by now, as the origin and the horizon depend on
    // them.
    m_layer.origin = minimum + m_cloudOffset;
    m_layer.size = maximum - minimum;
    m_layer.boxBase = minimum.z;
    m_layer.earthRadius = GetEffectiveEarthRadius(minimum.z);
    GetRenderHeights(cloud, m_layer.clipBase, m_layer.clipTop);
    m_layer.uncutTop = uncutTop;
    m_layer.horizonSine = std::sin(GetHorizonElevation());
    m_layer.horizonDistance = GetHorizonDistance();
}

float CloudGeometryBase::GetLayerShift(float distance) const
{
    // FindSpan and SliceMapping both take the shift from here, so the rings that are kept and the
    // texture on them sink by the same amount.
    return GetVerticalShiftDueToCurvature(distance, m_layer.boxBase, m_layer.earthRadius);
}

// Nothing for a slice that is faded out or does not reach the layer. The span is empty if it does so out of view.
std::optional<CloudGeometryBase::Span> CloudGeometryBase::FindSpan(const RealtimeSlice& slice) const
{
    const float distance = slice.distance;
    const float shift = GetLayerShift(distance);
    // For a camera at 1000 m, cloud from 3000 to 4000 m, a distance of 5000 m and a shift of -2 m,
    // base is 1998 and top 2998, which gives sines of 0.40 to 0.60.
    const float base = m_layer.clipBase - m_camera.z + shift;
    const float top = m_layer.clipTop - m_camera.z + shift;
    const bool reachesLayer = base <= top && base <= distance && top >= -distance;
    if (slice.fade == 0 || !reachesLayer)
        return std::nullopt;

    Span span{m_window.lowestSine, m_window.highestSine};
    // If the base lies a full distance or more below the camera, the whole sphere is above it and
    // the window's limit stands.
    if (std::abs(base) < distance)
        span.lowest = std::max(span.lowest, base / distance);
    if (m_layer.horizonDistance < distance && m_camera.z >= 0) // below sea level no horizon hides anything
        span.lowest = std::max(span.lowest, m_layer.horizonSine);
    if (std::abs(top) < distance && !m_layer.uncutTop)
        span.highest = std::min(span.highest, top / distance);
    return span;
}

// The rings around a span, which from now on count as in use.
std::optional<CloudGeometryBase::Band> CloudGeometryBase::ClaimRings(const std::optional<Span>& span)
{
    if (!span || span->highest < span->lowest)
        return std::nullopt;

    const float bands = static_cast<float>(GetNumBands());
    const auto ringBelow = [&](float sine) { return static_cast<unsigned>(bands * (sine + 1) * 0.5f); };
    // Inverts the even spacing in sine: with 24 bands, 0.40 to 0.60 gives rings 16 to 20. The
    // minimum keeps a sine of 1 at the zenith ring.
    const Band band{ringBelow(span->lowest), std::min(ringBelow(span->highest) + 1, GetNumBands())};
    // The shared range only grows here, so it must be reset before a new set of slices.
    m_firstRing = std::min(m_firstRing, band.firstRing);
    m_lastRing = std::max(m_lastRing, band.lastRing);
    return band;
}

void CloudGeometryBase::PrepareLayerGeometry(RealtimeSlice* slice)
{
    slice->quadStrips.clear();
    // A slice with nothing to show keeps this empty range.
    slice->firstRing = slice->lastRing = m_firstRing;
    slice->firstIndex = slice->lastIndex = 0;

    const std::optional<Span> span = FindSpan(*slice);
    // Counted before the rings are claimed, so a slice that reaches the layer out of view still
    // counts as active.
    if (span)
        ++m_activeLayers;
    if (!ClaimRings(span))
        return;

    const unsigned indicesPerBand = 2 * (GetNumAzimuths() + 1);
    // The range is the union of all claims so far, so it covers at least the slice's own band.
    slice->firstRing = m_firstRing;
    slice->lastRing = m_lastRing;
    slice->firstIndex = indicesPerBand * m_firstRing;
    // The last index is inclusive and matches JoinRings' layout: with 18 azimuths a band has 38
    // indices, so rings 16 to 20 take 608 to 759.
    slice->lastIndex = m_lastRing > m_firstRing ? indicesPerBand * m_lastRing - 1 : slice->firstIndex;
    slice->firstVertex = GetPoint(m_firstRing, 0);
    slice->lastVertex = GetPoint(m_lastRing, 0);
}

void CloudGeometryBase::MakeLayerGeometry(const CloudInterface* cloud, RealtimeSlice* slice)
{
    m_vertices.clear();
    m_quadStrips.clear();
    m_quadStripIndices.clear();
    slice->quadStrips.clear();

    const std::optional<Band> band = ClaimRings(FindSpan(*slice));
    if (!band)
        return;

    const SliceMapping mapping(*this, *cloud, *slice);
    for (unsigned ring = band->firstRing; ring <= band->lastRing; ++ring)
    {
        // The strip goes in before its vertices because AddStrip takes the list's present size as
        // the ring's first vertex. The last ring has none above it to join.
        if (ring < band->lastRing)
            AddStrip(*slice, ring);
        ForEachAzimuthInView(
            [&](unsigned azimuth)
            {
                const Vector3 point = m_camera + slice->distance * GetDirection(ring, azimuth);
                Vertex& vertex = m_vertices.emplace_back(MakeVertex(point, ring, azimuth));
                mapping.Apply(vertex, point, m_noiseCoords[GetPoint(ring, azimuth)]);
            });
    }
}

// Joins the ring whose vertices are about to be added to the one above it.
void CloudGeometryBase::AddStrip(RealtimeSlice& slice, unsigned ring)
{
    const int first = static_cast<int>(m_vertices.size());
    const int width = static_cast<int>(m_window.lastAzimuth - m_window.firstAzimuth + 1);
    for (int j = 0; j < width; ++j)
    {
        // Alternate rings run backwards, so each strip starts where the last one ended. With a
        // width of 3 the indices are 0 3 1 4 2 5, then 5 8 4 7 3 6, and the repeated 5 yields only
        // triangles without area.
        const int lower = first + (ring % 2 == 0 ? j : width - 1 - j);
        m_quadStripIndices.push_back(lower);
        m_quadStripIndices.push_back(lower + width);
    }

    slice.quadStrips.push_back(static_cast<int>(m_quadStrips.size()));
    m_quadStrips.push_back(
        {slice.distance, slice.distance, m_rings[ring].radians, m_rings[ring + 1].radians, 2 * width});
}

void CloudGeometryBase::GenerateSphereVertices()
{
    m_vertices.clear();
    // The order must be that of GetPoint, which JoinRings and UpdateLayerGeometry use to find
    // vertices.
    for (unsigned ring = 0; ring < m_rings.size(); ++ring)
        for (unsigned azimuth = 0; azimuth < GetNumAzimuths(); ++azimuth)
            m_vertices.push_back(MakeVertex(GetDirection(ring, azimuth), ring, azimuth));

    m_quadStripIndices.clear();
    for (unsigned ring = 0; ring < GetNumBands(); ++ring)
        JoinRings(ring);
}

int CloudGeometryBase::JoinRings(unsigned innerRing)
{
    const unsigned azimuths = GetNumAzimuths();
    // One step beyond the last azimuth returns to the first and closes the ring without a
    // duplicate vertex.
    for (unsigned k = 0; k <= azimuths; ++k)
        for (const unsigned ring : {innerRing, innerRing + 1})
            m_quadStripIndices.push_back(static_cast<int>(GetPoint(ring, k % azimuths)));
    return static_cast<int>(2 * (azimuths + 1));
}

void CloudGeometryBase::UpdateLayerGeometry(const CloudInterface* cloud, RealtimeSlice* slice)
{
    const std::optional<Band> band = ClaimRings(FindSpan(*slice));
    if (!band)
        return;
    // MakeLayerGeometry leaves only part of the sphere in the list, while the code below needs a
    // vertex for each grid point.
    if (m_vertices.size() != m_noiseCoords.size())
        GenerateSphereVertices();

    const SliceMapping mapping(*this, *cloud, *slice);
    for (unsigned ring = band->firstRing; ring <= band->lastRing; ++ring)
        ForEachAzimuthInView(
            [&](unsigned azimuth)
            {
                const Vector3 direction = GetDirection(ring, azimuth);
                const unsigned point = GetPoint(ring, azimuth);
                m_vertices[point] = MakeVertex(direction, ring, azimuth);
                // The position stays on the unit sphere, but the texture coordinates are those of
                // the point at the slice's distance from the camera. Vertices outside the band
                // keep their earlier ones.
                mapping.Apply(m_vertices[point], m_camera + slice->distance * direction, m_noiseCoords[point]);
            });
}

} // namespace orvel::clouds
