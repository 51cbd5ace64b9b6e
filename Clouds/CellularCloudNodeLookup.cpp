/*
 * Reads a cloud's density and its direct, secondary and ambient light at a position, at a cell, or
 * along a row of cells in x. The light grids slant with the light, so LightFrame first turns a
 * position into three grid indices, IndexRule wraps or clamps them, and Corners blends the eight
 * bytes around them. Ambient light has a grid that is upright in the cloud's box and is read
 * without blending. SampleLight and GetAmbientOfCell take no lock themselves and count on their
 * callers to hold it.
 */
#include "Clouds/CellularCloudNode.h"
#include "Clouds/GridMath.h"

#include <iostream>

namespace orvel::clouds
{

using math::Vector3;

namespace
{

constexpr float FullByte = 255;

/// The indices of a light grid are, in this order, the two across the light and the one along it.
constexpr unsigned Along = 2;
using GridVector = std::array<float, 3>;

// Axis 0 gives (y, z, x), axis 1 gives (z, x, y) and axis 2 gives (x, y, z). World x therefore
// lands at index 2 - axis, on which GetGridRow and SampleLightRow rely.
GridVector InGridOrder(const Vector3& vector, unsigned axis)
{
    return {vector((axis + 1) % 3), vector((axis + 2) % 3), vector(axis)};
}

// The half puts the result in the middle of the cell: cell 0 of 4 between 0 and 8 lies 0.125 of
// the way along, which is 1.
float CentreOfCell(float minimum, float maximum, int cell, unsigned cells)
{
    return Interpolate(minimum, maximum, (static_cast<float>(cell) + 0.5f) / static_cast<float>(cells));
}

/// Where a light grid lies.
struct LightFrame
{
    // The step must not be zero along the axis, and no extent may be zero, since Locate divides by
    // them. Only the ratios within the step count, not its length.
    LightFrame(const Vector3& worldOrigin, const Vector3& worldExtent, const Vector3& worldStep, unsigned axis,
               const unsigned gridSizes[3])
        : origin(InGridOrder(worldOrigin, axis)), extent(InGridOrder(worldExtent, axis)),
          step(InGridOrder(worldStep, axis)), sizes{gridSizes[0], gridSizes[1], gridSizes[2]}
    {
    }

    /// One of the three coordinates of a position. Whole numbers are the centres of cells.
    float Locate(unsigned index, const GridVector& position) const
    {
        const auto size = static_cast<float>(sizes[index]);
        const float along = (position[Along] - origin[Along]) / extent[Along];
        if (index == Along)
            return size * along - 0.5f;

        // Across the light, a ray is known by the point where it entered the grid.
        const float entry = position[index] - along * extent[Along] * step[index] / step[Along];
        // The half takes cell centres to whole numbers: with 16 cells, a share of 0.5 becomes 7.5,
        // midway between cells 7 and 8.
        return size * (entry - origin[index]) / extent[index] - 0.5f;
    }

    GridVector origin, extent, step;
    std::array<unsigned, 3> sizes;
};

/// The two cells between which one index is interpolated, as their parts in the place of a byte.
struct Neighbours
{
    unsigned before, after;
    float fraction;
};

/// How one index of a light grid is brought into range. Only a grid that is lit from above or below repeats.
struct IndexRule
{
    // The strides make the index along the light run fastest, then index 1, then index 0: sizes of
    // 8, 8 and 16 give strides of 128, 16 and 1.
    IndexRule(unsigned index, const unsigned sizes[3], unsigned axis, bool cloudWraps)
        : size(sizes[index]), stride(index == Along ? 1 : sizes[Along] * (index == 0 ? sizes[1] : 1)),
          cellWraps(axis == 2 && index != Along), neighbourWraps(cellWraps && cloudWraps)
    {
    }

    int Confine(int cell) const { return cellWraps ? WrapIndex(cell, size) : ClampIndex(cell, size); }

    Neighbours Around(int cell, float fraction) const
    {
        // In a grid of 8, the neighbour after cell 7 is cell 0 if neighbours wrap, and cell 7
        // itself if they are clamped.
        const auto place = [&](int i) { return stride * (neighbourWraps ? WrapIndex(i, size) : ClampIndex(i, size)); };
        return {place(cell), place(cell + 1), fraction};
    }

    /// Both steps, with a short cut for all but the cells at the edge.
    Neighbours Resolve(int cell, float fraction) const
    {
        // The bound is one short of the size because the last cell has no plain successor. It has
        // to go through Around, as do cells out of range.
        if (IsInside(cell, size - 1))
            return {stride * cell, stride * cell + stride, fraction};
        return Around(Confine(cell), fraction);
    }

