/*
 * Translates all shaders of an effect together, because they share one uniform block. Constructing
 * a writer strips its SPIR-V of unread members and records the parameters that remain.
 * PlaceParameters then merges the records of all writers into one compact layout and notes it in
 * the effect. Only after that does each writer change offsets, bindings and names in its
 * SPIRV-Cross compiler and generate GLSL, in which the entry point is a plain function and the
 * statements around it copy the device's variables in and out.
 */
#include "StandIns/D3DX/GlslWriter.h"

#include "StandIns/D3DX/CompileError.h"
#include "StandIns/D3DX/Tokens.h"
#include "StandIns/Direct3D9/Program.h"

#include <spirv-tools/optimizer.hpp>

#include <algorithm>
#include <set>
#include <sstream>

namespace standin
{
namespace
{

/// A register of Direct3D's, and a row of the uniform block: the most that any parameter's alignment asks.
constexpr std::size_t RegisterBytes = 16;

// Rounds up to whole registers: 0 stays 0, 4 becomes 16, 16 stays 16 and 20 becomes 32.
std::size_t RoundUp(std::size_t bytes)
{
    return (bytes + RegisterBytes - 1) / RegisterBytes * RegisterBytes;
}

/// The shader with the members of its structures that it never reads taken out, those of the parameters' block among
/// them. Those that it keeps keep their offsets.
std::vector<unsigned> DropUnreadMembers(const std::vector<unsigned>& spirv)
{
    std::string messages;
    spvtools::Optimizer optimizer(SPV_ENV_VULKAN_1_0);
    // Lower levels are more severe, so this keeps errors and drops warnings and notes. The
    // consumer refers to messages, which is declared before the optimizer in order to outlive it.
    optimizer.SetMessageConsumer([&](spv_message_level_t level, const char*, const spv_position_t&, const char* text)
                                 { messages += level <= SPV_MSG_ERROR ? std::string(text) + "\n" : ""; });
    optimizer.RegisterPass(spvtools::CreateEliminateDeadMembersPass());

    spvtools::OptimizerOptions options;
    options.set_run_validator(false); // glslang has validated it
    std::vector<unsigned> result;
    if (!optimizer.Run(spirv.data(), spirv.size(), &result, options))
        throw CompileError("ERROR: " + messages);
    return result;
}

spvc_context CreateContext()
{
    spvc_context context = nullptr;
    spvc_context_create(&context);
    return context;
}

/// The device's variable for a semantic, without its "in" or "out".
std::string FindVariable(const std::string& semantic)
{
    // Case does not matter, and index 0 may be left out: "TEXCOORD" and "texcoord0" both give
    // "TexCoord[0]", while "POSITION1" is an error. Connect puts "in" or "out" in front.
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
        // Erases up to the second space from the end. In the example the last space is at 28 and
        // the one before at 23, so 24 characters go and "vec2 name;" is left. Counting from the
        // end also copes with further qualifiers in front of the type. The uniform block does not
        // start with a location and keeps its layout.
        if (line.rfind("layout(location", 0) == 0) // "layout(location = 0) in vec2 name;"
            line.erase(0, line.rfind(' ', line.rfind(' ') - 1) + 1);
        // The statements that Write assembles call the entry point by this name, which leaves
        // "main" free.
        if (line == "void main()")
            line = "void effectMain()";
        // GLSL accepts #version only ahead of all other code, so the line would be an error once
        // these declarations follow other text.
        if (line.rfind("#version", 0) != 0)
            detached += line + "\n";
    }
    return detached;
}

} // namespace

std::vector<GlslWriter::Translation> GlslWriter::Write(const std::vector<std::vector<unsigned>>& spirv,
                                                       const std::vector<EntryPoint>& entryPoints, EffectDesc& effect)
{
    std::vector<GlslWriter> writers;
    // The two vectors run in parallel: entryPoints[i] must describe spirv[i]. All writers have to
    // exist before any parameter is placed, since a parameter may be read by any of them.
    for (std::size_t i = 0; i < spirv.size(); ++i)
        writers.push_back(GlslWriter(spirv[i], entryPoints[i].first));
    const Places places = PlaceParameters(writers, effect);

    std::vector<Translation> shaders;
    for (GlslWriter& writer : writers)
        shaders.push_back(writer.Write(places, effect));
    return shaders;
}

