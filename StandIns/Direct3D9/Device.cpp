/*
 * Manages a device's lifetime, its own buffers and its bookkeeping. The constructor and a
 * successful Reset both bind new buffers, so a render target is there from the start. Refused
 * calls go through Complain, which records the reason and supplies the error code.
 */
#include "StandIns/Direct3D9/Device.h"

#include "StandIns/Direct3D9/DeviceTime.h"
#include "StandIns/Direct3D9/Texture.h"

#include <algorithm>

namespace standin
{
namespace
{

D3DCAPS9 ShaderModel3Caps()
{
    D3DCAPS9 caps{};
    caps.MaxTextureWidth = caps.MaxTextureHeight = Device::MaxTextureSize;
    caps.MaxVolumeExtent = 512;
    caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps.PS20Caps.NumTemps = 32;
    caps.PS20Caps.Caps = D3DPS20CAPS_ARBITRARYSWIZZLE | D3DPS20CAPS_GRADIENTINSTRUCTIONS | D3DPS20CAPS_PREDICATION |
                         D3DPS20CAPS_NODEPENDENTREADLIMIT | D3DPS20CAPS_NOTEXINSTRUCTIONLIMIT;
    return caps;
}

} // namespace

// The buffers are bound in the body because m_state, which receives them, is initialised after
// m_adapter.
Device::Device(UINT width, UINT height)
    : m_displaySize{width, height, 1}, m_caps(ShaderModel3Caps()), m_adapter(std::make_shared<Adapter>(*this))
{
    BindNewBuffers();
}

ULONG Device::Release()
{
    if (--m_references > 0)
        return m_references;
    const DeviceTime time;
    delete this;
    // The object is gone here, so no member can be read.
    return 0;
}

HRESULT Device::TestCooperativeLevel()
{
    return m_lost ? D3DERR_DEVICENOTRESET : D3D_OK;
}

HRESULT Device::Reset()
{
    const DeviceTime time;
    // A refused reset marks the device lost even if it was not before, and a later one that
    // succeeds clears the mark.
    m_lost = std::any_of(m_liveObjects.begin(), m_liveObjects.end(),
                         [](const Object* object) { return object->IsInDefaultPool(); });
    if (m_lost)
        return Complain("Everything in the default pool must be released before a reset.");

    // Clearing must come first, since BindNewBuffers writes the new target, viewport and scissor
    // rectangle into m_state.
    m_state = {};
    BindNewBuffers();
    return D3D_OK;
}

void Device::BindNewBuffers()
{
    const auto make = [this](DWORD usage, D3DFORMAT format)
    {
        const ResourceDesc desc{ObjectKind::Surface, m_displaySize, 1, usage, format, D3DPOOL_DEFAULT};
        // The texture's local pointer ends with this statement, so the surface's share must keep
        // the texture alive.
        return std::make_shared<Texture>(*this, desc)->GetTopSurface().Share();
    };
    m_backBuffer = make(D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8);
    m_depthBuffer = make(D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8);
    SetRenderTarget(0, m_backBuffer.get());
    SetDepthStencilSurface(m_depthBuffer.get());
}

HRESULT Device::GetDirect3D(IDirect3D9** direct3D)
{
    return HandOut(m_adapter.get(), direct3D);
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps)
{
    *caps = m_caps;
    return D3D_OK;
}

int Device::CountLiveObjects(ObjectKind kind) const
{
    return static_cast<int>(std::count_if(m_liveObjects.begin(), m_liveObjects.end(),
                                          [=](const Object* object) { return object->GetKind() == kind; }));
}

HRESULT Device::Complain(const std::string& reason)
{
    // The set keeps a repeated reason once.
    m_complaints.insert(reason);
    return D3DERR_INVALIDCALL;
}

} // namespace standin
