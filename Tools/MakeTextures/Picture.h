#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Linear values from 0 to 1. The shaders read the bytes as they are, with no sRGB conversion.
struct Colour
{
    float r = 0, g = 0, b = 0, a = 1;
};

class Picture
{
public:
    Picture(int width, int height) : m_width(width), m_height(height), m_pixels(width * height) {}

    /// Colours a square picture by a function of the pixels' centres, which run from 0 to 1.
    template <class Shader>
    static Picture Shade(int size, Shader shader)
    {
        Picture picture(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                picture.At(x, y) = shader((x + 0.5f) / size, (y + 0.5f) / size);
        return picture;
    }

    /// Wraps in both directions, so that whatever is painted tiles.
    Colour& At(int x, int y);

    /// In the format that the extension names: .jpg, .png, or .dds as uncompressed A8R8G8B8.
    bool Write(const std::string& path) const;

private:
    std::vector<std::uint8_t> ToRgba() const;
    bool WriteDds(const std::string& path) const;

    int m_width;
    int m_height;
    std::vector<Colour> m_pixels;
};
