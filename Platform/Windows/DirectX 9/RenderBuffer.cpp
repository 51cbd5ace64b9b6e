/*
 * Makes a texture that can be drawn into along with the surface of its one level, and clears the
 * bound target.
 */
#include "Platform/Windows/DirectX 9/RenderBuffer.h"

namespace orvel::dx9
{

HRESULT RenderBuffer::Create(IDirect3DDevice9* device, int width, int height, D3DFORMAT format)
{
    // A surface keeps its texture alive, so it must go before the old texture can be freed.
    surface.Reset();
    const HRESULT result =
        device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1, D3DUSAGE_RENDERTARGET, format,
                              D3DPOOL_DEFAULT, texture.Receive(), nullptr);
    return FAILED(result) ? result : texture->GetSurfaceLevel(0, surface.Receive());
}

HRESULT ClearToBlack(IDirect3DDevice9* device, bool depthToo)
{
    constexpr D3DCOLOR OpaqueBlack = 0xFF000000;
    return device->Clear(0, nullptr, D3DCLEAR_TARGET | (depthToo ? D3DCLEAR_ZBUFFER : 0), OpaqueBlack, 1, 0);
}

} // namespace orvel::dx9
