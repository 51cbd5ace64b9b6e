#include "StandIns/D3DX/Hlsl.h"

#include "StandIns/D3DX/ChildProcess.h"
#include "StandIns/D3DX/CompileError.h"

#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

namespace standin
{
namespace
{

constexpr int Version = 100; // glslang's number for HLSL
constexpr auto Rules =
    static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl | EShMsgHlslDX9Compatible);

// Direct3D 9 has no 1-D textures: such a sampler reads a row of a flat one.
constexpr char Preamble[] = "#define sampler1D sampler2D\n"
                            "#define tex1D(s, u) tex2D(s, float2(u, 0.5))\n";

/// One run of glslang over a text.
class Unit
{
public:
    Unit(const std::string& text, ShaderStage stage) : m_text(text.c_str()), m_shader(Start(stage))
    {
        m_shader.setStrings(&m_text, 1);
        m_shader.setEnvInput(glslang::EShSourceHlsl, m_shader.getStage(), glslang::EShClientVulkan, Version);
        m_shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
        m_shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
        m_shader.setEnvTargetHlslFunctionality1();
        m_shader.setAutoMapLocations(true);
    }

    std::string Preprocess(const std::string& preamble)
    {
        std::string output;
        glslang::TShader::ForbidIncluder includer;
        m_shader.setPreamble(preamble.c_str());
        if (!m_shader.preprocess(GetDefaultResources(), Version, ENoProfile, false, false, Rules, &output, includer))
            throw CompileError(m_shader.getInfoLog());
        return output;
    }

    glslang::TIntermediate& Parse(const std::string& function)
    {
        m_shader.setEntryPoint(function.c_str());
        if (!m_shader.parse(GetDefaultResources(), Version, false, Rules))
            throw CompileError(m_shader.getInfoLog());
        if (m_shader.getIntermediate()->getNumEntryPoints() != 1)
            throw CompileError("ERROR: '" + function + "' : undeclared function");
        return *m_shader.getIntermediate();
    }

    /// Drops the functions that the entry point does not call.
    glslang::TIntermediate& Link()
    {
        m_program.addShader(&m_shader);
        if (!m_program.link(Rules))
            throw CompileError(m_program.getInfoLog());
        return *m_program.getIntermediate(m_shader.getStage());
    }

private:
    /// glslang must be initialised before its first shader is made.
    static EShLanguage Start(ShaderStage stage)
    {
        [[maybe_unused]] static const bool once = glslang::InitializeProcess();
        return stage == ShaderStage::Vertex ? EShLangVertex : EShLangFragment;
    }

    const char* m_text;
    glslang::TShader m_shader;
    glslang::TProgram m_program;
};

std::map<std::string, std::vector<float>> Evaluate(const std::string& hlsl)
{
    const std::string program = hlsl + "\nvoid EmptyEntryPoint() {}\n";
    Unit unit(program, ShaderStage::Pixel);

    std::map<std::string, std::vector<float>> constants;
    for (TIntermNode* node : unit.Parse("EmptyEntryPoint").findLinkerObjects()->getSequence())
    {
        const glslang::TIntermSymbol& symbol = *node->getAsSymbolNode();
        for (int i = 0; i < symbol.getConstArray().size(); ++i)
            constants[symbol.getName().c_str()].push_back(static_cast<float>(symbol.getConstArray()[i].getDConst()));
    }
    return constants;
}

std::vector<unsigned> Compile(const std::string& hlsl, ShaderStage stage, const std::string& function)
{
    Unit unit(hlsl, stage);
    unit.Parse(function);

    // glslang lets some texts through, tex2D on a sampler3D among them, whose SPIR-V is invalid. The GLSL that
    // SPIRV-Cross writes from it would not compile when a pass draws.
    glslang::SpvOptions options;
    options.validate = true;
    spv::SpvBuildLogger logger;
    std::vector<unsigned> spirv;
    glslang::GlslangToSpv(unit.Link(), spirv, &logger, &options);
    if (const std::string messages = logger.getAllMessages(); messages.find("error: ") != std::string::npos)
        throw CompileError("ERROR: '" + function + "' : " + messages);
    return spirv;
}

/// glslang makes its tables of built-in functions when it first needs them. Made here, they are ready in every child.
void MakeTables()
{
    [[maybe_unused]] static const std::string once = Unit("", ShaderStage::Pixel).Preprocess("");
}

/// glslang reports most faults of a text in its log, but throws on some texts and crashes on others.
template <class Work>
auto Run(Isolation isolation, Work work) -> decltype(work())
{
    const auto guarded = [&]
    {
        try
        {
            return work();
        }
        catch (const CompileError&)
        {
            throw;
        }
        catch (const std::exception& error)
        {
            throw CompileError(std::string("ERROR: the compiler failed: ") + error.what());
        }
        catch (...)
        {
            throw CompileError("ERROR: the compiler failed");
        }
    };
    if (!isolation.deadline)
        return guarded();
    MakeTables();
    return RunInChildProcess(guarded, *isolation.deadline);
}

} // namespace

std::string PreprocessHlsl(const std::string& source, const std::string& defines, std::size_t maxBytes,
                           Isolation isolation)
{
    return Run(isolation,
               [&]
               {
                   std::string text = Unit(source, ShaderStage::Pixel).Preprocess(Preamble + defines);
                   if (text.size() > maxBytes)
                       throw CompileError("ERROR: the preprocessed text is larger than " + std::to_string(maxBytes) +
                                          " bytes");
                   return text;
               });
}

std::map<std::string, std::vector<float>> EvaluateConstants(const std::string& hlsl, Isolation isolation)
{
    return Run(isolation, [&] { return Evaluate(hlsl); });
}

std::vector<std::vector<unsigned>> CompileHlsl(const std::string& hlsl, const std::vector<EntryPoint>& entryPoints,
                                               Isolation isolation)
{
    return Run(isolation,
               [&]
               {
                   std::vector<std::vector<unsigned>> shaders;
                   for (const auto& [stage, function] : entryPoints)
                       shaders.push_back(Compile(hlsl, stage, function));
                   return shaders;
               });
}

} // namespace standin
