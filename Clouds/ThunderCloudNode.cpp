/*
 * Plays lightning strikes and tells a renderer where each one runs and how bright it is. TimeStep
 * first lets UpdateLightning grow the strike in hand, then moves on the progress of each playing
 * source and marks it finished once past its duration. A source passes from generating to waiting,
 * is started through StartSource, plays, and gives up its place when finished. The brightness
 * getters work from progress, segment times and the last step's m_stepScale, so they describe the
 * moment of the latest TimeStep. Streaming carries properties only.
 */
#include "Clouds/ThunderCloudNode.h"

#include "Graph/Meta/StreamingCopy.h"
#include "Math/Elementary.h"

namespace orvel::clouds
{

using graph::meta::Node;
using math::Square;
using math::Vector3;

namespace
{

// A strike with a duration of 6 therefore plays for 3 seconds.
constexpr float ProgressPerSecond = 2;

/// The faint light of the whole bolt, which rises while it is drawn and soon dies away.
float GetLeaderLight(const ThunderCloudNode::Source& source)
{
    // With a drawTime of 4.5 the rising line meets the falling exponential near progress 0.84, so
    // this light peaks at about 0.13, well before the bolt is complete.
    return 0.7f * std::min(std::exp(-2 * source.progress), source.progress / source.drawTime);
}

/// The flash of the trunk, once the bolt is complete.
float GetFlash(const ThunderCloudNode::Source& source)
{
    if (source.progress <= source.drawTime)
        return 0;
    // One decay after completion 0.37 is left, and after two decays, where UpdateLightning puts
    // the end of the strike, 0.02.
    const float fading = std::exp(-Square(source.progress - source.drawTime) / Square(source.decay));
    // The flicker can exceed what is left of the fading, and a negative flash would take light
    // away from the glow.
    return std::max(0.0f, fading - source.flicker);
}

} // namespace

Vector3 ThunderCloudNode::Segment::GetDirection() const
{
    Vector3 direction = end - start;
    direction.Unit();
    return direction;
}

ThunderCloudNode::ThunderCloudNode() : m_flickerNoise(std::in_place)
{
    m_flickerNoise->Setup(/*frequency*/ 4, /*seed*/ 1, /*octaves*/ 3, /*persistence*/ 0.5f);
}

// Delegating sets up the flicker noise before anything is assigned.
ThunderCloudNode::ThunderCloudNode(const Node& other) : ThunderCloudNode()
{
    ThunderCloudNode::operator=(other);
}

ThunderCloudNode& ThunderCloudNode::operator=(const ThunderCloudNode& other)
{
    return AssignByStreaming(*this, other);
}

ThunderCloudNode& ThunderCloudNode::operator=(const Node& other)
{
    return AssignFromNode(*this, other);
}

Node* ThunderCloudNode::Clone() const
{
    return CloneByStreaming(*this);
}

Node* ThunderCloudNode::Creator()
{
    return new ThunderCloudNode;
}

void ThunderCloudNode::PrepareToDestroy()
{
    // From here on TimeStep finds no noise and uses a flicker of 0.
    m_flickerNoise.reset();
    FastCloudNode::PrepareToDestroy();
}

std::ostream& ThunderCloudNode::RecursiveStreamOut(std::ostream& stream, bool recurse) const
{
    FastCloudNode::RecursiveStreamOut(stream, recurse);
    StreamOutAutoPropertiesDefinition(stream);
    return stream;
}

// Has to read in the order in which RecursiveStreamOut writes, base class first, because each part
// starts where the one before it left the stream.
std::istream& ThunderCloudNode::RecursiveStreamIn(std::istream& stream, bool recurse)
{
    FastCloudNode::RecursiveStreamIn(stream, recurse);
    StreamInAutoPropertiesDefinition(stream);
    return stream;
}

std::ostream& ThunderCloudNode::RecursiveStateStreamOut(std::ostream& stream, bool recurse) const
{
    FastCloudNode::RecursiveStateStreamOut(stream, recurse);
    StreamOutAutoPropertiesState(stream);
    return stream;
}

std::istream& ThunderCloudNode::RecursiveStateStreamIn(std::istream& stream, bool recurse)
{
    FastCloudNode::RecursiveStateStreamIn(stream, recurse);
    StreamInAutoPropertiesState(stream);
    return stream;
}

bool ThunderCloudNode::TimeStep(float seconds)
{
    if (LightningEnabled)
    {
        // Growth comes before the loop, so a place that is freed below is taken again in the next
        // step at the earliest.
        UpdateLightning();
        m_stepScale = ProgressPerSecond * seconds;
        for (Source& source : m_sources)
        {
            if (!source.IsPlaying())
                continue;
            source.progress += m_stepScale;
            source.flicker = m_flickerNoise ? m_flickerNoise->PerlinNoise1D(source.progress) : 0;
            if (source.progress > source.duration)
            {
                // Being finished ends the playing and lets FindFreeSource take the place. The
                // started flag stays set until the place is seeded again.
                source.finished = true;
                source.progress = 0;
            }
        }
    }
    return FastCloudNode::TimeStep(seconds);
}

bool ThunderCloudNode::GetSourceStarted(unsigned source) const
{
    return source < m_sources.size() && m_sources[source].started;
}

bool ThunderCloudNode::CanStartSource(unsigned source) const
{
    return source < m_sources.size() && !m_sources[source].finished && !m_sources[source].generating &&
           !m_sources[source].started;
}

void ThunderCloudNode::StartSource(unsigned source)
{
    if (ThunderCloudNode::CanStartSource(source))
        m_sources[source].started = true;
}

unsigned ThunderCloudNode::GetNumBranches(unsigned source) const
{
    // A strike that is growing, waiting or finished reports no branches, so a loop over them draws
    // nothing. The index must be below GetNumLightSources().
    return m_sources[source].IsPlaying() ? static_cast<unsigned>(m_sources[source].branches.size()) : 0;
}

float ThunderCloudNode::GetBranchWidth(unsigned source, unsigned branch) const
{
    return m_sources[source].branches[branch].width;
}

unsigned ThunderCloudNode::GetNumSegments(unsigned source, unsigned branch) const
{
    return static_cast<unsigned>(m_sources[source].branches[branch].segments.size());
}

/// The glow lasts longer than a frame, so that no segment can fall between two of them.
float ThunderCloudNode::GetGlowTime(const Branch& branch) const
{
    constexpr float ShortestGlow = 0.005f;
    // At 60 steps a second m_stepScale is 0.033, so a branch with a glow of 2 gets (0.033 + 0.005)
    // * 2 = 0.077.
    return (m_stepScale + ShortestGlow) * branch.glow;
}

void ThunderCloudNode::GetSegmentVertex(unsigned source, unsigned branch, unsigned segment, float& brightness,
                                        float position[3]) const
{
    // Set before the early return, which leaves position unwritten.
    brightness = 0;
    const Source& strike = m_sources[source];
    if (strike.branches.empty() || strike.branches[branch].segments.empty())
        return;

    const Branch& limb = strike.branches[branch];
    const Segment& piece = limb.segments[segment];
    std::copy_n(piece.start.FloatPointer(0), 3, position);

    // A pulse that begins when the bolt arrives and peaks at 1, one glow time later.
    const float age = (strike.progress - piece.time) / GetGlowTime(limb);
    // Before the bolt arrives the age is negative, and the maximum turns that into darkness. At an
    // age of 3 the pulse is down to 0.41.
    const float glow = std::max(0.0f, age * std::exp(1 - age));
    const float flash = branch == 0 ? GetFlash(strike) : 0;
    // The leader light is the same for thick and thin branches, while glow and flash scale with
    // the width. Cloud around the vertex dims all three.
    brightness = piece.startVisibility * (GetLeaderLight(strike) + limb.width * (glow + flash));
}

void ThunderCloudNode::GetSegmentVertexDirection(unsigned source, unsigned branch, unsigned segment,
                                                 float direction[3]) const
{
    const Source& strike = m_sources[source];
    if (strike.branches.empty() || strike.branches[branch].segments.empty())
        return;

    const std::vector<Segment>& segments = strike.branches[branch].segments;
    Vector3 mean = segments[segment].GetDirection();
    // An inner vertex belongs to two segments and takes the mean of their directions. The mean is
    // not made a unit vector again: across a bend of 60 degrees its length is 0.87.
    if (segment > 0)
        mean = 0.5f * mean + 0.5f * segments[segment - 1].GetDirection();
    std::copy_n(mean.FloatPointer(0), 3, direction);
}

float ThunderCloudNode::GetLightSourceBrightness(unsigned source) const
{
    constexpr unsigned SegmentsPerSample = 5;

    const Source& strike = m_sources[source];
    if (!strike.IsPlaying())
        return 0;

    const Branch& trunk = strike.branches.front();
    float glow = 0;
    for (std::size_t i = 0; i < trunk.segments.size(); i += SegmentsPerSample)
    {
        const Segment& segment = trunk.segments[i];
        glow +=
            std::exp(-Square(strike.progress - segment.time) / Square(GetGlowTime(trunk))) * segment.startVisibility;
    }
    // Each sample stands for five segments: a trunk of 450 gives 90 samples, and 5 / 450 turns
    // their sum into a mean.
    const float meanGlow = SegmentsPerSample * glow / static_cast<float>(trunk.segments.size());
    return std::min(1.0f, meanGlow + GetFlash(strike) + GetLeaderLight(strike));
}

float ThunderCloudNode::GetLightAt(unsigned source, const float position[3]) const
{
    constexpr std::size_t Samples = 10;    // roughly; a renderer asks for every cell of a volume
    constexpr float FullLightMetres = 600; // the distance at which one sample alone gives a light of 1

    if (m_sources[source].branches.empty())
        return 0;

    const std::vector<Segment>& trunk = m_sources[source].branches.front().segments;
    const Vector3 point(position);
    float sum = 0;
    // A trunk of 450 segments is read at every 45th. The minimum of 1 keeps the loop moving when
    // there are fewer than ten segments.
    for (std::size_t i = 0; i < trunk.size(); i += std::max<std::size_t>(trunk.size() / Samples, 1))
        sum += 1 / (trunk[i].start - point).SquareSize();

    float light = Square(FullLightMetres) * sum;
    // Above the cloud base the light also fades exponentially with height, on top of the inverse
    // square of the distance.
    if (point.z > CloudBaseZ)
        light *= std::exp(-(point.z - CloudBaseZ) * Extinction / (4 * math::Pi));
    return std::min(1.0f, light);
}

} // namespace orvel::clouds
