/*
 * Locks level 0 in the constructor and unlocks it in the destructor. In between, Write turns
 * packed texel numbers into byte offsets from the sizes and pitches that the constructor stored.
 */
#include "Platform/Windows/DirectX 9/TextureLock.h"

#include <algorithm>
#include <cstring>

namespace orvel::dx9
{

TextureLock::TextureLock(IDirect3DTexture9* texture)
{
    D3DLOCKED_RECT locked = {};
    // For null, m_result keeps its initial error, so the next check returns.
    if (texture)
        m_result = texture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(m_result))
        return;

    D3DSURFACE_DESC level = {};
    texture->GetLevelDesc(0, &level);
    // Set only once the lock has succeeded, so the destructor unlocks nothing that was not locked.
    m_texture = texture;
    m_bits = locked.pBits;
    m_width = level.Width;
    m_height = level.Height;
    // The slice pitch stays 0, as a single slice never needs it.
    m_depth = 1;
    m_rowPitch = static_cast<std::size_t>(locked.Pitch);
}

TextureLock::TextureLock(IDirect3DVolumeTexture9* volume)
{
    D3DLOCKED_BOX locked = {};
    if (volume)
        m_result = volume->LockBox(0, &locked, nullptr, 0);
    if (FAILED(m_result))
        return;

    D3DVOLUME_DESC level = {};
    volume->GetLevelDesc(0, &level);
    m_volume = volume;
    m_bits = locked.pBits;
    m_width = level.Width;
    m_height = level.Height;
    m_depth = level.Depth;
    m_rowPitch = static_cast<std::size_t>(locked.RowPitch);
    m_slicePitch = static_cast<std::size_t>(locked.SlicePitch);
}

TextureLock::~TextureLock()
{
    if (m_texture)
        m_texture->UnlockRect(0);
    if (m_volume)
        m_volume->UnlockBox(0);
}

void TextureLock::Write(std::size_t first, std::size_t count, const void* texels, std::size_t texelSize) const
{
    const std::size_t total = m_width * m_height * m_depth;
    if (first >= total)
        return;

    // Comparing with what remains, not adding first and count, keeps a huge count from
    // overflowing.
    const std::size_t end = first + std::min(count, total - first);
    for (std::size_t texel = first; texel < end;)
    {
        const std::size_t x = texel % m_width;
        const std::size_t row = texel / m_width;
        // A run ends with its row, since padding may follow. In a 4 x 2 x 2 volume, 6 texels from
        // number 3 go as runs of 1, 4 and 1; the last starts at texel 8, row 2, which is row 0 of
        // slice 1.
        const std::size_t run = std::min(m_width - x, end - texel);
        const std::size_t offset = row / m_height * m_slicePitch + row % m_height * m_rowPitch + x * texelSize;
        std::memcpy(static_cast<std::byte*>(m_bits) + offset,
                    static_cast<const std::byte*>(texels) + (texel - first) * texelSize, run * texelSize);
        texel += run;
    }
}

} // namespace orvel::dx9
