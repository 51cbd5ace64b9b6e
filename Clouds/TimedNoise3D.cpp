/*
 * Sums octaves of value noise whose lattice points swing as sines in time. Setup, and a changed
 * time or height, lead to Tabulate, which works out the lattice of each octave for the present
 * time; sampling then only blends table entries. PerlinNoise3D takes one position, while
 * SampleLine fills a line of grid cells through SampleOctave, one octave after another. Both cut a
 * level Plane out of a table and then a CrossSection out of that plane.
 */
#include "Clouds/TimedNoise3D.h"

#include <utility>

namespace orvel::clouds
{

using math::Blend;
using math::LatticeCoordinate;

namespace
{

/// The four upright edges of a lattice cell at one height, by x and then by y.
struct CrossSection
{
    /// @param edge  gives the value on the edge at a lattice point
    template <class Edge>
    CrossSection(unsigned i, unsigned j, Edge edge)
        : edges{{edge(i, j), edge(i, j + 1)}, {edge(i + 1, j), edge(i + 1, j + 1)}}
    {
    }

    float At(float x, float y) const
    {
        return Blend(Blend(edges[0][0], edges[0][1], y), Blend(edges[1][0], edges[1][1], y), x);
    }

    float edges[2][2];
};

/// A level plane through a tabulated lattice, between two of its layers. A null layer is all 0.
struct Plane
{
    float operator()(unsigned i, unsigned j) const
    {
        // The lattice is periodic: at a frequency of 4 the point after 3 is point 0, so the last
        // cell joins the first without a seam.
        const auto wrap = [&](unsigned index) { return index < frequency ? index : index % frequency; };
        const unsigned point = wrap(j) * frequency + wrap(i);
        return Blend(below ? below[point] : 0, above ? above[point] : 0, fraction);
    }

