#include "Clouds/CellularCloudNode.h"
#include "Clouds/GridMath.h"

namespace orvel::clouds
{

using math::Vector3;

namespace
{

constexpr float SameDirectionCosine = 0.999998f; // of about 0.11 degrees; a smaller turn is not worth a lighting
constexpr float OverheadSine = 0.2f;             // of the elevation above which rays go down through the layers
constexpr float BelowHorizonLoss = 6;            // optical depth, at humidity 1, of the cloud beyond the horizon
constexpr float OverFourPi = 0.0795774683f;      // light scattered in the cloud fades this much more slowly
constexpr unsigned RaysPerReport = 256;

/// Lifts a direction that is lower than an elevation, and keeps its azimuth.
Vector3 RaiseToElevation(Vector3 direction, float degrees)
{
    constexpr float LevelCosine = 0.99999f; // an elevation of 0 raises nothing

    const float elevation = degrees * math::Pi / 180;
    if (degrees > -90 && elevation > std::asin(direction.z) && std::abs(std::cos(elevation)) < LevelCosine)
    {
        if (direction.x == 0 && direction.y == 0)
            direction.x = 1; // the nadir has no azimuth to keep
        const float level = std::sqrt(direction.x * direction.x + direction.y * direction.y);
        direction.z = std::sin(elevation) * level / std::cos(elevation);
        direction.Normalize();
    }
    return direction;
}

unsigned char ToByte(float light)
{
    return static_cast<unsigned char>(255 * Saturate(light));
}

} // namespace

/// One sweep of parallel rays, in the terms of DoQuicklightStep.
struct CellularCloudNode::Pass
{
    unsigned char* light;
    unsigned char* second;
    bool separate;
    Vector3 step;
    Vector3 origin;
    Vector3 extent;
    unsigned axis;
    float directShare;
    float brightness;
    const unsigned* sizes;