    unsigned size, stride;
    bool cellWraps, neighbourWraps;
};

/// The eight cells around a position.
struct Corners
{
    /// Combines their bytes in pairs, along each index in turn.
    template <class Combine>
    auto Fold(const unsigned char* grid, Combine combine) const
    {
        // The neighbours already hold byte offsets, so the sum of one from each index is the place
        // of a corner.
        const auto row = [&](unsigned at) { return combine(grid[at + i.before], grid[at + i.after], i.fraction); };
        const auto slice = [&](unsigned at) { return combine(row(at + j.before), row(at + j.after), j.fraction); };
        return combine(slice(t.before), slice(t.after), t.fraction);
    }

    // The bitwise and of eight bytes is 255 only if each of them is, so the short cut gives the 1
    // that blending would, without the arithmetic.
    float Sample(const unsigned char* grid) const
    {
        // Most of a sky is in full sunlight.
        if (Fold(grid, [](int first, int second, float) { return first & second; }) == 255)
            return 1;
        return Fold(grid, [](float from, float to, float fraction) { return Interpolate(from, to, fraction); }) /
               FullByte;
    }

    Neighbours i, j, t;
};

} // namespace

// Origin and extent come from m_lighting but step, axis and sizes from the caller, so these must
// describe the same grid.
void CellularCloudNode::GetGridCoordsAndInterps(int& i0, int& i1, int& i2, float& f0, float& f1, float& f2,
                                                const Vector3& position, const Vector3& step, unsigned axis,
                                                const unsigned sizes[3]) const
{
    const LightFrame frame(m_lighting.origin, m_lighting.extent, step, axis, sizes);
    const auto split = [&](unsigned index)
    {
        const GridCoordinate coordinate(frame.Locate(index, InGridOrder(position, axis)));
        return std::pair(IndexRule(index, sizes, axis, Wrap).Confine(coordinate.cell), coordinate.fraction);
    };
    std::tie(i0, f0) = split(0);
    std::tie(i1, f1) = split(1);
    std::tie(i2, f2) = split(2);
}

float CellularCloudNode::InterpGridValues(int i0, int i1, int i2, float f0, float f1, float f2,
                                          const unsigned char* grid, const unsigned sizes[3]) const
{
    const auto rule = [&](unsigned index) { return IndexRule(index, sizes, m_lighting.axis, Wrap); };
    return Corners{rule(0).Around(i0, f0), rule(1).Around(i1, f1), rule(2).Around(i2, f2)}.Sample(grid);
}

float CellularCloudNode::SampleLight(const ByteGrid& grid, const Vector3& position) const
{
    // An empty light grid reads as dark, whereas an empty ambient grid reads as full light.
    if (grid.empty())
        return 0;
    int i0, i1, i2;
    float f0, f1, f2;
    const unsigned* sizes = m_lighting.sizes.data();
    GetGridCoordsAndInterps(i0, i1, i2, f0, f1, f2, position, m_lighting.step, m_lighting.axis, sizes);
    return InterpGridValues(i0, i1, i2, f0, f1, f2, grid.data(), sizes);
}

float CellularCloudNode::GetLight(const Vector3& position) const
{
    const auto lock = Lock();
    return SampleLight(m_lighting.direct, position);
}

float CellularCloudNode::GetSecondaryLight(const Vector3& position) const
{
    const auto lock = Lock();
    return SampleLight(m_lighting.secondary, position);
}

/// A cell outside the ambient grid reads the nearest one inside.
float CellularCloudNode::GetAmbientOfCell(int x, int y, int z) const
{
    if (m_lighting.ambient.empty())
        return 1;
    const auto [width, length, height] = m_lighting.ambientSizes;
    const unsigned column = length * ClampIndex(x, width) + ClampIndex(y, length);
    // Columns are stored from the top down: with a height of 16, z = 15 is at offset 0 and z = 0
    // at offset 15.
    return m_lighting.ambient[column * height + height - 1 - ClampIndex(z, height)] / FullByte;
}

float CellularCloudNode::GetAmbient(const Vector3& position)
{
    const auto lock = Lock();
    if (m_lighting.ambient.empty())
        return 1;

    const auto [width, length, height] = m_lighting.ambientSizes;
    const Vector3 share = (position - m_box.minimum) / m_box.size;
    const int x = math::Truncate(share.x * static_cast<float>(width));
    const int y = math::Truncate(share.y * static_cast<float>(length));
    // Only z is saturated, so a position above or below the box takes the top or bottom cell. At
    // the very top the index equals the height, and GetAmbientOfCell brings it back by one.
    const int z = math::Truncate(Saturate(share.z) * static_cast<float>(height));
    // The casts keep the comparison signed. As unsigned numbers, negative indices would look huge
    // and end here instead of at the message below.
    if (x >= static_cast<int>(width) || y >= static_cast<int>(length))
        return 0;
    if (x < 0 || y < 0)
    {
        std::cerr << "ERROR lookup in CellularCloudNode::GetAmbient\n";
        return 1;
    }
    return GetAmbientOfCell(x, y, z);
}

inline float CellularCloudNode::GetCellCentre(unsigned axis, int cell) const
{
    return CentreOfCell(m_box.minimum(axis), m_box.maximum(axis), cell, GetGridSizes()[axis]);
}

void CellularCloudNode::GetGridValues(float& density, float& light, float& ambient, float& secondary, int x, int y,
                                      int z) const
{
    const auto lock = Lock();
    const Vector3 position(GetCellCentre(0, x), GetCellCentre(1, y), GetCellCentre(2, z));

    density = GetCloud(x, y, z);
    ambient = GetAmbientOfCell(x, y, z);
    light = SampleLight(m_lighting.direct, position);
    // Without separate secondary light, the caller's value is left untouched.
    if (SeparateSecondaryLight)
        secondary = SampleLight(m_lighting.secondary, position);
}

// Does for a row what GetGridValues does for one cell, sharing the work that the cells have in
// common. On false, no output has been written.
bool CellularCloudNode::GetGridRow(unsigned x, unsigned y, unsigned z, unsigned count, float* density, float* light,
                                   float* ambient, float* secondary) const
{
    const auto lock = Lock();
    // The byte arithmetic below uses the cloud's grid sizes, so the ambient grid has to match
    // them. HasCell comes before the subtraction, which would wrap round for an x beyond
    // GridWidth. With a width of 256, x = 250 leaves room for 6 cells.
    if (!IsUnmodified() || m_lighting.ambientSizes != GetGridSizes() || !HasCell(x, y, z) || count == 0 ||
        count > GridWidth - x)
        return false;

    const CellLine row{x, y, z, count};
    GetCloudLine(row, density);

    const unsigned char* byte = &m_lighting.ambient[(GridLength * x + y) * GridHeight + GridHeight - 1 - z];
    // The next cell in x is a whole slab of y and z away: 4096 bytes in a grid 256 long and 16
    // high.
    for (unsigned n = 0, stride = GridLength * GridHeight; n < count; ++n)
        ambient[n] = byte[n * stride] / FullByte;

    switch (m_lighting.axis)
    {
    case 0: SampleLightRow<2>(row, light, secondary); break;
    case 1: SampleLightRow<1>(row, light, secondary); break;
    default: SampleLightRow<0>(row, light, secondary); break;
    }
    return true;
}

/// Both light grids share their coordinates, and most of those are the same for a whole row.
/// @tparam East  the index of the light grids that runs along x
template <unsigned East>
[[gnu::flatten]] void CellularCloudNode::SampleLightRow(const CellLine& row, float* light, float* secondary) const
{
    constexpr unsigned Axis = Along - East;
    const unsigned* sizes = m_lighting.sizes.data();
    const LightFrame frame(m_lighting.origin, m_lighting.extent, m_lighting.step, Axis, sizes);
    const IndexRule rules[] = {{0, sizes, Axis, Wrap}, {1, sizes, Axis, Wrap}, {2, sizes, Axis, Wrap}};
    const Vector3 start(0, GetCellCentre(1, static_cast<int>(row.y)), GetCellCentre(2, static_cast<int>(row.z)));

    // A move along the light changes the ray as well.
    const auto varies = [](unsigned index) { return index == East || East == Along; };
    const int count = static_cast<int>(row.count);
    // Three runs of count entries, one for each index. A run whose index does not vary has only
    // its first entry located.
    std::vector<GridCoordinate> coordinates(3 * row.count, GridCoordinate(0));
    const auto locate = [&, box = m_box, width = GridWidth, first = static_cast<int>(row.x)](unsigned index)
    {
        GridVector point = InGridOrder(start, Axis);
        for (int n = 0, end = varies(index) ? count : 1; n < end; ++n)
        {
            point[East] = CentreOfCell(box.minimum.x, box.maximum.x, first + n, width);
            coordinates[index * count + n] = GridCoordinate(frame.Locate(index, point));
        }
    };
    locate(0);
    locate(1);
    locate(2);
    const auto resolve = [&](unsigned index, int n)
    {
        const GridCoordinate& coordinate = coordinates[index * count + n];
        return rules[index].Resolve(coordinate.cell, coordinate.fraction);
    };

    const unsigned char* directGrid = m_lighting.direct.data();
    const unsigned char* secondaryGrid = SeparateSecondaryLight ? m_lighting.secondary.data() : nullptr;
    // Needs at least one cell, which GetGridRow has made sure of. Indices that do not vary keep
    // these neighbours for the whole row.
    Corners corners{resolve(0, 0), resolve(1, 0), resolve(2, 0)};
    for (int n = 0; n < count; ++n)
    {
        corners = {varies(0) ? resolve(0, n) : corners.i, varies(1) ? resolve(1, n) : corners.j,
                   varies(2) ? resolve(2, n) : corners.t};
        light[n] = corners.Sample(directGrid);
        if (secondaryGrid)
            secondary[n] = corners.Sample(secondaryGrid);
    }
}

} // namespace orvel::clouds
