#pragma once

#include "Clouds/CloudGeometryHelper.h"
#include "Clouds/HumidityCallbackInterface.h"
#include "Clouds/ThunderCloudNode.h"
#include "Math/NoiseFilter.h"
#include "Platform/Windows/DirectX 9/CloudLayerRenderer.h"

#include <array>
#include <vector>

/// Bends noise along a quarter circle, which rounds the crests into billows and flattens the troughs to 0.
class ORVEL_API CircleFilter final : public orvel::math::NoiseFilter
{
public:
    float Filter(float value) override;
};

/// Leaves the humidity the same everywhere.
class ORVEL_API ExampleHumidityCallback final : public orvel::clouds::HumidityCallbackInterface
{
public:
    float GetHumidityMultiplier(float, float, float) override { return 1; }
};

/// Draws volumetric clouds as nested shells around the camera, and their lightning. It also tells how much of the sun
/// they hide and how much rain they drop. Its children are the thunder cloud and the keyframer.
class ORVEL_API OrvelCloudRenderer : public orvel::dx9::CloudLayerRenderer
{
public:
    /// A vertex of a shell, as "orvel_clouds_and_lightning.fx" reads it.
    struct Vertex
    {
        float position[3];  ///< metres, y up
        float texCoords[3]; ///< in the cloud volume, z up
        float layerFade;
        float texCoordsNoise[2];
        float lightColour[3];
    };

    /// A vertex of a strike, as "orvel_lightning.fx" reads it.
    struct LightningVertex
    {
        float position[3];  ///< metres, y up
        float texCoords[2]; ///< the brightness, and 0 or 1 for the side of a ribbon
    };

    /// Builds the cloud model, which needs no device.
    OrvelCloudRenderer();
    ~OrvelCloudRenderer() override;

    /// Creates the device objects and builds three keyframes. After a failure the renderer draws nothing.
    HRESULT RestoreDeviceObjects(IDirect3DDevice9* device);
    HRESULT InvalidateDeviceObjects();
    HRESULT DeleteDeviceObjects() { return InvalidateDeviceObjects(); }

    /// Follows the sky's time of day, and moves the lightning on by the step. Both stand still unless restored.
    void Update(float seconds);

    /// Blends the clouds over the current target, seen through the device's view and projection. It needs a fade table.
    /// @param cubeFace  leaves out the noise, whose mapping faces the main view and has a seam behind it
    HRESULT Render(bool cubeFace);

    /// Adds the strikes that are playing to the current target.
    HRESULT RenderLightning();

    /// The sky's tables of its two current keyframes, which are not owned. Hand them over before each Render.
    void SetFadeTextures(IDirect3DBaseTexture9* loss1, IDirect3DBaseTexture9* loss2, IDirect3DBaseTexture9* inscatter1,
                         IDirect3DBaseTexture9* inscatter2);
    void SetFadeInterpolation(float interpolation) { m_fadeInterpolation = interpolation; }
    void SetAltitudeTexCoord(float coordinate) { m_altitudeTexCoord = coordinate; }

    /// From 0 (no shells) to 1 (160 shells out to 320 km); default 0.75.
    void SetDetail(float detail);

    /// Multiplies the precipitation at the camera; default 1.
    void SetPrecipitationScale(float scale) { m_precipitationScale = scale; }

    /// Whether strikes grow, play and light the clouds; default false.
    void SetLightningEnabled(bool enabled);

    /// Spreads the light of grown strikes through the illumination volume, a part in each call, and fires each strike
    /// when its light is complete. Update calls it while lightning is enabled.
    HRESULT UpdateIllumination(float seconds);

    /// These three hold for the camera of the last Render.
    /// The share of the light that the clouds take on its way to the camera, 0 to 1.
    float GetSunOcclusion() const { return m_sunOcclusion; }

