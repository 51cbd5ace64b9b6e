/*
 * Binds targets, textures, vertex layouts and state values to the device. Setters that can refuse
 * a call do so before they touch m_state, so the old binding stays in force and a complaint is
 * recorded. The state maps double as lists of what exists: an absent key is refused, not added.
 * Bound textures and surfaces are held through shares, so a binding lasts until it is replaced or
 * Reset clears the state.
 */
#include "StandIns/Direct3D9/Device.h"
#include "StandIns/Direct3D9/Texture.h"

namespace standin
{
namespace
{

constexpr char NoSuchState[] = "There is no such state.";
constexpr char NoSuchSampler[] = "There is no such sampler.";
constexpr char NoSuchStage[] = "There is no such texture stage.";

bool HasUsage(IDirect3DSurface9* surface, DWORD usage, const Device& device)
{
    const Texture& texture = static_cast<Surface*>(surface)->GetTexture();
    // The flag alone is not enough: a render target of another device has it too.
    return texture.GetDesc().usage & usage && &texture.GetDevice() == &device;
}

template <class States>
HRESULT Write(Device& device, States& states, typename States::key_type type, const typename States::mapped_type& value)
{
    // operator[] below would insert a missing key, so this test keeps the set of states fixed.
    if (!states.count(type))
        return device.Complain(NoSuchState);
    states[type] = value;
    return D3D_OK;
}

template <class States>
HRESULT Read(Device& device, const States& states, typename States::key_type type, typename States::mapped_type* value)
{
    // For an unknown state `value` stays unwritten.
    if (!states.count(type))
        return device.Complain(NoSuchState);
    *value = states.at(type);
    return D3D_OK;
}

} // namespace

HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    // With null refused here and a target bound by the constructor, SetViewport can use
    // m_state.target without a test.
    if (index != 0 || !surface)
        return Complain("There is one render target, and it cannot be null.");
    if (!HasUsage(surface, D3DUSAGE_RENDERTARGET, *this))
        return Complain("The surface is no render target of this device.");

    m_state.target = static_cast<Surface*>(surface)->Share();
    const Extent size = m_state.target->GetExtent();
    // An 800 by 600 target gives a viewport from (0, 0) to (800, 600) with depths 0 to 1, and a
    // scissor rectangle of the same area.
    m_state.viewport = {0, 0, size.width, size.height, 0, 1};
    m_state.scissorRect = {0, 0, static_cast<LONG>(size.width), static_cast<LONG>(size.height)};
    return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    // An index other than 0 hands out null, which the next line turns into D3DERR_NOTFOUND.
    HandOut(index == 0 ? m_state.target.get() : nullptr, surface);
    return *surface ? D3D_OK : D3DERR_NOTFOUND;
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    if (surface && !HasUsage(surface, D3DUSAGE_DEPTHSTENCIL, *this))
        return Complain("The surface is no depth buffer of this device.");
    // Null is allowed here, unlike for the render target, and unbinds the depth buffer.
    m_state.depthBuffer = surface ? static_cast<Surface*>(surface)->Share() : nullptr;
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** surface)
{
    HandOut(m_state.depthBuffer.get(), surface);
    return *surface ? D3D_OK : D3DERR_NOTFOUND;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport)
{
    const Extent size = m_state.target->GetExtent();
    // The sums are 64-bit because DWORDs would wrap: X = 4294967295 and Width = 2 would add up to
    // 1 and pass. On a target 800 wide, X = 700 with Width = 200 gives 900 and is refused.
    if (std::uint64_t{viewport->X} + viewport->Width > size.width ||
        std::uint64_t{viewport->Y} + viewport->Height > size.height)
        return Complain("The viewport reaches beyond the render target.");
    m_state.viewport = *viewport;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport)
{
    *viewport = m_state.viewport;
    return D3D_OK;
}

HRESULT Device::SetScissorRect(const RECT* rect)
{
    // An empty rectangle passes, and so does one that reaches past the target's far edges, unlike
    // a viewport.
    if (!rect || rect->left < 0 || rect->top < 0 || rect->left > rect->right || rect->top > rect->bottom)
        return Complain("The scissor rectangle is upside down or starts before the target.");
    m_state.scissorRect = *rect;
    return D3D_OK;
}

HRESULT Device::GetScissorRect(RECT* rect)
{
    *rect = m_state.scissorRect;
    return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix)
{
    return Write(*this, m_state.transforms, type, *matrix);
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix)
{
    return Read(*this, m_state.transforms, type, matrix);
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE type, DWORD value)
{
    return Write(*this, m_state.renderStates, type, value);
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE type, DWORD* value)
{
    return Read(*this, m_state.renderStates, type, value);
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    // The index is tested before it reaches the array; after that the sampler's own map decides
    // whether the state exists.
    return sampler < SamplerCount ? Write(*this, m_state.samplers[sampler].states, type, value)
                                  : Complain(NoSuchSampler);
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    return sampler < SamplerCount ? Read(*this, m_state.samplers[sampler].states, type, value)
                                  : Complain(NoSuchSampler);
}

HRESULT Device::SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture)
{
    Resource* resource = Resource::From(texture);
    if (sampler >= SamplerCount)
        return Complain(NoSuchSampler);
    if (resource && &resource->GetDevice() != this)
        return Complain("The texture belongs to another device.");
    // Null empties the sampler.
    m_state.samplers[sampler].texture = resource ? resource->Share(resource) : nullptr;
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD sampler, IDirect3DBaseTexture9** texture)
{
    if (sampler >= SamplerCount)
        return Complain(NoSuchSampler);
    // The cast crosses from the stored type to the interface, and an empty sampler gives null.
    return HandOut(dynamic_cast<IDirect3DBaseTexture9*>(m_state.samplers[sampler].texture.get()), texture);
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    return stage < StageCount ? Write(*this, m_state.stages[stage], type, value) : Complain(NoSuchStage);
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    return stage < StageCount ? Read(*this, m_state.stages[stage], type, value) : Complain(NoSuchStage);
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    // The layout is what is held, so the declaration itself need not outlive its binding.
    m_state.vertexLayout = declaration ? static_cast<VertexDeclaration*>(declaration)->ShareLayout() : nullptr;
    return D3D_OK;
}

HRESULT Device::SetFVF(DWORD format)
{
    if (format != D3DFVF_XYZ)
        return Complain("The only fixed vertex format is XYZ.");
    // XYZ is three floats at offset 0 of stream 0, 12 bytes in all, and D3DDECL_END closes the
    // list.
    const D3DVERTEXELEMENT9 position[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                          D3DDECL_END()};
    // The result of From is dereferenced untested, which relies on it accepting this constant
    // list.
    m_state.vertexLayout = std::make_shared<VertexLayout>(*VertexLayout::From(position));
    return D3D_OK;
}

// Whatever the argument, this unbinds the shader.
HRESULT Device::SetVertexShader(IDirect3DVertexShader9*)
{
    m_state.vertexShader = nullptr;
    return D3D_OK;
}

HRESULT Device::SetPixelShader(IDirect3DPixelShader9*)
{
    m_state.pixelShader = nullptr;
    return D3D_OK;
}

} // namespace standin
