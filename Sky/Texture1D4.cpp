/*
 * Stores a row of texels and blends the two neighbours of a coordinate.
 */
#include "Sky/Texture1D4.h"

#include "Sky/TexelSpan.h"

using orvel::sky::float4;
using orvel::sky::TexelSpan;

float4* Texture1D4::Setup(int size, bool wrap, bool clamp, float4 borderColour)
{
    m_wrap = wrap;
    m_clamp = clamp;
    m_borderColour = borderColour;
    // A negative size gives an empty table.
    if (size != GetSize())
        m_texels = std::vector<float4>(std::max(size, 0));
    return GetDataPointer();
}

float4 Texture1D4::Get(float u) const
{
    if (m_texels.empty())
        return m_borderColour;

    using Addressing = TexelSpan::Addressing;
    // Wrap outranks clamp. With four texels, u = 0.375 is position 1.5, an even blend of texels 1
    // and 2.
    const TexelSpan span(u, GetSize(), m_wrap ? Addressing::Wrap : m_clamp ? Addressing::Clamp : Addressing::Border);
    const auto texel = [&](int i) { return i == TexelSpan::Outside ? m_borderColour : m_texels[i]; };
    return Blend(texel(span.first), texel(span.second), span.share);
}
