/*
 * Reads one "Name = Value" assignment by looking up both words in fixed tables. The name selects a
 * Direct3D state together with the table of values allowed for it, and the value is then sought in
 * that table alone. ReadRenderState and ReadSamplerState differ only in the table of states that
 * they start from. Both leave the semicolon after the value to the caller.
 */
#include "StandIns/D3DX/EffectStates.h"

#include <map>

namespace standin
{
namespace
{

using Values = std::map<std::string, DWORD>;

// Each state points to its table of values, so that states with the same choices share one. The
// keys of both kinds of table must be lower case, because TakeFrom lowers the token before it
// searches.
template <class Type>
using States = std::map<std::string, std::pair<Type, const Values*>>;

// This also serves D3DRS_ZENABLE, whose D3DZB_FALSE and D3DZB_TRUE are 0 and 1; a w-buffer cannot
// be asked for.
const Values Switch = {{"false", FALSE}, {"true", TRUE}, {"0", FALSE}, {"1", TRUE}};
// For states that may only be given their zero. Spelling counts, not value: "0.00" is refused. As
// 0.0f has no bit set, the same DWORD suits float states such as D3DRS_DEPTHBIAS and integer ones
// such as D3DRS_WRAP0.
const Values Zero = {{"0", 0}, {"0.0", 0}, {"0.0f", 0}};
const Values Fill = {{"solid", D3DFILL_SOLID}};
const Values Shade = {{"gouraud", D3DSHADE_GOURAUD}};
const Values Cull = {{"none", D3DCULL_NONE}, {"cw", D3DCULL_CW}, {"ccw", D3DCULL_CCW}};
const Values Operation = {{"add", D3DBLENDOP_ADD}};
const Values Filter = {{"none", D3DTEXF_NONE}, {"point", D3DTEXF_POINT}, {"linear", D3DTEXF_LINEAR}};
const Values Border = {{"0", 0}, {"0x00000000", 0}};
// Matches "0x0000000F" in either case, but not "0xF" or "15", since the text is compared and not
// the number.
const Values AllChannels = {{"0x0000000f", 0xF}};

const Values Factor = {{"zero", D3DBLEND_ZERO},
                       {"one", D3DBLEND_ONE},
                       {"srcalpha", D3DBLEND_SRCALPHA},
                       {"invsrcalpha", D3DBLEND_INVSRCALPHA}};

const Values Address = {{"wrap", D3DTADDRESS_WRAP},
                        {"mirror", D3DTADDRESS_MIRROR},
                        {"clamp", D3DTADDRESS_CLAMP},
                        {"border", D3DTADDRESS_BORDER}};

const Values Comparison = {{"never", D3DCMP_NEVER},
                           {"less", D3DCMP_LESS},
                           {"equal", D3DCMP_EQUAL},
                           {"lessequal", D3DCMP_LESSEQUAL},
                           {"greater", D3DCMP_GREATER},
                           {"notequal", D3DCMP_NOTEQUAL},
                           {"greaterequal", D3DCMP_GREATEREQUAL},
                           {"always", D3DCMP_ALWAYS}};

// A state that is not listed here is an error even if Direct3D 9 has it, as with "wrap8". To admit
// one, add it with the table of the values that it may take.
const States<D3DRENDERSTATETYPE> RenderStates = {
    {"zenable", {D3DRS_ZENABLE, &Switch}},
    {"zwriteenable", {D3DRS_ZWRITEENABLE, &Switch}},
    {"zfunc", {D3DRS_ZFUNC, &Comparison}},
    {"stencilenable", {D3DRS_STENCILENABLE, &Switch}},
    {"depthbias", {D3DRS_DEPTHBIAS, &Zero}},
    {"slopescaledepthbias", {D3DRS_SLOPESCALEDEPTHBIAS, &Zero}},
    {"fillmode", {D3DRS_FILLMODE, &Fill}},
    {"cullmode", {D3DRS_CULLMODE, &Cull}},
    {"clipplaneenable", {D3DRS_CLIPPLANEENABLE, &Zero}},
    {"lighting", {D3DRS_LIGHTING, &Switch}},
    {"fogenable", {D3DRS_FOGENABLE, &Switch}},
    {"alphatestenable", {D3DRS_ALPHATESTENABLE, &Switch}},
    {"alphablendenable", {D3DRS_ALPHABLENDENABLE, &Switch}},
    {"srcblend", {D3DRS_SRCBLEND, &Factor}},
    {"destblend", {D3DRS_DESTBLEND, &Factor}},
    {"blendop", {D3DRS_BLENDOP, &Operation}},
    {"separatealphablendenable", {D3DRS_SEPARATEALPHABLENDENABLE, &Switch}},
    {"srcblendalpha", {D3DRS_SRCBLENDALPHA, &Factor}},
    {"destblendalpha", {D3DRS_DESTBLENDALPHA, &Factor}},
    {"blendopalpha", {D3DRS_BLENDOPALPHA, &Operation}},
    {"colorwriteenable", {D3DRS_COLORWRITEENABLE, &AllChannels}},
    {"srgbwriteenable", {D3DRS_SRGBWRITEENABLE, &Switch}},
    {"shademode", {D3DRS_SHADEMODE, &Shade}},
    {"scissortestenable", {D3DRS_SCISSORTESTENABLE, &Switch}},
    {"wrap0", {D3DRS_WRAP0, &Zero}},
    {"wrap1", {D3DRS_WRAP1, &Zero}},
    {"wrap2", {D3DRS_WRAP2, &Zero}},
    {"wrap3", {D3DRS_WRAP3, &Zero}},
    {"wrap4", {D3DRS_WRAP4, &Zero}},
    {"wrap5", {D3DRS_WRAP5, &Zero}},
    {"wrap6", {D3DRS_WRAP6, &Zero}},
    {"wrap7", {D3DRS_WRAP7, &Zero}},
};

// The "texture" entry of a sampler_state is missing here because EffectParser::ReadSampler handles
// it before it asks for a state.
const States<D3DSAMPLERSTATETYPE> SamplerStates = {
    {"addressu", {D3DSAMP_ADDRESSU, &Address}},    {"addressv", {D3DSAMP_ADDRESSV, &Address}},
    {"addressw", {D3DSAMP_ADDRESSW, &Address}},    {"bordercolor", {D3DSAMP_BORDERCOLOR, &Border}},
    {"magfilter", {D3DSAMP_MAGFILTER, &Filter}},   {"minfilter", {D3DSAMP_MINFILTER, &Filter}},
    {"mipfilter", {D3DSAMP_MIPFILTER, &Filter}},   {"srgbtexture", {D3DSAMP_SRGBTEXTURE, &Switch}},
    {"maxmiplevel", {D3DSAMP_MAXMIPLEVEL, &Zero}}, {"mipmaplodbias", {D3DSAMP_MIPMAPLODBIAS, &Zero}},
};

// The token is taken only once it has been found, so a failure is raised while the offending word
// is still the next token. The result refers into the table, which therefore has to outlive it;
// the tables here are all globals.
template <class Table>
const auto& TakeFrom(const Table& table, Tokens& tokens, const char* complaint)
{
    const auto found = table.find(ToLower(tokens.Peek()));
    if (found == table.end())
        tokens.Fail(complaint);
    tokens.Take();
    return found->second;
}

// For "SrcBlend = InvSrcAlpha", "srcblend" gives D3DRS_SRCBLEND and the table Factor, in which
// "invsrcalpha" gives D3DBLEND_INVSRCALPHA. "SrcBlend = Linear" fails, although "linear" is a
// value in Filter.
template <class Type>
std::pair<Type, DWORD> ReadState(const States<Type>& states, Tokens& tokens)
{
    const auto& [type, values] = TakeFrom(states, tokens, "unknown state");
    tokens.Expect("=");
    return {type, TakeFrom(*values, tokens, "unknown value for this state")};
}

} // namespace

std::pair<D3DRENDERSTATETYPE, DWORD> ReadRenderState(Tokens& tokens)
{
    return ReadState(RenderStates, tokens);
}

std::pair<D3DSAMPLERSTATETYPE, DWORD> ReadSamplerState(Tokens& tokens)
{
    return ReadState(SamplerStates, tokens);
}

} // namespace standin
