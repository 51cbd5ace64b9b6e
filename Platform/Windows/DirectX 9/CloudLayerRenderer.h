#pragma once

#include "Base/SmartPtr.h"
#include "Clouds/CloudInterface.h"
#include "Clouds/CloudKeyframer.h"
#include "Clouds/CloudRenderCallback.h"
#include "Graph/Meta/Group.h"
#include "Math/Units.h"
#include "Math/Vector3.h"
#include "Platform/Windows/DirectX 9/Camera.h"
#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "Platform/Windows/DirectX 9/DeviceObject.h"
#include "Platform/Windows/DirectX 9/StateScope.h"
#include "Platform/Windows/DirectX 9/TableTexture.h"
#include "Platform/Windows/DirectX 9/TriangleStrip.h"
#include "Sky/FadeTableInterface.h"
#include "Sky/SkyInterface.h"

#include <d3dx9.h>

#include <array>
#include <initializer_list>
#include <optional>
#include <utility>

namespace orvel::dx9
{

/// What the volumetric clouds and the cirrus have in common: a keyframer that steps a cloud through the day, and an
/// effect that blends two of its textures, roughens them with noise and lays them over the sky.
class ORVEL_API CloudLayerRenderer : public clouds::CloudRenderCallback, public graph::meta::Group
{
public:
    /// The sky gives the time of day and the light, and the fade table what the air does to the view. Neither is
    /// owned. Without a sky nothing moves and nothing is drawn.
    void SetSkyInterface(sky::SkyInterface* sky);
    void SetFadeTableInterface(sky::FadeTableInterface* fadeTable) { m_fadeTable = fadeTable; }

    /// From 0 (clear) to 1 (overcast); default 0.5. It shows one to two keyframes later.
    void SetCloudiness(float cloudiness) { m_keyframer->SetCloudiness(cloudiness); }

    /// @param speed           metres a second; default 0
    /// @param headingDegrees  where the clouds go, clockwise from north
    void SetWind(float speed, float headingDegrees);

    /// Keyframes an hour, at least 1; default 2.
    void SetStepsPerHour(unsigned steps);

    clouds::CloudInterface* GetCloudInterface() const { return m_cloud; }
    clouds::CloudKeyframer* GetCloudKeyframer() const { return m_keyframer; }

    /// The textures are A8R8G8B8, and either all three exist or none. Without a device, or with a size of 0, the
    /// first call does nothing. A block is dropped when its texture is missing or cannot be locked.
    void SetCloudTextureSize(unsigned width, unsigned length, unsigned height) override;
    void FillCloudTextureBlock(int texture, unsigned first, unsigned count, const void* texels) override;
    void CycleTexturesForward() override;

protected:
    /// The fractal noise to generate when there is no file of it.
    struct NoiseSettings
    {
        unsigned size; ///< texels along each side
        unsigned frequency;
        unsigned octaves;
        float persistence;
    };

    /// The parameters that both effects have.
    struct LayerParameters
    {
        D3DXHANDLE worldViewProj, eyePosition, lightDir, lightResponse, sunlightColour, fractalScale, interp;
        D3DXHANDLE mieRayleighRatio, hazeEccentricity, cloudEccentricity;
        D3DXHANDLE cloudDensity1, cloudDensity2, noiseTexture;
    };

    /// @param cloud  the derived class keeps it alive
    CloudLayerRenderer(clouds::CloudInterface* cloud, bool make2DTextures);

    HRESULT CreateNoiseTexture(IDirect3DDevice9* device, const NoiseSettings& settings);
    /// @param techniques  those that the derived class draws with, as the loader takes them
    HRESULT CreateLayerEffect(IDirect3DDevice9* device, const char* fileName,
                              std::initializer_list<DrawnTechnique> techniques);
    D3DXHANDLE FindParameter(const char* name) const { return m_effect->GetParameterByName(nullptr, name); }

