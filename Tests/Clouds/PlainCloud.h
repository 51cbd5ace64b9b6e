/// An oracle for the cloud model: every formula spelled out, with no cache and no code of the library's.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace test
{

constexpr float PlainPi = 3.14159265f;
using Triple = std::array<float, 3>;

/// Uniform draws from the standard library's minimal standard generator.
class PlainRandom
{
public:
    explicit PlainRandom(unsigned seed) : m_engine(seed) {}

    float operator()(double low = 0, double high = 1)
    {
        // The engine yields 1 to 2^31 - 2, so taking off 1 lets the range start at exactly low.
        // Near the top, rounding to float can reach high itself.
        return static_cast<float>(low + static_cast<float>((m_engine() - 1) * 0x1p-31) * (high - low));
    }

    std::vector<float> Draw(std::size_t count)
    {
        std::vector<float> values(count);
        // std::generate takes its generator by value. Without std::ref a copy would advance, and
        // the next Draw would repeat the same numbers.
        std::generate(values.begin(), values.end(), std::ref(*this));
        return values;
    }

private:
    std::minstd_rand m_engine;
};

/// Linear interpolation between the eight corners of a cell. `corner` takes three offsets, each 0 or 1.
template <class Corner>
double Trilinear(const Triple& fraction, Corner corner)
{
    double sum = 0;
    // The bits of c pick the corner: 5 is binary 101, so corner (1, 0, 1) is weighted f0 * (1 -
    // f1) * f2. The eight weights add up to 1.
    for (int c = 0; c < 8; ++c)
    {
        double weight = 1;
        for (int axis = 0; axis < 3; ++axis)
            weight *= c >> axis & 1 ? fraction[axis] : 1.0 - fraction[axis];
        sum += weight * corner(c & 1, c >> 1 & 1, c >> 2);
    }
    return sum;
}

// Bends noise along a circular arc, for x from 0 to 1. At 0.5 the root is 0.866 and the result
// 0.5; 1 gives 1, and anything below about 0.32 gives 0.
inline float PlainCircle(float x)
{
    return std::clamp((std::sqrt(1 - (1 - x) * (1 - x)) - 0.866f) * 3.7313433f + 0.5f, 0.0f, 1.0f);
}

/// A small version of the weather's volumetric cloud, centred on the origin.
struct CloudSettings
{
    std::array<int, 3> grid{32, 32, 8};
    Triple size{60000, 60000, 12000};
    float baseZ = 3300;
    bool wrap = true;
    unsigned seed = 1;
    // Lattice points per side in the first octave. Later octaves double the frequency but reuse
    // the same phases.
    int resolution = 4;
    int octaves = 3;
    float persistence = 0.55f;
    // Counted in periods of the noise, so whole numbers give the same cloud again.
    float time = 0;
    float humidity = 0.5f;
    // Width of the noise band over which density climbs from 0 to 1. It is a divisor and must stay
    // above 0.
    float diffusivity = 0.01f;
    // Per kilometre, while lengths are in metres.
    float extinction = 1.4f;
    float selfShadowScale = 0.001f;
    float lightExtend = 0.5f;
    float opticalDensity = 2.1f;
    bool separate = true;
    float lightResponse = 0.75f;
    float secondaryResponse = 0.25f;
    Triple light{0.48f, 0.6f, 0.64f}; ///< a unit vector, taken without a minimum elevation
    std::function<float(float)> filter = PlainCircle;
    // Takes the cell's position as fractions of the grid, from 0 to just below 1.
    std::function<float(float, float, float)> multiplier = [](float, float, float) { return 1.0f; };
};

// Does all its work in the constructor, where the order matters: densities first, since both
// marches read them, and the placing of the light grid before the direct march. The queries
// afterwards just read the results.
class PlainCloud
{
public:
    explicit PlainCloud(const CloudSettings& settings)
        : s(settings), m_minimum{-s.size[0] / 2, -s.size[1] / 2, s.baseZ}, m_maximum{s.size[0] / 2, s.size[1] / 2,
                                                                                     s.baseZ + s.size[2]}
    {
        const std::vector<float> phases = PlainRandom(s.seed).Draw(s.resolution * s.resolution * s.resolution);
        for (int z = 0; z < s.grid[2]; ++z)
            for (int y = 0; y < s.grid[1]; ++y)
                for (int x = 0; x < s.grid[0]; ++x)
                    m_densities.push_back(ComputeDensity(phases, x, y, z));

        m_ambient = {2, {0, 0, -1}, {m_minimum[0], m_minimum[1], m_maximum[2]}, s.size};
        // A share of 0.5 at brightness 2 makes ambient light the sum of both transmissions, capped
        // at 1, so a thin cover above leaves it at full strength.
        March(m_ambient, false, 0.5f, 2);
        PlaceLightGrid();
        // A light from below the horizon is dimmed by humidity: 0.5 gives exp(-3), about 0.05.
        const float brightness = s.light[2] < 0 && s.grid[2] > 2 ? std::exp(-6 * s.humidity) : 1;
        m_coverage =
            1 - March(m_direct, s.separate, s.lightResponse / (s.lightResponse + s.secondaryResponse), brightness);
    }

    double GetCoverage() const { return m_coverage; }

    float GetDensity(int x, int y, int z) const
    {
        const auto [w, l, h] = s.grid;
        if (s.wrap)
            x = Modulo(x, w), y = Modulo(y, l);
        // Height never wraps, so above and below the grid there is no cloud.
        return x < 0 || y < 0 || z < 0 || x >= w || y >= l || z >= h ? 0 : m_densities[x + w * (y + l * z)];
    }

    /// Direct light, secondary light, density and ambient light: the bytes of a texel in the default layout.
    std::array<double, 4> GetCell(int x, int y, int z) const
    {
        const int cell[] = {x, y, z};
        Triple p;
        for (int e = 0; e < 3; ++e)
            p[e] = m_minimum[e] + s.size[e] * ((cell[e] + 0.5f) / s.grid[e]);
        // Ambient rays run down the cell columns, so their bytes need no interpolation but count
        // from the top: in 8 layers, column 0 keeps layer 7 in byte 0 and layer 0 in byte 7.
        return {Sample(m_direct.light, p), s.separate ? Sample(m_direct.second, p) : 0, GetDensity(x, y, z),
                m_ambient.light[(s.grid[1] * x + y + 1) * s.grid[2] - 1 - z] / 255.0};
    }

    std::vector<std::uint8_t> PackVolume() const
    {
        std::vector<std::uint8_t> bytes;
        for (int z = 0; z < s.grid[2]; ++z)
            for (int y = 0; y < s.grid[1]; ++y)
                for (int x = 0; x < s.grid[0]; ++x)
                    for (const double value : GetCell(x, y, z))
                        bytes.push_back(ToByte(value));
        return bytes;
    }

    std::vector<std::uint8_t> PackLayer() const
    {
        // Optical depth of one full layer. A height of 1200 in two layers gives 2.1 * 1.2 / 2 =
        // 1.26.
        const double depth = s.opticalDensity * s.size[2] / 1000 / s.grid[2];
        std::vector<std::uint8_t> bytes;
        for (int y = 0; y < s.grid[1]; ++y)
            for (int x = 0; x < s.grid[0]; ++x)
            {
                std::array<double, 4> sums{};
                for (int z = 0; z < s.grid[2]; ++z)
                {
                    const auto cell = GetCell(x, y, z);
                    for (int c = 0; c < 4; ++c)
                        sums[c] += cell[c] * (c == 2 ? depth : std::exp(-depth * z));
                }
                // Turns depth into opacity: two full layers of 1.26 give 1 - exp(-2.52) = 0.92.
                sums[2] = 1 - std::exp(-sums[2]);
                for (const double value : sums)
                    bytes.push_back(ToByte(value));
            }
        return bytes;
    }

private:
    // Rays that advance by one cell along axis per step. The bytes of a ray lie together, starting
    // at the lit side, and an extent may be negative to show which way the cells count.
    struct LightGrid
    {
        int axis;
        Triple step, origin, extent;
        std::vector<std::uint8_t> light{}, second{};
    };

    static int Modulo(int i, int n) { return (i % n + n) % n; }
    // Cuts instead of rounding. The small addend keeps a value such as n / 255.0 from slipping
    // down to n - 1.
    static std::uint8_t ToByte(double value) { return static_cast<std::uint8_t>(255 * std::min(1.0, value) + 1e-9); }

    float ComputeDensity(const std::vector<float>& phases, int x, int y, int z) const
    {
        const auto [w, l, h] = s.grid;
        // Grids with more than two layers have a clear bottom and top.
        if (h > 2 && (z == 0 || z == h - 1))
            return 0;

        const int f = s.resolution;
        double sum = 0, total = 0;
        for (int octave = 0; octave < s.octaves; ++octave)
        {
            const float scale = static_cast<float>(f << octave) / w;
            // Lattice points from this height up count as 0, which thins the noise towards the
            // top. For 8 layers at 4 / 32 per cell, 8 * 0.125 + 0.5 cuts to 1.
            const int ceiling = std::max(1, static_cast<int>(h * scale + 0.5f));
            const int i = static_cast<int>(x * scale), j = static_cast<int>(y * scale), k = static_cast<int>(z * scale);
            const auto corner = [&](int di, int dj, int dk)
            {
                const float phase = phases[((k + dk) % f * f + (j + dj) % f) * f + (i + di) % f];
                return k + dk >= ceiling ? 0 : 0.5 + 0.5 * std::sin(2 * PlainPi * (phase + s.time * (1 << octave)));
            };
            const double amplitude = std::pow(s.persistence, octave);
            const double value = Trilinear({x * scale - i, y * scale - j, z * scale - k}, corner);
            sum += amplitude * s.filter(static_cast<float>(value));
            total += amplitude;
        }
        const double m = s.multiplier(1.0f * x / w, 1.0f * y / l, 1.0f * z / h);
        // The multiplier scales the noise and also lowers the threshold. At humidity 0.5 the band
        // starts at 0.5 for m = 1, and at 0.3 for m = 1.2.
        return static_cast<float>(std::clamp((m * sum / total - (2 - s.humidity - m)) / s.diffusivity, 0.0, 1.0));
    }

    void PlaceLightGrid()
    {
        const Triple& v = s.light;
        // Steep light marches along z, and flatter light along the larger of x and y. For a unit
        // vector the chosen component is therefore never 0, and the divisions below hold.
        const int a = std::abs(v[2]) > 0.2f ? 2 : std::abs(v[0]) < std::abs(v[1]);
        const Triple step{-v[0] / std::abs(v[a]), -v[1] / std::abs(v[a]), -v[2] / std::abs(v[a])};
        Triple o = m_minimum, q = s.size;
        if (step[a] < 0)
            o[a] = m_maximum[a], q[a] = -q[a];
        if (a != 2)
        {
            // Flat rays cover the space from height 0 to the cloud top, 15300 by default.
            if (s.grid[2] > 2)
                q[2] += o[2], o[2] = 0;
            // The grid starts earlier, towards the light, and is widened and shifted by the
            // sideways drift over that lead. The extent along the axis grows last because the
            // drift is worked out from its old value.
            o[a] -= q[a] * s.lightExtend;
            for (const int e : {(a + 1) % 3, (a + 2) % 3})
            {
                q[e] += 2 * std::abs(q[a] * s.lightExtend * step[e]);
                o[e] -= std::abs(q[a] * s.lightExtend) * step[e];
            }
            q[a] *= 1 + s.lightExtend;
        }
        for (const int e : {(a + 2) % 3, (a + 1) % 3})
            if (step[e] > 0)
                o[e] = m_maximum[e], q[e] = -q[e];
        m_direct = {a, step, o, q};
    }

    /// Returns the mean light at the ends of the rays.
    double March(LightGrid& g, bool separate, float share, float brightness) const
    {
        const int a = g.axis, e1 = (a + 1) % 3, e2 = (a + 2) % 3;
        const double extinction = s.extinction / 1000;
        double sum = 0;
        for (int ray = 0; ray < s.grid[e1] * s.grid[e2]; ++ray)
        {
            Triple d, p;
            for (int e = 0; e < 3; ++e)
                d[e] = std::abs(g.extent[a]) * g.step[e] / s.grid[a], p[e] = g.origin[e] + d[e] / 2;
            // Ray numbers run fastest along e2. Sample relies on this order.
            p[e1] += (ray / s.grid[e2] + 0.5f) / s.grid[e1] * g.extent[e1];
            p[e2] += (ray % s.grid[e2] + 0.5f) / s.grid[e2] * g.extent[e2];

            const double length = std::hypot(d[0], d[1], d[2]);
            double depth = 0, last = 1;
            for (int t = 0; t < s.grid[a]; ++t)
            {
                const auto cell = [&](int e)
                { return static_cast<int>((p[e] - m_minimum[e]) / s.size[e] * s.grid[e]); };
                const float density = GetDensity(cell(0), cell(1), cell(2));
                if (density == 0)
                    depth *= std::exp(-s.selfShadowScale * s.grid[0] / s.size[0] * length);
                const double t1 = std::exp(-extinction * depth), t2 = std::exp(-extinction * depth / (4 * PlainPi));
                last = separate ? t1 : std::min(1.0, (share * t1 + (1 - share) * t2) * brightness);
                g.light.push_back(ToByte(separate ? t1 * brightness : last));
                g.second.push_back(ToByte(t2 * brightness));
                // Added after the light is stored, so a cell never shades itself and the last cell
                // of a ray does not count in the returned mean.
                depth += density * length;
                for (int e = 0; e < 3; ++e)
                    p[e] += d[e];
            }
            sum += last;
        }
        return sum / (s.grid[e1] * s.grid[e2]);
    }

    double Sample(const std::vector<std::uint8_t>& bytes, const Triple& p) const
    {
        const auto& [a, step, o, q, light, second] = m_direct;
        const float u = (p[a] - o[a]) / q[a];
        int n[3], index[3];
        Triple fraction;
        for (int c = 0; c < 3; ++c)
        {
            const int e = (a + 1 + c) % 3;
            n[c] = s.grid[e];
            // Follows the ray from p back to the entry plane to find its place across the grid.
            // The 0.5 is there because values sit at cell centres.
            const float g = (e == a ? n[c] * u : n[c] * (p[e] - u * q[a] * step[e] / step[a] - o[e]) / q[e]) - 0.5f;
            // Rounds down for negatives too: -0.3 gives -1. An exact -1 gives -2 with a fraction
            // of 1, which interpolates to the same value.
            const int i = static_cast<int>(g) - (g < 0);
            fraction[c] = g - i;
            index[c] = a == 2 && c < 2 ? Modulo(i, n[c]) : std::clamp(i, 0, n[c] - 1);
        }
        const bool wraps = s.wrap && a == 2;
        const auto at = [&](int c, int next)
        { return wraps && c < 2 ? (index[c] + next) % n[c] : std::min(index[c] + next, n[c] - 1); };
        return Trilinear(fraction, [&](int d0, int d1, int d2)
                         { return bytes[(n[1] * at(0, d0) + at(1, d1)) * n[2] + at(2, d2)] / 255.0; });
    }

    // Must stay the first member, because m_minimum and m_maximum are initialised from it.
    CloudSettings s;
    Triple m_minimum, m_maximum;
    std::vector<float> m_densities;
    LightGrid m_ambient{}, m_direct{};
    double m_coverage = 0;
};

} // namespace test
