/*
 * Runs the sky, clouds, 2-D clouds, rain and atmospherics as one system and passes data between
 * them. Update steps the sky first, exchanges overcast and fade textures with the clouds, then
 * steps the clouds and lastly the rain, which takes its intensity from them. Render draws sky and
 * clouds either straight to the target or into a float buffer of fixed size, which is then blended
 * over the flare, sun and planets. All renderers but the atmospherics are optional, so their
 * pointers are tested before use. Render does nothing until RestoreDeviceObjects has set
 * m_restored.
 */
#include "Platform/Windows/DirectX 9/OrvelWeatherRenderer.h"

#include "Math/Units.h"
#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "Platform/Windows/DirectX 9/EffectPass.h"
#include "Platform/Windows/DirectX 9/SavedRenderTarget.h"
#include "Platform/Windows/DirectX 9/StateScope.h"
#include "Platform/Windows/DirectX 9/VReturn.h"

#include <cmath>

using namespace orvel::dx9;
using orvel::sky::float4;

namespace
{

// Four times pi, rounded.
constexpr float FullSphere = 12.564f;                       // steradians
constexpr float4 LumaWeights = {0.299f, 0.587f, 0.114f, 0}; // ITU-R BT.601
// Also sets the luminance below which the exposure stops rising: 1 / 16, or 0.0625.
constexpr float MaxAutoExposure = 16;

// Nothing writes depth into a buffer, and the device's own depth surface may be too small for it or multisampled.
HRESULT BeginBuffer(IDirect3DDevice9* device, const RenderBuffer& buffer)
{
    // The target is changed first, so a failure leaves the depth surface as it was. Success also
    // resets the viewport to the whole buffer, which the clear then covers.
    if (const HRESULT result = device->SetRenderTarget(0, buffer.surface); FAILED(result))
        return result;
    device->SetDepthStencilSurface(nullptr);
    return ClearToBlack(device);
}

// Takes any renderer that has these three setters. Once the sky is invalidated its textures are
// null, so calling this afterwards clears the receiver's stale pointers.
template <class Renderer>
void HandOverFadeTables(const OrvelSkyRenderer& sky, Renderer& renderer)
{
    IDirect3DBaseTexture9 *loss1, *loss2, *inscatter1, *inscatter2;
    sky.GetFadeTextures(&loss1, &loss2, &inscatter1, &inscatter2);
    renderer.SetFadeTextures(loss1, loss2, inscatter1, inscatter2);
    renderer.SetAltitudeTexCoord(sky.GetAltitudeTexCoord());
    renderer.SetFadeInterpolation(sky.GetInterpolation());
}

} // namespace

OrvelWeatherRenderer::OrvelWeatherRenderer(bool useBuffer, bool gammaPass, int bufferWidth, int bufferHeight,
                                           bool makeSky, bool makeClouds, bool make2DClouds, bool makePrecipitation,
                                           bool colourSky)
    : m_useBuffer(useBuffer), m_gammaPass(gammaPass), m_bufferWidth(bufferWidth), m_bufferHeight(bufferHeight),
      m_sky(makeSky ? new OrvelSkyRenderer(colourSky) : nullptr),
      m_clouds(makeClouds ? new OrvelCloudRenderer : nullptr),
      m_cirrus(make2DClouds ? new Orvel2DCloudRenderer : nullptr),
      m_precipitation(makePrecipitation ? new OrvelPrecipitationRenderer : nullptr),
      m_atmospherics(new OrvelAtmosphericsRenderer)
{
    // Either pointer is null here when its renderer was not asked for.
    AddChild(m_sky.get());
    AddChild(m_clouds.get());
    ShareSkyInterfaces();
}

OrvelWeatherRenderer::~OrvelWeatherRenderer()
{
    DeleteDeviceObjects();
}

HRESULT OrvelWeatherRenderer::SetDevice(IDirect3DDevice9* device)
{
    // Only stores the device; the resources are made in RestoreDeviceObjects.
    m_device = device;
    ShareSkyInterfaces();
    return S_OK;
}

