/*
 * Reads the device's target, depth-stencil surface, viewport and scissor rectangle when made, and
 * sets them again when destroyed.
 */
#include "Platform/Windows/DirectX 9/SavedRenderTarget.h"

namespace orvel::dx9
{

SavedRenderTarget::SavedRenderTarget(IDirect3DDevice9* device) : m_device(device)
{
    device->GetRenderTarget(0, m_target.Receive());
    device->GetDepthStencilSurface(m_depthStencil.Receive());
    device->GetViewport(&m_viewport);
    device->GetScissorRect(&m_scissorRect);
}

SavedRenderTarget::~SavedRenderTarget()
{
    // Without a saved target nothing is given back, the other three included.
    if (!m_target)
        return;
    // The target comes before the viewport and scissor rectangle, which binding it would
    // overwrite.
    m_device->SetRenderTarget(0, m_target);
    m_device->SetDepthStencilSurface(m_depthStencil);
    m_device->SetViewport(&m_viewport);
    m_device->SetScissorRect(&m_scissorRect);
}

D3DSURFACE_DESC SavedRenderTarget::GetDescription() const
{
    D3DSURFACE_DESC description = {};
    if (m_target)
        m_target->GetDesc(&description);
    return description;
}

} // namespace orvel::dx9
