#pragma once

#include "Sky/OpticalLengthInterface.h"
#include "Sky/SkyInterface.h"
#include "Sky/Texture2D4.h"

namespace orvel::sky
{

/// What lies between a point and space, by elevation and altitude. It spares a sky the march towards the sun.
class ORVEL_API OpticalLengthTable
{
public:
    /// Computes size * size entries, for the sky's planet, atmosphere and sun as they are now.
    void Build(const SkyInterface& sky, const OpticalLengthInterface& lengths, unsigned size);

    bool IsEmpty() const { return !m_table.GetDataPointer(); }

    /// @param height      the altitude as a share of the atmosphere's thickness
    /// @param visibility  the part of the sun's disc that would be above the horizon at this elevation
    void Lookup(float elevation, float height, float& air, float& visibility, float& ozone, float& haze) const;

    /// The air, visibility, haze and ozone at one elevation, for each height of the table.
    std::vector<float4> GetColumn(float elevation) const;

private:
    Texture2D4 m_table;
};

} // namespace orvel::sky
