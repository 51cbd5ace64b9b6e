#pragma once

#include "Clouds/GridMath.h"
#include "Math/Noise3D.h"

#include <vector>

namespace orvel::clouds
{

/// Value noise that changes smoothly with time, and fades out towards a ceiling instead of repeating upwards.
/// Each lattice point swings between 0 and 1; its random value is its phase.
class ORVEL_API TimedNoise3D : public math::Noise3D
{
public:
    /// @param memory  null for the heap
    explicit TimedNoise3D(graph::meta::MemoryInterface* memory = nullptr) : Noise3D(memory) {}

    void Setup(unsigned frequency, int seed, int octaves, float persistence) override;
    void SetCacheGrid(int x, int y, int z) override;
    void SetFilter(math::NoiseFilter* filter) override;

    /// In periods of the first octave. Each further octave swings twice as fast.
    void SetTime(float time);

    /// The ceiling, in lattice cells of the first octave. The lowest lattice layer is always below it.
    void SetInitialGridHeight(float height);

    /// Lattice cells are cubes when measured in cells of the cache grid, which must have been set.
    float PerlinNoise3D(float x, float y, float z) const override;
    using Noise3D::PerlinNoise3D;

    /// What this class's PerlinNoise3D gives for each cell of a line of the cache grid, in a fraction of the time.
    void SampleLine(const CellLine& line, float* values) const;

    /// Changes whenever a setting does.
    unsigned GetRevision() const { return m_revision; }

protected:
    /// A lattice point at time t; 0 outside the layers from 0 up to, but not including, kmax.
    float cvalue_at(int i, int j, int k, float t, int kmax) const;

    /// One octave, at a position in lattice cells.
    float cnoise3(const float p[3], float t, int kmax) const;

private:
    /// The lattice of one octave at the present time, so that a sine is taken once for each point.
    struct Octave
    {
        /// Null at and above the ceiling.
        const float* FindLayer(unsigned k) const;

        unsigned frequency;
        unsigned ceiling;
        std::vector<float> values; ///< of the layers below the ceiling, as far as they differ
    };

    void Tabulate();
    void SampleOctave(unsigned octave, const CellLine& line, float* values) const;

    float m_time = 0;
    float m_initialGridHeight = 0;
    std::vector<Octave> m_tables;
    unsigned m_revision = 0;
};

} // namespace orvel::clouds
