/*
 * Sets the exposure and answers a script's questions about the light. The colour queries take
 * radiance from the sky renderer, apply exposure and a scale, and pack the result into one
 * integer; the direction queries return the raw bits of a float. Without a weather renderer they
 * fall back to fixed values.
 */
#include "Math/Elementary.h"
#include "PlugIns/Brumelo/Exports.h"
#include "PlugIns/Brumelo/State.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using orvel::plugin::state;
using orvel::sky::float4;

namespace
{

constexpr unsigned OpaqueBlack = 0xFF000000;

/// Each channel to 0..1. One that is not a number becomes 0.
float4 ClampColour(const float4& colour)
{
    using orvel::math::Saturate;
    return {Saturate(colour.x), Saturate(colour.y), Saturate(colour.z), Saturate(colour.w)};
}

// Clamping comes before packing, so no channel can spill into its neighbour. The fraction is cut
// off: 0.5 gives 127.5 and is stored as 127. Alpha is opaque whatever the light's fourth component
// holds.
unsigned ExposeAndPack(const float4& light, float scale)
{
    const float4 colour = ClampColour(light * state.weatherRenderer->GetExposure() * scale);
    const auto byte = [](float value) { return static_cast<unsigned>(255 * value); };
    return OpaqueBlack | byte(colour.x) << 16 | byte(colour.y) << 8 | byte(colour.z);
}

unsigned GetDirectionBits(float float4::*component)
{
    const float value = state.Accepts() ? state.weatherRenderer->GetSkyRenderer()->GetDirectionToLight().*component : 0;
    unsigned bits = 0;
    // Copies the bits instead of converting the number: 1.0 comes out as 0x3F800000, not as 1.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

void VXSetBrightness(float brightness)
{
    if (!state.Accepts(brightness))
        return;
    constexpr float Gain = 1.2f;
    // Exposure grows with the square of the brightness: 1 gives 1.44 and 0.5 gives 0.36. The
    // square also drops the sign.
    const float root = Gain * brightness;
    state.weatherRenderer->SetExposure(root * root);
}

void VXSetAutoBrightness(DWORD automatic)
{
    if (state.Accepts())
        state.weatherRenderer->SetAutoExposure(automatic != 0);
}

unsigned VXGetSunDirectionX()
{
    return GetDirectionBits(&float4::x);
}

unsigned VXGetSunDirectionY()
{
    return GetDirectionBits(&float4::y);
}

unsigned VXGetSunDirectionZ()
{
    return GetDirectionBits(&float4::z);
}

unsigned VXGetLightColor()
{
    if (!state.Accepts())
        return OpaqueBlack;
    constexpr float SunlightScale = 0.2f; // direct light is far stronger than the sky's
    return ExposeAndPack(state.weatherRenderer->GetSkyRenderer()->GetLocalIrradiance(), SunlightScale);
}

unsigned VXGetAmbientColor()
{
    if (!state.Accepts())
        return OpaqueBlack;
    return ExposeAndPack(state.weatherRenderer->GetSkyRenderer()->GetZenithSkyColour(), 1);
}

const char* VXGetDebugText()
{
    if (!state.Accepts())
        return "";
    // Static, so that the returned pointer outlives the call; the next call writes over the same
    // text.
    static char text[1000];
    std::snprintf(text, sizeof text, "interp %3.3g", state.weatherRenderer->GetCloudRenderer()->GetInterpolation());
    return text;
}
