/*
 * Begins an effect and its first pass, ends only what did begin, and keeps the first failure among
 * these calls.
 */
#include "Platform/Windows/DirectX 9/EffectPass.h"

namespace orvel::dx9
{

EffectPass::EffectPass(ID3DXEffect* effect) : m_effect(effect)
{
    UINT passCount = 0;
    m_inEffect = Succeeds(effect->Begin(&passCount, 0));
    m_inPass = m_inEffect && Succeeds(effect->BeginPass(0));
}

HRESULT EffectPass::End()
{
    // Each flag is cleared as it is tested, so a second End, such as the destructor's, only
    // returns the result.
    if (std::exchange(m_inPass, false))
        Succeeds(m_effect->EndPass());
    if (std::exchange(m_inEffect, false))
        Succeeds(m_effect->End());
    return m_result;
}

bool EffectPass::Succeeds(HRESULT result)
{
    if (SUCCEEDED(m_result))
        m_result = result;
    return SUCCEEDED(result);
}

HRESULT InvalidateEffect(DeviceObject<ID3DXEffect>& effect)
{
    const HRESULT result = effect ? effect->OnLostDevice() : S_OK;
    effect.Reset();
    return result;
}

} // namespace orvel::dx9
