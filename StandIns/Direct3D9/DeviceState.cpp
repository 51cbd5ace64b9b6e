/*
 * Holds the defaults of the device in one table of render states and in the constructor of
 * DeviceState. The table serves three users: the constructor copies its initial values,
 * FindRenderState searches its names, and CheckDraw compares current values with the initial ones
 * to refuse what cannot be shown. A wrong initial value would therefore both start the device
 * wrongly and, for a refused state, stop draws that changed nothing. Sampler states, texture
 * stages and transforms get their defaults in the constructor alone.
 */
#include "StandIns/Direct3D9/DeviceState.h"

namespace standin
{

// In the table of states, each name stands once: as the identifier without its prefix D3DRS_.
// clang-format off
#define STATE(name, initial, refused) {D3DRS_##name, #name, initial, refused}
// clang-format on

const std::vector<RenderState>& GetRenderStates()
{
    // Names for the last column, which becomes refusesDraws. STATE(FOGENABLE, FALSE, Refused)
    // expands to {D3DRS_FOGENABLE, "FOGENABLE", FALSE, true}, so a draw is refused while fog is
    // on, whereas FOGCOLOR may take any value.
    constexpr bool Drawn = false, Refused = true;
    // Direct3D passes float states as the bits of the float in a DWORD, so a plain 1 would mean a
    // tiny fraction. The exponent is stored with 127 added: 1 is 2 to the power 0, giving 127 <<
    // 23, and 64 is 2 to the power 6, giving 133 << 23. Float states that start at zero can use a
    // plain 0, whose bits are the same.
    constexpr DWORD One = 0x3F800000, SixtyFour = 0x42800000; // 1.0f and 64.0f
    // Keep has the value of D3DSTENCILOP_KEEP. AllBits and White are the same number with
    // different meanings: a mask that lets every bit through, and an opaque colour with alpha in
    // the top byte.
    constexpr DWORD Keep = 1, AllBits = 0xFFFFFFFF, White = 0xFFFFFFFF;
    // Drawn states the pipeline emulates, or they cannot change a picture of these draws: the fixed-function vertex
    // states (the fixed function here draws pre-transformed or unlit vertices), lines, points, patches, multisampling
    // and further render targets, none of which this device has, and the details of tests that are off by default.
    static const std::vector<RenderState> states = {
        STATE(ZENABLE, D3DZB_TRUE, Drawn),
        STATE(FILLMODE, D3DFILL_SOLID, Refused),
        STATE(SHADEMODE, D3DSHADE_GOURAUD, Refused),
        STATE(ZWRITEENABLE, TRUE, Drawn),
        STATE(ALPHATESTENABLE, FALSE, Drawn),
        STATE(LASTPIXEL, TRUE, Drawn),
        STATE(SRCBLEND, D3DBLEND_ONE, Drawn),
        STATE(DESTBLEND, D3DBLEND_ZERO, Drawn),
        STATE(CULLMODE, D3DCULL_CCW, Drawn),
        STATE(ZFUNC, D3DCMP_LESSEQUAL, Drawn),
        STATE(ALPHAREF, 0, Drawn),
        STATE(ALPHAFUNC, D3DCMP_ALWAYS, Drawn),
        STATE(DITHERENABLE, FALSE, Drawn),
        STATE(ALPHABLENDENABLE, FALSE, Drawn),
        STATE(FOGENABLE, FALSE, Refused),
        STATE(SPECULARENABLE, FALSE, Drawn),
        STATE(FOGCOLOR, 0, Drawn),
        STATE(FOGTABLEMODE, D3DFOG_NONE, Drawn),
        STATE(FOGSTART, 0, Drawn),
        STATE(FOGEND, One, Drawn),
        STATE(FOGDENSITY, One, Drawn),
        STATE(RANGEFOGENABLE, FALSE, Drawn),
        STATE(STENCILENABLE, FALSE, Refused),
        STATE(STENCILFAIL, Keep, Drawn),
        STATE(STENCILZFAIL, Keep, Drawn),
        STATE(STENCILPASS, Keep, Drawn),
        STATE(STENCILFUNC, D3DCMP_ALWAYS, Drawn),
        STATE(STENCILREF, 0, Drawn),
        STATE(STENCILMASK, AllBits, Drawn),
        STATE(STENCILWRITEMASK, AllBits, Drawn),
        STATE(TEXTUREFACTOR, White, Drawn),
        // Cylindrical wrapping of a texture coordinate changes how it is interpolated.
        STATE(WRAP0, 0, Refused),
        STATE(WRAP1, 0, Refused),
        STATE(WRAP2, 0, Refused),
        STATE(WRAP3, 0, Refused),
        STATE(WRAP4, 0, Refused),
        STATE(WRAP5, 0, Refused),
        STATE(WRAP6, 0, Refused),
        STATE(WRAP7, 0, Refused),
        STATE(CLIPPING, TRUE, Drawn),
        STATE(LIGHTING, TRUE, Drawn),
        STATE(AMBIENT, 0, Drawn),
        STATE(FOGVERTEXMODE, D3DFOG_NONE, Drawn),
        STATE(COLORVERTEX, TRUE, Drawn),
        STATE(LOCALVIEWER, TRUE, Drawn),
        STATE(NORMALIZENORMALS, FALSE, Drawn),
        STATE(DIFFUSEMATERIALSOURCE, 1, Drawn),
        STATE(SPECULARMATERIALSOURCE, 2, Drawn),
        STATE(AMBIENTMATERIALSOURCE, 0, Drawn),
        STATE(EMISSIVEMATERIALSOURCE, 0, Drawn),
        STATE(VERTEXBLEND, 0, Drawn),
        STATE(CLIPPLANEENABLE, 0, Refused),
        STATE(POINTSIZE, One, Drawn),
        STATE(POINTSIZE_MIN, One, Drawn),
        STATE(POINTSPRITEENABLE, FALSE, Drawn),
        STATE(POINTSCALEENABLE, FALSE, Drawn),
        STATE(POINTSCALE_A, One, Drawn),
        STATE(POINTSCALE_B, 0, Drawn),
        STATE(POINTSCALE_C, 0, Drawn),
        STATE(MULTISAMPLEANTIALIAS, TRUE, Drawn),
        STATE(MULTISAMPLEMASK, AllBits, Drawn),
        STATE(PATCHEDGESTYLE, 0, Drawn),
        STATE(DEBUGMONITORTOKEN, 0, Drawn),
        STATE(POINTSIZE_MAX, SixtyFour, Drawn),
        STATE(INDEXEDVERTEXBLENDENABLE, FALSE, Drawn),
        STATE(COLORWRITEENABLE, 0xF, Drawn),
        STATE(TWEENFACTOR, 0, Drawn),
        STATE(BLENDOP, D3DBLENDOP_ADD, Drawn),
        STATE(POSITIONDEGREE, 3, Drawn),
        STATE(NORMALDEGREE, 1, Drawn),
        STATE(SCISSORTESTENABLE, FALSE, Drawn),
        STATE(SLOPESCALEDEPTHBIAS, 0, Refused),
        STATE(ANTIALIASEDLINEENABLE, FALSE, Drawn),
        STATE(MINTESSELLATIONLEVEL, One, Drawn),
        STATE(MAXTESSELLATIONLEVEL, One, Drawn),
        STATE(ADAPTIVETESS_X, 0, Drawn),
        STATE(ADAPTIVETESS_Y, 0, Drawn),
        STATE(ADAPTIVETESS_Z, One, Drawn),
        STATE(ADAPTIVETESS_W, 0, Drawn),
        STATE(ENABLEADAPTIVETESSELLATION, FALSE, Drawn),
        STATE(TWOSIDEDSTENCILMODE, FALSE, Drawn),
        STATE(CCW_STENCILFAIL, Keep, Drawn),
        STATE(CCW_STENCILZFAIL, Keep, Drawn),
        STATE(CCW_STENCILPASS, Keep, Drawn),
        STATE(CCW_STENCILFUNC, D3DCMP_ALWAYS, Drawn),
        STATE(COLORWRITEENABLE1, 0xF, Drawn),
        STATE(COLORWRITEENABLE2, 0xF, Drawn),
        STATE(COLORWRITEENABLE3, 0xF, Drawn),
        STATE(BLENDFACTOR, White, Drawn),
        STATE(SRGBWRITEENABLE, FALSE, Refused),
        STATE(DEPTHBIAS, 0, Refused),
        STATE(WRAP8, 0, Drawn),
        STATE(WRAP9, 0, Drawn),
        STATE(WRAP10, 0, Drawn),
        STATE(WRAP11, 0, Drawn),
        STATE(WRAP12, 0, Drawn),
        STATE(WRAP13, 0, Drawn),
        STATE(WRAP14, 0, Drawn),
        STATE(WRAP15, 0, Drawn),
        STATE(SEPARATEALPHABLENDENABLE, FALSE, Drawn),
        STATE(SRCBLENDALPHA, D3DBLEND_ONE, Drawn),
        STATE(DESTBLENDALPHA, D3DBLEND_ZERO, Drawn),
        STATE(BLENDOPALPHA, D3DBLENDOP_ADD, Drawn),
    };
    // The table is built on the first call and shared from then on, so references and names taken
    // from it stay valid. Its order decides which state a refusal names when several are away from
    // their defaults.
    return states;
}

#undef STATE

DeviceState::DeviceState()
{
    // Gives every state an entry, which later lookups rely on: TestsDepth and CheckDraw read with
    // at(), which throws for a missing key. A render state that is read anywhere that way has to
    // be in the table.
    for (const RenderState& state : GetRenderStates())
        renderStates[state.type] = state.initial;

    // All samplers start alike and without a texture: repeating coordinates, point sampling and no
    // mip levels. CheckDraw reads D3DSAMP_SRGBTEXTURE with at(), so that entry has to exist even
    // while it is FALSE.
    for (Sampler& sampler : samplers)
        sampler.states = {
            {D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP},
            {D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP},
            {D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP},
            {D3DSAMP_BORDERCOLOR, 0},
            {D3DSAMP_MAGFILTER, D3DTEXF_POINT},
            {D3DSAMP_MINFILTER, D3DTEXF_POINT},
            {D3DSAMP_MIPFILTER, D3DTEXF_NONE},
            {D3DSAMP_MIPMAPLODBIAS, 0},
            {D3DSAMP_MAXMIPLEVEL, 0},
            {D3DSAMP_MAXANISOTROPY, 1},
            {D3DSAMP_SRGBTEXTURE, FALSE},
        };

    // Each stage reads the texture coordinates of its own number by default, so stage 3 starts
    // with set 3.
    for (DWORD stage = 0; stage < StageCount; ++stage)
    {
        // Only stage 0 is active at first. It multiplies the texture's colour by the current one,
        // which in the first stage is the diffuse colour: 0.5 times 0.8 gives 0.4. Its alpha comes
        // from the texture alone. The disabled colour operation of stage 1 ends the chain there.
        const bool first = stage == 0;
        stages[stage] = {
            {D3DTSS_COLOROP, first ? D3DTOP_MODULATE : D3DTOP_DISABLE},
            {D3DTSS_COLORARG1, D3DTA_TEXTURE},
            {D3DTSS_COLORARG2, D3DTA_CURRENT},
            {D3DTSS_ALPHAOP, first ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE},
            {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
            {D3DTSS_ALPHAARG2, D3DTA_CURRENT},
            {D3DTSS_BUMPENVMAT00, 0},
            {D3DTSS_BUMPENVMAT01, 0},
            {D3DTSS_BUMPENVMAT10, 0},
            {D3DTSS_BUMPENVMAT11, 0},
            {D3DTSS_TEXCOORDINDEX, stage},
            {D3DTSS_BUMPENVLSCALE, 0},
            {D3DTSS_BUMPENVLOFFSET, 0},
            {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
            {D3DTSS_COLORARG0, D3DTA_CURRENT},
            {D3DTSS_ALPHAARG0, D3DTA_CURRENT},
            {D3DTSS_RESULTARG, D3DTA_CURRENT},
            {D3DTSS_CONSTANT, 0},
        };
    }

    // The braces set all sixteen elements to zero; without them, those off the diagonal would be
    // indeterminate.
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1;
    // Positions pass through these unchanged until a caller sets others. Only these three have an
    // entry from the start, so code that reads another transform, such as D3DTS_TEXTURE0, must
    // allow for its absence.
    transforms = {{D3DTS_WORLD, identity}, {D3DTS_VIEW, identity}, {D3DTS_PROJECTION, identity}};
}

} // namespace standin
