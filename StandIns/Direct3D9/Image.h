#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace standin
{

/// A texel as a shader would read it: 8-bit channels run from 0 to 1.
struct Pixel
{
    float r = 0, g = 0, b = 0, a = 0;
};

/// A copy of a surface or of one level of a texture. Row 0 is the top.
struct Image
{
    int width = 0, height = 0, depth = 0;
    std::vector<Pixel> pixels; ///< x fastest, then y, then z

    const Pixel& At(int x, int y, int z = 0) const
    {
        return pixels.at(static_cast<std::size_t>((z * height + y) * width + x));
    }

    /// An opaque picture to look at, with the slices one below the other. Each channel is clamped and raised to the
    /// power `gamma`. False when the file cannot be opened.
    bool WritePng(const std::string& path, float gamma = 1) const;
};

} // namespace standin
