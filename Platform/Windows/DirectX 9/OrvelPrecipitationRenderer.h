#pragma once

#include "Graph/Meta/Group.h"
#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "Platform/Windows/DirectX 9/ImageTexture.h"
#include "Sky/float4.h"

/// Draws rain as streaks that run down a double cone around the camera, added to the current render target.
class ORVEL_API OrvelPrecipitationRenderer : public orvel::graph::meta::Group
{
public:
    struct Vertex
    {
        float x, y, z; ///< metres from the camera, y up
        float u, v;    ///< around the cone and along it
        float w;       ///< 1 on the ring, 0 at the tips
    };

    ~OrvelPrecipitationRenderer() override;

    /// Fails when "Rain.jpg" is needed and cannot be read; SetRainTexture can still make up for that.
    HRESULT RestoreDeviceObjects(IDirect3DDevice9* device);
    HRESULT InvalidateDeviceObjects();
    HRESULT DeleteDeviceObjects();

    void Update(float seconds);

    /// Leaves the device alone while the intensity is not above 0, or something that it needs is missing.
    HRESULT Render();

    /// From 0, the default, upwards. At 1 all streaks show.
    void SetIntensity(float intensity) { m_intensity = intensity; }
    float GetIntensity() const { return m_intensity; }

    /// The light that falls on the drops.
    void SetLightColour(const orvel::sky::float4& colour);

    /// A texture that tiles, with the streaks in its red channel. It is not owned. Null brings "Rain.jpg" back.
    HRESULT SetRainTexture(IDirect3DTexture9* texture);

    /// How far the streaks have fallen, in heights of the texture.
    float GetOffset() const { return static_cast<float>(m_offset); }

private:
    struct Handles
    {
        D3DXHANDLE technique;
        D3DXHANDLE worldViewProj, offset, intensity, lightColour;
    };

    IDirect3DDevice9* m_device = nullptr;
    orvel::dx9::DeviceObject<IDirect3DVertexDeclaration9> m_declaration;
    orvel::dx9::DeviceObject<ID3DXEffect> m_effect;
    Handles m_handles = {};
    orvel::dx9::ImageTexture m_texture{"Rain.jpg", CreateDX9Texture};

    double m_offset = 0; ///< after a day a float would be coarser than a frame's fall
    float m_intensity = 0;
    orvel::sky::float4 m_lightColour = {0, 0, 0, 1};
};
