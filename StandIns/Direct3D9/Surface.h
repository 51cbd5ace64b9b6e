#pragma once

#include "StandIns/Direct3D9/TexelStore.h"

#include <d3d9.h>

#include <memory>

namespace standin
{

class Texture;

/// One level of a texture, whose reference count it shares. The back buffer and the depth buffers are surfaces of
/// textures that no caller sees.
class Surface final : public IDirect3DSurface9
{
public:
    Surface(Texture& texture, UINT level) : m_texture(texture), m_level(level) {}

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;

    Texture& GetTexture() const { return m_texture; }
    UINT GetLevel() const { return m_level; }
    TexelStore& GetTexels() const;
    Extent GetExtent() const { return GetTexels().GetExtent(m_level); }
    std::shared_ptr<Surface> Share();

private:
    Texture& m_texture;
    UINT m_level;
};

} // namespace standin
