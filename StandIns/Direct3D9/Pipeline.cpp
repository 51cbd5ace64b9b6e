/*
 * Turns a device's state into OpenGL calls through one set of OpenGL objects, made on the first
 * Get() and kept for the process. A draw binds shaders and textures, then targets and vertices,
 * sets the fixed state, draws and waits. A clear writes straight into a surface's texels, so
 * neither the framebuffer nor the write masks affect it. Texture names come from TexelStore, which
 * uploads edited texels as it hands them over, so no separate upload step is needed here.
 */
#include "StandIns/Direct3D9/Pipeline.h"

#include "StandIns/Direct3D9/Context.h"
#include "StandIns/Direct3D9/Fatal.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace standin
{
namespace
{

// The device has checked the type.
constexpr GLenum Primitives[] = {GL_NONE,      GL_POINTS,         GL_LINES,       GL_LINE_STRIP,
                                 GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};

void Enable(GLenum capability, bool enabled)
{
    (enabled ? glEnable : glDisable)(capability);
}

void ApplyRasteriser(const DeviceState& state, const Translation& translation)
{
    const D3DVIEWPORT9& viewport = state.viewport;
    // Y needs no flip: row 0 is the top of a target, and the ending of the vertex shader has
    // already turned the picture over.
    glViewport(viewport.X, viewport.Y, viewport.Width, viewport.Height);
    glDepthRange(viewport.MinZ, viewport.MaxZ);

    const RECT& scissor = state.scissorRect;
    Enable(GL_SCISSOR_TEST, state.renderStates.at(D3DRS_SCISSORTESTENABLE));
    // A RECT holds edges where OpenGL wants a size: left 10 and right 110 give a width of 100.
    glScissor(scissor.left, scissor.top, scissor.right - scissor.left, scissor.bottom - scissor.top);

    Enable(GL_CULL_FACE, translation.culledFace != GL_NONE);
    if (translation.culledFace != GL_NONE)
        glCullFace(translation.culledFace);

    Enable(GL_DEPTH_TEST, state.TestsDepth());
    // While the depth test is off, OpenGL writes no depth, whatever this mask says.
    glDepthMask(state.renderStates.at(D3DRS_ZWRITEENABLE) != 0);
    glDepthFunc(translation.depthFunction);
}

void ApplyBlending(const DeviceState& state, const Translation& translation)
{
    Enable(GL_BLEND, translation.blends);
    // With blending off, OpenGL ignores the equation and factors, so those of an earlier draw may
    // stay.
    if (translation.blends)
    {
        const Translation::Equation &colour = translation.colour, &alpha = translation.alpha;
        glBlendEquationSeparate(colour.operation, alpha.operation);
        glBlendFuncSeparate(colour.source, colour.destination, alpha.source, alpha.destination);
        glBlendColor(translation.blendColour[0], translation.blendColour[1], translation.blendColour[2],
                     translation.blendColour[3]);
    }

    // Each channel has its own bit: a value of 7 writes red, green and blue and keeps the target's
    // alpha.
    const auto writes = [&](DWORD channel) { return (state.renderStates.at(D3DRS_COLORWRITEENABLE) & channel) != 0; };
    glColorMask(writes(D3DCOLORWRITEENABLE_RED), writes(D3DCOLORWRITEENABLE_GREEN), writes(D3DCOLORWRITEENABLE_BLUE),
                writes(D3DCOLORWRITEENABLE_ALPHA));
}

/// Clears the viewport, within the scissor rectangle while the scissor test is on.
void Fill(const DeviceState& state, Surface& surface, GLenum channels, const float* value)
{
    const Extent size = surface.GetExtent();
    const D3DVIEWPORT9& viewport = state.viewport;
    // Signed edges let an empty overlap show as right <= left instead of wrapping round. A
    // viewport at X 50 and 200 wide on a target of width 200 ends at 200; a scissor from 80 then
    // leaves columns 80 to 199.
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
    // An empty overlap clears nothing; a negative size would raise an OpenGL error.
    if (left < right && top < bottom)
        glClearTexSubImage(surface.GetTexels().UseAsTarget(), surface.GetLevel(), left, top, 0, right - left,
                           bottom - top, 1, channels, GL_FLOAT, value);
}

/// Waiting keeps the rasteriser's threads within the time that is counted as the device's.
void Finish()
{
    glFinish();
    // The error can stem from any call since the flag was last read, a clear included, because
    // clears do not check for themselves.
    if (const GLenum error = glGetError())
        Fatal("OpenGL reports error " + std::to_string(error) + ".");
}

} // namespace

Pipeline& Pipeline::Get()
{
    // This must precede the static, whose constructor already calls OpenGL.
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

    // Draw() does not repeat these three bindings, so other code in this context must leave them
    // alone. Sampler objects override the parameters of the textures, which lets two units read
    // one texture differently.
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glBindVertexArray(m_vertexArray);
    glBindSamplers(0, SamplerCount, m_samplers.data());
    glDisable(GL_DITHER);
    // Clip depth from 0 to w is Direct3D's range, so projection matrices work unchanged.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE); // the upper left origin would give the wrong fill rule
}

void Pipeline::ClearTarget(const DeviceState& state, D3DCOLOR colour)
{
    // A temporary from Unpack() lives until the end of this statement, which is long enough for
    // the pointer to its floats.
    Fill(state, *state.target, GL_RGBA, Unpack(colour).data());
}

void Pipeline::ClearDepth(const DeviceState& state, float depth)
{
    Fill(state, *state.depthBuffer, GL_DEPTH_COMPONENT, &depth);
}

void Pipeline::Draw(const DeviceState& state, const Translation& translation, D3DPRIMITIVETYPE type, UINT vertexCount,
                    const void* vertices, UINT stride)
{
    // Textures are bound before targets because UseAsTarget() marks the mips stale for the draw to
    // come. In the other order, a texture used as both would lose that mark before the draw.
    BindShaders(state, translation);
    BindTargets(state);
    BindVertices(*state.vertexLayout, vertexCount, vertices, stride);
    ApplyRasteriser(state, translation);
    ApplyBlending(state, translation);
    // The primitive types count from 1, so D3DPT_TRIANGLELIST, which is 4, picks GL_TRIANGLES.
    glDrawArrays(Primitives[type], 0, vertexCount);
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

void Pipeline::BindShaders(const DeviceState& state, const Translation& translation)
{
    const auto& vertexShader = Program::ChooseVertexShader(state);
    const auto& pixelShader = Program::ChoosePixelShader(state);
    // Only units that the pixel shader lists are bound. The others keep what an earlier draw left
    // there, so the list must name every sampler that the shader reads.
    for (const Shader::Sampler& use : pixelShader->samplers)
        BindSampler(use, state.samplers[use.unit], translation.samplers[use.unit]);

    Program::Get(vertexShader, pixelShader).Use(state);
    glNamedBufferData(m_constantBuffer, state.constants.size() * sizeof(float), state.constants.data(), GL_STREAM_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, m_constantBuffer);
}

void Pipeline::BindSampler(const Shader::Sampler& use, const DeviceState::Sampler& sampler,
                           const Translation::Sampling& sampling)
{
    // Without a texture, both Direct3D and OpenGL read opaque black.
    glBindTextureUnit(use.unit, 0);
    if (!sampler.texture)
        return;
    // A flat texture that the shader reads as a volume is replaced by a copy one slice deep.
    glBindTextureUnit(use.unit, sampler.texture->GetTexels().UseAsSource(use.isVolume));

    const GLuint object = m_samplers[use.unit];
    glSamplerParameteri(object, GL_TEXTURE_WRAP_S, sampling.wrapS);
    glSamplerParameteri(object, GL_TEXTURE_WRAP_T, sampling.wrapT);
    glSamplerParameteri(object, GL_TEXTURE_WRAP_R, sampling.wrapR);
    glSamplerParameterfv(object, GL_TEXTURE_BORDER_COLOR, sampling.border.data());
    glSamplerParameteri(object, GL_TEXTURE_MAG_FILTER, sampling.magnification);
    glSamplerParameteri(object, GL_TEXTURE_MIN_FILTER, sampling.minification);
    glSamplerParameterf(object, GL_TEXTURE_MAX_ANISOTROPY, sampling.anisotropy);
    // OpenGL clamps after adding the bias, so with a mipmapping filter a value of 2 keeps levels 0
    // and 1 unread, whatever the bias.
    glSamplerParameterf(object, GL_TEXTURE_MIN_LOD, sampling.mostDetailedLevel);
    glSamplerParameterf(object, GL_TEXTURE_LOD_BIAS, sampling.levelBias);
}

void Pipeline::BindVertices(const VertexLayout& layout, UINT count, const void* vertices, UINT stride)
{
    // The count is widened before it is multiplied, as the product may pass 32 bits. OpenGL copies
    // the vertices, so the caller's memory is free again on return.
    glNamedBufferData(m_vertexBuffer, GLsizeiptr{count} * stride, vertices, GL_STREAM_DRAW);
    glBindVertexBuffer(0, m_vertexBuffer, 0, stride);

    // An input that the layout lacks reads (0, 0, 0, 1).
    for (UINT location = 0; location <= TexCoordCount; ++location)
        glDisableVertexAttribArray(location);
    // Location 0 is the position and 1 to 8 are the texture coordinates. An attribute of two
    // floats reads as (x, y, 0, 1).
    for (const VertexLayout::Attribute& attribute : layout.attributes)
    {
        glEnableVertexAttribArray(attribute.location);
        glVertexAttribFormat(attribute.location, attribute.floats, GL_FLOAT, GL_FALSE, attribute.offset);
        glVertexAttribBinding(attribute.location, 0);
    }
}

} // namespace standin
