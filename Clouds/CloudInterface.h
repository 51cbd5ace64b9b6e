#pragma once

#include "Graph/Meta/Reflection.h"
#include "Math/Vector3.h"

namespace orvel::clouds
{

/// A box of cloud, sampled by a grid and lit from one direction.
///
/// x points east, y north and z up; lengths are in metres. The grid has GridWidth cells along x, GridLength along y
/// and GridHeight along z. A cloud has two kinds of pending work, a rebuild and a lighting: setters mark them,
/// Generate and ReLight do them. The getters that return a vector by reference overwrite it at their next call.
class ORVEL_API CloudInterface
{
public:
    virtual ~CloudInterface() = default;

    virtual float GetCloudWidth() const = 0;
    virtual void SetCloudWidth(float value) = 0;
    ORVEL_HELP(CloudWidth, "Width in X (East-West) direction (metres)");

    virtual float GetCloudLength() const = 0;
    virtual void SetCloudLength(float value) = 0;
    ORVEL_HELP(CloudLength, "Length in Y (North-South) direction (metres)");

    virtual float GetCloudHeight() const = 0;
    virtual void SetCloudHeight(float value) = 0;
    ORVEL_HELP(CloudHeight, "Height of cloud volume(metres)");

    virtual float GetHumidity() const = 0;
    virtual void SetHumidity(float value) = 0;
    ORVEL_HELP(Humidity,
               "Humidity coefficient: more humid = more clouds. A cloud keyframer will override this setting.");

    virtual bool GetWrap() const = 0;
    virtual void SetWrap(bool value) = 0;
    ORVEL_HELP(Wrap, "Wrap the cloud data horizontally");

    virtual float GetCentreX() const = 0;
    virtual void SetCentreX(float value) = 0;
    ORVEL_HELP(CentreX, "X (Eastward) centre of cloud volume (metres)");

    virtual float GetCentreY() const = 0;
    virtual void SetCentreY(float value) = 0;
    ORVEL_HELP(CentreY, "Y (Northward) centre of cloud volume (metres)");

    virtual float GetCloudBaseZ() const = 0;
    virtual void SetCloudBaseZ(float value) = 0;
    ORVEL_HELP(CloudBaseZ, "Z (Vertical) base of cloud volume (metres)");

    virtual unsigned GetGridLength() const = 0;
    virtual void SetGridLength(unsigned value) = 0;
    ORVEL_HELP(GridLength, "Y (North-South) axis grid size of volumetric texture.");

    virtual unsigned GetGridWidth() const = 0;
    virtual void SetGridWidth(unsigned value) = 0;
    ORVEL_HELP(GridWidth, "X (East-West) axis grid size of volumetric texture.");

    virtual unsigned GetGridHeight() const = 0;
    virtual void SetGridHeight(unsigned value) = 0;
    ORVEL_HELP(GridHeight, "Z (Up-Down) axis grid size of volumetric texture.");

    virtual unsigned GetRandomSeed() const = 0;
    virtual void SetRandomSeed(unsigned value) = 0;
    ORVEL_HELP(RandomSeed, "Integer random number seed for cloud generation");

    virtual unsigned GetNoiseResolution() const = 0;
    virtual void SetNoiseResolution(unsigned value) = 0;
    ORVEL_HELP(NoiseResolution, "Resolution of the 3D Perlin noise used to generate clouds");

    virtual unsigned GetNoiseOctaves() const = 0;
    virtual void SetNoiseOctaves(unsigned value) = 0;
    ORVEL_HELP(NoiseOctaves, "Number of octaves in the Perlin noise function");

    virtual float GetNoisePersistence() const = 0;
    virtual void SetNoisePersistence(float value) = 0;
    ORVEL_HELP(NoisePersistence, "Persistence over successive fractal scales of the cloud-generation noise function.");

    virtual float GetNoisePeriod() const = 0;
    virtual void SetNoisePeriod(float value) = 0;
    ORVEL_HELP(NoisePeriod, "Period (in daytime units) over which noise changes");

