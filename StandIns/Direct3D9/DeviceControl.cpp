/*
 * Makes devices for tests and looks into them from outside: a Device leaves here as a plain
 * IDirect3DDevice9, and Control turns that pointer back into the Device to reach its test side.
 * The Find functions turn a state's name into its Direct3D number, or into nothing when their
 * table lacks it. ReadBack copies texels out through the resource that owns them.
 */
#include "StandIns/Direct3D9/DeviceControl.h"

#include "StandIns/Direct3D9/Device.h"
#include "StandIns/Direct3D9/DeviceTime.h"

namespace standin
{

IDirect3DDevice9* CreateDevice(UINT width, UINT height)
{
    const DeviceTime time;
    // Both sides are checked before a Device is constructed. A side equal to the limit still
    // passes.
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
    // The match is exact, case and all: "ALPHAFUNC" is found, "D3DRS_ALPHAFUNC" is not.
    for (const RenderState& state : GetRenderStates())
        if (state.name == name)
            return state.type;
    return std::nullopt;
}

// clang-format off
#define NAMED(prefix, name) {prefix##name, #name}
// clang-format on

std::optional<D3DSAMPLERSTATETYPE> FindSamplerState(std::string_view name)
{
    // NAMED(D3DSAMP_, ADDRESSU) becomes {D3DSAMP_ADDRESSU, "ADDRESSU"}. These are the states that
    // the constructor of DeviceState fills in, so a state added here needs a default there.
    static const std::pair<D3DSAMPLERSTATETYPE, std::string_view> states[] = {
        NAMED(D3DSAMP_, ADDRESSU),      NAMED(D3DSAMP_, ADDRESSV),      NAMED(D3DSAMP_, ADDRESSW),
        NAMED(D3DSAMP_, BORDERCOLOR),   NAMED(D3DSAMP_, MAGFILTER),     NAMED(D3DSAMP_, MINFILTER),
        NAMED(D3DSAMP_, MIPFILTER),     NAMED(D3DSAMP_, MIPMAPLODBIAS), NAMED(D3DSAMP_, MAXMIPLEVEL),
        NAMED(D3DSAMP_, MAXANISOTROPY), NAMED(D3DSAMP_, SRGBTEXTURE),
    };
    for (const auto& [type, text] : states)
        if (text == name)
            return type;
    return std::nullopt;
}

std::optional<D3DTEXTURESTAGESTATETYPE> FindStageState(std::string_view name)
{
    static const std::pair<D3DTEXTURESTAGESTATETYPE, std::string_view> states[] = {
        NAMED(D3DTSS_, COLOROP),        NAMED(D3DTSS_, COLORARG1),
        NAMED(D3DTSS_, COLORARG2),      NAMED(D3DTSS_, ALPHAOP),
        NAMED(D3DTSS_, ALPHAARG1),      NAMED(D3DTSS_, ALPHAARG2),
        NAMED(D3DTSS_, BUMPENVMAT00),   NAMED(D3DTSS_, BUMPENVMAT01),
        NAMED(D3DTSS_, BUMPENVMAT10),   NAMED(D3DTSS_, BUMPENVMAT11),
        NAMED(D3DTSS_, TEXCOORDINDEX),  NAMED(D3DTSS_, BUMPENVLSCALE),
        NAMED(D3DTSS_, BUMPENVLOFFSET), NAMED(D3DTSS_, TEXTURETRANSFORMFLAGS),
        NAMED(D3DTSS_, COLORARG0),      NAMED(D3DTSS_, ALPHAARG0),
        NAMED(D3DTSS_, RESULTARG),      NAMED(D3DTSS_, CONSTANT),
    };
    for (const auto& [type, text] : states)
        if (text == name)
            return type;
    return std::nullopt;
}

#undef NAMED

Image ReadBack(IDirect3DSurface9* surface)
{
    const DeviceTime time;
    // The cast is unchecked, so the surface has to be one of ours and not null. The texels hold
    // the levels of a whole texture, hence the level of the surface.
    const Surface& own = static_cast<Surface&>(*surface);
    return own.GetTexels().Read(own.GetLevel());
}

Image ReadBack(IDirect3DBaseTexture9* texture, UINT level)
{
    const DeviceTime time;
    return Resource::From(texture)->GetTexels().Read(level);
}

} // namespace standin
