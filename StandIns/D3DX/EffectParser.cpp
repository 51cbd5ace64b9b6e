/*
 * Makes one pass over the tokens of an effect and splits it in two: a description of its textures,
 * samplers, float parameters and techniques, and HLSL without their effect syntax. ReadDeclaration
 * picks a reader by the first tokens of a global declaration. The reader notes the offset where
 * the syntax to remove starts, consumes the tokens and calls Replace, which first copies the
 * source left over since the previous replacement. Text that no reader replaces thus reaches the
 * HLSL as it stands. Replacements have to come in source order, and a texture has to be declared
 * before the sampler that names it.
 */
#include "StandIns/D3DX/EffectParser.h"

#include "StandIns/D3DX/EffectStates.h"

#include <algorithm>
#include <set>

namespace standin
{
namespace
{

using Parameter = EffectDesc::Parameter;

const std::set<std::string> Profiles = {"vs_1_1", "vs_2_0", "vs_3_0", "ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0"};

/// For float, floatN and floatRxC.
std::optional<Parameter> DescribeFloats(const std::string& type, const std::string& name)
{
    const auto describe = [&](Parameter::Shape shape, UINT rows, UINT columns)
    { return Parameter{name, shape, rows, columns, 0, false, {}, {}}; };

    if (type == "float")
        return describe(Parameter::Shape::Vector, 1, 1);
    // Rows start at 2: "float3x4" is a matrix of 3 rows and 4 columns, while "float1x4" matches
    // nothing, and ReadParameter refuses it.
    for (UINT columns = 1; columns <= 4; ++columns)
    {
        if (type == "float" + std::to_string(columns))
            return describe(Parameter::Shape::Vector, 1, columns);
        for (UINT rows = 2; rows <= 4; ++rows)
            if (type == "float" + std::to_string(rows) + "x" + std::to_string(columns))
                return describe(Parameter::Shape::Matrix, rows, columns);
    }
    return std::nullopt;
}

} // namespace

EffectDesc EffectParser::Parse(std::string_view source)
{
    EffectParser parser(source);
    while (!parser.m_tokens.AtEnd())
        parser.ReadDeclaration();
    if (parser.m_effect.techniques.empty())
        parser.m_tokens.Fail("there were no techniques");
    // An empty replacement at the end of the source flushes the text after the last one.
    parser.Replace(source.size());
    // A member of a local is not moved implicitly; without std::move the whole effect would be
    // copied.
    return std::move(parser.m_effect);
}

void EffectParser::ReadDeclaration()
{
    if (m_tokens.Accept(";"))
        return;
    if (ToLower(m_tokens.Peek()) == "technique")
        return ReadTechnique();
    if (m_tokens.Peek() == "texture")
        return ReadTexture();
    // These stay in the HLSL. The skip stops at the semicolon, which the next call takes as an
    // empty declaration.
    if (m_tokens.Accept("struct") || m_tokens.Accept("static") || m_tokens.Accept("typedef"))
        return m_tokens.SkipTo(";");

    // Both qualifiers are optional but must come in this order, and a const global still becomes a
    // parameter.
    m_tokens.Accept("uniform");
    m_tokens.Accept("const");
    const std::string type = m_tokens.TakeWord();
    const std::string name = m_tokens.TakeWord();
    if (m_tokens.Peek() == "(")
        return SkipFunction();

    if (type == "sampler" || type == "sampler2D" || type == "sampler3D")
        ReadSampler(name);
    else
        ReadParameter(type, name);
    m_tokens.Expect(";");
}

void EffectParser::SkipFunction()
{
    // A prototype stops at its semicolon, which is left to the next ReadDeclaration; a body is
    // passed over up to and including its closing brace.
    m_tokens.SkipTo("{;");
    if (!m_tokens.Accept("{"))
        return;
    m_tokens.SkipTo("}");
    m_tokens.Take();
}

void EffectParser::ReadTexture()
{
    const std::size_t start = m_tokens.GetOffset();
    m_tokens.Take();
    Parameter texture;
    texture.name = m_tokens.TakeWord();
    AddParameter(texture);
    if (m_tokens.Accept(":"))
        m_tokens.TakeWord();
    m_tokens.Expect(";");
    Replace(start);
}

void EffectParser::ReadSampler(const std::string& name)
{
    // Type and name are already taken, so they stay in the HLSL, and only the register and the
    // sampler_state go.
    const std::size_t start = m_tokens.GetOffset();
    // Even a bare declaration gets an entry, because GlslWriter rejects a sampler that it does not
    // find here.
    EffectDesc::Sampler& sampler = m_effect.samplers[name];
    if (m_tokens.Accept(":"))
    {
        m_tokens.Expect("register");
        m_tokens.Expect("(");
        sampler.unit = m_tokens.TakeNumber("s");
        if (sampler.unit >= SamplerCount)
            m_tokens.Fail("there is no such sampler register");
        m_tokens.Expect(")");
    }
    if (m_tokens.Accept("="))
    {
        m_tokens.Expect("sampler_state");
        for (m_tokens.Expect("{"); !m_tokens.Accept("}"); m_tokens.Expect(";"))
        {
            if (m_tokens.Accept("texture"))
                sampler.texture = ReadTextureReference();
            else
            {
                const auto [type, value] = ReadSamplerState(m_tokens);
                sampler.states[type] = value;
            }
        }
    }
    Replace(start);
}

std::size_t EffectParser::ReadTextureReference()
{
    m_tokens.Expect("=");
    const bool angled = m_tokens.Accept("<");
    if (!angled)
        m_tokens.Expect("(");

    const auto found = m_parameterIndices.find(m_tokens.Peek());
    if (found == m_parameterIndices.end() || m_effect.parameters[found->second].shape != Parameter::Shape::Texture)
        m_tokens.Fail("undeclared texture");
    m_tokens.Take();
    m_tokens.Expect(angled ? ">" : ")");
    // The index stays valid while parsing goes on, since parameters are only ever appended.
    return found->second;
}

void EffectParser::ReadParameter(const std::string& type, const std::string& name)
{
    std::optional<Parameter> parameter = DescribeFloats(type, name);
    if (!parameter)
        m_tokens.Fail("a parameter is a texture, a sampler or made of floats, and not of type " + type);

    std::string dimension;
    if (m_tokens.Accept("["))
    {
        parameter->elements = m_tokens.TakeNumber();
        dimension = "[" + std::to_string(parameter->elements) + "]";
        m_tokens.Expect("]");
    }
    const std::size_t start = m_tokens.GetOffset();
    if (m_tokens.Accept(":"))
        m_tokens.TakeWord();
    parameter->initialised = m_tokens.Peek() == "=";
    AddParameter(*parameter);
    if (!parameter->initialised)
        return Replace(start);

    // glslang drops the initialiser of a uniform, but folds that of a constant.
    Replace(start, "; static const " + type + " " + name + EffectDesc::InitialSuffix + dimension);
    // The initialiser stays in the HLSL, now as that of the constant. Stopping at a comma too
    // makes a second declarator fail at the semicolon that ReadDeclaration expects.
    m_tokens.SkipTo(",;");
}

void EffectParser::AddParameter(Parameter parameter)
{
    // Textures and float parameters share one set of names. The index is the size before the push,
    // so the emplace has to come first.
    if (!m_parameterIndices.emplace(parameter.name, m_effect.parameters.size()).second)
        m_tokens.Fail("redefinition of " + parameter.name);
    m_effect.parameters.push_back(std::move(parameter));
}

void EffectParser::ReadTechnique()
{
    const std::size_t start = m_tokens.GetOffset();
    m_tokens.Take();
    EffectDesc::Technique technique{m_tokens.TakeWord(), {}};
    for (m_tokens.Expect("{"); !m_tokens.Accept("}");)
        technique.passes.push_back(ReadPass());
    m_effect.techniques.push_back(std::move(technique));
    Replace(start);
}

EffectDesc::Pass EffectParser::ReadPass()
{
    m_tokens.Expect("pass");
    if (m_tokens.Peek() != "{")
        m_tokens.TakeWord();

    EffectDesc::Pass pass;
    // The semicolon is part of the loop step, so each state needs one, the last included. A state
    // that is set twice keeps its later value.
    for (m_tokens.Expect("{"); !m_tokens.Accept("}"); m_tokens.Expect(";"))
    {
        if (m_tokens.Accept("vertexshader"))
            pass.vertex = ReadStage("vs");
        else if (m_tokens.Accept("pixelshader"))
            pass.pixel = ReadStage("ps");
        else
        {
            const auto [type, value] = ReadRenderState(m_tokens);
            pass.states[type] = value;
        }
    }
    return pass;
}

EffectDesc::Stage EffectParser::ReadStage(std::string_view profilePrefix)
{
    m_tokens.Expect("=");
    m_tokens.Expect("compile");
    // The prefix keeps a pixel profile out of a vertex stage and the reverse, as both kinds are in
    // the one set.
    if (!Profiles.count(std::string(m_tokens.Peek())) || m_tokens.Peek().substr(0, 2) != profilePrefix)
        m_tokens.Fail("no profile for this stage");

    EffectDesc::Stage stage;
    stage.profile = m_tokens.Take();
    stage.function = m_tokens.TakeWord();
    m_tokens.Expect("(");
    m_tokens.Expect(")");
    return stage;
}

// For "float a : A = 1;" ReadParameter passes start 8, the colon, when the next token is the "="
// at 12. Characters 0 to 7 are copied, the replacement follows, and m_copied becomes 12, which
// gives "float a ; static const float a_initialValue = 1;" once the rest is flushed. A start below
// m_copied would make the copied length wrap around.
void EffectParser::Replace(std::size_t start, const std::string& replacement)
{
    const std::string_view removed = m_source.substr(start, m_tokens.GetOffset() - start);
    m_effect.hlsl += m_source.substr(m_copied, start - m_copied);
    m_effect.hlsl += replacement + " ";
    m_effect.hlsl.append(std::count(removed.begin(), removed.end(), '\n'), '\n');
    m_copied = m_tokens.GetOffset();
}

} // namespace standin
