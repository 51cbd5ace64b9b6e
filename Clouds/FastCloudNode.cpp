/*
 * Computes a cloud's cell densities from noise, a humidity threshold and an optional callback, and
 * streams the node in a fixed record order. UpdatePartial copies Humidity into m_threshold before
 * it advances pending work. GetCloud and GetCloudLine both put their noise through GetDensity, so
 * single cells and whole lines follow one formula, and GetCloudDensity maps a position to a cell
 * for GetCloud. The stream methods come in pairs that must read in the order they write.
 */
#include "Clouds/FastCloudNode.h"

#include "Clouds/GridMath.h"
#include "Graph/Meta/StreamingCopy.h"

namespace orvel::clouds
{

using graph::meta::Node;

FastCloudNode::FastCloudNode(const Node& other)
{
    FastCloudNode::operator=(other);
}

FastCloudNode& FastCloudNode::operator=(const FastCloudNode& other)
{
    return AssignByStreaming(*this, other);
}

FastCloudNode& FastCloudNode::operator=(const Node& other)
{
    return AssignFromNode(*this, other);
}

Node* FastCloudNode::Clone() const
{
    return CloneByStreaming(*this);
}

Node* FastCloudNode::Creator()
{
    return new FastCloudNode;
}

std::ostream& FastCloudNode::RecursiveStreamOut(std::ostream& stream, bool recurse) const
{
    CellularCloudNode::RecursiveStreamOut(stream, recurse);
    StreamOutAutoPropertiesDefinition(stream);
    return StreamOut(stream);
}

std::istream& FastCloudNode::RecursiveStreamIn(std::istream& stream, bool recurse)
{
    CellularCloudNode::RecursiveStreamIn(stream, recurse);
    StreamInAutoPropertiesDefinition(stream);
    return StreamIn(stream);
}

// Saved states hold Daytime twice; that cannot change.

std::ostream& FastCloudNode::RecursiveStateStreamOut(std::ostream& stream, bool recurse) const
{
    CellularCloudNode::RecursiveStateStreamOut(stream, recurse);
    // Must be matched by the second read in RecursiveStateStreamIn; without it, whatever follows
    // in the stream would be read from the wrong place.
    CellularCloudNode::StreamOutAutoPropertiesState(stream);
    return stream;
}

std::istream& FastCloudNode::RecursiveStateStreamIn(std::istream& stream, bool recurse)
{
    CellularCloudNode::RecursiveStateStreamIn(stream, recurse);
    CellularCloudNode::StreamInAutoPropertiesState(stream);
    return stream;
}

inline float FastCloudNode::GetDensity(float noise, float multiplier) const
{
    // With a multiplier of 1, threshold 0.6, noise 0.45 and Diffusivity 0.1 give (0.45 - 0.4) /
    // 0.1 = 0.5. A multiplier of 0.5 both halves the noise and raises the bar to 0.9, so the same
    // cell gets 0.
    return Saturate((multiplier * noise - (2 - m_threshold - multiplier)) / Diffusivity);
}

inline float FastCloudNode::GetMultiplier(float x, float y, float z) const
{
    return m_humidityCallback ? m_humidityCallback->GetHumidityMultiplier(x, y, z) : 1;
}

float FastCloudNode::GetCloud(unsigned x, unsigned y, unsigned z) const
{
    if (!HasCell(x, y, z) || IsEmptyLayer(z))
        return 0;
    const float noise = GetNoiseAtGrid(static_cast<int>(z), static_cast<int>(y), static_cast<int>(x));
    return GetDensity(noise, GetMultiplier(Share(x, GridWidth), Share(y, GridLength), Share(z, GridHeight)));
}

void FastCloudNode::GetCloudLine(const CellLine& line, float* densities) const
{
    if (IsEmptyLayer(line.z))
    {
        std::fill_n(densities, line.count, 0.0f);
        return;
    }

    // The calls have a loop to themselves, which leaves the arithmetic free to run four cells at a time.
    std::vector<float> multipliers(line.count);
    const float x = Share(line.x, GridWidth), y = Share(line.y, GridLength), z = Share(line.z, GridHeight);
    for (unsigned n = 0; n < line.count; ++n)
        multipliers[n] = line.alongY ? GetMultiplier(x, Share(line.y + n, GridLength), z)
                                     : GetMultiplier(Share(line.x + n, GridWidth), y, z);

    // Writes the noise into densities, which the transform below then overwrites in place.
    m_timedNoise->SampleLine(line, densities);
    std::transform(densities, densities + line.count, multipliers.begin(), densities,
                   [this](float noise, float multiplier) { return GetDensity(noise, multiplier); });
}

std::optional<DensityCache::Sources> FastCloudNode::GetDensitySources() const
{
    // The callback counts by its address, so different answers from the same object leave the
    // sources unchanged.
    return DensityCache::Sources(m_timedNoise->GetRevision(), m_threshold, Diffusivity, m_humidityCallback);
}

float FastCloudNode::GetCloudDensity(const math::Vector3& position) const
{
    const auto [i, j, k] = GetCellAt(position);
    // Zero widths and lengths are ruled out before WrapIndex gets them. In a grid of two layers or
    // fewer, these limits leave no layer at all.
    if (k <= 0 || k >= static_cast<int>(GridHeight) - 1 || GridWidth == 0 || GridLength == 0)
        return 0;
    if (Wrap)
        return GetCloud(WrapIndex(i, GridWidth), WrapIndex(j, GridLength), k);
    return IsInside(i, GridWidth) && IsInside(j, GridLength) ? GetCloud(i, j, k) : 0;
}

bool FastCloudNode::UpdatePartial(float fraction)
{
    UpdateNoiseTime();
    if (!NeedsRecalculation() && !NeedsRelight())
        return false;
    // GetDensity reads m_threshold and not Humidity, so a value set between calls does not mix
    // into cells computed meanwhile.
    m_threshold = Humidity;
    return AdvancePendingWork(fraction);
}

} // namespace orvel::clouds
