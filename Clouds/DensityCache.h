#pragma once

#include "Clouds/GridMath.h"

#include <tuple>
#include <vector>

namespace orvel::clouds
{

/// The densities that one lighting has met so far, so that its direct rays find what its ambient rays computed.
/// It fills a line at a time, as rays reach it: a lighting in parts pays for it in proportion.
class DensityCache
{
public:
    /// The revision of the noise, the threshold, the diffusivity and the humidity callback.
    using Sources = std::tuple<unsigned, float, float, const void*>;

    /// Keeps its contents only if they were made for the same grid from the same sources.
    /// @return false if the grid is not one to cache
    bool Open(const std::array<unsigned, 3>& grid, const Sources& sources)
    {
        if (grid[0] == 0 || grid[1] == 0 || std::size_t{grid[0]} * grid[1] * grid[2] > MaxCells)
            return false;
        if (m_densities.empty() || grid != m_grid || sources != m_sources)
        {
            m_grid = grid;
            m_sources = sources;
            m_strides = {grid[1] * grid[2] + SlabPadding, 1, grid[1]};
            m_densities.assign(grid[0] * m_strides[0], Unknown);
        }
        return true;
    }

    void Clear() { m_densities = std::vector<float>(); }

    /// One coordinate's part in the place of a cell. The three parts add up to a negative number outside the grid.
    int Locate(unsigned axis, int cell, bool wrap) const
    {
        if (wrap && axis != 2)
            cell = WrapIndex(cell, m_grid[axis]);
        return IsInside(cell, m_grid[axis]) ? cell * static_cast<int>(m_strides[axis]) : Outside;
    }

    /// @param fill  computes a CellLine into an array
    template <class Fill>
    float Get(int place, const Fill& fill)
    {
        if (place < 0)
            return 0;
        if (m_densities[place] < 0)
        {
            const unsigned x = place / m_strides[0];
            const unsigned z = place % m_strides[0] / m_strides[2];
            fill(CellLine{x, 0, z, m_grid[1], true}, &m_densities[x * m_strides[0] + z * m_strides[2]]);
        }
        return m_densities[place];
    }

private:
    static constexpr std::size_t MaxCells = 1 << 22; // 16 MB
    static constexpr int Outside = -(1 << 28);
    static constexpr float Unknown = -1;

    /// Floats. Without it, the cells of a ray along x would all compete for the same place in the processor's cache.
    static constexpr unsigned SlabPadding = 16;

    std::array<unsigned, 3> m_grid{};
    std::array<unsigned, 3> m_strides{};
    Sources m_sources;
    std::vector<float> m_densities; ///< y fastest, then z, then x: the order in which the ambient rays need them
};

} // namespace orvel::clouds
