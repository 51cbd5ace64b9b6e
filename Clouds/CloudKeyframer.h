#pragma once

#include "Clouds/CloudInterface.h"
#include "Clouds/CloudKeyframerInterface.h"
#include "Clouds/CloudRenderCallback.h"
#include "Graph/Meta/Group.h"
#include "Math/Vector3.h"
#include "Sky/BaseSkyInterface.h"
#include "Sky/DayCounter.h"

#include <array>
#include <iosfwd>
#include <optional>
#include <vector>

namespace orvel::clouds
{

/// Drives a cloud through the day, moves it with the wind, and keeps a renderer's three cloud textures filled.
///
/// Time passes in steps: from one keyframe to the next with UserKeyframes, otherwise of InterpStepTime, while the
/// cloud's humidity follows Cloudiness. Textures 0 and 1 hold the cloud at the two ends of the present step. The state
/// after those is lit in the first 45 % of the step and packed into texture 2 from 50 % to 95 %, so that no frame does
/// much. A jump of more than one step rebuilds all three textures at once.
///
/// The steps and the wind go on through midnight as through any other time. The days that pass are counted by a
/// sky::DayCounter: exactly where the clock's owner tells the keyframer its steps (ExpectClockStep), otherwise from a
/// fall of the daytime by more than half a day.
///
/// The wind's offset is summed in double precision. Where the cloud repeats (Wrap), what the cloud is given is
/// brought back by whole widths and lengths of its box to within half of one of the middle, which shows the same
/// clouds, so that it stays as fine after years as on the first day.
class ORVEL_API CloudKeyframer : public CloudKeyframerInterface, public graph::meta::Group
{
public:
    /// The weather at one time of day.
    struct ORVEL_API Keyframe
    {
        /// One record of a keyframe file. Values that the stream does not hold stay as they are.
        std::ostream& Save(std::ostream& stream) const;
        std::istream& Load(std::istream& stream);

        float time = 0;        ///< days
        float windSpeed = 0;   ///< m/s
        float humidity = 0.5f; ///< 0 to 1
        float cloudBaseKm = 4;
        float cloudHeightKm = 6; ///< the thickness of the layer
        float lightResponse = 1;
        float secondaryLightResponse = 1;
        float ambientLightResponse = 1;
    };

    /// The four values of a texel.
    enum GridVariable : int
    {
        Density,
        DirectLight,
        SecondaryLight,
        AmbientLight
    };

    /// Starts with nine keyframes, three hours apart. The cloud is not owned.
    CloudKeyframer(CloudInterface* cloud, bool make2DTextures);

    ORVEL_REFLECTED(CloudKeyframer, 0, 84);

    ORVEL_PROPERTY(0, float, InterpStepTime, 1.f / 24, OnChange(&Self::StepTimeChanged),
                   CloudKeyframerInterface::GetInfoForInterpStepTime());
    ORVEL_PROPERTY(7, float, InterpStartTime, 0, OnChange(&Self::StepTimeChanged),
                   CloudKeyframerInterface::GetInfoForInterpStartTime());
    ORVEL_PROPERTY(14, float, Cloudiness, 0.5f, Limits(0, 1).ResetTo(0.5f),
                   CloudKeyframerInterface::GetInfoForCloudiness());
    ORVEL_PROPERTY(21, bool, Use16Bit, false, Stored(),
                   "Use 16-bit (2-byte) per texel textures? Otherwise use 32-bit.");
    ORVEL_PROPERTY(28, bool, OpenGL, false, Stored(), "Use GL-style byte order? Otherwise, use DirectX-style.");
    ORVEL_PROPERTY(35, bool, Make2DTextures, false, Stored(), "Make 2D textures? Otherwise make volume textures.");
    ORVEL_PROPERTY(42, float const&, WindSpeed, 0, Stored(),
                   "Speed of wind motion of the clouds, in metres per second.");
    /// 0 moves the clouds north, 90 east.
    ORVEL_PROPERTY(49, float const&, WindHeadingDegrees, 0, Stored(),
                   "Heading in degrees of wind motion of the clouds, defines the horizontal direction the clouds move "
                   "in.");
    ORVEL_PROPERTY(56, bool, UserKeyframes, false, Stored(), "Whether to use keyframes at set locations.");
    ORVEL_PROPERTY(63, bool, DayLoop, true, Stored(), "Whether to loop keyframes day by day.");
    /// The sky's daytimes for which the three textures were built.
    ORVEL_PROPERTY(70, float, Time0, 0, Stored(), "");
    ORVEL_PROPERTY(77, float, Time1, 0, Stored(), "");
    ORVEL_PROPERTY(84, float, Time2, 0, Stored(), "");

    /// Each builds the three textures anew, once all three pointers are set. None is owned.
    void SetRenderCallback(CloudRenderCallback* callback) override;
    void SetCloudInterface(CloudInterface* cloud) override;
    void SetSkyInterface(sky::BaseSkyInterface* sky);
    CloudInterface* GetCloudInterface() const { return m_cloud; }

    /// Leaves the sky's date and time as they were. A time that is not a number, or more than 100,000 days from 0, is
    /// ignored. While the step time or the keyframes mark out no steps, only the wind moves.
    void Update(float daytime) override;

    /// Tells the next Update how far the sky's clock has run since the last, in days, so that the midnights are
    /// counted rather than guessed.
    void ExpectClockStep(double days) { m_days.ExpectStep(days); }

    /// From 0 at texture 0 to 1 at texture 1.
    float GetInterpolation() const { return m_interpolation; }

