/*
 * Gives wrapped access to a picture's pixels and saves them as JPEG, PNG or DDS. Write picks the
 * format by the extension, and anything but .jpg and .png becomes DDS. All three start from the
 * bytes of ToRgba, which WriteDds reorders behind a raw header.
 */
#include "Tools/MakeTextures/Picture.h"

#include "Base/RawStream.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace
{

constexpr int Channels = 4;
constexpr int JpegQuality = 92;

/// The 128 bytes at the head of a DDS file.
struct DdsHeader
{
    char magic[4] = {'D', 'D', 'S', ' '};
    std::uint32_t size = 124;
    std::uint32_t flags = 0x100F; ///< caps, height, width, pitch and pixel format are given
    std::uint32_t height = 0, width = 0, pitch = 0;
    std::uint32_t unused[13] = {};
    std::uint32_t formatSize = 32;
    std::uint32_t formatFlags = 0x41; ///< RGB with alpha
    std::uint32_t fourCC = 0;
    std::uint32_t bitsPerPixel = 32;
    std::uint32_t rgbaMasks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    std::uint32_t caps[5] = {0x1000}; ///< a plain texture
};
// The header is written as it lies in memory, so its size and field order are the file's layout.
static_assert(sizeof(DdsHeader) == 128);

int Wrap(int i, int size)
{
    // The remainder of a negative number is negative, hence the second step: for size 256, -1
    // gives -1 + 256 = 255.
    return (i % size + size) % size;
}

} // namespace

Colour& Picture::At(int x, int y)
{
    return m_pixels[Wrap(y, m_height) * m_width + Wrap(x, m_width)];
}

bool Picture::Write(const std::string& path) const
{
    const auto extension = std::filesystem::path(path).extension();
    if (extension == ".jpg")
        return stbi_write_jpg(path.c_str(), m_width, m_height, Channels, ToRgba().data(), JpegQuality);
    if (extension == ".png")
        return stbi_write_png(path.c_str(), m_width, m_height, Channels, ToRgba().data(), m_width * Channels);
    return WriteDds(path);
}

std::vector<std::uint8_t> Picture::ToRgba() const
{
    std::vector<std::uint8_t> bytes;
    // Overlapping strokes can add up beyond 1. Unclamped, 1.2 would become 306 and wrap to 50 in a
    // byte.
    for (const Colour& pixel : m_pixels)
        for (const float value : {pixel.r, pixel.g, pixel.b, pixel.a})
            bytes.push_back(static_cast<std::uint8_t>(std::lround(255 * std::clamp(value, 0.0f, 1.0f))));
    return bytes;
}

bool Picture::WriteDds(const std::string& path) const
{
    DdsHeader header;
    header.width = m_width;
    header.height = m_height;
    header.pitch = m_width * Channels;

    std::vector<std::uint8_t> bgra = ToRgba();
    // The header's masks put blue in the lowest byte, so red and blue change places.
    for (std::size_t i = 0; i < bgra.size(); i += Channels)
        std::swap(bgra[i], bgra[i + 2]);

    std::ofstream file(path, std::ios::binary);
    orvel::base::WriteRaw(file, header);
    // Flushing first brings out errors that buffering would hide; a file that did not open fails
    // here too.
    return !file.write(reinterpret_cast<const char*>(bgra.data()), bgra.size()).flush().fail();
}
