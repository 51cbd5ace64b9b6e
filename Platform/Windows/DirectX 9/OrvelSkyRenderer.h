#pragma once

#include "Graph/Meta/Group.h"
#include "Platform/Windows/DirectX 9/ImageTexture.h"
#include "Platform/Windows/DirectX 9/TableTexture.h"
#include "Sky/FadeTableCallback.h"
#include "Sky/FadeTableInterface.h"
#include "Sky/SiderealSkyInterface.h"
#include "Sky/SkyInterface.h"

#include <d3dx9.h>

#include <array>
#include <map>
#include <vector>

namespace orvel::sky
{
class InterpolatedFadeTable;
}

/// Draws what is neither cloud nor rain: the colour of the sky, the sun, its flare and the planets.
/// It owns the sky model and its fade table, and keeps the table's three keyframes in textures.
///
/// A frame is Update, SetSunOcclusion, Render, and then RenderFlare, RenderSun and RenderPlanets, which add to their
/// target. All draw from the device's view and projection, and do nothing unless the renderer is restored.
/// Directions are in the model's axes, with z up. An angular size is half the width of a quad, in radians.
class ORVEL_API OrvelSkyRenderer : public orvel::sky::FadeTableCallback, public orvel::graph::meta::Group
{
public:
    using float4 = orvel::sky::float4;

    struct PlanetEntry
    {
        IDirect3DTexture9* texture = nullptr; ///< not owned; without one the planet is skipped
        float direction[3] = {1, 0, 0};       ///< of any length; with none the planet is skipped
        float angularSize = 0.1f;
        bool lit = true; ///< shaded as a sphere in the sun's light, or else a plain image
    };

    /// @param colourSky  take the colours from the keyframes in "skyfile.kvq", in place of the physical sky
    explicit OrvelSkyRenderer(bool colourSky = false);
    ~OrvelSkyRenderer() override;

    /// Needs textures of 16-bit or 32-bit floats. Without "SunFlare.dds" there is no flare.
    HRESULT RestoreDeviceObjects(IDirect3DDevice9* device);
    HRESULT InvalidateDeviceObjects();
    HRESULT DeleteDeviceObjects();

    /// Moves the sky's clock on, with or without a device.
    void Update(float seconds);

    /// Fills the target with the sky, at alpha 1, wherever the depth buffer is clear.
    /// The height of the camera is taken here, for all that follows; until then it is 400 m.
    HRESULT Render();

    /// The disc is the moon's while that is the brighter light.
    HRESULT RenderSun();

    /// Each call moves the flare's brightness, and with it its size, a little towards the share of the sun that shows
    /// times `exposure`. It stops at 1.
    HRESULT RenderFlare(float exposure);

    /// Draws in ascending number. The last one drawn gives the sky its moon.
    void RenderPlanets();
    HRESULT RenderPlanet(IDirect3DTexture9* texture, float angularSize, const float* direction, bool lit);

    /// Draws a quad with the technique and colour of the last draw. This one direction is in the drawing axes, y up.
    HRESULT RenderAngledQuad(const float4& direction, float angularSize);

    /// The share of the sun that clouds hide, 0 to 1.
    void SetSunOcclusion(float occlusion) { m_sunOcclusion = occlusion; }

    /// The image of the flare, which is not owned; null brings "SunFlare.dds" back.
    /// @param angularSize  at full brightness, 10 degrees at first; a negative one keeps the present size
    void SetSunTexture(IDirect3DTexture9* texture, float angularSize);

    /// Adds a planet, or changes only the texture of one that exists. A null texture removes the planet.
    void SetPlanet(int planet, IDirect3DTexture9* texture, float angularSize, bool lit);

    /// Adds the planet if need be. A null texture hides it and keeps its settings.
    void SetPlanetTexture(int planet, IDirect3DTexture9* texture) { m_planets[planet].texture = texture; }

    /// Does nothing for a planet that does not exist.
    void SetPlanetDirection(int planet, float x, float y, float z);
    void SetPlanetDirection(int planet, const float* xyz) { SetPlanetDirection(planet, xyz[0], xyz[1], xyz[2]); }

    /// Null when there is none.
    PlanetEntry* GetPlanet(int planet);

