#pragma once

#include "Base/Export.h"
#include "Platform/Windows/DirectX 9/DeviceObject.h"

#include <d3d9.h>

#include <vector>

namespace orvel::dx9
{

/// Sets states of the device for as long as it lives, then gives each the value that it had before, the last set
/// first. For draws that no effect pass sets up, and for what a renderer sets beside its effect.
class ORVEL_API StateScope
{
public:
    explicit StateScope(IDirect3DDevice9* device) : m_device(device) {}
    StateScope(const StateScope&) = delete;
    StateScope& operator=(const StateScope&) = delete;
    ~StateScope();

    StateScope& Set(D3DRENDERSTATETYPE state, DWORD value);
    StateScope& SetSampler(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value);
    StateScope& SetStage(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value);

    /// Holds a reference to the texture that was bound until it binds it again.
    StateScope& SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture);

private:
    enum class Kind
    {
        Render,
        Sampler,
        Stage,
        Texture
    };

    struct Earlier
    {
        Kind kind;
        DWORD unit;  ///< sampler or stage
        DWORD state; ///< the type of the state
        DWORD value;
        DeviceObject<IDirect3DBaseTexture9> texture;
    };

    IDirect3DDevice9* m_device;
    std::vector<Earlier> m_earlier;
};

} // namespace orvel::dx9
