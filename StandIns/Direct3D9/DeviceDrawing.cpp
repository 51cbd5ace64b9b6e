/*
 * Clears and draws, once the calls have been checked against the device's state. A draw goes from
 * its primitive count to a vertex count, then to a Translation of the state, through CheckDraw and
 * on to the Pipeline. Refusals leave a complaint and answer D3DERR_INVALIDCALL. A lost device runs
 * the same checks and reports success, but the Pipeline is not called.
 */
#include "StandIns/Direct3D9/Device.h"
#include "StandIns/Direct3D9/DeviceTime.h"
#include "StandIns/Direct3D9/Pipeline.h"
#include "StandIns/Direct3D9/Texture.h"

#include <iostream>

namespace standin
{
namespace
{

/// A common limit of graphics cards. It also catches a count that has wrapped below zero.
constexpr UINT MaxPrimitiveCount = 0xFFFFF;

/// 0 for a type that Direct3D does not have.
UINT CountVertices(D3DPRIMITIVETYPE type, UINT primitives)
{
    // Four primitives need 4 points, 8 or 5 line vertices, and 12 or 6 triangle vertices, for
    // lists and strips respectively. Even MaxPrimitiveCount times 3 is 3145725, so the products
    // cannot overflow once the count has been checked.
    switch (type)
    {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    }
    return 0;
}

bool Covers(const Surface& surface, const Surface& other)
{
    return surface.GetExtent().width >= other.GetExtent().width &&
           surface.GetExtent().height >= other.GetExtent().height;
}

} // namespace

HRESULT Device::Clear(DWORD, const D3DRECT*, DWORD flags, D3DCOLOR colour, float depth, DWORD)
{
    const DeviceTime time;
    if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL) && !m_state.depthBuffer)
        return Complain("There is no depth buffer to clear.");
    // The check above has already ensured a depth buffer here, so it can be dereferenced.
    if (flags & D3DCLEAR_STENCIL && m_state.depthBuffer->GetTexels().GetFormat().format != D3DFMT_D24S8)
        return Complain("There is no stencil buffer to clear.");
    if (m_lost)
        return D3D_OK;

    if (flags & D3DCLEAR_TARGET)
        Pipeline::Get().ClearTarget(m_state, colour);
    if (flags & D3DCLEAR_ZBUFFER)
        Pipeline::Get().ClearDepth(m_state, depth);
    return D3D_OK;
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride)
{
    const DeviceTime time;
    if (primitiveCount == 0 || primitiveCount > MaxPrimitiveCount || !vertices)
        return Complain("The number of primitives is out of range.");
    const UINT vertexCount = CountVertices(type, primitiveCount);
    if (vertexCount == 0)
        return Complain("There is no such primitive type.");
    // Made once and used twice, so that CheckDraw judges the same translation that the Pipeline
    // draws with.
    const Translation translation = Translate(m_state, type);
    // CheckDraw has already recorded its reason, so nothing is added here.
    if (FAILED(CheckDraw(stride, translation)))
        return D3DERR_INVALIDCALL;

    // Counted before the test for a lost device, because such a draw is accepted too. Refused
    // draws never get here.
    ++m_draws;
    if (!m_lost)
        Pipeline::Get().Draw(m_state, translation, type, vertexCount, vertices, stride);
    return D3D_OK;
}

HRESULT Device::CheckDraw(UINT stride, const Translation& translation)
{
    // For draws that are valid Direct3D but cannot be shown here. These also go to the error
    // stream, while mistakes of the caller are only recorded as complaints.
    const auto refuse = [this](const std::string& reason)
    {
        std::cerr << reason << std::endl;
        return Complain(reason);
    };
    const auto cannotDraw = [](const std::string& what) { return what + ", which the device cannot draw with."; };

    // The fixed function's pixels read texture coordinate 0 alone, so only its wrapping can show.
    const auto isUnread = [this](D3DRENDERSTATETYPE type)
    { return !m_state.pixelShader && type > D3DRS_WRAP0 && type <= D3DRS_WRAP7; };
    for (const RenderState& state : GetRenderStates())
    {
        // The constructor of DeviceState enters every state of this table, so the lookup finds
        // each one.
        const DWORD value = m_state.renderStates.at(state.type);
        if (state.refusesDraws && value != state.initial && !isUnread(state.type))
            return refuse(cannotDraw("D3DRS_" + std::string(state.name) + " is " + std::to_string(value)));
    }
    // The texture stages matter to the fixed function alone, so a pixel shader makes their
    // settings irrelevant.
    if (!m_state.pixelShader)
        if (const std::optional<std::string> stage = Program::FindUnshownStage(m_state))
            return refuse(cannotDraw(*stage));
    if (translation.refusal)
        return refuse(*translation.refusal);

    // Must come before the stride is checked, which dereferences the layout.
    if (!m_state.vertexLayout)
        return Complain("No vertex declaration is set.");
    // A longer stride is fine: with a declared vertex of 20 bytes, a stride of 24 merely skips 4.
    if (stride < m_state.vertexLayout->bytes)
        return Complain("The stride is shorter than the declared vertex.");
    // TestsDepth is false without a depth buffer, which guards the dereference. With ZENABLE off,
    // a smaller depth buffer does no harm.
    if (m_state.TestsDepth() && !Covers(*m_state.depthBuffer, *m_state.target))
        return Complain("The depth buffer is smaller than the render target.");
    const std::string& failure =
        Program::Get(Program::ChooseVertexShader(m_state), Program::ChoosePixelShader(m_state)).GetFailure();
    if (!failure.empty())
        return refuse("OpenGL cannot build the shaders (" + failure + ")");

    // Only the samplers that the chosen pixel shader lists are checked, so a locked texture on
    // another unit does not stop the draw.
    for (const Shader::Sampler& use : Program::ChoosePixelShader(m_state)->samplers)
    {
        const DeviceState::Sampler& sampler = m_state.samplers[use.unit];
        const Resource* texture = sampler.texture.get();
        // This compares whole textures, not levels: sampling is refused even if the target is
        // another level of the same texture. An empty sampler passes all three checks.
        if (texture == &m_state.target->GetTexture())
            return Complain("The render target is sampled while it is drawn into.");
        if (texture && texture->IsLocked())
            return Complain("A texture is sampled while it is locked.");
        if (texture && sampler.states.at(D3DSAMP_SRGBTEXTURE))
            return refuse(cannotDraw("D3DSAMP_SRGBTEXTURE of sampler " + std::to_string(use.unit) + " is " +
                                     std::to_string(sampler.states.at(D3DSAMP_SRGBTEXTURE))));
    }
    return D3D_OK;
}

} // namespace standin
