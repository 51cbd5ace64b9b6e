/*
 * Turns an image of float channels into 8-bit colours and encodes those as a PNG file.
 */
#include "StandIns/Host/Picture.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace standin
{

Picture::Picture(const Image& image) : width(image.width), height(image.height)
{
    // Clamping comes before the cast, so that a value out of range cannot wrap: 1.5 gives 255, and
    // 0.5 gives 127.5, which rounds to 128.
    const auto byte = [](float value)
    { return static_cast<std::uint8_t>(std::lround(255 * std::clamp(value, 0.f, 1.f))); };
    pixels.reserve(image.pixels.size());
    for (const Pixel& pixel : image.pixels)
        pixels.push_back({byte(pixel.r), byte(pixel.g), byte(pixel.b)});
}

void Picture::WritePng(const std::filesystem::path& file) const
{
    // Through a stream of our own: stbi_write_png would not notice a full disk.
    std::ofstream stream(file, std::ios::binary);
    const auto append = [](void* to, void* bytes, int count)
    { static_cast<std::ofstream*>(to)->write(static_cast<const char*>(bytes), count); };

    // A stride of 0 tells stb that the rows are tightly packed.
    const bool encoded = stbi_write_png_to_func(append, &stream, width, height, sizeof(Colour), pixels.data(), 0);
    // Closing flushes what is still buffered, so that a late write error shows in the check below.
    stream.close();
    if (!encoded || !stream)
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace standin