void OrvelWeatherRenderer::ShareSkyInterfaces()
{
    if (!m_sky)
        return;

    const auto share = [&](auto& clouds)
    {
        clouds.SetSkyInterface(m_sky->GetSkyInterface());
        clouds.SetFadeTableInterface(m_sky->GetFadeTableInterface());
    };
    if (m_clouds)
    {
        share(*m_clouds);
        // Gives the sky a matching overcast from the start, before the first Update.
        m_sky->SetOvercast(m_clouds->GetOvercastFactor());
    }
    if (m_cirrus)
        share(*m_cirrus);
    m_atmospherics->SetSkyInterface(m_sky->GetSkyInterface());
}

// The others do not own these textures, so this follows every call that may replace, release or rotate them.
void OrvelWeatherRenderer::ShareFadeTables()
{
    if (!m_sky)
        return;
    if (m_clouds)
        HandOverFadeTables(*m_sky, *m_clouds);
    // The 2-D clouds get no textures here; they have the table's interface from
    // ShareSkyInterfaces.
    HandOverFadeTables(*m_sky, *m_atmospherics);
}

// Data goes both ways: the clouds' overcast, base and height go to the sky, and the sky's fade
// textures go to the clouds and the atmospherics. Without clouds the overcast is set to 0.
void OrvelWeatherRenderer::ConnectSkyToClouds()
{
    if (!m_sky)
        return;

    m_sky->SetOvercast(m_clouds ? m_clouds->GetOvercastFactor() : 0);
    if (m_clouds)
    {
        const orvel::clouds::CloudInterface& cloud = *m_clouds->GetCloudInterface();
        // The clouds measure in metres and the sky in kilometres: a base at 1500 m is passed on as
        // 1.5.
        m_sky->SetOvercastBaseAndRangeKm(cloud.GetCloudBaseZ() / orvel::math::MetresPerKm,
                                         cloud.GetCloudHeight() / orvel::math::MetresPerKm);
    }
    ShareFadeTables();
}

HRESULT OrvelWeatherRenderer::RestoreDeviceObjects(IDirect3DDevice9* device)
{
    // Cleared first, so that Render stays idle if this returns early.
    m_restored = false;
    m_device = device;
    if (!m_effect)
        V_RETURN(CreateDX9Effect(device, *m_effect.Receive(), "gamma.fx", {},
                                 {{"orvel_gamma", &m_handles.gammaTechnique},
                                  {"orvel_direct", &m_handles.directTechnique},
                                  {"orvel_cloud_blend", &m_handles.blendTechnique}}));

    m_handles.exposure = m_effect->GetParameterByName(nullptr, "exposure");
    m_handles.gamma = m_effect->GetParameterByName(nullptr, "gamma");
    m_handles.hdrTexture = m_effect->GetParameterByName(nullptr, "hdrTexture");
    V_RETURN(CreateBuffers());

    const HRESULT result = RestoreRenderers();
    // Runs even when a renderer failed, because the sky may have replaced its textures by then and
    // the others would still hold the old ones.
    ConnectSkyToClouds();
    return result;
}

HRESULT OrvelWeatherRenderer::CreateBuffers()
{
    V_REPORT(m_floatBuffer.Create(m_device, m_bufferWidth, m_bufferHeight, D3DFMT_A32B32G32R32F));
    V_REPORT(m_byteBuffer.Create(m_device, m_bufferWidth, m_bufferHeight, D3DFMT_A8R8G8B8));
    const HRESULT result = m_quad.Restore(m_device);
    // The two buffers do not count here. Drawing straight to the target works without them, and
    // RenderThroughBuffer tests for them itself.
    m_restored = m_effect && SUCCEEDED(result);
    return result;
}