    unsigned CountRays() const { return sizes[0] * sizes[1]; }
};

void CellularCloudNode::SetLightDirection(const Vector3& directionToLight)
{
    const Vector3 direction = RaiseToElevation(directionToLight, MinimumLightElevationDegrees);
    m_lighting.raysDone = 0;
    if (direction * m_lighting.direction < SameDirectionCosine)
        SetRelight(true);
    if (!m_relightPending)
        return;

    const auto lock = Lock();
    PrepareLighting(direction);
}

void CellularCloudNode::PrepareLighting(const Vector3& direction)
{
    Lighting& lighting = m_lighting;
    lighting.raysDone = 0;
    lighting.raySum = 0;
    lighting.secondExtinction = m_extinctionPerMetre * OverFourPi;
    lighting.direction = direction;
    CalcLightParameters(direction, lighting.axis, lighting.step);

    const Sizes grid = GetGridSizes();
    lighting.sizes = {grid[(lighting.axis + 1) % 3], grid[(lighting.axis + 2) % 3], grid[lighting.axis]};
    lighting.ambientSizes = grid;

    const std::size_t cells = std::size_t{GridWidth} * GridLength * GridHeight;
    if (cells != lighting.direct.size())
    {
        lighting.ambient = ByteGrid(cells, GetMemory());
        lighting.direct = ByteGrid(cells, GetMemory());
        lighting.secondary = ByteGrid(SeparateSecondaryLight ? cells : 0, GetMemory());
    }
}

void CellularCloudNode::CalcLightParameters(const Vector3& direction, unsigned& axis, Vector3& step)
{
    axis = std::abs(direction.z) > OverheadSine ? 2 : std::abs(direction.x) < std::abs(direction.y) ? 1 : 0;
    step = -direction / std::abs(direction(axis));
    const unsigned lateralAxes[] = {(axis + 1) % 3, (axis + 2) % 3};
    const bool isVolume = GridHeight > 2;
    m_lighting.belowHorizonFactor = direction.z < 0 && isVolume ? std::exp(-BelowHorizonLoss * Humidity) : 1;

    Vector3& origin = m_lighting.origin = m_box.minimum;
    Vector3& extent = m_lighting.extent = m_box.size;
    const auto startFromFarSide = [&](unsigned side)
    {
        origin(side) = m_box.maximum(side);
        extent(side) = -extent(side);
    };

    if (step(axis) < 0)
        startFromFarSide(axis);

    // A low light enters through a side. The grid then reaches down to the ground and back towards the light, so that
    // the cloud at that side is shadowed like any other.
    if (axis != 2)
    {
        if (isVolume)
        {
            extent.z += origin.z;
            origin.z = 0;
        }
        const float extension = extent(axis) * LightExtend;
        origin(axis) -= extension;
        for (const unsigned lateral : lateralAxes)
        {
            extent(lateral) += 2 * std::abs(extension * step(lateral));
            origin(lateral) -= std::abs(extension) * step(lateral);
        }
        extent(axis) *= 1 + LightExtend;
    }

    for (const unsigned lateral : lateralAxes)
        if (step(lateral) > 0)
            startFromFarSide(lateral);
}

CellularCloudNode::Pass CellularCloudNode::GetAmbientPass()
{
    // Half of each attenuation, doubled: their sum.
    unsigned char* grid = m_lighting.ambient.data();
    const Vector3 down(0, 0, -1);
    const Vector3 origin(m_box.minimum.x, m_box.minimum.y, m_box.maximum.z);
    const Vector3 extent(CloudWidth, CloudLength, CloudHeight);
    return {grid, grid, false, down, origin, extent, 2, 0.5f, 2, m_lighting.ambientSizes.data()};
}

CellularCloudNode::Pass CellularCloudNode::GetDirectPass()
{
    const float response = LightResponse + SecondaryLightResponse;
    const float directShare = response != 0 ? LightResponse / response : 0.5f;
    Lighting& lighting = m_lighting;
    return {lighting.direct.data(),
            lighting.secondary.data(),
            SeparateSecondaryLight,
            lighting.step,
            lighting.origin,
            lighting.extent,
            lighting.axis,
            directShare,
            lighting.belowHorizonFactor,
            lighting.sizes.data()};
}

float CellularCloudNode::MarchRay(const Pass& pass, unsigned i, unsigned j) const
{
    const unsigned first = (pass.axis + 1) % 3;
    const unsigned second = (pass.axis + 2) % 3;
    const unsigned steps = pass.sizes[2];
    const Vector3 stride = std::abs(pass.extent(pass.axis)) * pass.step / static_cast<float>(steps);
    Vector3 position = pass.origin + stride / 2;
    position(first) += (static_cast<float>(i) + 0.5f) / static_cast<float>(pass.sizes[0]) * pass.extent(first);
    position(second) += (static_cast<float>(j) + 0.5f) / static_cast<float>(pass.sizes[1]) * pass.extent(second);

    const float strideLength = stride.Magnitude();
    const float shadowFade = std::exp(-(SelfShadowScale * static_cast<float>(GridWidth) / CloudWidth) * strideLength);
    float depth = 0; // density times metres behind the ray
    float light = 1;
    for (unsigned t = 0, byte = (pass.sizes[1] * i + j) * steps; t < steps; ++t, ++byte)
    {
        const auto [x, y, z] = GetCellAt(position);
        const float density = GetCloud(x, y, z);
        if (density == 0)
            depth *= shadowFade;

        const float direct = std::exp(-m_extinctionPerMetre * depth);
        const float secondary = std::exp(-m_lighting.secondExtinction * depth);
        if (pass.separate)
        {
            pass.second[byte] = ToByte(secondary * pass.brightness);
            pass.light[byte] = ToByte(direct * pass.brightness);
            light = direct;
        }
        else
        {
            light = std::min(1.0f, (pass.directShare * direct + (1 - pass.directShare) * secondary) * pass.brightness);
            pass.light[byte] = ToByte(light);
        }

        depth += density * strideLength;
        position += stride;
    }
    return light;
}

void CellularCloudNode::MarchRays(const Pass& pass, unsigned first, unsigned end)
{
    for (unsigned ray = first; ray < end; ++ray)
        m_lighting.raySum += MarchRay(pass, ray / pass.sizes[1], ray % pass.sizes[1]);
}

bool CellularCloudNode::MarchPass(const Pass& pass, graph::standardnodes::ShowProgressInterface* progress)
{
    if (GridWidth * GridLength * GridHeight == 0)
        return false;

    const unsigned rays = pass.CountRays();
    if (!progress)
    {
        MarchRays(pass, 0, rays);
        return true;
    }

    for (unsigned first = 0; first < rays; first += RaysPerReport)
    {
        progress->SetProgress(this, Share(first, std::max(rays - 1, 1u)));
        if (progress->CancelRequested(this))
            break;
        MarchRays(pass, first, std::min(first + RaysPerReport, rays));
    }
    const bool cancelled = progress->CancelRequested(this);
    progress->EndProgress(this);
    return !cancelled;
}

float CellularCloudNode::DoQuicklightStep(unsigned i, unsigned j, unsigned char* light, unsigned char* second,
                                          bool separate, const Vector3& step, const Vector3& origin,
                                          const Vector3& extent, unsigned axis, float directShare, float brightness,
                                          const unsigned sizes[3])
{
    return MarchRay({light, second, separate, step, origin, extent, axis, directShare, brightness, sizes}, i, j);
}

bool CellularCloudNode::DoQuicklight(unsigned char*& light, unsigned char*& second, bool separate, const Vector3& step,
                                     const Vector3& origin, const Vector3& extent, unsigned axis, float directShare,
                                     float brightness, unsigned sizes[3])
{
    return MarchPass({light, second, separate, step, origin, extent, axis, directShare, brightness, sizes},
                     GetProgress());
}

bool CellularCloudNode::CUDALight(unsigned char*& light, unsigned char*& second, bool separate, const Vector3& step,
                                  const Vector3& origin, const Vector3& extent, unsigned axis, float directShare,
                                  float brightness, unsigned sizes[3])
{
    return MarchPass({light, second, separate, step, origin, extent, axis, directShare, brightness, sizes}, nullptr);
}

void CellularCloudNode::FinishLighting()
{
    m_coverage = 1 - m_lighting.raySum / static_cast<float>(m_lighting.sizes[0] * m_lighting.sizes[1]);
    m_relightPending = false;
    m_lighting.raysDone = 0;
}

bool CellularCloudNode::ReLight()
{
    return ReLight(m_lighting.direction);
}

bool CellularCloudNode::ReLight(const Vector3& directionToLight)
{
    SetLightDirection(directionToLight);
    if (!m_relightPending)
        return true;

    const auto lock = Lock();
    auto* progress = GetProgress();
    if (progress)
        progress->StartProgress(this, "Ambient Lighting");
    if (!MarchPass(GetAmbientPass(), progress))
        return false;

    if (progress)
        progress->StartProgress(this, "Direct Lighting");
    std::fill(m_lighting.direct.begin(), m_lighting.direct.end(), 0);
    m_lighting.raySum = 0;
    if (!MarchPass(GetDirectPass(), progress))
        return false;

    FinishLighting();
    if (progress)
        progress->EndProgress(this);
    ++m_relightNumber;
    return true;
}

bool CellularCloudNode::ReLightPartial(float fraction)
{
    if (!m_relightPending)
        return false;
    if (m_lighting.ambientSizes != GetGridSizes())
        PrepareLighting(m_lighting.direction);
    if (m_lighting.direct.empty())
        return false;

    // The rays are numbered through both passes, the ambient ones first.
    const Pass ambient = GetAmbientPass();
    const Pass direct = GetDirectPass();
    const unsigned ambientRays = ambient.CountRays();
    const unsigned total = ambientRays + direct.CountRays();
    const unsigned target = std::min(total, static_cast<unsigned>(static_cast<float>(total) * Saturate(fraction) + 1));

    unsigned& done = m_lighting.raysDone;
    if (const unsigned end = std::min(target, ambientRays); done < end)
    {
        MarchRays(ambient, done, end);
        m_lighting.raySum = 0;
        done = end;
    }
    if (done < target)
    {
        MarchRays(direct, done - ambientRays, target - ambientRays);
        done = target;
    }

    if (done < total)
        return true;
    FinishLighting();
    return false;
}

} // namespace orvel::clouds
