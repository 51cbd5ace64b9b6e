/*
 * Evaluates noise from a cubic table of lattice values. Integer grid cells are first turned into
 * fractions of a period, then take the same path as float coordinates: scaled per octave,
 * interpolated, summed and normalised. Setup must come before any evaluation, and SetCacheGrid
 * before the integer form, because the grid sizes start at 0 and serve as divisors.
 */
#include "Math/Noise3D.h"

#include "Math/Elementary.h"

#include <algorithm>

namespace orvel::math
{

namespace
{

// Cell 16 of 64 gives 0.25.
float ShareOfGrid(int cell, unsigned cells)
{
    return static_cast<float>(cell) / static_cast<float>(cells);
}

} // namespace

void Noise3D::Setup(unsigned frequency, int seed, int octaves, float persistence)
{
    m_lattice.Fill(std::max(m_lattice.GetCount(), std::size_t{frequency} * frequency * frequency), seed);
    m_frequency = frequency;
    m_octaves.count = octaves;
    m_octaves.persistence = persistence;
    // Computed once here, so evaluations need not add up the amplitudes again.
    m_normaliser = m_octaves.TotalAmplitude();
}

float Noise3D::PerlinNoise3D(int x, int y, int z) const
{
    return PerlinNoise3D(ShareOfGrid(x, m_gridX), ShareOfGrid(y, m_gridY), ShareOfGrid(z, m_gridZ));
}

float Noise3D::PerlinNoise3D(float x, float y, float z) const
{
    const auto f = static_cast<float>(m_frequency);
    const auto octave = [&](float scale)
    {
        const float position[] = {f * x * scale, f * y * scale, f * z * scale};
        return noise3(position);
    };
    return m_octaves.Sum(octave) / m_normaliser;
}

void Noise3D::SetCacheGrid(int x, int y, int z)
{
    m_gridX = static_cast<unsigned>(x);
    m_gridY = static_cast<unsigned>(y);
    m_gridZ = static_cast<unsigned>(z);
    m_largestGrid = std::max({m_gridX, m_gridY, m_gridZ});
}

float Noise3D::noise3(const int point[3]) const
{
    return value_at(static_cast<unsigned>(point[0]), static_cast<unsigned>(point[1]), static_cast<unsigned>(point[2]));
}

float Noise3D::noise3(const float position[3]) const
{
    const LatticeCoordinate x(position[0]);
    const LatticeCoordinate y(position[1]);
    const LatticeCoordinate z(position[2]);
    // Eight lattice values become four rows, two layers and one result. The plain fraction is the
    // weight, with no cosine easing.
    const auto row = [&](unsigned j, unsigned k)
    { return Interpolate(value_at(x.point, j, k), value_at(x.point + 1, j, k), x.fraction); };
    const auto layer = [&](unsigned k) { return Interpolate(row(y.point, k), row(y.point + 1, k), y.fraction); };
    return Interpolate(layer(z.point), layer(z.point + 1), z.fraction);
}

} // namespace orvel::math
