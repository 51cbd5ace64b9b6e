/// A cloud as a user may write one: the fixed slots of the cloud interface and nothing more.
#pragma once

#include "Clouds/CloudInterface.h"

namespace test
{

// Makes a getter, a setter and a public field of the setting's name. The setter stores any value
// as it comes, without a range check or a mark that work is due. The last line has no semicolon,
// so each use supplies it.
#define BARE_SETTING(Type, Name, initial)                                                                              \
    Type Get##Name() const override                                                                                    \
    {                                                                                                                  \
        return Name;                                                                                                   \
    }                                                                                                                  \
    void Set##Name(Type value) override                                                                                \
    {                                                                                                                  \
        Name = value;                                                                                                  \
    }                                                                                                                  \
    Type Name = initial

/// Keeps its settings and holds no cloud: every cell is empty and there is never work left. It keeps no day number.
/// Its box is 60 km square, centred on the origin, and repeats.
class BareCloud final : public orvel::clouds::CloudInterface
{
public:
    using Vector3 = orvel::math::Vector3;

    BARE_SETTING(float, CloudWidth, 60000);
    BARE_SETTING(float, CloudLength, 60000);
    BARE_SETTING(float, CloudHeight, 4000);
    BARE_SETTING(float, Humidity, 0.5f);
    BARE_SETTING(bool, Wrap, true);
    BARE_SETTING(float, CentreX, 0);
    BARE_SETTING(float, CentreY, 0);
    BARE_SETTING(float, CloudBaseZ, 2000);
    // With the default box of 60000 by 60000 by 4000 this grid gives cells of 7500 by 7500 by
    // 1000.
    BARE_SETTING(unsigned, GridLength, 8);
    BARE_SETTING(unsigned, GridWidth, 8);
    BARE_SETTING(unsigned, GridHeight, 4);
    BARE_SETTING(unsigned, RandomSeed, 1);
    BARE_SETTING(unsigned, NoiseResolution, 4);
    BARE_SETTING(unsigned, NoiseOctaves, 3);
    BARE_SETTING(float, NoisePersistence, 0.5f);
    BARE_SETTING(float, NoisePeriod, 1);
    BARE_SETTING(float, OpticalDensity, 1);
    BARE_SETTING(float, FractalEffectScale, 4);
    BARE_SETTING(float, FractalPatternScale, 150);
    BARE_SETTING(float, AlphaSharpness, 0);
    BARE_SETTING(bool, ThinLayer, false);
    BARE_SETTING(float, Extinction, 1);
    BARE_SETTING(float, LightResponse, 1);
    BARE_SETTING(float, AnisotropicLightResponse, 1);
    BARE_SETTING(float, AmbientLightResponse, 1);
    BARE_SETTING(float, SecondaryLightResponse, 1);
    BARE_SETTING(float, SelfShadowScale, 0);
    BARE_SETTING(int, LightDetail, 1);
    BARE_SETTING(float, MieAsymmetry, 0.87f);
    BARE_SETTING(float, MinimumLightElevationDegrees, 3);
    // Written out by hand because this getter returns a reference, where the macro's getters
    // return a value.
    const Vector3& GetWindOffset() const override { return WindOffset; }
    void SetWindOffset(const Vector3& value) override { WindOffset = value; }
    Vector3 WindOffset{0, 0, 0};
    BARE_SETTING(bool, UseTbb, false);
    BARE_SETTING(bool, ThreadSafety, false);
    BARE_SETTING(float, Daytime, 0);

