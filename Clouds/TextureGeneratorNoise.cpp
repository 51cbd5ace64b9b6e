#include "Clouds/GridMath.h"
#include "Clouds/TexelFormat.h"
#include "Clouds/TextureGenerator.h"
#include "Math/Noise2D.h"
#include "Math/Noise3D.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <tuple>
#include <vector>

namespace orvel::clouds::TextureGenerator
{

using math::Vector3;

namespace
{

/// Of the three noises that give a vector's length, azimuth and elevation.
using Seeds = std::array<int, 3>;
constexpr Seeds PlainSeeds = {36, 2346, 2};
constexpr Seeds CirrusSeeds = {136, 12346, 12};
constexpr Seeds VolumeSeeds = CirrusSeeds;
constexpr float DefaultPersistence = 0.5f;

template <class Noise>
std::array<Noise, 3> MakeNoises(const Seeds& seeds, unsigned frequency)
{
    std::array<Noise, 3> noises{Noise(), Noise(), Noise()};
    for (unsigned i = 0; i < 3; ++i)
        noises[i].Setup(std::max(frequency, 1u), seeds[i], 1, DefaultPersistence);
    return noises;
}

/// The sine and cosine of a share of a whole turn, from 0 to 1, to a thousandth of a byte's step. Unlike the library's
/// functions it has no branch and no call, so a loop can take four at a time.
inline std::pair<float, float> SineAndCosineOfTurn(float share)
{
    // Taylor's series for half the angle, counted from the half turn, and then the formulas for a double angle.
    const float a = math::Pi * (share - 0.5f);
    const float a2 = a * a;
    const float sine = a * (1 + a2 * (-1 / 6.f + a2 * (1 / 120.f + a2 * (-1 / 5040.f + a2 * (1 / 362880.f)))));
    const float cosine =
        1 + a2 * (-1 / 2.f + a2 * (1 / 24.f + a2 * (-1 / 720.f + a2 * (1 / 40320.f + a2 * (-1 / 3628800.f)))));
    return {-2 * sine * cosine, 2 * sine * sine - 1};
}

/// A point of the unit ball from three values between 0 and 1.
inline Vector3 ToVector(float lengthNoise, float azimuthNoise, float elevationNoise)
{
    const float length = 1 - (lengthNoise * lengthNoise) * (lengthNoise * lengthNoise);
    const auto [azimuthSine, azimuthCosine] = SineAndCosineOfTurn(azimuthNoise);
    const float elevationSine = 2 * elevationNoise - 1;
    const float elevationCosine = std::sqrt(std::max(0.0f, 1 - elevationSine * elevationSine));
    return length * Vector3(azimuthSine * elevationCosine, azimuthCosine * elevationCosine, elevationSine);
}

float GetTexelCentre(unsigned index, unsigned size)
{
    return (static_cast<float>(index) + 0.5f) / static_cast<float>(size);
}

/// From -1..1 to 0..1.
inline Vector3 MapPlainly(const Vector3& v)
{
    return {(v.x + 1) * 0.5f, (v.y + 1) * 0.5f, (v.z + 1) * 0.5f};
}

/// The same, but y is squeezed along an arc over x.
Vector3 MapAsCirrus(const Vector3& v)
{
    constexpr float Squeeze = 0.5f;
    constexpr float Radius = 2;

    const float across = 1 + v.x;
    const float arc = Squeeze * std::sqrt(std::max(0.0f, Radius * Radius - across * across)) / Radius;
    Vector3 mapped = MapPlainly(v);
    mapped.y = ((1 + v.y) * (1 - arc) + Squeeze - arc) * 0.5f;
    return mapped;
}

/// Three arrays of one length: the three noises, or the x, y and z of as many vectors.
using Planes = std::array<std::vector<float>, 3>;

Planes MakePlanes(std::size_t count)
{
    const std::vector<float> zeros(count);
    return {zeros, zeros, zeros};
}

/// One octave of a square texture, as far as it goes before it repeats. It interpolates as Noise2D does, but finds each
/// cosine weight once for its whole row and column.
class Octave
{
public:
    Octave(const std::array<math::Noise2D, 3>& noises, unsigned size, unsigned index)
        : m_noises(noises), m_frequency(static_cast<unsigned>(noises[0].GetNoiseFrequency())), m_line(m_frequency + 1)
    {
        // Each octave has half the period of the one before, for as long as that is a whole number of texels.
        const unsigned period = size / std::gcd(size, 1u << std::min(index, 31u));
        for (unsigned i = 0; i < period; ++i)
        {
            const float position = std::ldexp(GetTexelCentre(i, size), static_cast<int>(index));
            const math::LatticeCoordinate coordinate(static_cast<float>(m_frequency) * position);
            m_points.push_back(coordinate.point % m_frequency);
            m_weights.push_back(coordinate.CosineWeight());
        }
        m_row = MakePlanes(period);
    }

    /// Texels along each side.
    unsigned GetPeriod() const { return static_cast<unsigned>(m_points.size()); }

