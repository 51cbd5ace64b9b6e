#include "StandIns/D3DX/Bitmap.h"

#include "StandIns/D3DX/DdsReader.h"

#include <stb_image.h>
#include <stb_image_resize.h>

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
    if (StartsWith(file, "\xFF\xD8"))
        return file.find("\xFF\xD9", file.rfind("\xFF\xDA")) != file.npos; // the end of the image, after the last scan
    return StartsWith(file, "\x89PNG") && file.rfind("IEND\xAE\x42\x60\x82") != file.npos;
}

std::optional<Bitmap> DecodeWithStb(std::string_view file)
{
    const auto* bytes = reinterpret_cast<const stbi_uc*>(file.data());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, file.size(), &width, &height, &channels) ||
        static_cast<UINT>(std::max(width, height)) > Bitmap::MaxSide)
        return std::nullopt;

    const std::unique_ptr<stbi_uc, void (*)(void*)> rgba(
        stbi_load_from_memory(bytes, file.size(), &width, &height, &channels, Channels), stbi_image_free);
    if (!rgba)
        return std::nullopt;

    Bitmap bitmap{static_cast<UINT>(width), static_cast<UINT>(height), channels % 2 == 0, {}};
    for (const stbi_uc* texel = rgba.get(); texel < rgba.get() + Channels * width * height; texel += Channels)
        bitmap.texels.push_back(D3DCOLOR_ARGB(texel[3], texel[0], texel[1], texel[2]));
    return bitmap;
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

    Bitmap resized{newWidth, newHeight, hasAlpha, std::vector<D3DCOLOR>(newWidth * newHeight)};
    const stbir_filter filter = newWidth > width || newHeight > height ? STBIR_FILTER_TRIANGLE : STBIR_FILTER_BOX;
    stbir_resize_uint8_generic(reinterpret_cast<const BYTE*>(texels.data()), width, height, 0,
                               reinterpret_cast<BYTE*>(resized.texels.data()), newWidth, newHeight, 0, Channels,
                               STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, filter, STBIR_COLORSPACE_LINEAR, nullptr);
    return resized;
}

} // namespace standin
