/*
 * Keeps track of the host images that scripts lend to the renderers, by number and not by pointer.
 * Name records a request, Renew repeats it, and HandTo looks up the textures of the images in use
 * and gives them to the renderers just before they draw.
 */
#include "PlugIns/Brumelo/LentImages.h"

#include "Platform/Windows/DirectX 9/Orvel2DCloudRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelPrecipitationRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelSkyRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelWeatherRenderer.h"

namespace orvel::plugin
{

IDirect3DTexture9* ImageLoan::Name(int image, const HostFunctions& host)
{
    m_named = image;
    IDirect3DTexture9* texture = host.FindTexture(image);
    // With image 7 in use, naming 9 before it has a texture keeps 7 in use; a later Renew moves to
    // 9 once it has one.
    if (texture)
        m_inUse = image;
    return texture;
}

void LentImages::Renew(const HostFunctions& host)
{
    for (ImageLoan* loan : {&rainImage, &cirrusImage, &sunImage})
        loan->Renew(host);
    for (auto& [planet, loan] : planetImages)
        loan.Renew(host);
}

void LentImages::HandTo(OrvelWeatherRenderer& weather, const HostFunctions& host, const IDirect3DTexture9* target) const
{
    const auto textureOf = [&](const ImageLoan& loan)
    {
        IDirect3DTexture9* texture = host.FindTexture(loan.GetImageInUse());
        return texture == target ? nullptr : texture;
    };

    constexpr float KeepSize = -1;
    weather.GetPrecipitationRenderer()->SetRainTexture(textureOf(rainImage));
    weather.Get2DCloudRenderer()->SetImageTexture(textureOf(cirrusImage));
    weather.GetSkyRenderer()->SetSunTexture(textureOf(sunImage), KeepSize);
    // A planet whose image never had a texture is passed over; one whose image has gone is given
    // null.
    for (const auto& [planet, loan] : planetImages)
        if (loan.GetImageInUse() >= 0)
            weather.GetSkyRenderer()->SetPlanetTexture(planet, textureOf(loan));
}

} // namespace orvel::plugin
