/*
 * Combines the Direct3D 9 device interface with a control interface for inspecting and disturbing
 * the device. Calls through the first change m_state, and their refusals collect in m_complaints.
 * Calls through the second read the counts and complaints, mark the device lost or reset it, and
 * reach the faults and caps to alter them. The D3DX texture helpers get from the interface pointer
 * to this class with From.
 */
#pragma once

#include "StandIns/Direct3D9/Adapter.h"
#include "StandIns/Direct3D9/DeviceControl.h"
#include "StandIns/Direct3D9/DeviceState.h"
#include "StandIns/Direct3D9/Translation.h"

namespace standin
{

/// Keeps the state and the objects, and refuses what Direct3D refuses. The Pipeline does the drawing.
class Device final : public IDirect3DDevice9, public DeviceControl
{
public:
    // This is the starting value for the caps; a change made through GetCaps does not alter it.
    static constexpr UINT MaxTextureSize = 8192;

    /// It starts with one reference, and deletes itself with the last.
    Device(UINT width, UINT height);

    // The cast is unchecked: `device` must be non-null and really be a Device, so the texture
    // helpers test for null first.
    static Device& From(IDirect3DDevice9* device) { return static_cast<Device&>(*device); }

    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDirect3D(IDirect3D9** direct3D) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* shared) override;
    HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DVolumeTexture9** texture, HANDLE* shared) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      DWORD quality, BOOL discard, IDirect3DSurface9** surface,
                                      HANDLE* shared) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;

    // A successful call also resets the viewport and the scissor rectangle to cover the new
    // target, so set those afterwards.
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetScissorRect(RECT* rect) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE type, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD sampler, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    // This shares one slot with SetFVF: the later call decides the vertex layout.
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT SetFVF(DWORD format) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;

    HRESULT Clear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float depth,
                  DWORD stencil) override;

    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;

    // The mark shows in TestCooperativeLevel until a Reset succeeds.
    void Lose() override { m_lost = true; }
    HRESULT Reset() override;
    int CountLiveObjects() const override { return static_cast<int>(m_liveObjects.size()); }
    int CountLiveObjects(ObjectKind kind) const override;
    int CountDraws() const override { return m_draws; }
    const std::set<std::string>& GetComplaints() const override { return m_complaints; }
    Faults& GetFaults() override { return m_faults; }
    // Writes through this reference show in GetDeviceCaps and in the sizes that the texture
    // helpers allow.
    D3DCAPS9& GetCaps() override { return m_caps; }

    // Writes through this reference bypass the checks in the setters.
    DeviceState& GetState() { return m_state; }
    // The pointers own nothing, so an object must leave the set before it dies.
    std::set<const Object*>& GetLiveObjects() { return m_liveObjects; }
    Extent GetDisplaySize() const { return m_displaySize; }
    bool HasFormat(D3DFORMAT format, DWORD usage) const;

    /// Counts one creation against the faults: E_OUTOFMEMORY when it is to fail.
    HRESULT AdmitCreation(ObjectKind kind);

    /// Notes the reason and returns D3DERR_INVALIDCALL.
    HRESULT Complain(const std::string& reason);

private:
    void BindNewBuffers();
    HRESULT AdmitResource(const ResourceDesc& desc);
    HRESULT CheckDraw(UINT stride, const Translation& translation);

    // The counter is not atomic, so AddRef and Release must not run on two threads at once.
    ULONG m_references = 1;
    // Reset takes no size and makes the new buffers at this one.
    Extent m_displaySize;
    D3DCAPS9 m_caps;
    Faults m_faults;
    bool m_lost = false;
    int m_draws = 0;
    std::set<std::string> m_complaints;
    // Declared before the shared pointers below: members die in reverse order, so the set still
    // exists when those let go of their objects.
    std::set<const Object*> m_liveObjects;
    std::shared_ptr<Adapter> m_adapter;
    // These keep the device's own buffers alive while the caller has others bound.
    std::shared_ptr<Surface> m_backBuffer, m_depthBuffer;
    DeviceState m_state;
};

} // namespace standin
