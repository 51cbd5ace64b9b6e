#include "Clouds/TextureGenerator.h"
#include "Platform/Windows/DirectX 9/OrvelCloudRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelSkyRenderer.h"

#include <benchmark/benchmark.h>

#include <vector>

// The models come from the renderers, so that they are set up as a game has them. No device is needed for that.

namespace
{

namespace TextureGenerator = orvel::clouds::TextureGenerator;

constexpr unsigned BytesPerTexel = 4;
constexpr int StepsPerDay = 240;

/// Lights the volumetric cloud after its noise has moved on, and packs all its texels.
void CloudKeyframe(benchmark::State& timing)
{
    OrvelCloudRenderer renderer;
    orvel::clouds::CloudInterface* cloud = renderer.GetCloudInterface();
    cloud->SetHumidity(0.5f);
    cloud->Generate();
    cloud->ReLight(orvel::math::Vector3(-0.7384f, 0.0832f, 0.6692f)); // the sun at three in the afternoon

    const unsigned count = cloud->GetGridWidth() * cloud->GetGridLength() * cloud->GetGridHeight();
    std::vector<unsigned char> texels(count * BytesPerTexel);
    float daytime = 0.625f;

    for (auto _ : timing)
    {
        daytime += 1.0f / StepsPerDay;
        cloud->SetDaytime(daytime);
        cloud->StartMarching();
        cloud->UpdatePartial(1); // unlike ReLight, this brings the noise to the new time
        TextureGenerator::PartialCloudTextureFill(cloud, 0, count, texels.data(), false, 0, true);
    }
}
BENCHMARK(CloudKeyframe)->Unit(benchmark::kMillisecond);

void NoiseTexture(benchmark::State& timing)
{
    constexpr unsigned size = 1024, frequency = 8, octaves = 7;
    constexpr float persistence = 0.79f;
    std::vector<unsigned char> texels(size * size * BytesPerTexel);
    for (auto _ : timing)
        TextureGenerator::Make2DNoiseTexture(texels.data(), size, frequency, octaves, persistence);
}
BENCHMARK(NoiseTexture)->Unit(benchmark::kMillisecond);

/// An update one step later computes one whole keyframe of the sky's tables, at all 8 altitudes.
void FadeKeyframe(benchmark::State& timing)
{
    OrvelSkyRenderer renderer(false);

    // Short steps keep the run in daylight.
    constexpr float StepSeconds = 10, SecondsPerDay = 86400;
    renderer.SetStepsPerDay(SecondsPerDay / StepSeconds);
    renderer.Update(StepSeconds / 2);
    for (auto _ : timing)
        renderer.Update(StepSeconds);
}
BENCHMARK(FadeKeyframe)->Unit(benchmark::kMillisecond);

} // namespace
