/*
 * Reads fade tables held at several altitudes by blending the two layers on either side of the
 * altitude asked for. An altitude becomes a lower layer and a share between 0 and 1, and
 * LookupAtAltitude reads the same texture ring in both layers and mixes them by that share. The
 * search for the lower layer relies on altitudes that ascend through m_layers. Changing the number
 * of layers throws the old tables away, whereas moving layers only relabels the tables they
 * already hold.
 */
#include "Sky/AltitudeFadeTable.h"

#include "Sky/SkyMath.h"

namespace orvel::sky
{

AltitudeFadeTable::AltitudeFadeTable(SkyInterface* sky, FadeTableCallback* callback, int skySize, int tableHeight,
                                     int tableWidth, float maxDistanceKm)
    : InterpolatedFadeTable(sky, callback, skySize, tableHeight, tableWidth, maxDistanceKm)
{
    // The layers must exist before they can be spaced, so the count comes first. That call spreads
    // them over 0 to 20 km, and the next stretches them to 32.
    SetNumAltitudes(8);
    SetAltitudeRangeKm(0, 32);
}

void AltitudeFadeTable::SetNumAltitudes(unsigned count)
{
    if (count == GetNumAltitudes())
        return;

    constexpr float TopWithoutLayersKm = 20;
    // Both ends of the old range are read before the vector is replaced, since fresh layers all
    // lie at 0.
    const float minKm = GetAltitude(0);
    const float maxKm = m_layers.empty() ? TopWithoutLayersKm : m_layers.back().altitudeKm;
    m_layers = std::vector<AltitudeTables>(count);
    SetAltitudeRangeKm(minKm, maxKm);
    SetRecalculate();
}

void AltitudeFadeTable::SetAltitudeRangeKm(float minKm, float maxKm)
{
    const unsigned count = GetNumAltitudes();
    for (unsigned i = 0; i < count; ++i)
    {
        const float share = StepShare(i, count);
        // Squaring the share crowds the layers towards the bottom: a share of 0.5 in a range of 0
        // to 32 km gives 8 km, not 16.
        m_layers[i].altitudeKm = count > 1 ? minKm + share * share * (maxKm - minKm) : 0;
    }
}

void AltitudeFadeTable::SetAltitude(unsigned layer, float km)
{
    if (layer < GetNumAltitudes())
        m_layers[layer].altitudeKm = km;
}

float AltitudeFadeTable::GetAltitude(unsigned layer) const
{
    return layer < GetNumAltitudes() ? m_layers[layer].altitudeKm : 0;
}

int AltitudeFadeTable::GetAltIndex(float km) const
{
    // The test is strict, so an altitude equal to a layer's own takes that layer as the lower one.
    const auto above = std::find_if(m_layers.begin(), m_layers.end(),
                                    [=](const AltitudeTables& layer) { return layer.altitudeKm > km; });
    const int below = static_cast<int>(above - m_layers.begin()) - 1;
    // Stopping at the last layer but one leaves room for lower + 1. With layers at 0, 8 and 32 km,
    // 40 km gives 2, cut to 1, and -1 km gives -1, raised to 0.
    return std::max(std::min(below, GetNumLayers() - 2), 0);
}

float AltitudeFadeTable::GetAltInterp(float km) const
{
    if (m_layers.size() < 2)
        return 0;
    const int lower = GetAltIndex(km);
    const float lowerKm = m_layers[lower].altitudeKm;
    // Clamping makes altitudes outside the layers read the nearest end layer alone, without
    // extrapolation.
    return Saturate((km - lowerKm) / (m_layers[lower + 1].altitudeKm - lowerKm));
}

float AltitudeFadeTable::GetAltitudeTexCoord() const
{
    if (m_layers.size() < 2)
        return 0;
    // Spreads index plus share over 0 to 1: of 8 layers, index 2 and share 0.5 give 2.5 / 7, about
    // 0.36.
    return Saturate((static_cast<float>(GetAltitudeIndex()) + m_altitudeInterpolation) /
                    static_cast<float>(m_layers.size() - 1));
}

float4 AltitudeFadeTable::LookupAtAltitude(Ring ring, float altitudeKm, float elevation, float distanceKm) const
{
    if (m_layers.empty())
        return {0, 0, 0, 0};

    // At the viewer's altitude the blend is the one that the renderer gets from GetAltitudeTexCoord.
    const float share = altitudeKm == AltitudeKM ? m_altitudeInterpolation : GetAltInterp(altitudeKm);
    const int lower = GetAltIndex(altitudeKm);
    // A single layer serves as its own upper neighbour, so the blend returns its value.
    const int upper = std::min(lower + 1, GetNumLayers() - 1);
    return Blend(Lookup(m_layers[lower].*ring, elevation, distanceKm),
                 Lookup(m_layers[upper].*ring, elevation, distanceKm), share);
}

float4 AltitudeFadeTable::GetIsotropicColourLossFactor(float altitudeKm, float elevation, float distanceKm) const
{
    return LookupAtAltitude(&Tables::loss, altitudeKm, elevation, distanceKm);
}

float4 AltitudeFadeTable::GetIsotropicInscatterFactor(float altitudeKm, float elevation, float distanceKm) const
{
    return LookupAtAltitude(&Tables::inscatter, altitudeKm, elevation, distanceKm);
}

float4 AltitudeFadeTable::GetIsotropicColourLossFactor(float elevation, float distanceKm) const
{
    return GetIsotropicColourLossFactor(AltitudeKM, elevation, distanceKm);
}

float4 AltitudeFadeTable::GetIsotropicInscatterFactor(float elevation, float distanceKm) const
{
    return GetIsotropicInscatterFactor(AltitudeKM, elevation, distanceKm);
}

const float4& AltitudeFadeTable::GetAmbientLight(float altitudeKm) const
{
    return ToAmbientLight(GetIsotropicInscatterFactor(altitudeKm, HalfPi, BeyondTheAirKm), altitudeKm);
}

void AltitudeFadeTable::SetCallback(FadeTableCallback* callback)
{
    // AttachCallback stands first in the condition, so it runs even while a rebuild is due and no
    // texels are sent.
    if (AttachCallback(callback) && !m_recalculate)
        FillCallbackTextures();
}

void AltitudeFadeTable::InitFadeTextures()
{
    InterpolatedFadeTable::InitFadeTextures();
    FillCallbackTextures();
}

float AltitudeFadeTable::GetSearchInterp(int keyframe, double time) const
{
    // Measures the time since the keyframe in steps: 0 at the keyframe, 1 a full step later. The
    // difference is taken in double and narrowed only at the end.
    return static_cast<float>((time - GetKeyframeTime(keyframe)) * StepsPerDay);
}

} // namespace orvel::sky
