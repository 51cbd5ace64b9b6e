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

/// What one step of a ray does to the light.
struct Medium
{
    float extinction;       ///< per metre of full density, of the direct light
    float secondExtinction; ///< and of the secondary light
    float stepLength;       ///< metres
    float shadowFade;       ///< what is left of a shadow after a step through clear air
};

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

    /// The bytes of a cell that this much of the direct and the secondary light reaches, and what it adds to the sum.
    std::tuple<unsigned char, unsigned char, float> Store(float direct, float secondary) const
    {
        if (separate)
            return {ToByte(direct * brightness), ToByte(secondary * brightness), direct};
        const float mixed = std::min(1.0f, (directShare * direct + (1 - directShare) * secondary) * brightness);
        return {ToByte(mixed), 0, mixed};
    }

    /// Fills in one ray, and returns the light in its last cell.
    /// @param densityAt  gives the density at a step
    template <class Density>
    float Shade(unsigned ray, const Medium& medium, Density densityAt) const
    {
        const unsigned steps = sizes[2];
        unsigned char* lightOfRay = light + ray * steps;
        unsigned char* secondOfRay = separate ? second + ray * steps : lightOfRay;

        // Up to the first cloud nothing is lost.
        auto [lightByte, secondByte, last] = Store(1, 1);
        float depth = 0; // density times metres behind the ray
        for (unsigned t = 0; t < steps; ++t)
        {
            const float density = densityAt(t);
            if (depth != 0)
            {
                if (density == 0)
                    depth *= medium.shadowFade;
                std::tie(lightByte, secondByte, last) =
                    Store(std::exp(-medium.extinction * depth), std::exp(-medium.secondExtinction * depth));
            }
            secondOfRay[t] = secondByte;
            lightOfRay[t] = lightByte;
            depth += density * medium.stepLength;
        }
        return last;
    }
};

void CellularCloudNode::SetLightDirection(const Vector3& directionToLight)
{
    const Vector3 direction = RaiseToElevation(directionToLight, MinimumLightElevationDegrees);
    m_lighting.raysDone = 0;
    m_densityCache.Clear();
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

/// @param locate   turns one coordinate of a cell into what `density` takes for it
/// @param density  of a cell, from its three located coordinates in the order of Pass::sizes
template <class Locate, class Density>
void CellularCloudNode::MarchRays(const Pass& pass, unsigned first, unsigned end, float& sum, Locate locate,
                                  Density density) const
{
    const unsigned raysPerRow = pass.sizes[1];
    const unsigned steps = pass.sizes[2];
    const Vector3 stride = std::abs(pass.extent(pass.axis)) * pass.step / static_cast<float>(steps);
    const float strideLength = stride.Magnitude();
    const float fadePerMetre = SelfShadowScale * static_cast<float>(GridWidth) / CloudWidth;
    const Medium medium{m_extinctionPerMetre, m_lighting.secondExtinction, strideLength,
                        std::exp(-fadePerMetre * strideLength)};

    // The rays are parallel, so each coordinate of the cells that one passes is shared with a whole row of others.
    const auto trace = [&](unsigned side, unsigned ray, int* cells)
    {
        const unsigned axis = (pass.axis + 1 + side) % 3;
        float position = pass.origin(axis) + stride(axis) / 2;
        if (axis != pass.axis)
            position += (static_cast<float>(ray) + 0.5f) / static_cast<float>(pass.sizes[side]) * pass.extent(axis);
        for (unsigned t = 0; t < steps; ++t, position += stride(axis))
            cells[t] = locate(axis, GetCellAlong(axis, position));
    };
    std::vector<int> along(steps), ofRow(steps), ofColumns(std::min(end - first, raysPerRow) * steps);
    trace(2, 0, along.data());

    for (unsigned ray = first; ray < end; ++ray)
    {
        int* ofColumn = ofColumns.data() + (ray - first) % raysPerRow * steps;
        if (ray - first < raysPerRow)
            trace(1, ray % raysPerRow, ofColumn);
        if (ray == first || ray % raysPerRow == 0)
            trace(0, ray / raysPerRow, ofRow.data());
        sum += pass.Shade(ray, medium, [&](unsigned t) { return density(ofRow[t], ofColumn[t], along[t]); });
    }
}

/// Adds the light at the end of each ray to `sum`.
void CellularCloudNode::MarchRays(const Pass& pass, unsigned first, unsigned end, float& sum)
{
    const auto sources = IsUnmodified() ? GetDensitySources() : std::nullopt;
    if (sources && m_densityCache.Open(GetGridSizes(), *sources))
    {
        const auto fill = [this](const CellLine& line, float* densities) { GetCloudLine(line, densities); };
        const auto locate = [this](unsigned axis, int cell) { return m_densityCache.Locate(axis, cell, Wrap); };
        MarchRays(pass, first, end, sum, locate,
                  [&](int i, int j, int t) { return m_densityCache.Get(i + j + t, fill); });
        return;
    }

    const auto askForCell = [this, axis = pass.axis](int i, int j, int t) {
        return axis == 0 ? GetCloud(t, i, j) : axis == 1 ? GetCloud(j, t, i) : GetCloud(i, j, t);
    };
    MarchRays(
        pass, first, end, sum, [](unsigned, int cell) { return cell; }, askForCell);
}

bool CellularCloudNode::MarchPass(const Pass& pass, graph::standardnodes::ShowProgressInterface* progress)
{
    if (GridWidth * GridLength * GridHeight == 0)
        return false;

    const unsigned rays = pass.CountRays();
    if (!progress)
    {
        MarchRays(pass, 0, rays, m_lighting.raySum);
        return true;
    }

    for (unsigned first = 0; first < rays; first += RaysPerReport)
    {
        progress->SetProgress(this, Share(first, std::max(rays - 1, 1u)));
        if (progress->CancelRequested(this))
            break;
        MarchRays(pass, first, std::min(first + RaysPerReport, rays), m_lighting.raySum);
    }
    const bool cancelled = progress->CancelRequested(this);
    if (cancelled)
        m_densityCache.Clear();
    progress->EndProgress(this);
    return !cancelled;
}

float CellularCloudNode::DoQuicklightStep(unsigned i, unsigned j, unsigned char* light, unsigned char* second,
                                          bool separate, const Vector3& step, const Vector3& origin,
                                          const Vector3& extent, unsigned axis, float directShare, float brightness,
                                          const unsigned sizes[3])
{
    const unsigned ray = sizes[1] * i + j;
    float last = 0;
    MarchRays({light, second, separate, step, origin, extent, axis, directShare, brightness, sizes}, ray, ray + 1,
              last);
    return last;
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
    m_densityCache.Clear();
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
        MarchRays(ambient, done, end, m_lighting.raySum);
        m_lighting.raySum = 0;
        done = end;
    }
    if (done < target)
    {
        MarchRays(direct, done - ambientRays, target - ambientRays, m_lighting.raySum);
        done = target;
    }

    if (done < total)
        return true;
    FinishLighting();
    return false;
}

} // namespace orvel::clouds
