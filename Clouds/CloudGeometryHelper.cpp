#include "Clouds/CloudGeometryHelper.h"

#include "Math/Constants.h"
#include "Math/Elementary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvel::clouds
{

using math::ArcSine;
using math::Vector3;
using sky::float4;

namespace
{

/// Sequences with a finer step, in metres, stand still. Slices that are placed by hand have the step 0.
constexpr float FinestMovingStep = 0.1f;

/// A smaller turn of the view, in radians, has no axis that can be trusted.
constexpr float SmallestTurn = 1e-4f;

/// Added to a ring's sine for its colours, so that the ring at the horizon takes those of the sky and not the ground.
constexpr float ColourLift = 0.01f;

} // namespace

CloudGeometryHelper::CloudGeometryHelper()
{
    BuildGrid(DefaultRings, DefaultAzimuths);
}

void CloudGeometryHelper::SetGrid(unsigned bands, unsigned azimuths)
{
    if (bands != GetNumBands() || azimuths != GetNumAzimuths())
        BuildGrid(bands, azimuths);
}

void CloudGeometryHelper::Update(const Vector3& camera, const Vector3& cloudOffset, const Vector3& view,
                                 const Vector3& up, float timeStep, bool keepNoise)
{
    const Motion motion = MoveCamera(camera, cloudOffset, view, up);
    const std::vector<RealtimeSequence>& sequences = m_slices.GetSequences();

    const float reachRatio = GetReachRatio();
    float reach = m_maxCloudDistance;
    for (unsigned k = 0; k < sequences.size() && sequences[k].step >= FinestMovingStep; ++k)
    {
        m_slices.Scroll(k, motion.forward);
        FadeSequence(sequences[k], reach);
        reach *= reachRatio;
    }
    m_slices.ListVisible();

    if (!keepNoise && !sequences.empty())
        MoveNoise(motion.relative, m_churn * timeStep);
}

// How far a sequence reaches, relative to the one before. From inside the layer the fine sequences need only be near;
// from well outside it nothing is near, so they reach all the way.
float CloudGeometryHelper::GetReachRatio() const
{
    return 0.5f * (1 + std::min(1.f, std::abs(m_camera.z - m_layerMiddle) / (2 * m_layerThickness)));
}

void CloudGeometryHelper::FadeSequence(const RealtimeSequence& sequence, float reach)
{
    const float step = sequence.step;
    const float farLimit = std::min(reach, static_cast<float>(sequence.count) * step);
    const float nearLimit = m_nearCloudFade * m_slices.GetSequences().back().step;
    const float gapToLayer =
        m_camera.z > m_layer.clipTop ? m_camera.z - m_layer.clipTop : m_layer.clipBase - m_camera.z;

    for (unsigned j = 0; j < sequence.count; ++j)
    {
        RealtimeSlice& slice = m_slices.GetSlice(sequence, j);
        slice.distance = sequence.start + static_cast<float>(j) * step;

        const float farEdge = slice.distance + step;
        slice.fade = 1;
        if (farEdge < gapToLayer || farEdge > farLimit)
            slice.fade = 0;
        else if (farEdge > farLimit - step)
            slice.fade = std::clamp((farLimit - farEdge) * m_detailFadeStrength / step, 0.f, 1.f);
        if (slice.distance < nearLimit)
            slice.fade *= slice.distance / nearLimit;
        slice.depth = step * slice.fade;
    }
}

// The noise frame turns to face the view, where its mapping is least distorted. The slices' offsets make up for that
// turn and for the camera's sideways motion, so the noise in the middle of the picture stays on the clouds.
void CloudGeometryHelper::MoveNoise(const Vector3& motion, float churn)
{
    Vector3 view;
    m_noiseFrame.GlobalToLocalDirection(view, m_view);
    if (!std::isfinite(view.SquareSize() + churn))
        return;

    const float sideX = m_noiseFrame.Tx() * motion;
    const float sideY = m_noiseFrame.Ty() * motion;

    const Vector3 axis = Vector3(0, 0, 1) ^ view;
    const float sine = axis.Magnitude();
    if (sine > SmallestTurn)
        m_noiseFrame.LocalRotate(std::atan2(sine, view.z), axis / sine);
    else if (view.z < 0) // the mapping has its seam behind the frame, and any axis turns it round
        m_noiseFrame.LocalRotate(math::Pi, {1, 0, 0});

    const float turnX = ArcSine(view.x);
    const float turnY = ArcSine(view.y);
    const float slideX = sideX - m_noiseFrame.Tx().z * churn;
    const float slideY = sideY - m_noiseFrame.Ty().z * churn;
    for (RealtimeSlice* slice : GetSlices())
    {
        slice->noiseOffsetX += slice->distance * turnX + slideX;
        slice->noiseOffsetY += slice->distance * turnY + slideY;
    }
}

void CloudGeometryHelper::MakeGeometry(const CloudInterface* cloud, bool overrideBase, float base, bool uncutTop)
{
    UpdateFrustum();
    Update2DNoiseCoords();
    PlaceLayer(cloud, uncutTop);
    m_layerMiddle = (m_layer.clipBase + m_layer.clipTop) / 2;
    m_layerThickness = cloud->GetCloudHeight();
    if (overrideBase)
        m_layer.clipBase = base;

    if (GetSlices().empty())
        return;
    m_firstRing = std::numeric_limits<unsigned>::max();
    m_lastRing = 0;
    m_activeLayers = 0;

    // The noise repeats, and a slice's offsets would otherwise grow with the wind for as long as the slice lives.
    const float repeatLength = cloud->GetFractalRepeatLength();
    for (RealtimeSlice* slice : GetSlices())
    {
        if (!slice)
            continue;
        if (repeatLength > 0)
        {
            slice->noiseOffsetX = std::remainder(slice->noiseOffsetX, repeatLength);
            slice->noiseOffsetY = std::remainder(slice->noiseOffsetY, repeatLength);
        }
        PrepareLayerGeometry(slice);
    }
}

void CloudGeometryHelper::CalcInscatterFactors(const CloudInterface*, const sky::SkyInterface* skyModel,
                                               const sky::FadeTableInterface* fadeTable, bool sliceDepth)
{
    if (!skyModel || GetSlices().empty())
        return;

    const Air air = GetAir(*skyModel, fadeTable);
    for (RealtimeSlice* slice : GetSlices())
        if (slice)
            CalcRingColours(*slice, air, sliceDepth);
    CalcMultipliers(air);
}

void CloudGeometryHelper::CalcRingColours(RealtimeSlice& slice, const Air& air, bool sliceDepth) const
{
    slice.loss.resize(slice.lastRing - slice.firstRing + 1);
    slice.inscatter.resize(slice.loss.size());
    for (unsigned j = 0; j < slice.loss.size(); ++j)
    {
        // A slice without a band has a ring beyond the grid.
        const float elevation = ArcSine(m_rings[std::min(slice.firstRing + j, GetNumBands())].sine + ColourLift);
        slice.loss[j] = air.GetLoss(elevation, slice.distance);
        slice.inscatter[j] = air.GetInscatter(elevation, sliceDepth ? slice.depth : slice.distance);
    }
}

void CloudGeometryHelper::CalcMultipliers(const Air& air)
{
    for (unsigned ring = m_firstRing; ring <= std::min(m_lastRing, GetNumBands()); ++ring)
    {
        const float mieWeight = air.GetInscatter(m_rings[ring].radians, m_maxCloudDistance).w;
        ForEachAzimuthInView(
            [&](unsigned azimuth)
            { m_multipliers[GetPoint(ring, azimuth)] = air.GetMultiplier(GetDirection(ring, azimuth), mieWeight); });
    }
}

float4 CloudGeometryHelper::GetLoss(const RealtimeSlice* slice, const Vertex& vertex) const
{
    return ColourAt(slice->loss, vertex.ringIndex - slice->firstRing);
}

float4 CloudGeometryHelper::GetInscatterFactor(const RealtimeSlice* slice, const Vertex& vertex) const
{
    return ColourAt(slice->inscatter, vertex.ringIndex - slice->firstRing);
}

float4 CloudGeometryHelper::GetInscatter(const RealtimeSlice* slice, const Vertex& vertex, const sky::SkyInterface*,
                                         const sky::FadeTableInterface*) const
{
    return GetInscatter(GetInscatterFactor(slice, vertex), vertex);
}

unsigned CloudGeometryHelper::GetMemoryUsage() const
{
    return sizeof *this + GetTableBytes();
}

} // namespace orvel::clouds
