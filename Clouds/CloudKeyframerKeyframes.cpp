#include "Base/KeyframeFile.h"
#include "Clouds/CloudKeyframer.h"
#include "Clouds/GridMath.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvel::clouds
{

namespace
{

constexpr std::uint32_t FileMagic = 0x01039274;
constexpr std::uint32_t RecordMagic = 0x10239413;

constexpr CloudKeyframer::Keyframe DefaultKeyframe;

/// The day in which an index lies, when each day has `count` keyframes.
int DayOf(int index, int count)
{
    return index / count - (index % count < 0 ? 1 : 0);
}

/// From 0 to 1. A negative whole number of days gives 1.
float WithinOneDay(float time)
{
    return time - std::trunc(time) + (time < 0 ? 1 : 0);
}

} // namespace

const CloudKeyframer::Keyframe& CloudKeyframer::GetKeyframe(int index) const
{
    if (m_keyframes.empty())
        return DefaultKeyframe;
    return m_keyframes[WrapIndex(index, static_cast<unsigned>(m_keyframes.size()))];
}

CloudKeyframer::Keyframe& CloudKeyframer::GetKeyframe(int index)
{
    if (m_keyframes.empty())
        return m_spareKeyframe = DefaultKeyframe;
    return const_cast<Keyframe&>(std::as_const(*this).GetKeyframe(index));
}

float CloudKeyframer::GetKeyframeTime(int index) const
{
    const int count = static_cast<int>(m_keyframes.size());
    return GetKeyframe(index).time + static_cast<float>(count == 0 ? 0 : DayOf(index, count));
}

int CloudKeyframer::GetKeyframeAtTime(float time) const
{
    if (m_keyframes.empty())
        return -1;
    if (DayLoop)
        time = WithinOneDay(time);

    const auto second = m_keyframes.begin() + 1;
    const auto later = std::find_if(second, m_keyframes.end(), [&](const Keyframe& k) { return k.time > time; });
    return static_cast<int>(later - second);
}

CloudKeyframer::Keyframe& CloudKeyframer::InsertKeyframe(float time)
{
    const int index = GetKeyframeAtTime(time) + 1;
    Keyframe& keyframe = *m_keyframes.emplace(m_keyframes.begin() + index);
    keyframe.time = DayLoop ? WithinOneDay(time) : time;

    if (m_keyframeIndex > index)
        ++m_keyframeIndex;
    if (index >= m_keyframeIndex && index <= m_keyframeIndex + 2)
    {
        if (m_sky && HasSteps(m_sky->GetDaytime()))
            m_interpolation = GetInterp(m_sky->GetDaytime());
        Init();
    }
    return keyframe;
}

void CloudKeyframer::DeleteKeyframe(int index)
{
    if (index >= 0 && index < static_cast<int>(m_keyframes.size()))
        m_keyframes.erase(m_keyframes.begin() + index);
}

void CloudKeyframer::SortKeyframes()
{
    // A file can hold times that are not numbers. They go last, since the sort needs a true order.
    std::stable_sort(m_keyframes.begin(), m_keyframes.end(),
                     [](const Keyframe& a, const Keyframe& b)
                     { return a.time < b.time || (std::isnan(b.time) && !std::isnan(a.time)); });
}

std::ostream& CloudKeyframer::Save(std::ostream& stream) const
{
    return base::WriteKeyframeFile(stream, FileMagic, m_keyframes);
}

std::istream& CloudKeyframer::Load(std::istream& stream)
{
    base::ReadKeyframeFile(stream, FileMagic, m_keyframes);
    return stream;
}

// Saved files hold humidity before wind speed; the order cannot change.
std::ostream& CloudKeyframer::Keyframe::Save(std::ostream& stream) const
{
    return base::WriteKeyframeRecord(stream, RecordMagic, time, humidity, windSpeed, cloudBaseKm, cloudHeightKm,
                                     lightResponse, secondaryLightResponse, ambientLightResponse);
}

std::istream& CloudKeyframer::Keyframe::Load(std::istream& stream)
{
    base::ReadKeyframeRecord(stream, RecordMagic, time, humidity, windSpeed, cloudBaseKm, cloudHeightKm, lightResponse,
                             secondaryLightResponse, ambientLightResponse);
    return stream;
}

} // namespace orvel::clouds
