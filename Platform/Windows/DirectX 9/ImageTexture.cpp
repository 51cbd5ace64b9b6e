/*
 * Switches between an image loaded from file and a lent texture, and loads its own only while no
 * loan is open.
 */
#include "Platform/Windows/DirectX 9/ImageTexture.h"

#include <d3dx9.h>

namespace orvel::dx9
{

HRESULT ImageTexture::LoadFile(IDirect3DDevice9* device, IDirect3DTexture9*& texture, const char* fileName)
{
    return D3DXCreateTextureFromFileA(device, fileName, &texture);
}

HRESULT ImageTexture::Restore(IDirect3DDevice9* device)
{
    m_device = device;
    return m_onLoan ? S_OK : LoadOwn();
}

void ImageTexture::Invalidate()
{
    m_device = nullptr;
    m_own.Reset();
}

void ImageTexture::Borrow(IDirect3DTexture9* texture)
{
    // The old state tells a loan that ends from a repeated null, which must not load the file
    // again.
    const bool wasOnLoan = std::exchange(m_onLoan, texture != nullptr);
    m_borrowed = texture;
    if (m_onLoan)
        m_own.Reset();
    else if (wasOnLoan && m_device)
        LoadOwn();
}

HRESULT ImageTexture::LoadOwn()
{
    return m_load(m_device, *m_own.Receive(), m_fileName);
}

} // namespace orvel::dx9
