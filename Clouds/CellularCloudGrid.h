#pragma once

#include "Clouds/CloudInterface.h"
#include "Graph/Meta/MemoryAllocator.h"
#include "Graph/StandardNodes/MemoryUsageInterface.h"
#include "Graph/StandardNodes/ShowProgressInterface.h"
#include "Math/NoiseInterface.h"
#include "Math/RandomNumberGenerator.h"

#include <array>
#include <cstdint>
#include <iosfwd>

namespace orvel::clouds
{

/// The grid of a cloud: its size, the settings of its generation, and one bit for each cell that says whether the cell
/// holds cloud. The setters round the sizes down to powers of two, and keep the noise no finer than the grid.
class ORVEL_API CellularCloudGrid : public graph::standardnodes::MemoryUsageInterface, public CloudInterface
{
public:
    ORVEL_REFLECTED(CellularCloudGrid, 94, 185);

    ORVEL_CATEGORY(Detail, 94, 122);
    ORVEL_PROPERTY(101, unsigned, GridLength, 0, Limits(8, 1024).OnChange(&Self::ChangedGrid),
                   "Y (North-South) axis grid size of volumetric texture");
    ORVEL_PROPERTY(108, unsigned, GridWidth, 0, Limits(8, 1024).OnChange(&Self::ChangedGrid),
                   "X (East-West) axis grid size of volumetric texture");
    ORVEL_PROPERTY(115, unsigned, GridHeight, 0, Limits(1, 64).OnChange(&Self::ChangedGrid),
                   "Z (Up-Down) axis grid size of volumetric texture");

    ORVEL_CATEGORY(Generation, 129, 185);
    ORVEL_PROPERTY(136, float, Humidity, 0.4f, Limits(0, 1).OnChange(&Self::NeedRecalculate),
                   "Humidity coefficient: more humid = more clouds");
    ORVEL_PROPERTY(143, unsigned, RandomSeed, 1, Limits(1, 1000).OnChange(&Self::NeedRecalculate),
                   "Integer random number seed for cloud generation");
    ORVEL_PROPERTY(150, bool, Wrap, true, OnChange(&Self::NeedRecalculate), "Wrap the cloud data horizontally");
    ORVEL_PROPERTY(157, unsigned, NoiseResolution, 32, Limits(4, 128).OnChange(&Self::ChangedNoise),
                   "Resolution of the 3D Perlin noise used to generate clouds");
    ORVEL_PROPERTY(164, unsigned, NoiseOctaves, 3, Limits(1, 12).OnChange(&Self::ChangedNoise),
                   "Number of octaves in the Perlin noise function");
    ORVEL_PROPERTY(171, bool, UseTbb, false, OnChange(&Self::ChangedTbb),
                   "Use Intel(R) Threading Building Blocks(TM).");
    ORVEL_PROPERTY(178, bool, ThreadSafety, false, OnChange(&Self::ChangedThreadSafety),
                   "Thread-safe, use this if calling the same cloud from multiple threads.");

    /// Makes an empty grid, and runs the noise cache over all its words.
    /// @param progress, memory, noise  may be null; a null noise keeps the one before, and none of them is owned
    /// @param length, width, height    replace the sizes as they are, unless 0 or, for the width, no multiple of 8
    void Init(graph::standardnodes::ShowProgressInterface* progress, graph::meta::MemoryInterface* memory,
              graph::meta::Node* node, math::NoiseInterface* noise, unsigned length, unsigned width, unsigned height);

    /// Gives the bits back to wherever they came from, whatever the argument.
    void DeallocateMemory(graph::meta::MemoryInterface*);

    unsigned GetMemoryUsage() const override;

    /// The density of a cell, 0 to 1, and 0 outside the grid. Only the signed form wraps.
    virtual float GetCloud(unsigned x, unsigned y, unsigned z) const;
    virtual float GetCloud(int x, int y, int z) const;

    /// The density between cells, in grid coordinates.
    virtual float InterpCloud(float x, float y, float z) const;

    /// Length, width and height as uint32, then the bits. A size that the grid cannot have fails the stream and changes
    /// nothing. Bits that the stream lacks are 0.
    virtual void SaveGrid(std::ostream& stream) const;
    virtual void LoadGrid(std::istream& stream);

    /// Told of every change that calls for a rebuild.
    virtual void Recalculate() = 0;

    virtual void ChangedGrid();
    virtual void ChangedTbb();
    virtual void ChangedThreadSafety();
    virtual void ChangedNoise();

    /// Fills the noise cache with 1 plus the noise of the 32 cells in one word of a row.
    virtual void MakeNoiseCache(unsigned z, unsigned y, unsigned word);

    /// All three give one bit for each value of the noise cache that lies below the threshold.
    virtual unsigned GetNoiseMask();
    virtual unsigned GetNoiseMask(unsigned);
    virtual unsigned GetExtinctionMask();

protected:
    static constexpr unsigned BitsPerWord = 32;

    void NeedRecalculate();
    void Recalc() { Recalculate(); }
    void LimitNoiseByGrid();

    /// 0 while there is no noise.
    float GetNoiseAtGrid(int z, int y, int x) const { return m_noise ? m_noise->PerlinNoise3D(x, y, z) : 0; }

    void GetIndexAndBit(unsigned x, unsigned y, unsigned z, unsigned& word, unsigned& bit) const;

    /// Sets or clears the bit of a cell. A cell outside the grid is ignored.
    void SetCloud(unsigned x, unsigned y, unsigned z, bool on = true);

    /// Whether anyone could tell if Init made the noise cache for the last word of each layer alone.
    virtual bool IsNoiseCacheWatched() const { return true; }

    bool HasCell(unsigned x, unsigned y, unsigned z) const { return x < GridWidth && y < GridLength && z < GridHeight; }

    math::NoiseInterface* m_noise = nullptr; ///< not owned
    bool m_recalculationPending = true;
    std::array<float, BitsPerWord> m_noiseCache{};
    math::RandomNumberGenerator m_generator;
    float m_threshold = Humidity; ///< the humidity of the cloud as it stands; Humidity is that of the next one

private:
    void RoundGridSizes();
    void MakeEmptyWords(graph::meta::MemoryInterface* memory);
    void SweepNoiseCache(unsigned z);

    graph::meta::MemoryVector<std::uint32_t> m_words; ///< x fastest; laid out for the sizes of the last Init or load
    unsigned m_rowStride = BitsPerWord;               ///< in bits
};

} // namespace orvel::clouds