    // Both point into the values of an Octave, so a Plane must not outlive the next Tabulate.
    const float* below;
    const float* above;
    float fraction;
    unsigned frequency;
};

} // namespace

void TimedNoise3D::Setup(unsigned frequency, int seed, int octaves, float persistence)
{
    Noise3D::Setup(frequency, seed, octaves, persistence);
    Tabulate();
}

void TimedNoise3D::SetCacheGrid(int x, int y, int z)
{
    Noise3D::SetCacheGrid(x, y, z);
    ++m_revision;
}

void TimedNoise3D::SetFilter(math::NoiseFilter* filter)
{
    Noise3D::SetFilter(filter);
    // The filter acts on samples and not on the tables, so these can stay.
    ++m_revision;
}

void TimedNoise3D::SetTime(float time)
{
    // An unchanged time keeps both the tables and the revision.
    if (std::exchange(m_time, time) != time)
        Tabulate();
}

void TimedNoise3D::SetInitialGridHeight(float height)
{
    if (std::exchange(m_initialGridHeight, height) != height)
        Tabulate();
}

void TimedNoise3D::Tabulate()
{
    ++m_revision;
    m_tables.clear();
    const auto side = static_cast<int>(m_frequency);
    float scale = 1;
    for (int octave = 0; octave < m_octaves.count; ++octave, scale *= 2)
    {
        // A grid without cells limits the frequency to 0, and then there is no lattice.
        const int ceiling = side != 0 ? std::max(1, math::Truncate(m_initialGridHeight * scale + 0.5f)) : 0;
        // The phases repeat after as many layers as a side has points, so no more are stored. For
        // a side of 4 and a height of 2.5, the ceilings are 3, 5 and 10, and the stored layers 3,
        // 4 and 4.
        std::vector<float> values(m_frequency * m_frequency * static_cast<unsigned>(std::min(ceiling, side)));
        // The index is i + side * (j + side * k): for a side of 4, 27 means i = 3, j = 2, k = 1. A
        // side of 0 leaves no values, so nothing is divided by it.
        for (int point = 0; point < static_cast<int>(values.size()); ++point)
            values[point] = cvalue_at(point % side, point / side % side, point / side / side, m_time * scale, ceiling);
        // A frequency of at least 1 keeps the remainder in Plane defined for a side of 0; the
        // ceiling of 0 then makes its layers null.
        m_tables.push_back({std::max(m_frequency, 1u), static_cast<unsigned>(ceiling), std::move(values)});
    }
}

const float* TimedNoise3D::Octave::FindLayer(unsigned k) const
{
    // With a frequency of 4 and a ceiling of 10, layer 9 is stored layer 1, which starts at
    // values[16].
    return k < ceiling ? &values[k % frequency * frequency * frequency] : nullptr;
}

float TimedNoise3D::cvalue_at(int i, int j, int k, float t, int kmax) const
{
    if (k < 0 || k >= kmax)
        return 0;
    const float phase = value_at(static_cast<unsigned>(i), static_cast<unsigned>(j), static_cast<unsigned>(k));
    // Phase and time both count periods: phase 0 at time 0.25 gives 0.5 + 0.5 * sin(π / 2) = 1.
    return 0.5f + 0.5f * std::sin(math::TwoPi * (phase + t));
}

float TimedNoise3D::cnoise3(const float p[3], float t, int kmax) const
{
    const LatticeCoordinate x(p[0]), y(p[1]), z(p[2]);
    const auto point = [&](unsigned i, unsigned j, unsigned k)
    { return cvalue_at(static_cast<int>(i), static_cast<int>(j), static_cast<int>(k), t, kmax); };
    const auto edge = [&](unsigned i, unsigned j)
    { return Blend(point(i, j, z.point), point(i, j, z.point + 1), z.fraction); };
    return CrossSection(x.point, y.point, edge).At(x.fraction, y.fraction);
}

float TimedNoise3D::PerlinNoise3D(float x, float y, float z) const
{
    const auto f = static_cast<float>(m_frequency);
    const auto gridX = static_cast<float>(m_gridX);
    // At frequency 4 on a grid of 64 x 64 x 16 cells, z = 1 lies 4 * 16 / 64 = 1 lattice cell up.
    const float first[] = {f * x, f * y * static_cast<float>(m_gridY) / gridX,
                           f * z * static_cast<float>(m_gridZ) / gridX};
    auto next = m_tables.begin();
    const auto octave = [&](float scale)
    {
        // Relies on Sum calling this once for each octave, from the first upwards; otherwise scale
        // and table would not match.
        const Octave& table = *next++;
        const LatticeCoordinate i(first[0] * scale), j(first[1] * scale), k(first[2] * scale);
        const Plane plane{table.FindLayer(k.point), table.FindLayer(k.point + 1), k.fraction, table.frequency};
        return CrossSection(i.point, j.point, plane).At(i.fraction, j.fraction);
    };
    return m_octaves.Sum(octave) / m_normaliser;
}

void TimedNoise3D::SampleLine(const CellLine& line, float* values) const
{
    // Only powers of two make every position exact, and only then does an octave repeat to the last bit.
    if (!IsPowerOfTwo(m_gridX) || !IsPowerOfTwo(m_gridY) || !IsPowerOfTwo(m_gridZ))
    {
        for (unsigned n = 0; n < line.count; ++n)
        {
            const auto [x, y, z] = line.GetCell(n);
            // Named in full, so that an override in a derived class is not called.
            values[n] = TimedNoise3D::PerlinNoise3D(Share(x, m_gridX), Share(y, m_gridY), Share(z, m_gridZ));
        }
        return;
    }

    std::fill_n(values, line.count, 0.0f);
    std::vector<float> terms(line.count);
    float amplitude = 0.5f;
    for (unsigned octave = 0; octave < m_tables.size(); ++octave, amplitude *= m_octaves.persistence)
    {
        // Each octave repeats in half as many cells as the one before, along y as along x.
        CellLine period = line;
        // On a grid 64 cells wide, octave 2 needs 64 >> 2 = 16 cells. Once an octave repeats
        // within a single cell, one value serves the whole line. The cap is there because shifting
        // a 32-bit number by 32 or more is undefined.
        period.count = std::min(line.count, std::max(1u, m_gridX >> std::min(octave, 31u)));
        SampleOctave(octave, period, terms.data());
        if (math::NoiseFilter* filter = m_octaves.filter)
            for (unsigned n = 0; n < period.count; ++n)
                terms[n] = filter->Filter(terms[n]);

        for (unsigned first = 0; first < line.count; first += period.count)
            for (std::size_t n = 0, end = std::min(period.count, line.count - first); n < end; ++n)
                values[first + n] += terms[n] * amplitude;
    }
    std::for_each(values, values + line.count, [normaliser = m_normaliser](float& value) { value /= normaliser; });
}

void TimedNoise3D::SampleOctave(unsigned octave, const CellLine& line, float* values) const
{
    const Octave& table = m_tables[octave];
    const float pointsPerCell = std::ldexp(Share(m_frequency, m_gridX), static_cast<int>(octave));
    const auto locate = [&](unsigned cell) { return LatticeCoordinate(static_cast<float>(cell) * pointsPerCell); };
    const LatticeCoordinate k = locate(line.z);
    const Plane plane{table.FindLayer(k.point), table.FindLayer(k.point + 1), k.fraction, table.frequency};

    // One lattice cell at a time: within it only one fraction changes.
    for (unsigned n = 0; n < line.count;)
    {
        const auto [x, y, z] = line.GetCell(n);
        const LatticeCoordinate i = locate(x), j = locate(y);
        const CrossSection section(i.point, j.point, plane);
        float fraction = line.alongY ? j.fraction : i.fraction;
        // At frequency 4, 64 cells and octave 2 the step is 0.25: fractions 0, 0.25, 0.5 and 0.75
        // share a section, and 1 begins the next lattice cell. The body runs before the test, so n
        // moves on even where one step crosses a whole lattice cell.
        do
            values[n++] = line.alongY ? section.At(i.fraction, fraction) : section.At(fraction, j.fraction);
        while ((fraction += pointsPerCell) < 1 && n < line.count);
    }
}

} // namespace orvel::clouds
