#pragma once

#include "Graph/Meta/Reflection.h"
#include "Sky/float4.h"

namespace orvel::sky
{

class FadeTableCallback;

/// A cache of what the air does to the view, by elevation and distance, kept in keyframes over the day.
class ORVEL_API FadeTableInterface
{
public:
    /// The share of a colour that survives the way to the viewer, per channel.
    /// @param elevation  radians above the horizontal
    virtual float4 GetIsotropicColourLossFactor(float elevation, float distanceKm) const = 0;

    /// The light scattered in along the same way. Its w is the Mie weight of the sky's angular multiplier.
    virtual float4 GetIsotropicInscatterFactor(float elevation, float distanceKm) const = 0;

    /// Rebuilds all tables now.
    virtual void Reset() = 0;

    virtual bool GetUseTbb() const = 0;
    virtual void SetUseTbb(bool use) = 0;
    virtual bool GetEarthTest() const = 0;
    virtual void SetEarthTest(bool test) = 0;

    /// The keyframes of one day.
    virtual int GetNumKeyframes() const = 0;

    /// In days. An index outside the first day's gives a time in another day.
    virtual float GetKeyframeTime(int index) const = 0;

    /// Attaches a renderer, which is not owned. Null detaches it.
    virtual void SetCallback(FadeTableCallback* callback) = 0;

    /// Where the viewer is among the altitude layers: 0 at the lowest and 1 at the highest.
    virtual float GetAltitudeTexCoord() const = 0;

    virtual float GetHaze() const = 0;
    virtual void SetHaze(float haze) = 0;

    /// The light of the sky from above. All tables share the result: copy it before the next call.
    virtual const float4& GetAmbientLight(float altitudeKm) const = 0;

    ORVEL_HELP(UseTbb, "Use Intel(R) Threading Building Blocks(TM)?");
    ORVEL_HELP(EarthTest, "Whether light should stop below the planet's radius");
    ORVEL_HELP(Haze, "How hazy the sky should be at the next keyframe.");

protected:
    ~FadeTableInterface() = default;
};

} // namespace orvel::sky
