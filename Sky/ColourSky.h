#pragma once

#include "Sky/AtmosphereDensityInterface.h"
#include "Sky/BaseSky.h"
#include "Sky/OpticalLengthInterface.h"
#include "Sky/OpticalLengthTable.h"

namespace orvel::sky
{

/// An artist's sky, given by four colours. Its sun goes round once a day: below at 0, east at 0.25, overhead at 0.5.
///
/// Most queries return one of the colours. The isotropic factors, which the fade tables sample, come from air whose
/// scattering is chosen so as to produce those colours.
class ORVEL_API ColourSky : public BaseSky, public OpticalLengthInterface, public AtmosphereDensityInterface
{
public:
    /// Builds the table of optical lengths once and for all: later changes of planet or haze heights do not reach it.
    ColourSky();

    ORVEL_REFLECTED(ColourSky, 337, 358);
    ORVEL_PROPERTY(337, const float4&, Horizon, float4(0.8f, 0.9f, 1.3f, 0), Stored(), "The colour of the horizon.");
    ORVEL_PROPERTY(344, const float4&, Zenith, float4(0.5f, 0.5f, 0.9f, 0), Stored(), "The colour of the zenith.");
    ORVEL_PROPERTY(351, const float4&, HazeColour, float4(0, 0, 0, 0), Stored(), "The colour of haze.");
    ORVEL_PROPERTY(358, const float4&, Sunlight, float4(1, 1, 1, 0), Stored(), "The colour of sunlight.");

    /// There is no date: Daytime grows beyond 1.
    void TimeStep(float seconds);

    /// Every call reports a change, since the colours can be set at any time.
    unsigned GetAtmosphericPropertiesChecksum() const override;
    unsigned GetAtmosphericStateChecksum() const override { return GetAtmosphericPropertiesChecksum() + 1; }

    float4 GetIsotropicColourLossFactor(float altitudeKm, float elevation, float distanceKm, bool earthTest,
                                        int steps) const override;

    /// Its w is the haze.
    float4 GetIsotropicInscatterFactor(float altitudeKm, float elevation, float distanceKm, bool earthTest,
                                       int steps) const override;
    float4 GetInscatterAngularMultiplier(float cosine, float mieFraction, float altitudeKm) const override;
    float4 GetLocalIrradiance(float altitudeKm) const override;

    float4 GetSkyColour(const float4&, float) const override { return Zenith; }
    float4 GetSkyColour(const float4&, const float4& background, float) const override { return Zenith + background; }
    float4 GetColourLossFactor(const float4&, const float4&, bool, int) const override { return {1, 1, 1, 1}; }
    float4 GetInscatter(const float4&, const float4&, bool, int) const override { return Horizon; }
    float4 GetIsotropicInscatter(float, float, float, bool, int) const override { return Horizon; }
    float GetOzoneAtAltitude(float) const override { return 0; }
    float4 GetRayleighCoefficients() const override { return {0, 0, 0, 1}; }
    float4 GetMieCoefficients() const override { return {0, 0, 0, 1}; }
    float4 GetMieRayleighRatio() const override { return {1, 1, 1, 1}; }
    float4 GetSunlightColour(float) const override { return Sunlight; }
    float4 GetSunlightColour(const float4&) const override { return Sunlight; }
    float4 GetSunlightFactor(float) const override { return {1, 1, 1, 1}; }
    float4 GetSunlightFactor(const float4&) const override { return {1, 1, 1, 1}; }
    float4 GetApparentDirectionToSun() const override { return DirectionToSun; }

    /// There is no moon: the angles stay as they are.
    void GetMoonPosition(float&, float&) const override {}

    float GetOpticalLength(float elevation, float altitudeKm) const override;
    float GetOpticalLength(float elevation, float altitudeKm, float maxDistanceKm) const override;
    float GetHazeFactorOpticalLength(float elevation, float altitudeKm) const override;
    float GetOzoneOpticalLength(float, float) const override { return 0; }

    float GetDensityFactorAtAltitude(float altitudeKm) const override;
    float GetDensityAtAltitude(float altitudeKm) const override;

protected:
    void DaytimeChanged() override;

    /// The scattering per km that turns the sun's irradiance into the colour over an optical length. It is infinite in
    /// a channel as bright as the sun, and 0 where there is no air.
    float4 ColourToScatteringCoefficients(float4 colour, float opticalLength) const;

    /// The finite extinction per km of a view, between that of the horizon and that of the zenith.
    float4 GetCoefficients(float altitudeKm, float elevation, float distanceKm, bool earthTest, int steps) const;

    bool MakeOpticalLengthLookupTable() const;
    void LookupOpticalLengths(float elevation, float altitudeKm, float& air, float& visibility, float& ozone,
                              float& haze) const;

    /// The share of the light that the overcast lets through, weighted by the air along a ray.
    float GetOvercastFactor(float elevation, float altitudeKm, float maxDistanceKm) const;

private:
    float4 GetFiniteCoefficients(const float4& colour, float opticalLength) const;
    float4 GetTransmittance(float altitudeKm, float elevation, float distanceKm) const;
    float GetAirOverhead(float altitudeKm) const;

    mutable OpticalLengthTable m_opticalLengths;
};

} // namespace orvel::sky