    /// How far the last Update moved the cloud's wind offset by whole widths and lengths of its box, in metres along x
    /// and y: -60000 along x where it brought 31 km east back to -29 km of a box 60 km wide. The clouds look the same,
    /// and the rest of the offset's change is the wind's. A geometry helper that is told it
    /// (CloudGeometryBase::ExpectOffsetBroughtBack) moves the slices and the noise only by the wind.
    const math::Vector3& GetWindOffsetBroughtBack() const { return m_windOffsetBroughtBack; }

    /// The time that the cloud was last given, that of the state that it builds: its day number plus its Daytime, in
    /// days. It counts the days also for a cloud that keeps no day number.
    double GetCloudTime() const { return m_cloudTime; }

    /// The interpolation that a time would have: below 0 before the present step, 1 or more after it.
    float GetInterp(float daytime) const;

    /// How much the clouds darken the sky below them, and how hard they rain; both from 0 to 1.
    float GetOvercastFactor() const { return m_overcast.current; }
    float GetPrecipitation() const { return m_precipitation.current; }

    /// Where the four values go in a texel, as for TextureGenerator::SetBits. Use16Bit overrides it with four bits
    /// each, density highest.
    void SetBits(unsigned density, unsigned light, unsigned secondary, unsigned ambient, unsigned bytesPerTexel,
                 bool highBytes);

    /// Names the values for the red, green, blue and alpha bytes: of A8R8G8B8, or with OpenGL of R8G8B8A8.
    void SetBits(GridVariable first, GridVariable second, GridVariable third, GridVariable fourth);

    virtual int GetNumKeyframes() const { return static_cast<int>(m_keyframes.size()); }
    const std::vector<Keyframe>& GetKeyframes() const { return m_keyframes; }

    /// The list repeats from day to day: any index names a keyframe, and one outside the list lies in another day.
    /// An empty list answers with a default keyframe at time 0.
    Keyframe& GetKeyframe(int index);
    const Keyframe& GetKeyframe(int index) const;
    float GetKeyframeTime(int index) const;

    /// The last keyframe at or before the time, else the first; -1 for an empty list.
    int GetKeyframeAtTime(float time) const;

    /// Adds a default keyframe after GetKeyframeAtTime, and rebuilds the textures if it is one of their three.
    Keyframe& InsertKeyframe(float time);
    void DeleteKeyframe(int index);

    /// By time. Keyframes of the same time keep their order.
    void SortKeyframes();

    /// The keyframe file, on a binary stream. Load replaces the list, unless it finds no such file or not even its
    /// first record. It neither sorts nor rebuilds.
    std::ostream& Save(std::ostream& stream) const;
    std::istream& Load(std::istream& stream);

protected:
    void ApplyBits();
    void StepTimeChanged();
    void CalculateOvercastFactor();

    /// Packs as much of texture 2 as is due at the present interpolation.
    void UpdateCloudTexture();

    void IncrementKeyframe();
    void DecrementKeyframe();

    /// Generates, lights and hands on texture 0, 1 or 2 whole.
    void InitTexture(int texture);
    void InitCallback();
    void Init();

private:
    using TextureSize = std::array<unsigned, 3>;

    struct Packing
    {
        std::array<unsigned, 4> masks; ///< by GridVariable
        unsigned bytesPerTexel;
        bool highBytes;
    };

    /// A value at the two ends of the present step, and between them.
    struct Blended
    {
        float previous = 0;
        float next = 0;
        float current = 0;
    };

    bool IsConnected() const { return m_callback && m_cloud && m_sky; }
    bool HasSteps(float daytime) const;
    void MoveIntoNextDays(int days);
    void MoveWithWind(double seconds);
    void Advance(float daytime);
    void ChangeStep(float daytime);
    void StepForward(float daytime);
    void StepBack(float daytime);
    bool WalkTo(float daytime);
    void LeapTo(float daytime);
    void PrepareNextState();
    void BlendKeyframes();

    /// Gives the cloud the time of a texture's state, and asks the sky where the light will then be.
    void MoveToState(int texture);

    TextureSize GetTextureSize() const;
    unsigned GetNumTexels() const;
    const Packing& GetPacking() const;
    bool SendBlock(int texture, unsigned first, unsigned count);

    CloudInterface* m_cloud;
    CloudRenderCallback* m_callback = nullptr;
    sky::BaseSkyInterface* m_sky = nullptr;

    std::vector<Keyframe> m_keyframes;
    Keyframe m_spareKeyframe; ///< what an empty list hands out for writing

    // Where texture 0 stands: at a keyframe with UserKeyframes, otherwise at a time. Both count from the sky's present
    // day.
    int m_keyframeIndex = 0;
    float m_startTime = 0;

    float m_interpolation = 0;
    std::optional<float> m_lastUpdateTime; ///< none until the first update after a rebuild
    sky::DayCounter m_days;
    double m_cloudTime = 0;                   ///< days, as counted by m_days
    std::array<double, 3> m_windOffset{};     ///< metres, as summed; brought back by whole repeats
    math::Vector3 m_windOffsetGiven{0, 0, 0}; ///< what the cloud was last given
    math::Vector3 m_windOffsetBroughtBack{0, 0, 0};
    math::Vector3 m_directionToLight{0, 0, 1};
    Blended m_overcast;
    Blended m_precipitation;

    Packing m_packing{{0x00FF0000, 0x000000FF, 0x0000FF00, 0xFF000000}, 4, false};
    std::vector<unsigned char> m_texels;
    TextureSize m_callbackSize{}; ///< of the textures that the callback holds
    unsigned m_texelsDone = 0;    ///< of texture 2
    bool m_textureComplete = false;
};

} // namespace orvel::clouds
