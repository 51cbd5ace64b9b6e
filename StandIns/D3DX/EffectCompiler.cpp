#include "StandIns/D3DX/EffectCompiler.h"

#include "StandIns/D3DX/CompileError.h"
#include "StandIns/D3DX/EffectParser.h"
#include "StandIns/D3DX/GlslWriter.h"
#include "StandIns/D3DX/Hlsl.h"

#include <algorithm>
#include <optional>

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
    // An effect from a file is kept by its text after the preprocessor, which holds what it included: a file that it
    // includes may change while its own text does not. Any other includes nothing, and its source and defines are the
    // key, which spares the preprocessor the second time.
    static std::map<std::pair<std::string, std::string>, EffectDesc> compiled;
    const std::string lines = WriteDefines(defines);
    std::optional<std::string> text;
    if (!file.empty())
        text = PreprocessHlsl(source, lines, file, MaxEffectBytes, isolation);
    std::pair key = text ? std::pair(*text, file) : std::pair(source, lines);
    if (const auto found = compiled.find(key); found != compiled.end())
        return found->second;

    EffectDesc effect =
        EffectParser::Parse(text ? *text : PreprocessHlsl(source, lines, file, MaxEffectBytes, isolation));
    FindInitialValues(effect, isolation);
    CompileShaders(effect, isolation);
    return compiled[std::move(key)] = std::move(effect);
}

} // namespace standin
