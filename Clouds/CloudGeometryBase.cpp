/*
 * Holds what cloud geometry helpers share: a spherical grid of rings and azimuths, the slices, the
 * camera's motion, the curvature of the earth and the colouring by the air. BuildGrid sizes the
 * tables by the grid, and Initialize makes the slices. MoveCamera then turns each new camera and
 * cloud offset into motion relative to the cloud, and GetAir bundles what the colour lookups need.
 * Colours are kept in tables and found by index, where an entry out of range reads as zeros.
 */
#include "Clouds/CloudGeometryBase.h"

#include "Math/Constants.h"
#include "Math/Units.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>

namespace orvel::clouds
{

using math::Vector3;
using sky::float4;

namespace
{

constexpr float GammaExponent = 0.45f;

/// The range of a fitted earth radius, in metres.
constexpr float SmallestRadius = 100;
// Also stands in for a flat earth: at 100 km, the drop is only about 5 metres.
constexpr float LargestRadius = 1e9f;

/// The horizon distance of a world that has none, in metres.
constexpr float NoHorizon = 1e23f;

/// A longer move, in metres, is no motion that the slices could follow: in a float it would drown their noise offsets.
constexpr float LongestMove = 1e8f;

template <class T>
unsigned BytesOf(const std::vector<T>& list)
{
    return static_cast<unsigned>(list.size() * sizeof(T));
}

} // namespace

void CloudGeometryBase::Initialize(unsigned layers, float maxCloudDistance)
{
    m_maxLayers = layers;
    m_maxCloudDistance = maxCloudDistance;
    m_quadStrips.resize(m_rings.size());
    m_vertices.resize(m_noiseCoords.size());

    if (m_manualLayers)
        m_slices.MakeBlank(layers);
    else
        m_slices.MakeSequences(layers, maxCloudDistance);
    m_slices.ReserveStrips(GetNumBands());
    // The next camera position is a new start, so MoveCamera will not add the jump to it to
    // m_offset.
    m_firstUpdate = true;
}

void CloudGeometryBase::SetManualLayers(bool manual)
{
    if (manual == m_manualLayers)
        return;
    m_manualLayers = manual;
    Initialize(m_maxLayers, m_maxCloudDistance);
}

void CloudGeometryBase::SetManualSlice(unsigned index, float distance, float fade)
{
    if (!m_manualLayers)
    {
        std::cerr << "SetManualSlice called for non-manual cloud geometry." << std::endl;
        return;
    }

    const std::vector<RealtimeSequence>& sequences = m_slices.GetSequences();
    // An index out of range is ignored without a message.
    if (sequences.size() != 1 || index >= sequences[0].count)
        return;
    RealtimeSlice& slice = m_slices.GetSlice(sequences[0], index);
    slice.distance = distance;
    slice.fade = fade;
}

void CloudGeometryBase::BuildGrid(unsigned bands, unsigned azimuths)
{
    bands = std::max(bands, 1u);
    azimuths = std::max(azimuths, 1u);

    m_rings.clear();
    for (unsigned i = 0; i <= bands; ++i)
    {
        // Even steps in sine, not in elevation, give bands of equal area on the sphere: 4 bands
        // have rings at sines -1, -0.5, 0, 0.5 and 1, which are -90, -30, 0, 30 and 90 degrees.
        const float sine = 2 * static_cast<float>(i) / static_cast<float>(bands) - 1;
        const float elevation = std::asin(sine);
        m_rings.push_back({elevation, sine, std::cos(elevation)});
    }

    m_azimuths.clear();
    // Stops short of the full turn, which would repeat azimuth 0.
    for (unsigned k = 0; k < azimuths; ++k)
    {
        const float azimuth = math::TwoPi * static_cast<float>(k) / static_cast<float>(azimuths);
        m_azimuths.push_back({azimuth, std::sin(azimuth), std::cos(azimuth)});
    }

    const std::size_t points = m_rings.size() * azimuths;
    m_noiseCoords.assign(points, {0, 0});
    m_multipliers.assign(points, float4(0, 0, 0, 0));

    // Room for the largest slice, whose window repeats its first azimuth, so that no frame allocates.
    m_vertices.reserve(points + m_rings.size());
    // A vertex can belong to the strips on both sides of its ring, hence two indices for each.
    m_quadStripIndices.reserve(2 * m_vertices.capacity());
    m_slices.ReserveStrips(bands);
    m_vertices.resize(points);
    m_quadStrips.resize(bands);
}

void CloudGeometryBase::GetGrid(unsigned& rings, unsigned& azimuths) const
{
    rings = GetNumBands();
    azimuths = GetNumAzimuths();
}

void CloudGeometryBase::GetCurrentGrid(unsigned& firstRing, unsigned& lastRing, unsigned& firstAzimuth,
                                       unsigned& lastAzimuth) const
{
    firstRing = m_firstRing;
    lastRing = std::min(m_lastRing, GetNumBands());
    firstAzimuth = m_window.firstAzimuth;
    lastAzimuth = m_window.lastAzimuth;
}

CloudGeometryBase::Motion CloudGeometryBase::MoveCamera(const Vector3& camera, const Vector3& cloudOffset,
                                                        const Vector3& view, const Vector3& up)
{
    // Must be read before the lines below replace both members.
    const Vector3 before = m_camera - m_cloudOffset;
    m_camera = SwapIfYVertical(camera);
    m_cloudOffset = SwapIfYVertical(cloudOffset);
    m_view = SwapIfYVertical(view);
    m_up = SwapIfYVertical(up);

    // Only the one who brought the offset back by whole boxes knows by how many: a frame of wind may be longer than
    // half a box, or several.
    const Vector3 broughtBack = std::exchange(m_offsetBroughtBack, Vector3(0, 0, 0));
    // An offset brought back from 1010 to 10 would look like a move of 1000; a broughtBack of
    // -1000 cancels it.
    const Vector3 relative = (m_camera - m_cloudOffset) - before + broughtBack;
    Motion motion{relative, m_view * relative, broughtBack};
    // Written as a negation so that a NaN fails as well. broughtBack is still passed on, for a
    // caller that corrects its noise by it.
    if (!(relative.Magnitude() <= LongestMove && std::isfinite(motion.forward)))
        motion = {Vector3(0, 0, 0), 0, broughtBack};

    if (!m_firstUpdate)
        m_offset += motion.forward;
    m_firstUpdate = false;
    return motion;
}

float CloudGeometryBase::GetEffectiveEarthRadius(float height) const
{
    const float reach = m_maxCloudDistance;
    // The fitted radius brings a layer down to height 0 at m_maxCloudDistance. A reach of 5000 and
    // a height of 1000 fit 12000, and from a layer radius of 13000 the drop is 12000 - 13000 =
    // -1000. With m_adjustCurvature the smaller of this and a nonzero m_earthRadius is taken;
    // without it, the fit serves only if m_earthRadius is 0.
    const float fitted = height > 0 ? (reach * reach - height * height) / (2 * height) : LargestRadius;
    if (m_earthRadius != 0 && (!m_adjustCurvature || m_earthRadius < fitted))
        return m_earthRadius;
    return std::clamp(fitted, SmallestRadius, LargestRadius);
}

// In double precision: the result is a small difference of two numbers the size of the earth.
float CloudGeometryBase::GetDrop(float distance, double radius)
{
    // The distance must not exceed the radius, or the root is of a negative number.
    return static_cast<float>(std::sqrt(radius * radius - double{distance} * distance) - radius);
}

float CloudGeometryBase::GetVerticalShiftDueToCurvature(float distance, float height, float radius) const
{
    return m_curvedEarth ? GetDrop(distance, double{radius} + height) : 0;
}

float CloudGeometryBase::GetVerticalShiftDueToCurvature(float distance, float height) const
{
    return GetVerticalShiftDueToCurvature(distance, height, GetEffectiveEarthRadius(height));
}

float CloudGeometryBase::GetHorizonElevation() const
{
    if (m_earthRadius == 0 || m_camera.z <= 0)
        return 0;
    // An earth radius of 4000 and a camera at 1000 give acos(0.8), about 36.9 degrees below level.
    // GetHorizonDistance then gets 5000 * 0.6 = 3000.
    return static_cast<float>(-std::acos(m_earthRadius / (double{m_earthRadius} + m_camera.z)));
}

float CloudGeometryBase::GetHorizonDistance() const
{
    return m_earthRadius == 0 ? NoHorizon : (m_earthRadius + m_camera.z) * std::sin(-GetHorizonElevation());
}

void CloudGeometryBase::GetRenderHeights(const CloudInterface* cloud, float& base, float& top) const
{
    Vector3 minimum, maximum;
    cloud->GetExtents(minimum, maximum);
    unsigned width = 0, length = 0, height = 0;
    cloud->GetGrid(width, length, height);

    const float cell = (maximum.z - minimum.z) / static_cast<float>(height);
    // The outermost cells are left out and half the noise offset is added at each end: a box from
    // 1000 to 4000 in 16 cells, with an offset scale of 500, gives 937.5 to 4062.5.
    const float noiseReach = cloud->GetFractalOffsetScale() / 2;
    base = minimum.z + cell - noiseReach;
    top = maximum.z - cell + noiseReach;
}

float4 CloudGeometryBase::GetFractalScales(const CloudInterface* cloud) const
{
    Vector3 minimum, maximum;
    cloud->GetExtents(minimum, maximum);
    const Vector3 size = maximum - minimum;
    const float scale = cloud->GetFractalOffsetScale();
    return {scale / size.x, scale / size.y, scale / size.z, 0};
}

float CloudGeometryBase::GetCoverage(const CloudInterface* cloud) const
{
    float base = 0, top = 0;
    GetRenderHeights(cloud, base, top);

    float coverage = 0;
    for (const RealtimeSlice* slice : GetSlices())
    {
        if (!slice || slice->fade == 0)
            continue;
        // The sine of an elevation is height over distance. Each bound is clamped on one side
        // only, so a slice that the layer misses still fails the test below: a base 2000 above the
        // camera at a distance of 1000 gives 2.
        const float lowestSine = std::max((base - m_camera.z) / slice->distance, -1.f);
        const float highestSine = std::min((top - m_camera.z) / slice->distance, 1.f);
        if (lowestSine <= 1 && highestSine >= -1)
            coverage += math::TwoPi * (std::asin(highestSine) - std::asin(lowestSine));
    }
    return coverage;
}

CloudGeometryBase::Air CloudGeometryBase::GetAir(const sky::SkyInterface& skyModel,
                                                 const sky::FadeTableInterface* fadeTable) const
{
    return {skyModel, fadeTable, Vector3(skyModel.GetDirectionToLight()), m_camera.z * math::KmPerMetre,
            m_precalculatedGamma};
}

float4 CloudGeometryBase::Air::GetLoss(float elevation, float distance) const
{
    const float km = distance * math::KmPerMetre;
    return Encode(fadeTable ? fadeTable->GetIsotropicColourLossFactor(elevation, km)
                            : skyModel.GetIsotropicColourLossFactor(altitudeKm, elevation, km, false, 0));
}

float4 CloudGeometryBase::Air::GetInscatter(float elevation, float distance) const
{
    const float km = distance * math::KmPerMetre;
    return Encode(fadeTable ? fadeTable->GetIsotropicInscatterFactor(elevation, km)
                            : skyModel.GetIsotropicInscatterFactor(altitudeKm, elevation, km, false, 0));
}

float4 CloudGeometryBase::Air::GetMultiplier(const Vector3& direction, float mieWeight) const
{
    // The product of the two directions serves as a cosine, so direction must have unit length.
    // The sky is asked even when there is a fade table.
    return Encode(skyModel.GetInscatterAngularMultiplier(direction * directionToLight, mieWeight, altitudeKm));
}

float4 CloudGeometryBase::Air::Encode(const float4& colour) const
{
    if (!gamma)
        return colour;
    // The product of two encoded colours is the encoded product, which lets GetInscatter combine
    // them. The w is a weight, not a colour, and stays as it is.
    return {std::pow(colour.x, GammaExponent), std::pow(colour.y, GammaExponent), std::pow(colour.z, GammaExponent),
            colour.w};
}

float4 CloudGeometryBase::ColourAt(const std::vector<float4>& table, unsigned index)
{
    return index < table.size() ? table[index] : float4(0, 0, 0, 0);
}

float4 CloudGeometryBase::GetInscatter(const float4& factor, const Vertex& vertex) const
{
    return factor * ColourAt(m_multipliers, GetPoint(vertex.ringIndex, vertex.azimuthIndex));
}

unsigned CloudGeometryBase::GetTableBytes() const
{
    // Counts the elements in use, not the capacity reserved.
    return BytesOf(m_slices.GetSequences()) + BytesOf(GetSlices()) + BytesOf(m_vertices) + BytesOf(m_quadStrips) +
           BytesOf(m_noiseCoords) + BytesOf(m_multipliers);
}

} // namespace orvel::clouds
