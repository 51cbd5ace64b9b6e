/*
 * Holds a table as either a flat or a volume texture, dropping one kind when the other is made.
 */
#include "Platform/Windows/DirectX 9/TableTexture.h"

#include <d3dx9.h>

namespace orvel::dx9
{

HRESULT TableTexture::CreateFlat(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format)
{
    // IsVolume looks at the volume alone, so one left here would hide the new flat texture from
    // Get and Lock.
    m_volume.Reset();
    return D3DXCreateTexture(device, width, height, 1, 0, format, D3DPOOL_MANAGED, m_flat.Receive());
}

HRESULT TableTexture::CreateVolume(IDirect3DDevice9* device, UINT width, UINT height, UINT depth, D3DFORMAT format)
{
    m_flat.Reset();
    return D3DXCreateVolumeTexture(device, width, height, depth, 1, 0, format, D3DPOOL_MANAGED, m_volume.Receive());
}

IDirect3DBaseTexture9* TableTexture::Get() const
{
    if (IsVolume())
        return m_volume;
    return m_flat;
}

TextureLock TableTexture::Lock() const
{
    // With neither texture, the flat branch passes null.
    return IsVolume() ? TextureLock(m_volume.Get()) : TextureLock(m_flat.Get());
}

} // namespace orvel::dx9
