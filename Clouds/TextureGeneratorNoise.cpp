#include "Clouds/TexelFormat.h"
#include "Clouds/TextureGenerator.h"
#include "Math/Elementary.h"
#include "Math/Noise2D.h"
#include "Math/Noise3D.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace orvel::clouds::TextureGenerator
{

namespace
{

using Triple = std::array<float, 3>;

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

/// sin(2π turns), within 4e-6, for turns from -0.75 to 0.75. Unlike a library call it runs four values at a time.
inline float SineOfTurns(float turns)
{
    // The sine is symmetric about a quarter turn, and up to there five terms of its Taylor series are enough.
    const float angle = math::TwoPi * std::max(std::min(turns, 0.5f - turns), -0.5f - turns);
    const float square = angle * angle;
    return angle *
           (1 + square * (-1.0f / 6 + square * (1.0f / 120 + square * (-1.0f / 5040 + square * (1.0f / 362880)))));
}

/// A point of the unit ball from three values between 0 and 1: its length is 1 - s1^4, its azimuth 2π s2 and its
/// elevation asin(2 s3 - 1).
inline Triple ToVector(float s1, float s2, float s3)
{
    const float length = 1 - (s1 * s1) * (s1 * s1);
    const float elevationSine = 2 * s3 - 1;
    const float level = length * std::sqrt(std::max(0.0f, 1 - elevationSine * elevationSine));
    const float azimuthSine = SineOfTurns(0.5f - s2);
    const float azimuthCosine = SineOfTurns(0.25f - s2);
    return {level * azimuthSine, level * azimuthCosine, length * elevationSine};
}

/// The share of each octave in the sum.
std::vector<float> GetOctaveWeights(unsigned octaves, float persistence)
{
    const float total = math::NoiseOctaves{static_cast<int>(octaves), persistence}.TotalAmplitude();
    std::vector<float> weights;
    for (float amplitude = 0.5f; weights.size() < octaves; amplitude *= persistence)
        weights.push_back(amplitude / total);
    return weights;
}

float GetTexelCentre(unsigned index, unsigned size)
{
    return (static_cast<float>(index) + 0.5f) / static_cast<float>(size);
}

/// From -1..1 to 0..1.
float MapPlainly(float component)
{
    return (component + 1) * 0.5f;
}

/// The same for y, but squeezed along an arc over x.
float MapAsCirrus(float x, float y)
{
    constexpr float Squeeze = 0.5f;
    constexpr float Radius = 2;

    const float arc = Squeeze * std::sqrt(std::max(0.0f, Radius * Radius - (1 + x) * (1 + x))) / Radius;
    return ((1 + y) * (1 - arc) + Squeeze - arc) * 0.5f;
}

/// One array for each of three noises, or for each component of a vector.
using Rows = std::array<std::vector<float>, 3>;

Rows MakeRows(unsigned length)
{
    const std::vector<float> row(length);
    return {row, row, row};
}

/// One octave of a square texture. It repeats after `period` texels along both axes.
struct SquareOctave
{
    SquareOctave(unsigned size, unsigned frequency, unsigned octave, float octaveWeight)
        : weight(octaveWeight), period(size)
    {
        for (unsigned i = 0; i < octave && period % 2 == 0; ++i)
            period /= 2;
        for (unsigned i = 0; i < period; ++i)
        {
            const math::LatticeCoordinate at(
                std::ldexp(static_cast<float>(frequency) * GetTexelCentre(i, size), static_cast<int>(octave)));
            points.push_back(at.point % frequency);
            shares.push_back(at.CosineWeight());
            if (i == 0 || points[i] != points[i - 1])
                spanStarts.push_back(i);
        }
        spanStarts.push_back(period);
        sums = MakeRows(period);
    }

    float weight;
    unsigned period;

    /// For each row or column: the lattice point before it, and the share of the next point.
    std::vector<unsigned> points;
    std::vector<float> shares;
    std::vector<unsigned> spanStarts; ///< where `points` changes, and then its end

    Rows sums; ///< of this and all finer octaves, along the row in hand
};

/// Computes each octave of a square texture only over its own period, which makes a third more work than the first
/// octave alone. Each row of an octave is passed on to the rows of the next coarser one that repeat it, so one row of
/// each is all that is kept: whole tiles would cost more in fresh pages than in arithmetic.
class SquareNoise
{
public:
    SquareNoise(unsigned size, const Seeds& seeds, unsigned frequency, unsigned octaves, float persistence)
        : m_frequency(std::max(frequency, 1u)), m_samples(MakeRows(size))
    {
        // A noise of one octave, read at whole coordinates, gives its lattice.
        const auto noises = MakeNoises<math::Noise2D>(seeds, frequency);
        const auto side = static_cast<int>(m_frequency);
        for (unsigned i = 0; i < 3; ++i)
            for (int point = 0; point < side * side; ++point)
                m_lattices[i].push_back(noises[i].PerlinNoise2D(point / side, point % side));

        for (const float weight : GetOctaveWeights(octaves, persistence))
            m_octaves.emplace_back(size, m_frequency, static_cast<unsigned>(m_octaves.size()), weight);
    }

    /// Calls `take` with the number and the vectors of each row, in no particular order. Without octaves there is no
    /// noise, and every vector is 0.
    template <class Take>
    void ForEachRow(const Take& take)
    {
        if (m_octaves.empty())
            for (unsigned y = 0; y < m_samples[0].size(); ++y)
                take(y, m_samples);
        else
            for (unsigned y = 0; y < m_octaves.back().period; ++y)
                Descend(m_octaves.size() - 1, y, take);
    }

private:
    template <class Take>
    void Descend(std::size_t level, unsigned y, const Take& take)
    {
        SquareOctave& octave = m_octaves[level];
        SampleRow(octave, y);
        ComputeVectors(octave);
        if (level + 1 < m_octaves.size())
            AddFiner(octave, m_octaves[level + 1]);

        if (level == 0)
            take(y, octave.sums);
        else
            for (unsigned repeat = y; repeat < m_octaves[level - 1].period; repeat += octave.period)
                Descend(level - 1, repeat, take);
    }

    /// The three noises along a row, by the cosine interpolation of Noise2D.
    void SampleRow(const SquareOctave& octave, unsigned y)
    {
        const auto next = [&](unsigned point) { return point + 1 < m_frequency ? point + 1 : 0; };
        for (unsigned i = 0; i < 3; ++i)
        {
            const float* before = &m_lattices[i][octave.points[y] * m_frequency];
            const float* after = &m_lattices[i][next(octave.points[y]) * m_frequency];
            for (std::size_t span = 0; span + 1 < octave.spanStarts.size(); ++span)
            {
                const std::size_t first = octave.spanStarts[span], end = octave.spanStarts[span + 1];
                const unsigned point = octave.points[first];
                const float left = math::Blend(before[point], after[point], octave.shares[y]);
                const float right = math::Blend(before[next(point)], after[next(point)], octave.shares[y]);
                for (std::size_t x = first; x < end; ++x)
                    m_samples[i][x] = math::Blend(left, right, octave.shares[x]);
            }
        }
    }

    void ComputeVectors(SquareOctave& octave)
    {
        // In place, so that the compiler has few arrays to tell apart.
        auto& [first, second, third] = m_samples;
        for (std::size_t x = 0; x < octave.period; ++x)
        {
            const Triple vector = ToVector(first[x], second[x], third[x]);
            first[x] = vector[0];
            second[x] = vector[1];
            third[x] = vector[2];
        }
        for (unsigned i = 0; i < 3; ++i)
            std::transform(m_samples[i].begin(), m_samples[i].begin() + octave.period, octave.sums[i].begin(),
                           [weight = octave.weight](float value) { return weight * value; });
    }

    static void AddFiner(SquareOctave& octave, const SquareOctave& finer)
    {
        for (unsigned i = 0; i < 3; ++i)
            for (auto repeat = octave.sums[i].begin(); repeat != octave.sums[i].end(); repeat += finer.period)
                std::transform(finer.sums[i].begin(), finer.sums[i].end(), repeat, repeat, std::plus<>());
    }

    unsigned m_frequency;
    Rows m_lattices; ///< laid out like the texture, whose y is the noise's x
    Rows m_samples;
    std::vector<SquareOctave> m_octaves;
};

/// @param mapY  gives the second channel from the x and the y of a vector
template <class MapY>
void FillSquare(unsigned char* buffer, unsigned size, SquareNoise noise, MapY mapY)
{
    const TexelFormat format = GetFormat();
    Rows channels = MakeRows(size);
    const std::vector<float> none(size);
    const auto packRow = [&](unsigned y, const Rows& vectors)
    {
        const auto& [xs, ys, zs] = vectors;
        auto& [first, second, third] = channels;
        std::transform(xs.begin(), xs.end(), first.begin(), MapPlainly);
        std::transform(xs.begin(), xs.end(), ys.begin(), second.begin(), mapY);
        std::transform(zs.begin(), zs.end(), third.begin(), MapPlainly);
        format.WriteRun(buffer, std::size_t{y} * size, size, {first.data(), second.data(), third.data(), none.data()});
    };
    noise.ForEachRow(packRow);
}

} // namespace

void Make2DNoiseTexture(unsigned char* buffer, unsigned size, unsigned frequency, unsigned octaves, float persistence)
{
    FillSquare(buffer, size, {size, PlainSeeds, frequency, octaves, persistence},
               [](float, float y) { return MapPlainly(y); });
}

void Make2DCirrusNoiseTexture(unsigned char* buffer, unsigned size, unsigned frequency, unsigned octaves)
{
    FillSquare(buffer, size, {size, CirrusSeeds, frequency, octaves, DefaultPersistence}, MapAsCirrus);
}

void Make3DNoiseTexture(unsigned char* buffer, unsigned size, unsigned octaves)
{
    const auto noises = MakeNoises<math::Noise3D>(VolumeSeeds, size);
    const std::vector<float> weights = GetOctaveWeights(octaves, DefaultPersistence);
    const TexelFormat format = GetFormat();
    for (unsigned texel = 0; texel < size * size * size; ++texel)
    {
        const float u = GetTexelCentre(texel % size, size);
        const float v = GetTexelCentre(texel / size % size, size);
        const float w = GetTexelCentre(texel / size / size, size);
        Triple sum{};
        float scale = 1;
        for (const float weight : weights)
        {
            const auto sample = [&](unsigned i) { return noises[i].PerlinNoise3D(w * scale, v * scale, u * scale); };
            const Triple vector = ToVector(sample(0), sample(1), sample(2));
            for (unsigned i = 0; i < 3; ++i)
                sum[i] += weight * vector[i];
            scale *= 2;
        }
        format.Write(buffer, texel, MapPlainly(sum[0]), MapPlainly(sum[1]), MapPlainly(sum[2]), 0);
    }
}

} // namespace orvel::clouds::TextureGenerator
