/*
 * Creates textures for a Device, either empty at a requested size or filled from an encoded image.
 * The first two calls fit sizes, level count and format to the device and leave the creation to
 * it. The three loading calls differ only in where the bytes come from: each hands them to Load,
 * which decodes them, creates a managed texture and fills its levels. Load sets the caller's
 * pointer to null before anything can fail.
 */
#include "StandIns/D3DX/Bitmap.h"
#include "StandIns/D3DX/Sources.h"
#include "StandIns/Direct3D9/Device.h"
#include "StandIns/Direct3D9/DeviceTime.h"

#include <d3dx9.h>

#include <algorithm>
#include <utility>

using namespace standin;

namespace
{

// The textures of this system are a few hundred KB. The limit keeps a huge file from filling the memory.
constexpr std::size_t MaxTextureFileBytes = std::size_t(1) << 30;

// D3DX_DEFAULT is ~0u, so it must be tested before the clamp, which would turn it into `most`. A
// side of 0 becomes 1.
UINT FitSide(UINT side, UINT most)
{
    constexpr UINT DefaultSide = 256;
    return side == D3DX_DEFAULT ? DefaultSide : std::clamp(side, 1u, most);
}

// D3DX_DEFAULT exceeds the count of any chain and so becomes 0, which asks Direct3D for the full
// chain.
UINT FitLevels(UINT levels, Extent extent)
{
    return levels > extent.CountLevels() ? 0 : levels;
}

D3DFORMAT FitFormat(const Device& device, D3DFORMAT format, DWORD usage)
{
    for (const D3DFORMAT candidate : {format, D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F, D3DFMT_A8R8G8B8})
        if (device.HasFormat(candidate, usage))
            return candidate;
    // None fits, so the creation call gets the original request to judge.
    return format;
}

// 300 gives 512, while 256 stays 256 and 0 gives 1.
UINT RoundUpToPowerOfTwo(UINT side)
{
    UINT power = 1;
    while (power < side)
        power *= 2;
    return power;
}

HRESULT FillLevels(IDirect3DTexture9& texture, Bitmap bitmap)
{
    for (UINT level = 0; level < texture.GetLevelCount(); ++level)
    {
        D3DSURFACE_DESC desc;
        D3DLOCKED_RECT locked;
        texture.GetLevelDesc(level, &desc);
        if (const HRESULT result = texture.LockRect(level, &locked, nullptr, 0); FAILED(result))
            return result;
        // Each level is scaled from the one before, not from the source image. The texels go in as
        // one run of 32-bit values, so the locked rows must follow one another without padding.
        bitmap = bitmap.Resized(desc.Width, desc.Height);
        std::copy(bitmap.texels.begin(), bitmap.texels.end(), static_cast<D3DCOLOR*>(locked.pBits));
        texture.UnlockRect(level);
    }
    return D3D_OK;
}

HRESULT Load(IDirect3DDevice9* device, const std::optional<std::string>& file, IDirect3DTexture9** texture)
{
    *texture = nullptr;
    if (!device)
        return D3DERR_INVALIDCALL;
    const std::optional<Bitmap> bitmap = file ? Bitmap::Decode(*file) : std::nullopt;
    if (!bitmap)
        return D3DXERR_INVALIDDATA;

    const D3DCAPS9& caps = Device::From(device).GetCaps();
    // Rounding comes before the limit: a width of 9000 becomes 16384 and then 8192 under the
    // default caps. Both formats take four bytes per texel, which is what FillLevels writes.
    HRESULT result =
        device->CreateTexture(FitSide(RoundUpToPowerOfTwo(bitmap->width), caps.MaxTextureWidth),
                              FitSide(RoundUpToPowerOfTwo(bitmap->height), caps.MaxTextureHeight), 0, 0,
                              bitmap->hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, texture, nullptr);
    // A partly filled texture is released, and the caller's pointer is null again.
    if (SUCCEEDED(result) && FAILED(result = FillLevels(**texture, *bitmap)))
        std::exchange(*texture, nullptr)->Release();
    return result;
}

} // namespace

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** texture)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    Device& owner = Device::From(device);
    const Extent size{FitSide(width, owner.GetCaps().MaxTextureWidth),
                      FitSide(height, owner.GetCaps().MaxTextureHeight), 1};
    return owner.CreateTexture(size.width, size.height, FitLevels(levels, size), usage, FitFormat(owner, format, usage),
                               pool, texture, nullptr);
}

HRESULT D3DXCreateVolumeTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    Device& owner = Device::From(device);
    const UINT most = owner.GetCaps().MaxVolumeExtent;
    const Extent size{FitSide(width, most), FitSide(height, most), FitSide(depth, most)};
    return owner.CreateVolumeTexture(size.width, size.height, size.depth, FitLevels(levels, size), usage,
                                     FitFormat(owner, format, usage), pool, texture, nullptr);
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, LPCSTR file, IDirect3DTexture9** texture)
{
    const DeviceTime time;
    std::string refusal;
    // The refusal text is dropped: a refused file reaches Load as no bytes and fails like a
    // missing one.
    return Load(device, ReadFile(file, MaxTextureFileBytes, refusal), texture);
}

HRESULT D3DXCreateTextureFromResourceA(IDirect3DDevice9* device, HMODULE module, LPCSTR resource,
                                       IDirect3DTexture9** texture)
{
    const DeviceTime time;
    return Load(device, ReadResource(module, resource), texture);
}

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** texture)
{
    const DeviceTime time;
    return Load(device, std::string(static_cast<const char*>(data), size), texture);
}
