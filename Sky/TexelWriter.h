#pragma once

#include "Sky/TextureGenerator.h"

namespace orvel::sky::TextureGenerator
{

/// Stores float4 values in a table of texels, in one of the forms that TextureGenerator.h describes.
class TexelWriter
{
public:
    /// The forms, by their size in bytes.
    enum Form : unsigned
    {
        FourBytes = 4,
        ThreeHalves = 6,
        FourHalves = 8,
        ThreeFloats = 12,
        FourFloats = 16
    };

    /// How a component becomes a byte: it is capped, scaled and truncated, and the low eight bits are kept.
    struct ByteRange
    {
        float cap;
        float scale;
    };
    static constexpr ByteRange UnitRange = {1, 255};

    /// @throws BadParameter unless `texelBytes` is the size of a form
    TexelWriter(void* target, ColourFormat format, unsigned texelBytes, ByteRange byteRange = UnitRange);

    void Write(std::size_t index, float4 value) const;

private:
    unsigned char* m_target;
    ColourFormat m_format;
    Form m_form;
    ByteRange m_byteRange;
};

} // namespace orvel::sky::TextureGenerator
