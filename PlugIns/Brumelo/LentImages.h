#pragma once

#include "PlugIns/Brumelo/HostFunctions.h"

#include <map>

class OrvelWeatherRenderer;

namespace orvel::plugin
{

/// One use that a script has for a host image.
class ImageLoan
{
public:
    /// Remembers the number, and gives its texture. Without one, the image that was in use stays in use.
    IDirect3DTexture9* Name(int image, const HostFunctions& host);

    /// Names the last number again: the host may have that image by now.
    void Renew(const HostFunctions& host) { Name(m_named, host); }

    /// The number of the last image that had a texture when it was named; negative while there is none.
    int GetImageInUse() const { return m_inUse; }

private:
    int m_named = -1;
    int m_inUse = -1;
};

/// The host images that the renderers draw with. A script can delete or replace one at any time and the host does
/// not tell, so they are kept by number and their textures are handed over anew before each drawing.
struct LentImages
{
    void Renew(const HostFunctions& host);

    /// An image that is gone is withdrawn until it is back. So is `target`: a texture cannot be drawn into itself.
    void HandTo(OrvelWeatherRenderer& weather, const HostFunctions& host, const IDirect3DTexture9* target) const;

    ImageLoan rainImage;
    ImageLoan cirrusImage;
    ImageLoan sunImage;
    std::map<int, ImageLoan> planetImages;
};

} // namespace orvel::plugin
