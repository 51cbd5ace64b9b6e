#include "Sky/OpticalLengthTable.h"

#include "Sky/SkyMath.h"
#include "Sky/TextureGenerator.h"

namespace orvel::sky
{

void OpticalLengthTable::Build(const SkyInterface& sky, const OpticalLengthInterface& lengths, unsigned size)
{
    float4* texels = m_table.Setup(static_cast<int>(size), static_cast<int>(size), false, false, {0, 0, 0, 0});
    TextureGenerator::Make2DSkyLookupTexture(&lengths, sky.GetPlanetRadius(), sky.GetSunRadiusArcMinutes(), size, size,
                                             texels, TextureGenerator::RGBA, true, false, sky.GetAtmosphereThickness(),
                                             false);
}

void OpticalLengthTable::Lookup(float elevation, float height, float& air, float& visibility, float& ozone,
                                float& haze) const
{
    const float4 entry = m_table.Get(Saturate(elevation / Pi + 0.5f), Saturate(height));
    air = entry.x;
    visibility = entry.y;
    haze = entry.z;
    ozone = entry.w;
}

} // namespace orvel::sky
