#include "StandIns/Direct3D9/Pipeline.h"

#include "StandIns/Direct3D9/Context.h"
#include "StandIns/Direct3D9/Fatal.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace standin
{
namespace
{

using RenderStates = std::map<D3DRENDERSTATETYPE, DWORD>;

/// Looks a Direct3D value up among OpenGL's, which are listed in Direct3D's order from 1.
GLenum Translate(DWORD value, std::initializer_list<GLenum> choices)
{
    if (value < 1 || value > choices.size())
        Fatal("A draw depends on a state with the unknown value " + std::to_string(value) + ".");
    return choices.begin()[value - 1];
}

GLenum BlendFactor(DWORD blend)
{
    return Translate(blend,
                     {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                      GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR});
}

GLenum BlendEquation(DWORD operation)
{
    return Translate(operation, {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX});
}

GLenum Wrapping(DWORD address)
{
    return Translate(address, {GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER});
}

GLenum MinificationFilter(DWORD filter, DWORD mipFilter)
{
    const bool linear = filter >= D3DTEXF_LINEAR;
    switch (mipFilter)
    {
    case D3DTEXF_NONE: return linear ? GL_LINEAR : GL_NEAREST;
    case D3DTEXF_POINT: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    default: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
}

std::array<float, 4> Unpack(D3DCOLOR colour)
{
    const auto channel = [=](int shift) { return static_cast<float>(colour >> shift & 0xFF) / 255; };
    return {channel(16), channel(8), channel(0), channel(24)};
}

void Enable(GLenum capability, bool enabled)
{
    (enabled ? glEnable : glDisable)(capability);
}

void ApplyRasteriser(const DeviceState& state)
{
    const D3DVIEWPORT9& viewport = state.viewport;
    glViewport(viewport.X, viewport.Y, viewport.Width, viewport.Height);
    glDepthRange(viewport.MinZ, viewport.MaxZ);

    const RECT& scissor = state.scissorRect;
    Enable(GL_SCISSOR_TEST, state.renderStates.at(D3DRS_SCISSORTESTENABLE));
    glScissor(scissor.left, scissor.top, scissor.right - scissor.left, scissor.bottom - scissor.top);

    // With row 0 at the top, Direct3D's clockwise is OpenGL's front.
    const DWORD cull = state.renderStates.at(D3DRS_CULLMODE);
    Enable(GL_CULL_FACE, cull != D3DCULL_NONE);
    glCullFace(cull == D3DCULL_CW ? GL_FRONT : GL_BACK);

    Enable(GL_DEPTH_TEST, state.TestsDepth());
    glDepthMask(state.renderStates.at(D3DRS_ZWRITEENABLE) != 0);
    glDepthFunc(Translate(state.renderStates.at(D3DRS_ZFUNC),
                          {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS}));
}

void ApplyBlending(const RenderStates& states)
{
    const bool separate = states.at(D3DRS_SEPARATEALPHABLENDENABLE);
    Enable(GL_BLEND, states.at(D3DRS_ALPHABLENDENABLE));
    glBlendEquationSeparate(BlendEquation(states.at(D3DRS_BLENDOP)),
                            BlendEquation(states.at(separate ? D3DRS_BLENDOPALPHA : D3DRS_BLENDOP)));
    glBlendFuncSeparate(BlendFactor(states.at(D3DRS_SRCBLEND)), BlendFactor(states.at(D3DRS_DESTBLEND)),
                        BlendFactor(states.at(separate ? D3DRS_SRCBLENDALPHA : D3DRS_SRCBLEND)),
                        BlendFactor(states.at(separate ? D3DRS_DESTBLENDALPHA : D3DRS_DESTBLEND)));

    const auto writes = [&](DWORD channel) { return (states.at(D3DRS_COLORWRITEENABLE) & channel) != 0; };
    glColorMask(writes(D3DCOLORWRITEENABLE_RED), writes(D3DCOLORWRITEENABLE_GREEN), writes(D3DCOLORWRITEENABLE_BLUE),
                writes(D3DCOLORWRITEENABLE_ALPHA));
}

/// Clears the viewport, within the scissor rectangle while the scissor test is on.
void Fill(const DeviceState& state, Surface& surface, GLenum channels, const float* value)
{
    const Extent size = surface.GetExtent();
    const D3DVIEWPORT9& viewport = state.viewport;
    LONG left = viewport.X, top = viewport.Y;
    LONG right = std::min<LONG>(viewport.X + viewport.Width, size.width);
    LONG bottom = std::min<LONG>(viewport.Y + viewport.Height, size.height);
    if (state.renderStates.at(D3DRS_SCISSORTESTENABLE))
    {
        const RECT& scissor = state.scissorRect;
        left = std::max(left, scissor.left);
        top = std::max(top, scissor.top);
        right = std::min(right, scissor.right);
        bottom = std::min(bottom, scissor.bottom);
    }
    if (left < right && top < bottom)
        glClearTexSubImage(surface.GetTexels().UseAsTarget(), surface.GetLevel(), left, top, 0, right - left,
                           bottom - top, 1, channels, GL_FLOAT, value);
}

/// Waiting keeps the rasteriser's threads within the time that is counted as the device's.
void Finish()
{
    glFinish();
    if (const GLenum error = glGetError())
        Fatal("OpenGL reports error " + std::to_string(error) + ".");
}

} // namespace

Pipeline& Pipeline::Get()
{
    UseContext();
    static Pipeline pipeline;
    return pipeline;
}

Pipeline::Pipeline()
{
    glCreateFramebuffers(1, &m_framebuffer);
    glCreateVertexArrays(1, &m_vertexArray);
    glCreateBuffers(1, &m_vertexBuffer);
    glCreateBuffers(1, &m_constantBuffer);
    glCreateSamplers(SamplerCount, m_samplers.data());

    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glBindVertexArray(m_vertexArray);
    glBindSamplers(0, SamplerCount, m_samplers.data());
    glDisable(GL_DITHER);
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE); // the upper left origin would give the wrong fill rule
}

void Pipeline::ClearTarget(const DeviceState& state, D3DCOLOR colour)
{
    Fill(state, *state.target, GL_RGBA, Unpack(colour).data());
}

void Pipeline::ClearDepth(const DeviceState& state, float depth)
{
    Fill(state, *state.depthBuffer, GL_DEPTH_COMPONENT, &depth);
}

void Pipeline::Draw(const DeviceState& state, D3DPRIMITIVETYPE type, UINT vertexCount, const void* vertices,
                    UINT stride)
{
    BindShaders(state);
    BindTargets(state);
    BindVertices(*state.vertexLayout, vertexCount, vertices, stride);
    ApplyRasteriser(state);
    ApplyBlending(state.renderStates);
    glDrawArrays(
        Translate(type, {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN}), 0,
        vertexCount);
    Finish();
}

void Pipeline::BindTargets(const DeviceState& state)
{
    // OpenGL crops to the smallest attachment, so a depth buffer is attached only while it is in use.
    const GLuint depth = state.TestsDepth() ? state.depthBuffer->GetTexels().UseAsTarget() : 0;
    glNamedFramebufferTexture(m_framebuffer, GL_DEPTH_ATTACHMENT, depth, 0);
    glNamedFramebufferTexture(m_framebuffer, GL_COLOR_ATTACHMENT0, state.target->GetTexels().UseAsTarget(),
                              state.target->GetLevel());
}

void Pipeline::BindShaders(const DeviceState& state)
{
    const auto& vertexShader = Program::ChooseVertexShader(state);
    const auto& pixelShader = Program::ChoosePixelShader(state);
    for (const Shader::Sampler& use : pixelShader->samplers)
        BindSampler(use, state.samplers[use.unit]);

    Program::Get(vertexShader, pixelShader).Use(state);
    glNamedBufferData(m_constantBuffer, state.constants.size() * sizeof(float), state.constants.data(), GL_STREAM_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, m_constantBuffer);
}

void Pipeline::BindSampler(const Shader::Sampler& use, const DeviceState::Sampler& sampler)
{
    // Without a texture, both Direct3D and OpenGL read opaque black.
    glBindTextureUnit(use.unit, 0);
    if (!sampler.texture)
        return;
    glBindTextureUnit(use.unit, sampler.texture->GetTexels().UseAsSource(use.isVolume));

    const GLuint object = m_samplers[use.unit];
    const auto& states = sampler.states;
    glSamplerParameteri(object, GL_TEXTURE_WRAP_S, Wrapping(states.at(D3DSAMP_ADDRESSU)));
    glSamplerParameteri(object, GL_TEXTURE_WRAP_T, Wrapping(states.at(D3DSAMP_ADDRESSV)));
    glSamplerParameteri(object, GL_TEXTURE_WRAP_R, Wrapping(states.at(D3DSAMP_ADDRESSW)));
    glSamplerParameterfv(object, GL_TEXTURE_BORDER_COLOR, Unpack(states.at(D3DSAMP_BORDERCOLOR)).data());
    glSamplerParameteri(object, GL_TEXTURE_MAG_FILTER,
                        states.at(D3DSAMP_MAGFILTER) >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(object, GL_TEXTURE_MIN_FILTER,
                        MinificationFilter(states.at(D3DSAMP_MINFILTER), states.at(D3DSAMP_MIPFILTER)));

    // The most detailed level that may be read, and a float that is added to the level of detail.
    float bias = 0;
    const DWORD biasBits = states.at(D3DSAMP_MIPMAPLODBIAS);
    std::memcpy(&bias, &biasBits, sizeof bias);
    glSamplerParameterf(object, GL_TEXTURE_MIN_LOD, static_cast<float>(states.at(D3DSAMP_MAXMIPLEVEL)));
    glSamplerParameterf(object, GL_TEXTURE_LOD_BIAS, bias);
}

void Pipeline::BindVertices(const VertexLayout& layout, UINT count, const void* vertices, UINT stride)
{
    glNamedBufferData(m_vertexBuffer, GLsizeiptr{count} * stride, vertices, GL_STREAM_DRAW);
    glBindVertexBuffer(0, m_vertexBuffer, 0, stride);

    // An input that the layout lacks reads (0, 0, 0, 1).
    for (UINT location = 0; location <= TexCoordCount; ++location)
        glDisableVertexAttribArray(location);
    for (const VertexLayout::Attribute& attribute : layout.attributes)
    {
        glEnableVertexAttribArray(attribute.location);
        glVertexAttribFormat(attribute.location, attribute.floats, GL_FLOAT, GL_FALSE, attribute.offset);
        glVertexAttribBinding(attribute.location, 0);
    }
}

} // namespace standin
