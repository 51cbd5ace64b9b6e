/*
 * Turns the bytes of an image file into 32-bit texels and resamples them. Decode picks the reader
 * by the file's first bytes, and JPEG and PNG must pass a check for their closing mark before stb
 * sees them. Resized builds a Span per axis for each new texel and lets Interpolate mix the four
 * old texels around it.
 */
#include "StandIns/D3DX/Bitmap.h"

#include "StandIns/D3DX/DdsReader.h"

#include <stb_image.h>

#include <algorithm>
#include <memory>

namespace standin
{
namespace
{

constexpr int Channels = 4;

bool StartsWith(std::string_view file, std::string_view signature)
{
    return file.substr(0, signature.size()) == signature;
}

/// stb makes up what is missing from a file that was cut short, so its closing mark is looked for first.
bool IsWholeJpegOrPng(std::string_view file)
{
    // Without a scan rfind gives npos, the search from there finds nothing, and the file is
    // refused.
    if (StartsWith(file, "\xFF\xD8"))
        return file.find("\xFF\xD9", file.rfind("\xFF\xDA")) != file.npos; // the end of the image, after the last scan
    return StartsWith(file, "\x89PNG") && file.rfind("IEND\xAE\x42\x60\x82") != file.npos;
}

std::optional<Bitmap> DecodeWithStb(std::string_view file)
{
    const auto* bytes = reinterpret_cast<const stbi_uc*>(file.data());
    int width = 0, height = 0, channels = 0;
    // Reading the header first refuses an oversized image before its texels are allocated. The
    // limit also keeps the byte count below within an int: 4 * 16384 * 16384 is 2^30.
    if (!stbi_info_from_memory(bytes, file.size(), &width, &height, &channels) ||
        static_cast<UINT>(std::max(width, height)) > Bitmap::MaxSide)
        return std::nullopt;

    const std::unique_ptr<stbi_uc, void (*)(void*)> rgba(
        stbi_load_from_memory(bytes, file.size(), &width, &height, &channels, Channels), stbi_image_free);
    if (!rgba)
        return std::nullopt;

    // stb reports the file's own channel count, not the four requested. Of 1 to 4 channels, 2 and
    // 4 include alpha.
    Bitmap bitmap{static_cast<UINT>(width), static_cast<UINT>(height), channels % 2 == 0, {}};
    for (const stbi_uc* texel = rgba.get(); texel < rgba.get() + Channels * width * height; texel += Channels)
        bitmap.texels.push_back(D3DCOLOR_ARGB(texel[3], texel[0], texel[1], texel[2]));
    return bitmap;
}

/// The two old texels either side of a new texel's centre, along one axis.
struct Span
{
    Span(UINT index, UINT newSide, UINT oldSide)
    {
        // Halving 4 texels puts the first centre at 0.5, an even mix of texels 0 and 1. Doubling 2
        // texels would put it at -0.25, so it is held at 0.
        const float centre = std::max((index + 0.5f) * oldSide / newSide - 0.5f, 0.f);
        first = static_cast<UINT>(centre);
        // At the far edge both indices name the last texel.
        second = std::min(first + 1, oldSide - 1);
        share = centre - first;
    }

    float Mix(float a, float b) const { return a + share * (b - a); }

    UINT first, second;
    float share; ///< of the second
};

D3DCOLOR Interpolate(const Bitmap& bitmap, const Span& x, const Span& y)
{
    const D3DCOLOR* upper = &bitmap.texels[y.first * bitmap.width];
    const D3DCOLOR* lower = &bitmap.texels[y.second * bitmap.width];
    D3DCOLOR colour = 0;
    // Each 8-bit channel is mixed on its own, along both rows and then between them; adding 0.5
    // rounds to the nearest.
    for (const int shift : {0, 8, 16, 24})
    {
        const auto along = [&](const D3DCOLOR* row)
        { return x.Mix(row[x.first] >> shift & 0xFF, row[x.second] >> shift & 0xFF); };
        colour |= static_cast<D3DCOLOR>(y.Mix(along(upper), along(lower)) + 0.5f) << shift;
    }
    return colour;
}

} // namespace

std::optional<Bitmap> Bitmap::Decode(std::string_view file)
{
    if (StartsWith(file, "DDS "))
        return ReadDds(file);
    return IsWholeJpegOrPng(file) ? DecodeWithStb(file) : std::nullopt;
}

Bitmap Bitmap::Resized(UINT newWidth, UINT newHeight) const
{
    if (newWidth == width && newHeight == height)
        return *this;

    Bitmap resized{newWidth, newHeight, hasAlpha, {}};
    for (UINT y = 0; y < newHeight; ++y)
        for (UINT x = 0; x < newWidth; ++x)
            resized.texels.push_back(Interpolate(*this, {x, newWidth, width}, {y, newHeight, height}));
    return resized;
}

} // namespace standin
