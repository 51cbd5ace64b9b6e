#include "StandIns/D3DX/EffectCompiler.h"

#include "StandIns/D3DX/CompileError.h"
#include "StandIns/D3DX/EffectParser.h"
#include "StandIns/D3DX/GlslWriter.h"
#include "StandIns/D3DX/Hlsl.h"

#include <algorithm>

namespace standin
{
namespace
{

std::string WriteDefines(const D3DXMACRO* defines)
{
    std::string text;
    for (const D3DXMACRO* macro = defines; macro && macro->Name; ++macro)
        text += std::string("#define ") + macro->Name + " " + (macro->Definition ? macro->Definition : "") + "\n";
    return text;
}

void FindInitialValues(EffectDesc& effect, Isolation isolation)
{
    auto constants = EvaluateConstants(effect.hlsl, isolation);
    for (EffectDesc::Parameter& parameter : effect.parameters)
    {
        const std::string constant = parameter.name + EffectDesc::InitialSuffix;
        if (!constants.count(constant) && parameter.initialised)
            throw CompileError("ERROR: '" + parameter.name + "' : the initial value is not a constant");
        parameter.initial = constants[constant];
        parameter.initial.resize(std::max(parameter.elements, 1u) * parameter.rows * parameter.columns);
    }
}

/// glslang takes all shaders at once, each of them once however many passes run it, in the order of first use.
void CompileShaders(EffectDesc& effect, Isolation isolation)
{
    const auto forEachStage = [&](auto visit)
    {
        for (EffectDesc::Technique& technique : effect.techniques)
            for (EffectDesc::Pass& pass : technique.passes)
            {
                visit(EntryPoint(ShaderStage::Vertex, pass.vertex.function), pass.vertex);
                visit(EntryPoint(ShaderStage::Pixel, pass.pixel.function), pass.pixel);
            }
    };

    std::map<EntryPoint, std::shared_ptr<const Shader>> shaders;
    std::vector<EntryPoint> entryPoints;
    forEachStage(
        [&](const EntryPoint& entryPoint, const EffectDesc::Stage&)
        {
            if (!entryPoint.second.empty() && shaders.emplace(entryPoint, nullptr).second)
                entryPoints.push_back(entryPoint);
        });

    const std::vector<std::vector<unsigned>> spirv = CompileHlsl(effect.hlsl, entryPoints, isolation);
    for (std::size_t i = 0; i < entryPoints.size(); ++i)
        shaders[entryPoints[i]] = std::make_shared<Shader>(GlslWriter::Write(spirv[i], entryPoints[i].first, effect));
    forEachStage([&](const EntryPoint& entryPoint, EffectDesc::Stage& stage) { stage.shader = shaders[entryPoint]; });
}

} // namespace

const EffectDesc& CompileEffect(const std::string& source, const D3DXMACRO* defines, const std::string& file,
                                Isolation isolation)
{
    // The text after the preprocessor is the key, defines and included files in it: a file that the source includes
    // may change while the source does not.
    static std::map<std::string, EffectDesc> compiled;
    std::string text = PreprocessHlsl(source, WriteDefines(defines), file, MaxEffectBytes, isolation);
    if (const auto found = compiled.find(text); found != compiled.end())
        return found->second;

    EffectDesc effect = EffectParser::Parse(text);
    FindInitialValues(effect, isolation);
    CompileShaders(effect, isolation);
    return compiled[std::move(text)] = std::move(effect);
}

} // namespace standin
