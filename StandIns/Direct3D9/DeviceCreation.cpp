/*
 * Creates textures, volume textures, depth buffers and vertex declarations. The three resource
 * calls pack their arguments into a ResourceDesc and pass it to AdmitResource, which checks it
 * against the caps and formats and ends in AdmitCreation, where the faults set by a test strike.
 * Vertex declarations go to AdmitCreation directly. Each call sets the caller's pointer to null
 * before it checks anything, so a refused creation leaves null behind.
 */
#include "StandIns/Direct3D9/Device.h"
#include "StandIns/Direct3D9/DeviceTime.h"
#include "StandIns/Direct3D9/Texture.h"
#include "StandIns/Direct3D9/VolumeTexture.h"

namespace standin
{
namespace
{

/// True for the step that reaches 0.
bool CountDown(int& count)
{
    // A count of 3 gives false, false, true on three calls. At 0 the first condition stops the
    // decrement, so a spent or unset counter stays at rest.
    return count > 0 && --count == 0;
}

bool Fits(const ResourceDesc& desc, const D3DCAPS9& caps)
{
    // Anything but a volume must have a depth of exactly 1, as 1 is both the least and the most
    // allowed.
    const Extent limit = desc.kind == ObjectKind::VolumeTexture
                             ? Extent{caps.MaxVolumeExtent, caps.MaxVolumeExtent, caps.MaxVolumeExtent}
                             : Extent{caps.MaxTextureWidth, caps.MaxTextureHeight, 1};
    const auto within = [](UINT side, UINT most) { return side >= 1 && side <= most; };
    // 0 levels pass, which in Direct3D asks for the full chain.
    return within(desc.extent.width, limit.width) && within(desc.extent.height, limit.height) &&
           within(desc.extent.depth, limit.depth) && desc.levels <= desc.extent.CountLevels();
}

} // namespace

bool Device::HasFormat(D3DFORMAT format, DWORD usage) const
{
    const TexelFormat* known = TexelFormat::Find(format);
    // Depth formats need the depth usage and colour formats must not have it. The double negation
    // matters: D3DUSAGE_DEPTHSTENCIL is 2, which would not equal a bool that is true.
    return known && !m_faults.refusedFormats.count(format) && known->IsDepth() == !!(usage & D3DUSAGE_DEPTHSTENCIL);
}

HRESULT Device::AdmitCreation(ObjectKind kind)
{
    // Both counters step before either result is used; joined in one condition, the second would
    // miss a step whenever the first fires. With failingCreation 1 and a count of 2 for textures,
    // the next texture fails by the first counter and the one after it by the second.
    const bool nth = CountDown(m_faults.failingCreation);
    const bool nthOfKind = CountDown(m_faults.failingCreationOf[kind]);
    return nth || nthOfKind || m_faults.failingKinds.count(kind) ? E_OUTOFMEMORY : D3D_OK;
}

HRESULT Device::AdmitResource(const ResourceDesc& desc)
{
    // The faults come last, so a call refused for its arguments does not use up a step of the
    // countdowns.
    if (!Fits(desc, m_caps))
        return Complain("The size or the number of levels is out of range.");
    if (!HasFormat(desc.format, desc.usage))
        return Complain("The device does not have the format.");
    if (desc.pool != D3DPOOL_DEFAULT && desc.usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC))
        return Complain("Targets, depth buffers and dynamic textures belong in the default pool.");
    if (desc.usage & D3DUSAGE_AUTOGENMIPMAP && desc.levels > 1)
        return Complain("A texture with generated levels is created with 0 levels or 1.");
    // The mask leaves every usage bit except dynamic, so any other usage refuses the volume.
    if (desc.kind == ObjectKind::VolumeTexture && desc.usage & ~D3DUSAGE_DYNAMIC)
        return Complain("A volume is no target and has no generated levels.");
    return AdmitCreation(desc.kind);
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** texture, HANDLE*)
{
    const DeviceTime time;
    const ResourceDesc desc{ObjectKind::Texture, {width, height, 1}, levels, usage, format, pool};
    *texture = nullptr;
    const HRESULT result = AdmitResource(desc);
    // The shared pointer lasts only until the end of this statement. The reference that HandOut
    // adds makes the object hold itself, so it outlives the call.
    return FAILED(result) ? result : HandOut(std::make_shared<Texture>(*this, desc).get(), texture);
}

HRESULT Device::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                    D3DPOOL pool, IDirect3DVolumeTexture9** texture, HANDLE*)
{
    const DeviceTime time;
    const ResourceDesc desc{ObjectKind::VolumeTexture, {width, height, depth}, levels, usage, format, pool};
    *texture = nullptr;
    const HRESULT result = AdmitResource(desc);
    return FAILED(result) ? result : HandOut(std::make_shared<VolumeTexture>(*this, desc).get(), texture);
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                          IDirect3DSurface9** surface, HANDLE*)
{
    const DeviceTime time;
    // A depth buffer is a texture of one level, whose surface goes to the caller. The kind Surface
    // makes the faults count it apart from textures.
    const ResourceDesc desc{ObjectKind::Surface, {width, height, 1}, 1, D3DUSAGE_DEPTHSTENCIL, format, D3DPOOL_DEFAULT};
    *surface = nullptr;
    const HRESULT result = AdmitResource(desc);
    return FAILED(result) ? result : std::make_shared<Texture>(*this, desc)->GetSurfaceLevel(0, surface);
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration)
{
    const DeviceTime time;
    *declaration = nullptr;
    const std::optional<VertexLayout> layout = VertexLayout::From(elements);
    if (!layout)
        return Complain("A vertex element is misaligned, repeated or unknown.");
    const HRESULT result = AdmitCreation(ObjectKind::VertexDeclaration);
    return FAILED(result) ? result : HandOut(std::make_shared<VertexDeclaration>(*this, *layout).get(), declaration);
}

} // namespace standin
