/// Arithmetic on cell indices and grid coordinates. All of it is defined for every float, so that no position, light
/// direction or flat box can lead outside a grid.
#pragma once

#include "Math/Elementary.h"

#include <algorithm>
#include <array>

namespace orvel::clouds
{

using math::Interpolate, math::Saturate, math::WrapIndex;

/// How far along `count` cells an index lies, from 0 to 1.
inline float Share(unsigned index, unsigned count)
{
    return static_cast<float>(index) / static_cast<float>(count);
}

inline bool IsPowerOfTwo(unsigned n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

inline bool IsInside(int index, unsigned count)
{
    return static_cast<unsigned>(index) < count;
}

/// The nearest of `count` cells, of which there is at least one.
inline int ClampIndex(int index, unsigned count)
{
    return std::clamp(index, 0, static_cast<int>(count) - 1);
}

/// A grid coordinate, split into the cell before it and the way from there to the next.
struct GridCoordinate
{
    explicit GridCoordinate(float coordinate)
    {
        constexpr float Farthest = 0x1p30f; // leaves an int room for the neighbouring cells
        coordinate = std::max(-Farthest, std::min(Farthest, coordinate));
        cell = static_cast<int>(coordinate) - (coordinate < 0);
        fraction = coordinate - static_cast<float>(cell);
    }

    int cell;
    float fraction;
};

/// Neighbouring cells of one layer, from (x, y, z) eastwards or northwards.
struct CellLine
{
    std::array<unsigned, 3> GetCell(unsigned n) const { return {alongY ? x : x + n, alongY ? y + n : y, z}; }

    unsigned x, y, z;
    unsigned count;
    bool alongY = false;
};

} // namespace orvel::clouds
