#pragma once

#include "StandIns/Direct3D9/Object.h"
#include "StandIns/Direct3D9/TexelStore.h"

#include <set>

namespace standin
{

struct ResourceDesc
{
    ObjectKind kind;
    Extent extent;
    UINT levels; ///< 0 for a full mip chain
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
};

/// What flat and volume textures share: their texels and the rules for locking them.
class Resource : public Object
{
public:
    /// The device has checked the description.
    Resource(Device& device, const ResourceDesc& desc);

    /// Null for null.
    static Resource* From(IDirect3DBaseTexture9* texture) { return dynamic_cast<Resource*>(texture); }

    bool IsInDefaultPool() const override { return m_desc.pool == D3DPOOL_DEFAULT; }
    bool IsLocked() const { return !m_lockedLevels.empty(); }
    TexelStore& GetTexels() { return m_texels; }

    /// `levels` counts those that a caller can reach: generated ones are hidden.
    const ResourceDesc& GetDesc() const { return m_desc; }

protected:
    HRESULT CheckLevel(UINT level) const;
    HRESULT Lock(UINT level, D3DLOCKED_BOX& locked);
    HRESULT Unlock(UINT level);

private:
    ResourceDesc m_desc;
    TexelStore m_texels;
    std::set<UINT> m_lockedLevels;
};

} // namespace standin
