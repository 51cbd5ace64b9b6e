#pragma once

#include "Math/NoiseInterface.h"
#include "Math/NoiseLattice.h"

namespace orvel::math
{

/// Fractal value noise on a square lattice, with cosine interpolation.
class ORVEL_API Noise2D : public NoiseInterface
{
public:
    /// @param memory  null for the heap
    explicit Noise2D(graph::meta::MemoryInterface* memory = nullptr) : m_lattice(memory) {}

    unsigned GetMemoryUsage() const override { return m_lattice.GetMemoryUsage(); }
    void Setup(unsigned frequency, int seed, int octaves, float persistence) override;
    float PerlinNoise2D(float x, float y) const override;
    void SetFilter(NoiseFilter* filter) override { m_octaves.filter = filter; }

    /// This noise has no third dimension and no cache.
    float PerlinNoise3D(int, int, int) const override { return 0; }
    float PerlinNoise3D(float, float, float) const override { return 0; }
    void SetCacheGrid(int, int, int) override {}
    virtual void SetCaching(bool) {}

    int GetNoiseFrequency() const { return static_cast<int>(m_frequency); }

    /// The noise at a lattice point of the finest octave, with no interpolation in the coarser ones.
    float PerlinNoise2D(int x, int y) const;

    /// Blends the lattice from its own values at t = 0 to the other's at t = 1, and takes the other's octave count.
    /// Where the frequencies differ it takes the other's frequency and lattice.
    void Mix(float t, const Noise2D& other);

private:
    float value_at(unsigned x, unsigned y) const { return m_lattice[y % m_frequency * m_frequency + x % m_frequency]; }

    /// One octave, at a position in lattice cells.
    float noise3(float positionX, float positionY) const;

    unsigned m_frequency = 0;
    NoiseLattice m_lattice;
    NoiseOctaves m_octaves;
};

} // namespace orvel::math
