/*
 * Builds a thin cloud layer as one curved sheet, and finds the colours that the air gives it.
 * Update moves the camera, MakeGeometry finds the view and rebuilds vertices and strips, and
 * CalcInscatterFactors fills tables that the colour lookups read by a vertex's ring and azimuth.
 * Vertices, strips and colours take their radii and heights from GetSheetRing, so that they agree.
 */
#include "Clouds/Cloud2DGeometryHelper.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvel::clouds
{

using math::Vector3;
using sky::float4;

Cloud2DGeometryHelper::Cloud2DGeometryHelper()
{
    BuildGrid(m_maxLayers, DefaultAzimuths);
}

void Cloud2DGeometryHelper::SetGrid(unsigned rings, unsigned azimuths)
{
    // Only the comparison uses rings; the number built is m_maxLayers.
    if (rings != GetNumBands() || azimuths != GetNumAzimuths())
        BuildGrid(m_maxLayers, azimuths);
}

void Cloud2DGeometryHelper::Set2DNoiseTexturing(float angle, float scale)
{
    m_noiseAngle = angle;
    m_noiseScale = scale;
}

void Cloud2DGeometryHelper::Update(const Vector3& camera, const Vector3& windOffset, const Vector3& view,
                                   const Vector3& up, float, bool)
{
    // Added up, since several updates may come before the next sheet, which takes the sum and
    // resets it.
    m_broughtBack += MoveCamera(camera, windOffset, view, up).broughtBack;
}

void Cloud2DGeometryHelper::MakeGeometry(const CloudInterface* cloud, bool, float, bool uncutTop)
{
    UpdateFrustum();
    Update2DNoiseCoords();
    PlaceLayer(cloud, uncutTop);
    Make2DGeometry(cloud);
}

Cloud2DGeometryHelper::SheetRing Cloud2DGeometryHelper::GetSheetRing(unsigned ring, float layerHeight) const
{
    // Rings start at 0 and end one step short of m_maxCloudDistance: 20 layers over 200000 metres
    // give radii from 0 to 190000.
    const float radius = m_maxCloudDistance * static_cast<float>(ring) / static_cast<float>(m_maxLayers);
    // The drop is zero or negative, so the sheet sinks outwards from layerHeight at its centre.
    return {radius, layerHeight + GetDrop(radius, double{GetEffectiveEarthRadius(layerHeight)} + layerHeight)};
}

void Cloud2DGeometryHelper::Make2DGeometry(const CloudInterface* cloud)
{
    Vector3 minimum, maximum;
    cloud->GetExtents(minimum, maximum);
    MakeSheetVertices(minimum, maximum - minimum, cloud->GetFractalRepeatLength());
    MakeSheetStrips(minimum.z);
}

// Unlike the sphere's, the sheet's azimuths run from north to east.
void Cloud2DGeometryHelper::MakeSheetVertices(const Vector3& minimum, const Vector3& size, float repeatLength)
{
    const Vector3 origin = minimum + m_cloudOffset;
    const float noiseSine = std::sin(m_noiseAngle) / repeatLength;
    const float noiseCosine = std::cos(m_noiseAngle) / repeatLength;

    const Vector3 back = std::exchange(m_broughtBack, Vector3(0, 0, 0));
    const auto shift = [](double& total, double change)
    {
        // Only the fraction of a repeat matters, and keeping it between 0 and 1 preserves
        // precision: 0.75 + 0.5 becomes 0.25, and 0.25 - 0.5 becomes 0.75. A change that is not
        // finite, as from dividing by a noise scale of zero, starts again at 0.
        total = std::isfinite(change) ? total + change : 0;
        total -= std::floor(total);
    };
    // Has to turn and scale like noiseU and noiseV below, or the pattern would jump when the
    // offset is brought back.
    shift(m_noiseShiftU, (double{noiseCosine} * back.x + double{noiseSine} * back.y) / m_noiseScale);
    shift(m_noiseShiftV, (double{noiseCosine} * back.y - double{noiseSine} * back.x) * m_noiseScale);
    const auto shiftU = static_cast<float>(m_noiseShiftU), shiftV = static_cast<float>(m_noiseShiftV);

    // Makes room for one ring more than the loop fills; its vertices keep their default values.
    m_vertices.assign(GetPoint(m_maxLayers + 1, 0), {});
    for (unsigned ring = 0; ring < m_maxLayers; ++ring)
    {
        const auto [radius, height] = GetSheetRing(ring, minimum.z);
        for (unsigned azimuth = 0; azimuth < GetNumAzimuths(); ++azimuth)
        {
            const Angle& angle = m_azimuths[azimuth];
            const Vector3 point(m_camera.x + radius * angle.sine, m_camera.y + radius * angle.cosine, height);
            const Vector3 inCloud = point - origin;

            Vertex& vertex = m_vertices[GetPoint(ring, azimuth)] = MakeVertex(point, ring, azimuth);
            vertex.cloudU = inCloud.x / size.x;
            vertex.cloudV = inCloud.y / size.y;
            vertex.cloudW = minimum.z;
            // What u is divided by, v is multiplied by. With angle 0, a scale of 2 and a repeat of
            // 1000, a point 500 along both axes gets 0.25 and 1, before the shifts.
            vertex.noiseU = (noiseCosine * inCloud.x + noiseSine * inCloud.y) / m_noiseScale + shiftU;
            vertex.noiseV = (noiseCosine * inCloud.y - noiseSine * inCloud.x) * m_noiseScale + shiftV;
        }
    }
}

void Cloud2DGeometryHelper::MakeSheetStrips(float layerHeight)
{
    m_quadStrips.clear();
    m_quadStripIndices.clear();
    // Each strip joins a ring to the one inside it, so fewer than two layers give none.
    for (unsigned ring = 1; ring < m_maxLayers; ++ring)
    {
        const SheetRing inner = GetSheetRing(ring - 1, layerHeight);
        const SheetRing outer = GetSheetRing(ring, layerHeight);
        m_quadStrips.push_back({inner.radius, outer.radius, std::atan2(inner.height, inner.radius),
                                std::atan2(outer.height, outer.radius), JoinRings(ring - 1)});
    }
}

void Cloud2DGeometryHelper::CalcInscatterFactors(const CloudInterface* cloud, const sky::SkyInterface* skyModel,
                                                 const sky::FadeTableInterface* fadeTable, bool)
{
    if (!skyModel || GetSlices().empty())
        return;

    const Air air = GetAir(*skyModel, fadeTable);
    Vector3 minimum, maximum;
    cloud->GetExtents(minimum, maximum);

    // Initialize may have added layers since SetGrid sized the table of multipliers.
    m_loss.resize(m_maxLayers);
    m_inscatter.resize(m_maxLayers);
    m_multipliers.resize(std::max<std::size_t>(m_multipliers.size(), GetPoint(m_maxLayers, 0)));

    for (unsigned ring = 0; ring < m_maxLayers; ++ring)
    {
        const auto [radius, height] = GetSheetRing(ring, minimum.z);
        const float rise = height - m_camera.z;
        const float elevation = std::atan2(rise, radius);
        const float distance = std::sqrt(rise * rise + radius * radius);
        // Loss and inscatter depend on elevation and distance, so one value serves a whole ring.
        // The multiplier depends on the angle to the light and is found for each azimuth.
        m_loss[ring] = air.GetLoss(elevation, distance);
        m_inscatter[ring] = air.GetInscatter(elevation, distance);

        // Encode passes w through unchanged, so the weight is the same with gamma or without.
        const float mieWeight = air.GetInscatter(elevation, radius).w;
        for (unsigned azimuth = 0; azimuth < GetNumAzimuths(); ++azimuth)
        {
            Vector3 direction(radius * m_azimuths[azimuth].sine, radius * m_azimuths[azimuth].cosine, rise);
            direction.Normalize();
            m_multipliers[GetPoint(ring, azimuth)] = air.GetMultiplier(direction, mieWeight);
        }
    }
}

float4 Cloud2DGeometryHelper::GetLoss(const RealtimeSlice*, const Vertex& vertex) const
{
    // A ring beyond the table, as before the first CalcInscatterFactors, gives zeros.
    return ColourAt(m_loss, vertex.ringIndex);
}

float4 Cloud2DGeometryHelper::GetInscatterFactor(const RealtimeSlice*, const Vertex& vertex) const
{
    return ColourAt(m_inscatter, vertex.ringIndex);
}

float4 Cloud2DGeometryHelper::GetInscatter(const RealtimeSlice* slice, const Vertex& vertex, const sky::SkyInterface*,
                                           const sky::FadeTableInterface*) const
{
    return GetInscatter(GetInscatterFactor(slice, vertex), vertex);
}

unsigned Cloud2DGeometryHelper::GetMemoryUsage() const
{
    const std::size_t colours = m_loss.size() + m_inscatter.size();
    return static_cast<unsigned>(sizeof *this + colours * sizeof(float4)) + GetTableBytes();
}

} // namespace orvel::clouds
