#include "Clouds/TimedNoise3D.h"

#include <algorithm>

namespace orvel::clouds
{

using math::LatticeCoordinate;

namespace
{

float Blend(float from, float to, float fraction)
{
    return from * (1 - fraction) + to * fraction;
}

} // namespace

float TimedNoise3D::cvalue_at(int i, int j, int k, float t, int kmax) const
{
    // A grid without cells limits the frequency to 0, and then there is no lattice.
    if (k < 0 || k >= kmax || m_frequency == 0)
        return 0;
    const float phase = value_at(static_cast<unsigned>(i), static_cast<unsigned>(j), static_cast<unsigned>(k));
    return 0.5f + 0.5f * std::sin(math::TwoPi * (phase + t));
}

float TimedNoise3D::cnoise3(const float p[3], float t, int kmax) const
{
    const LatticeCoordinate x(p[0]), y(p[1]), z(p[2]);
    const auto point = [&](unsigned i, unsigned j, unsigned k)
    { return cvalue_at(static_cast<int>(i), static_cast<int>(j), static_cast<int>(k), t, kmax); };
    const auto edge = [&](unsigned i, unsigned j)
    { return Blend(point(i, j, z.point), point(i, j, z.point + 1), z.fraction); };
    const auto face = [&](unsigned i) { return Blend(edge(i, y.point), edge(i, y.point + 1), y.fraction); };
    return Blend(face(x.point), face(x.point + 1), x.fraction);
}

float TimedNoise3D::PerlinNoise3D(float x, float y, float z) const
{
    const auto f = static_cast<float>(m_frequency);
    const auto gridX = static_cast<float>(m_gridX);
    const float first[] = {f * x, f * y * static_cast<float>(m_gridY) / gridX,
                           f * z * static_cast<float>(m_gridZ) / gridX};
    const auto octave = [&](float scale)
    {
        const float position[] = {first[0] * scale, first[1] * scale, first[2] * scale};
        return cnoise3(position, m_time * scale, std::max(1, math::Truncate(m_initialGridHeight * scale + 0.5f)));
    };
    return m_octaves.Sum(octave) / m_normaliser;
}

} // namespace orvel::clouds
