/*
 * Looks up and edits the list of keyframes, and passes it to and from a stream. Indices may run
 * past either end of the list, and GetKeyframeTime adds the day that such an index lies in. Only
 * SortKeyframes puts the list in order of time. InsertKeyframe also keeps m_keyframeIndex, where
 * texture 0 stands, in line with the list.
 */
#include "Base/KeyframeFile.h"
#include "Base/KeyframeList.h"
#include "Clouds/CloudKeyframer.h"
#include "Clouds/GridMath.h"

#include <utility>

namespace orvel::clouds
{

namespace
{

constexpr std::uint32_t FileMagic = 0x01039274;
constexpr std::uint32_t RecordMagic = 0x10239413;

constexpr CloudKeyframer::Keyframe DefaultKeyframe;

} // namespace

const CloudKeyframer::Keyframe& CloudKeyframer::GetKeyframe(int index) const
{
    if (m_keyframes.empty())
        return DefaultKeyframe;
    return m_keyframes[WrapIndex(index, static_cast<unsigned>(m_keyframes.size()))];
}

CloudKeyframer::Keyframe& CloudKeyframer::GetKeyframe(int index)
{
    // The spare is reset at every call, so what a caller wrote into it is gone at the next.
    if (m_keyframes.empty())
        return m_spareKeyframe = DefaultKeyframe;
    return const_cast<Keyframe&>(std::as_const(*this).GetKeyframe(index));
}

float CloudKeyframer::GetKeyframeTime(int index) const
{
    // With nine keyframes, index 10 names keyframe 1 a day later: its time of 0.125 becomes 1.125.
    const int count = static_cast<int>(m_keyframes.size());
    return GetKeyframe(index).time + static_cast<float>(base::DayOfKeyframe(index, count));
}

int CloudKeyframer::GetKeyframeAtTime(float time) const
{
    return base::FindKeyframeAt(m_keyframes, &Keyframe::time, DayLoop ? base::WithinOneDay(time) : time);
}

CloudKeyframer::Keyframe& CloudKeyframer::InsertKeyframe(float time)
{
    const int index = GetKeyframeAtTime(time) + 1;
    Keyframe& keyframe = *m_keyframes.emplace(m_keyframes.begin() + index);
    keyframe.time = DayLoop ? base::WithinOneDay(time) : time;

    // A keyframe put in at 2 pushes texture 0's from 4 to 5. One put in at 4 takes its place
    // instead, and the textures are rebuilt.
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
    base::SortByTime(m_keyframes, &Keyframe::time);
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
    // Humidity and wind speed are both floats, so an order unlike that in Save would exchange them
    // unnoticed.
    base::ReadKeyframeRecord(stream, RecordMagic, time, humidity, windSpeed, cloudBaseKm, cloudHeightKm, lightResponse,
                             secondaryLightResponse, ambientLightResponse);
    return stream;
}

} // namespace orvel::clouds
