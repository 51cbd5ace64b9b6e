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

void FindInitialValues(EffectDesc& effect)
{
    auto constants = EvaluateConstants(effect.hlsl);
    for (EffectDesc::Parameter& parameter : effect.parameters)
    {
        const std::string constant = parameter.name + EffectDesc::InitialSuffix;
        if (!constants.count(constant) && effect.hlsl.find(" " + constant) != std::string::npos)
            throw CompileError("ERROR: '" + parameter.name + "' : the initial value is not a constant");
        parameter.initial = constants[constant];
        parameter.initial.resize(std::max(parameter.elements, 1u) * parameter.rows * parameter.columns);
    }
}

void CompileShaders(EffectDesc& effect)
{
    std::map<std::pair<ShaderStage, std::string>, std::shared_ptr<const Shader>> shaders;
    const auto compile = [&](ShaderStage kind, EffectDesc::Stage& stage)
    {
        auto& shader = shaders[{kind, stage.function}];
        if (!shader && !stage.function.empty())
            shader = std::make_shared<Shader>(
                GlslWriter::Write(CompileHlsl(effect.hlsl, kind, stage.function), kind, effect));
        stage.shader = shader;
    };

    for (EffectDesc::Technique& technique : effect.techniques)
        for (EffectDesc::Pass& pass : technique.passes)
        {
            compile(ShaderStage::Vertex, pass.vertex);
            compile(ShaderStage::Pixel, pass.pixel);
        }
}

} // namespace

const EffectDesc& CompileEffect(const std::string& source, const D3DXMACRO* defines)
{
    static std::map<std::pair<std::string, std::string>, EffectDesc> compiled;
    const std::pair key(source, WriteDefines(defines));
    if (const auto found = compiled.find(key); found != compiled.end())
        return found->second;

    EffectDesc effect = EffectParser::Parse(PreprocessHlsl(source, key.second));
    FindInitialValues(effect);
    CompileShaders(effect);
    return compiled[key] = std::move(effect);
}

} // namespace standin
