#pragma once

#include "StandIns/D3DX/EffectDesc.h"
#include "StandIns/D3DX/Hlsl.h"

#include <spirv_cross_c.h>

namespace standin
{

/// Turns the SPIR-V shaders of an effect into the GLSL that the device takes, with SPIRV-Tools and SPIRV-Cross.
class GlslWriter
{
public:
    struct Translation
    {
        Shader shader;
        UINT constantRegisters; ///< that Direct3D 9 gives the parameters that the shader reads
    };

    /// One shader for each entry point. The uniform block holds only the parameters that some shader reads, as a real
    /// device's constant registers do; the effect notes where they lie. Throws a CompileError.
    static std::vector<Translation> Write(const std::vector<std::vector<unsigned>>& spirv,
                                          const std::vector<EntryPoint>& entryPoints, EffectDesc& effect);

private:
    /// A parameter that the shader reads, as glslang placed it in its block.
    struct Member
    {
        unsigned index; ///< in the shader's block, which has lost the members that it does not read
        std::size_t offset, bytes;
    };

    /// Where parameters lie in the effect's block, in bytes, by name.
    using Places = std::map<std::string, std::size_t, std::less<>>;

    GlslWriter(const std::vector<unsigned>& spirv, ShaderStage stage);

    static Places PlaceParameters(const std::vector<GlslWriter>& writers, EffectDesc& effect);
    Translation Write(const Places& places, const EffectDesc& effect);

    std::vector<spvc_reflected_resource> List(spvc_resource_type type) const;
    void MoveParameters(const Places& places);
    std::vector<Shader::Sampler> AssignSamplers(const EffectDesc& effect);
    std::string Connect(spvc_resource_type direction);
    std::string Compile();
    void Check(spvc_result result) const;

    ShaderStage m_stage;
    std::unique_ptr<spvc_context_s, void (*)(spvc_context)> m_context;
    spvc_compiler m_compiler = nullptr;
    spvc_resources m_resources = nullptr;
    std::optional<spvc_reflected_resource> m_block; ///< of the parameters, when the shader reads any
    std::map<std::string, Member, std::less<>> m_members;
};

} // namespace standin