    // Worked out afresh on each call, since the settings are plain fields that anyone may change.
    // The reference is to a member that the next call overwrites, so a caller that wants to keep
    // the old origin must copy it.
    const Vector3& GetOrigin() const override
    {
        GetExtents(m_origin, m_maximum);
        // GetExtents leaves the wind out, so it is added here: an offset of 100 along x moves the
        // default origin from -30000 to -29900.
        m_origin += WindOffset;
        return m_origin;
    }
    // Follows the same pattern as GetOrigin. Multiplying a distance from the origin by these gives
    // 0 to 1 across the box, so no side of the box may be zero.
    const Vector3& GetInverseScales() const override
    {
        m_scales = {1 / CloudWidth, 1 / CloudLength, 1 / CloudHeight};
        return m_scales;
    }
    bool Generate() override { return true; }
    // Stores the direction first, so that GetLightDir reports it afterwards just as if it had been
    // set separately.
    bool ReLight(const Vector3& directionToLight) override
    {
        SetLightDirection(directionToLight);
        return ReLight();
    }
    bool ReLight() override { return true; }
    // This and the relight number stay at 0 even after Generate and ReLight, so code that compares
    // them to notice a new cloud sees no change.
    int GetGenerationNumber() const override { return 0; }
    int GetRelightNumber() const override { return 0; }
    float GetCoverage() const override { return 0; }
    float GetOpticalPathLength(const Vector3&, const Vector3&) override { return 0; }
    float GetAmbient(const Vector3&) override { return 1; }
    // Full light goes with the empty cells. The position lookups and GetGridValues must agree on
    // these constants.
    float GetLight(const Vector3&) const override { return 1; }
    float GetSecondaryLight(const Vector3&) const override { return 1; }
    const Vector3& GetLightDir() override { return m_light; }
    // Width runs along x and length along y, both halved about the centre, while the height is
    // measured up from the base. The default box spans -30000 to 30000 each way and 2000 to 6000
    // in height.
    void GetExtents(Vector3& minimum, Vector3& maximum) const override
    {
        minimum = {CentreX - CloudWidth / 2, CentreY - CloudLength / 2, CloudBaseZ};
        maximum = {CentreX + CloudWidth / 2, CentreY + CloudLength / 2, CloudBaseZ + CloudHeight};
    }
    float GetCloudDensity(const Vector3&) const override { return 0; }
    // The fourth value is not written, so the caller must set it before the call if it means to
    // read it. The cell indices are ignored, and none is out of range.
    void GetGridValues(float& density, float& light, float& ambient, float&, int, int, int) const override
    {
        density = 0;
        light = ambient = 1;
    }
    void GetGrid(unsigned& width, unsigned& length, unsigned& height) const override
    {
        width = GridWidth;
        length = GridLength;
        height = GridHeight;
    }
    // Keeps the sizes exactly as given, whereas the cellular grid turns them into powers of two.
    // The order is width, length, height, as in GetGrid, and the compiler can't notice a swap.
    void SetGrid(unsigned width, unsigned length, unsigned height) override
    {
        GridWidth = width;
        GridLength = length;
        GridHeight = height;
    }
    // This and the repeat length are fixed, and follow neither the box nor the fractal settings
    // above.
    float GetFractalOffsetScale() const override { return 200; }
    float GetFractalRepeatLength() const override { return 7000; }
    bool NeedsRecalculation() const override { return false; }
    bool NeedsRelight() const override { return false; }
    void SetRecalculate(bool) override {}
    void SetLightDirection(const Vector3& directionToLight) override { m_light = directionToLight; }
    void StartMarching() override {}
    // Notes the time of day at the moment of the call, so a test can tell whether the time was set
    // before the update or only after it. The false result means that no work remains.
    bool UpdatePartial(float) override
    {
        updatedDaytime = Daytime;
        return false;
    }
    bool ReLightPartial(float) override { return false; }

    float updatedDaytime = 0; ///< that which the last UpdatePartial took, as a cloud node gives it to its noise

private:
    // Storage behind the references that const getters return, hence mutable. Two threads must not
    // call those getters on one cloud at the same time.
    mutable Vector3 m_origin, m_maximum, m_scales;
    // Straight up until it is set, and kept without normalizing.
    Vector3 m_light{0, 0, 1};
};

#undef BARE_SETTING

} // namespace test
