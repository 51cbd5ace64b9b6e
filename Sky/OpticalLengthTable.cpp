/*
 * Fills a square table with the air, visibility, haze and ozone towards space, and reads it back
 * with blending between neighbouring entries. Columns run over elevation and rows over height, so
 * GetColumn can hold one elevation and walk down the rows.
 */
#include "Sky/OpticalLengthTable.h"

#include "Sky/TexelSpan.h"
#include "Sky/TextureGenerator.h"

namespace orvel::sky
{

namespace
{

// Straight down maps to 0, the horizon to 0.5 and straight up to 1; an elevation of Pi / 4 gives
// 0.75.
float CoordinateOf(float elevation)
{
    return Saturate(elevation / Pi + 0.5f);
}

} // namespace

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
    // An entry holds haze before ozone, the reverse of the parameter order.
    const float4 entry = m_table.Get(CoordinateOf(elevation), Saturate(height));
    air = entry.x;
    visibility = entry.y;
    haze = entry.z;
    ozone = entry.w;
}

std::vector<float4> OpticalLengthTable::GetColumn(float elevation) const
{
    std::vector<float4> column(m_table.GetHeight());
    // The elevation is the same for each row, so one span serves the whole column.
    const TexelSpan span(CoordinateOf(elevation), m_table.GetWidth(), TexelSpan::Addressing::Clamp);
    const float4* row = m_table.GetDataPointer();
    for (float4& entry : column)
    {
        entry = Blend(row[span.first], row[span.second], span.share);
        row += m_table.GetWidth();
    }
    return column;
}

} // namespace orvel::sky
