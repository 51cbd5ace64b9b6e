#pragma once

#include "Clouds/Cloud2DGeometryHelper.h"
#include "Clouds/FastCloudNode.h"
#include "Platform/Windows/DirectX 9/CloudLayerRenderer.h"
#include "Platform/Windows/DirectX 9/ImageTexture.h"

/// Draws cirrus: one thin sheet 20 km up that curves with the earth, streaked by an image.
class ORVEL_API Orvel2DCloudRenderer : public orvel::dx9::CloudLayerRenderer
{
public:
    /// A vertex of the sheet, as "orvel_clouds_2d.fx" reads it.
    struct Vertex
    {
        float position[3]; ///< metres, y up
        float texCoords[2];
        float loss[4];
        float inscatter[4];
        float texCoordNoise[2];
        float imageCoords[2];
    };

    /// Builds the cloud model, which needs no device.
    Orvel2DCloudRenderer();
    ~Orvel2DCloudRenderer() override;

    /// Creates the device objects and builds three keyframes. After a failure the renderer draws nothing; a missing
    /// image is no failure.
    HRESULT RestoreDeviceObjects(IDirect3DDevice9* device);

    /// Releases the device objects, and forgets an outside image: hand it over again after the restore.
    HRESULT InvalidateDeviceObjects();
    HRESULT DeleteDeviceObjects() { return InvalidateDeviceObjects(); }

    /// Follows the sky's time of day, also while disabled. The step is not used.
    void Update(float seconds);

    /// Blends the layer over the current target, seen through the device's view and projection.
    HRESULT Render();

    /// Whether Render draws; default true.
    void SetEnabled(bool enabled) { m_enabled = enabled; }

    /// Streaks the layer with the red channel of an outside texture, which is not owned. Null brings "Cirrus.jpg" back.
    void SetImageTexture(IDirect3DTexture9* texture) { m_image.Borrow(texture); }

private:
    struct Parameters
    {
        D3DXHANDLE ambientColour, layerDensity, imageEffect, imageTexture;
    };

    explicit Orvel2DCloudRenderer(const orvel::base::SmartPtr<orvel::clouds::FastCloudNode>& node);

    HRESULT CreateEffect(IDirect3DDevice9* device);
    void BuildSheet(const orvel::dx9::Camera& camera);
    void SetParameters(const orvel::dx9::Camera& camera);

    bool m_enabled = true;
    orvel::base::SmartPtr<orvel::clouds::FastCloudNode> m_node;
    orvel::base::SmartPtr<orvel::clouds::Cloud2DGeometryHelper> m_geometry;
    orvel::dx9::TriangleStrip<Vertex> m_sheet;

    D3DXHANDLE m_technique = nullptr;
    Parameters m_parameters = {};
    orvel::dx9::ImageTexture m_image{"Cirrus.jpg"};
};
