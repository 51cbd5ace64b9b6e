/*
 * Turns a list of daily keyframes into the colours and haze of a ColourSky, and stores that list
 * in a stream. Update lets the base class advance, then blends the keyframe in use with its
 * successor and hands the result to the sky. Indices may run past the list: the contents repeat,
 * while the keyframe times go on counting days. Finding and inserting by time expect the list in
 * order of daytime, which SortKeyframes restores after edits or a load.
 */
#include "Sky/ColourFadeTable.h"

#include "Base/KeyframeFile.h"
#include "Base/KeyframeList.h"
#include "Sky/SkyMath.h"

#include <iostream>

namespace orvel::sky
{

namespace
{

using Keyframe = ColourFadeTable::Keyframe;

// One number marks the whole file and the other each keyframe record. Changing either makes the
// reader reject files already written.
constexpr std::uint32_t FileMagic = 0xA1903874;
constexpr std::uint32_t KeyframeMagic = 0x09B83FF3;

void ReportWrongMagic(const char* reader)
{
    std::cerr << reader << " - not found magic number in file - possibly out of date file." << std::endl;
}

Keyframe BlendKeyframes(const Keyframe& from, const Keyframe& to, float share)
{
    // Taking a pointer to member lets one formula serve both the float and the float4 fields.
    const auto blend = [&](auto Keyframe::*value) { return (1 - share) * (from.*value) + share * (to.*value); };
    // The values must follow the order in which Keyframe declares its members. A new member also
    // has to be added to ApplyColours, Save and Load. The blended daytime is not used by
    // ApplyColours.
    return {blend(&Keyframe::daytime),          blend(&Keyframe::Horizon),          blend(&Keyframe::Zenith),
            blend(&Keyframe::Sunlight),         blend(&Keyframe::HazeColour),       blend(&Keyframe::Haze),
            blend(&Keyframe::HazeBaseHeightKm), blend(&Keyframe::HazeScaleHeightKm)};
}

} // namespace

// The four starting keyframes leave out their haze members, which keep the defaults: white, a haze
// of 1, a base of 1 km and a scale height of 4 km.
ColourFadeTable::ColourFadeTable(ColourSky* colourSky, SkyInterface* sky, FadeTableCallback* callback, int skySize,
                                 int tableHeight, int tableWidth, float maxDistanceKm)
    : InterpolatedFadeTable(sky, callback, skySize, tableHeight, tableWidth, maxDistanceKm), m_colourSky(colourSky)
{
    // daytime, horizon, zenith, sunlight
    m_keyframes = {
        {0, {0, 0, 0.1f, 0}, {0, 0, 0.1f, 0}, {0, 0, 0, 0}},
        {0.25f, {1, 0.5f, 0.5f, 0}, {0, 0.5f, 1, 0}, {1, 0.2f, 0, 0}},
        {0.5f, {1, 1, 1, 0}, {0, 0.5f, 1, 0}, {1, 1, 1, 0}},
        {0.75f, {1, 0.5f, 0.5f, 0}, {0, 0.5f, 1, 0}, {1, 0.2f, 0, 0}},
    };
}

void ColourFadeTable::Update()
{
    if (m_keyframes.empty() || !CanUpdate())
        return;
    InterpolatedFadeTable::Update();
    // The successor may lie past the end, where GetKeyframe wraps: of four keyframes, index 3
    // blends towards index 4, which is midnight again.
    ApplyColours(BlendKeyframes(GetKeyframe(m_keyframe), GetKeyframe(m_keyframe + 1), m_interpolation));
}

void ColourFadeTable::ApplySkyKeyframe(int keyframe)
{
    if (m_keyframes.empty())
        return;
    ApplyColours(GetKeyframe(keyframe));
    // Wrapping the index first drops the day count, so index 5 of the four starting keyframes
    // moves the sky to 0.25 and not to 1.25.
    MoveSkyTo(GetKeyframeTime(WrapIndex(keyframe, GetNumKeyframes())));
}

void ColourFadeTable::ApplyColours(const Keyframe& keyframe) const
{
    // The table can work without a colour sky; the colours then go nowhere.
    if (!m_colourSky)
        return;
    m_colourSky->SetHorizon(keyframe.Horizon);
    m_colourSky->SetZenith(keyframe.Zenith);
    m_colourSky->SetSunlight(keyframe.Sunlight);
    m_colourSky->SetHazeColour(keyframe.HazeColour);
    m_colourSky->SetHaze(keyframe.Haze);
    m_colourSky->SetHazeBaseHeightKm(keyframe.HazeBaseHeightKm);
    m_colourSky->SetHazeScaleHeightKm(keyframe.HazeScaleHeightKm);
}

Keyframe& ColourFadeTable::GetKeyframe(int index)
{
    // The spare is reset on each such call, so changes made through an earlier reference do not
    // last.
    if (m_keyframes.empty())
        return m_spareKeyframe = Keyframe();
    return m_keyframes[WrapIndex(index, GetNumKeyframes())];
}

float ColourFadeTable::GetKeyframeTime(int index) const
{
    if (m_keyframes.empty())
        return 0;
    const int count = GetNumKeyframes();
    // With the four starting keyframes, index 6 is noon of the next day, 0.5 + 1 = 1.5, and index
    // -1 is dusk of the day before, -0.25.
    return m_keyframes[WrapIndex(index, count)].daytime + static_cast<float>(base::DayOfKeyframe(index, count));
}

int ColourFadeTable::GetKeyframeAtTime(float time) const
{
    return base::FindKeyframeAt(m_keyframes, &Keyframe::daytime, base::WithinOneDay(time));
}

Keyframe& ColourFadeTable::InsertKeyframe(float time)
{
    // An empty list gives -1, so the new keyframe goes in at 0. Among the starting four, a time of
    // 0.3 finds index 1 and inserts at 2.
    const int index = GetKeyframeAtTime(time) + 1;
    m_keyframes.insert(m_keyframes.begin() + index, Keyframe{time});
    // Inserting below the keyframe in use pushes it up one place, and the index follows to stay on
    // it.
    if (index < m_keyframe)
        ++m_keyframe;

    // The tables cover RingSize keyframes from m_keyframe on, so an insertion outside that span
    // leaves them valid.
    if (GetSkyInterface() && index >= m_keyframe && index < m_keyframe + RingSize)
    {
        const float interpolation = GetInterp(GetSkyInterface()->GetDaytime());
        // The share must be finite before Reset rebuilds with it; otherwise the start of the
        // interval is used.
        m_interpolation = std::isfinite(interpolation) ? interpolation : 0;
        Reset();
    }
    return m_keyframes[index];
}

void ColourFadeTable::DeleteKeyframe(int index)
{
    if (index >= 0 && index < GetNumKeyframes())
        m_keyframes.erase(m_keyframes.begin() + index);
}

void ColourFadeTable::SortKeyframes()
{
    base::SortByTime(m_keyframes, &Keyframe::daytime);
}

std::ostream& ColourFadeTable::Save(std::ostream& stream) const
{
    return base::WriteKeyframeFile(stream, FileMagic, m_keyframes);
}

std::istream& ColourFadeTable::Load(std::istream& stream)
{
    const base::KeyframeFileResult result = base::ReadKeyframeFile(stream, FileMagic, m_keyframes);
    if (result == base::KeyframeFileResult::WrongMagic)
        ReportWrongMagic("ColourFadeTable::Load");
    // Tables built from the old keyframes are out of date only after a complete load, so other
    // results ask for no rebuild.
    if (result == base::KeyframeFileResult::Loaded)
        SetRecalculate();
    return stream;
}

std::ostream& ColourFadeTable::Keyframe::Save(std::ostream& stream) const
{
    // Load lists the fields in this same order, and the two must change together. The magic
    // number, four colours and four floats make 4 + 64 + 16 = 84 bytes.
    return base::WriteKeyframeRecord(stream, KeyframeMagic, daytime, Horizon, Zenith, Sunlight, HazeColour, Haze,
                                     HazeBaseHeightKm, HazeScaleHeightKm);
}

std::istream& ColourFadeTable::Keyframe::Load(std::istream& stream)
{
    if (!base::ReadKeyframeRecord(stream, KeyframeMagic, daytime, Horizon, Zenith, Sunlight, HazeColour, Haze,
                                  HazeBaseHeightKm, HazeScaleHeightKm))
        ReportWrongMagic("ColourFadeTable::Keyframe::Load");
    return stream;
}

} // namespace orvel::sky
