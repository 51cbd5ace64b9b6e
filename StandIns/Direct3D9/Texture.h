/*
 * Joins Direct3D's flat texture interface to the shared resource code, and adds a surface for each
 * mip level so that one level can be handed out by itself.
 */
#pragma once

#include "StandIns/Direct3D9/Resource.h"
#include "StandIns/Direct3D9/Surface.h"

#include <vector>

namespace standin
{

class Texture final : public Unknown<IDirect3DTexture9, Resource>
{
public:
    Texture(Device& device, const ResourceDesc& desc);

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return GetDesc().levels; }
    void GenerateMipSubLevels() override {} // they are brought up to date whenever they are read

    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override { return Unlock(level); }

    // Needs at least one level, since front() of an empty vector is undefined.
    Surface& GetTopSurface() { return m_surfaces.front(); }

private:
    // Index n holds level n. Each surface is made with a reference to this texture.
    std::vector<Surface> m_surfaces;
};

} // namespace standin
