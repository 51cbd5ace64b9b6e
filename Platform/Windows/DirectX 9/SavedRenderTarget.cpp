#include "Platform/Windows/DirectX 9/SavedRenderTarget.h"

namespace orvel::dx9
{

SavedRenderTarget::SavedRenderTarget(IDirect3DDevice9* device) : m_device(device)
{
    device->GetRenderTarget(0, m_target.Receive());
    device->GetDepthStencilSurface(m_depthStencil.Receive());
}

SavedRenderTarget::~SavedRenderTarget()
{
    if (m_target)
        m_device->SetRenderTarget(0, m_target);
    if (m_depthStencil)
        m_device->SetDepthStencilSurface(m_depthStencil);
}

D3DSURFACE_DESC SavedRenderTarget::GetDescription() const
{
    D3DSURFACE_DESC description = {};
    if (m_target)
        m_target->GetDesc(&description);
    return description;
}

} // namespace orvel::dx9