    /// From 0 to the precipitation scale. Rain falls only under cloud, and dies out just above the cloud base.
    float GetPrecipitationAtCamera() const;
    bool IsCameraAboveCloudBase() const { return m_cameraPosition.z > m_cloud->GetCloudBaseZ(); }

    /// How much the clouds dim the sky, 0 to 1.
    float GetOvercastFactor() const { return m_keyframer->GetOvercastFactor(); }

    /// Where the picture stands between its two cloud keyframes, 0 to 1.
    float GetInterpolation() const { return m_keyframer->GetInterpolation(); }

private:
    static constexpr unsigned MaxLightSources = 4; ///< one for each channel of the illumination volume

    struct Parameters
    {
        D3DXHANDLE skylightColour, alphaSharpness, fadeInterp, altitudeTexCoord;
        D3DXHANDLE skyLossTexture1, skyLossTexture2, skyInscatterTexture1, skyInscatterTexture2;
        D3DXHANDLE lightningMultipliers, lightningColour, illuminationOrigin, illuminationScales;
        D3DXHANDLE lightningIlluminationTexture;
    };

    /// The part of the world that the illumination volume covers, in the cloud's axes.
    struct IlluminationBox
    {
        orvel::math::Vector3 origin, size;
    };

    explicit OrvelCloudRenderer(const orvel::base::SmartPtr<orvel::clouds::ThunderCloudNode>& node);

    HRESULT CreateCloudEffect(IDirect3DDevice9* device);
    void InitializeShells();
    void BuildShells(const orvel::sky::float4& sunlight);
    void SetParameters(const orvel::dx9::Camera& camera, const orvel::sky::float4& sunlight, bool cubeFace);
    orvel::math::Vector3 GetCameraInCloud() const;
    float CalculateSunOcclusion() const;

    HRESULT RestoreLightning(IDirect3DDevice9* device);
    HRESULT CreateLightningTexture(IDirect3DDevice9* device);
    HRESULT CreateIlluminationTexture(IDirect3DDevice9* device);
    IlluminationBox GetIlluminationBox() const;
    void SetLightningParameters();
    HRESULT DrawStrike(unsigned source, const orvel::math::Vector3& eye);
    HRESULT DrawBranches(unsigned source, unsigned first, unsigned end, const orvel::math::Vector3& eye, float shift);
    void AddBranch(unsigned source, unsigned branch, const orvel::math::Vector3& eye, float shift);

    orvel::base::SmartPtr<orvel::clouds::ThunderCloudNode> m_node;
    orvel::base::SmartPtr<orvel::clouds::CloudGeometryHelper> m_geometry;
    orvel::dx9::TriangleStrip<Vertex> m_shells;
    float m_detail = 0.75f;
    float m_precipitationScale = 1;
    float m_sunOcclusion = 0;
    orvel::math::Vector3 m_cameraPosition{0, 0, 0}; ///< in the cloud's axes

    std::array<IDirect3DBaseTexture9*, 2> m_lossTextures = {}, m_inscatterTextures = {};
    float m_fadeInterpolation = 0;
    float m_altitudeTexCoord = 0;

    D3DXHANDLE m_cloudsTechnique = nullptr, m_cloudsAndLightningTechnique = nullptr;
    Parameters m_parameters = {};

    bool m_lightningEnabled = false;
    std::array<unsigned, MaxLightSources> m_illuminatedTexels = {}; ///< filled so far, for each source
    std::vector<LightningVertex> m_lightningVertices;
    orvel::dx9::DeviceObject<IDirect3DVertexDeclaration9> m_lightningDeclaration;
    orvel::dx9::DeviceObject<IDirect3DTexture9> m_lightningRamp;
    orvel::dx9::DeviceObject<IDirect3DVolumeTexture9> m_illumination;
    orvel::dx9::DeviceObject<ID3DXEffect> m_lightningEffect;
    D3DXHANDLE m_ribbonTechnique = nullptr, m_lineTechnique = nullptr, m_lightningWorldViewProj = nullptr;
};