    virtual float GetOpticalDensity() const = 0;
    virtual void SetOpticalDensity(float value) = 0;
    ORVEL_HELP(OpticalDensity, "Density of clouds for rendering");

    virtual float GetFractalEffectScale() const = 0;
    virtual void SetFractalEffectScale(float value) = 0;
    ORVEL_HELP(FractalEffectScale, "Size of fractal offsets relative to cloud texels.");

    virtual float GetFractalPatternScale() const = 0;
    virtual void SetFractalPatternScale(float value) = 0;
    ORVEL_HELP(FractalPatternScale, "Repeat length of fractal offsets relative to cloud texels.");

    virtual float GetAlphaSharpness() const = 0;
    virtual void SetAlphaSharpness(float value) = 0;
    ORVEL_HELP(AlphaSharpness, "How sharply defined the cloud edges are");

    virtual bool GetThinLayer() const = 0;
    virtual void SetThinLayer(bool value) = 0;
    ORVEL_HELP(ThinLayer, "Draw these clouds as a thin 2D layer?");

    virtual float GetExtinction() const = 0;
    virtual void SetExtinction(float value) = 0;
    ORVEL_HELP(Extinction,
               "Density for lighting calculations (usually close to Optical Density value \t\t\t\thigh extinction "
               "coefficients (0.006 - 0.02/km) low extinction coefficients (0.002 - 6 x 10(exp -2)/km) is enhanced");

    virtual float GetLightResponse() const = 0;
    virtual void SetLightResponse(float value) = 0;
    ORVEL_HELP(LightResponse, "How brightly the cloud scatters sunlight in all directions");

    virtual float GetAnisotropicLightResponse() const = 0;
    virtual void SetAnisotropicLightResponse(float value) = 0;
    ORVEL_HELP(AnisotropicLightResponse, "How brightly the cloud scatters sunlight in the light direction");

    virtual float GetAmbientLightResponse() const = 0;
    virtual void SetAmbientLightResponse(float value) = 0;
    ORVEL_HELP(AmbientLightResponse, "How brightly the cloud scatters ambient light");

    virtual float GetSecondaryLightResponse() const = 0;
    virtual void SetSecondaryLightResponse(float value) = 0;
    ORVEL_HELP(SecondaryLightResponse, "Light contribution from secondary (internal) scattering");

    virtual float GetSelfShadowScale() const = 0;
    virtual void SetSelfShadowScale(float value) = 0;
    ORVEL_HELP(SelfShadowScale, "Scale of self-shadowing, zero=complete,one=none.");

    virtual int GetLightDetail() const = 0;
    virtual void SetLightDetail(int value) = 0;
    ORVEL_HELP(LightDetail, "Detail level for lighting.");

    virtual float GetMieAsymmetry() const = 0;
    virtual void SetMieAsymmetry(float value) = 0;
    ORVEL_HELP(MieAsymmetry, "Asymmetry parameter, between -1 and 1, for scattering. For clouds, values between 0.5 "
                             "and 0.9 are most common.");

    virtual float GetMinimumLightElevationDegrees() const = 0;
    virtual void SetMinimumLightElevationDegrees(float value) = 0;
    ORVEL_HELP(MinimumLightElevationDegrees, "Minimum elevation for lighting - if light direction is below this angle, "
                                             "it will be raised - useful for sunsets.");

    virtual const math::Vector3& GetWindOffset() const = 0;
    virtual void SetWindOffset(const math::Vector3& value) = 0;
    ORVEL_HELP(WindOffset, "3D wind offset, in metres.");

    virtual bool GetUseTbb() const = 0;
    virtual void SetUseTbb(bool value) = 0;
    ORVEL_HELP(UseTbb, "Use Intel(R) Threading Building Blocks(TM)?");

    virtual bool GetThreadSafety() const = 0;
    virtual void SetThreadSafety(bool value) = 0;
    ORVEL_HELP(ThreadSafety, "Enforce thread-safety? Use if calling the same interface from multiple threads.");

