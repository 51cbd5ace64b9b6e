// The sun, its flare and the planets: quads that face the camera.

#include "Platform/Windows/DirectX 9/Camera.h"
#include "Platform/Windows/DirectX 9/EffectPass.h"
#include "Platform/Windows/DirectX 9/OrvelSkyRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace orvel::dx9;
using orvel::sky::float4;

namespace
{

constexpr float SunAngularRadius = 0.00872664f; // half a degree

// The colours of the three, as multiples of the light that they send.
constexpr float SunGain = 25;
constexpr float FlareGain = 0.5f;
constexpr float PlanetAlbedo = 0.12f;

constexpr float FlareResponse = 1.0f / 21; // share of the way to its target that the flare goes in a frame

// Every planet is dimmed by the whole air above this elevation, 15 degrees.
constexpr float PlanetElevation = 0.2617992f;
constexpr float PlanetDistanceKm = 1e10f;

struct QuadVertex
{
    float x, y, z, u, v;
};

// In double, where no float's square overflows or vanishes.
std::optional<float4> Normalise(const float4& v)
{
    const double x = v.x, y = v.y, z = v.z;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0 || !std::isfinite(length))
        return std::nullopt;
    return float4(static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length), 0);
}

// Turns +z towards a unit direction in the drawing axes, and keeps +x level.
D3DXMATRIX TurnTowards(const float4& direction)
{
    D3DXMATRIX rotation;
    D3DXMatrixRotationYawPitchRoll(&rotation, std::atan2(direction.x, direction.z), -std::asin(direction.y), 0);
    return rotation;
}

} // namespace

HRESULT OrvelSkyRenderer::RenderSun()
{
    if (!m_effect)
        return S_OK;

    // The fourth root lets the disc shine through thin cloud.
    SetVector(m_effect, m_handles.colour, GetLocalIrradiance() * (SunGain * std::pow(1 - m_sunOcclusion, 0.25f)));
    m_effect->SetTechnique(m_handles.sun);
    return RenderAngledQuad(SwapYZ(GetDirectionToLight()), SunAngularRadius);
}

HRESULT OrvelSkyRenderer::RenderFlare(float exposure)
{
    if (!m_effect)
        return S_OK;

    // An infinite exposure times a hidden sun would leave a NaN in the brightness for good.
    const float target = (1 - m_sunOcclusion) * std::min(exposure, std::numeric_limits<float>::max());
    m_flareBrightness = std::min((1 - FlareResponse) * m_flareBrightness + FlareResponse * target, 1.0f);
    if (m_flareBrightness <= 0)
        return S_OK;

    SetVector(m_effect, m_handles.colour, GetLocalIrradiance() * (FlareGain * m_flareBrightness));
    m_effect->SetTechnique(m_handles.flare);
    return RenderImage(m_flareTexture.Get(), GetDirectionToLight(), m_flareAngularSize * m_flareBrightness);
}

void OrvelSkyRenderer::RenderPlanets()
{
    for (const auto& [number, planet] : m_planets)
        RenderPlanet(planet.texture, planet.angularSize, planet.direction, planet.lit);
}

HRESULT OrvelSkyRenderer::RenderPlanet(IDirect3DTexture9* texture, float angularSize, const float* direction, bool lit)
{
    const std::optional<float4> towards = Normalise({direction[0], direction[1], direction[2], 0});
    if (!m_effect || !texture || !towards)
        return S_OK;

    const float4 loss =
        m_sky->GetIsotropicColourLossFactor(m_cameraAltitudeKm, PlanetElevation, PlanetDistanceKm, false, 0);
    SetVector(m_effect, m_handles.colour, loss * (PlanetAlbedo * m_sky->GetSunIrradiance()));
    m_effect->SetTechnique(lit ? m_handles.planet : m_handles.flare);
    const HRESULT result = RenderImage(texture, *towards, angularSize);

    m_sky->SetDirectionToMoon(*towards);
    return result;
}

HRESULT OrvelSkyRenderer::RenderImage(IDirect3DTexture9* texture, const float4& direction, float angularSize)
{
    if (!texture)
        return S_OK;

    m_effect->SetTexture(m_handles.flareTexture, texture);
    const HRESULT result = RenderAngledQuad(SwapYZ(direction), angularSize);
    m_effect->SetTexture(m_handles.flareTexture, nullptr); // its owner may delete it before the next frame
    return result;
}

HRESULT OrvelSkyRenderer::RenderAngledQuad(const float4& direction, float angularSize)
{
    // The quad's corners are at +-1, which the shaders rely on. Its distance gives it its size.
    const float distance = 1 / std::tan(angularSize);
    const std::optional<float4> towards = Normalise(direction);
    if (!m_effect || !towards || !std::isfinite(distance))
        return S_OK;

    const D3DXMATRIX rotation = TurnTowards(*towards);
    const D3DXMATRIX worldViewProj = Camera(m_device).GetCentredViewProjection(rotation);
    m_effect->SetMatrix(m_handles.worldViewProj, &worldViewProj);

    const float4 sun = SwapYZ(m_sky->GetDirectionToSun());
    D3DXVECTOR4 lightDir(sun.x, sun.y, sun.z, sun.w);
    m_effect->SetVector(m_handles.lightDir, D3DXVec4Transform(&lightDir, &lightDir, &rotation));

    const QuadVertex fan[] = {
        {1, -1, distance, 1, 0}, {1, 1, distance, 1, 1}, {-1, 1, distance, 0, 1}, {-1, -1, distance, 0, 0}};
    m_device->SetFVF(D3DFVF_XYZ);
    return DrawWithEffect(m_device, m_effect, D3DPT_TRIANGLEFAN, 2, fan);
}

void OrvelSkyRenderer::SetSunTexture(IDirect3DTexture9* texture, float angularSize)
{
    m_flareTexture.Borrow(texture);
    if (angularSize >= 0)
        m_flareAngularSize = angularSize;
}

void OrvelSkyRenderer::SetPlanet(int planet, IDirect3DTexture9* texture, float angularSize, bool lit)
{
    if (!texture)
    {
        m_planets.erase(planet);
        return;
    }

    const auto [entry, isNew] = m_planets.try_emplace(planet);
    entry->second.texture = texture;
    if (isNew)
    {
        entry->second.angularSize = angularSize;
        entry->second.lit = lit;
    }
}

void OrvelSkyRenderer::SetPlanetDirection(int planet, float x, float y, float z)
{
    if (PlanetEntry* entry = GetPlanet(planet))
    {
        entry->direction[0] = x;
        entry->direction[1] = y;
        entry->direction[2] = z;
    }
}

OrvelSkyRenderer::PlanetEntry* OrvelSkyRenderer::GetPlanet(int planet)
{
    const auto entry = m_planets.find(planet);
    return entry == m_planets.end() ? nullptr : &entry->second;
}
