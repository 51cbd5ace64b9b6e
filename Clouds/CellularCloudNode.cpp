/*
 * Makes the cell grid a node of the graph that rebuilds its cells and renews its lighting as
 * settings change. SetRecalculate and SetRelight record what is pending and drop cached densities,
 * and the work follows later. Generate does a pending rebuild at once under the lock, while
 * UpdatePartial sets the noise time and then advances the lighting by a fraction, rebuilding only
 * when the recorded shape no longer matches the settings. Both ways lead through Rebuild, which
 * needs the noise set up before Init samples it and ends by asking for new lighting.
 */
#include "Clouds/CellularCloudNode.h"

#include "Clouds/GridMath.h"
#include "Graph/Meta/StreamingCopy.h"
#include "Math/Units.h"

#include <cmath>
#include <sstream>

namespace orvel::clouds
{

using graph::meta::MakeInMemory;
using graph::meta::Node;
using math::Vector3;

CellularCloudNode::CellularCloudNode(const CellularCloudNode& other)
    : CellularCloudGrid(), Group(other), ProgressUser(other), ClientUser(), MemoryUser(other)
{
    // A copy has no children, so a memberwise copy would track a callback that it does not hold. The properties go
    // through their chain instead, and first, because their hooks touch everything else.
    std::stringstream properties;
    other.StreamOutAutoPropertiesDefinition(properties);
    StreamInAutoPropertiesDefinition(properties);
    Daytime = other.Daytime;
    m_dayNumber = other.m_dayNumber;

    // Also copies the pending flag and the m_noise pointer, which at this point still leads to the
    // noise of the other cloud.
    CellularCloudGrid::operator=(other);
    ClientUser::operator=(other);
    m_coverage = other.m_coverage;
    m_generationNumber = other.m_generationNumber;
    m_relightNumber = other.m_relightNumber;
    m_relightPending = other.m_relightPending;
    m_box = other.m_box;
    m_shape = other.m_shape;
    m_lighting = Lighting(other.m_lighting);
    if (other.m_timedNoise)
        m_timedNoise = MakeInMemory<TimedNoise3D>(GetMemory(), *other.m_timedNoise);
    // Points the copy at its own noise; otherwise it would read an object that the other cloud
    // owns and may destroy. A noise that came from elsewhere stays shared, as neither cloud owns
    // it.
    if (other.m_noise == other.m_timedNoise.get())
        m_noise = m_timedNoise.get();
}

CellularCloudNode::CellularCloudNode(const Node& other)
{
    CellularCloudNode::operator=(other);
}

CellularCloudNode::~CellularCloudNode()
{
    // Waits for an operation that another thread still has under way.
    const auto lock = Lock();
}

CellularCloudNode& CellularCloudNode::operator=(const CellularCloudNode& other)
{
    return AssignByStreaming(*this, other);
}

CellularCloudNode& CellularCloudNode::operator=(const Node& other)
{
    return AssignFromNode(*this, other);
}

Node* CellularCloudNode::Clone() const
{
    return CloneByStreaming(*this);
}

Node* CellularCloudNode::Creator()
{
    return new CellularCloudNode;
}

void CellularCloudNode::PrepareToDestroy()
{
    Group::PrepareToDestroy();
    m_lighting = Lighting();
    m_densityCache.Clear();
    // m_noise may point into m_timedNoise, so it is cleared before its target goes. From then on
    // GetNoiseAtGrid gives 0.
    m_noise = nullptr;
    m_timedNoise.reset();
    DeallocateMemory(GetMemory());
}

std::ostream& CellularCloudNode::RecursiveStreamOut(std::ostream& stream, bool recurse) const
{
    Group::RecursiveStreamOut(stream, recurse);
    StreamOutAutoPropertiesDefinition(stream);
    return StreamOut(stream);
}

std::istream& CellularCloudNode::RecursiveStreamIn(std::istream& stream, bool recurse)
{
    // Must read in the order RecursiveStreamOut writes: the group, the properties, then the grid's
    // part from StreamIn.
    Group::RecursiveStreamIn(stream, recurse);
    StreamInAutoPropertiesDefinition(stream);
    return StreamIn(stream);
}

std::ostream& CellularCloudNode::RecursiveStateStreamOut(std::ostream& stream, bool) const
{
    StreamOutAutoPropertiesState(stream);
    return StateStreamOut(stream);
}

std::istream& CellularCloudNode::RecursiveStateStreamIn(std::istream& stream, bool)
{
    StreamInAutoPropertiesState(stream);
    return StateStreamIn(stream);
}

std::ostream& CellularCloudNode::StreamOut(std::ostream& stream) const
{
    CellularCloudGrid::StreamOutAutoPropertiesDefinition(stream);
    return stream;
}

std::istream& CellularCloudNode::StreamIn(std::istream& stream)
{
    CellularCloudGrid::StreamInAutoPropertiesDefinition(stream);
    return stream;
}

void CellularCloudNode::SaveGrid(std::ostream& stream) const
{
    RecursiveStreamOut(stream, false);
    RecursiveStateStreamOut(stream, false);
    CellularCloudGrid::SaveGrid(stream);
}

void CellularCloudNode::LoadGrid(std::istream& stream)
{
    RecursiveStreamIn(stream, false);
    RecursiveStateStreamIn(stream, false);
    // The cells come last, after the properties, whose hooks may change sizes. The sizes stored
    // with the cells therefore have the final word.
    CellularCloudGrid::LoadGrid(stream);
    // The lighting at hand was made for the former cells.
    NeedRelight();
}

void CellularCloudNode::ChildAdded(Node* node, Path& path)
{
    SelectorsChildAdded(node, path);
    Group::ChildAdded(node, path);
}

void CellularCloudNode::ChildRemoved(Node* node, Path& path)
{
    SelectorsChildRemoved(node, path);
    Group::ChildRemoved(node, path);
}

void CellularCloudNode::ChildModified(Node* node)
{
    SelectorsChildModified(node);
    Group::ChildModified(node);
}

unsigned CellularCloudNode::GetMemoryUsage() const
{
    // The base class counts its own part of the object, so that part is subtracted here to avoid
    // counting it twice.
    const std::size_t own = sizeof(CellularCloudNode) - sizeof(CellularCloudGrid) + m_lighting.direct.size() +
                            m_lighting.secondary.size() + m_lighting.ambient.size();
    return CellularCloudGrid::GetMemoryUsage() + static_cast<unsigned>(own) +
           (m_timedNoise ? m_timedNoise->GetMemoryUsage() : 0);
}

void CellularCloudNode::SetRecalculate(bool pending)
{
    m_recalculationPending = pending;
    // Passing false does not withdraw a relight that is already pending; only SetRelight can do
    // that.
    m_relightPending = m_relightPending || pending;
    m_densityCache.Clear();
}

void CellularCloudNode::SetRelight(bool pending)
{
    m_relightPending = pending;
    m_densityCache.Clear();
    if (pending)
        NotifyClients(&CloudClientInterface::Relight);
}

void CellularCloudNode::NeedRegen()
{
    SetRecalculate(true);
    NotifyClients(&CloudClientInterface::Regenerate);
}

void CellularCloudNode::NeedRelight()
{
    // Refreshed before SetRelight, which tells the clients at once.
    m_extinctionPerMetre = Extinction * math::KmPerMetre;
    SetRelight(true);
}

void CellularCloudNode::NeedRender()
{
    NotifyClients(&CloudClientInterface::Rerender);
}

void CellularCloudNode::ChangedSec()
{
    // Without a grid of its own, the secondary light is mixed into the direct light by its response.
    if (!SeparateSecondaryLight)
        NeedRelight();
    NeedRender();
}

void CellularCloudNode::ChangedSeparateSecondaryLight()
{
    // Gives the secondary light as many cells as the direct light, or frees its grid when the
    // light is no longer separate.
    m_lighting.secondary = ByteGrid(SeparateSecondaryLight ? m_lighting.direct.size() : 0, GetMemory());
    ChangedGrid();
}

void CellularCloudNode::ChangedCloudPosition()
{
    GetExtents(m_box.minimum, m_box.maximum);
    // The origin is the corner the extent leads away from. On an axis where the box runs from 0 to
    // 100, a negative extent starts at 100 and any other at 0. Cells and lighting are kept, so a
    // new rendering is enough.
    for (unsigned axis = 0; axis < 3; ++axis)
        m_lighting.origin(axis) = m_lighting.extent(axis) < 0 ? m_box.maximum(axis) : m_box.minimum(axis);
    NeedRender();
}

void CellularCloudNode::ChangedGrid()
{
    // Runs first, so that the noise gets the rounded sizes.
    CellularCloudGrid::ChangedGrid();
    if (m_noise)
        m_noise->SetCacheGrid(static_cast<int>(GridWidth), static_cast<int>(GridLength), static_cast<int>(GridHeight));
}

void CellularCloudNode::ChangedNoise()
{
    // Rounds the resolution and limits the octaves before they reach the noise. Without a noise
    // yet, Rebuild sets it up later.
    CellularCloudGrid::ChangedNoise();
    if (m_timedNoise)
        SetUpNoise();
}

void CellularCloudNode::SetUpNoise()
{
    // Needs m_timedNoise to exist; ChangedNoise checks for it and Rebuild creates it.
    m_timedNoise->Setup(NoiseResolution, static_cast<int>(RandomSeed), static_cast<int>(NoiseOctaves),
                        NoisePersistence);
    m_timedNoise->SetCacheGrid(static_cast<int>(GridWidth), static_cast<int>(GridLength), static_cast<int>(GridHeight));
}

void CellularCloudNode::MakeNoiseCache(unsigned z, unsigned y, unsigned word)
{
    CellularCloudGrid::MakeNoiseCache(z, y, word);

    constexpr float LeastDivisor = 0.001f; // a multiplier may be 0
    // Dividing by a larger multiplier lowers the value and so makes cloud likelier. At a threshold
    // of 0.4, a value of 0.6 becomes about 0.3 with a multiplier of 2, which is cloud, but 600
    // with a multiplier of 0.
    if (HumidityCallbackInterface* callback = m_humidityTracker.GetTracked())
        for (unsigned i = 0; i < BitsPerWord; ++i)
            m_noiseCache[i] /= callback->GetHumidityMultiplier(Share(BitsPerWord * word + i, GridWidth),
                                                               Share(y, GridLength), Share(z, GridHeight)) +
                               LeastDivisor;
}

void CellularCloudNode::GetCloudLine(const CellLine& line, float* densities) const
{
    // The caller provides room for line.count values.
    for (unsigned n = 0; n < line.count; ++n)
    {
        const auto [x, y, z] = line.GetCell(n);
        densities[n] = GetCloud(x, y, z);
    }
}

void CellularCloudNode::Seed(unsigned x, unsigned y, bool on)
{
    SetCloud(x, y, 0, on);
}

void CellularCloudNode::StartMarching()
{
    // The ceiling of the noise goes to the top of the box.
    if (m_timedNoise && NoiseResolution != 0 && GridHeight != 0)
        m_timedNoise->SetInitialGridHeight(Share(GridHeight * NoiseResolution, GridWidth));
    SetRecalculate(true);
}

bool CellularCloudNode::Generate()
{
    if (m_recalculationPending)
    {
        const auto lock = Lock();
        Rebuild();
        // Counts the rebuilds made here; those started by AdvancePendingWork leave the number
        // alone.
        ++m_generationNumber;
    }
    return true;
}

void CellularCloudNode::Rebuild()
{
    if (!m_timedNoise)
        m_timedNoise = MakeInMemory<TimedNoise3D>(GetMemory(), GetMemory());
    StartMarching();
    GetExtents(m_box.minimum, m_box.maximum);
    m_box.size = m_box.maximum - m_box.minimum;

    auto* progress = GetProgress();
    if (progress)
        progress->StartProgress(this, "Initializing");
    SetUpNoise();
    Init(progress, GetMemory(), this, m_timedNoise.get(), GridLength, GridWidth, GridHeight);
    if (progress)
        progress->EndProgress(this);

    // Taken after Init, which may turn a size of 0 into 1. Taken earlier, the record could differ
    // from the settings straight away.
    m_shape = GetShape();
    // StartMarching raised this flag, so it can be lowered only now.
    m_recalculationPending = false;
    SetRelight(true);
}

CellularCloudNode::Shape CellularCloudNode::GetShape() const
{
    // Humidity, Wrap and the noise resolution are left out, so a change to those alone does not
    // make the shape stale.
    return {CloudWidth, CloudLength, CloudHeight, GetGridSizes(), RandomSeed, NoisePersistence};
}

bool CellularCloudNode::IsShapeStale() const
{
    return m_recalculationPending && m_shape != GetShape();
}

bool CellularCloudNode::UpdatePartial(float fraction)
{
    UpdateNoiseTime();
    return AdvancePendingWork(fraction);
}

// The noise repeats after a period, at every octave, so a whole number of periods can be left out of its time. Its
// time then stays as fine after years as on the first day.
void CellularCloudNode::UpdateNoiseTime()
{
    if (!m_timedNoise)
        return;
    // A period of 0 stops the noise, and keeps the divisions below from dividing by 0.
    if (NoisePeriod == 0)
        return m_timedNoise->SetTime(0);

    // On day 100000 with a period of 3, one day is left over; at a Daytime of 0.5 the time is 1.5
    // / 3 = 0.5.
    const auto daysInPeriod = static_cast<float>(std::fmod(static_cast<double>(m_dayNumber), NoisePeriod));
    const float time = (daysInPeriod + Daytime) / NoisePeriod;
    // Brings the time into the range from 0 up to 1 when the daytime carries it past the end of
    // the period, or when it is negative.
    m_timedNoise->SetTime(time - std::floor(time));
}

bool CellularCloudNode::AdvancePendingWork(float fraction)
{
    if (!m_timedNoise)
        return ReLightPartial(fraction);

    // A new time or humidity needs nothing but the lighting. A new shape needs a real rebuild, which waits while a
    // lighting is under way: a box that grows a little with every frame would never get beyond the first rays.
    if (IsShapeStale() && (m_lighting.raysDone == 0 || fraction >= 1))
    {
        // A fraction of 1 or more does not wait for a lighting under way. The rebuilt cells need
        // their lighting prepared afresh, for the same direction as before.
        Rebuild();
        PrepareLighting(m_lighting.direction);
    }
    // True asks for another call. A stale shape that had to wait keeps it true after the last ray,
    // so that a later call can rebuild.
    if (ReLightPartial(fraction) || IsShapeStale())
        return true;
    m_recalculationPending = false;
    return false;
}

} // namespace orvel::clouds
