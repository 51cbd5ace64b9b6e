#pragma once

#include "Graph/Meta/Group.h"
#include "Platform/Windows/DirectX 9/Orvel2DCloudRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelAtmosphericsRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelCloudRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelPrecipitationRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelSkyRenderer.h"
#include "Platform/Windows/DirectX 9/RenderBuffer.h"
#include "Platform/Windows/DirectX 9/ScreenQuad.h"

/// The whole weather: owns the renderers of sky, clouds, cirrus, rain and atmospherics, tells each what it needs from
/// the others, and draws them in order.
///
/// Call SetDevice and RestoreDeviceObjects once, and then each frame Update, Render and RenderPrecipitation, onto a
/// floating-point target such as that of OrvelHDRRenderer. A renderer that could not be restored draws nothing.
class ORVEL_API OrvelWeatherRenderer : public orvel::graph::meta::Group
{
public:
    /// @param useBuffer  draw sky and clouds at the buffer's size and magnify them; without it there is no sun, flare
    /// or planet
    /// @param gammaPass  send the buffer through a second one of 8 bits, which is then copied to the target
    /// @param makeSky    clouds of either kind are drawn only under a sky
    /// @param colourSky  see OrvelSkyRenderer
    OrvelWeatherRenderer(bool useBuffer, bool gammaPass, int bufferWidth, int bufferHeight, bool makeSky,
                         bool makeClouds, bool make2DClouds, bool makePrecipitation, bool colourSky);
    ~OrvelWeatherRenderer() override;

    HRESULT SetDevice(IDirect3DDevice9* device);

    /// Stops at the first renderer that fails. Those before it still draw.
    HRESULT RestoreDeviceObjects(IDirect3DDevice9* device);
    HRESULT InvalidateDeviceObjects();
    HRESULT DeleteDeviceObjects() { return InvalidateDeviceObjects(); }

    /// A step of RestoreDeviceObjects. A buffer that cannot be made is reported, but is no failure: cube-map faces need
    /// none.
    HRESULT CreateBuffers();

    void Update(float seconds);

    /// Gives the sky the clouds' overcast, and the clouds the sky's fade tables. Update does this.
    void ConnectSkyToClouds();

    /// Draws sun, flare and planets, and sky and clouds over them, onto the current target.
    /// @param cubeMapFace  draw only sky and clouds, straight onto the target
    HRESULT Render(bool cubeMapFace = false);
    HRESULT RenderPrecipitation();

    /// Stretches a texture over the current target, and brings the automatic exposure up to date.
    /// @param blend  with the shader, let the target show by the texture's alpha; otherwise the two are added
    HRESULT RenderBufferToScreen(IDirect3DTexture9* texture, int width, int height, bool useShader, bool blend);

    /// Default 1. The flare's brightness is 2 to this power.
    void SetExposure(float exposure) { m_exposure = exposure; }

    /// The exposure times the automatic factor of the last frame: 1 over the luminance of the sky above, at most 16.
    float GetExposure() const { return m_exposure * m_autoExposureFactor; }

    /// Off at first, which keeps the factor at 1.
    void SetAutoExposure(bool automatic) { m_autoExposure = automatic; }

    /// Scales the rain that falls from the clouds; default 1. The second value has no effect.
    void SetPrecipitation(float scale, float);

    /// Null for a renderer that was not made.
    OrvelSkyRenderer* GetSkyRenderer() const { return m_sky; }
    OrvelCloudRenderer* GetCloudRenderer() const { return m_clouds; }
    Orvel2DCloudRenderer* Get2DCloudRenderer() const { return m_cirrus; }
    OrvelPrecipitationRenderer* GetPrecipitationRenderer() const { return m_precipitation; }

    /// It is kept up to date, but drawing it is left to the caller: see OrvelHDRRenderer::ApplyAtmospherics.
    OrvelAtmosphericsRenderer* GetAtmosphericsRenderer() const { return m_atmospherics; }

private:
    struct Handles
    {
        D3DXHANDLE gammaTechnique, directTechnique, blendTechnique;
        D3DXHANDLE exposure, gamma, hdrTexture;
    };

    void ShareSkyInterfaces();
    void ShareFadeTables();
    HRESULT RestoreRenderers();
    HRESULT RenderSkyAndClouds(bool cubeMapFace);
    HRESULT RenderThroughBuffer();
    float MeasureAutoExposure() const;

    bool m_useBuffer;
    bool m_gammaPass;
    int m_bufferWidth;
    int m_bufferHeight;

    float m_exposure = 1;
    bool m_autoExposure = false;
    float m_autoExposureFactor = 1;

    orvel::base::SmartPtr<OrvelSkyRenderer> m_sky;
    orvel::base::SmartPtr<OrvelCloudRenderer> m_clouds;
    orvel::base::SmartPtr<Orvel2DCloudRenderer> m_cirrus;
    orvel::base::SmartPtr<OrvelPrecipitationRenderer> m_precipitation;
    orvel::base::SmartPtr<OrvelAtmosphericsRenderer> m_atmospherics;

    bool m_restored = false; ///< the effect and the quad exist
    IDirect3DDevice9* m_device = nullptr;
    orvel::dx9::DeviceObject<ID3DXEffect> m_effect;
    Handles m_handles = {};
    orvel::dx9::ScreenQuad m_quad;
    orvel::dx9::RenderBuffer m_floatBuffer;
    orvel::dx9::RenderBuffer m_byteBuffer;
};
