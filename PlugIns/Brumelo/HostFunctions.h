#pragma once

#include <d3d9.h>

namespace orvel::plugin
{

/// What the host offers. The device and the textures stay the host's: never release them, and ask anew in each call.
struct HostFunctions
{
    /// Looks up all six. If any is missing it says so on the error stream and gives none.
    static HostFunctions Find(const void* coreData);

    /// Only then may the functions be called.
    bool IsComplete() const { return GetExist != nullptr; }

    /// Null for a negative number, for an image without a texture, and without a host.
    IDirect3DTexture9* FindTexture(int image) const { return GetPointer && image >= 0 ? GetPointer(image) : nullptr; }

    bool (*GetExist)(int image) = nullptr;
    IDirect3DTexture9* (*MakeRenderTarget)(int image, int width, int height, D3DFORMAT format) = nullptr;
    IDirect3DTexture9* (*GetPointer)(int image) = nullptr;
    IDirect3DDevice9* (*GetDirect3DDevice)() = nullptr;
    int (*GetDisplayWidth)() = nullptr;
    int (*GetDisplayHeight)() = nullptr;
};

} // namespace orvel::plugin
