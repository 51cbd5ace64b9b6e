#include "Platform/Windows/DirectX 9/CloudLayerRenderer.h"

#include "Clouds/TextureGenerator.h"
#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "Platform/Windows/DirectX 9/EffectPass.h"
#include "Platform/Windows/DirectX 9/TextureLock.h"
#include "Platform/Windows/DirectX 9/VReturn.h"

#include <algorithm>

namespace orvel::dx9
{
namespace
{

constexpr const char* NoiseFile = "Media/Textures/noise.dds";
constexpr unsigned DefaultStepsPerHour = 2;
constexpr float HoursPerDay = 24;

// The far plane lies this many times as far away as the farthest cloud.
constexpr float FarPlaneMargin = 1.1f;

// Cloud texels and sky tables are linear, whatever the host has left these samplers at.
constexpr DWORD LinearSamplerCount = 6;

} // namespace

CloudLayerRenderer::CloudLayerRenderer(clouds::CloudInterface* cloud, bool make2DTextures)
    : m_cloud(cloud), m_keyframer(new clouds::CloudKeyframer(cloud, make2DTextures))
{
    m_keyframer->SetUserKeyframes(false);
    m_keyframer->SetUse16Bit(false);
    SetStepsPerHour(DefaultStepsPerHour);
}

void CloudLayerRenderer::SetSkyInterface(sky::SkyInterface* sky)
{
    // The keyframer rebuilds all its textures whenever it is given a sky, even the same one.
    if (std::exchange(m_sky, sky) != sky)
        m_keyframer->SetSkyInterface(sky);
}

void CloudLayerRenderer::SetWind(float speed, float headingDegrees)
{
    m_keyframer->SetWindSpeed(speed);
    m_keyframer->SetWindHeadingDegrees(headingDegrees);
}

void CloudLayerRenderer::SetStepsPerHour(unsigned steps)
{
    m_keyframer->SetInterpStepTime(1 / (HoursPerDay * static_cast<float>(std::max(steps, 1u))));
}

HRESULT CloudLayerRenderer::CreateNoiseTexture(IDirect3DDevice9* device, const NoiseSettings& settings)
{
    if (D3DXCreateTextureFromFileA(device, NoiseFile, m_noiseTexture.Receive()) == S_OK)
        return S_OK;

    V_RETURN(D3DXCreateTexture(device, settings.size, settings.size, D3DX_DEFAULT, D3DUSAGE_AUTOGENMIPMAP,
                               D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, m_noiseTexture.Receive()));

    // D3DX makes a smaller texture where the device cannot hold this one.
    D3DSURFACE_DESC created;
    V_RETURN(m_noiseTexture->GetLevelDesc(0, &created));
    {
        const TextureLock lock(m_noiseTexture.Get());
        V_RETURN(lock.GetResult());
        clouds::TextureGenerator::SetBits(0x00FF0000, 0x000000FF, 0x0000FF00, 0xFF000000, 4, false);
        clouds::TextureGenerator::Make2DNoiseTexture(static_cast<unsigned char*>(lock.GetBits()),
                                                     std::min(created.Width, created.Height), settings.frequency,
                                                     settings.octaves, settings.persistence);
    }
    m_noiseTexture->GenerateMipSubLevels();
    return S_OK;
}

HRESULT CloudLayerRenderer::CreateLayerEffect(IDirect3DDevice9* device, const char* fileName)
{
    V_RETURN(CreateDX9Effect(device, *m_effect.Receive(), fileName));

    LayerParameters& handles = m_layerParameters;
    handles.worldViewProj = FindParameter("worldViewProj");
    handles.eyePosition = FindParameter("eyePosition");
    handles.lightDir = FindParameter("lightDir");
    handles.lightResponse = FindParameter("lightResponse");
    handles.sunlightColour = FindParameter("sunlightColour");
    handles.fractalScale = FindParameter("fractalScale");
    handles.interp = FindParameter("interp");
    handles.mieRayleighRatio = FindParameter("mieRayleighRatio");
    handles.hazeEccentricity = FindParameter("hazeEccentricity");
    handles.cloudEccentricity = FindParameter("cloudEccentricity");
    handles.cloudDensity1 = FindParameter("cloudDensity1");
    handles.cloudDensity2 = FindParameter("cloudDensity2");
    handles.noiseTexture = FindParameter("noiseTexture");
    return S_OK;
}

void CloudLayerRenderer::ConnectKeyframer(IDirect3DDevice9* device)
{
    m_device = device;
    m_keyframer->SetRenderCallback(this);
}

HRESULT CloudLayerRenderer::InvalidateLayer()
{
    m_device = nullptr;
    m_declaration.Reset();
    m_noiseTexture.Reset();
    return InvalidateEffect(m_effect);
}

Camera CloudLayerRenderer::GetCamera(float maxCloudDistance) const
{
    Camera camera(m_device);
    camera.SetFarPlane(FarPlaneMargin * maxCloudDistance);
    return camera;
}

void CloudLayerRenderer::SetLayerParameters(const Camera& camera, IDirect3DBaseTexture9* earlier,
                                            IDirect3DBaseTexture9* later)
{
    const LayerParameters& handles = m_layerParameters;
    const D3DXMATRIX viewProjection = camera.GetViewProjection();
    m_effect->SetMatrix(handles.worldViewProj, &viewProjection);
    SetVector(m_effect, handles.eyePosition, camera.GetPosition());
    SetVector(m_effect, handles.lightDir, SwapYZ(m_sky->GetDirectionToLight()));
    SetVector(m_effect, handles.mieRayleighRatio, m_sky->GetMieRayleighRatio());
    m_effect->SetFloat(handles.hazeEccentricity, m_sky->GetMieEccentricity());
    m_effect->SetFloat(handles.cloudEccentricity, m_cloud->GetMieAsymmetry());
    m_effect->SetTexture(handles.cloudDensity1, earlier);
    m_effect->SetTexture(handles.cloudDensity2, later);
    m_effect->SetTexture(handles.noiseTexture, m_noiseTexture);
}

void CloudLayerRenderer::BeginLayer(D3DXHANDLE technique)
{
    for (DWORD sampler = 0; sampler < LinearSamplerCount; ++sampler)
        m_device->SetSamplerState(sampler, D3DSAMP_SRGBTEXTURE, FALSE);

    m_device->SetVertexDeclaration(m_declaration);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    m_device->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO);
    m_device->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_INVSRCALPHA);
    m_effect->SetTechnique(technique);
}

} // namespace orvel::dx9
