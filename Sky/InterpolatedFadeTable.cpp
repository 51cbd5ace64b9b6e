#include "Sky/InterpolatedFadeTable.h"

#include "Sky/SkyMath.h"
#include "Sky/TexelWriter.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace orvel::sky
{

namespace
{

/// The callback's buffer for the keyframe under construction.
constexpr int UnfinishedBuffer = 2;

/// Keyframe indices stay within this distance of 0, so that sums of them fit an int.
constexpr int FarthestKeyframe = 1 << 29;

constexpr unsigned TexelBytes = TextureGenerator::TexelWriter::FourFloats;
constexpr float4 Black = {0, 0, 0, 0};

/// How many of a table's texels are due. A time outside the keyframe's interval calls for all of them.
unsigned TexelsDue(float share, unsigned size)
{
    return share > -1 && share < static_cast<float>(size) ? static_cast<unsigned>(PositivePart(share)) : size;
}

/// The first keyframe after `from`, in a direction of 1 or -1, that is not to be passed; none if it is out of reach.
/// The strides double and then halve, so that no jump in time takes long.
template <class Predicate>
std::optional<int> FindKeyframe(int from, int direction, const Predicate& mustPass)
{
    const int reach = FarthestKeyframe - direction * from;
    int passed = 0;
    int found = 1;
    while (found <= reach && mustPass(from + direction * found))
    {
        passed = found;
        found = found < reach ? std::min(2 * found, reach) : reach + 1;
    }
    if (found > reach)
        return std::nullopt;

    while (found - passed > 1)
    {
        const int middle = passed + (found - passed) / 2;
        (mustPass(from + direction * middle) ? passed : found) = middle;
    }
    return from + direction * found;
}

} // namespace

InterpolatedFadeTable::InterpolatedFadeTable(SkyInterface* sky, FadeTableCallback* callback, int skySize,
                                             int tableHeight, int tableWidth, float maxDistanceKm)
    : SkySize(std::max(skySize, 0)), TableHeight(std::max(tableHeight, 0)), TableWidth(std::max(tableWidth, 0)),
      MaxDistanceKm(maxDistanceKm), m_sky(sky)
{
    InterpolatedFadeTable::ChangedSkyInterface();
    AttachCallback(callback);
}

void InterpolatedFadeTable::ChangedSkyInterface()
{
    if (!m_sky)
        return;
    m_unfinishedSlot = UnfinishedBuffer;
    m_recalculate = true;
    Haze = m_previousHaze = m_nextHaze = m_sky->GetHaze();
}

bool InterpolatedFadeTable::CanUpdate() const
{
    return m_sky && std::isfinite(m_sky->GetDaytime()) && StepsPerDay > 0 && std::isfinite(StepsPerDay);
}

void InterpolatedFadeTable::Update()
{
    if (!CanUpdate())
        return;

    const float daytime = ReduceFarDaytime(m_sky->GetDaytime());
    m_days.Follow(daytime);
    CountKeyframesFromDayOf(SinceKeyframeDay(daytime));
    const double time = SinceKeyframeDay(daytime);
    m_interpolation = GetInterpFrom(m_keyframe, time);
    m_sky->SetHaze(m_nextHaze);

    const unsigned checksum = TextureGenerator::Get1DSkyChecksum(m_sky, 0);
    if (checksum != m_checksum)
        m_recalculate = true;
    m_checksum = checksum;

    if (!m_recalculate)
    {
        ContinueSkyTables();
        ContinueFadeTables();
    }
    if (m_interpolation > 1)
        AdvanceTo(time);
    if (m_interpolation < 0)
        StepBackTo(time);

    // Keyframes with equal times, or out of order, may leave no interval that holds the time.
    m_interpolation = Saturate(m_interpolation);

    if (m_recalculate)
        Reset();
    m_sky->SetHaze(math::Blend(m_previousHaze, m_nextHaze, m_interpolation));
}

// A sky with a date brings its daytime back to 0 at midnight, and the day counter counts the day on; a sky without one
// lets its daytime count the days. Either way, where keyframe times repeat from day to day, the ring's keyframes are
// then counted from the start of the present day, whole days' keyframes earlier, and keep their times. Times that do
// not repeat (a StepsPerDay with a fraction, or a derived class's own) go on counting from the day where they began.
void InterpolatedFadeTable::CountKeyframesFromDayOf(double time)
{
    const double days = std::floor(time);
    if (days == 0 || !KeyframesRepeatDaily())
        return;

    // A clock that ran on, or back, by more than a few days has passed at least three days' keyframes after the
    // ring's even when it is taken to have run those few days, and the ring is rebuilt either way; so no index grows
    // by more than a few days' keyframes.
    constexpr double FewDays = 4;
    const double keyframe = m_keyframe - std::clamp(days, -FewDays, FewDays) * GetNumKeyframes();
    m_keyframe = static_cast<int>(std::clamp<double>(keyframe, -FarthestKeyframe, FarthestKeyframe));
    m_keyframeDay += static_cast<int>(days);
}

bool InterpolatedFadeTable::KeyframesRepeatDaily() const
{
    // Far closer than two keyframes, and far wider than a float's rounding of a time in the first days.
    constexpr double SameTimeDays = 1e-6;

    const int count = GetNumKeyframes();
    if (count <= 0)
        return false;
    for (int keyframe = m_keyframe; keyframe < m_keyframe + RingSize; ++keyframe)
        if (!(std::abs(GetKeyframeTime(keyframe) - 1.0 - GetKeyframeTime(keyframe - count)) <= SameTimeDays))
            return false;
    return true;
}

void InterpolatedFadeTable::ContinueSkyTables()
{
    const unsigned due = TexelsDue(m_interpolation * static_cast<float>(SkySize), SkySize);
    if (due <= m_skyProgress)
        return;

    StoreSky();
    ApplySkyKeyframe(m_keyframe + UnfinishedBuffer);
    for (int layer = 0; layer < GetNumLayers(); ++layer)
    {
        ComputeSkyTexels(GetLayer(layer), m_unfinishedSlot, m_skyProgress, due - m_skyProgress);
        SendSkyTexels(layer, UnfinishedBuffer, m_skyProgress, due - m_skyProgress);
    }
    RestoreSky();
    m_skyProgress = due;
}

void InterpolatedFadeTable::ContinueFadeTables()
{
    const float share = m_interpolation * static_cast<float>(TableHeight) * static_cast<float>(TableWidth);
    const unsigned due = TexelsDue(share, TableHeight * TableWidth);
    if (due <= m_fadeProgress)
        return;

    StoreSky();
    ApplySkyKeyframe(m_keyframe + UnfinishedBuffer);
    for (int layer = 0; layer < GetNumLayers(); ++layer)
    {
        ComputeFadeTexels(GetLayer(layer), m_unfinishedSlot, m_fadeProgress, due - m_fadeProgress);
        SendFadeTexels(layer, UnfinishedBuffer, m_fadeProgress, due - m_fadeProgress);
    }
    RestoreSky();
    m_fadeProgress = due;
}

void InterpolatedFadeTable::AdvanceTo(double time)
{
    const auto keyframe = FindKeyframe(m_keyframe, 1, [&](int i) { return GetSearchInterp(i, time) > 1; });
    if (!keyframe)
        return;

    const int steps = *keyframe - m_keyframe;
    m_keyframe = *keyframe;
    m_interpolation = GetSearchInterp(m_keyframe, time);
    m_previousHaze = steps == 1 ? m_nextHaze : Haze;
    m_nextHaze = Haze;
    m_unfinishedSlot = (m_unfinishedSlot + steps) % RingSize;
    m_fadeProgress = m_skyProgress = 0;
    m_buildAltitudeKm = AltitudeKM;

    if (steps >= RingSize)
        m_recalculate = true;
    else if (m_callback)
        for (int i = 0; i < steps; ++i)
            m_callback->CycleTexturesForward();
}

void InterpolatedFadeTable::StepBackTo(double time)
{
    const auto keyframe = FindKeyframe(m_keyframe, -1, [&](int i) { return GetSearchInterp(i, time) < 0; });
    if (!keyframe)
        return;

    m_keyframe = *keyframe;
    m_interpolation = GetSearchInterp(m_keyframe, time);
    m_recalculate = true;
}

void InterpolatedFadeTable::Reset()
{
    InitFadeTextures();
    if (m_callback)
        FillCallbackTextures();
}

void InterpolatedFadeTable::InitFadeTextures()
{
    if (!m_sky)
        return;

    m_buildAltitudeKm = AltitudeKM;
    m_skyProgress = 0;
    StoreSky();
    for (int layer = 0; layer < GetNumLayers(); ++layer)
    {
        for (int buffer = 0; buffer < RingSize; ++buffer)
        {
            ApplySkyKeyframe(m_keyframe + buffer);
            ComputeSkyTexels(GetLayer(layer), GetSlot(buffer), 0, SkySize);
            ComputeFadeTexels(GetLayer(layer), GetSlot(buffer), 0, TableWidth * TableHeight);
        }
    }
    RestoreSky();
    SendSizes();
    m_recalculate = false;
}

void InterpolatedFadeTable::StoreSky()
{
    m_bookmark = SkyBookmark(*m_sky);
}

void InterpolatedFadeTable::ApplySkyKeyframe(int keyframe)
{
    MoveSkyTo(GetKeyframeTime(keyframe) - DaysSinceKeyframeDay());
}

void InterpolatedFadeTable::MoveSkyTo(double days)
{
    m_bookmark.MoveTo(*m_sky, static_cast<float>(days));
}

void InterpolatedFadeTable::RestoreSky()
{
    m_bookmark.Restore(*m_sky);
}

void InterpolatedFadeTable::ComputeSkyTexels(const Layer& layer, int slot, unsigned first, unsigned count) const
{
    float4* texels = layer.tables.sky[slot].Setup(static_cast<int>(SkySize), false, false, Black);
    TextureGenerator::Make1DSkyTexture(m_sky, SkySize, texels, TextureGenerator::RGBA, 1, layer.altitudeKm, first,
                                       count, TexelBytes, 0, EarthTest, UseTbb);
}

void InterpolatedFadeTable::ComputeFadeTexels(const Layer& layer, int slot, unsigned first, unsigned count) const
{
    const auto texelsOf = [&](Texture2D4& table)
    { return table.Setup(static_cast<int>(TableWidth), static_cast<int>(TableHeight), false, false, Black); };
    TextureGenerator::Make2DLossTexture(m_sky, TableHeight, TableWidth, texelsOf(layer.tables.loss[slot]),
                                        TextureGenerator::RGBA, layer.altitudeKm, MaxDistanceKm, first, count,
                                        TexelBytes, EarthTest);
    TextureGenerator::Make2DInscatterTexture(m_sky, TableHeight, TableWidth, texelsOf(layer.tables.inscatter[slot]),
                                             TextureGenerator::RGBA, layer.altitudeKm, MaxDistanceKm, first, count,
                                             TexelBytes, EarthTest, UseTbb);
}

void InterpolatedFadeTable::SetCallback(FadeTableCallback* callback)
{
    if (AttachCallback(callback))
        FillCallbackTextures();
}

bool InterpolatedFadeTable::AttachCallback(FadeTableCallback* callback)
{
    if (callback == m_callback)
        return false;
    m_callback = callback;
    SendSizes();
    return callback != nullptr;
}

void InterpolatedFadeTable::SendSizes()
{
    if (!m_callback)
        return;
    m_callback->SetFadeTextureSize(static_cast<int>(TableWidth), static_cast<int>(TableHeight), GetNumLayers());
    m_callback->SetSkyTextureSize(static_cast<int>(SkySize));
}

void InterpolatedFadeTable::FillCallbackTextures()
{
    for (int layer = 0; layer < GetNumLayers(); ++layer)
    {
        for (int buffer = 0; buffer < RingSize; ++buffer)
        {
            SendFadeTexels(layer, buffer, 0, TableWidth * TableHeight);
            SendSkyTexels(layer, buffer, 0, SkySize);
        }
    }
}

// Between a change of size and the rebuild, the tables are not what the callback has been told to expect.
void InterpolatedFadeTable::SendSkyTexels(int layer, int buffer, unsigned first, unsigned count)
{
    const Texture1D4& table = GetLayer(layer).tables.sky[GetSlot(buffer)];
    if (m_callback && count > 0 && table.GetSize() == static_cast<int>(SkySize))
        m_callback->FillSkyTextureBlock(layer, buffer, static_cast<int>(first), static_cast<int>(count),
                                        table.GetDataPointer() + first);
}

void InterpolatedFadeTable::SendFadeTexels(int layer, int buffer, unsigned first, unsigned count)
{
    const Tables& tables = GetLayer(layer).tables;
    const Texture2D4& loss = tables.loss[GetSlot(buffer)];
    const Texture2D4& inscatter = tables.inscatter[GetSlot(buffer)];
    const bool fits =
        loss.GetWidth() == static_cast<int>(TableWidth) && loss.GetHeight() == static_cast<int>(TableHeight);
    if (m_callback && count > 0 && fits)
        m_callback->FillFadeTexturesBlock(layer, buffer, static_cast<int>(first), static_cast<int>(count),
                                          loss.GetDataPointer() + first, inscatter.GetDataPointer() + first);
}

int InterpolatedFadeTable::GetNumKeyframes() const
{
    return static_cast<int>(std::min(PositivePart(StepsPerDay), static_cast<float>(FarthestKeyframe)));
}

float InterpolatedFadeTable::GetKeyframeTime(int index) const
{
    return static_cast<float>(index) / StepsPerDay;
}

float InterpolatedFadeTable::GetInterpFrom(int keyframe, double time) const
{
    const float start = GetKeyframeTime(keyframe);
    const float interval = GetKeyframeTime(keyframe + 1) - start;
    return static_cast<float>((time - start) / interval);
}

float4 InterpolatedFadeTable::Lookup(const std::array<Texture2D4, RingSize>& ring, float elevation,
                                     float distanceKm) const
{
    const float u = distanceKm / MaxDistanceKm;
    const float v = (1 - std::sin(elevation)) / 2;
    return Blend(ring[GetSlot(0)].Get(u, v), ring[GetSlot(1)].Get(u, v), Saturate(m_interpolation));
}

float4 InterpolatedFadeTable::GetIsotropicColourLossFactor(float elevation, float distanceKm) const
{
    return Lookup(m_tables.loss, elevation, distanceKm);
}

float4 InterpolatedFadeTable::GetIsotropicInscatterFactor(float elevation, float distanceKm) const
{
    return Lookup(m_tables.inscatter, elevation, distanceKm);
}

const float4& InterpolatedFadeTable::GetAmbientLight(float altitudeKm) const
{
    constexpr float HalfWayUp = 0.7853975f;
    return ToAmbientLight(GetIsotropicInscatterFactor(HalfWayUp, BeyondTheAirKm), altitudeKm);
}

const float4& InterpolatedFadeTable::ToAmbientLight(const float4& inscatter, float altitudeKm) const
{
    static float4 ambient;
    ambient = m_sky ? inscatter * m_sky->GetInscatterAngularMultiplier(0, inscatter.w, altitudeKm) : Black;
    return ambient;
}

} // namespace orvel::sky
