#include "StandIns/D3DX/GlslWriter.h"

#include "StandIns/D3DX/CompileError.h"
#include "StandIns/D3DX/Tokens.h"

#include <set>
#include <sstream>

namespace standin
{
namespace
{

spvc_context CreateContext()
{
    spvc_context context = nullptr;
    spvc_context_create(&context);
    return context;
}

/// The device's variable for a semantic, without its "in" or "out".
std::string FindVariable(const std::string& semantic)
{
    const std::string lower = ToLower(semantic);
    const auto is = [&](const char* name, UINT index)
    { return lower == name + std::to_string(index) || (index == 0 && lower == name); };

    if (is("position", 0))
        return "Position";
    for (UINT index = 0; index < TexCoordCount; ++index)
        if (is("texcoord", index))
            return "TexCoord[" + std::to_string(index) + "]";
    for (UINT index = 0; index < ColourCount; ++index)
        if (is("color", index))
            return "Colour[" + std::to_string(index) + "]";
    throw CompileError("ERROR: '" + semantic + "' : missing or unknown semantic");
}

/// Makes plain globals of the inputs and outputs, and a plain function of the entry point.
std::string Detach(const std::string& glsl)
{
    std::istringstream lines(glsl);
    std::string detached;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("layout(location", 0) == 0) // "layout(location = 0) in vec2 name;"
            line.erase(0, line.rfind(' ', line.rfind(' ') - 1) + 1);
        if (line == "void main()")
            line = "void effectMain()";
        if (line.rfind("#version", 0) != 0)
            detached += line + "\n";
    }
    return detached;
}

} // namespace

Shader GlslWriter::Write(const std::vector<unsigned>& spirv, ShaderStage stage, EffectDesc& effect)
{
    GlslWriter writer(spirv, stage);
    writer.PlaceParameters(effect);

    Shader shader;
    shader.samplers = writer.AssignSamplers(effect);
    shader.statements = writer.Connect(SPVC_RESOURCE_TYPE_STAGE_INPUT) + "effectMain();\n" +
                        writer.Connect(SPVC_RESOURCE_TYPE_STAGE_OUTPUT);
    shader.declarations = Detach(writer.Compile());
    return shader;
}

GlslWriter::GlslWriter(const std::vector<unsigned>& spirv, ShaderStage stage)
    : m_stage(stage), m_context(CreateContext(), spvc_context_destroy)
{
    spvc_parsed_ir parsed = nullptr;
    spvc_set active = nullptr;
    Check(spvc_context_parse_spirv(m_context.get(), spirv.data(), spirv.size(), &parsed));
    Check(spvc_context_create_compiler(m_context.get(), SPVC_BACKEND_GLSL, parsed, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                       &m_compiler));
    Check(spvc_compiler_get_active_interface_variables(m_compiler, &active));
    Check(spvc_compiler_set_enabled_interface_variables(m_compiler, active));
    Check(spvc_compiler_create_shader_resources_for_active_variables(m_compiler, &m_resources, active));
}

std::vector<spvc_reflected_resource> GlslWriter::List(spvc_resource_type type) const
{
    const spvc_reflected_resource* first = nullptr;
    std::size_t count = 0;
    Check(spvc_resources_get_resource_list_for_type(m_resources, type, &first, &count));
    return {first, first + count};
}

void GlslWriter::PlaceParameters(EffectDesc& effect)
{
    // A shader that reads any parameter has one block, with all of them.
    for (const spvc_reflected_resource& block : List(SPVC_RESOURCE_TYPE_UNIFORM_BUFFER))
    {
        const spvc_type type = spvc_compiler_get_type_handle(m_compiler, block.base_type_id);
        std::size_t bytes = 0;
        Check(spvc_compiler_get_declared_struct_size(m_compiler, type, &bytes));
        effect.blockFloats = (bytes / sizeof(float) + 3) / 4 * 4;
        spvc_compiler_set_decoration(m_compiler, block.id, SpvDecorationBinding, 0);

        for (unsigned member = 0; member < spvc_type_get_num_member_types(type); ++member)
        {
            unsigned offset = 0;
            Check(spvc_compiler_type_struct_member_offset(m_compiler, type, member, &offset));
            for (EffectDesc::Parameter& parameter : effect.parameters)
                if (parameter.name == spvc_compiler_get_member_name(m_compiler, block.base_type_id, member))
                    parameter.firstFloat = offset / sizeof(float);
        }
    }
}

