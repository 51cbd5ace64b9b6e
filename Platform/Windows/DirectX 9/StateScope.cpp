/*
 * Changes device states and undoes the changes at the end of a scope. Each setter appends a record
 * with the value it finds to one list and then sets the new value; the destructor walks that list.
 * Setters return the scope itself, so calls can be chained.
 */
#include "Platform/Windows/DirectX 9/StateScope.h"

namespace orvel::dx9
{

StateScope::~StateScope()
{
    // Going backwards matters when a state is set twice: if it was 1 and is set to 2 and then 3,
    // the records hold 1 and 2, and undoing 2 before 1 ends at 1.
    for (auto earlier = m_earlier.rbegin(); earlier != m_earlier.rend(); ++earlier)
    {
        switch (earlier->kind)
        {
        case Kind::Render:
            m_device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(earlier->state), earlier->value);
            break;
        case Kind::Sampler:
            m_device->SetSamplerState(earlier->unit, static_cast<D3DSAMPLERSTATETYPE>(earlier->state), earlier->value);
            break;
        case Kind::Stage:
            m_device->SetTextureStageState(earlier->unit, static_cast<D3DTEXTURESTAGESTATETYPE>(earlier->state),
                                           earlier->value);
            break;
        // If no texture was bound, the record holds null, which unbinds the sampler again.
        case Kind::Texture: m_device->SetTexture(earlier->unit, earlier->texture); break;
        }
    }
}

StateScope& StateScope::Set(D3DRENDERSTATETYPE state, DWORD value)
{
    // The old value is read straight into the new record. The reference is good only until the
    // next record is added, which may move the list.
    Earlier& earlier = m_earlier.emplace_back(Earlier{Kind::Render, 0, state, 0, {}});
    m_device->GetRenderState(state, &earlier.value);
    m_device->SetRenderState(state, value);
    return *this;
}

StateScope& StateScope::SetSampler(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value)
{
    Earlier& earlier = m_earlier.emplace_back(Earlier{Kind::Sampler, sampler, state, 0, {}});
    m_device->GetSamplerState(sampler, state, &earlier.value);
    m_device->SetSamplerState(sampler, state, value);
    return *this;
}

StateScope& StateScope::SetStage(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value)
{
    Earlier& earlier = m_earlier.emplace_back(Earlier{Kind::Stage, stage, state, 0, {}});
    m_device->GetTextureStageState(stage, state, &earlier.value);
    m_device->SetTextureStageState(stage, state, value);
    return *this;
}

StateScope& StateScope::SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture)
{
    Earlier& earlier = m_earlier.emplace_back(Earlier{Kind::Texture, sampler, 0, 0, {}});
    m_device->GetTexture(sampler, earlier.texture.Receive());
    m_device->SetTexture(sampler, texture);
    return *this;
}

} // namespace orvel::dx9
