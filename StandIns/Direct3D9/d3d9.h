/// The interfaces of Direct3D 9 that Brumelo and its host use, for Linux. DeviceControl.h makes a device.
#pragma once

#include <d3d9types.h>

/// Only ever null pointers: locks and clears cover a whole level or viewport, and only effects have shaders.
struct D3DBOX;
struct D3DRECT;
struct IDirect3DVertexShader9;
struct IDirect3DPixelShader9;

// Reference counting without QueryInterface, so a caller must already know which interface it
// holds. A pointer received through an out parameter of a Create or Get method carries a reference
// that the caller has to release.
struct IUnknown
{
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Protected, so that deleting through an IUnknown pointer does not compile. Objects are let go
    // with Release.
    ~IUnknown() = default;
};

// Has no methods of its own: it is made by CreateVertexDeclaration and only passed back to
// SetVertexDeclaration.
struct IDirect3DVertexDeclaration9 : IUnknown
{
};

// Offers no lock. The texels of a texture's level are reached through LockRect of the texture
// instead.
struct IDirect3DSurface9 : IUnknown
{
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
};

// What SetTexture and GetTexture deal in. GetType tells a flat texture from a volume, which has to
// be known before casting down.
struct IDirect3DBaseTexture9 : IUnknown
{
    virtual D3DRESOURCETYPE GetType() = 0;
    virtual DWORD GetLevelCount() = 0;
    virtual void GenerateMipSubLevels() = 0;
};

struct IDirect3DTexture9 : IDirect3DBaseTexture9
{
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
    // Rows start Pitch bytes apart, so step by the pitch and not by the width. Each lock is paired
    // with an UnlockRect of the same level.
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;
};

struct IDirect3DVolumeTexture9 : IDirect3DBaseTexture9
{
    virtual HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) = 0;
    // Texel (x, y, z) lies at z * SlicePitch + y * RowPitch + x * texel size. With pitches of 64
    // and 16 and texels of 4 bytes, (1, 2, 3) is at 192 + 32 + 4 = 228.
    virtual HRESULT LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) = 0;
    virtual HRESULT UnlockBox(UINT level) = 0;
};

struct IDirect3D9 : IUnknown
{
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT format) = 0;
};

struct IDirect3DDevice9 : IUnknown
{
    // Lets a caller ask whether the device is lost. Losing and resetting it are not part of this
    // interface: the host does both through Control.
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT GetDirect3D(IDirect3D9** direct3D) = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;

    // Objects in the default pool have to be released before the device is reset, or the reset
    // fails.
    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** texture, HANDLE* shared) = 0;
    virtual HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                        D3DPOOL pool, IDirect3DVolumeTexture9** texture, HANDLE* shared) = 0;
    virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                              IDirect3DSurface9** surface, HANDLE* shared) = 0;
    // The elements carry no count. The list ends with an element whose stream is 0xFF, as
    // D3DDECL_END gives it.
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration) = 0;

    virtual HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) = 0;
    virtual HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) = 0;
    // The device keeps the bound surface alive, so the caller may release its own reference
    // straight after, as Host::BindDepthBuffer does.
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT SetScissorRect(const RECT* rect) = 0;
    virtual HRESULT GetScissorRect(RECT* rect) = 0;
    // The matrix has to be copied during the call, because Host::ApplyCamera passes locals that
    // are gone once it returns.
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE type, DWORD* value) = 0;
    // A state that is a float travels as its bits: a MIPMAPLODBIAS of -1 is passed as 0xBF800000,
    // and Translation.cpp copies those bits back into a float.
    virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT GetTexture(DWORD sampler, IDirect3DBaseTexture9** texture) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
    virtual HRESULT SetFVF(DWORD format) = 0;
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;

    /// Fails, and clears nothing, when the flags name a depth or stencil buffer that is not bound.
    virtual HRESULT Clear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float depth,
                          DWORD stencil) = 0;

    /// Fails when the depth test is on and the bound depth buffer is smaller than the target.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) = 0;
};
