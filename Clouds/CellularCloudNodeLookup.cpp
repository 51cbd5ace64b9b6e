#include "Clouds/CellularCloudNode.h"
#include "Clouds/GridMath.h"

#include <iostream>

namespace orvel::clouds
{

using math::Vector3;

namespace
{

constexpr float FullByte = 255;

} // namespace

void CellularCloudNode::GetGridCoordsAndInterps(int& i0, int& i1, int& i2, float& f0, float& f1, float& f2,
                                                const Vector3& position, const Vector3& step, unsigned axis,
                                                const unsigned sizes[3]) const
{
    const Vector3& origin = m_lighting.origin;
    const Vector3& extent = m_lighting.extent;
    const float along = (position(axis) - origin(axis)) / extent(axis);

    // A ray is known by the point where it entered the grid.
    const auto across = [&](unsigned lateral, unsigned size)
    {
        const float entry = position(lateral) - along * extent(axis) * step(lateral) / step(axis);
        return GridCoordinate(static_cast<float>(size) * (entry - origin(lateral)) / extent(lateral) - 0.5f);
    };
    const GridCoordinate g0 = across((axis + 1) % 3, sizes[0]);
    const GridCoordinate g1 = across((axis + 2) % 3, sizes[1]);
    const GridCoordinate g2(static_cast<float>(sizes[2]) * along - 0.5f);

    const auto confine = axis == 2 ? WrapIndex : ClampIndex;
    i0 = confine(g0.cell, sizes[0]);
    i1 = confine(g1.cell, sizes[1]);
    i2 = ClampIndex(g2.cell, sizes[2]);
    f0 = g0.fraction;
    f1 = g1.fraction;
    f2 = g2.fraction;
}

float CellularCloudNode::InterpGridValues(int i0, int i1, int i2, float f0, float f1, float f2,
                                          const unsigned char* grid, const unsigned sizes[3]) const
{
    const auto confine = Wrap && m_lighting.axis == 2 ? WrapIndex : ClampIndex;
    const auto cell = [&](int i, int j, int t) -> float
    { return grid[(sizes[1] * confine(i, sizes[0]) + confine(j, sizes[1])) * sizes[2] + ClampIndex(t, sizes[2])]; };
    const auto row = [&](int j, int t) { return Interpolate(cell(i0, j, t), cell(i0 + 1, j, t), f0); };
    const auto slice = [&](int t) { return Interpolate(row(i1, t), row(i1 + 1, t), f1); };
    return Interpolate(slice(i2), slice(i2 + 1), f2) / FullByte;
}

float CellularCloudNode::SampleLight(const ByteGrid& grid, const Vector3& position) const
{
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
    const int z = math::Truncate(Saturate(share.z) * static_cast<float>(height));
    if (x >= static_cast<int>(width) || y >= static_cast<int>(length))
        return 0;
    if (x < 0 || y < 0)
    {
        std::cerr << "ERROR lookup in CellularCloudNode::GetAmbient\n";
        return 1;
    }
    return GetAmbientOfCell(x, y, z);
}

void CellularCloudNode::GetGridValues(float& density, float& light, float& ambient, float& secondary, int x, int y,
                                      int z) const
{
    const auto lock = Lock();
    const auto centre = [&](unsigned axis, int cell, unsigned cells)
    {
        const float share = (static_cast<float>(cell) + 0.5f) / static_cast<float>(cells);
        return Interpolate(m_box.minimum(axis), m_box.maximum(axis), share);
    };
    const Vector3 position(centre(0, x, GridWidth), centre(1, y, GridLength), centre(2, z, GridHeight));

    density = GetCloud(x, y, z);
    ambient = GetAmbientOfCell(x, y, z);
    light = SampleLight(m_lighting.direct, position);
    if (SeparateSecondaryLight)
        secondary = SampleLight(m_lighting.secondary, position);
}

} // namespace orvel::clouds
