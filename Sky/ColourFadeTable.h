#pragma once

#include "Sky/ColourSky.h"
#include "Sky/InterpolatedFadeTable.h"

#include <iosfwd>
#include <vector>

namespace orvel::sky
{

/// The fade table of a colour sky. Its keyframes stand at chosen times and repeat every day; each holds the sky's
/// colours and haze, and Update blends the two around the present time into the sky.
class ORVEL_API ColourFadeTable : public InterpolatedFadeTable
{
public:
    struct ORVEL_API Keyframe
    {
        /// One record of the file: 84 bytes. A wrong magic number is reported, and leaves the keyframe as it is.
        std::ostream& Save(std::ostream& stream) const;
        std::istream& Load(std::istream& stream);

        float daytime = 0; ///< 0 to 1
        float4 Horizon = {0, 0, 0, 0};
        float4 Zenith = {0, 0, 0, 0};
        float4 Sunlight = {1, 1, 1, 0};
        float4 HazeColour = {1, 1, 1, 0};
        float Haze = 1;
        float HazeBaseHeightKm = 1;
        float HazeScaleHeightKm = 4;
    };

    /// Starts with keyframes for midnight, dawn, noon and dusk.
    /// @param colourSky  receives the colours, and is not owned; as a rule the same object as `sky`
    ColourFadeTable(ColourSky* colourSky, SkyInterface* sky, FadeTableCallback* callback, int skySize, int tableHeight,
                    int tableWidth, float maxDistanceKm);

    ORVEL_REFLECTED(ColourFadeTable, 440, 440);
    ORVEL_PROPERTY(440, bool, DayLoop, false, Stored(), "Whether to loop keyframes day by day.");

    /// Does nothing while there are no keyframes.
    void Update() override;

    int GetNumKeyframes() const override { return static_cast<int>(m_keyframes.size()); }

    /// The keyframe's daytime in the day to which the index has counted: the times repeat every day. 0 while there are
    /// no keyframes.
    float GetKeyframeTime(int index) const override;

    std::vector<Keyframe>& GetKeyframes() { return m_keyframes; }
    const std::vector<Keyframe>& GetKeyframes() const { return m_keyframes; }

    /// The index wraps round the list, both ways. An empty list gives a default keyframe that is no part of it.
    Keyframe& GetKeyframe(int index);

    /// The last keyframe that is not later in the day than a time in days, or else the first; -1 for an empty list.
    int GetKeyframeAtTime(float time) const;

    /// Adds a default keyframe after the one at that time, and rebuilds if it is among the three in use.
    /// @return the new keyframe, valid until the list next changes
    Keyframe& InsertKeyframe(float time);

    /// Ignores an index outside the list.
    void DeleteKeyframe(int index);

    /// By daytime. Keyframes of the same time keep their order.
    void SortKeyframes();

    /// The colour keyframe file; Base/KeyframeFile.h describes its framing, and what becomes of a damaged one.
    /// Load does not sort.
    std::ostream& Save(std::ostream& stream) const;
    std::istream& Load(std::istream& stream);

protected:
    /// Gives the sky the keyframe's colours, and its time within the first day.
    void ApplySkyKeyframe(int keyframe) override;

private:
    void ApplyColours(const Keyframe& keyframe) const;

    ColourSky* m_colourSky;
    std::vector<Keyframe> m_keyframes;
    Keyframe m_spareKeyframe;
};

} // namespace orvel::sky
