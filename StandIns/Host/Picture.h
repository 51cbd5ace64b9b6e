#pragma once

#include "StandIns/Direct3D9/Image.h"

#include <array>
#include <cstdint>
#include <filesystem>

namespace standin
{

/// An image as a screen shows it: 8-bit red, green and blue. Row 0 is the top.
struct Picture
{
    using Colour = std::array<std::uint8_t, 3>;

    explicit Picture(const Image& image);

    const Colour& At(int x, int y) const { return pixels.at(static_cast<std::size_t>(y * width + x)); }

    /// Throws std::runtime_error when the file cannot be written.
    void WritePng(const std::filesystem::path& file) const;

    int width;
    int height;
    std::vector<Colour> pixels;
};

} // namespace standin
