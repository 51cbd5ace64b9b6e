#pragma once

#include "Math/NoiseInterface.h"
#include "Math/NoiseLattice.h"

namespace orvel::math
{

/// Fractal value noise on a cubic lattice, with trilinear interpolation.
class ORVEL_API Noise3D : public NoiseInterface
{
public:
    /// @param memory  null for the heap
    explicit Noise3D(graph::meta::MemoryInterface* memory = nullptr) : m_lattice(memory) {}

    unsigned GetMemoryUsage() const override { return m_lattice.GetMemoryUsage(); }

    /// The table never shrinks: a lower frequency keeps the larger one.
    void Setup(unsigned frequency, int seed, int octaves, float persistence) override;

    /// Goes through the float form, so a derived class need only override that one.
    float PerlinNoise3D(int x, int y, int z) const override;

    float PerlinNoise3D(float x, float y, float z) const override;
    void SetCacheGrid(int x, int y, int z) override;
    void SetFilter(NoiseFilter* filter) override { m_octaves.filter = filter; }

    /// This noise has no two-dimensional form.
    float PerlinNoise2D(float, float) const override { return 0; }
    float PerlinNoise2D(int, int) const { return 0; }

    unsigned GetNoiseFrequency() const { return m_frequency; }

protected:
    /// The lattice value at a point; the lattice repeats.
    float value_at(unsigned x, unsigned y, unsigned z) const
    {
        return m_lattice[(z % m_frequency * m_frequency + y % m_frequency) * m_frequency + x % m_frequency];
    }
    float noise3(const int point[3]) const;

    /// One octave, at a position in lattice cells.
    float noise3(const float position[3]) const;

    unsigned m_frequency = 0;
    NoiseLattice m_lattice; ///< x fastest, then y, then z
    NoiseOctaves m_octaves;
    float m_normaliser = 0; ///< the octaves' total amplitude
    unsigned m_gridX = 0;
    unsigned m_gridY = 0;
    unsigned m_gridZ = 0;
    unsigned m_largestGrid = 0;
};

} // namespace orvel::math
