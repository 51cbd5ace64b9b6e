#pragma once

#include <d3d9types.h>

#include <optional>
#include <string_view>
#include <vector>

namespace standin
{

/// A decoded image file.
struct Bitmap
{
    /// A header that asks for more is taken to be damaged.
    static constexpr UINT MaxSide = 16384;

    UINT width = 0, height = 0;
    bool hasAlpha = false;
    std::vector<D3DCOLOR> texels;

    /// JPEG, PNG, or DDS with up to 32 bits of colour or luminance. Empty for any other file and for a damaged one.
    static std::optional<Bitmap> Decode(std::string_view file);

    /// Bilinear, so halving a side averages pairs of texels.
    Bitmap Resized(UINT newWidth, UINT newHeight) const;
};

} // namespace standin
