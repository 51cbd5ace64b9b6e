#pragma once

#include "StandIns/Direct3D9/Program.h"
#include "StandIns/Direct3D9/Translation.h"

#include <map>

namespace standin
{

/// Carries out clears and draws in OpenGL, from a state that the device has checked and translated. One serves all
/// devices: every draw sets all that it depends on, and programs are linked once for the process.
class Pipeline
{
public:
    static Pipeline& Get();

    /// Both keep to the viewport.
    void ClearTarget(const DeviceState& state, D3DCOLOR colour);
    void ClearDepth(const DeviceState& state, float depth);

    /// The translation holds no refusal.
    void Draw(const DeviceState& state, const Translation& translation, D3DPRIMITIVETYPE type, UINT vertexCount,
              const void* vertices, UINT stride);

private:
    Pipeline();

    void BindTargets(const DeviceState& state);
    void BindShaders(const DeviceState& state, const Translation& translation);
    void BindSampler(const Shader::Sampler& use, const DeviceState::Sampler& sampler,
                     const Translation::Sampling& sampling);
    void BindVertices(const VertexLayout& layout, UINT count, const void* vertices, UINT stride);

    unsigned m_framebuffer = 0, m_vertexArray = 0, m_vertexBuffer = 0, m_constantBuffer = 0;
    std::array<unsigned, SamplerCount> m_samplers{};
};

} // namespace standin
