/*
 * Turns an image into 8-bit RGB and writes it as a PNG.
 */
#include "StandIns/Direct3D9/Image.h"

#include <stb_image_write.h>

#include <cmath>

namespace standin
{

bool Image::WritePng(const std::string& path, float gamma) const
{
    constexpr int Channels = 3;
    std::vector<unsigned char> bytes;
    // With gamma 1, a channel of 0.5 gives 127.5, which rounds to 128.
    for (const Pixel& pixel : pixels)
        for (const float channel : {pixel.r, pixel.g, pixel.b})
            bytes.push_back(std::lround(255 * std::pow(std::fmin(std::fmax(channel, 0.f), 1.f), gamma)));
    return stbi_write_png(path.c_str(), width, height * depth, Channels, bytes.data(), 0);
}

} // namespace standin