// Stops at the first failure, which leaves the renderers after it unrestored.
HRESULT OrvelWeatherRenderer::RestoreRenderers()
{
    if (m_sky)
        V_RETURN(m_sky->RestoreDeviceObjects(m_device));
    if (m_clouds)
        V_RETURN(m_clouds->RestoreDeviceObjects(m_device));
    if (m_cirrus)
        V_RETURN(m_cirrus->RestoreDeviceObjects(m_device));
    if (m_precipitation)
        V_RETURN(m_precipitation->RestoreDeviceObjects(m_device));

    // It needs shader model 3, and a frame is whole without it.
    m_atmospherics->RestoreDeviceObjects(m_device);
    return S_OK;
}

HRESULT OrvelWeatherRenderer::InvalidateDeviceObjects()
{
    if (m_sky)
        m_sky->InvalidateDeviceObjects();
    if (m_clouds)
        m_clouds->InvalidateDeviceObjects();
    if (m_cirrus)
        m_cirrus->InvalidateDeviceObjects();
    if (m_precipitation)
        m_precipitation->InvalidateDeviceObjects();
    m_atmospherics->InvalidateDeviceObjects();
    // Has to follow the sky's invalidation: the textures it hands over are null by now, so the
    // clouds and atmospherics let go of the released ones.
    ShareFadeTables();

    m_restored = false;
    m_quad.Invalidate();
    m_floatBuffer = {};
    m_byteBuffer = {};
    return InvalidateEffect(m_effect);
}

void OrvelWeatherRenderer::Update(float seconds)
{
    if (m_sky)
        m_sky->Update(seconds);
    // Comes after the sky's step, which may have rotated the textures, and before the clouds'
    // step, so the overcast passed on is that of their previous one.
    ConnectSkyToClouds();
    if (m_clouds)
        m_clouds->Update(seconds);
    if (m_cirrus)
        m_cirrus->Update(seconds);
    if (!m_precipitation)
        return;

    m_precipitation->Update(seconds);
    // Set anew in each Update, so an intensity given to the rain directly does not last. Without
    // clouds there is no rain.
    m_precipitation->SetIntensity(m_clouds ? m_clouds->GetPrecipitationAtCamera() : 0);
    if (m_sky)
        m_precipitation->SetLightColour(m_sky->GetSkyInterface()->GetSunlightColour(0.0f));
}

HRESULT OrvelWeatherRenderer::Render(bool cubeMapFace)
{
    if (!m_restored)
        return S_OK;

    // Set before any drawing, because RenderFlare and RenderSun read it later in the frame.
    if (m_sky)
        m_sky->SetSunOcclusion(m_clouds ? m_clouds->GetSunOcclusion() : 0);
    // A cube map face skips the buffer, and with it the flare, sun and planets, which are drawn
    // only on that path.
    return m_useBuffer && !cubeMapFace ? RenderThroughBuffer() : RenderSkyAndClouds(cubeMapFace);
}

// The order matters: the sky fills the target, and the two kinds of cloud are drawn on top of it.
HRESULT OrvelWeatherRenderer::RenderSkyAndClouds(bool cubeMapFace)
{
    HRESULT result = S_OK;
    if (m_sky)
        result = m_sky->Render();
    if (m_cirrus)
        result = m_cirrus->Render();
    if (m_clouds)
        result = m_clouds->Render(cubeMapFace);
    return result;
}

HRESULT OrvelWeatherRenderer::RenderThroughBuffer()
{
    if (!m_floatBuffer.surface || (m_gammaPass && !m_byteBuffer.surface))
        return S_OK;

    HRESULT result = S_OK;
    D3DSURFACE_DESC target = {};
    {
        // Holds the caller's target while the buffers are in use. The block ends before the flare
        // is drawn, so that the rest goes to that target again.
        const SavedRenderTarget saved(m_device);
        target = saved.GetDescription();
        result = BeginBuffer(m_device, m_floatBuffer);
        if (FAILED(result))
            return result;
        result = RenderSkyAndClouds(false);
        // Despite the name of the call, this goes into the byte buffer, at the buffer's size.
        // Exposure and gamma are applied here, so the later step to the screen is a plain copy.
        if (m_gammaPass && SUCCEEDED(BeginBuffer(m_device, m_byteBuffer)))
            RenderBufferToScreen(m_floatBuffer.texture, m_bufferWidth, m_bufferHeight, true, true);
    }

    // These are small and sharp, so they go onto the full-size target. The buffer's alpha then hides them behind cloud.
    if (m_sky)
    {
        // The exposure is in stops: 0 gives a factor of 1, 1 gives 2 and -1 gives a half.
        m_sky->RenderFlare(std::exp2(m_exposure));
        m_sky->RenderSun();
        m_sky->RenderPlanets();
    }

    const auto width = static_cast<int>(target.Width);
    const auto height = static_cast<int>(target.Height);
    if (m_gammaPass)
        RenderBufferToScreen(m_byteBuffer.texture, width, height, false, false);
    else
        RenderBufferToScreen(m_floatBuffer.texture, width, height, true, true);
    return result;
}

