#include "StandIns/D3DX/Hlsl.h"

#include "StandIns/D3DX/ChildProcess.h"
#include "StandIns/D3DX/CompileError.h"
#include "StandIns/D3DX/InlinedSize.h"
#include "StandIns/D3DX/Sources.h"

#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <algorithm>
#include <filesystem>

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

    std::string Preprocess(const std::string& preamble, glslang::TShader::Includer& includer)
    {
        std::string output;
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

// A split effect nests two or three files deep.
constexpr std::size_t MaxIncludeDepth = 16;

/// Takes `#include "name"` from the folder of the effect's file, as D3DX does for an effect that it compiles from a
/// file without an include handler. The name must be that of a file beside the effect, as the loader watches that
/// folder for changes after a failure. Each file read counts towards the limit of the effect's size, so a helper
/// included many times makes no more text than one large effect.
class FolderIncluder final : public glslang::TShader::Includer
{
public:
    /// `file` is empty for a source from memory or a resource. `bytesLeft` is what the source leaves of the limit.
    FolderIncluder(const std::string& file, std::size_t maxBytes, std::size_t bytesLeft)
        : m_folder(std::filesystem::path(file).parent_path()), m_maxBytes(maxBytes),
          m_bytesLeft(bytesLeft), m_chain{file.empty() ? "" : std::filesystem::path(file).filename().string()}
    {
    }

    IncludeResult* includeLocal(const char* name, const char*, std::size_t depth) override
    {
        std::string text;
        m_refusal = Read(name, depth, text);
        if (!m_refusal.empty())
            return nullptr;
        m_chain.push_back(name);
        auto* kept = new std::string(std::move(text));
        return new IncludeResult(name, kept->data(), kept->size(), kept);
    }

    // glslang asks here after includeLocal found nothing, and at once for #include <name>.
    IncludeResult* includeSystem(const char*, const char*, std::size_t) override
    {
        auto* reason = new std::string(std::exchange(m_refusal, ""));
        if (reason->empty())
            *reason = "only #include \"name\" takes a file, from beside the effect";
        return new IncludeResult("", reason->data(), reason->size(), reason);
    }

    void releaseInclude(IncludeResult* result) override
    {
        if (result)
            delete static_cast<std::string*>(result->userData);
        delete result;
    }

private:
    /// Why the file cannot be included, or nothing, and then `text` holds it.
    std::string Read(const std::string& name, std::size_t depth, std::string& text)
    {
        if (m_chain.front().empty())
            return "an effect that does not come from a file includes none";
        if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
            return "only a file beside the effect can be included, named without a folder";

        // The files that are open now, the effect's own first. A file may be open twice, as one that includes itself
        // under a guard is; a third time it would have no end.
        m_chain.resize(depth);
        if (depth > MaxIncludeDepth)
            return "the files include each other more than " + std::to_string(MaxIncludeDepth) + " deep";
        if (std::count(m_chain.begin(), m_chain.end(), name) > 1)
        {
            std::string loop = "\"" + name + "\" includes itself";
            const auto last = std::find(m_chain.rbegin(), m_chain.rend(), name).base();
            for (auto through = last; through != m_chain.end(); ++through)
                loop += (through == last ? " through \"" : ", \"") + *through + "\"";
            return loop;
        }

        std::string refusal;
        std::optional<std::string> bytes = ReadFile((m_folder / name).c_str(), m_maxBytes, refusal);
        if (!bytes)
            return refusal.empty() ? "there is no such file beside the effect" : "the file " + refusal;
        if (bytes->size() > m_bytesLeft)
            return "the effect and the files that it includes are larger than " + std::to_string(m_maxBytes) + " bytes";
        m_bytesLeft -= bytes->size();
        text = std::move(*bytes);
        return "";
    }

    std::filesystem::path m_folder;
    std::size_t m_maxBytes, m_bytesLeft;
    std::vector<std::string> m_chain;
    std::string m_refusal; ///< of the last includeLocal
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

// Direct3D's compiler inlines every call, and refuses a shader that takes more instruction slots than its profile
// has: 96 in ps_2_0, 256 in vs_2_0, 512 to 32,768 in the 3.0 profiles. OpenGL's driver inlines them too, and then
// takes time and memory that grow faster than the shader: 100,000 instructions of calls take it 11 s, two expressions
// that it builds of 3,500 instructions in a row 5.8 GB, and a row of 16,000 overflows its stack. It pays about the
// instructions times the longest row, and at both limits the worst shader takes 0.6 s and 0.6 GB; for the same cost,
// a limit near Direct3D's 32,768 would hold rows to 64. The shipped shaders need at most 279 instructions and rows of
// 43: the limits are 29 and 6 times as many.
constexpr std::uint64_t MaxInstructions = 8192;
constexpr std::uint64_t MaxChain = 256;

/// Refuses a shader that the driver would take too long, or too much memory, to build.
void CheckSize(const std::vector<unsigned>& spirv, const std::string& function)
{
    const InlinedSize size = MeasureInlined(spirv);
    const auto refuse = [&](const char* what, std::uint64_t most, std::uint64_t count)
    {
        throw CompileError("ERROR: '" + function + "' : the shader needs more than " + std::to_string(most) + what +
                           std::to_string(count));
    };
    if (size.instructions > MaxInstructions)
        refuse(" instructions once its calls are inlined: ", MaxInstructions, size.instructions);
    if (size.chain > MaxChain)
        refuse(" instructions in a row, each on the result of the one before: ", MaxChain, size.chain);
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
    CheckSize(spirv, function);
    return spirv;
}

/// glslang makes its tables of built-in functions when it first needs them. Made here, they are ready in every child.
void MakeTables()
{
    [[maybe_unused]] static const std::string once = []
    {
        FolderIncluder none("", 0, 0);
        return Unit("", ShaderStage::Pixel).Preprocess("", none);
    }();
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

std::string PreprocessHlsl(const std::string& source, const std::string& defines, const std::string& file,
                           std::size_t maxBytes, Isolation isolation)
{
    return Run(isolation,
               [&]
               {
                   FolderIncluder includer(file, maxBytes, maxBytes - std::min(source.size(), maxBytes));
                   std::string text = Unit(source, ShaderStage::Pixel).Preprocess(Preamble + defines, includer);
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
