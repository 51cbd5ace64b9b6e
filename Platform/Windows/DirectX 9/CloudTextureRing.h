#pragma once

#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "Platform/Windows/DirectX 9/DeviceObject.h"
#include "Platform/Windows/DirectX 9/TextureLock.h"
#include "Platform/Windows/DirectX 9/VReturn.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace orvel::dx9
{

/// The three textures that a cloud keyframer feeds: 0 and 1 are blended while 2 is being filled. It holds all three
/// or none. `Texture` is IDirect3DTexture9 or IDirect3DVolumeTexture9.
template <class Texture>
class CloudTextureRing
{
public:
    /// Replaces the textures. Nothing happens without a device, or when a size is 0.
    /// @param height  only volumes have one
    void Create(IDirect3DDevice9* device, unsigned width, unsigned length, unsigned height)
    {
        if (!device || width == 0 || length == 0 || height == 0)
            return;

        // The check asks about dynamic textures, so it may refuse a format that these can have.
        V_REPORT(CanUseTextureFormat(device, Format));

        for (DeviceObject<Texture>& texture : m_textures)
        {
            m_result = V_REPORT(CreateTexture(device, width, length, height, texture.Receive()));
            if (FAILED(m_result))
            {
                m_textures = {};
                return;
            }
        }
    }

    /// Why the last Create left the ring empty, or S_OK.
    HRESULT GetResult() const { return m_result; }

    void Reset() { *this = {}; }
    bool IsEmpty() const { return !m_textures[0]; }
    Texture* operator[](std::size_t index) const { return m_textures[index]; }

    /// Copies a block of 32-bit texels. It is dropped when there is no such texture, or none that can be locked.
    void Fill(int index, unsigned first, unsigned count, const void* texels)
    {
        if (const auto slot = static_cast<std::size_t>(index); slot < m_textures.size() && count > 0)
            TextureLock(m_textures[slot].Get()).Write(first, count, texels, sizeof(std::uint32_t));
    }

    /// Texture 1 becomes 0, 2 becomes 1, and the old 0 is the next to be filled.
    void Cycle() { std::rotate(m_textures.begin(), m_textures.begin() + 1, m_textures.end()); }

private:
    static constexpr D3DFORMAT Format = D3DFMT_A8R8G8B8;

    static HRESULT CreateTexture(IDirect3DDevice9* device, UINT width, UINT length, UINT, IDirect3DTexture9** texture)
    {
        return D3DXCreateTexture(device, width, length, 1, 0, Format, D3DPOOL_MANAGED, texture);
    }

    static HRESULT CreateTexture(IDirect3DDevice9* device, UINT width, UINT length, UINT height,
                                 IDirect3DVolumeTexture9** texture)
    {
        return D3DXCreateVolumeTexture(device, width, length, height, 1, 0, Format, D3DPOOL_MANAGED, texture);
    }

    std::array<DeviceObject<Texture>, 3> m_textures;
    HRESULT m_result = S_OK;
};

} // namespace orvel::dx9
