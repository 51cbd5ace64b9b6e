#include "StandIns/Direct3D9/Translation.h"

#include "StandIns/Direct3D9/Program.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace standin
{
namespace
{

// The lists give OpenGL's value for each of Direct3D's from 0. They mark a value that Direct3D 9 does not define for
// the state, and one that it defines but that this device cannot show.
constexpr GLenum Undefined = 0xFFFFFFFF, Unshown = 0xFFFFFFFE;

constexpr GLenum Comparisons[] = {Undefined,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                  GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};

// W-buffering has no counterpart in OpenGL.
constexpr GLenum DepthBuffers[] = {GL_FALSE, GL_TRUE, Unshown};

// With row 0 at the top, Direct3D's clockwise is OpenGL's front.
constexpr GLenum CulledFaces[] = {Undefined, GL_NONE, GL_FRONT, GL_BACK};

constexpr GLenum BlendOperations[] = {Undefined, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
                                      GL_MIN,    GL_MAX};

// The two factors that set both the source and the destination are read apart (ReadEquation), and no pixel shader here
// writes the second colour that the last two blend with.
constexpr GLenum BlendFactors[] = {Undefined,
                                   GL_ZERO,
                                   GL_ONE,
                                   GL_SRC_COLOR,
                                   GL_ONE_MINUS_SRC_COLOR,
                                   GL_SRC_ALPHA,
                                   GL_ONE_MINUS_SRC_ALPHA,
                                   GL_DST_ALPHA,
                                   GL_ONE_MINUS_DST_ALPHA,
                                   GL_DST_COLOR,
                                   GL_ONE_MINUS_DST_COLOR,
                                   GL_SRC_ALPHA_SATURATE,
                                   Undefined, // BOTHSRCALPHA
                                   Undefined, // BOTHINVSRCALPHA
                                   GL_CONSTANT_COLOR,
                                   GL_ONE_MINUS_CONSTANT_COLOR,
                                   Unshown,  // SRCCOLOR2
                                   Unshown}; // INVSRCCOLOR2

constexpr GLenum Addressing[] = {Undefined,        GL_REPEAT,          GL_MIRRORED_REPEAT,
                                 GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER, GL_MIRROR_CLAMP_TO_EDGE};

// Anisotropic filtering is linear over a footprint that anisotropy stretches. The tent, Gaussian and monochrome
// convolution kernels are not OpenGL's. No filter is one for mip levels alone.
constexpr GLenum Filters[] = {Undefined, GL_NEAREST, GL_LINEAR, GL_LINEAR, Undefined,
                              Undefined, Unshown,    Unshown,   Unshown};
constexpr GLenum MipFilters[] = {GL_NONE, GL_NEAREST, GL_LINEAR};

const char* NameOf(D3DRENDERSTATETYPE type)
{
    for (const RenderState& state : GetRenderStates())
        if (state.type == type)
            return state.name;
    return "";
}

/// Looks values up in the lists, and keeps the first that OpenGL is given nothing for.
class Reader
{
public:
    explicit Reader(const DeviceState& state) : m_state(state) {}

    DWORD Get(D3DRENDERSTATETYPE type) const { return m_state.renderStates.at(type); }

    template <std::size_t Count>
    GLenum Read(D3DRENDERSTATETYPE type, const GLenum (&choices)[Count])
    {
        return Read("D3DRS_" + std::string(NameOf(type)), Get(type), choices);
    }

    /// GL_NONE for a value that it keeps.
    template <std::size_t Count>
    GLenum Read(const std::string& name, DWORD value, const GLenum (&choices)[Count])
    {
        const GLenum choice = value < Count ? choices[value] : Undefined;
        if (choice != Undefined && choice != Unshown)
            return choice;
        Refuse(name, value, choice == Unshown);
        return GL_NONE;
    }

    void Refuse(const std::string& name, DWORD value, bool isDefined)
    {
        if (!m_refusal)
            m_refusal =
                name + " is " + std::to_string(value) +
                (isDefined ? ", which the device cannot draw with." : ", which Direct3D 9 does not define for it.");
    }

    const std::optional<std::string>& GetRefusal() const { return m_refusal; }

private:
    const DeviceState& m_state;
    std::optional<std::string> m_refusal;
};

/// A blend operation and its factors. The obsolete factors that set both stand in a source state alone: the source's
/// alpha and its inverse, or the other way round, whatever the destination state holds.
Translation::Equation ReadEquation(Reader& reader, D3DRENDERSTATETYPE operation, D3DRENDERSTATETYPE source,
                                   D3DRENDERSTATETYPE destination)
{
    Translation::Equation equation = {reader.Read(operation, BlendOperations), GL_ONE, GL_ONE};
    if (equation.operation == GL_MIN || equation.operation == GL_MAX) // they take no factors
        return equation;
    switch (reader.Get(source))
    {
    case D3DBLEND_BOTHSRCALPHA: equation.source = GL_SRC_ALPHA, equation.destination = GL_ONE_MINUS_SRC_ALPHA; break;
    case D3DBLEND_BOTHINVSRCALPHA: equation.source = GL_ONE_MINUS_SRC_ALPHA, equation.destination = GL_SRC_ALPHA; break;
    default:
        equation.source = reader.Read(source, BlendFactors);
        equation.destination = reader.Read(destination, BlendFactors);
    }
    return equation;
}

GLenum Minification(GLenum filter, GLenum mipFilter)
{
    if (mipFilter == GL_NONE)
        return filter;
    if (filter == GL_NEAREST)
        return mipFilter == GL_NEAREST ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_LINEAR;
    return mipFilter == GL_NEAREST ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
}

// clang-format off
#define READ(name, choices) read(D3DSAMP_##name, #name, choices)
// clang-format on

Translation::Sampling ReadSampling(Reader& reader, const Shader::Sampler& use, const DeviceState::Sampler& sampler)
{
    const auto& states = sampler.states;
    const auto nameOf = [&](const char* name)
    { return "D3DSAMP_" + std::string(name) + " of sampler " + std::to_string(use.unit); };
    const auto read = [&](D3DSAMPLERSTATETYPE type, const char* name, const auto& choices)
    { return reader.Read(nameOf(name), states.at(type), choices); };

    Translation::Sampling sampling = {};
    sampling.wrapS = READ(ADDRESSU, Addressing);
    sampling.wrapT = READ(ADDRESSV, Addressing);
    sampling.wrapR = use.isVolume ? READ(ADDRESSW, Addressing) : GL_REPEAT;
    sampling.border = Unpack(states.at(D3DSAMP_BORDERCOLOR));

    sampling.magnification = READ(MAGFILTER, Filters);
    const GLenum minification = READ(MINFILTER, Filters);
    const bool hasMips = sampler.texture->GetTexels().CountLevels() > 1;
    sampling.minification = Minification(minification, hasMips ? READ(MIPFILTER, MipFilters) : GL_NONE);

    sampling.anisotropy = 1;
    const DWORD anisotropy = states.at(D3DSAMP_MAXANISOTROPY);
    if (states.at(D3DSAMP_MAGFILTER) == D3DTEXF_ANISOTROPIC || states.at(D3DSAMP_MINFILTER) == D3DTEXF_ANISOTROPIC)
    {
        if (anisotropy == 0)
            reader.Refuse(nameOf("MAXANISOTROPY"), anisotropy, false);
        sampling.anisotropy = std::max<float>(anisotropy, 1);
    }

    // The most detailed level that may be read, and a float that is added to the level of detail.
    const DWORD biasBits = states.at(D3DSAMP_MIPMAPLODBIAS);
    std::memcpy(&sampling.levelBias, &biasBits, sizeof sampling.levelBias);
    sampling.mostDetailedLevel = static_cast<float>(states.at(D3DSAMP_MAXMIPLEVEL));
    return sampling;
}

#undef READ

} // namespace

Translation Translate(const DeviceState& state, D3DPRIMITIVETYPE type)
{
    Reader reader(state);
    Translation translation = {};
    const bool drawsTriangles = type >= D3DPT_TRIANGLELIST;
    translation.culledFace = drawsTriangles ? reader.Read(D3DRS_CULLMODE, CulledFaces) : GL_NONE;
    if (state.depthBuffer)
        reader.Read(D3DRS_ZENABLE, DepthBuffers);
    translation.depthFunction = state.TestsDepth() ? reader.Read(D3DRS_ZFUNC, Comparisons) : GL_ALWAYS;
    if (reader.Get(D3DRS_ALPHATESTENABLE))
        reader.Read(D3DRS_ALPHAFUNC, Comparisons); // the program compares alpha itself, from Direct3D's value

    translation.blends = reader.Get(D3DRS_ALPHABLENDENABLE) != 0;
    if (translation.blends)
    {
        translation.colour = ReadEquation(reader, D3DRS_BLENDOP, D3DRS_SRCBLEND, D3DRS_DESTBLEND);
        translation.alpha = reader.Get(D3DRS_SEPARATEALPHABLENDENABLE)
                                ? ReadEquation(reader, D3DRS_BLENDOPALPHA, D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA)
                                : translation.colour;
        translation.blendColour = Unpack(reader.Get(D3DRS_BLENDFACTOR));
    }

    for (const Shader::Sampler& use : Program::ChoosePixelShader(state)->samplers)
        if (state.samplers[use.unit].texture)
            translation.samplers[use.unit] = ReadSampling(reader, use, state.samplers[use.unit]);

    translation.refusal = reader.GetRefusal();
    return translation;
}

std::array<float, 4> Unpack(D3DCOLOR colour)
{
    const auto channel = [=](int shift) { return static_cast<float>(colour >> shift & 0xFF) / 255; };
    return {channel(16), channel(8), channel(0), channel(24)};
}

} // namespace standin
