#include "StandIns/Direct3D9/DeviceControl.h"

#include "StandIns/Direct3D9/Device.h"
#include "StandIns/Direct3D9/DeviceTime.h"

namespace standin
{

IDirect3DDevice9* CreateDevice(UINT width, UINT height)
{
    const DeviceTime time;
    if (width == 0 || height == 0 || width > Device::MaxTextureSize || height > Device::MaxTextureSize)
        return nullptr;
    return new Device(width, height);
}

DeviceControl& Control(IDirect3DDevice9* device)
{
    return Device::From(device);
}

std::optional<D3DRENDERSTATETYPE> FindRenderState(std::string_view name)
{
    for (const RenderState& state : GetRenderStates())
        if (state.name == name)
            return state.type;
    return std::nullopt;
}

Image ReadBack(IDirect3DSurface9* surface)
{
    const DeviceTime time;
    const Surface& own = static_cast<Surface&>(*surface);
    return own.GetTexels().Read(own.GetLevel());
}

Image ReadBack(IDirect3DBaseTexture9* texture, UINT level)
{
    const DeviceTime time;
    return Resource::From(texture)->GetTexels().Read(level);
}

} // namespace standin
