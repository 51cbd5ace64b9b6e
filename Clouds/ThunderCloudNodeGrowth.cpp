// Every strike follows from the order of the random draws below, those that are thrown away included.
#include "Clouds/ThunderCloudNode.h"
#include "Math/Elementary.h"
#include "Math/Quaternion.h"

namespace orvel::clouds
{

using math::Quaternion;
using math::Vector3;

namespace
{

constexpr std::size_t MaxSources = 4; // one for each channel of a light volume
constexpr std::size_t MaxDepth = 3;   // a trunk, its branches and theirs
// Each step adds a branch or drops one from the stack. A strike of 24 branches needs 23 additions,
// 24 drops and one look at the empty stack, which makes 48 steps or 16 updates.
constexpr int BranchStepsPerUpdate = 3;
constexpr int TrunkSegments = 450;
constexpr float SegmentMetres = 125;
constexpr float SegmentTime = 0.01f; // that the bolt takes to pass a segment
constexpr float ChildLengthFactor = 0.8f;
constexpr float ChildGlowFactor = 0.75f;

/// A direction on the cone of an angle around a unit vector, spun about that vector.
Vector3 Deflect(const Vector3& direction, float angle, float spin)
{
    // The cross product gives an axis at right angles to the direction. It vanishes for a
    // direction along x, where the y axis serves instead.
    Vector3 axis = Vector3(1, 0, 0) ^ direction;
    if (!axis.Unit())
        axis.Define(0, 1, 0);
    Vector3 deflected = Quaternion(spin, direction) * (Quaternion(angle, axis) * direction);
    deflected.Unit();
    return deflected;
}

} // namespace

void ThunderCloudNode::GenerateLightning()
{
    // Ends at once if no strike can be seeded. If one is already growing, that one is completed.
    while (UpdateLightning())
        continue;
}

bool ThunderCloudNode::UpdateLightning()
{
    if (!m_growing)
    {
        if (!SeedLightning())
            return false;
        GenerateBranch(this);
    }

    for (int i = 0; i < BranchStepsPerUpdate; ++i)
    {
        // The trunk has left the stack, so no branch can grow any more.
        if (m_growthStack.empty())
        {
            Source& source = m_sources[m_growingSource];
            source.decay = m_random.FRand(-0.875f, 0.875f) + 1.125f;
            // The decay lies between 0.25 and 2. Two decays after drawTime the flash is down to
            // exp(-4), about 0.02, so the strike can end without a visible cut.
            source.duration = 2 * source.decay + source.drawTime;
            source.generating = false;
            m_growing = false;
            return false;
        }
        // Growth goes depth first: a new branch becomes the top of the stack and seeks children of
        // its own before its parent gets another.
        if (BranchLightning())
            GenerateBranch(this);
        else
            m_growthStack.pop_back();
    }
    return true;
}

ThunderCloudNode::Source* ThunderCloudNode::FindFreeSource()
{
    if (m_sources.size() < MaxSources)
    {
        // Reserving all places at once keeps pointers to sources valid while later ones are added.
        m_sources.reserve(MaxSources);
        return &m_sources.emplace_back();
    }
    const auto found = std::find_if(m_sources.begin(), m_sources.end(), [](const Source& s) { return s.finished; });
    return found != m_sources.end() ? &*found : nullptr;
}

/// A point one layer above the cloud base, in a column of the zone that holds cloud.
std::optional<Vector3> ThunderCloudNode::FindCloudyColumn()
{
    constexpr int Tries = 32;
    constexpr float SectorStartDegrees = 20; // east of north
    constexpr float SectorDegrees = 20;

    Vector3 minimum, maximum;
    GetExtents(minimum, maximum);
    const float layerHeight = (maximum.z - minimum.z) / static_cast<float>(GridHeight);

    // Clouds are drawn moved by the wind offset, so what is seen at a point is the density upwind of it.
    const auto isCloudy = [&](const Vector3& point) { return GetCloudDensity(point - WindOffset) != 0; };

    for (int i = 0; i < Tries; ++i)
    {
        const float azimuth = (m_random.FRand(0, SectorDegrees) + SectorStartDegrees) * (math::Pi / 180);
        // With the default properties this is 30000 to 40000.
        const float radius = m_random.FRand(LightningZoneMin, LightningZoneSize * 0.5f);
        Vector3 point = Vector3(radius * std::sin(azimuth), radius * std::cos(azimuth), minimum.z) + LightningCentreX;
        // Climbs at least one layer, so the base itself is never tested, and then stops at the
        // first cloudy point or at the top.
        for (unsigned layer = 0; layer < GridHeight && (layer == 0 || !isCloudy(point)); ++layer)
            point.z += layerHeight;
        if (isCloudy(point))
            return Vector3(point.x, point.y, minimum.z + layerHeight);
    }
    return std::nullopt;
}

ThunderCloudNode::Source* ThunderCloudNode::SeedLightning()
{
    Source* source = FindFreeSource();
    if (!source)
        return nullptr;

    const std::optional<Vector3> start = FindCloudyColumn();
    source->started = false;
    // Without a start the place is marked as finished, or FindFreeSource would never offer it
    // again.
    source->finished = !start;
    if (!start)
        return nullptr;

    *source = Source();
    source->position = *start;
    source->duration = 0;

    Branch& trunk = source->branches.emplace_back();
    trunk.glow = m_random.FRand(1.5f, 2.5f);
    trunk.width = m_random.FRand(0.8f, 1.2f);
    trunk.azimuth = m_random.FRand(0, math::TwoPi);
    trunk.elevation = -math::HalfPi;
    trunk.start = *start;

    m_growing = true;
    m_growingSource = static_cast<unsigned>(source - m_sources.data());
    m_growthStack = {0};
    // The previous strike may have cut the budget.
    m_segmentBudget = TrunkSegments;
    return source;
}

bool ThunderCloudNode::GenerateBranch(CloudInterface* cloud)
{
    if (m_growthStack.empty())
        return false;
    Branch& branch = GetGrowingBranch();

    const float clearBelow = CloudBaseZ + CloudHeight / static_cast<float>(GridHeight);
    const auto visibilityAt = [&](const Vector3& point)
    { return point.z > clearBelow ? 1 - cloud->GetCloudDensity(point - WindOffset) : 1; };

    const auto ancestors = static_cast<float>(m_growthStack.size() - 1);
    // With the full budget a trunk gets 450 segments, its branches 360 and theirs 288.
    const int count = static_cast<int>(std::pow(ChildLengthFactor, ancestors) * static_cast<float>(m_segmentBudget));
    Vector3 point = branch.start;
    float time = branch.startTime;
    float azimuth = branch.azimuth;
    float elevation = branch.elevation;
    for (int i = 0; i < count; ++i)
    {
        azimuth += m_random.FRand(-AzimuthKinkAngle, AzimuthKinkAngle);
        elevation += m_random.FRand(-KinkAngle, KinkAngle);
        // Pulls the elevation back to that of the branch. With Straighten at 0.45 a deviation of 1
        // radian shrinks to 0.55, while the azimuth wanders freely.
        elevation = (1 - Straighten) * elevation + Straighten * branch.elevation;

        const float level = std::cos(elevation);
        const Vector3 heading(std::cos(azimuth) * level, std::sin(azimuth) * level, std::sin(elevation));
        const Vector3 end = point + SegmentMetres * heading;
        branch.segments.push_back({point, end, time, visibilityAt(point), visibilityAt(end)});
        point = end;
        if (point.z < 0)
        {
            // The segment that crosses the ground is kept. If a trunk crosses it at i = 60, later
            // branches get at most 48 segments and their children 38.
            m_segmentBudget = i;
            break;
        }
        time += SegmentTime;
    }

    Source& source = m_sources[m_growingSource];
    // The latest time of all branches counts, so the trunk's flash waits for the side branches
    // too.
    source.drawTime = std::max(source.drawTime, time);
    branch.children.clear();
    branch.maxChildren = static_cast<int>(m_random.FRand(7, 11));
    return branch.maxChildren != 0;
}

bool ThunderCloudNode::BranchLightning()
{
    // Two segments are the least that leave a fork beyond the parent's first one, and with fewer
    // the subtraction below would wrap around.
    if (m_growthStack.empty() || m_growthStack.size() >= MaxDepth || GetGrowingBranch().segments.size() < 2)
        return false;
    Branch& parent = GetGrowingBranch();

    // The power favours the start of the parent.
    const float way = std::pow(m_random.FRand(0, 1), 1.5f);
    const auto innerSegments = static_cast<float>(parent.segments.size() - 2);
    // The first segment is never chosen. In a parent of 450 segments a draw of 0.5 gives 0.354 *
    // 448 = 158, plus 1, so segment 159.
    const Segment& fork = parent.segments[static_cast<std::size_t>(way * innerSegments) + 1];
    const float angle = BranchAngle + m_random.FRand(-BranchAngleVariance, BranchAngleVariance);
    const float spin = m_random.FRand(-math::HalfPi, math::HalfPi);

    std::vector<Branch>& branches = m_sources[m_growingSource].branches;
    // The trunk counts towards MaxBranches. This test follows three draws, so a refusal here moves
    // the random sequence on, unlike the return at the top.
    if (branches.size() >= MaxBranches || static_cast<int>(parent.children.size()) >= parent.maxChildren)
        return false;
    m_random.FRand(0.5f, 1.5f);

    const Vector3 direction = Deflect(fork.GetDirection(), angle, spin);
    Branch child;
    child.start = fork.start;
    child.startTime = fork.time;
    child.width = BranchWidthFactor * parent.width;
    child.glow = ChildGlowFactor * parent.glow;
    // Turns the direction back into the two angles from which GenerateBranch builds its headings.
    child.elevation = math::ArcSine(direction.z);
    child.azimuth = std::atan2(direction.y, direction.x);

    const auto index = static_cast<unsigned>(branches.size());
    parent.children.push_back(index);
    m_growthStack.push_back(index);
    // Has to come last: the vector may move its elements, after which the reference to the parent
    // is no longer valid. GenerateBranch finds the child through the index on the stack.
    branches.push_back(std::move(child));
    return true;
}

} // namespace orvel::clouds