GlslWriter::GlslWriter(const std::vector<unsigned>& spirv, ShaderStage stage)
    : m_stage(stage), m_context(CreateContext(), spvc_context_destroy)
{
    // This has to come before parsing, so that the block found below lists only what the shader
    // reads.
    const std::vector<unsigned> read = DropUnreadMembers(spirv);
    spvc_parsed_ir parsed = nullptr;
    spvc_set active = nullptr;
    Check(spvc_context_parse_spirv(m_context.get(), read.data(), read.size(), &parsed));
    Check(spvc_context_create_compiler(m_context.get(), SPVC_BACKEND_GLSL, parsed, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                       &m_compiler));
    // Restricts both the generated GLSL and the resource lists to the variables that the shader
    // uses. Connect relies on this, as it demands a known semantic of each one listed.
    Check(spvc_compiler_get_active_interface_variables(m_compiler, &active));
    Check(spvc_compiler_set_enabled_interface_variables(m_compiler, active));
    Check(spvc_compiler_create_shader_resources_for_active_variables(m_compiler, &m_resources, active));

    // glslang makes one block of all parameters, of which this shader now has those that it reads.
    const std::vector<spvc_reflected_resource> blocks = List(SPVC_RESOURCE_TYPE_UNIFORM_BUFFER);
    if (blocks.size() > 1)
        throw CompileError("ERROR: the shader reads more than one block of parameters");
    if (blocks.empty())
        return;
    m_block = blocks.front();
    const spvc_type type = spvc_compiler_get_type_handle(m_compiler, m_block->base_type_id);
    // These indices count the members left after the unread ones were dropped, so they can differ
    // between shaders for the same parameter. Its name and glslang's offset are what the shaders
    // have in common.
    for (unsigned index = 0; index < spvc_type_get_num_member_types(type); ++index)
    {
        Member member{index, 0, 0};
        unsigned offset = 0;
        Check(spvc_compiler_type_struct_member_offset(m_compiler, type, index, &offset));
        Check(spvc_compiler_get_declared_struct_member_size(m_compiler, type, index, &member.bytes));
        member.offset = offset;
        m_members.emplace(spvc_compiler_get_member_name(m_compiler, m_block->base_type_id, index), member);
    }
}

std::vector<spvc_reflected_resource> GlslWriter::List(spvc_resource_type type) const
{
    const spvc_reflected_resource* first = nullptr;
    std::size_t count = 0;
    Check(spvc_resources_get_resource_list_for_type(m_resources, type, &first, &count));
    return {first, first + count};
}

GlslWriter::Places GlslWriter::PlaceParameters(const std::vector<GlslWriter>& writers, EffectDesc& effect)
{
    // Each shader has the parameters that it reads at glslang's offsets, where those that none reads leave gaps.
    std::map<std::size_t, std::pair<std::string_view, std::size_t>> read; // name and bytes, by glslang's offset
    // The map sorts by offset, as the loop below needs, and a parameter that both stages read
    // enters once. The views point at the names in the writers, which must stay unchanged
    // meanwhile.
    for (const GlslWriter& writer : writers)
        for (const auto& [name, member] : writer.m_members)
            read.emplace(member.offset, std::pair(std::string_view(name), member.bytes));

    // The gaps lose whole registers, so that every parameter keeps its alignment.
    Places places;
    std::size_t removed = 0, end = 0, blockBytes = 0;
    std::pair<std::string_view, std::size_t> largest;
    // Say 12 bytes are read at 0, 64 at 64 and 4 at 132. The first stays at 0. The second starts
    // in register 4 while the first ended in register 0, so 48 bytes go and it moves to 16. The
    // third follows in the very next register, nothing more goes, and it moves to 84, still 4
    // bytes into its register. The block takes 96 bytes.
    for (const auto& [offset, member] : read)
    {
        const auto& [name, bytes] = member;
        // The maximum guards the unsigned difference: a parameter that starts in the register
        // where the last one ended would otherwise give a negative gap.
        removed += std::max(offset / RegisterBytes * RegisterBytes, RoundUp(end)) - RoundUp(end);
        end = std::max(end, offset + bytes);
        places.emplace(name, offset - removed);
        blockBytes = std::max(blockBytes, RoundUp(offset - removed + bytes));
        // Remembered only to name the largest parameter in the error; of equals, the first stays.
        largest = std::max(largest, member, [](const auto& a, const auto& b) { return a.second < b.second; });
    }
    // Every OpenGL 4.5 driver takes 16 KB; only a larger block needs the device's own limit, and its context.
    constexpr std::size_t LeastMaxBlockBytes = 16384;
    if (blockBytes > LeastMaxBlockBytes && blockBytes > Program::GetMaxBlockBytes())
        throw CompileError("ERROR: '" + std::string(largest.first) + "' : the parameters that the shaders read take " +
                           std::to_string(blockBytes) + " bytes, more than the " +
                           std::to_string(Program::GetMaxBlockBytes()) + " of the device's constant block");

    effect.blockFloats = blockBytes / sizeof(float);
    // Textures and unread parameters have no place, so their firstFloat stays empty. In the
    // example above the block has 24 floats, and the third parameter starts at float 21.
    for (EffectDesc::Parameter& parameter : effect.parameters)
        if (const auto found = places.find(parameter.name); found != places.end())
            parameter.firstFloat = found->second / sizeof(float);
    return places;
}

