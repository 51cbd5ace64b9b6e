#pragma once

#include "Sky/float4.h"

#include <vector>

/// A grid of float4 values in ordinary memory, read with bilinear filtering. Texel (x, y) has index x + y * width.
class ORVEL_API Texture2D4
{
public:
    using float4 = orvel::sky::float4;

    /// Keeps the array, and what it holds, unless it is too small.
    /// @param wrap       repeat the table in both directions
    /// @param useBorder  without wrap: read the border colour outside, in place of the edge texels
    /// @return the texels, to be filled
    float4* Setup(int width, int height, bool wrap, bool useBorder, float4 borderColour);

    /// Null until the table has had a size.
    float4* GetDataPointer() { return m_texels.empty() ? nullptr : m_texels.data(); }
    const float4* GetDataPointer() const { return m_texels.empty() ? nullptr : m_texels.data(); }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    /// Texel (x, y) lies at (x / width, y / height), so 1 is past the last. An empty table gives the border colour.
    float4 Get(float u, float v) const;

private:
    std::vector<float4> m_texels; ///< at least width * height
    int m_width = 0;
    int m_height = 0;
    bool m_wrap = false;
    bool m_useBorder = false;
    float4 m_borderColour = {0, 0, 0, 0};
};
