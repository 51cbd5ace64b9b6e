/*
 * Keeps one surface for each mip level, all made in the constructor. Level queries are answered
 * from the resource's description and surface requests from that list, while locks go through the
 * same box-shaped Lock that volumes use.
 */
#include "StandIns/Direct3D9/Texture.h"

namespace standin
{

Texture::Texture(Device& device, const ResourceDesc& desc) : Unknown(device, desc)
{
    // Only the constructor adds surfaces, so the addresses that GetSurfaceLevel hands out later do
    // not move.
    for (UINT level = 0; level < GetDesc().levels; ++level)
        m_surfaces.emplace_back(*this, level);
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (FAILED(CheckLevel(level)))
        return D3DERR_INVALIDCALL;
    const ResourceDesc& own = GetDesc();
    const Extent size = own.extent.AtLevel(level);
    *desc = {own.format, D3DRTYPE_SURFACE, own.usage, own.pool, D3DMULTISAMPLE_NONE, 0, size.width, size.height};
    return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    *surface = nullptr;
    return FAILED(CheckLevel(level)) ? D3DERR_INVALIDCALL : HandOut(&m_surfaces[level], surface);
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT*, DWORD)
{
    D3DLOCKED_BOX box;
    // A flat level has a single slice, so the box's slice pitch is dropped.
    const HRESULT result = Lock(level, box);
    *locked = {box.RowPitch, box.pBits};
    return result;
}

} // namespace standin
