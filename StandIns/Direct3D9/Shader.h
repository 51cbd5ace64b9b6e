#pragma once

#include <d3d9types.h>

#include <string>
#include <vector>

namespace standin
{

constexpr UINT TexCoordCount = 8;
constexpr UINT ColourCount = 2;
constexpr UINT SamplerCount = 16;

/// What this device takes in place of shader byte code: GLSL 4.50 for one stage.
///
/// The statements talk to the pipeline through vec4 variables. A vertex shader reads inPosition and inTexCoord[n], and
/// writes outPosition, outTexCoord[n] and outColour[n]. A pixel shader reads inTexCoord[n] and inColour[n], and writes
/// outColour[0]. Both stages share the uniform block at binding 0, and a sampler's binding is its unit.
struct Shader
{
    struct Sampler
    {
        std::string name;
        UINT unit;
        bool isVolume;
    };

    std::string declarations;
    std::string statements;
    std::vector<Sampler> samplers;
};

} // namespace standin
