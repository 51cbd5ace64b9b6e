#pragma once

#include "StandIns/D3DX/EffectDesc.h"
#include "StandIns/Direct3D9/DeviceState.h"

#include <d3dx9.h>

namespace standin
{

/// The values of a compiled effect's parameters, and the passes that put them on the device.
class Effect final : public Unknown<ID3DXEffect>
{
public:
    /// The description must outlive the effect.
    Effect(Device& device, const EffectDesc& desc);

    HRESULT GetDesc(D3DXEFFECT_DESC* desc) override;
    D3DXHANDLE GetParameter(D3DXHANDLE parent, UINT index) override;
    D3DXHANDLE GetTechnique(UINT index) override;
    HRESULT GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) override;
    HRESULT GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) override;

    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) override;
    D3DXHANDLE GetTechniqueByName(LPCSTR name) override;

    HRESULT SetFloat(D3DXHANDLE parameter, float value) override;
    HRESULT SetFloatArray(D3DXHANDLE parameter, const float* values, UINT count) override;
    HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override;
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override;
    HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override;

    HRESULT SetTechnique(D3DXHANDLE technique) override;
    HRESULT ValidateTechnique(D3DXHANDLE technique) override;

    HRESULT Begin(UINT* passCount, DWORD flags) override;
    HRESULT BeginPass(UINT pass) override;
    HRESULT EndPass() override;
    HRESULT End() override;

    HRESULT OnLostDevice() override;

private:
    using Shape = EffectDesc::Parameter::Shape;

    struct Value
    {
        const EffectDesc::Parameter& desc;
        std::vector<float> floats;
        std::unique_ptr<IDirect3DBaseTexture9, void (*)(IDirect3DBaseTexture9*)> texture; ///< holds a reference

        /// Handles point at an empty text, so that one from another effect matches no name here.
        char handle = 0;
    };

    struct Technique
    {
        const EffectDesc::Technique& desc;
        char handle = 0;
    };

    /// Null, with a complaint, unless the parameter exists and fits.
    Value* FindValue(D3DXHANDLE handle, bool (*fits)(const EffectDesc::Parameter&));
    bool CanRun(const EffectDesc::Pass& pass) const;
    std::vector<float> PackConstants() const;
    void Apply(const EffectDesc::Pass& pass);
    void Restore(const EffectDesc::Pass& pass);

    const EffectDesc& m_desc;
    std::vector<Value> m_values;
    std::vector<Technique> m_techniques;
    const EffectDesc::Technique* m_technique;
    bool m_inPass = false;              ///< between BeginPass and EndPass
    std::optional<DeviceState> m_saved; ///< between Begin and End
};

} // namespace standin
