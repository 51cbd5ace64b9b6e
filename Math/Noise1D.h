#pragma once

#include "Math/NoiseLattice.h"

namespace orvel::math
{

/// Fractal value noise along a line, with cosine interpolation. NoiseInterface describes the settings.
class ORVEL_API Noise1D
{
public:
    /// @param memory  null for the heap
    explicit Noise1D(graph::meta::MemoryInterface* memory = nullptr) : m_lattice(memory) {}
    virtual ~Noise1D() = default;

    virtual unsigned GetMemoryUsage() const { return m_lattice.GetMemoryUsage(); }

    void Setup(unsigned frequency, int seed, int octaves, float persistence);
    void SetFilter(NoiseFilter* filter) { m_octaves.filter = filter; }
    int GetNoiseFrequency() const { return static_cast<int>(m_frequency); }

    /// From 0 to 1, with period 1, for x of 0 and above. Only after Setup.
    float PerlinNoise1D(float x) const;

private:
    float value_at(unsigned x) const { return m_lattice[x % m_frequency]; }

    /// One octave, at a position in lattice cells.
    float noise1(float position) const;

    unsigned m_frequency = 0;
    NoiseLattice m_lattice;
    NoiseOctaves m_octaves;
};

} // namespace orvel::math
