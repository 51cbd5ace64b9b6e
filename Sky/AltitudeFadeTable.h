#pragma once

#include "Sky/InterpolatedFadeTable.h"

#include <vector>

namespace orvel::sky
{

/// A fade table with one layer of tables for each of several altitudes, so that the viewer may climb without a rebuild.
/// Lookups blend the two layers around the altitude. With one layer they read that one, and with none they give 0.
class ORVEL_API AltitudeFadeTable : public InterpolatedFadeTable
{
public:
    struct AltitudeTables : Tables
    {
        float altitudeKm = 0;
    };

    /// Makes 8 layers from 0 to 32 km.
    AltitudeFadeTable(SkyInterface* sky, FadeTableCallback* callback, int skySize, int tableHeight, int tableWidth,
                      float maxDistanceKm);

    /// Spreads a new number of layers over the range of the old, and asks for a rebuild.
    void SetNumAltitudes(unsigned count);
    unsigned GetNumAltitudes() const { return static_cast<unsigned>(m_layers.size()); }

    /// Spaces the layers quadratically, closest near the ground. A single layer lies at 0. Asks for no rebuild.
    void SetAltitudeRangeKm(float minKm, float maxKm);

    /// Moves one layer, with no rebuild. A layer that does not exist is ignored, and lies at 0.
    void SetAltitude(unsigned layer, float km);
    float GetAltitude(unsigned layer) const;

    /// The lower of the two layers around AltitudeKM.
    int GetAltitudeIndex() const { return GetAltIndex(AltitudeKM); }

    /// Where AltitudeKM stood between them when it last changed, 0 to 1; 0 until it has.
    float GetAltitudeInterpolation() const { return m_altitudeInterpolation; }
    float GetAltitudeTexCoord() const override;

    /// At AltitudeKM.
    float4 GetIsotropicColourLossFactor(float elevation, float distanceKm) const override;
    float4 GetIsotropicInscatterFactor(float elevation, float distanceKm) const override;

    /// At any altitude.
    float4 GetIsotropicColourLossFactor(float altitudeKm, float elevation, float distanceKm) const;
    float4 GetIsotropicInscatterFactor(float altitudeKm, float elevation, float distanceKm) const;

    /// From the inscatter straight up.
    const float4& GetAmbientLight(float altitudeKm) const override;

    void Reset() override { InitFadeTextures(); }

    /// Sends no texels while a rebuild is due, since that will send them.
    void SetCallback(FadeTableCallback* callback) override;

protected:
    void AltitudeChanged() override { m_altitudeInterpolation = GetAltInterp(AltitudeKM); }

    /// Also hands the callback all texels.
    void InitFadeTextures() override;

    int GetNumLayers() const override { return static_cast<int>(m_layers.size()); }
    Layer GetLayer(int index) override { return {m_layers[index], m_layers[index].altitudeKm}; }
    float GetSearchInterp(int keyframe, double time) const override;

    /// The lower of the two layers around an altitude, and where it stands between them.
    int GetAltIndex(float km) const;
    float GetAltInterp(float km) const;

private:
    using Ring = std::array<Texture2D4, RingSize> Tables::*;

    float4 LookupAtAltitude(Ring ring, float altitudeKm, float elevation, float distanceKm) const;

    std::vector<AltitudeTables> m_layers; ///< lowest first
    float m_altitudeInterpolation = 0;
};

} // namespace orvel::sky