    /// The last step of a restore: the keyframer sizes and fills the cloud textures.
    HRESULT ConnectKeyframer(IDirect3DDevice9* device);

    /// @return the effect's answer to the loss of the device
    HRESULT InvalidateLayer();

    bool IsRestored() const { return m_sky && m_keyframes[0].texture.Get(); }

    /// Moves the keyframer to the sky's time of day. The layer must be restored.
    void FollowSky();

    /// The device's camera, with the far plane moved out beyond the clouds.
    Camera GetCamera(float maxCloudDistance) const;

    /// Tells a geometry helper what the camera sees, how far the wind has carried the clouds, and how far the keyframer
    /// has brought the wind's offset back by whole boxes since the last time.
    /// @param keepNoise  the noise does not turn with the view
    template <class Geometry>
    void AimGeometry(Geometry& geometry, const Camera& camera, bool keepNoise)
    {
        const auto [east, north] = std::exchange(m_offsetBroughtBack, {});
        geometry.ExpectOffsetBroughtBack({static_cast<float>(east), 0, static_cast<float>(north)});
        const math::Vector3& wind = m_cloud->GetWindOffset();
        geometry.Update(ToVector3(camera.GetPosition()), {wind.x, wind.z, wind.y}, ToVector3(camera.GetViewDirection()),
                        ToVector3(camera.GetUpDirection()), 0, keepNoise);
        geometry.SetFrustum(camera.GetTanHalfFovX(), camera.GetTanHalfFovY());
    }

    /// Sets what both effects take alike: camera, direction to the light, scattering and the textures.
    void SetLayerParameters(const Camera& camera);

    /// Blends the strip over the target, whose alpha keeps the share of the background that still shows.
    template <class Vertex>
    HRESULT DrawLayer(const TriangleStrip<Vertex>& strip, D3DXHANDLE technique)
    {
        StateScope states(m_device);
        BeginLayer(states, technique);
        return strip.Draw(m_device, m_effect);
    }

    float GetCloudBaseKm() const { return m_cloud->GetCloudBaseZ() * math::KmPerMetre; }

    static math::Vector3 ToVector3(const sky::float4& v) { return {v.x, v.y, v.z}; }

    clouds::CloudInterface* m_cloud;
    base::SmartPtr<clouds::CloudKeyframer> m_keyframer;
    sky::SkyInterface* m_sky = nullptr;
    sky::FadeTableInterface* m_fadeTable = nullptr;

    IDirect3DDevice9* m_device = nullptr; ///< null until a restore has created all but the cloud textures
    DeviceObject<IDirect3DVertexDeclaration9> m_declaration;
    DeviceObject<ID3DXEffect> m_effect;
    LayerParameters m_layerParameters = {};

private:
    /// A state of the cloud on the device.
    struct Keyframe
    {
        TableTexture texture;
        double shapeTime = 0; ///< the days and daytime that the cloud's noise had when the texels were made
    };

    HRESULT CreateKeyframe(Keyframe& keyframe, unsigned width, unsigned length, unsigned height) const;
    void BeginLayer(StateScope& states, D3DXHANDLE technique);

    DeviceObject<IDirect3DTexture9> m_noiseTexture;
    std::array<Keyframe, 3> m_keyframes; ///< the two that are blended, and the one being filled
    HRESULT m_keyframesResult = S_OK;    ///< of the last attempt to create them

    /// The cloud's noise time, its day number plus its daytime, in days, as the keyframer counts them. Keyframes on
    /// either side of a midnight are blended through it, not through their daytimes.
    double GetShapeTime() const;

    /// Metres along x and y by which the keyframer brought the wind's offset back since the geometry was last aimed,
    /// which may be several frames ago.
    std::array<double, 2> m_offsetBroughtBack{};

    double m_shapeTime = 0;                ///< the days and daytime of the cloud's noise now
    std::optional<double> m_lostShapeTime; ///< those of the clouds which were shown when their textures went
};

} // namespace orvel::dx9
