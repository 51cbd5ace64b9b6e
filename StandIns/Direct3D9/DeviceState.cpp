#include "StandIns/Direct3D9/DeviceState.h"

namespace standin
{

// In the table of states, each name stands once: as the identifier without its prefix D3DRS_.
// clang-format off
#define STATE(name, initial, refused) {D3DRS_##name, #name, initial, refused}
// clang-format on

const std::vector<RenderState>& GetRenderStates()
{
    constexpr bool Drawn = false, Refused = true;
    constexpr DWORD One = 0x3F800000; // 1.0f
    static const std::vector<RenderState> states = {
        STATE(ZENABLE, D3DZB_TRUE, Drawn),
        STATE(ZWRITEENABLE, TRUE, Drawn),
        STATE(ZFUNC, D3DCMP_LESSEQUAL, Drawn),
        STATE(DEPTHBIAS, 0, Refused),
        STATE(SLOPESCALEDEPTHBIAS, 0, Refused),
        STATE(STENCILENABLE, FALSE, Refused),
        STATE(STENCILFUNC, D3DCMP_ALWAYS, Drawn),
        STATE(FILLMODE, D3DFILL_SOLID, Refused),
        STATE(CULLMODE, D3DCULL_CCW, Drawn),
        STATE(CLIPPLANEENABLE, 0, Refused),
        STATE(LIGHTING, TRUE, Drawn),
        STATE(FOGENABLE, FALSE, Refused),
        STATE(FOGCOLOR, 0, Drawn),
        STATE(FOGTABLEMODE, D3DFOG_NONE, Drawn),
        STATE(FOGSTART, 0, Drawn),
        STATE(FOGEND, One, Drawn),
        STATE(ALPHATESTENABLE, FALSE, Drawn),
        STATE(ALPHAFUNC, D3DCMP_ALWAYS, Drawn),
        STATE(ALPHAREF, 0, Drawn),
        STATE(ALPHABLENDENABLE, FALSE, Drawn),
        STATE(SRCBLEND, D3DBLEND_ONE, Drawn),
        STATE(DESTBLEND, D3DBLEND_ZERO, Drawn),
        STATE(BLENDOP, D3DBLENDOP_ADD, Drawn),
        STATE(SEPARATEALPHABLENDENABLE, FALSE, Drawn),
        STATE(SRCBLENDALPHA, D3DBLEND_ONE, Drawn),
        STATE(DESTBLENDALPHA, D3DBLEND_ZERO, Drawn),
        STATE(BLENDOPALPHA, D3DBLENDOP_ADD, Drawn),
        STATE(COLORWRITEENABLE, 0xF, Drawn),
        STATE(SRGBWRITEENABLE, FALSE, Refused),
    };
    return states;
}

#undef STATE

DeviceState::DeviceState()
{
    for (const RenderState& state : GetRenderStates())
        renderStates[state.type] = state.initial;

    for (Sampler& sampler : samplers)
        sampler.states = {
            {D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP}, {D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP},
            {D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP}, {D3DSAMP_BORDERCOLOR, 0},
            {D3DSAMP_MAGFILTER, D3DTEXF_POINT},   {D3DSAMP_MINFILTER, D3DTEXF_POINT},
            {D3DSAMP_MIPFILTER, D3DTEXF_NONE},    {D3DSAMP_MAXANISOTROPY, 1},
            {D3DSAMP_SRGBTEXTURE, FALSE},
        };

    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1;
    transforms = {{D3DTS_WORLD, identity}, {D3DTS_VIEW, identity}, {D3DTS_PROJECTION, identity}};
}

} // namespace standin
