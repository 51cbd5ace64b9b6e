#pragma once

#include "Graph/Meta/Group.h"
#include "Platform/Windows/DirectX 9/DeviceObject.h"
#include "Platform/Windows/DirectX 9/OrvelAtmosphericsInterface.h"
#include "Sky/SkyInterface.h"

#include <d3dx9.h>

/// Aerial perspective: dims each pixel of an image by the air in front of it, and adds the light of that air.
///
/// The image's alpha holds the pixel's distance as a coordinate of the fade tables. From 0.99 on a pixel counts as sky,
/// and the target keeps what it has there.
class ORVEL_API OrvelAtmosphericsRenderer : public OrvelAtmosphericsInterface, public orvel::graph::meta::Group
{
public:
    ~OrvelAtmosphericsRenderer() override;

    HRESULT RestoreDeviceObjects(IDirect3DDevice9* device) override;

    /// Also forgets the input image, which a reset destroys.
    HRESULT InvalidateDeviceObjects() override;
    HRESULT DeleteDeviceObjects() { return InvalidateDeviceObjects(); }

    /// Draws nothing unless it is restored and has its image and fade textures.
    HRESULT Render() override;

    /// The depth texture is not used.
    void SetInputTextures(IDirect3DTexture9* image, IDirect3DTexture9* depth) override;

    /// Not owned. Without a sky the light stays as it was last drawn.
    void SetSkyInterface(orvel::sky::SkyInterface* sky) { m_sky = sky; }

    /// What OrvelSkyRenderer gives for this frame. The textures are not owned.
    void SetFadeTextures(IDirect3DBaseTexture9* loss1, IDirect3DBaseTexture9* loss2, IDirect3DBaseTexture9* inscatter1,
                         IDirect3DBaseTexture9* inscatter2);
    void SetAltitudeTexCoord(float coordinate) { m_altitudeTexCoord = coordinate; }
    void SetFadeInterpolation(float interpolation) { m_fadeInterpolation = interpolation; }

private:
    struct Handles
    {
        D3DXHANDLE technique;
        D3DXHANDLE invViewProj, altitudeTexCoord, lightDir, mieRayleighRatio, hazeEccentricity, fadeInterp;
        D3DXHANDLE imageTexture, lossTexture1, lossTexture2, inscatterTexture1, inscatterTexture2;
    };

    bool CanDraw() const;
    void SetParameters();

    IDirect3DDevice9* m_device = nullptr;
    orvel::dx9::DeviceObject<IDirect3DVertexDeclaration9> m_declaration;
    orvel::dx9::DeviceObject<ID3DXEffect> m_effect;
    Handles m_handles = {};

    orvel::sky::SkyInterface* m_sky = nullptr;
    IDirect3DTexture9* m_image = nullptr;
    IDirect3DBaseTexture9* m_loss1 = nullptr;
    IDirect3DBaseTexture9* m_loss2 = nullptr;
    IDirect3DBaseTexture9* m_inscatter1 = nullptr;
    IDirect3DBaseTexture9* m_inscatter2 = nullptr;
    float m_altitudeTexCoord = 0;
    float m_fadeInterpolation = 0;
};
