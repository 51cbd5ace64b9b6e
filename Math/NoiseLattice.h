/// What the noises of one, two and three dimensions have in common.
#pragma once

#include "Graph/Meta/MemoryAllocator.h"
#include "Math/Constants.h"
#include "Math/NoiseFilter.h"
#include "Math/RandomNumberGenerator.h"
#include "Math/Truncate.h"

#include <cmath>

namespace orvel::math
{

/// A table of random values in [0, 1), with the generator that draws them. A copy has its own of both.
class ORVEL_API NoiseLattice
{
public:
    /// @param memory  the source of table and generator; null for the heap
    explicit NoiseLattice(graph::meta::MemoryInterface* memory);
    NoiseLattice(const NoiseLattice& other);
    NoiseLattice& operator=(const NoiseLattice& other);

    /// Makes the table hold the first `count` draws from the seed.
    void Fill(std::size_t count, int seed);

    std::size_t GetCount() const { return m_values.size(); }
    float operator[](std::size_t i) const { return m_values[i]; }
    float& operator[](std::size_t i) { return m_values[i]; }

    unsigned GetMemoryUsage() const;

private:
    graph::meta::MemoryVector<float> m_values;
    graph::meta::MemoryPtr<RandomNumberGenerator> m_generator;
};

/// A position along one axis of a lattice, split at the lattice point next to it on the side of zero.
struct LatticeCoordinate
{
    explicit LatticeCoordinate(float position)
        : point(static_cast<unsigned>(Truncate(position))), fraction(position - static_cast<float>(Truncate(position)))
    {
    }

    /// The share of the next point, eased so that the noise is level at both.
    float CosineWeight() const { return (1 - std::cos(fraction * Pi)) * 0.5f; }

    unsigned point; ///< negative points wrap by 2^32
    float fraction;
};

/// The octaves of a fractal sum. The first has amplitude 0.5.
struct NoiseOctaves
{
    float Filtered(float value) const { return filter ? filter->Filter(value) : value; }

    /// The sum of the amplitudes.
    float TotalAmplitude() const
    {
        return NoiseOctaves{count, persistence}.Sum([](float) { return 1.0f; });
    }

    /// Adds up the filtered octaves, each times its amplitude.
    /// @param octave  gives the noise at the position multiplied by its argument: 1, 2, 4 and so on
    template <class Octave>
    float Sum(Octave octave) const
    {
        float sum = 0;
        float amplitude = 0.5f;
        float scale = 1;
        for (int i = 0; i < count; ++i)
        {
            sum += Filtered(octave(scale)) * amplitude;
            amplitude *= persistence;
            scale *= 2;
        }
        return sum;
    }

    int count = 0;
    float persistence = 0;
    NoiseFilter* filter = nullptr; ///< not owned
};

} // namespace orvel::math
