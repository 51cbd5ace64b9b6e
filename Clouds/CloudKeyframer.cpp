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

/// Beyond this many metres a float no longer resolves ten, and the clouds' texture coordinates fall apart.
constexpr float FarthestWindOffset = 1e8f;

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
    if (!m_cloud || !IsUsableTime(daytime))
        return;
    if (IsConnected() && GetTextureSize() != m_callbackSize)
        Init();

    if (m_days.Follow(daytime))
        MoveIntoNextDay();
    MoveWithWind(daytime);
    if (HasSteps(daytime))
        Advance(daytime);
    m_lastUpdateTime = daytime;
}

// Whatever the mode, the steps count from the day that has just begun.
void CloudKeyframer::MoveIntoNextDay()
{
    m_startTime -= 1;
    m_keyframeIndex -= static_cast<int>(m_keyframes.size());
    if (m_lastUpdateTime)
        *m_lastUpdateTime -= 1;
}

void CloudKeyframer::MoveWithWind(float daytime)
{
    const float seconds = m_lastUpdateTime ? (daytime - *m_lastUpdateTime) * math::SecondsPerDay : 0;
    const float heading = WindHeadingDegrees * math::Pi / 180;
    const math::Vector3 velocity(WindSpeed * std::sin(heading), WindSpeed * std::cos(heading), 0);

    // The offset is a sum over all time, so a wild wind would otherwise spoil the clouds for good.
    const math::Vector3 offset = m_cloud->GetWindOffset() + seconds * velocity;
    if (offset.Magnitude() <= FarthestWindOffset)
        m_cloud->SetWindOffset(offset);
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

    m_cloud->SetDaytime(time);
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