    /// The vectors of one row times the amplitude. They stay until the next call.
    Planes& MakeRow(unsigned y, float amplitude)
    {
        for (unsigned i = 0; i < 3; ++i)
            SampleRow(m_noises[i], y, m_row[i]);

        auto& [first, second, third] = m_row;
        for (std::size_t x = 0; x < first.size(); ++x)
        {
            const Vector3 vector = amplitude * ToVector(first[x], second[x], third[x]);
            std::tie(first[x], second[x], third[x]) = std::tie(vector.x, vector.y, vector.z);
        }
        return m_row;
    }

private:
    // The texture's rows run along the noise's y.
    void SampleRow(const math::Noise2D& noise, unsigned y, std::vector<float>& values)
    {
        const auto i = static_cast<int>(m_points[y]);
        for (int j = 0; j <= static_cast<int>(m_frequency); ++j)
            m_line[j] = Interpolate(noise.PerlinNoise2D(i, j), noise.PerlinNoise2D(i + 1, j), m_weights[y]);
        for (std::size_t x = 0; x < values.size(); ++x)
            values[x] = Interpolate(m_line[m_points[x]], m_line[m_points[x] + 1], m_weights[x]);
    }

    const std::array<math::Noise2D, 3>& m_noises;
    unsigned m_frequency;
    std::vector<unsigned> m_points; ///< for each row or column, the lattice point before it
    std::vector<float> m_weights;   ///< and the share of the next
    std::vector<float> m_line;      ///< one noise along a row, at the lattice points
    Planes m_row;
};

/// The sum of some octaves, over one period in each direction.
struct Tile
{
    /// Adds the tile, repeated, to a row of a coarser octave.
    void AddTo(Planes& row, unsigned y) const
    {
        for (unsigned i = 0; i < 3 && period != 0; ++i)
        {
            const float* sums = &planes[i][y % period * period];
            for (auto repeat = row[i].begin(); repeat != row[i].end(); repeat += period)
                std::transform(sums, sums + period, repeat, repeat, std::plus());
        }
    }

    unsigned period = 0;
    Planes planes;
};

/// Sums from the finest octave to the coarsest, so that each is computed over its own period alone.
template <class Map>
void FillSquare(unsigned char* buffer, unsigned size, const Seeds& seeds, unsigned frequency, unsigned octaves,
                float persistence, Map map)
{
    if (size == 0)
        return;

    const auto noises = MakeNoises<math::Noise2D>(seeds, frequency);
    const float total = math::NoiseOctaves{static_cast<int>(octaves), persistence}.TotalAmplitude();
    const auto share = [&](unsigned index) { return 0.5f * std::pow(persistence, static_cast<float>(index)) / total; };

    Tile finer;
    for (unsigned index = octaves; index-- > 1;)
    {
        Octave octave(noises, size, index);
        Tile sum{octave.GetPeriod(), MakePlanes(octave.GetPeriod() * octave.GetPeriod())};
        for (unsigned y = 0; y < sum.period; ++y)
        {
            Planes& row = octave.MakeRow(y, share(index));
            finer.AddTo(row, y);
            for (unsigned i = 0; i < 3; ++i)
                std::copy(row[i].begin(), row[i].end(), &sum.planes[i][y * sum.period]);
        }
        finer = std::move(sum);
    }

    Octave coarsest(noises, size, 0);
    const TexelFormat format = GetFormat();
    const std::vector<float> unused(size);
    for (unsigned y = 0; y < size; ++y)
    {
        Planes& row = coarsest.MakeRow(y, share(0));
        finer.AddTo(row, y);
        auto& [first, second, third] = row;
        for (std::size_t x = 0; x < size; ++x)
        {
            const Vector3 value = map({first[x], second[x], third[x]});
            std::tie(first[x], second[x], third[x]) = std::tie(value.x, value.y, value.z);
        }
        format.WriteRun(buffer, y * size, size, {first.data(), second.data(), third.data(), unused.data()});
    }
}

} // namespace

void Make2DNoiseTexture(unsigned char* buffer, unsigned size, unsigned frequency, unsigned octaves, float persistence)
{
    FillSquare(buffer, size, PlainSeeds, frequency, octaves, persistence, MapPlainly);
}

void Make2DCirrusNoiseTexture(unsigned char* buffer, unsigned size, unsigned frequency, unsigned octaves)
{
    FillSquare(buffer, size, CirrusSeeds, frequency, octaves, DefaultPersistence, MapAsCirrus);
}

void Make3DNoiseTexture(unsigned char* buffer, unsigned size, unsigned octaves)
{
    const auto noises = MakeNoises<math::Noise3D>(VolumeSeeds, size);
    const float total = math::NoiseOctaves{static_cast<int>(octaves), DefaultPersistence}.TotalAmplitude();
    const TexelFormat format = GetFormat();
    for (unsigned texel = 0; texel < size * size * size; ++texel)
    {
        const float u = GetTexelCentre(texel % size, size);
        const float v = GetTexelCentre(texel / size % size, size);
        const float w = GetTexelCentre(texel / size / size, size);
        Vector3 sum(0, 0, 0);
        float amplitude = 0.5f;
        float scale = 1;
        for (unsigned octave = 0; octave < octaves; ++octave, amplitude *= DefaultPersistence, scale *= 2)
        {
            const auto sample = [&](unsigned i) { return noises[i].PerlinNoise3D(w * scale, v * scale, u * scale); };
            sum += amplitude * ToVector(sample(0), sample(1), sample(2));
        }
        const Vector3 value = MapPlainly(sum / total);
        format.Write(buffer, texel, value.x, value.y, value.z, 0);
    }
}

} // namespace orvel::clouds::TextureGenerator
