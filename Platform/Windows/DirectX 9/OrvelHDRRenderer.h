#pragma once

#include "Base/Referenced.h"
#include "Platform/Windows/DirectX 9/OrvelAtmosphericsInterface.h"
#include "Platform/Windows/DirectX 9/RenderBuffer.h"
#include "Platform/Windows/DirectX 9/SavedRenderTarget.h"
#include "Platform/Windows/DirectX 9/ScreenQuad.h"

#include <optional>

/// Gives a frame a floating-point target, and in the end tone-maps that onto the target which was bound before.
/// The tone curve is a power of 1 / 2.2, at an exposure of 1.
///
/// A frame is StartRender, drawing, ApplyAtmospherics, more drawing and FinishRender. Unless the renderer is restored,
/// all three do nothing.
class ORVEL_API OrvelHDRRenderer : public orvel::base::Referenced
{
public:
    /// The size of the floating-point target, in pixels.
    OrvelHDRRenderer(int width, int height) : m_width(width), m_height(height) {}
    ~OrvelHDRRenderer() override;

    HRESULT RestoreDeviceObjects(IDirect3DDevice9* device);
    HRESULT InvalidateDeviceObjects();
    HRESULT DeleteDeviceObjects() { return InvalidateDeviceObjects(); }
    bool IsRestored() const { return m_restored; }

    /// Not owned; none at first.
    void SetAtmospherics(OrvelAtmosphericsInterface* atmospherics) { m_atmospherics = atmospherics; }

    /// Binds the floating-point target, and clears it and the depth buffer.
    HRESULT StartRender();

    /// Hands what has been drawn to the atmospherics pass, and binds a second, black target. The caller then draws the
    /// pass. Without a pass nothing happens.
    HRESULT ApplyAtmospherics();

    /// Overwrites the earlier target, with alpha 0. That target is bound again even when this fails.
    /// Leaves the depth test (less or equal), depth writes and the alpha test on.
    HRESULT FinishRender();

    /// The last step of RestoreDeviceObjects.
    HRESULT CreateBuffers();

    /// The last step of FinishRender. Without the effect the frame is copied as it is.
    HRESULT RenderBufferToCurrentTarget(int width, int height, bool useEffect);

    /// Level 0, which the caller releases. A null texture gives a message box and no surface.
    static IDirect3DSurface9* GetRenderTargetSurface(IDirect3DTexture9* texture);

private:
    struct Handles
    {
        D3DXHANDLE tonemap;
        D3DXHANDLE exposure, gamma, hdrTexture;
    };

    int m_width;
    int m_height;
    OrvelAtmosphericsInterface* m_atmospherics = nullptr;

    bool m_restored = false;
    IDirect3DDevice9* m_device = nullptr;
    orvel::dx9::DeviceObject<ID3DXEffect> m_effect;
    Handles m_handles = {};
    orvel::dx9::ScreenQuad m_quad;
    orvel::dx9::RenderBuffer m_sceneTarget;
    orvel::dx9::RenderBuffer m_atmosphericsTarget;

    std::optional<orvel::dx9::SavedRenderTarget> m_savedTarget; ///< from StartRender to FinishRender
    IDirect3DTexture9* m_source = nullptr;                      ///< the target that is being drawn into
};
