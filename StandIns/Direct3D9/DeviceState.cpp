#include "StandIns/Direct3D9/DeviceState.h"

namespace standin
{

const std::vector<RenderState>& GetRenderStates()
{
    constexpr bool Drawn = false, Refused = true;
    constexpr DWORD One = 0x3F800000; // 1.0f
    static const std::vector<RenderState> states = {
        {D3DRS_ZENABLE, "ZENABLE", D3DZB_TRUE, Drawn},
        {D3DRS_ZWRITEENABLE, "ZWRITEENABLE", TRUE, Drawn},
        {D3DRS_ZFUNC, "ZFUNC", D3DCMP_LESSEQUAL, Drawn},
        {D3DRS_DEPTHBIAS, "DEPTHBIAS", 0, Refused},
        {D3DRS_SLOPESCALEDEPTHBIAS, "SLOPESCALEDEPTHBIAS", 0, Refused},
        {D3DRS_STENCILENABLE, "STENCILENABLE", FALSE, Refused},
        {D3DRS_STENCILFUNC, "STENCILFUNC", D3DCMP_ALWAYS, Drawn},
        {D3DRS_FILLMODE, "FILLMODE", D3DFILL_SOLID, Refused},
        {D3DRS_CULLMODE, "CULLMODE", D3DCULL_CCW, Drawn},
        {D3DRS_CLIPPLANEENABLE, "CLIPPLANEENABLE", 0, Refused},
        {D3DRS_LIGHTING, "LIGHTING", TRUE, Drawn},
        {D3DRS_FOGENABLE, "FOGENABLE", FALSE, Refused},
        {D3DRS_FOGCOLOR, "FOGCOLOR", 0, Drawn},
        {D3DRS_FOGTABLEMODE, "FOGTABLEMODE", D3DFOG_NONE, Drawn},
        {D3DRS_FOGSTART, "FOGSTART", 0, Drawn},
        {D3DRS_FOGEND, "FOGEND", One, Drawn},
        {D3DRS_ALPHATESTENABLE, "ALPHATESTENABLE", FALSE, Drawn},
        {D3DRS_ALPHAFUNC, "ALPHAFUNC", D3DCMP_ALWAYS, Drawn},
        {D3DRS_ALPHAREF, "ALPHAREF", 0, Drawn},
        {D3DRS_ALPHABLENDENABLE, "ALPHABLENDENABLE", FALSE, Drawn},
        {D3DRS_SRCBLEND, "SRCBLEND", D3DBLEND_ONE, Drawn},
        {D3DRS_DESTBLEND, "DESTBLEND", D3DBLEND_ZERO, Drawn},
        {D3DRS_BLENDOP, "BLENDOP", D3DBLENDOP_ADD, Drawn},
        {D3DRS_SEPARATEALPHABLENDENABLE, "SEPARATEALPHABLENDENABLE", FALSE, Drawn},
        {D3DRS_SRCBLENDALPHA, "SRCBLENDALPHA", D3DBLEND_ONE, Drawn},
        {D3DRS_DESTBLENDALPHA, "DESTBLENDALPHA", D3DBLEND_ZERO, Drawn},
        {D3DRS_BLENDOPALPHA, "BLENDOPALPHA", D3DBLENDOP_ADD, Drawn},
        {D3DRS_COLORWRITEENABLE, "COLORWRITEENABLE", 0xF, Drawn},
        {D3DRS_SRGBWRITEENABLE, "SRGBWRITEENABLE", FALSE, Refused},
    };
    return states;
}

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
