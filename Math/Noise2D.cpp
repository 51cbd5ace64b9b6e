/*
 * Evaluates noise from one square table of values, which Setup fills and Mix blends or replaces.
 * The float form interpolates within each octave, while the integer form reads lattice points
 * directly and works from the finest octave to the coarsest, halving its coordinates on the way.
 */
#include "Math/Noise2D.h"

#include "Math/Elementary.h"

namespace orvel::math
{

void Noise2D::Setup(unsigned frequency, int seed, int octaves, float persistence)
{
    // Widened before multiplying, so that the product is computed in std::size_t.
    m_lattice.Fill(std::size_t{frequency} * frequency, seed);
    m_frequency = frequency;
    m_octaves.count = octaves;
    m_octaves.persistence = persistence;
}

float Noise2D::PerlinNoise2D(float x, float y) const
{
    const auto f = static_cast<float>(m_frequency);
    return m_octaves.Sum([&](float scale) { return noise3(f * x * scale, f * y * scale); }) /
           m_octaves.TotalAmplitude();
}

float Noise2D::PerlinNoise2D(int x, int y) const
{
    float sum = 0;
    float total = 0;
    // Starts with the finest octave's weight and grows by division, so persistence must not be 0.
    // With 0.5 and three octaves the weights are 0.125, 0.25 and 0.5.
    float amplitude = std::pow(m_octaves.persistence, static_cast<float>(m_octaves.count));
    for (int i = 0; i < m_octaves.count; ++i)
    {
        sum += m_octaves.Filtered(value_at(static_cast<unsigned>(x), static_cast<unsigned>(y))) * amplitude;
        total += amplitude;
        amplitude /= m_octaves.persistence;
        x /= 2;
        y /= 2;
    }
    return sum / total;
}

void Noise2D::Mix(float t, const Noise2D& other)
{
    m_octaves.count = other.m_octaves.count;
    if (m_frequency != other.m_frequency)
    {
        m_lattice = other.m_lattice;
        m_frequency = other.m_frequency;
    }
    for (std::size_t i = 0; i < m_lattice.GetCount(); ++i)
        m_lattice[i] = Blend(m_lattice[i], other.m_lattice[i], t);
}

float Noise2D::noise3(float positionX, float positionY) const
{
    const LatticeCoordinate x(positionX);
    const LatticeCoordinate y(positionY);
    const float weightX = x.CosineWeight();
    const float weightY = y.CosineWeight();
    const auto row = [&](unsigned j) { return Blend(value_at(x.point, j), value_at(x.point + 1, j), weightX); };
    return Blend(row(y.point), row(y.point + 1), weightY);
}

} // namespace orvel::math
