/*
 * Answers questions about where the cloud lies, how its cells map to the world and how dense it is
 * along a ray. The extents, origin, scales and fractal lengths come straight from the current
 * properties, while cell lookups use the box of the last rebuild, so the two can differ while a
 * rebuild is pending. A path length query steps along its ray, and each sample turns a position
 * into a cell and asks the grid for that cell.
 */
#include "Clouds/CellularCloudNode.h"
#include "Clouds/GridMath.h"

namespace orvel::clouds
{

using math::Vector3;

void CellularCloudNode::GetExtents(Vector3& minimum, Vector3& maximum) const
{
    minimum.Define(CentreX - CloudWidth / 2, CentreY - CloudLength / 2, CloudBaseZ);
    maximum.Define(CentreX + CloudWidth / 2, CentreY + CloudLength / 2, CloudBaseZ + CloudHeight);
}

const Vector3& CellularCloudNode::GetOrigin() const
{
    Vector3 maximum;
    GetExtents(m_origin, maximum);
    // Wind moves only this origin; GetExtents and the cell lookups leave it out.
    m_origin += WindOffset;
    return m_origin;
}

const Vector3& CellularCloudNode::GetInverseScales() const
{
    m_inverseScales.Define(1 / CloudWidth, 1 / CloudLength, 1 / CloudHeight);
    return m_inverseScales;
}

void CellularCloudNode::GetGrid(unsigned& width, unsigned& length, unsigned& height) const
{
    width = GridWidth;
    length = GridLength;
    height = GridHeight;
}

void CellularCloudNode::SetGrid(unsigned width, unsigned length, unsigned height)
{
    SetGridWidth(width);
    SetGridHeight(height);
    SetGridLength(length);
}

/// The side of a square with the ground area of a cell, in metres.
float CellularCloudNode::GetCellSize() const
{
    return std::sqrt(CloudWidth * CloudLength / static_cast<float>(GridWidth * GridLength));
}

float CellularCloudNode::GetFractalOffsetScale() const
{
    // Turns a size in cells into metres: 80 km sides with 100 by 100 cells make a cell 800 m wide,
    // so a scale of 4 gives 3200 m.
    return FractalEffectScale * GetCellSize();
}

float CellularCloudNode::GetFractalRepeatLength() const
{
    return FractalPatternScale * GetCellSize();
}

int CellularCloudNode::GetCellAlong(unsigned axis, float position) const
{
    // The box must have a size other than 0 on this axis.
    const float share = (position - m_box.minimum(axis)) / m_box.size(axis);
    return math::Truncate(share * static_cast<float>(GetGridSizes()[axis]));
}

std::array<int, 3> CellularCloudNode::GetCellAt(const Vector3& position) const
{
    return {GetCellAlong(0, position.x), GetCellAlong(1, position.y), GetCellAlong(2, position.z)};
}

void CellularCloudNode::GetCoordsFromPosition(const Vector3& position, unsigned& x, unsigned& y, unsigned& z) const
{
    const auto [i, j, k] = GetCellAt(position);
    // A negative cell wraps to a huge unsigned number, so a test against the grid size alone
    // rejects it too.
    x = static_cast<unsigned>(i);
    y = static_cast<unsigned>(j);
    z = static_cast<unsigned>(k);
}

float CellularCloudNode::GetCloudDensity(const Vector3& position) const
{
    const auto [i, j, k] = GetCellAt(position);
    // Since cells round towards zero, a position less than one cell west or south of the box still
    // counts as cell 0.
    const bool beside = !Wrap && !(IsInside(i, GridWidth) && IsInside(j, GridLength));
    return beside || k >= static_cast<int>(GridHeight) ? 0 : GetCloud(i, j, k);
}

Vector3 CellularCloudNode::ProjectToEdge(const Vector3& start, const Vector3& direction, const Vector3& minimum,
                                         const Vector3& maximum)
{
    constexpr float Parallel = 0.0001f; // a smaller component never reaches its side
    constexpr float Farthest = 1e27f;

    float distance = Farthest;
    for (unsigned axis = 0; axis < 3; ++axis)
    {
        // Only the side that the ray heads for can be its exit, and the nearest of the three ends
        // it. From (0, 0, 0) along (1, 0, 0.5), with maxima of 10, 10 and 2, x allows 10 and z
        // allows 4, so the ray leaves at (4, 0, 2).
        const float side = direction(axis) < 0 ? minimum(axis) : maximum(axis);
        if (std::abs(direction(axis)) > Parallel)
            distance = std::min(distance, (side - start(axis)) / direction(axis));
    }
    return start + distance * direction;
}

float CellularCloudNode::GetOpticalPathLength(const Vector3& start, const Vector3& direction)
{
    return InternalCalcOpticalPathLength(start, direction);
}

float CellularCloudNode::InternalCalcOpticalPathLength(const Vector3& start, const Vector3& direction)
{
    constexpr int MaxSteps = 256; // a level ray through a wrapping cloud never leaves it

    if (GridHeight == 0 || m_box.size.z == 0)
        return 0;
    const float layerHeight = m_box.size.z / static_cast<float>(GridHeight);

    Vector3 position = start;
    const auto hasLeft = [&](unsigned axis)
    {
        // A ray that starts outside but heads inwards has not left, so it marches on until it gets
        // there.
        return (position(axis) > m_box.maximum(axis) && direction(axis) >= 0) ||
               (position(axis) < m_box.minimum(axis) && direction(axis) <= 0);
    };

    float sum = 0;
    for (int i = 0; i < MaxSteps; ++i)
    {
        // Each sample stands for one layer height of path, which is in metres only if the
        // direction has unit length.
        sum += GetCloudDensity(position) * layerHeight;
        position += layerHeight * direction;
        if (hasLeft(2) || (!Wrap && (hasLeft(0) || hasLeft(1))))
            break;
    }
    return std::max(sum, 0.0f);
}

} // namespace orvel::clouds
