/*
 * Builds OpenGL programs out of pairs of GLSL fragments and sets their uniforms for a draw. The
 * two Choose functions pick the state's own shader or a stock one for the fixed function, Get()
 * links each pair once and keeps it, and Use() makes it current. Attach() wraps a shader's
 * statements between an interface that opens main() and an ending that closes it. A failed build
 * is kept as text in the program, so GetFailure() has to be asked before Use().
 */
#include "StandIns/Direct3D9/Program.h"

#include "StandIns/Direct3D9/Context.h"

#include <epoxy/gl.h>

#include <map>

namespace standin
{
namespace
{

// main() stays open here, so that a shader's statements become its body and can assign the local
// outPosition. The output locations must match the inputs of PixelInterface: 0 to 7 for
// coordinates, 8 and 9 for colours.
constexpr char VertexInterface[] = R"(
layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec4 inTexCoord[8];
layout(location = 0) out vec4 outTexCoord[8];
layout(location = 8) out vec4 outColour[2];
uniform vec4 deviceViewport;
uniform mat4 deviceWorld, deviceView, deviceProjection;
uniform bool deviceLighting;

void main()
{
    vec4 outPosition;
)";

// Row 0 of a target is its top, and Direct3D's pixel centres are whole numbers.
constexpr char VertexEnding[] = R"(
    gl_Position = outPosition * vec4(1, -1, 1, 1);
    gl_Position.xy += outPosition.w / deviceViewport.zw;
}
)";

constexpr char PixelInterface[] = R"(
layout(location = 0) in vec4 inTexCoord[8];
layout(location = 8) in vec4 inColour[2];
layout(location = 0) out vec4 outColour[1];
uniform int deviceAlphaPasses; // bits 0 to 2: less, equal, greater
uniform float deviceAlphaReference;

void main()
{
)";

// Alpha is compared in whole steps of 255. An alpha of 0.4 becomes 102; against a reference of 102
// it selects the bit for equal, so passes of 6 keep the pixel and passes of 4 discard it.
constexpr char PixelEnding[] = R"(
    float deviceAlpha = round(255 * clamp(outColour[0].a, 0, 1));
    if ((deviceAlphaPasses & (deviceAlpha < deviceAlphaReference ? 1 : deviceAlpha > deviceAlphaReference ? 4 : 2)) == 0)
        discard;
}
)";

// With lighting on and no lights to add anything, the diffuse colour is zero; with lighting off it
// is white.
constexpr char TransformStatements[] = R"(
    outPosition = deviceProjection * deviceView * deviceWorld * inPosition;
    outTexCoord = inTexCoord;
    outColour[0] = deviceLighting ? vec4(0) : vec4(1);
)";

// Undoes the viewport, so that OpenGL's own mapping returns the given pixel. In a viewport 640
// wide at 0, x = 0 becomes -1, and the ending adds 1/640, which lands on 0.5, the centre of the
// first column. The w given is a reciprocal: dividing by 0.5 makes the clip w 2, which keeps
// interpolation correct in perspective.
constexpr char PreTransformedStatements[] = R"(
    vec2 onScreen = (inPosition.xy - deviceViewport.xy) / deviceViewport.zw * 2 - 1;
    outPosition = vec4(onScreen.x, -onScreen.y, inPosition.z, 1) / inPosition.w;
    outTexCoord = inTexCoord;
    outColour[0] = vec4(1);
)";

std::shared_ptr<const Shader> MakeShader(Shader shader)
{
    return std::make_shared<const Shader>(std::move(shader));
}

// The same object must come back each time, because Program::Get() tells shaders apart by address
// and would otherwise link anew for every draw.
const std::shared_ptr<const Shader>& GetTransform()
{
    static const auto transform = MakeShader({"", TransformStatements, {}});
    return transform;
}

const std::shared_ptr<const Shader>& GetPlain()
{
    static const auto plain = MakeShader({"", "outColour[0] = inColour[0];", {}});
    return plain;
}

