#pragma once

#include "Sky/AtmosphereRay.h"
#include "Sky/Sky.h"

#include <vector>

namespace orvel::sky
{

/// Single scattering along the view rays of a physical sky, where nearly all the time of a fade table goes. It takes a
/// ray to several distances at once. It is made for one query or one fill, and must not outlive a change of the sky.
class SkyMarch
{
public:
    struct Ray
    {
        float altitudeKm;
        float elevation;
        const float* distancesKm;
        unsigned count; ///< of the distances, and of the results
    };

    /// The sky, if its answers are known to be those of a march; null for a class that may have replaced them.
    static const Sky* AsMarchedSky(const SkyInterface& sky);

    /// `earthTest` and `steps` are those of SkyInterface.
    SkyMarch(const Sky& sky, bool earthTest, int steps);

    void GetLoss(const Ray& ray, float4* results) const;
    void GetInscatter(const Ray& ray, float4* results);

private:
    struct Sample;

    template <class Evaluate>
    static void ForEachFourDistances(const Ray& ray, float limitKm, float4* results, const Evaluate& evaluate);

    template <class Visit>
    void ForEachSample(const AtmosphereRay& ray, Lanes pathKm, const Visit& visit) const;

    Quad MarchLoss(const AtmosphereRay& ray, Lanes pathKm) const;
    Quad MarchInscatter(const AtmosphereRay& ray, Lanes pathKm) const;

    void PrepareLight();
    Quad AskForIrradiance(Lanes altitudeKm) const;
    Quad GetIrradiance(const Sample& sample) const;
    Lanes GetOvercast(Lanes altitudeKm, Lanes fartherKm) const;

    const Sky& m_sky;
    bool m_earthTest;
    int m_steps;
    const Texture1D4& m_densities;

    /// By height: the optical depth towards the light, and its visibility in w. Empty if the sky has to be asked.
    std::vector<float4> m_lightColumn;
    float4 m_irradiance = {0, 0, 0, 0};
};

} // namespace orvel::sky
