/*
 * Stores a table of texels row by row and blends the four around a coordinate, first along u and
 * then along v.
 */
#include "Sky/Texture2D4.h"

#include "Sky/TexelSpan.h"

using orvel::sky::float4;
using orvel::sky::TexelSpan;

float4* Texture2D4::Setup(int width, int height, bool wrap, bool useBorder, float4 borderColour)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The storage grows but does not shrink. Growing drops the old texels; otherwise they stay in
    // place, but a new width assigns them to other columns and rows.
    if (count > m_texels.size())
        m_texels = std::vector<float4>(count);

    m_width = width;
    m_height = height;
    m_wrap = wrap;
    m_useBorder = useBorder;
    m_borderColour = borderColour;
    return GetDataPointer();
}

float4 Texture2D4::Get(float u, float v) const
{
    // Tests the dimensions because the storage can outlast a table set to zero size.
    if (m_width == 0 || m_height == 0)
        return m_borderColour;

    using Addressing = TexelSpan::Addressing;
    const Addressing addressing = m_wrap ? Addressing::Wrap : m_useBorder ? Addressing::Border : Addressing::Clamp;
    const TexelSpan columns(u, m_width, addressing);
    const TexelSpan rows(v, m_height, addressing);

    // One index in the border is enough to give the border colour.
    const auto texel = [&](int x, int y)
    { return x == TexelSpan::Outside || y == TexelSpan::Outside ? m_borderColour : m_texels[x + y * m_width]; };
    const auto between = [](const float4& a, const float4& b, float share) { return a + (b - a) * share; };
    const auto row = [&](int y) { return between(texel(columns.first, y), texel(columns.second, y), columns.share); };
    return between(row(rows.first), row(rows.second), rows.share);
}