    /// Jumps to an hour of the day and rebuilds the tables. A colour sky ignores it.
    void SetTime(float hour);

    /// The fade table's keyframes a day; above 0.
    void SetStepsPerDay(float steps);
    void SetOvercast(float overcast) { m_sky->SetOvercast(overcast); }
    void SetOvercastBaseAndRangeKm(float baseKm, float rangeKm);

    orvel::sky::SkyInterface* GetSkyInterface() const { return m_sky; }
    orvel::sky::FadeTableInterface* GetFadeTableInterface() const;

    /// Null for a colour sky.
    orvel::sky::SiderealSkyInterface* GetSiderealSkyInterface() const { return m_siderealSky; }

    /// Both at the height of the camera.
    float4 GetZenithSkyColour() const;
    float4 GetLocalIrradiance() const { return m_sky->GetLocalIrradiance(m_cameraAltitudeKm); }
    float4 GetDirectionToLight() const { return m_sky->GetDirectionToLight(); }

    /// The two keyframes to blend: volumes, or 2-D textures when the table has one altitude. Null unless restored.
    /// They are not owned, and change places as time passes: ask again after every Update.
    void GetFadeTextures(IDirect3DBaseTexture9** loss1, IDirect3DBaseTexture9** loss2,
                         IDirect3DBaseTexture9** inscatter1, IDirect3DBaseTexture9** inscatter2) const;

    /// 0 at the first keyframe and 1 at the second.
    float GetInterpolation() const;
    float GetAltitudeTexCoord() const { return GetFadeTableInterface()->GetAltitudeTexCoord(); }

    void SetSkyTextureSize(int size) override;
    void SetFadeTextureSize(int width, int height, int altitudes) override;
    void FillFadeTexturesBlock(int altitude, int buffer, int first, int count, const float4* loss,
                               const float4* inscatter) override;
    void FillSkyTextureBlock(int altitude, int buffer, int first, int count, const float4* sky) override;
    void CycleTexturesForward() override;

private:
    using HalfTexel = std::array<short, 4>;

    struct Handles
    {
        D3DXHANDLE sky, sun, flare, planet;
        D3DXHANDLE worldViewProj, lightDir, mieRayleighRatio, hazeEccentricity, skyInterp, altitudeTexCoord, colour;
        D3DXHANDLE flareTexture, skyTexture1, skyTexture2;
    };

    struct Keyframe
    {
        orvel::dx9::TableTexture sky;
        orvel::dx9::TableTexture loss, inscatter; ///< by distance, elevation and, if there are several, altitude
    };

    HRESULT ChooseTextureFormat();
    HRESULT CreateSkyEffect();
    orvel::dx9::TableTexture CreateFadeTexture() const;

    void WriteTexels(const orvel::dx9::TableTexture& texture, int first, int count, const float4* texels);

    HRESULT RenderImage(IDirect3DTexture9* texture, const float4& direction, float angularSize);

    orvel::base::SmartPtr<orvel::graph::meta::Node> m_skyNode;
    orvel::base::SmartPtr<orvel::sky::InterpolatedFadeTable> m_fadeTable;
    orvel::sky::SkyInterface* m_sky = nullptr;
    orvel::sky::SiderealSkyInterface* m_siderealSky = nullptr;
    float m_skyInterpolation = 0;
    float m_cameraAltitudeKm = 0.4f;

    float m_sunOcclusion = 0;
    float m_flareBrightness = 0;
    float m_flareAngularSize = 0.1745328f;
    orvel::dx9::ImageTexture m_flareTexture{"SunFlare.dds"};
    std::map<int, PlanetEntry> m_planets;

    IDirect3DDevice9* m_device = nullptr;
    orvel::dx9::DeviceObject<IDirect3DVertexDeclaration9> m_declaration;
    orvel::dx9::DeviceObject<ID3DXEffect> m_effect;
    Handles m_handles = {};

    D3DFORMAT m_textureFormat = D3DFMT_UNKNOWN; ///< unknown unless restored
    int m_skySize = 0, m_fadeWidth = 0, m_fadeHeight = 0, m_altitudes = 0;
    std::array<Keyframe, 3> m_keyframes; ///< the two that are blended, and the one being filled
    std::vector<HalfTexel> m_halves;     ///< a block on its way into a 16-bit texture
};
