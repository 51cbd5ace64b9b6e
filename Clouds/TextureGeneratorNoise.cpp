#include "Clouds/TexelFormat.h"
#include "Clouds/TextureGenerator.h"
#include "Math/Noise2D.h"
#include "Math/Noise3D.h"

#include <algorithm>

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

/// A point of the unit ball from three values between 0 and 1.
Vector3 ToVector(float lengthNoise, float azimuthNoise, float elevationNoise)
{
    const float length = 1 - (lengthNoise * lengthNoise) * (lengthNoise * lengthNoise);
    const float azimuth = math::TwoPi * azimuthNoise;
    const float elevation = std::asin(std::clamp(2 * elevationNoise - 1, -1.0f, 1.0f));
    const float level = std::cos(elevation);
    return length * Vector3(std::sin(azimuth) * level, std::cos(azimuth) * level, std::sin(elevation));
}

/// The mean over the octaves, weighted by their amplitudes.
/// @param sample  gives one of the three noises at the texel's coordinates times a scale
template <class Sample>
Vector3 SumOctaves(unsigned octaves, float persistence, Sample sample)
{
    Vector3 sum(0, 0, 0);
    float total = 0;
    float amplitude = 0.5f;
    float scale = 1;
    for (unsigned i = 0; i < octaves; ++i)
    {
        sum += amplitude * ToVector(sample(0, scale), sample(1, scale), sample(2, scale));
        total += amplitude;
        amplitude *= persistence;
        scale *= 2;
    }
    return sum / total;
}

float GetTexelCentre(unsigned index, unsigned size)
{
    return (static_cast<float>(index) + 0.5f) / static_cast<float>(size);
}

/// From -1..1 to 0..1.
Vector3 MapPlainly(const Vector3& v)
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

template <class Map>
void FillSquare(unsigned char* buffer, unsigned size, const Seeds& seeds, unsigned frequency, unsigned octaves,
                float persistence, Map map)
{
    const auto noises = MakeNoises<math::Noise2D>(seeds, frequency);
    const TexelFormat format = GetFormat();
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
        {
            const float u = GetTexelCentre(x, size);
            const float v = GetTexelCentre(y, size);
            const auto sample = [&](unsigned i, float scale) { return noises[i].PerlinNoise2D(v * scale, u * scale); };
            const Vector3 value = map(SumOctaves(octaves, persistence, sample));
            format.Write(buffer, y * size + x, value.x, value.y, value.z, 0);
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
    const TexelFormat format = GetFormat();
    for (unsigned texel = 0; texel < size * size * size; ++texel)
    {
        const float u = GetTexelCentre(texel % size, size);
        const float v = GetTexelCentre(texel / size % size, size);
        const float w = GetTexelCentre(texel / size / size, size);
        const auto sample = [&](unsigned i, float scale)
        { return noises[i].PerlinNoise3D(w * scale, v * scale, u * scale); };
        const Vector3 value = MapPlainly(SumOctaves(octaves, DefaultPersistence, sample));
        format.Write(buffer, texel, value.x, value.y, value.z, 0);
    }
}

} // namespace orvel::clouds::TextureGenerator
