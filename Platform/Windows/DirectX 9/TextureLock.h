#pragma once

#include "Base/Export.h"

#include <d3d9.h>

#include <cstddef>

namespace orvel::dx9
{

/// Keeps the whole of level 0 of a 2-D or volume texture locked.
/// With a null texture, or one that cannot be locked, it is false and drops what is written.
class ORVEL_API TextureLock
{
public:
    explicit TextureLock(IDirect3DTexture9* texture);
    explicit TextureLock(IDirect3DVolumeTexture9* volume);
    TextureLock(const TextureLock&) = delete;
    TextureLock& operator=(const TextureLock&) = delete;
    ~TextureLock();

    explicit operator bool() const { return SUCCEEDED(m_result); }
    HRESULT GetResult() const { return m_result; }

    /// The first texel, for a writer that fills the level as one packed array.
    void* GetBits() const { return m_bits; }

    /// Copies a block of texels. They are numbered x fastest, then y, then z, however the driver pads its rows.
    /// What lies beyond the last texel is dropped.
    /// @param texelSize  bytes, as the texture's format has them
    void Write(std::size_t first, std::size_t count, const void* texels, std::size_t texelSize) const;

private:
    IDirect3DTexture9* m_texture = nullptr;
    IDirect3DVolumeTexture9* m_volume = nullptr;
    HRESULT m_result = D3DERR_INVALIDCALL;
    void* m_bits = nullptr;
    std::size_t m_width = 0, m_height = 0, m_depth = 0; ///< texels
    std::size_t m_rowPitch = 0, m_slicePitch = 0;       ///< bytes
};

} // namespace orvel::dx9
