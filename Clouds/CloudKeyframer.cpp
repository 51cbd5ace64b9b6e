#include "Clouds/CloudKeyframer.h"

#include "Clouds/GridMath.h"
#include "Math/Constants.h"
#include "Math/Elementary.h"
#include "Math/Units.h"
#include "Sky/LookAhead.h"

#include <algorithm>
#include <cmath>

namespace orvel::clouds
{

namespace
{

/// The share of a step in which the cloud lights its next state.
constexpr float LightingShare = 0.45f;

/// Rain sets in at this overcast factor, and is at its heaviest this much above it.
constexpr float RainOnset = 0.6f;
constexpr float RainRange = 0.2f;

/// Beyond this many days a float no longer resolves ten minutes.
constexpr float FarthestDays = 1e5f;

/// Beyond this many metres a float no longer resolves ten, and the texture coordinates of a cloud that does not repeat
/// fall apart.
constexpr double FarthestWindOffset = 1e8;

/// In double precision, since a wind's offset over years is the product.
constexpr double RadiansPerDegree = 3.14159265358979323846 / 180;

/// Steps that are taken one by one in search of a time, which costs a fraction of a millisecond.
constexpr int LongestWalk = 1 << 16;

/// Leaves room for any walk before an int overflows.
constexpr double FarthestKeyframeIndex = 1 << 30;

bool IsUsableTime(float days)
{
    return std::abs(days) <= FarthestDays;
}

float PrecipitationFor(float overcast)
{
    return Saturate((overcast - RainOnset) / RainRange);
}

std::vector<CloudKeyframer::Keyframe> MakeDefaultDay()
{
    constexpr int Steps = 8;
    constexpr int MidAfternoon = 5;

    std::vector<CloudKeyframer::Keyframe> keyframes(Steps + 1);
    for (int i = 0; i <= Steps; ++i)
    {
        keyframes[i].time = static_cast<float>(i) / Steps;
        keyframes[i].windSpeed = 5;
    }
    keyframes[MidAfternoon].humidity = 0.75f;
    return keyframes;
}

} // namespace

CloudKeyframer::CloudKeyframer(CloudInterface* cloud, bool make2DTextures)
    : Make2DTextures(make2DTextures), m_cloud(cloud), m_keyframes(MakeDefaultDay())
{
}

void CloudKeyframer::SetRenderCallback(CloudRenderCallback* callback)
{
    m_callback = callback;
    m_callbackSize = {};
    Init();
}

void CloudKeyframer::SetCloudInterface(CloudInterface* cloud)
{
    m_cloud = cloud;
    Init();
}

void CloudKeyframer::SetSkyInterface(sky::BaseSkyInterface* sky)
{
    m_sky = sky;
    Init();
}

void CloudKeyframer::Init()
{
    m_lastUpdateTime.reset();
    m_textureComplete = false;
    if (!IsConnected())
        return;

    InitCallback();
    CalculateOvercastFactor();
    m_overcast.previous = m_overcast.next;
    m_precipitation.previous = m_precipitation.next = PrecipitationFor(m_overcast.next);
}

void CloudKeyframer::Update(float daytime)
{
    m_windOffsetBroughtBack.Define(0, 0, 0);
    if (!m_cloud || !IsUsableTime(daytime))
        return;
    if (IsConnected() && GetTextureSize() != m_callbackSize)
        Init();

    const int midnights = m_days.Follow(daytime);
    const double days = m_lastUpdateTime ? midnights + static_cast<double>(daytime) - *m_lastUpdateTime : 0;
    if (midnights > 0)
        MoveIntoNextDays(midnights);
    MoveWithWind(days * math::SecondsPerDay);
    if (HasSteps(daytime))
        Advance(daytime);
    m_lastUpdateTime = daytime;
}

// Whatever the mode, the steps count from the day that has just begun.
void CloudKeyframer::MoveIntoNextDays(int days)
{
    const double keyframes = static_cast<double>(days) * static_cast<double>(m_keyframes.size());
    m_startTime = static_cast<float>(m_startTime - static_cast<double>(days));
    m_keyframeIndex = static_cast<int>(std::max(m_keyframeIndex - keyframes, -FarthestKeyframeIndex));
}

void CloudKeyframer::MoveWithWind(double seconds)
{
    // An offset that someone else gave the cloud is taken as it is.
    const math::Vector3& given = m_cloud->GetWindOffset();
    if (given.x != m_windOffsetGiven.x || given.y != m_windOffsetGiven.y || given.z != m_windOffsetGiven.z)
        m_windOffset = {given.x, given.y, given.z};

    const double heading = WindHeadingDegrees * RadiansPerDegree;
    std::array<double, 3> offset = {m_windOffset[0] + seconds * WindSpeed * std::sin(heading),
                                    m_windOffset[1] + seconds * WindSpeed * std::cos(heading), m_windOffset[2]};

    // A cloud that repeats looks the same a whole box further on. One that does not is left where a wild wind would
    // spoil it for good.
    math::Vector3 minimum, maximum;
    m_cloud->GetExtents(minimum, maximum);
    const std::array<double, 2> repeat = {maximum.x - minimum.x, maximum.y - minimum.y};
    std::array<double, 2> back = {0, 0};
    for (int axis = 0; axis < 2; ++axis)
        if (m_cloud->GetWrap() && repeat[axis] > 0)
            back[axis] = -repeat[axis] * std::round(offset[axis] / repeat[axis]);
    offset[0] += back[0];
    offset[1] += back[1];
    if (!(std::hypot(offset[0], offset[1], offset[2]) <= FarthestWindOffset))
        return;

    m_windOffset = offset;
    m_windOffsetGiven.Define(static_cast<float>(offset[0]), static_cast<float>(offset[1]),
                             static_cast<float>(offset[2]));
    m_cloud->SetWindOffset(m_windOffsetGiven);
    m_windOffsetBroughtBack.Define(static_cast<float>(back[0]), static_cast<float>(back[1]), 0);
}

bool CloudKeyframer::HasSteps(float daytime) const
{
    if (!UserKeyframes)
        return std::isfinite(m_startTime) && IsUsableTime(InterpStepTime) && daytime + InterpStepTime > daytime;

    const auto isUsable = [](const Keyframe& keyframe) { return IsUsableTime(keyframe.time); };
    return !m_keyframes.empty() && std::all_of(m_keyframes.begin(), m_keyframes.end(), isUsable);
}

void CloudKeyframer::Advance(float daytime)
{
    m_interpolation = GetInterp(daytime);
    if (!m_cloud->UpdatePartial(m_interpolation / LightingShare))
        UpdateCloudTexture();

    // The picture waits on texture 1 for a late texture 2, but no longer than one more step.
    const float endOfStep = m_textureComplete ? 1 : 2;
    if (m_interpolation < 0 || m_interpolation >= endOfStep)
        ChangeStep(daytime);
    m_interpolation = Saturate(m_interpolation);

    if (UserKeyframes)
        BlendKeyframes();
    for (Blended* factor : {&m_overcast, &m_precipitation})
        factor->current = Interpolate(factor->previous, factor->next, m_interpolation);
}

float CloudKeyframer::GetInterp(float daytime) const
{
    if (!UserKeyframes)
        return (daytime - m_startTime) / InterpStepTime;

    // A step without length holds no time: every time is a whole step before or after it.
    const float start = GetKeyframeTime(m_keyframeIndex);
    const float length = GetKeyframeTime(m_keyframeIndex + 1) - start;
    if (length <= 0)
        return daytime < start ? -1 : 2;
    return (daytime - start) / length;
}

void CloudKeyframer::ChangeStep(float daytime)
{
    m_texelsDone = 0;
    if (m_interpolation >= 1)
        StepForward(daytime);
    if (m_interpolation < 0)
        StepBack(daytime);

    if (m_interpolation >= 0 && m_interpolation < 1)
        PrepareNextState();
    else
    {
        if (!WalkTo(daytime))
        {
            LeapTo(daytime);
            WalkTo(daytime);
        }
        Init();
    }

    m_cloud->StartMarching();
    m_textureComplete = false;
}

void CloudKeyframer::StepForward(float daytime)
{
    IncrementKeyframe();
    m_interpolation = GetInterp(daytime);

    std::swap(Time0, Time1);
    std::swap(Time1, Time2);
    if (m_callback)
        m_callback->CycleTexturesForward();
}

void CloudKeyframer::StepBack(float daytime)
{
    DecrementKeyframe();
    m_interpolation = GetInterp(daytime);
    if (!m_callback)
        return;

    // Twice forward round a ring of three is once back.
    std::swap(Time1, Time2);
    std::swap(Time0, Time1);
    m_callback->CycleTexturesForward();
    m_callback->CycleTexturesForward();
    InitTexture(0);
}

// Walking puts the steps' ends where a running clock would have put them, rounding included.
bool CloudKeyframer::WalkTo(float daytime)
{
    m_interpolation = GetInterp(daytime);
    for (int stepsLeft = LongestWalk + GetNumKeyframes(); stepsLeft > 0; --stepsLeft)
    {
        if (m_interpolation >= 1)
            IncrementKeyframe();
        else if (m_interpolation < 0)
            DecrementKeyframe();
        else
            return true;
        m_interpolation = GetInterp(daytime);
    }
    return false;
}

// Lands within a step of the time, or within a day's keyframes.
void CloudKeyframer::LeapTo(float daytime)
{
    const double time = daytime;
    if (UserKeyframes)
    {
        const double index = std::floor(time - GetKeyframeTime(0)) * GetNumKeyframes();
        m_keyframeIndex = static_cast<int>(std::clamp(index, -FarthestKeyframeIndex, FarthestKeyframeIndex));
    }
    else
        m_startTime = static_cast<float>(time - std::fmod(time - InterpStartTime, InterpStepTime));
}

void CloudKeyframer::IncrementKeyframe()
{
    if (UserKeyframes)
        ++m_keyframeIndex;
    else
        m_startTime += InterpStepTime;
}

void CloudKeyframer::DecrementKeyframe()
{
    if (UserKeyframes)
        --m_keyframeIndex;
    else
        m_startTime -= InterpStepTime;
}

void CloudKeyframer::StepTimeChanged()
{
    m_startTime = InterpStartTime;
}

void CloudKeyframer::PrepareNextState()
{
    // Going only halfway spreads a sudden change of cloudiness over several steps.
    m_cloud->SetHumidity(UserKeyframes ? GetKeyframe(m_keyframeIndex + 2).humidity
                                       : 0.5f * m_cloud->GetHumidity() + 0.5f * Cloudiness);

    // The cloud still reports the coverage of the state that it has just finished, which is now texture 1.
    m_overcast.previous = m_overcast.next;
    m_precipitation.previous = m_precipitation.next;
    CalculateOvercastFactor();
    m_precipitation.next = PrecipitationFor(m_overcast.next);

    if (m_sky)
        MoveToState(2);
    m_cloud->SetLightDirection(m_directionToLight);
}

void CloudKeyframer::MoveToState(int texture)
{
    float time = UserKeyframes ? GetKeyframeTime(m_keyframeIndex + texture)
                               : m_startTime + static_cast<float>(texture) * InterpStepTime;
    if (!IsUsableTime(time))
        time = 0;

    // The noise runs on through midnight: a state of the next day, or of the last, is grown from that day's noise.
    const float day = std::floor(time);
    m_cloudTime = m_days.GetDays() + static_cast<double>(time);
    m_cloud->SetDayNumber(m_days.GetDays() + static_cast<int>(day));
    m_cloud->SetDaytime(time - day);
    if (!m_sky)
        return;

    const sky::LookAhead lookAhead(*m_sky, time);
    m_directionToLight.DefineValues(m_sky->GetDirectionToLight());
    (texture == 0 ? Time0 : texture == 1 ? Time1 : Time2) = m_sky->GetDaytime();
}

void CloudKeyframer::BlendKeyframes()
{
    const Keyframe& from = GetKeyframe(m_keyframeIndex);
    const Keyframe& to = GetKeyframe(m_keyframeIndex + 1);
    const auto blend = [&](float Keyframe::*value) { return Interpolate(from.*value, to.*value, m_interpolation); };

    WindSpeed = blend(&Keyframe::windSpeed);
    m_cloud->SetCloudBaseZ(blend(&Keyframe::cloudBaseKm) * math::MetresPerKm);
    m_cloud->SetCloudHeight(blend(&Keyframe::cloudHeightKm) * math::MetresPerKm);
    m_cloud->SetLightResponse(blend(&Keyframe::lightResponse));
    m_cloud->SetSecondaryLightResponse(blend(&Keyframe::secondaryLightResponse));
    m_cloud->SetAmbientLightResponse(blend(&Keyframe::ambientLightResponse));
}

void CloudKeyframer::CalculateOvercastFactor()
{
    // The bottom and top layers of the grid hold no cloud, and neither does what lies below the ground.
    const float layers = static_cast<float>(m_cloud->GetGridHeight());
    const float depth = m_cloud->GetCloudHeight() * (layers - 2) / layers + std::min(m_cloud->GetCloudBaseZ(), 0.f);

    const float opticalDepth =
        m_cloud->GetCoverage() * m_cloud->GetExtinction() * std::max(depth, 0.f) / math::MetresPerKm;
    const float overcast = 1 - std::exp(-opticalDepth / (4 * math::Pi));
    m_overcast.next = overcast >= 0 && overcast <= 1 ? overcast : 0;
}

} // namespace orvel::clouds
