#pragma once

#include "StandIns/Host/Owned.h"
#include "StandIns/Host/Picture.h"

#include <map>

namespace standin
{

/// The host's numbered images. A new image replaces one of the same number.
class Images
{
public:
    /// The device must outlive the images.
    explicit Images(IDirect3DDevice9* device) : m_device(device) {}

    /// Null when there is no such image.
    IDirect3DTexture9* Find(int number) const;

    /// Null when the device refuses.
    IDirect3DTexture9* MakeRenderTarget(int number, int width, int height, D3DFORMAT format);

    /// A PNG, JPEG or DDS file. Both throw std::runtime_error when there is nothing to read.
    void Read(int number, const std::filesystem::path& file);
    Picture GetPicture(int number) const;

    /// Does nothing when there is no such image.
    void Drop(int number) { m_textures.erase(number); }
    void DropRenderTargets();

private:
    IDirect3DDevice9* m_device;
    std::map<int, Owned<IDirect3DTexture9>> m_textures;
};

} // namespace standin
