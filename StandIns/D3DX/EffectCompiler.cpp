#include "StandIns/D3DX/EffectCompiler.h"

#include "StandIns/D3DX/CompileError.h"
#include "StandIns/D3DX/EffectParser.h"
#include "StandIns/D3DX/GlslWriter.h"
#include "StandIns/D3DX/Hlsl.h"
#include "StandIns/Direct3D9/Program.h"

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

/// The most floats that the parameters hold together. Those that the shaders read fit the device's constant block; the
/// others only take memory, and one line of text can declare 160,000 floats.
constexpr std::size_t MaxParameterFloats = MaxEffectBytes / sizeof(float);

void FindInitialValues(EffectDesc& effect, Isolation isolation)
{
    std::size_t floats = 0;
    for (const EffectDesc::Parameter& parameter : effect.parameters)
        if ((floats += std::size_t{std::max(parameter.elements, 1u)} * parameter.rows * parameter.columns) >
            MaxParameterFloats)
            throw CompileError("ERROR: '" + parameter.name + "' : the parameters hold more than " +
                               std::to_string(MaxParameterFloats) + " floats");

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

/// The float constant registers of Direct3D 9's shader models. They also keep a shader to as many parameters as
/// OpenGL builds quickly.
UINT CountConstantRegisters(const std::string& profile)
{
    if (profile == "vs_1_1")
        return 96;
    if (profile[0] == 'v')
        return 256;
    return profile == "ps_3_0" ? 224 : 32;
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
    std::vector<GlslWriter::Translation> glsl = GlslWriter::Write(spirv, entryPoints, effect);
    std::map<EntryPoint, UINT> registers;
    for (std::size_t i = 0; i < entryPoints.size(); ++i)
    {
        shaders[entryPoints[i]] = std::make_shared<Shader>(std::move(glsl[i].shader));
        registers[entryPoints[i]] = glsl[i].constantRegisters;
    }
    forEachStage(
        [&](const EntryPoint& entryPoint, EffectDesc::Stage& stage)
        {
            stage.shader = shaders[entryPoint];
            if (!stage.shader)
                return;
            const UINT most = CountConstantRegisters(stage.profile);
            if (registers[entryPoint] > most)
                throw CompileError("ERROR: '" + stage.function +
                                   "' : the parameters that it reads take more than the " + std::to_string(most) +
                                   " constant registers of " + stage.profile + ": " +
                                   std::to_string(registers[entryPoint]));
        });
}

/// A real effect makes its shaders on the device when it is created, and fails there if the device refuses one; the
/// stand-in device builds a program when it first draws with it, and refuses the draw if it cannot. Text from outside
/// the program is built at once, so that such an effect fails where the caller can take another. Each program is
/// quick to build, but an effect may have many, and the time limit of its compilation ends them too.
void BuildPrograms(const EffectDesc& effect, Deadline deadline)
{
    for (const EffectDesc::Technique& technique : effect.techniques)
        for (std::size_t pass = 0; pass < technique.passes.size(); ++pass)
        {
            CheckTimeLimit(deadline);
            const EffectDesc::Pass& shaders = technique.passes[pass];
            const std::string& failure = Program::Get(shaders.vertex.shader, shaders.pixel.shader).GetFailure();
            if (!failure.empty())
                throw CompileError("ERROR: the device cannot build pass " + std::to_string(pass + 1) +
                                   " of the technique " + technique.name + ": " + failure);
        }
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
    if (isolation.deadline)
        BuildPrograms(effect, *isolation.deadline);
    return compiled[std::move(key)] = std::move(effect);
}

} // namespace standin
