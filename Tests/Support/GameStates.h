#pragma once

#include "StandIns/Direct3D9/DeviceControl.h"
#include "StandIns/Direct3D9/DeviceState.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace test
{

/// A state that a game may leave on the device after drawing its own scene. A sampler state is left on every sampler,
/// and a texture stage state on every stage.
struct LeftState
{
    enum Kind
    {
        Render,
        Sampler,
        Stage
    } kind;
    const char* name; ///< without its prefix, as host scripts name it
    DWORD value;
};

/// States that a game sets together, under a name for the failure messages.
struct GameStates
{
    const char* name;
    std::vector<LeftState> states;
};

/// Blending on, and separately for alpha, with the factors of SRCBLEND, DESTBLEND, SRCBLENDALPHA and DESTBLENDALPHA.
inline std::vector<LeftState> BlendingWith(const std::array<DWORD, 4>& factors, std::vector<LeftState> others = {})
{
    constexpr auto R = LeftState::Render;
    others.insert(others.begin(), {{R, "ALPHABLENDENABLE", 1},
                                   {R, "SEPARATEALPHABLENDENABLE", 1},
                                   {R, "SRCBLEND", factors[0]},
                                   {R, "DESTBLEND", factors[1]},
                                   {R, "SRCBLENDALPHA", factors[2]},
                                   {R, "DESTBLENDALPHA", factors[3]}});
    return others;
}

/// Away from Direct3D's defaults, each in a way that changes a picture that depends on it.
inline const std::vector<GameStates>& GetGameStates()
{
    constexpr auto R = LeftState::Render, S = LeftState::Sampler, T = LeftState::Stage;
    static const std::vector<GameStates> table = {
        {"alpha test", {{R, "ALPHATESTENABLE", 1}, {R, "ALPHAFUNC", 5}, {R, "ALPHAREF", 128}}},
        {"table fog",
         {{R, "FOGENABLE", 1},
          {R, "FOGTABLEMODE", 3},
          {R, "FOGCOLOR", 0xFFFF0000},
          {R, "FOGSTART", 0},
          {R, "FOGEND", 0x42C80000}}},
        {"colour writes", {{R, "COLORWRITEENABLE", 7}}},
        {"stencil test", {{R, "STENCILENABLE", 1}, {R, "STENCILFUNC", 1}}},
        {"blending",
         {{R, "ALPHABLENDENABLE", 1},
          {R, "SRCBLEND", 1},
          {R, "DESTBLEND", 2},
          {R, "BLENDOP", 3},
          {R, "SEPARATEALPHABLENDENABLE", 1},
          {R, "SRCBLENDALPHA", 1},
          {R, "DESTBLENDALPHA", 1},
          {R, "BLENDOPALPHA", 2}}},
        {"depth test", {{R, "ZENABLE", 1}, {R, "ZFUNC", 2}, {R, "ZWRITEENABLE", 1}}},
        {"culling and wireframe", {{R, "CULLMODE", 2}, {R, "FILLMODE", 2}}},
        {"sRGB writes and clip planes", {{R, "SRGBWRITEENABLE", 1}, {R, "CLIPPLANEENABLE", 63}}},
        {"cylindrical wrapping and flat shading",
         {{R, "WRAP0", 15},
          {R, "WRAP1", 15},
          {R, "WRAP2", 15},
          {R, "WRAP3", 15},
          {R, "WRAP4", 15},
          {R, "WRAP5", 15},
          {R, "WRAP6", 15},
          {R, "WRAP7", 15},
          {R, "SHADEMODE", 1}}},
        {"scissor test", {{R, "SCISSORTESTENABLE", 1}}},
        {"point sampling at the border",
         {{S, "MINFILTER", 1},
          {S, "MAGFILTER", 1},
          {S, "MIPFILTER", 1},
          {S, "ADDRESSU", 4},
          {S, "ADDRESSV", 4},
          {S, "ADDRESSW", 2},
          {S, "BORDERCOLOR", 0xFFFF00FF}}},
        {"coarse mip levels and sRGB reads",
         {{S, "MAXMIPLEVEL", 5}, {S, "MIPMAPLODBIAS", 0x40000000}, {S, "SRGBTEXTURE", 1}, {S, "MAXANISOTROPY", 16}}},
        {"texture stages",
         {{T, "COLOROP", 3},
          {T, "COLORARG1", 0},
          {T, "COLORARG2", 0},
          {T, "ALPHAOP", 3},
          {T, "ALPHAARG2", 0},
          {T, "TEXCOORDINDEX", 1},
          {T, "TEXTURETRANSFORMFLAGS", 2},
          {T, "RESULTARG", 5}}},
        // Every other blend factor, addressing mode and filter, whether the draw that meets it reads it or not. Linear
        // filters are left out: each sampler of ours has them, so a game's cannot change a picture.
        {"blend factors of colours", BlendingWith({3, 4, 9, 10})},
        {"blend factors of alpha", BlendingWith({7, 8, 5, 6})},
        {"saturated alpha and the blend factor", BlendingWith({11, 14, 15, 11}, {{R, "BLENDFACTOR", 0x80402010}})},
        {"factors of a second colour and of both", BlendingWith({16, 17, 12, 13})},
        {"the minimum and the maximum", BlendingWith({13, 12, 17, 16}, {{R, "BLENDOP", 4}, {R, "BLENDOPALPHA", 5}})},
        {"mirroring once and anisotropic filtering",
         {{S, "ADDRESSU", 5},
          {S, "ADDRESSV", 5},
          {S, "ADDRESSW", 5},
          {S, "MAGFILTER", 3},
          {S, "MINFILTER", 3},
          {S, "MIPFILTER", 2},
          {S, "MAXANISOTROPY", 16}}},
        {"mirroring and clamping with tent and Gaussian kernels",
         {{S, "ADDRESSU", 2}, {S, "ADDRESSV", 3}, {S, "ADDRESSW", 4}, {S, "MAGFILTER", 6}, {S, "MINFILTER", 7}}},
        {"clamping and mirroring with Gaussian and convolution kernels",
         {{S, "ADDRESSU", 3}, {S, "ADDRESSV", 2}, {S, "ADDRESSW", 3}, {S, "MAGFILTER", 7}, {S, "MINFILTER", 8}}},
        {"a convolution and a tent kernel", {{S, "MAGFILTER", 8}, {S, "MINFILTER", 6}}},
        // A game should not leave these, and a device that meets one in a draw refuses the draw.
        {"values that Direct3D 9 does not define",
         {{R, "ALPHAFUNC", 0},
          {R, "ZFUNC", 9},
          {R, "CULLMODE", 0},
          {R, "ALPHABLENDENABLE", 1},
          {R, "SEPARATEALPHABLENDENABLE", 1},
          {R, "SRCBLEND", 0},
          {R, "DESTBLEND", 18},
          {R, "BLENDOP", 0},
          {R, "SRCBLENDALPHA", 18},
          {R, "DESTBLENDALPHA", 0},
          {R, "BLENDOPALPHA", 6},
          {S, "ADDRESSU", 0},
          {S, "ADDRESSV", 6},
          {S, "ADDRESSW", 0},
          {S, "MAGFILTER", 0},
          {S, "MINFILTER", 5},
          {S, "MIPFILTER", 3},
          {S, "MAXANISOTROPY", 0},
          {T, "COLOROP", 27},
          {T, "ALPHAOP", 0}}},
    };
    return table;
}

/// The table, and then all of its states at once.
inline std::vector<GameStates> GetGameStatesAndAllAtOnce()
{
    std::vector<GameStates> cases = GetGameStates();
    GameStates all = {"all of them at once", {}};
    for (const GameStates& left : cases)
        all.states.insert(all.states.end(), left.states.begin(), left.states.end());
    cases.push_back(all);
    return cases;
}

/// As the lines of a host script.
inline std::string ToScript(const GameStates& left)
{
    std::string script;
    for (const LeftState& state : left.states)
    {
        const std::string rest = std::string(state.name) + ", " + std::to_string(state.value) + '\n';
        if (state.kind == LeftState::Render)
            script += "host state " + rest;
        for (UINT unit = 0; state.kind == LeftState::Sampler && unit < standin::SamplerCount; ++unit)
            script += "host sampler " + std::to_string(unit) + ", " + rest;
        for (UINT stage = 0; state.kind == LeftState::Stage && stage < standin::StageCount; ++stage)
            script += "host stage " + std::to_string(stage) + ", " + rest;
    }
    return script;
}

inline void Leave(IDirect3DDevice9* device, const GameStates& left)
{
    for (const LeftState& state : left.states)
    {
        if (state.kind == LeftState::Render)
            device->SetRenderState(*standin::FindRenderState(state.name), state.value);
        for (UINT unit = 0; state.kind == LeftState::Sampler && unit < standin::SamplerCount; ++unit)
            device->SetSamplerState(unit, *standin::FindSamplerState(state.name), state.value);
        for (UINT stage = 0; state.kind == LeftState::Stage && stage < standin::StageCount; ++stage)
            device->SetTextureStageState(stage, *standin::FindStageState(state.name), state.value);
    }
}

/// What a game may find changed on the device after a frame: every state that it can set, and what it bound apart
/// from its render target. Objects are compared by address, and held, as a game holds what it binds.
struct DeviceSnapshot
{
    static constexpr D3DTEXTURESTAGESTATETYPE StageStates[] = {D3DTSS_COLOROP,        D3DTSS_COLORARG1,
                                                               D3DTSS_COLORARG2,      D3DTSS_ALPHAOP,
                                                               D3DTSS_ALPHAARG1,      D3DTSS_ALPHAARG2,
                                                               D3DTSS_BUMPENVMAT00,   D3DTSS_BUMPENVMAT01,
                                                               D3DTSS_BUMPENVMAT10,   D3DTSS_BUMPENVMAT11,
                                                               D3DTSS_TEXCOORDINDEX,  D3DTSS_BUMPENVLSCALE,
                                                               D3DTSS_BUMPENVLOFFSET, D3DTSS_TEXTURETRANSFORMFLAGS,
                                                               D3DTSS_COLORARG0,      D3DTSS_ALPHAARG0,
                                                               D3DTSS_RESULTARG,      D3DTSS_CONSTANT};
    static constexpr DWORD FirstSamplerState = D3DSAMP_ADDRESSU, LastSamplerState = D3DSAMP_SRGBTEXTURE;

    /// Takes over a reference.
    template <class Object>
    static std::shared_ptr<Object> Hold(Object* object)
    {
        return {object, [](Object* held)
                {
                    if (held)
                        held->Release();
                }};
    }

    explicit DeviceSnapshot(IDirect3DDevice9* device)
    {
        for (const standin::RenderState& state : standin::GetRenderStates())
            device->GetRenderState(state.type, &renderStates[state.type]);
        for (DWORD unit = 0; unit < standin::SamplerCount; ++unit)
        {
            for (DWORD type = FirstSamplerState; type <= LastSamplerState; ++type)
                device->GetSamplerState(unit, static_cast<D3DSAMPLERSTATETYPE>(type), &samplerStates[{unit, type}]);
            IDirect3DBaseTexture9* texture = nullptr;
            device->GetTexture(unit, &texture);
            textures.push_back(Hold(texture));
        }
        for (DWORD stage = 0; stage < standin::StageCount; ++stage)
            for (const D3DTEXTURESTAGESTATETYPE type : StageStates)
                device->GetTextureStageState(stage, type, &stageStates[{stage, type}]);
        device->GetViewport(&viewport);
        device->GetScissorRect(&scissorRect);
        IDirect3DSurface9* surface = nullptr;
        device->GetDepthStencilSurface(&surface);
        depthStencil = Hold(surface);
    }

    void WriteTo(IDirect3DDevice9* device) const
    {
        for (const auto& [type, value] : renderStates)
            device->SetRenderState(type, value);
        for (const auto& [place, value] : samplerStates)
            device->SetSamplerState(place.first, static_cast<D3DSAMPLERSTATETYPE>(place.second), value);
        for (const auto& [place, value] : stageStates)
            device->SetTextureStageState(place.first, static_cast<D3DTEXTURESTAGESTATETYPE>(place.second), value);
        for (DWORD unit = 0; unit < textures.size(); ++unit)
            device->SetTexture(unit, textures[unit].get());
        device->SetDepthStencilSurface(depthStencil.get());
        device->SetViewport(&viewport);
        device->SetScissorRect(&scissorRect);
    }

    /// Names what differs in the other, apart from the render states that are allowed to change.
    std::vector<std::string> ListChanges(const DeviceSnapshot& other,
                                         const std::set<D3DRENDERSTATETYPE>& allowed = {}) const
    {
        std::vector<std::string> changes;
        for (const auto& [type, value] : renderStates)
            if (!allowed.count(type) && other.renderStates.at(type) != value)
                changes.push_back("render state " + std::to_string(type));
        for (const auto& [place, value] : samplerStates)
            if (other.samplerStates.at(place) != value)
                changes.push_back("sampler " + std::to_string(place.first) + " state " + std::to_string(place.second));
        for (const auto& [place, value] : stageStates)
            if (other.stageStates.at(place) != value)
                changes.push_back("stage " + std::to_string(place.first) + " state " + std::to_string(place.second));
        for (std::size_t unit = 0; unit < textures.size(); ++unit)
            if (other.textures[unit] != textures[unit])
                changes.push_back("texture " + std::to_string(unit));
        if (other.depthStencil != depthStencil)
            changes.push_back("depth-stencil surface");
        const D3DVIEWPORT9& v = other.viewport;
        if (v.X != viewport.X || v.Y != viewport.Y || v.Width != viewport.Width || v.Height != viewport.Height ||
            v.MinZ != viewport.MinZ || v.MaxZ != viewport.MaxZ)
            changes.push_back("viewport");
        const RECT& r = other.scissorRect;
        if (r.left != scissorRect.left || r.top != scissorRect.top || r.right != scissorRect.right ||
            r.bottom != scissorRect.bottom)
            changes.push_back("scissor rectangle");
        return changes;
    }

    std::map<D3DRENDERSTATETYPE, DWORD> renderStates;
    std::map<std::pair<DWORD, DWORD>, DWORD> samplerStates, stageStates;
    std::vector<std::shared_ptr<IDirect3DBaseTexture9>> textures;
    std::shared_ptr<IDirect3DSurface9> depthStencil;
    D3DVIEWPORT9 viewport = {};
    RECT scissorRect = {};
};

/// Pixels that differ from the same pixel of the other picture by more than 1e-3 in any channel.
inline std::size_t CountDiffering(const standin::Image& a, const standin::Image& b)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
    {
        const standin::Pixel &p = a.pixels[i], &q = b.pixels.at(i);
        count += std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)}) > 1e-3f;
    }
    return count;
}

/// Draws on the device as it is, then after a game has left each group of the table, and all of them. Neither the
/// picture nor any state may change. The device is left as it was.
inline void ExpectTheSameUnderLeftStates(IDirect3DDevice9* device, const std::function<standin::Image()>& draw)
{
    const standin::Image expected = draw();
    const DeviceSnapshot clean(device);
    for (const GameStates& left : GetGameStatesAndAllAtOnce())
    {
        SCOPED_TRACE(left.name);
        clean.WriteTo(device);
        Leave(device, left);
        const DeviceSnapshot leftBehind(device);
        EXPECT_EQ(CountDiffering(draw(), expected), 0u);
        EXPECT_THAT(leftBehind.ListChanges(DeviceSnapshot(device)), testing::IsEmpty());
    }
    clean.WriteTo(device);
}

} // namespace test