GlslWriter::Translation GlslWriter::Write(const Places& places, const EffectDesc& effect)
{
    // Everything up to Compile edits names and decorations in the SPIRV-Cross compiler. Compile
    // has to come last, or its GLSL would lack them.
    MoveParameters(places);
    Translation translation{{}, 0};
    Shader& shader = translation.shader;
    shader.samplers = AssignSamplers(effect);
    shader.statements =
        Connect(SPVC_RESOURCE_TYPE_STAGE_INPUT) + "effectMain();\n" + Connect(SPVC_RESOURCE_TYPE_STAGE_OUTPUT);
    shader.declarations = Detach(Compile());

    // Each parameter starts a register, and so does each element of an array and each column of a matrix.
    for (const auto& entry : m_members)
        translation.constantRegisters += static_cast<UINT>(RoundUp(entry.second.bytes) / RegisterBytes);
    return translation;
}

void GlslWriter::MoveParameters(const Places& places)
{
    if (!m_block)
        return;
    // Each stage declares only the parameters that it reads, so the stages' blocks differ and need names of their own.
    spvc_compiler_set_name(m_compiler, m_block->base_type_id,
                           m_stage == ShaderStage::Vertex ? "VertexParameters" : "PixelParameters");
    // Both stages use binding 0 and take their offsets from the same places, so one buffer serves
    // them both, although each declares a different selection of members.
    spvc_compiler_set_decoration(m_compiler, m_block->id, SpvDecorationBinding, 0);
    for (const auto& [name, member] : m_members)
        spvc_compiler_set_member_decoration(m_compiler, m_block->base_type_id, member.index, SpvDecorationOffset,
                                            static_cast<unsigned>(places.find(name)->second));
}

std::vector<Shader::Sampler> GlslWriter::AssignSamplers(const EffectDesc& effect)
{
    const auto used = List(SPVC_RESOURCE_TYPE_SAMPLED_IMAGE);
    // A vertex shader has no samplers at all here. For a pixel shader this limit also ensures that
    // the free units below cannot run out, since each sampler uses up at most one.
    if (used.size() > (m_stage == ShaderStage::Pixel ? SamplerCount : 0))
        throw CompileError("ERROR: the shader reads more samplers than its stage has");

    std::set<UINT> freeUnits;
    for (UINT unit = 0; unit < SamplerCount; ++unit)
        freeUnits.insert(unit);
    for (const spvc_reflected_resource& sampler : used)
    {
        if (!effect.samplers.count(sampler.name))
            throw CompileError("ERROR: '" + std::string(sampler.name) + "' : a sampler must be a global");
        // All fixed registers are set aside before any unit is handed out. A sampler without one
        // therefore cannot take a unit that a later sampler claims. SamplerCount is not in the
        // set, so erasing it does nothing.
        freeUnits.erase(effect.samplers.at(sampler.name).unit.value_or(SamplerCount));
    }

    std::vector<Shader::Sampler> samplers;
    for (const spvc_reflected_resource& sampler : used)
    {
        const std::optional<UINT> fixed = effect.samplers.at(sampler.name).unit;
        // The remaining samplers get the lowest free units in the order of the list: if another
        // sampler has register(s0), the first without a register gets unit 1.
        const UINT unit = fixed ? *fixed : freeUnits.extract(freeUnits.begin()).value();
        const SpvDim dimension =
            spvc_type_get_image_dimension(spvc_compiler_get_type_handle(m_compiler, sampler.type_id));
        spvc_compiler_set_decoration(m_compiler, sampler.id, SpvDecorationBinding, unit);
        samplers.push_back({sampler.name, unit, dimension == SpvDim3D});
    }
    return samplers;
}

// Writes one assignment for each variable and renames the variable to match. A float2 input with
// id 12 and the semantic TEXCOORD1 gives "effectVariable12 = inTexCoord[1].xy;", and an output is
// assigned the other way round. The id keeps the new names distinct within the shader.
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
        // A vertex shader may not read colours but may write any variable that FindVariable knows.
        // A pixel shader may read any that gets this far, but may write only the first colour.
        if (isVertex ? isInput && isColour : !isInput && variable != "Colour[0]")
            throw CompileError("ERROR: '" + semantic + "' : the device does not have this input or output");

        const unsigned width = spvc_type_get_vector_size(spvc_compiler_get_type_handle(m_compiler, resource.type_id));
        const std::string device = (isInput ? "in" : "out") + variable + "." + std::string("xyzw", width);
        statements += isInput ? name + " = " + device + ";\n" : device + " = " + name + ";\n";
    }
    // The swizzle shows the width, so one search catches both an output that is missing and one
    // that is too narrow: a float3 position yields "outPosition.xyz" and does not match.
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
    // Since version 440 GLSL lets block members state their offsets, which the places set by
    // MoveParameters may need.
    Check(spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 450));
    Check(spvc_compiler_install_compiler_options(m_compiler, options));
    Check(spvc_compiler_compile(m_compiler, &glsl));
    // The text belongs to the context; returning a string copies it, so that it survives the
    // writer.
    return glsl;
}

void GlslWriter::Check(spvc_result result) const
{
    if (result != SPVC_SUCCESS)
        throw CompileError(std::string("ERROR: ") + spvc_context_get_last_error_string(m_context.get()));
}

} // namespace standin
