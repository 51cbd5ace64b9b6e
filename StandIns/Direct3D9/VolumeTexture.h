/*
 * Joins Direct3D's volume texture interface to the shared resource code, which checks levels and
 * does the locking. Unlike the flat texture, it has no surfaces to hand out.
 */
#pragma once

#include "StandIns/Direct3D9/Resource.h"

namespace standin
{

class VolumeTexture final : public Unknown<IDirect3DVolumeTexture9, Resource>
{
public:
    using Unknown::Unknown;

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
    DWORD GetLevelCount() override { return GetDesc().levels; }
    void GenerateMipSubLevels() override {} // volumes cannot have generated levels

    // Lock fills the caller's struct directly, as a volume needs both the row and the slice pitch.
    HRESULT LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX*, DWORD) override { return Lock(level, *locked); }
    HRESULT UnlockBox(UINT level) override { return Unlock(level); }

    HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) override
    {
        // Checked first, so a refused level leaves desc untouched.
        if (FAILED(CheckLevel(level)))
            return D3DERR_INVALIDCALL;
        const ResourceDesc& own = GetDesc();
        const Extent size = own.extent.AtLevel(level);
        *desc = {own.format, D3DRTYPE_VOLUME, own.usage, own.pool, size.width, size.height, size.depth};
        return D3D_OK;
    }
};

} // namespace standin
