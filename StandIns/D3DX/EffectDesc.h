#pragma once

#include "StandIns/Direct3D9/Shader.h"

#include <map>
#include <memory>
#include <optional>

namespace standin
{

/// What an effect file declares. The parser fills it, and the compiler adds the members that say so.
struct EffectDesc
{
    struct Parameter
    {
        enum class Shape
        {
            Texture,
            Vector, ///< a scalar is a vector of one column
            Matrix
        };

        std::string name;
        Shape shape = Shape::Texture;
        UINT rows = 0, columns = 0;
        UINT elements = 0; ///< 0 when it is no array

        bool initialised = false;       ///< its initialiser moved to the static constant, see InitialSuffix
        std::vector<float> initial;     ///< compiler: element by element, row by row
        std::optional<UINT> firstFloat; ///< compiler: its place in the uniform block, if a shader reads it
    };

    struct Sampler
    {
        std::optional<UINT> unit;           ///< from register(sN)
        std::optional<std::size_t> texture; ///< index of a parameter
        std::map<D3DSAMPLERSTATETYPE, DWORD> states;
    };

    struct Stage
    {
        std::string function;                 ///< empty when the pass leaves this stage alone
        std::string profile;                  ///< as "ps_2_0"
        std::shared_ptr<const Shader> shader; ///< compiler
    };

    struct Pass
    {
        std::map<D3DRENDERSTATETYPE, DWORD> states;
        Stage vertex, pixel;
    };

    struct Technique
    {
        std::string name;
        std::vector<Pass> passes;
    };

    std::vector<Parameter> parameters;
    std::map<std::string, Sampler> samplers;
    std::vector<Technique> techniques;

    /// The source without the effect syntax, line for line. A parameter's initialiser has moved to a static constant
    /// whose name is the parameter's with InitialSuffix.
    std::string hlsl;
    static constexpr char InitialSuffix[] = "_initialValue";

    UINT blockFloats = 0; ///< compiler: size of the uniform block, which holds the parameters that shaders read
};

} // namespace standin
