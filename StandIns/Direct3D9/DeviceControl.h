#pragma once

#include "StandIns/Direct3D9/Image.h"

#include <d3d9.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace standin
{

enum class ObjectKind
{
    Texture,
    VolumeTexture,
    Surface, ///< one that belongs to no texture; a texture's surface counts as the texture
    VertexDeclaration,
    Effect,
    Buffer, ///< the error text of an effect
    Adapter ///< the IDirect3D9 of the device
};

/// What a test can make go wrong. Assign {} to mend everything.
struct Faults
{
    int failingCreation = 0;                     ///< the n-th creation from now fails; counts down to 0, which is none
    std::map<ObjectKind, int> failingCreationOf; ///< the same, counting one kind only
    std::set<ObjectKind> failingKinds;           ///< every creation of these fails
    std::set<D3DFORMAT> refusedFormats;          ///< these fail the format check and cannot be created
    bool failingLocks = false;
    bool failingDisplayMode = false;
};

/// The side of a device that Windows, the driver and the host own.
class DeviceControl
{
public:
    /// A lost device accepts every call and draws nothing until it is reset.
    virtual void Lose() = 0;

    /// Brings back the default state and a new back buffer and depth buffer. Fails, and leaves the device lost, while
    /// anything in the default pool is held: a render target, one of its surfaces, the back buffer or a depth buffer.
    virtual HRESULT Reset() = 0;

    /// Objects that somebody has yet to release. Being bound to the device keeps an object usable, but does not count.
    virtual int CountLiveObjects() const = 0;
    virtual int CountLiveObjects(ObjectKind kind) const = 0;

    /// Draw calls that the device has accepted.
    virtual int CountDraws() const = 0;

    /// Why calls on the device and its objects were answered with D3DERR_INVALIDCALL, as the debug runtime would say.
    virtual const std::set<std::string>& GetComplaints() const = 0;

    virtual Faults& GetFaults() = 0;

    /// Shader model 3 at first. Techniques above the versions set here do not validate; below 2.0 no effect compiles.
    virtual D3DCAPS9& GetCaps() = 0;

protected:
    ~DeviceControl() = default;
};

/// A device with an A8R8G8B8 back buffer and a D24S8 depth buffer of this size. The caller releases it.
/// Both hold zeros, so nothing passes the depth test before a Clear. Null when the size is 0 or above 8192.
IDirect3DDevice9* CreateDevice(UINT width, UINT height);

DeviceControl& Control(IDirect3DDevice9* device);

/// The render state of this name without its prefix D3DRS_, such as ALPHAFUNC, among those that a device keeps.
std::optional<D3DRENDERSTATETYPE> FindRenderState(std::string_view name);

/// The same for sampler states without D3DSAMP_, such as MAXMIPLEVEL, and texture stage states without D3DTSS_.
std::optional<D3DSAMPLERSTATETYPE> FindSamplerState(std::string_view name);
std::optional<D3DTEXTURESTAGESTATETYPE> FindStageState(std::string_view name);

/// These read any pool and usage, and the generated mip levels too. A depth buffer gives its depth in r.
Image ReadBack(IDirect3DSurface9* surface);
Image ReadBack(IDirect3DBaseTexture9* texture, UINT level = 0);

/// Seconds that this process has spent inside the devices and D3DX, for benchmarks to subtract.
double GetSecondsInDevice();

} // namespace standin
