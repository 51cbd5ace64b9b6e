#pragma once

#include "StandIns/Direct3D9/DeviceState.h"

#include <array>
#include <optional>
#include <string>

namespace standin
{

/// OpenGL's values for the states that a draw reads, as the pipeline gives them. A state that the draw does not read
/// is not looked at, whatever it holds: culling of points and lines, the blend factors while blending is off or the
/// operation is the minimum or the maximum, the depth comparison without a depth test, the alpha comparison without an
/// alpha test, W addressing of a flat sampler, the mip filter of a texture of one level, and anisotropy under other
/// filters.
struct Translation
{
    struct Equation
    {
        unsigned operation, source, destination;
    };

    struct Sampling
    {
        unsigned wrapS, wrapT, wrapR; ///< wrapR is that of a volume sampler
        unsigned magnification, minification;
        float anisotropy;        ///< 1 leaves it off
        float mostDetailedLevel; ///< MAXMIPLEVEL
        float levelBias;         ///< MIPMAPLODBIAS
        std::array<float, 4> border;
    };

    unsigned culledFace;    ///< GL_NONE while nothing is culled
    unsigned depthFunction; ///< while the depth test is on

    bool blends;
    Equation colour, alpha; ///< while blending is on
    std::array<float, 4> blendColour;

    /// Of the units that the pixel shader samples and that have a texture.
    std::array<Sampling, SamplerCount> samplers;

    /// The first value read that OpenGL is given nothing for, named with its state: one that Direct3D 9 does not
    /// define for that state, or one that this device cannot show. The draw is then refused with this line.
    std::optional<std::string> refusal;
};

Translation Translate(const DeviceState& state, D3DPRIMITIVETYPE type);

/// Red, green, blue and alpha from 0 to 1.
std::array<float, 4> Unpack(D3DCOLOR colour);

} // namespace standin
