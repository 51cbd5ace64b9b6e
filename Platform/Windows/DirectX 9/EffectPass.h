#pragma once

#include "Base/Export.h"
#include "Platform/Windows/DirectX 9/DeviceObject.h"

#include <d3dx9.h>

namespace orvel::dx9
{

/// Keeps the one pass of the effect's current technique on the device, and then puts the device's states back.
/// Set the parameters first: the pass takes them when it begins.
class ORVEL_API EffectPass
{
public:
    explicit EffectPass(ID3DXEffect* effect);
    EffectPass(const EffectPass&) = delete;
    EffectPass& operator=(const EffectPass&) = delete;
    ~EffectPass() { End(); }

    /// Whether the pass is on the device. Draw only then.
    explicit operator bool() const { return m_inPass; }

    /// Ends the pass before the scope does.
    /// @return the first failure since the pass was begun, or S_OK
    HRESULT End();

private:
    bool Succeeds(HRESULT result);

    ID3DXEffect* m_effect;
    HRESULT m_result = S_OK;
    bool m_inEffect = false;
    bool m_inPass = false;
};

/// Draws vertices from user memory with the effect's current technique.
/// @return the first failure, or S_OK
template <class Vertex>
HRESULT DrawWithEffect(IDirect3DDevice9* device, ID3DXEffect* effect, D3DPRIMITIVETYPE type, UINT primitiveCount,
                       const Vertex* vertices)
{
    EffectPass pass(effect);
    const HRESULT drawn = pass ? device->DrawPrimitiveUP(type, primitiveCount, vertices, sizeof(Vertex)) : S_OK;
    const HRESULT ended = pass.End();
    return FAILED(drawn) ? drawn : ended;
}

/// Tells an effect that the device is lost, and releases it.
/// @return what the effect answered; S_OK when there is none
ORVEL_API HRESULT InvalidateEffect(DeviceObject<ID3DXEffect>& effect);

} // namespace orvel::dx9
