// TWKImageDebug.dll: the part of the Tarnwick runtime that keeps a game's numbered images.

#include "StandIns/Host/Owned.h"
#include "Tests/PlugIns/WindowsHost/Modules.h"

#include <map>

namespace
{

IDirect3DDevice9* device = nullptr;
std::map<int, standin::Owned<IDirect3DTexture9>> images;

} // namespace

extern "C"
{
    void UseDevice(IDirect3DDevice9* hostDevice)
    {
        device = hostDevice;
    }

    void DropImages(bool renderTargetsOnly)
    {
        for (auto image = images.begin(); image != images.end();)
        {
            D3DSURFACE_DESC level = {};
            image->second->GetLevelDesc(0, &level);
            const bool drop = !renderTargetsOnly || (level.Usage & D3DUSAGE_RENDERTARGET);
            image = drop ? images.erase(image) : std::next(image);
        }
    }

    bool GetExist(int image)
    {
        return images.count(image) != 0;
    }

    IDirect3DTexture9* GetPointer(int image)
    {
        const auto found = images.find(image);
        return found == images.end() ? nullptr : found->second.get();
    }

    IDirect3DTexture9* MakeRenderTarget(int image, int width, int height, D3DFORMAT format)
    {
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1, D3DUSAGE_RENDERTARGET,
                                         format, D3DPOOL_DEFAULT, &texture, nullptr)))
            return nullptr;
        images[image].reset(texture);
        return texture;
    }
} // extern "C"
