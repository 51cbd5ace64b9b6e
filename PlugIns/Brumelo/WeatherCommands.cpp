/*
 * Passes a script's cloud, wind and rain settings to the weather renderer, converting units where
 * the two differ. Each command asks State::Accepts first, which also guards the renderer pointer
 * used after it. Image commands go through the lent images, so that later drawings can look the
 * texture up again.
 */
#include "Math/Units.h"
#include "PlugIns/Brumelo/Exports.h"
#include "PlugIns/Brumelo/State.h"

#include <algorithm>

using orvel::plugin::state;

void VXSetCloudy(float cloudiness)
{
    if (state.Accepts(cloudiness))
        state.weatherRenderer->GetCloudRenderer()->SetCloudiness(cloudiness);
}

void VXSetCloudHeight(float baseKm)
{
    if (!state.Accepts(baseKm))
        return;
    constexpr float LowestKm = 1, HighestKm = 9;
    // A base of 12 km is held to 9 and passed on as 9000 metres.
    const float metres = std::clamp(baseKm, LowestKm, HighestKm) * orvel::math::MetresPerKm;
    state.weatherRenderer->GetCloudRenderer()->GetCloudInterface()->SetCloudBaseZ(metres);
}

void VXSetWind(float milesPerHour, float headingDegrees)
{
    if (!state.Accepts(milesPerHour, headingDegrees))
        return;
    constexpr float MphPerMetrePerSecond = 2.34f; // truly 2.237, but scripts are tuned to this
    constexpr float CirrusSlowness = 5;
    // 23.4 miles per hour become 10 for the main clouds and 2 for the cirrus layer, with the same
    // heading.
    const float speed = milesPerHour / MphPerMetrePerSecond;
    state.weatherRenderer->GetCloudRenderer()->SetWind(speed, headingDegrees);
    state.weatherRenderer->Get2DCloudRenderer()->SetWind(speed / CirrusSlowness, headingDegrees);
}

void VXSetRain(float scale, float unused)
{
    if (state.Accepts(scale, unused))
        state.weatherRenderer->SetPrecipitation(scale, unused);
}

void VXSetRainImage(int image)
{
    if (!state.Accepts())
        return;
    // The number is remembered even without a texture. The renderer then keeps what it has until
    // HandTo next supplies the textures.
    if (IDirect3DTexture9* texture = state.images.rainImage.Name(image, state.host))
        state.weatherRenderer->GetPrecipitationRenderer()->SetRainTexture(texture);
}

void VXSetCirrusClouds(float cloudiness)
{
    if (!state.Accepts(cloudiness))
        return;
    // Zero still counts as enabled; only a negative value switches the layer off.
    state.weatherRenderer->Get2DCloudRenderer()->SetEnabled(cloudiness >= 0);
    state.weatherRenderer->Get2DCloudRenderer()->SetCloudiness(cloudiness);
}

void VXSetCirrusImage(int image)
{
    if (!state.Accepts())
        return;
    if (IDirect3DTexture9* texture = state.images.cirrusImage.Name(image, state.host))
        state.weatherRenderer->Get2DCloudRenderer()->SetImageTexture(texture);
}
