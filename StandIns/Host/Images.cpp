/*
 * Keeps textures in a map by number, where each entry holds one reference that is released when
 * the entry is replaced or erased. Creating and reading store a texture only once the call has
 * succeeded, so a failure leaves an earlier image of that number in place. GetPicture finds its
 * texture the same way as outside callers do, through Find.
 */
#include "StandIns/Host/Images.h"

#include "StandIns/Direct3D9/DeviceControl.h"

#include <d3dx9.h>

#include <stdexcept>

namespace standin
{

IDirect3DTexture9* Images::Find(int number) const
{
    const auto found = m_textures.find(number);
    return found == m_textures.end() ? nullptr : found->second.get();
}

IDirect3DTexture9* Images::MakeRenderTarget(int number, int width, int height, D3DFORMAT format)
{
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(m_device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture,
                                       nullptr)))
        return nullptr;
    m_textures[number].reset(texture);
    return texture;
}

void Images::Read(int number, const std::filesystem::path& file)
{
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(D3DXCreateTextureFromFileA(m_device, file.c_str(), &texture)))
        throw std::runtime_error("cannot read an image from " + file.string());
    m_textures[number].reset(texture);
}

Picture Images::GetPicture(int number) const
{
    IDirect3DTexture9* texture = Find(number);
    if (!texture)
        throw std::runtime_error("there is no image " + std::to_string(number));
    return Picture(ReadBack(texture));
}

void Images::DropRenderTargets()
{
    for (auto image = m_textures.begin(); image != m_textures.end();)
    {
        D3DSURFACE_DESC level = {};
        image->second->GetLevelDesc(0, &level);
        // The usage flag comes from the texture, as the map does not record how an image was made.
        // The loop goes on from what erase returns, since the old iterator is no longer valid.
        image = level.Usage & D3DUSAGE_RENDERTARGET ? m_textures.erase(image) : std::next(image);
    }
}

} // namespace standin
