#pragma once

#include "Clouds/FastCloudNode.h"
#include "Clouds/LightningRenderInterface.h"
#include "Math/Noise1D.h"

#include <optional>
#include <vector>

namespace orvel::clouds
{

/// A cloud that grows and times up to four lightning strikes.
///
/// A strike starts in a cloudy column and grows over a few time steps: a trunk that kinks its way down, and two levels
/// of branches. It then waits until a renderer starts it, plays, and leaves its place to the next one.
class ORVEL_API ThunderCloudNode : public FastCloudNode, public LightningRenderInterface
{
public:
    /// Times are on the clock of Source::progress, angles in radians.
    struct Segment
    {
        math::Vector3 GetDirection() const;

        math::Vector3 start{0, 0, 0};
        math::Vector3 end{0, 0, 0};
        float time = 0;            ///< when the bolt reaches it
        float startVisibility = 0; ///< 1 in clear air, 0 in dense cloud
        float endVisibility = 0;
    };

    struct Branch
    {
        std::vector<Segment> segments;
        std::vector<unsigned> children; ///< indices among the branches of the source
        int maxChildren = 0;
        math::Vector3 start{0, 0, 0};
        float startTime = 0;
        float width = 0;
        float glow = 0;      ///< how long a segment stays bright
        float elevation = 0; ///< of the direction in which it sets out
        float azimuth = 0;   ///< from +x towards +y
    };

    struct Source
    {
        bool IsPlaying() const { return started && !generating && !finished; }

        std::vector<Branch> branches; ///< the trunk first
        float progress = 0;
        float flicker = 0;
        float drawTime = 0; ///< when the bolt has reached its last segment
        float decay = 0;    ///< how long the trunk's flash takes to fade
        float duration = 10;
        bool finished = false;
        bool generating = true;
        bool started = false;
        math::Vector3 position{0, 0, 0};
    };

    ORVEL_REFLECTED(ThunderCloudNode, 451, 538);

    ORVEL_CATEGORY(Lightning, 451, 528);
    ORVEL_PROPERTY(458, unsigned, MaxBranches, 24, Limits(0, 24), "Max total lightning branches");
    ORVEL_PROPERTY(465, float, BranchAngle, 0.5235f, Limits(0, 1.5705f),
                   "Mean angle between one branch and its sub-branch.");
    ORVEL_PROPERTY(472, float, BranchAngleVariance, 0.26175f, Limits(0, 0.78525f),
                   "Variance of the angle between one branch and its sub-branch.");
    ORVEL_PROPERTY(479, float, BranchWidthFactor, 0.7f, Limits(0, 1), "Ratio of the width of a branch to its parent.");
    ORVEL_PROPERTY(486, float, Straighten, 0.45f, Limits(0, 1), "How straight to keep the branches.");
    ORVEL_PROPERTY(493, float, KinkAngle, 1.2564f, Limits(0, 1.5705f),
                   "Maximum Angle each branch segment can turn from the previous by elevation.");
    ORVEL_PROPERTY(500, float, AzimuthKinkAngle, 0.3141f, Limits(0, 0.392625f),
                   "Maximum Angle each branch segment can turn from the previous by azimuth.");
    ORVEL_PROPERTY(507, const math::Vector3&, LightningCentreX, math::Vector3(0, 0, 0), Stored(), "Centre position.");
    ORVEL_PROPERTY(514, float, LightningZoneSize, 80000, Limits(0, 200000), "Width of the lightning zone.");
    ORVEL_PROPERTY(521, float, LightningZoneMin, 30000, Limits(0, 100000), "Minimu distance of lightning.");

    ORVEL_STATE_PROPERTY(538, bool, LightningEnabled, false, Stored(), "Whether to update lightning.");

    ThunderCloudNode();

    /// The copy has strikes of its own, at the same stage.
    ThunderCloudNode(const ThunderCloudNode&) = default;

    /// As with FastCloudNode, these copy nothing.
    explicit ThunderCloudNode(const Node& other);
    ThunderCloudNode& operator=(const ThunderCloudNode& other);
    ThunderCloudNode& operator=(const Node& other) override;
    Node* Clone() const override;

    static Node* Creator();

    /// Releases the flicker noise, and then what every cloud node releases. Strikes that play on do not flicker.
    void PrepareToDestroy() override;

    /// The records of the base class, each followed by this class's properties. Strikes are not part of them.
    std::ostream& RecursiveStreamOut(std::ostream& stream, bool recurse) const override;
    std::istream& RecursiveStreamIn(std::istream& stream, bool recurse) override;
    std::ostream& RecursiveStateStreamOut(std::ostream& stream, bool recurse) const override;
    std::istream& RecursiveStateStreamIn(std::istream& stream, bool recurse) override;

    bool TimeStep(float seconds) override;

    /// Grows a strike a little further, beginning a new one if there is room.
    /// @return whether it is still growing
    bool UpdateLightning();

    /// Grows one strike to its end.
    void GenerateLightning();

    unsigned GetNumLightSources() const override { return static_cast<unsigned>(m_sources.size()); }
    unsigned GetNumBranches(unsigned source) const override;
    float GetBranchWidth(unsigned source, unsigned branch) const override;
    unsigned GetNumSegments(unsigned source, unsigned branch) const override;
    void GetSegmentVertex(unsigned source, unsigned branch, unsigned segment, float& brightness,
                          float position[3]) const override;
    void GetSegmentVertexDirection(unsigned source, unsigned branch, unsigned segment,
                                   float direction[3]) const override;
    float GetLightAt(unsigned source, const float position[3]) const override;
    float GetLightSourceProgress(unsigned source) const override { return m_sources[source].progress; }
    float GetLightSourceBrightness(unsigned source) const override;
    bool GetSourceStarted(unsigned source) const override;
    bool CanStartSource(unsigned source) const override;
    void StartSource(unsigned source) override;

protected:
    const std::type_info& GetLibraryClass() const override { return typeid(ThunderCloudNode); }

    /// Begins a strike with a bare trunk. Null when there is no room, or no cloud was found in the zone.
    Source* SeedLightning();

    /// Gives the newest branch its segments.
    /// @return whether it may have children
    bool GenerateBranch(CloudInterface* cloud);

    /// Adds a bare child to the newest branch, if it and the strike may have another.
    bool BranchLightning();

private:
    Source* FindFreeSource();
    std::optional<math::Vector3> FindCloudyColumn();
    Branch& GetGrowingBranch() { return m_sources[m_growingSource].branches[m_growthStack.back()]; }
    float GetGlowTime(const Branch& branch) const;

    std::optional<math::Noise1D> m_flickerNoise; ///< until PrepareToDestroy
    std::vector<Source> m_sources;
    bool m_growing = false;
    unsigned m_growingSource = 0;
    std::vector<unsigned> m_growthStack; ///< the branches from the trunk down to the one that is growing
    int m_segmentBudget = 0;             ///< of a trunk; cut to the length at which a branch met the ground
    math::RandomNumberGenerator m_random;
    float m_stepScale = 0; ///< by how much the last time step moved the progress
};

} // namespace orvel::clouds
