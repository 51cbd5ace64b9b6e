/*
 * Forwards calls to the texture that owns the level, so a reference held on a surface keeps the
 * whole texture alive.
 */
#include "StandIns/Direct3D9/Surface.h"

#include "StandIns/Direct3D9/Texture.h"

namespace standin
{

ULONG Surface::AddRef()
{
    return m_texture.AddRef();
}

ULONG Surface::Release()
{
    return m_texture.Release();
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc)
{
    return m_texture.GetLevelDesc(m_level, desc);
}

TexelStore& Surface::GetTexels() const
{
    return m_texture.GetTexels();
}

std::shared_ptr<Surface> Surface::Share()
{
    return m_texture.Share(this);
}

} // namespace standin
