#pragma once

#include "Clouds/CellularCloudGrid.h"
#include "Clouds/CloudClientInterface.h"
#include "Clouds/DensityCache.h"
#include "Clouds/HumidityCallbackInterface.h"
#include "Clouds/Mutex.h"
#include "Clouds/TimedNoise3D.h"
#include "Graph/Meta/ClientUser.h"
#include "Graph/Meta/Group.h"
#include "Graph/Meta/ResourceUser.h"
#include "Graph/Meta/SingleTracker.h"
#include "Math/Units.h"

#include <optional>
#include <tuple>
#include <typeinfo>

namespace orvel::clouds
{

/// A cloud volume in the scene graph: a grid placed in the world, the noise that shapes it and the light inside it.
///
/// The light is kept in three grids of bytes. Ambient light is marched straight down each column. Direct and secondary
/// light are marched along the light direction, through a grid that is sheared to follow it.
/// While ThreadSafety is on, the presets, Generate, ReLight, SetLightDirection and the light lookups take a mutex.
class ORVEL_API CellularCloudNode : public CellularCloudGrid,
                                    public graph::meta::Group,
                                    public graph::meta::ResourceUser<graph::standardnodes::ShowProgressInterface>,
                                    public graph::meta::ClientUser<CloudClientInterface>,
                                    public graph::meta::ResourceUser<graph::meta::MemoryInterface>
{
    using ProgressUser = graph::meta::ResourceUser<graph::standardnodes::ShowProgressInterface>;
    using MemoryUser = graph::meta::ResourceUser<graph::meta::MemoryInterface>;

public:
    ORVEL_REFLECTED(CellularCloudNode, 195, 506);

    ORVEL_CATEGORY(Presets, 195, 223);
    ORVEL_ACTION(202, Cumulus);
    ORVEL_ACTION(209, Stratus);
    ORVEL_ACTION(216, Cirrus);

    ORVEL_CATEGORY(Generation, 230, 244);
    ORVEL_PROPERTY(237, float, NoisePersistence, 0.5f, Limits(0, 1).OnChange(&Self::NeedRegen),
                   "Persistence over successive fractal scales of the cloud-generation noise function.");

    ORVEL_CATEGORY(Position, 251, 279);
    ORVEL_PROPERTY(258, float, CentreX, 0, Limits(-50000, 50000).OnChange(&Self::ChangedCloudPosition),
                   "X (Eastward) centre of cloud volume (metres)");
    ORVEL_PROPERTY(265, float, CentreY, 0, Limits(-50000, 50000).OnChange(&Self::ChangedCloudPosition),
                   "Y (Northward) centre of cloud volume (metres)");
    ORVEL_PROPERTY(272, float, CloudBaseZ, 2000, Limits(0, 32000).OnChange(&Self::ChangedCloudPosition),
                   "Z (Vertical) base of cloud volume (metres)");

    ORVEL_CATEGORY(Size, 286, 314);
    ORVEL_PROPERTY(293, float, CloudWidth, 80000, Limits(2000, 500000).OnChange(&Self::NeedRegen),
                   "Width in X (East-West) direction (metres)");
    ORVEL_PROPERTY(300, float, CloudLength, 80000, Limits(2000, 500000).OnChange(&Self::NeedRegen),
                   "Length in Y (North-South) direction (metres)");
    ORVEL_PROPERTY(307, float, CloudHeight, 6000, Limits(0, 25000).OnChange(&Self::NeedRegen),
                   "Height of cloud volume(metres)");

    ORVEL_CATEGORY(Lighting, 321, 412);
    ORVEL_PROPERTY(328, float, Extinction, 0.18f, Limits(0, 12).OnChange(&Self::NeedRelight),
                   "Density for lighting calculations (usually close to Density value)");
    ORVEL_PROPERTY(335, float, LightResponse, 1, Limits(0, 2).OnChange(&Self::NeedRender),
                   "How brightly the cloud scatters sunlight in all directions");
    ORVEL_PROPERTY(342, float, AnisotropicLightResponse, 1, Limits(0, 20).OnChange(&Self::NeedRender),
                   "How brightly the cloud scatters sunlight in the light direction");
    ORVEL_PROPERTY(349, float, MieAsymmetry, 0.87f, Limits(0, 0.9f).OnChange(&Self::NeedRender),
                   "Mie scattering eccentricity.");
    ORVEL_PROPERTY(356, float, AmbientLightResponse, 1, Limits(0, 5).OnChange(&Self::NeedRender),
                   "How brightly the cloud scatters ambient light");
    ORVEL_PROPERTY(363, float, SecondaryLightResponse, 1, Limits(0, 2).OnChange(&Self::ChangedSec),
                   "Light contribution from secondary (internal) scattering");
    ORVEL_PROPERTY(370, bool, SeparateSecondaryLight, true, OnChange(&Self::ChangedSeparateSecondaryLight),
                   "Secondary direct lighting is put in a separate buffer.");
    ORVEL_PROPERTY(377, float, SelfShadowScale, 0.001f, Limits(0, 1).OnChange(&Self::NeedRelight),
                   "Extent to which self-shadowing fades away.");
    ORVEL_PROPERTY(384, float, LightExtend, 0.3f, Limits(0, 1).OnChange(&Self::NeedRelight),
                   "When lighting at low angles, how far back to extend the light volume as a proportion of the the "
                   "cloud volume, default 0.3. Use this to prevent sharp boundary artifacts near sunrise/sunset.");
    ORVEL_PROPERTY(391, int, LightDetail, 1, Limits(1, 8).OnChange(&Self::NeedRelight),
                   "DEPRECATED: How much detail to use in lighting = how much memory it uses.");
    ORVEL_PROPERTY(398, float, MinimumLightElevationDegrees, 3, Limits(-90, 90).OnChange(&Self::NeedRelight),
                   "Minimum elevation for lighting , default 3 degrees - if light direction is below this angle, it "
                   "will be raised - useful for sunsets.");
    ORVEL_PROPERTY(405, bool, UseCUDA, false, Stored(), "Whether to use CUDA (if available, PC only).");

    ORVEL_CATEGORY(Appearance, 419, 461);
    ORVEL_PROPERTY(426, float, OpticalDensity, 0.18f, Limits(0, 12).OnChange(&Self::NeedRender),
                   "Density of clouds for rendering");
    ORVEL_PROPERTY(433, float, FractalEffectScale, 4, Limits(0, 20).OnChange(&Self::NeedRender),
                   "Size of fractal offsets relative to cloud texels.");
    ORVEL_PROPERTY(440, float, FractalPatternScale, 150, Limits(0, 400).OnChange(&Self::NeedRender),
                   "Repeat length of fractal offsets relative to cloud texels.");
    ORVEL_PROPERTY(447, float, AlphaSharpness, 0, Limits(0, 0.8f).OnChange(&Self::NeedRender),
                   "How sharply defined the cloud edges are");
    ORVEL_PROPERTY(454, bool, ThinLayer, false, Stored(), "Draw these clouds as a thin 2D layer?");

    ORVEL_CATEGORY(Animation, 468, 496);
    ORVEL_PROPERTY(475, float, NoisePeriod, 1, Limits(0, 1e23f).ResetTo(0),
                   "Period (in daytime units, one day = one unit) over which noise changes");
    ORVEL_PROPERTY(482, const math::Vector3&, WindOffset, math::Vector3(0, 0, 0), Stored(),
                   "3D wind offset, in metres.");
    ORVEL_PROPERTY(489, bool, CacheNoise, false, OnChange(&Self::ChangedCacheNoise),
                   "Should noise function be cached in a buffer? Costs memory, allows faster calculation.");

    ORVEL_TRACKER(503, HumidityCallbackInterface, m_humidityTracker);
    ORVEL_SELECTORS(503);

    ORVEL_STATE_PROPERTY(506, float, Daytime, 0, Limits(0, 1).ResetTo(0),
                         "\\internal The noise interpolation variable for cloud densities.");

    CellularCloudNode() = default;

    /// The same cloud with the same light, in buffers of its own.
    CellularCloudNode(const CellularCloudNode& other);
    ~CellularCloudNode() override;

    /// These copy the properties of the grid and nothing else.
    explicit CellularCloudNode(const Node& other);
    CellularCloudNode& operator=(const CellularCloudNode& other);
    CellularCloudNode& operator=(const Node& other) override;
    Node* Clone() const override;

    static Node* Creator();
    void PrepareToDestroy() override;

    using MemoryUser::SetResourceInterface;
    using ProgressUser::SetResourceInterface;

    /// The definition record is the node's properties and then the grid's. The state record is Daytime.
    std::ostream& RecursiveStreamOut(std::ostream& stream, bool recurse) const override;
    std::istream& RecursiveStreamIn(std::istream& stream, bool recurse) override;
    std::ostream& RecursiveStateStreamOut(std::ostream& stream, bool recurse) const override;
    std::istream& RecursiveStateStreamIn(std::istream& stream, bool recurse) override;
    std::ostream& StreamOut(std::ostream& stream) const;
    std::istream& StreamIn(std::istream& stream);
    std::ostream& StateStreamOut(std::ostream& stream) const { return stream; }
    std::istream& StateStreamIn(std::istream& stream) { return stream; }

    /// Both records, and then what the grid saves.
    void SaveGrid(std::ostream& stream) const override;
    void LoadGrid(std::istream& stream) override;

    void ChildAdded(Node* node, Path& path) override;
    void ChildRemoved(Node* node, Path& path) override;
    void ChildModified(Node* node) override;

    unsigned GetMemoryUsage() const override;
    void Recalculate() override { NeedRegen(); }
    void ChangedGrid() override;
    void ChangedNoise() override;

    /// Divides by the multiplier of the first humidity callback among the node's descendants, if there is one.
    void MakeNoiseCache(unsigned z, unsigned y, unsigned word) override;

    /// Sets or clears a cell of the bottom layer. Generate clears them all.
    virtual void Seed(unsigned x, unsigned y, bool on);
    virtual void ChangedSeparateSecondaryLight();

    bool Generate() override;
    void StartMarching() override;
    int GetGenerationNumber() const override { return m_generationNumber; }
    bool NeedsRecalculation() const override { return m_recalculationPending; }
    bool NeedsRelight() const override { return m_relightPending; }
    void SetRecalculate(bool pending) override;
    void SetRelight(bool pending);

    /// Also moves the noise to the time of the day number and Daytime. When it is done, no rebuild is pending either.
    bool UpdatePartial(float fraction) override;

    int GetDayNumber() const override { return m_dayNumber; }
    void SetDayNumber(int days) override { m_dayNumber = days; }

    /// Null before the first Generate.
    math::NoiseInterface* GetNoiseInterface() { return m_timedNoise.get(); }

    void GetExtents(math::Vector3& minimum, math::Vector3& maximum) const override;
    const math::Vector3& GetOrigin() const override;
    const math::Vector3& GetInverseScales() const override;
    void GetGrid(unsigned& width, unsigned& length, unsigned& height) const override;
    void SetGrid(unsigned width, unsigned length, unsigned height) override;
    float GetFractalOffsetScale() const override;
    float GetFractalRepeatLength() const override;
    float GetCloudDensity(const math::Vector3& position) const override;
    float GetOpticalPathLength(const math::Vector3& start, const math::Vector3& direction) override;

    void SetLightDirection(const math::Vector3& directionToLight) override;
    const math::Vector3& GetLightDir() override { return m_lighting.direction; }
    bool ReLight(const math::Vector3& directionToLight) override;
    bool ReLight() override;
    bool ReLightPartial(float fraction) override;
    int GetRelightNumber() const override { return m_relightNumber; }
    float GetCoverage() const override { return m_coverage; }

    /// Before the first lighting there is full ambient light and no other.
    float GetLight(const math::Vector3& position) const override;
    float GetSecondaryLight(const math::Vector3& position) const override;
    void GetGridValues(float& density, float& light, float& ambient, float& secondary, int x, int y,
                       int z) const override;

    /// That of the nearest cell. East and north of the box it is 0; west and south of it, 1 and an error message.
    float GetAmbient(const math::Vector3& position) override;

    /// What GetGridValues gives for `count` cells from (x, y, z) eastwards, in a fraction of the time.
    /// @return false, with nothing read, unless the cells lie in a lit grid and no derived class can have other values
    bool GetGridRow(unsigned x, unsigned y, unsigned z, unsigned count, float* density, float* light, float* ambient,
                    float* secondary) const;

protected:
    /// Whole lines of cells, and caches of them, bypass the virtual functions for single cells. So they are used only
    /// while the node has its own noise and is of exactly one of this library's classes, each of which names itself.
    virtual const std::type_info& GetLibraryClass() const { return typeid(CellularCloudNode); }
    bool IsUnmodified() const { return typeid(*this) == GetLibraryClass() && m_noise && m_noise == m_timedNoise.get(); }
    bool IsNoiseCacheWatched() const override { return !IsUnmodified() || m_humidityTracker.GetTracked(); }

    /// The densities of a line inside the grid of an unmodified node.
    virtual void GetCloudLine(const CellLine& line, float* densities) const;

    /// All that those densities depend on. Without it they are not cached.
    virtual std::optional<DensityCache::Sources> GetDensitySources() const { return std::nullopt; }

    void NeedRegen();
    void NeedRelight();
    void NeedRender();
    void ChangedCloudPosition();
    void ChangedSec();

    /// Nothing depends on these changes.
    void ChangedCacheNoise() {}
    void MixNoiseFunction() {}
    void DaytimeChanged() {}

    /// The two halves of UpdatePartial.
    void UpdateNoiseTime();
    bool AdvancePendingWork(float fraction);

    /// The cell at a position, in the box of the last Generate. Coordinates are rounded towards zero.
    std::array<int, 3> GetCellAt(const math::Vector3& position) const;
    void GetCoordsFromPosition(const math::Vector3& position, unsigned& x, unsigned& y, unsigned& z) const;

    /// Where a ray leaves a box.
    static math::Vector3 ProjectToEdge(const math::Vector3& start, const math::Vector3& direction,
                                       const math::Vector3& minimum, const math::Vector3& maximum);
    float InternalCalcOpticalPathLength(const math::Vector3& start, const math::Vector3& direction);

    /// Places the light grid for a direction to the light.
    /// @param axis  receives the axis along which rays advance one cell at a step: 0 for x, 1 for y, 2 for z
    /// @param step  receives the way of the light per unit along that axis
    void CalcLightParameters(const math::Vector3& direction, unsigned& axis, math::Vector3& step);

    /// Marches ray (i, j) through a light grid, and returns the light in its last cell.
    /// @param separate        store direct light in `light` and secondary light in `second`, not a mix in `light`
    /// @param origin, extent  a corner of the grid and its signed size, in metres
    /// @param directShare     the weight of the direct light in the mix
    /// @param brightness      multiplies what is stored
    /// @param sizes           cells along the two axes that follow `axis`, and then along `axis`
    float DoQuicklightStep(unsigned i, unsigned j, unsigned char* light, unsigned char* second, bool separate,
                           const math::Vector3& step, const math::Vector3& origin, const math::Vector3& extent,
                           unsigned axis, float directShare, float brightness, const unsigned sizes[3]);

    /// Marches all rays. False if the grid is empty or the pass was cancelled.
    bool DoQuicklight(unsigned char*& light, unsigned char*& second, bool separate, const math::Vector3& step,
                      const math::Vector3& origin, const math::Vector3& extent, unsigned axis, float directShare,
                      float brightness, unsigned sizes[3]);

    /// The same without progress reports.
    bool CUDALight(unsigned char*& light, unsigned char*& second, bool separate, const math::Vector3& step,
                   const math::Vector3& origin, const math::Vector3& extent, unsigned axis, float directShare,
                   float brightness, unsigned sizes[3]);

    /// The cell of the light grid before a position, and the fractions of the way to the next on each axis.
    void GetGridCoordsAndInterps(int& i0, int& i1, int& i2, float& f0, float& f1, float& f2,
                                 const math::Vector3& position, const math::Vector3& step, unsigned axis,
                                 const unsigned sizes[3]) const;

    /// A light grid between its cells, 0 to 1.
    float InterpGridValues(int i0, int i1, int i2, float f0, float f1, float f2, const unsigned char* grid,
                           const unsigned sizes[3]) const;

    graph::meta::MemoryPtr<TimedNoise3D> m_timedNoise; ///< null before the first Generate

private:
    using ByteGrid = graph::meta::MemoryVector<unsigned char>;
    using Sizes = std::array<unsigned, 3>;

    struct Box
    {
        math::Vector3 minimum{0, 0, 0};
        math::Vector3 maximum{0, 0, 0};
        math::Vector3 size{0, 0, 0};
    };

    /// The light grids, and what they were laid out for. They are indexed by these sizes, never by the properties,
    /// which may have changed since.
    struct Lighting
    {
        math::Vector3 direction{0, 0, 1};
        unsigned axis = 0;
        math::Vector3 step{0, 0, 0};
        math::Vector3 origin{0, 0, 0};
        math::Vector3 extent{0, 0, 0};
        float belowHorizonFactor = 1;
        float secondExtinction = 0; ///< per metre

        Sizes sizes{};        ///< of `direct` and `secondary`, in the order of DoQuicklightStep
        Sizes ambientSizes{}; ///< along x, y and z
        ByteGrid direct;      ///< ray after ray, each from the light onwards
        ByteGrid secondary;   ///< empty unless SeparateSecondaryLight is on
        ByteGrid ambient;     ///< column after column, y fastest, each from the top down

        unsigned raysDone = 0; ///< by the lighting in parts
        float raySum = 0;      ///< of the light at the ends of the direct rays so far
    };

    /// The settings that reach the cloud only through a rebuild.
    using Shape = std::tuple<float, float, float, Sizes, unsigned, float>;

    struct Pass;
    struct Preset;

    graph::meta::MemoryInterface* GetMemory() { return MemoryUser::GetResourceInterface(); }
    graph::standardnodes::ShowProgressInterface* GetProgress() { return ProgressUser::GetResourceInterface(); }
    Mutex::Lock Lock() const { return Mutex::Lock(ThreadSafety ? &m_mutex : nullptr); }
    Sizes GetGridSizes() const { return {GridWidth, GridLength, GridHeight}; }

    void ApplyPreset(const Preset& preset);
    void Rebuild();
    void SetUpNoise();
    Shape GetShape() const;
    bool IsShapeStale() const;
    float GetCellSize() const;
    int GetCellAlong(unsigned axis, float position) const;
    float GetCellCentre(unsigned axis, int cell) const;

    void PrepareLighting(const math::Vector3& direction);
    Pass GetAmbientPass();
    Pass GetDirectPass();
    bool MarchPass(const Pass& pass, graph::standardnodes::ShowProgressInterface* progress);
    void MarchRays(const Pass& pass, unsigned first, unsigned end, float& sum);
    template <class Locate, class Density>
    void MarchRays(const Pass& pass, unsigned first, unsigned end, float& sum, Locate locate, Density density) const;
    void FinishLighting();
    float SampleLight(const ByteGrid& grid, const math::Vector3& position) const;
    template <unsigned East>
    void SampleLightRow(const CellLine& row, float* light, float* secondary) const;
    float GetAmbientOfCell(int x, int y, int z) const;

    float m_extinctionPerMetre = Extinction * math::KmPerMetre;
    float m_coverage = 0;
    int m_dayNumber = 0; ///< days before Daytime, which the noise's time counts
    int m_generationNumber = 0;
    int m_relightNumber = 0;
    bool m_relightPending = true;
    Box m_box;     ///< at the last rebuild; its corners also follow the position
    Shape m_shape; ///< at the last rebuild
    Lighting m_lighting;
    DensityCache m_densityCache; ///< empty unless a lighting is under way
    Mutex m_mutex;

    /// What GetOrigin and GetInverseScales last returned.
    mutable math::Vector3 m_origin{0, 0, 0};
    mutable math::Vector3 m_inverseScales{0, 0, 0};
};

} // namespace orvel::clouds
