#pragma once

#include "Sky/float4.h"

#include <vector>

/// A row of float4 values in ordinary memory, read with linear filtering.
class ORVEL_API Texture1D4
{
public:
    using float4 = orvel::sky::float4;

    /// Keeps the texels if the size stays the same.
    /// @param wrap   repeat the table
    /// @param clamp  without wrap: repeat the end texels, in place of the border colour
    /// @return the texels, to be filled
    float4* Setup(int size, bool wrap, bool clamp, float4 borderColour);

    /// Null while the table is empty.
    float4* GetDataPointer() { return m_texels.empty() ? nullptr : m_texels.data(); }
    const float4* GetDataPointer() const { return m_texels.empty() ? nullptr : m_texels.data(); }
    int GetSize() const { return static_cast<int>(m_texels.size()); }

    /// Texel i lies at u = i / size, so 1 is past the last. An empty table gives the border colour.
    float4 Get(float u) const;

private:
    std::vector<float4> m_texels;
    bool m_wrap = false;
    bool m_clamp = false;
    float4 m_borderColour = {0, 0, 0, 0};
};
