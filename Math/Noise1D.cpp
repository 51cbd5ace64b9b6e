/*
 * Sums octaves of interpolated lattice values and divides by their total amplitude; Setup must
 * come first.
 */
#include "Math/Noise1D.h"

#include "Math/Elementary.h"

namespace orvel::math
{

void Noise1D::Setup(unsigned frequency, int seed, int octaves, float persistence)
{
    m_lattice.Fill(frequency, seed);
    m_frequency = frequency;
    m_octaves.count = octaves;
    m_octaves.persistence = persistence;
}

float Noise1D::PerlinNoise1D(float x) const
{
    const float position = static_cast<float>(m_frequency) * x;
    return m_octaves.Sum([&](float scale) { return noise1(position * scale); }) / m_octaves.TotalAmplitude();
}

float Noise1D::noise1(float position) const
{
    const LatticeCoordinate x(position);
    // value_at wraps its index, so the last cell blends back into lattice point 0.
    return Blend(value_at(x.point), value_at(x.point + 1), x.CosineWeight());
}

} // namespace orvel::math
