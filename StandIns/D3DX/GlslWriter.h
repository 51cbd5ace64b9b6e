#pragma once

#include "StandIns/D3DX/EffectDesc.h"
#include "StandIns/D3DX/Hlsl.h"

#include <spirv_cross_c.h>

namespace standin
{

/// Turns one SPIR-V shader of an effect into the GLSL that the device takes, with SPIRV-Cross.
class GlslWriter
{
public:
    /// Also notes in the effect where its parameters lie in the uniform block. Throws a CompileError.
    static Shader Write(const std::vector<unsigned>& spirv, ShaderStage stage, EffectDesc& effect);

private:
    GlslWriter(const std::vector<unsigned>& spirv, ShaderStage stage);

    std::vector<spvc_reflected_resource> List(spvc_resource_type type) const;
    void PlaceParameters(EffectDesc& effect);
    std::vector<Shader::Sampler> AssignSamplers(const EffectDesc& effect);
    std::string Connect(spvc_resource_type direction);
    std::string Compile();
    void Check(spvc_result result) const;

    ShaderStage m_stage;
    std::unique_ptr<spvc_context_s, void (*)(spvc_context)> m_context;
    spvc_compiler m_compiler = nullptr;
    spvc_resources m_resources = nullptr;
};

} // namespace standin
