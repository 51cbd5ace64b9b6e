#pragma once

#include "Base/Referenced.h"
#include "Sky/DayCounter.h"
#include "Sky/FadeTableCallback.h"
#include "Sky/FadeTableInterface.h"
#include "Sky/SkyBookmark.h"
#include "Sky/SkyInterface.h"
#include "Sky/Texture1D4.h"
#include "Sky/Texture2D4.h"

#include <array>

namespace orvel::sky
{

/// A fade table for one viewer altitude. It keeps three keyframes in a ring: lookups blend the two around the present
/// time, while each Update computes a little more of the third, so that it is complete when its turn comes.
///
/// The sky and the callback are not owned. The table sets the sky's haze, and moves the sky's clock while it works.
class ORVEL_API InterpolatedFadeTable : public base::Referenced, public FadeTableInterface
{
public:
    /// The sizes are not held to the properties' limits. The first Update builds the tables; until then lookups give 0.
    InterpolatedFadeTable(SkyInterface* sky, FadeTableCallback* callback, int skySize, int tableHeight, int tableWidth,
                          float maxDistanceKm);

    /// Follows the sky to its present time; call it once a frame. A step back, a step of three keyframes or more, a
    /// changed size or a changed atmosphere rebuilds everything. A step of two keyframes rebuilds nothing, and shows an
    /// old keyframe for a while. Does nothing without a sky, or unless StepsPerDay is positive and finite.
    ///
    /// The keyframes run on from day to day. Without ExpectClockStep, a fall of the sky's daytime by more than half a
    /// day, as at midnight, is a step into the next day (DayCounter), so that the sky's date and time may wrap as a
    /// clock's do.
    virtual void Update();

    /// Tells the next Update how far the sky's clock has run, in days, so that it counts the midnights passed rather
    /// than guessing them from the daytime: a step of half a day or more, or of whole days, then moves on as it should.
    void ExpectClockStep(double days) { m_days.ExpectStep(days); }

protected:
    /// A visit to the keyframes: remember the sky's time, move it to any number of them, and bring it back.
    virtual void StoreSky();
    virtual void ApplySkyKeyframe(int keyframe);
    virtual void RestoreSky();

    /// Between StoreSky and RestoreSky: moves the sky to a time in days from the start of its present day. A sky
    /// without a date takes it as its daytime.
    void MoveSkyTo(double days);

    virtual void AltitudeChanged() {}

    /// Hands the callback all three keyframes, as far as they exist at the present sizes.
    virtual void FillCallbackTextures();

public:
    /// Starts afresh with the present sky and its haze.
    virtual void ChangedSkyInterface();

protected:
    /// Computes all three keyframes, and tells the callback their sizes.
    virtual void InitFadeTextures();

public:
    ORVEL_REFLECTED(InterpolatedFadeTable, 371, 430);

    ORVEL_PROPERTY(371, unsigned, SkySize, 0, Limits(4, 2048).OnChange(&Self::SetRecalculate),
                   "The height of the sky table, i.e. the number of elevation steps.");
    ORVEL_PROPERTY(378, unsigned, TableHeight, 0, Limits(4, 2048).OnChange(&Self::SetRecalculate),
                   "The height of the table, i.e. the number of elevation steps.");
    ORVEL_PROPERTY(385, unsigned, TableWidth, 0, Limits(4, 512).OnChange(&Self::SetRecalculate),
                   "The width of the table, i.e. the number of distance steps.");
    ORVEL_PROPERTY(392, float, MaxDistanceKm, 0, Limits(10, 500).OnChange(&Self::SetRecalculate),
                   "The maximum distance for the fade.");
    ORVEL_PROPERTY(399, bool, EarthTest, false, OnChange(&Self::SetRecalculate),
                   "Whether light should stop at the planet's surface - normally false.");
    ORVEL_PROPERTY(406, bool, UseTbb, false, OnChange(&Self::ChangedTbb).OnInit(&Self::SetRecalculate),
                   "Use Intel(R) Threading Building Blocks(TM) for automatic multi-threading.");
    ORVEL_STATE_PROPERTY(416, float, AltitudeKM, 0.5f,
                         Limits(0, 100).OnChange(&Self::AltitudeChanged).OnInit(&Self::SetRecalculate),
                         "Altitude in km of the viewer - set this each frame.");
    ORVEL_STATE_PROPERTY(423, float, StepsPerDay, 48, OnChange(&Self::StepsPerDayChanged).OnInit(&Self::SetRecalculate),
                         "How many interpolation steps per day.");
    ORVEL_STATE_PROPERTY(430, float, Haze, 0, OnInit(&Self::SetRecalculate), "How hazy the sky is.");

    float4 GetIsotropicColourLossFactor(float elevation, float distanceKm) const override;
    float4 GetIsotropicInscatterFactor(float elevation, float distanceKm) const override;
    void Reset() override;
    int GetNumKeyframes() const override;
    float GetKeyframeTime(int index) const override;
    void SetCallback(FadeTableCallback* callback) override;
    float GetAltitudeTexCoord() const override { return 0; }

