/*
 * Keeps a texture's description, texels and set of locked levels. Lock() hands out the store's
 * memory, and Unlock() only ends the lock: the upload waits until the texture is next used.
 */
#include "StandIns/Direct3D9/Resource.h"

#include "StandIns/Direct3D9/Device.h"
#include "StandIns/Direct3D9/DeviceTime.h"

namespace standin
{
namespace
{

bool GeneratesMips(const ResourceDesc& desc)
{
    return desc.usage & D3DUSAGE_AUTOGENMIPMAP;
}

// A 256 by 64 texture that generates mips stores 9 levels, though callers reach only one.
UINT CountStoredLevels(const ResourceDesc& desc)
{
    return desc.levels == 0 || GeneratesMips(desc) ? desc.extent.CountLevels() : desc.levels;
}

} // namespace

Resource::Resource(Device& device, const ResourceDesc& desc)
    : Object(device, desc.kind), m_desc(desc),
      m_texels(*TexelFormat::Find(desc.format), desc.extent, CountStoredLevels(desc),
               desc.kind == ObjectKind::VolumeTexture, GeneratesMips(desc))
{
    m_desc.levels = GeneratesMips(desc) ? 1 : CountStoredLevels(desc);
}

HRESULT Resource::CheckLevel(UINT level) const
{
    return level < m_desc.levels ? D3D_OK : GetDevice().Complain("The texture has no such level.");
}

HRESULT Resource::Lock(UINT level, D3DLOCKED_BOX& locked)
{
    const DeviceTime time;
    locked = {};
    if (FAILED(CheckLevel(level)))
        return D3DERR_INVALIDCALL;
    if (IsInDefaultPool() && !(m_desc.usage & D3DUSAGE_DYNAMIC))
        return GetDevice().Complain("Only dynamic textures of the default pool can be locked.");
    if (GetDevice().GetFaults().failingLocks)
        return E_FAIL;
    // Comes after the other checks, so a refused lock leaves no entry behind.
    if (!m_lockedLevels.insert(level).second)
        return GetDevice().Complain("The level is locked already.");

    const Extent size = m_texels.GetExtent(level);
    const UINT rowBytes = size.width * m_texels.GetFormat().bytes;
    // Rows are packed without padding: 64 texels of 4 bytes give a pitch of 256.
    locked = {static_cast<INT>(rowBytes), static_cast<INT>(rowBytes * size.height), m_texels.Edit(level)};
    return D3D_OK;
}

HRESULT Resource::Unlock(UINT level)
{
    return m_lockedLevels.erase(level) ? D3D_OK : GetDevice().Complain("The level is not locked.");
}

} // namespace standin
