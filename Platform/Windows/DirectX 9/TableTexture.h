#pragma once

#include "Base/Export.h"
#include "Platform/Windows/DirectX 9/DeviceObject.h"
#include "Platform/Windows/DirectX 9/TextureLock.h"

#include <d3d9.h>

namespace orvel::dx9
{

/// A model's table on the device: a 2-D or a volume texture of one level, in the managed pool.
class ORVEL_API TableTexture
{
public:
    /// Each replaces the texture. A failure leaves none.
    HRESULT CreateFlat(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format);
    HRESULT CreateVolume(IDirect3DDevice9* device, UINT width, UINT height, UINT depth, D3DFORMAT format);

    bool IsVolume() const { return m_volume != nullptr; }

    /// Null when there is none.
    IDirect3DBaseTexture9* Get() const;

    /// Without a texture the lock drops what is written.
    TextureLock Lock() const;

private:
    DeviceObject<IDirect3DTexture9> m_flat;
    DeviceObject<IDirect3DVolumeTexture9> m_volume;
};

} // namespace orvel::dx9
