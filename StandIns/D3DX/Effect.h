#pragma once

#include "StandIns/D3DX/EffectDesc.h"
#include "StandIns/Direct3D9/DeviceState.h"

#include <d3dx9.h>

#include <string_view>
#include <unordered_map>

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
        std::vector<float> floats = desc.initial;
        std::unique_ptr<IDirect3DBaseTexture9, void (*)(IDirect3DBaseTexture9*)> texture{
            nullptr, [](IDirect3DBaseTexture9* held) { held->Release(); }}; ///< holds a reference

        /// Handles point at an empty text, so that one from another effect matches no name here.
        char handle = 0;
    };

    struct Technique
    {
        const EffectDesc::Technique& desc;
        char handle = 0;
    };

    /// Entries by handle and by name, each found in the same time however many the effect has.
    template <class Entry>
    class Directory
    {
    public:
        template <class Desc>
        explicit Directory(const std::vector<Desc>& descs);

        /// Null for a handle or a name that is not this effect's.
        Entry* Find(D3DXHANDLE handle);

        std::vector<Entry>& GetEntries() { return m_entries; }
        const std::vector<Entry>& GetEntries() const { return m_entries; }

    private:
        std::vector<Entry> m_entries;
        std::unordered_map<D3DXHANDLE, Entry*> m_byHandle;
        std::unordered_map<std::string_view, Entry*> m_byName; ///< the first of a name
    };

    /// Null, with a complaint, unless the parameter exists and fits.
    Value* FindValue(D3DXHANDLE handle, bool (*fits)(const EffectDesc::Parameter&));
    bool CanRun(const EffectDesc::Pass& pass) const;
    std::vector<float> PackConstants() const;
    void Apply(const EffectDesc::Pass& pass);
    void Restore(const EffectDesc::Pass& pass);

    const EffectDesc& m_desc;
    Directory<Value> m_values;
    Directory<Technique> m_techniques;
    std::vector<const Value*> m_constants; ///< those that the shaders read, which have a place in the uniform block
    const EffectDesc::Technique* m_technique;
    bool m_inPass = false;              ///< between BeginPass and EndPass
    std::optional<DeviceState> m_saved; ///< between Begin and End
};

} // namespace standin