    /// From the inscatter at 45 degrees.
    const float4& GetAmbientLight(float altitudeKm) const override;

    FadeTableCallback* GetCallback() const { return m_callback; }
    SkyInterface* GetSkyInterface() const { return m_sky; }

    /// Only stores the pointer; see ChangedSkyInterface.
    void SetSkyInterface(SkyInterface* sky) { m_sky = sky; }

    /// Asks the next Update for a full rebuild.
    void SetRecalculate() { m_recalculate = true; }

    /// Where the last Update found the time between the two finished keyframes, 0 to 1.
    float GetInterpolation() const { return m_interpolation; }

    /// Where a time of the sky's present day stands between those keyframes; outside 0 to 1 for a time before or after.
    float GetInterp(float daytime) const { return GetInterpFrom(m_keyframe, SinceKeyframeDay(daytime)); }

    /// Neither setting affects what the tables hold.
    void ChangedTbb() {}
    void StepsPerDayChanged() {}

protected:
    static constexpr int RingSize = 3;

    /// The tables of one altitude, by ring slot.
    struct Tables
    {
        std::array<Texture2D4, RingSize> loss;
        std::array<Texture2D4, RingSize> inscatter;
        std::array<Texture1D4, RingSize> sky;
    };

    struct Layer
    {
        Tables& tables;
        float altitudeKm;
    };

    /// The layers that Update keeps filled. This class has one.
    virtual int GetNumLayers() const { return 1; }
    virtual Layer GetLayer(int) { return {m_tables, m_buildAltitudeKm}; }

    /// Where a time, in days from the start of the keyframe day, stands after a keyframe, as the search for the
    /// present keyframe measures it.
    virtual float GetSearchInterp(int keyframe, double time) const { return GetInterpFrom(keyframe, time); }

    /// Whether Update has what it needs.
    bool CanUpdate() const;

    /// Stores the callback and tells it the sizes.
    /// @return false if it is null, or was attached already
    bool AttachCallback(FadeTableCallback* callback);

    /// Blends the two finished keyframes of a ring.
    float4 Lookup(const std::array<Texture2D4, RingSize>& ring, float elevation, float distanceKm) const;

    /// Weights an inscatter factor for a right angle to the sun.
    const float4& ToAmbientLight(const float4& inscatter, float altitudeKm) const;

    /// The earlier of the two finished keyframes. Its index counts from the keyframe day, so that it stays small
    /// while keyframe times repeat from day to day, and GetKeyframeTime tells keyframes apart on any day.
    int m_keyframe = 0;
    float m_interpolation = 0;
    bool m_recalculate = true;

private:
    float GetInterpFrom(int keyframe, double time) const;

    /// The days from the start of the keyframe day to that of the sky's present day.
    double DaysSinceKeyframeDay() const { return static_cast<double>(m_days.GetDays()) - m_keyframeDay; }

    /// A time of the sky's present day, in days from the start of the keyframe day.
    double SinceKeyframeDay(float daytime) const { return DaysSinceKeyframeDay() + daytime; }

    /// Makes the day that holds a time the keyframe day, when the keyframe times allow.
    void CountKeyframesFromDayOf(double time);

    /// Whether the ring's keyframes stand a day after those a day's keyframes before them.
    bool KeyframesRepeatDaily() const;

    /// The ring slot of a callback's buffer.
    int GetSlot(int buffer) const { return (m_unfinishedSlot + 1 + buffer) % RingSize; }

    void ContinueSkyTables();
    void ContinueFadeTables();
    void AdvanceTo(double time);
    void StepBackTo(double time);

    void ComputeSkyTexels(const Layer& layer, int slot, unsigned first, unsigned count) const;
    void ComputeFadeTexels(const Layer& layer, int slot, unsigned first, unsigned count) const;
    void SendSkyTexels(int layer, int buffer, unsigned first, unsigned count);
    void SendFadeTexels(int layer, int buffer, unsigned first, unsigned count);
    void SendSizes();

    SkyInterface* m_sky;
    FadeTableCallback* m_callback = nullptr;
    SkyBookmark m_bookmark;
    DayCounter m_days;       ///< the midnights of the sky's clock
    int m_keyframeDay = 0;   ///< the day, as m_days counts them, from whose start keyframe times count
    unsigned m_checksum = 0; ///< of the atmosphere that the tables show

    Tables m_tables;
    float m_buildAltitudeKm = 0.5f;
    int m_unfinishedSlot = 2;
    unsigned m_fadeProgress = 0; ///< texels of the unfinished keyframe that are done
    unsigned m_skyProgress = 0;

    float m_previousHaze = 0; ///< at the two finished keyframes
    float m_nextHaze = 0;
};

} // namespace orvel::sky
