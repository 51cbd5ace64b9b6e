/*
 * Collects a frame in a floating-point texture and tone-maps it onto the target that was bound
 * before. StartRender saves that target and binds the scene target, ApplyAtmospherics moves on to
 * a second one, and FinishRender brings the saved target back and draws m_source over it. m_source
 * follows the switch, so the frame is read from whichever target was drawn into last. A filled
 * m_savedTarget marks an open frame, without which the later two steps do nothing.
 */
#include "Platform/Windows/DirectX 9/OrvelHDRRenderer.h"

#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "Platform/Windows/DirectX 9/EffectPass.h"
#include "Platform/Windows/DirectX 9/VReturn.h"

using namespace orvel::dx9;

namespace
{

// Keeps values above 1 until the tone mapping. It takes 16 bytes a pixel, so the two targets at
// 1920 x 1080 need about 66 MB.
constexpr D3DFORMAT TargetFormat = D3DFMT_A32B32G32R32F;
constexpr float Exposure = 1;

} // namespace

OrvelHDRRenderer::~OrvelHDRRenderer()
{
    DeleteDeviceObjects();
}

HRESULT OrvelHDRRenderer::RestoreDeviceObjects(IDirect3DDevice9* device)
{
    // Stays false until the last step succeeds, so a failure on the way leaves a renderer that
    // skips its frames.
    m_restored = false;
    m_device = device;
    if (!m_effect)
        V_RETURN(CreateDX9Effect(device, *m_effect.Receive(), "gamma.fx", {{"BLUR_SIZE", "9"}},
                                 {{"orvel_tonemap", &m_handles.tonemap}}));

    m_handles.exposure = m_effect->GetParameterByName(nullptr, "exposure");
    m_handles.gamma = m_effect->GetParameterByName(nullptr, "gamma");
    m_handles.hdrTexture = m_effect->GetParameterByName(nullptr, "hdrTexture");

    return V_REPORT(CreateBuffers());
}

HRESULT OrvelHDRRenderer::CreateBuffers()
{
    m_restored = false;
    // Points into a target that is about to be replaced.
    m_source = nullptr;
    V_RETURN(CanUseTextureFormat(m_device, TargetFormat));
    V_RETURN(m_sceneTarget.Create(m_device, m_width, m_height, TargetFormat));
    V_RETURN(m_atmosphericsTarget.Create(m_device, m_width, m_height, TargetFormat));
    V_RETURN(m_quad.Restore(m_device));
    // CreateBuffers can also be called on its own. Without an effect it creates the targets, but
    // the renderer still counts as not restored.
    m_restored = m_effect != nullptr;
    return S_OK;
}

IDirect3DSurface9* OrvelHDRRenderer::GetRenderTargetSurface(IDirect3DTexture9* texture)
{
    IDirect3DSurface9* surface = nullptr;
    if (texture)
        V_REPORT(texture->GetSurfaceLevel(0, &surface));
    else
        MessageBoxA(nullptr, "Trying to create RenderTarget from NULL texture!", "ERROR",
                    MB_OK | MB_SETFOREGROUND | MB_TOPMOST);
    return surface;
}

HRESULT OrvelHDRRenderer::InvalidateDeviceObjects()
{
    // Ends an open frame while the floating-point targets still exist.
    m_savedTarget.reset();
    m_restored = false;
    m_quad.Invalidate();
    m_sceneTarget = {};
    m_atmosphericsTarget = {};
    return InvalidateEffect(m_effect);
}

HRESULT OrvelHDRRenderer::StartRender()
{
    if (!m_restored)
        return S_OK;

    // Must precede SetRenderTarget, or the scene target would be saved as the one to return to.
    m_savedTarget.emplace(m_device);
    m_source = m_sceneTarget.texture;
    m_device->SetRenderTarget(0, m_sceneTarget.surface);
    m_device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    m_device->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, 0);
    m_device->SetRenderState(D3DRS_DEPTHBIAS, 0);

    // A clear that names a missing depth buffer clears nothing at all.
    ClearToBlack(m_device, m_savedTarget->GetDepthStencil() != nullptr);
    return S_OK;
}

HRESULT OrvelHDRRenderer::ApplyAtmospherics()
{
    if (!m_restored || !m_savedTarget || !m_atmospherics)
        return S_OK;

    m_atmospherics->SetInputTextures(m_sceneTarget.texture, nullptr);
    // Direct3D 9 cannot sample a texture that is also the bound target, so the scene target is
    // unbound before the pass reads it.
    m_device->SetRenderTarget(0, m_atmosphericsTarget.surface);
    m_device->SetDepthStencilSurface(m_savedTarget->GetDepthStencil());
    V_RETURN(ClearToBlack(m_device));
    // Set last, so that after a failed clear FinishRender still shows the scene.
    m_source = m_atmosphericsTarget.texture;
    return S_OK;
}

HRESULT OrvelHDRRenderer::FinishRender()
{
    if (!m_savedTarget)
        return S_OK;

    // The earlier target comes back before anything can fail.
    const D3DSURFACE_DESC target = m_savedTarget->GetDescription();
    m_savedTarget.reset();
    if (!m_restored)
        return S_OK;

    V_RETURN(ClearToBlack(m_device));

    V_RETURN(m_effect->SetTechnique(m_handles.tonemap));
    V_RETURN(m_effect->SetFloat(m_handles.exposure, Exposure));
    V_RETURN(m_effect->SetFloat(m_handles.gamma, DisplayGamma));
    V_RETURN(m_effect->SetTexture(m_handles.hdrTexture, m_source));
    return RenderBufferToCurrentTarget(static_cast<int>(target.Width), static_cast<int>(target.Height), true);
}

HRESULT OrvelHDRRenderer::RenderBufferToCurrentTarget(int width, int height, bool useEffect)
{
    if (!m_restored)
        return S_OK;

    // The quad leaves the depth buffer's contents as they are.
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE); // the picture's alpha is 0
    m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    V_RETURN(useEffect ? m_quad.Draw(width, height, m_effect) : m_quad.Copy(width, height, m_source));

    m_device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    return S_OK;
}
