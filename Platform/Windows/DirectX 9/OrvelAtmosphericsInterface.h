#pragma once

#include "Base/Export.h"

#include <d3d9.h>

/// A pass that puts the air between the viewer and a finished image.
class ORVEL_API OrvelAtmosphericsInterface
{
public:
    virtual HRESULT RestoreDeviceObjects(IDirect3DDevice9* device) = 0;
    virtual HRESULT InvalidateDeviceObjects() = 0;

    /// Draws the input image onto the current render target, which must be another.
    virtual HRESULT Render() = 0;

    /// Neither is owned. `depth` may be null.
    virtual void SetInputTextures(IDirect3DTexture9* image, IDirect3DTexture9* depth) = 0;

protected:
    ~OrvelAtmosphericsInterface() = default;
};