    virtual float GetDaytime() const = 0;
    virtual void SetDaytime(float value) = 0;
    ORVEL_HELP(Daytime, "Time of day, for noise animation.");

    /// The minimum corner of the box, moved by the wind offset.
    virtual const math::Vector3& GetOrigin() const = 0;

    /// One over the width, the length and the height of the box.
    virtual const math::Vector3& GetInverseScales() const = 0;

    /// Rebuilds the volume if a rebuild is pending, and leaves lighting pending.
    virtual bool Generate() = 0;

    /// Sets the light direction, then lights the whole volume if lighting is pending.
    /// @return false if the grid is empty or the lighting was cancelled
    virtual bool ReLight(const math::Vector3& directionToLight) = 0;
    virtual bool ReLight() = 0;

    /// How often Generate and ReLight have done their work. Lighting in parts does not count.
    virtual int GetGenerationNumber() const = 0;
    virtual int GetRelightNumber() const = 0;

    /// The share of the direct light that the cloud held back at the last completed lighting, 0 to 1.
    virtual float GetCoverage() const = 0;

    /// Density times metres along a ray, for at most 256 steps of one layer's height times `direction`.
    virtual float GetOpticalPathLength(const math::Vector3& start, const math::Vector3& direction) = 0;

    /// The three kinds of light that reach a position, each 0 to 1.
    virtual float GetAmbient(const math::Vector3& position) = 0;
    virtual float GetLight(const math::Vector3& position) const = 0;
    virtual float GetSecondaryLight(const math::Vector3& position) const = 0;

    /// The direction to the light that is in use, after it was raised to the minimum elevation.
    virtual const math::Vector3& GetLightDir() = 0;

    /// The corners of the box, without the wind offset.
    virtual void GetExtents(math::Vector3& minimum, math::Vector3& maximum) const = 0;

    /// The density of the cell at a position, 0 to 1. The wind offset is not applied.
    virtual float GetCloudDensity(const math::Vector3& position) const = 0;

    /// The four values of one cell, each 0 to 1. A cloud without separate secondary light leaves `secondary` alone.
    virtual void GetGridValues(float& density, float& light, float& ambient, float& secondary, int x, int y,
                               int z) const = 0;

    /// The size of the grid in cells.
    virtual void GetGrid(unsigned& width, unsigned& length, unsigned& height) const = 0;
    virtual void SetGrid(unsigned width, unsigned length, unsigned height) = 0;

    /// The size and the repeat length, in metres, of the offsets with which a renderer frays the cloud's edges.
    virtual float GetFractalOffsetScale() const = 0;
    virtual float GetFractalRepeatLength() const = 0;

    virtual bool NeedsRecalculation() const = 0;
    virtual bool NeedsRelight() const = 0;

    /// True marks a rebuild and a lighting as pending. False clears the mark of the rebuild only.
    virtual void SetRecalculate(bool pending) = 0;

    /// Prepares a lighting from a unit direction, and sends a lighting in parts back to its first ray.
    virtual void SetLightDirection(const math::Vector3& directionToLight) = 0;

    /// Begins the next state of the cloud: marks a rebuild and a lighting as pending.
    virtual void StartMarching() = 0;

    /// Carries the pending work forward to a fraction of the whole, 0 to 1.
    /// @return whether work remains
    virtual bool UpdatePartial(float fraction) = 0;

    /// Carries the pending lighting forward to a fraction of the whole, 0 to 1.
    /// @return whether rays remain
    virtual bool ReLightPartial(float fraction) = 0;

    /// The whole days that have passed before Daytime, for noise animation, so that the noise runs on through
    /// midnight: its time is this many days plus Daytime, over NoisePeriod. 0 at first; may be negative.
    ///
    /// A cloud need not keep them. One that does not answers 0 and ignores the day, so that its noise follows Daytime
    /// alone, from 0 to 1 in every day, as before there was a day number.
    virtual int GetDayNumber() const { return 0; }
    virtual void SetDayNumber(int) {}
};

} // namespace orvel::clouds