/// What OpenGL says of a shader or a program, as far as 4 KB go.
std::string GetLog(void (*read)(GLuint, GLsizei, GLsizei*, GLchar*), GLuint object)
{
    // Starts empty, so that a read that writes nothing yields an empty text.
    char log[4096] = "";
    read(object, sizeof log, nullptr, log);
    std::string text = log;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace

const std::shared_ptr<const Shader>& Program::ChooseVertexShader(const DeviceState& state)
{
    static const auto preTransformed = MakeShader({"", PreTransformedStatements, {}});
    // Vertices already in screen space skip the vertex shader, even when one is set.
    if (state.vertexLayout->preTransformed)
        return preTransformed;
    return state.vertexShader ? state.vertexShader : GetTransform();
}

const std::shared_ptr<const Shader>& Program::ChoosePixelShader(const DeviceState& state)
{
    // Keyed by the generated text, so equal stage states share one shader and thus one program.
    // References into a map stay valid as it grows, so one can be returned.
    static std::map<std::string, std::shared_ptr<const Shader>> textured;
    if (state.pixelShader)
        return state.pixelShader;
    if (!state.samplers[0].texture)
        return GetPlain();

    // Stage 0 of the fixed function, as far as CanShowStages lets it come.
    const auto& stage = state.stages[0];
    // At stage 0 the current colour is the diffuse one, so D3DTA_CURRENT and D3DTA_DIFFUSE both
    // read inColour[0].
    const auto argument = [&](D3DTEXTURESTAGESTATETYPE type) -> std::string
    { return stage.at(type) == D3DTA_TEXTURE ? "texture(stage0, inTexCoord[0].xy)" : "inColour[0]"; };
    const auto combine = [&](D3DTEXTURESTAGESTATETYPE op, D3DTEXTURESTAGESTATETYPE first,
                             D3DTEXTURESTAGESTATETYPE second) -> std::string
    {
        switch (stage.at(op))
        {
        case D3DTOP_SELECTARG1: return argument(first);
        case D3DTOP_SELECTARG2: return argument(second);
        case D3DTOP_MODULATE: return argument(first) + " * " + argument(second);
        }
        return "inColour[0]";
    };
    // The parentheses matter, since .rgb binds tighter than the product. Modulating texture and
    // diffuse gives "(texture(stage0, inTexCoord[0].xy) * inColour[0]).rgb" for the colour part.
    const std::string statements = "outColour[0] = vec4((" +
                                   combine(D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2) + ").rgb, (" +
                                   combine(D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2) + ").a);";
    std::shared_ptr<const Shader>& shader = textured[statements];
    if (!shader)
        shader = MakeShader({"layout(binding = 0) uniform sampler2D stage0;", statements, {{"stage0", 0, false}}});
    return shader;
}

// Looks at the stage states alone, so the caller decides whether the fixed function is in use. A
// COLOROP of D3DTOP_ADD yields "D3DTSS_COLOROP of stage 0 is 7".
std::optional<std::string> Program::FindUnshownStage(const DeviceState& state)
{
    const auto describe = [](DWORD stage, const char* name, DWORD value)
    { return "D3DTSS_" + std::string(name) + " of stage " + std::to_string(stage) + " is " + std::to_string(value); };

    const auto& stage = state.stages[0];
    for (const auto& [type, name] : {std::pair{D3DTSS_COLOROP, "COLOROP"}, {D3DTSS_ALPHAOP, "ALPHAOP"}})
        if (stage.at(type) > D3DTOP_MODULATE)
            return describe(0, name, stage.at(type));
    if (stage.at(D3DTSS_COLOROP) == D3DTOP_DISABLE)
        return std::nullopt;

    // Modifiers such as D3DTA_COMPLEMENT are higher bits, so this comparison refuses them too. All
    // four arguments are checked, even one that the operation does not read.
    for (const auto& [type, name] : {std::pair{D3DTSS_COLORARG1, "COLORARG1"},
                                     {D3DTSS_COLORARG2, "COLORARG2"},
                                     {D3DTSS_ALPHAARG1, "ALPHAARG1"},
                                     {D3DTSS_ALPHAARG2, "ALPHAARG2"}})
        if (stage.at(type) > D3DTA_TEXTURE)
            return describe(0, name, stage.at(type));
    if (stage.at(D3DTSS_TEXCOORDINDEX) != 0)
        return describe(0, "TEXCOORDINDEX", stage.at(D3DTSS_TEXCOORDINDEX));
    if (stage.at(D3DTSS_TEXTURETRANSFORMFLAGS) != D3DTTFF_DISABLE)
        return describe(0, "TEXTURETRANSFORMFLAGS", stage.at(D3DTSS_TEXTURETRANSFORMFLAGS));
    if (stage.at(D3DTSS_RESULTARG) != D3DTA_CURRENT)
        return describe(0, "RESULTARG", stage.at(D3DTSS_RESULTARG));
    // Stages end at the first disabled one, so later stages need no check.
    if (state.stages[1].at(D3DTSS_COLOROP) != D3DTOP_DISABLE)
        return describe(1, "COLOROP", state.stages[1].at(D3DTSS_COLOROP));
    return std::nullopt;
}

const Program& Program::Get(const std::shared_ptr<const Shader>& vertexShader,
                            const std::shared_ptr<const Shader>& pixelShader)
{
    static std::map<std::pair<std::shared_ptr<const Shader>, std::shared_ptr<const Shader>>, Program> programs;
    // The key owns both shaders. Were they freed, a new shader could take an old address and find
    // the wrong program.
    const auto key = std::pair(vertexShader ? vertexShader : GetTransform(), pixelShader ? pixelShader : GetPlain());
    if (const auto found = programs.find(key); found != programs.end())
        return found->second;
    UseContext();
    // Failed programs are kept too and are not compiled again. Program has no destructor, so the
    // temporary does not delete the OpenGL program that the map's entry names.
    return programs.emplace(key, Program(*key.first, *key.second)).first->second;
}

unsigned Program::GetMaxBlockBytes()
{
    static const unsigned bytes = []
    {
        UseContext();
        GLint size = 0;
        glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &size);
        return static_cast<unsigned>(size);
    }();
    return bytes;
}

