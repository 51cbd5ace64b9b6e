/*
 * Turns the bytes of a DDS file into a Bitmap of ARGB texels. ReadDds copies the header out, lets
 * IsSupported turn down other layouts, and has CountTexels work out how many bytes the levels need
 * before it reads a texel. Channel then widens the masked bits to bytes. A file that fails a check
 * gives nullopt.
 */
#include "StandIns/D3DX/DdsReader.h"

#include "StandIns/Direct3D9/TexelStore.h"

#include <algorithm>
#include <cstring>

namespace standin
{
namespace
{

struct Header
{
    DWORD magic, size, flags, height, width, pitch, depth, levels, reserved[11];
    DWORD formatSize, formatFlags, fourCC, bits, redMask, greenMask, blueMask, alphaMask;
    DWORD caps, cubeAndVolumeCaps, unused[3];
};

constexpr DWORD HasLevels = 0x20000;                                 // in flags
constexpr DWORD HasAlpha = 0x1, IsRgb = 0x40, IsLuminance = 0x20000; // in formatFlags

bool IsSupported(const Header& header)
{
    const auto within = [](DWORD value, DWORD most) { return value >= 1 && value <= most; };
    // The size field leaves out the magic, so 128 bytes of header must say 124.
    return header.size == sizeof(Header) - sizeof header.magic && header.formatFlags & (IsRgb | IsLuminance) &&
           header.cubeAndVolumeCaps == 0 && within(header.bits, 32) && header.bits % 8 == 0 &&
           within(header.width, Bitmap::MaxSide) && within(header.height, Bitmap::MaxSide);
}

std::size_t CountTexels(const Header& header)
{
    const Extent extent{header.width, header.height, 1};
    // A count of 0 is taken as 1, and a count beyond the full chain is cut to it.
    const UINT levels = header.flags & HasLevels ? std::clamp(header.levels, 1u, extent.CountLevels()) : 1;
    std::size_t count = 0;
    for (UINT level = 0; level < levels; ++level)
        count += extent.AtLevel(level).width * extent.AtLevel(level).height;
    return count;
}

/// Scales the bits under the mask to a byte.
DWORD Channel(DWORD texel, DWORD mask)
{
    // Rounds to the nearest: under the mask 0x7C00, 16 of 31 gives 132. The product needs 64 bits,
    // as a mask in the top byte would overflow 32.
    return mask ? static_cast<DWORD>(((texel & mask) * std::uint64_t{255} + mask / 2) / mask) : 0;
}

} // namespace

std::optional<Bitmap> ReadDds(std::string_view file)
{
    Header header;
    if (file.size() < sizeof header)
        return std::nullopt;
    std::memcpy(&header, file.data(), sizeof header);
    file.remove_prefix(sizeof header);

    const std::size_t texelBytes = header.bits / 8;
    if (!IsSupported(header) || file.size() < CountTexels(header) * texelBytes)
        return std::nullopt;
    if (header.formatFlags & IsLuminance)
        header.greenMask = header.blueMask = header.redMask;

    Bitmap bitmap{header.width, header.height, (header.formatFlags & HasAlpha) != 0, {}};
    for (std::size_t i = 0; i < header.width * header.height; ++i)
    {
        // Cleared for each texel, because a 24-bit one fills just three of the four bytes.
        DWORD texel = 0;
        std::memcpy(&texel, &file[i * texelBytes], texelBytes);
        bitmap.texels.push_back(D3DCOLOR_ARGB(bitmap.hasAlpha ? Channel(texel, header.alphaMask) : 255,
                                              Channel(texel, header.redMask), Channel(texel, header.greenMask),
                                              Channel(texel, header.blueMask)));
    }
    return bitmap;
}

} // namespace standin
