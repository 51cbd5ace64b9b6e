/*
 * Sets a cloud node up as cumulus, stratus or cirrus. Each action passes a Preset, with the values
 * that differ from cumulus filled in, to ApplyPreset, which writes them together with the settings
 * that the presets share.
 */
#include "Clouds/CellularCloudNode.h"

namespace orvel::clouds
{

/// The settings in which the presets differ. Each starts out as that of cumulus.
struct CellularCloudNode::Preset
{
    float baseZ = 1000;
    float side = 40000;
    float height = 3000;
    float extinction = 1;
    float mieAsymmetry = 0.87f;
    float selfShadowScale = 0.001f;
    float opticalDensity = 0.5f;
    float fractalEffectScale = 2.5f;
    unsigned gridSide = 256;
    unsigned gridHeight = 16;
    float noisePersistence = 0.75f;
    float humidity = 0.37f;
    unsigned noiseResolution = 8;
};

void CellularCloudNode::DoActionCumulus()
{
    ApplyPreset(Preset());
}

void CellularCloudNode::DoActionStratus()
{
    // Base, size, extinction, shadow scale, optical density and noise resolution stay those of
    // cumulus, so a change to those defaults changes stratus too.
    Preset stratus;
    stratus.mieAsymmetry = 0.5f;
    stratus.fractalEffectScale = 2;
    stratus.gridSide = 128;
    stratus.gridHeight = 8;
    stratus.noisePersistence = 0.6f;
    stratus.humidity = 0.63f;
    ApplyPreset(stratus);
}

void CellularCloudNode::DoActionCirrus()
{
    // Every field is set here, so the defaults have no effect on cirrus. Its cells are 200000 /
    // 512 = 390.625 across and 2500 / 4 = 625 high.
    Preset cirrus;
    cirrus.baseZ = 10000;
    cirrus.side = 200000;
    cirrus.height = 2500;
    cirrus.extinction = 0.1f;
    cirrus.mieAsymmetry = 0.85f;
    cirrus.selfShadowScale = 0.05f;
    cirrus.opticalDensity = 0.05f;
    cirrus.fractalEffectScale = 2;
    cirrus.gridSide = 512;
    cirrus.gridHeight = 4;
    cirrus.noisePersistence = 0.7f;
    cirrus.humidity = 0.4f;
    cirrus.noiseResolution = 32;
    ApplyPreset(cirrus);
}

// Settings outside Preset, such as the centre, the wrapping and the octaves, are overwritten with
// fixed values too.
void CellularCloudNode::ApplyPreset(const Preset& preset)
{
    const auto lock = Lock();
    SetCentreX(0);
    SetCentreY(0);
    SetCloudBaseZ(preset.baseZ);
    SetCloudWidth(preset.side);
    SetCloudHeight(preset.height);
    SetCloudLength(preset.side);
    SetExtinction(preset.extinction);
    SetLightResponse(1);
    SetMieAsymmetry(preset.mieAsymmetry);
    SetAmbientLightResponse(1);
    SetSecondaryLightResponse(1);
    SetSelfShadowScale(preset.selfShadowScale);
    SetOpticalDensity(preset.opticalDensity);
    SetFractalEffectScale(preset.fractalEffectScale);
    SetFractalPatternScale(30);

    // The grid limits the noise, so it comes first.
    SetGridLength(preset.gridSide);
    SetGridWidth(preset.gridSide);
    SetGridHeight(preset.gridHeight);
    SetNoisePersistence(preset.noisePersistence);
    SetHumidity(preset.humidity);
    SetWrap(true);
    SetNoiseResolution(preset.noiseResolution);
    SetNoiseOctaves(3);
}

} // namespace orvel::clouds