Program::Program(const Shader& vertexShader, const Shader& pixelShader) : m_program(glCreateProgram())
{
    // The first stage that fails leaves its log in m_failure, and nothing is linked.
    if (!Attach(GL_VERTEX_SHADER, vertexShader, VertexInterface, VertexEnding) ||
        !Attach(GL_FRAGMENT_SHADER, pixelShader, PixelInterface, PixelEnding))
        return;
    glLinkProgram(m_program);

    GLint linked = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    if (!linked)
        m_failure = GetLog(glGetProgramInfoLog, m_program);
}

bool Program::Attach(unsigned stage, const Shader& shader, const char* interface, const char* ending)
{
    // GLSL wants the version first. The declarations stand before the interface, outside main(),
    // so functions in them cannot use names such as inTexCoord.
    const char* pieces[] = {"#version 450\n", shader.declarations.c_str(), interface, shader.statements.c_str(),
                            ending};
    const GLuint object = glCreateShader(stage);
    glShaderSource(object, std::size(pieces), pieces, nullptr);
    glCompileShader(object);

    GLint compiled = 0;
    glGetShaderiv(object, GL_COMPILE_STATUS, &compiled);
    if (!compiled)
        m_failure = GetLog(glGetShaderInfoLog, object);
    else
        glAttachShader(m_program, object);
    // An attached shader is only marked here and goes when its program does; one that failed goes
    // at once.
    glDeleteShader(object);
    return compiled;
}

void Program::Use(const DeviceState& state) const
{
    // A uniform that the linked program does not use has location -1, which OpenGL ignores.
    const auto at = [this](const char* name) { return glGetUniformLocation(m_program, name); };
    const auto& states = state.renderStates;
    const D3DVIEWPORT9& viewport = state.viewport;

    glUseProgram(m_program);
    glUniform4f(at("deviceViewport"), viewport.X, viewport.Y, viewport.Width, viewport.Height);
    // Direct3D's rows are read as OpenGL's columns. That transposes each matrix, which is why the
    // shader multiplies from projection down to position.
    glUniformMatrix4fv(at("deviceWorld"), 1, GL_FALSE, state.transforms.at(D3DTS_WORLD).m[0]);
    glUniformMatrix4fv(at("deviceView"), 1, GL_FALSE, state.transforms.at(D3DTS_VIEW).m[0]);
    glUniformMatrix4fv(at("deviceProjection"), 1, GL_FALSE, state.transforms.at(D3DTS_PROJECTION).m[0]);
    glUniform1i(at("deviceLighting"), states.at(D3DRS_LIGHTING) != 0);

    const DWORD comparison = states.at(D3DRS_ALPHATESTENABLE) ? states.at(D3DRS_ALPHAFUNC) : D3DCMP_ALWAYS;
    // D3DCMP_NEVER to D3DCMP_ALWAYS become 0 to 7, whose bits are less, equal and greater:
    // D3DCMP_LESSEQUAL is 4 and gives 3. A disabled test gives 7, which passes everything.
    glUniform1i(at("deviceAlphaPasses"), comparison - D3DCMP_NEVER);
    glUniform1f(at("deviceAlphaReference"), states.at(D3DRS_ALPHAREF) & 0xFF);
}

} // namespace standin