std::vector<Shader::Sampler> GlslWriter::AssignSamplers(const EffectDesc& effect)
{
    const auto used = List(SPVC_RESOURCE_TYPE_SAMPLED_IMAGE);
    if (used.size() > (m_stage == ShaderStage::Pixel ? SamplerCount : 0))
        throw CompileError("ERROR: the shader reads more samplers than its stage has");

    std::set<UINT> freeUnits;
    for (UINT unit = 0; unit < SamplerCount; ++unit)
        freeUnits.insert(unit);
    for (const spvc_reflected_resource& sampler : used)
    {
        if (!effect.samplers.count(sampler.name))
            throw CompileError("ERROR: '" + std::string(sampler.name) + "' : a sampler must be a global");
        freeUnits.erase(effect.samplers.at(sampler.name).unit.value_or(SamplerCount));
    }

    std::vector<Shader::Sampler> samplers;
    for (const spvc_reflected_resource& sampler : used)
    {
        const std::optional<UINT> fixed = effect.samplers.at(sampler.name).unit;
        const UINT unit = fixed ? *fixed : freeUnits.extract(freeUnits.begin()).value();
        const SpvDim dimension =
            spvc_type_get_image_dimension(spvc_compiler_get_type_handle(m_compiler, sampler.type_id));
        spvc_compiler_set_decoration(m_compiler, sampler.id, SpvDecorationBinding, unit);
        samplers.push_back({sampler.name, unit, dimension == SpvDim3D});
    }
    return samplers;
}

std::string GlslWriter::Connect(spvc_resource_type direction)
{
    const bool isInput = direction == SPVC_RESOURCE_TYPE_STAGE_INPUT;
    const bool isVertex = m_stage == ShaderStage::Vertex;
    std::string statements;
    for (const spvc_reflected_resource& resource : List(direction))
    {
        const std::string name = "effectVariable" + std::to_string(resource.id);
        spvc_compiler_set_name(m_compiler, resource.id, name.c_str());
        const std::string semantic =
            spvc_compiler_get_decoration_string(m_compiler, resource.id, SpvDecorationHlslSemanticGOOGLE);
        const std::string variable = FindVariable(semantic);
        if (isInput && !isVertex && variable == "Position")
            continue; // a pixel shader may share the vertex shader's structure, but cannot read this member

        const bool isColour = variable.rfind("Colour", 0) == 0;
        if (isVertex ? isInput && isColour : !isInput && variable != "Colour[0]")
            throw CompileError("ERROR: '" + semantic + "' : the device does not have this input or output");

        const unsigned width = spvc_type_get_vector_size(spvc_compiler_get_type_handle(m_compiler, resource.type_id));
        const std::string device = (isInput ? "in" : "out") + variable + "." + std::string("xyzw", width);
        statements += isInput ? name + " = " + device + ";\n" : device + " = " + name + ";\n";
    }
    if (!isInput && statements.find(isVertex ? "outPosition.xyzw" : "outColour[0].xyzw") == std::string::npos)
        throw CompileError(isVertex ? "ERROR: a vertex shader must write all four components of POSITION"
                                    : "ERROR: a pixel shader must write all four components of COLOR0");
    return statements;
}

std::string GlslWriter::Compile()
{
    spvc_compiler_options options = nullptr;
    const char* glsl = nullptr;
    Check(spvc_compiler_create_compiler_options(m_compiler, &options));
    Check(spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 450));
    Check(spvc_compiler_install_compiler_options(m_compiler, options));
    Check(spvc_compiler_compile(m_compiler, &glsl));
    return glsl;
}

void GlslWriter::Check(spvc_result result) const
{
    if (result != SPVC_SUCCESS)
        throw CompileError(std::string("ERROR: ") + spvc_context_get_last_error_string(m_context.get()));
}

} // namespace standin
