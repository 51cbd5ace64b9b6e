#include "Platform/Windows/DirectX 9/CloudLayerRenderer.h"

#include "Clouds/TextureGenerator.h"
#include "Math/Units.h"
#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "Platform/Windows/DirectX 9/EffectPass.h"
#include "Platform/Windows/DirectX 9/TextureLock.h"
#include "Platform/Windows/DirectX 9/VReturn.h"

#include <algorithm>
#include <cmath>

namespace orvel::dx9
{
namespace
{

constexpr const char* NoiseFile = "Media/Textures/noise.dds";
constexpr D3DFORMAT TextureFormat = D3DFMT_A8R8G8B8;
constexpr unsigned DefaultStepsPerHour = 2;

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
    m_keyframer->SetInterpStepTime(1 / (math::HoursPerDay * static_cast<float>(std::max(steps, 1u))));
}

HRESULT CloudLayerRenderer::CreateNoiseTexture(IDirect3DDevice9* device, const NoiseSettings& settings)
{
    if (D3DXCreateTextureFromFileA(device, NoiseFile, m_noiseTexture.Receive()) == S_OK)
        return S_OK;

    V_RETURN(D3DXCreateTexture(device, settings.size, settings.size, D3DX_DEFAULT, D3DUSAGE_AUTOGENMIPMAP,
                               TextureFormat, D3DPOOL_MANAGED, m_noiseTexture.Receive()));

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

HRESULT CloudLayerRenderer::CreateLayerEffect(IDirect3DDevice9* device, const char* fileName,
                                              std::initializer_list<DrawnTechnique> techniques)
{
    V_RETURN(CreateDX9Effect(device, *m_effect.Receive(), fileName, {}, techniques));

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

HRESULT CloudLayerRenderer::ConnectKeyframer(IDirect3DDevice9* device)
{
    // The cloud is ahead of the picture, by hours after a jump in time. Turning its noise back brings the clouds that
    // were lost. Only a partial update passes the cloud's time on to the noise.
    const std::optional<double> lostTime = std::exchange(m_lostShapeTime, std::nullopt);
    if (lostTime)
    {
        m_shapeTime = *lostTime;
        const double day = std::floor(m_shapeTime);
        m_cloud->SetDayNumber(static_cast<int>(day));
        m_cloud->SetDaytime(static_cast<float>(m_shapeTime - day));
        m_cloud->StartMarching();
        m_cloud->UpdatePartial(0);
    }

    m_device = device;
    m_keyframesResult = S_OK;
    m_keyframer->SetRenderCallback(this);

    // The next update moves the noise forward again, and the light has to follow.
    if (lostTime)
        m_cloud->StartMarching();
    return m_keyframesResult;
}

HRESULT CloudLayerRenderer::InvalidateLayer()
{
    if (IsRestored())
    {
        const double earlier = m_keyframes[0].shapeTime, later = m_keyframes[1].shapeTime;
        m_lostShapeTime = earlier + (later - earlier) * m_keyframer->GetInterpolation();
    }

    m_device = nullptr;
    m_keyframes = {};
    m_declaration.Reset();
    m_noiseTexture.Reset();
    return InvalidateEffect(m_effect);
}

HRESULT CloudLayerRenderer::CreateKeyframe(Keyframe& keyframe, unsigned width, unsigned length, unsigned height) const
{
    if (m_keyframer->GetMake2DTextures())
        return keyframe.texture.CreateFlat(m_device, width, length, TextureFormat);
    return keyframe.texture.CreateVolume(m_device, width, length, height, TextureFormat);
}

void CloudLayerRenderer::SetCloudTextureSize(unsigned width, unsigned length, unsigned height)
{
    if (!m_device || width == 0 || length == 0 || (height == 0 && !m_keyframer->GetMake2DTextures()))
        return;

    // The check asks about dynamic textures, so it may refuse a format that these can have.
    V_REPORT(CanUseTextureFormat(m_device, TextureFormat));

    m_keyframes = {};
    for (Keyframe& keyframe : m_keyframes)
    {
        m_keyframesResult = V_REPORT(CreateKeyframe(keyframe, width, length, height));
        if (FAILED(m_keyframesResult))
        {
            m_keyframes = {};
            return;
        }
    }
}

void CloudLayerRenderer::FillCloudTextureBlock(int texture, unsigned first, unsigned count, const void* texels)
{
    if (count == 0 || static_cast<std::size_t>(texture) >= m_keyframes.size())
        return;

    Keyframe& keyframe = m_keyframes[texture];
    keyframe.texture.Lock().Write(first, count, texels, sizeof(D3DCOLOR));
    keyframe.shapeTime = m_shapeTime;
}

void CloudLayerRenderer::CycleTexturesForward()
{
    std::rotate(m_keyframes.begin(), m_keyframes.begin() + 1, m_keyframes.end());
}

void CloudLayerRenderer::FollowSky()
{
    // The update begins by giving the noise this time, and keeps it there while it fills textures.
    m_shapeTime = GetShapeTime();
    m_keyframer->Update(m_sky->GetDaytime());

    const math::Vector3& back = m_keyframer->GetWindOffsetBroughtBack();
    m_offsetBroughtBack[0] += back.x;
    m_offsetBroughtBack[1] += back.y;
}

// The keyframer, not the cloud, since a cloud need not keep a day number.
double CloudLayerRenderer::GetShapeTime() const
{
    return m_keyframer->GetCloudTime();
}

Camera CloudLayerRenderer::GetCamera(float maxCloudDistance) const
{
    Camera camera(m_device);
    camera.SetFarPlane(FarPlaneMargin * maxCloudDistance);
    return camera;
}

void CloudLayerRenderer::SetLayerParameters(const Camera& camera)
{
    const LayerParameters& handles = m_layerParameters;
    const D3DXMATRIX viewProjection = camera.GetViewProjection();
    m_effect->SetMatrix(handles.worldViewProj, &viewProjection);
    SetVector(m_effect, handles.eyePosition, camera.GetPosition());
    SetVector(m_effect, handles.lightDir, SwapYZ(m_sky->GetDirectionToLight()));
    SetVector(m_effect, handles.mieRayleighRatio, m_sky->GetMieRayleighRatio());
    m_effect->SetFloat(handles.hazeEccentricity, m_sky->GetMieEccentricity());
    m_effect->SetFloat(handles.cloudEccentricity, m_cloud->GetMieAsymmetry());
    m_effect->SetTexture(handles.cloudDensity1, m_keyframes[0].texture.Get());
    m_effect->SetTexture(handles.cloudDensity2, m_keyframes[1].texture.Get());
    m_effect->SetTexture(handles.noiseTexture, m_noiseTexture);
}

void CloudLayerRenderer::BeginLayer(StateScope& states, D3DXHANDLE technique)
{
    for (DWORD sampler = 0; sampler < LinearSamplerCount; ++sampler)
        states.SetSampler(sampler, D3DSAMP_SRGBTEXTURE, FALSE);

    m_device->SetVertexDeclaration(m_declaration);
    m_effect->SetTechnique(technique);
}

} // namespace orvel::dx9
