// Paints every picture that Brumelo ships. Run it from the repository's root.
// The numbers were chosen by eye, in the drawn sky.
#include "Math/Constants.h"
#include "Math/Elementary.h"
#include "Tools/MakeTextures/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace
{

using orvel::math::Interpolate;
using orvel::math::Pi;

float SmoothStep(float from, float to, float x)
{
    const float t = std::clamp((x - from) / (to - from), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

float Gaussian(float x, float width)
{
    return std::exp(-x * x / (width * width));
}

Colour Grey(float value)
{
    return {value, value, value};
}

/// From 0 to 1, and the same with every standard library, which the standard's distributions are not.
float Uniform(std::mt19937& random)
{
    return static_cast<float>(random() >> 8) / (1 << 24);
}

/// Fractal gradient noise, roughly from -1 to 1, that repeats with a period of 1 in u and v.
class TilingNoise
{
public:
    TilingNoise(unsigned seed, int cellsU, int cellsV, int octaves, float persistence = 0.5f)
        : m_cellsU(cellsU), m_cellsV(cellsV), m_octaves(octaves), m_persistence(persistence)
    {
        std::mt19937 random(seed);
        for (int i = 0; i < LatticeSize * LatticeSize; ++i)
        {
            const float angle = 2 * Pi * Uniform(random);
            m_gradients.push_back({std::cos(angle), std::sin(angle)});
        }
    }

    float operator()(float u, float v) const
    {
        float sum = 0;
        float amplitude = 1.5f;
        for (int octave = 0; octave < m_octaves; ++octave, amplitude *= m_persistence)
        {
            // Each octave is shifted, or all of them would be 0 on the coarsest lattice.
            const float shift = 0.37f * octave;
            sum += amplitude * Octave(u + shift, v + shift, m_cellsU << octave, m_cellsV << octave);
        }
        return sum;
    }

private:
    static constexpr int LatticeSize = 256;

    float Octave(float u, float v, int cellsU, int cellsV) const
    {
        const float x = (u - std::floor(u)) * cellsU;
        const float y = (v - std::floor(v)) * cellsV;
        const int i = static_cast<int>(x);
        const int j = static_cast<int>(y);
        const auto slope = [&](int ci, int cj)
        {
            const auto [gx, gy] = m_gradients[cj % cellsV % LatticeSize * LatticeSize + ci % cellsU % LatticeSize];
            return gx * (x - ci) + gy * (y - cj);
        };
        const float across = SmoothStep(0, 1, x - i);
        return Interpolate(Interpolate(slope(i, j), slope(i + 1, j), across),
                           Interpolate(slope(i, j + 1), slope(i + 1, j + 1), across), SmoothStep(0, 1, y - j));
    }

    int m_cellsU, m_cellsV, m_octaves;
    float m_persistence;
    std::vector<std::pair<float, float>> m_gradients;
};

/// Drops blurred by their fall, on black. The rain shader shows what exceeds one minus the intensity, so most are
/// faint: drizzle shows the few bright ones and a downpour all.
Picture Rain(int width, int height, int drops, float longestStreak)
{
    Picture picture(width, height);
    std::mt19937 random(1);
    for (int drop = 0; drop < drops; ++drop)
    {
        const float x = Uniform(random) * width;
        const float y = Uniform(random) * height;
        const float size = std::pow(Uniform(random), 2.5f);
        const float halfLength = 0.5f * longestStreak * Interpolate(0.4f, 1, size);
        const float halfWidth = Interpolate(0.5f, 0.7f, size);
        const float brightness = Interpolate(0.12f, 0.6f, size);

        for (int j = std::lround(y - halfLength); j <= y + halfLength; ++j)
            for (int i = std::lround(x - 2); i <= x + 2; ++i)
            {
                const float streak = Gaussian(i - x, halfWidth) * SmoothStep(halfLength, 0, std::abs(j - y));
                Colour& pixel = picture.At(i, j);
                pixel = Grey(pixel.r + brightness * streak);
            }
    }
    return picture;
}

/// Tufts of ice crystals, combed out into fibres by a meandering wind: a line integral convolution
/// (Cabral and Leedom, 1993). One tile covers 30 km of sky.
Picture Cirrus()
{
    constexpr int Steps = 56;
    constexpr float StepLength = 0.0028f;
    const TilingNoise meander(2, 2, 3, 3, 0.42f), fibres(3, 14, 22, 5, 0.78f), tufts(4, 3, 6, 4, 0.55f);

    const auto shade = [&](float u, float v)
    {
        float sum = 0, weights = 0;
        for (int step = 0; step < Steps; ++step)
        {
            const float weight = SmoothStep(Steps, 0, step) * SmoothStep(-1, 6, step);
            sum += weight * (fibres(u, v) + 0.9f * tufts(u, v));
            weights += weight;

            const float heading = 0.35f + 0.9f * meander(u, v);
            u += StepLength * std::cos(heading);
            v += StepLength * std::sin(heading);
        }
        return Grey(std::pow(SmoothStep(-1.0f, 1.4f, sum / weights), 1.4f));
    };
    return Picture::Shade(512, shade);
}

/// The glare round the sun: a core, a warm halo and fine rays. It is added to the sky, so it ends in black.
Picture SunFlare()
{
    const TilingNoise spokes(5, 14, 1, 3, 0.7f);
    std::mt19937 random(5);

    const auto shade = [&](float u, float v)
    {
        const float radius = 2 * std::hypot(u - 0.5f, v - 0.5f);
        const float turn = std::atan2(v - 0.5f, u - 0.5f) / (2 * Pi);
        const float core = Gaussian(radius, 0.07f);
        const float halo = 0.3f / (1 + std::pow(radius / 0.09f, 2.0f));
        const float rays = 0.13f * SmoothStep(0, 1.2f, spokes(turn, 0.3f)) * std::exp(-3.5f * radius);
        const float glare = (halo + rays) * SmoothStep(0.98f, 0.35f, radius);

        // The sun is so bright that one step of a byte would show as a ring.
        const float white = core + (Uniform(random) - 0.5f) / 256;
        return Colour{white + glare, white + 0.92f * glare, white + 0.78f * glare};
    };
    return Picture::Shade(256, shade);
}

/// A moon for the examples: highlands, dark seas and bright-rimmed craters on a disc. It is as dark as rock, since
/// the planet shader lights it with the sun.
Picture Moon()
{
    struct Crater
    {
        float x, y, z, radius;
    };
    std::vector<Crater> craters;
    std::mt19937 random(6);
    for (int i = 0; i < 260; ++i)
    {
        const float z = Uniform(random), angle = 2 * Pi * Uniform(random), ring = std::sqrt(1 - z * z);
        const float radius = Interpolate(0.015f, 0.1f, std::pow(Uniform(random), 5.0f));
        craters.push_back({ring * std::cos(angle), ring * std::sin(angle), z, radius});
    }
    const TilingNoise seas(7, 3, 3, 6, 0.52f), dust(8, 16, 16, 4, 0.7f);

    const auto shade = [&](float u, float v)
    {
        const float x = 2 * u - 1, y = 2 * v - 1, radius = std::hypot(x, y);
        const float z = std::sqrt(std::max(1 - radius * radius, 0.0f));

        // A stereographic map, so that the pattern is foreshortened towards the limb.
        const float mapU = 0.45f * x / (1 + z) + 0.5f, mapV = 0.45f * y / (1 + z) + 0.5f;
        float albedo =
            Interpolate(0.15f, 0.34f, SmoothStep(-0.35f, 0.2f, seas(mapU, mapV))) * (1 + 0.12f * dust(mapU, mapV));
        for (const Crater& crater : craters)
        {
            const float distance = std::hypot(x - crater.x, y - crater.y, z - crater.z) / crater.radius;
            albedo *= 1 + 0.2f * Gaussian(distance - 1, 0.35f) - 0.16f * Gaussian(distance, 0.7f);
        }
        return Colour{albedo, 0.98f * albedo, 0.95f * albedo, SmoothStep(0.995f, 0.975f, radius)};
    };
    return Picture::Shade(256, shade);
}

} // namespace

int main()
{
    const std::pair<const char*, Picture> pictures[] = {
        // The rain cone stretches its texture more than twenty times as tall as wide.
        {"Media/Textures/Rain.jpg", Rain(256, 1024, 2200, 16)},
        {"Media/Textures/RainStrip.jpg", Rain(2048, 256, 2600, 60)},
        {"Media/Textures/Cirrus.jpg", Cirrus()},
        {"Media/Textures/SunFlare.dds", SunFlare()},
        {"Examples/Moon.png", Moon()},
    };
    for (const auto& [path, picture] : pictures)
        if (!picture.Write(path))
        {
            std::perror(path);
            return 1;
        }
}