// Draws the texture over the current target, whichever that is. `blend` only chooses between
// techniques, so it plays no part when `useShader` is false.
HRESULT OrvelWeatherRenderer::RenderBufferToScreen(IDirect3DTexture9* texture, int width, int height, bool useShader,
                                                   bool blend)
{
    if (!m_restored || !texture)
        return S_OK;

    m_autoExposureFactor = m_autoExposure && m_sky ? MeasureAutoExposure() : 1;
    if (!useShader)
    {
        // Over the whole target, whatever depth or alpha the game's states would test.
        StateScope states(m_device);
        states.Set(D3DRS_ZENABLE, D3DZB_FALSE).Set(D3DRS_ALPHATESTENABLE, FALSE);
        return m_quad.Copy(width, height, texture);
    }

    const D3DXHANDLE addition = m_gammaPass ? m_handles.gammaTechnique : m_handles.directTechnique;
    m_effect->SetTechnique(blend ? m_handles.blendTechnique : addition);
    // Without the gamma pass both values are 1, a neutral factor and a neutral exponent.
    m_effect->SetFloat(m_handles.exposure, m_gammaPass ? GetExposure() : 1);
    m_effect->SetFloat(m_handles.gamma, m_gammaPass ? DisplayGamma : 1);
    m_effect->SetTexture(m_handles.hdrTexture, texture);
    const HRESULT result = m_quad.Draw(width, height, m_effect);
    // The effect would otherwise keep a reference to the buffer's texture after the draw.
    m_effect->SetTexture(m_handles.hdrTexture, nullptr);
    return result;
}

// Gives the factor that brings the luminance overhead to 1, up to the maximum. It needs a sky,
// which the caller checks.
float OrvelWeatherRenderer::MeasureAutoExposure() const
{
    // Overhead is clear sky or, by the share of the overcast, sunlight that has come down through the clouds.
    float4 overhead = m_sky->GetZenithSkyColour();
    if (m_clouds)
    {
        const orvel::clouds::CloudInterface& cloud = *m_clouds->GetCloudInterface();
        // The exponent is height in kilometres times extinction over the full sphere: 2000 m at an
        // extinction of 6.282 gives exp(-1), so about 37% comes through.
        const float transmitted =
            std::exp(-cloud.GetCloudHeight() / orvel::math::MetresPerKm * cloud.GetExtinction() / FullSphere);
        overhead = Blend(overhead, m_sky->GetLocalIrradiance() * transmitted, m_clouds->GetOvercastFactor());
    }

    const float luminance = float4::dot(overhead, LumaWeights);
    // A luminance of 0.5 gives 2, while 0.01 gives 16 and not 100. Zero takes the second branch
    // too, so nothing is divided by it.
    return luminance > 1 / MaxAutoExposure ? 1 / luminance : MaxAutoExposure;
}

HRESULT OrvelWeatherRenderer::RenderPrecipitation()
{
    // Render leaves the rain out, so the caller has to ask for it separately.
    return m_precipitation ? m_precipitation->Render() : S_OK;
}

// The second argument is ignored. The scale goes to the clouds and not to the rain renderer, so
// without clouds the call has no effect.
void OrvelWeatherRenderer::SetPrecipitation(float scale, float)
{
    if (m_clouds)
        m_clouds->SetPrecipitationScale(scale);
}
