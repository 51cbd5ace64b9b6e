/*
 * Keeps the parameter values of an effect and puts its passes on the device. The setters write
 * into the values found through a Directory, and nothing reaches the device until BeginPass calls
 * Apply. Begin saves the device state, BeginPass and EndPass bracket the draws of a pass, and End
 * puts back what the technique's passes touch. The saved state doubles as the sign that Begin is
 * open, so SetTechnique, BeginPass and End test it.
 */
#include "StandIns/D3DX/Effect.h"

#include "StandIns/Direct3D9/Device.h"
#include "StandIns/Direct3D9/DeviceTime.h"

#include <algorithm>
#include <utility>

namespace standin
{
namespace
{

using Parameter = EffectDesc::Parameter;

bool IsTexture(const Parameter& parameter)
{
    return parameter.shape == Parameter::Shape::Texture;
}

bool IsNumeric(const Parameter& parameter)
{
    return !IsTexture(parameter);
}

bool IsMatrix(const Parameter& parameter)
{
    return parameter.shape == Parameter::Shape::Matrix && parameter.elements == 0;
}

bool IsVector(const Parameter& parameter)
{
    return parameter.shape == Parameter::Shape::Vector && parameter.elements == 0;
}

bool IsScalar(const Parameter& parameter)
{
    return IsVector(parameter) && parameter.columns == 1;
}

bool HasProfile(const D3DCAPS9& caps, const std::string& profile)
{
    // A stage without a profile asks nothing of the device.
    if (profile.empty())
        return true;
    // The fourth character is the major version: "ps_2_a" gives 2. The minor version is not
    // compared.
    const DWORD major = profile[3] - '0';
    if (profile[0] == 'v')
        return caps.VertexShaderVersion >= D3DVS_VERSION(major, 0);

    const auto extends = [&](INT temporaries, DWORD abilities)
    { return caps.PS20Caps.NumTemps >= temporaries && (caps.PS20Caps.Caps & abilities) == abilities; };
    // Twice the highest flag, less one, sets that flag and all bits below it: 2 * 16 - 1 = 31.
    constexpr DWORD AllAbilities = 2 * D3DPS20CAPS_NOTEXINSTRUCTIONLIMIT - 1;
    return caps.PixelShaderVersion >= D3DPS_VERSION(major, 0) && (profile != "ps_2_a" || extends(22, AllAbilities)) &&
           (profile != "ps_2_b" || extends(32, D3DPS20CAPS_NOTEXINSTRUCTIONLIMIT));
}

const std::vector<Shader::Sampler>& GetSamplers(const EffectDesc::Pass& pass)
{
    // Static, because the caller gets a reference that must stay valid after the return.
    static const std::vector<Shader::Sampler> none;
    return pass.pixel.shader ? pass.pixel.shader->samplers : none;
}

} // namespace

template <class Entry>
template <class Desc>
Effect::Directory<Entry>::Directory(const std::vector<Desc>& descs)
{
    m_entries.reserve(descs.size());
    for (const Desc& desc : descs)
        m_entries.push_back({desc});
    // The maps hold addresses of entries and of their handle members, so they are filled once the
    // vector has its final size. Adding an entry later could move the others and leave the maps
    // dangling.
    for (Entry& entry : m_entries)
    {
        m_byHandle.emplace(&entry.handle, &entry);
        m_byName.emplace(entry.desc.name, &entry);
    }
}

template <class Entry>
Entry* Effect::Directory<Entry>::Find(D3DXHANDLE handle)
{
    if (!handle)
        return nullptr;
    // D3DX lets a caller pass a name in place of a handle. The address is tried first, and failing
    // that the text it points at is looked up as a name.
    if (const auto found = m_byHandle.find(handle); found != m_byHandle.end())
        return found->second;
    const auto named = m_byName.find(handle);
    return named == m_byName.end() ? nullptr : named->second;
}

// Takes the first technique until SetTechnique picks another, so the description must have at
// least one.
Effect::Effect(Device& device, const EffectDesc& desc)
    : Unknown(device, ObjectKind::Effect), m_desc(desc), m_values(desc.parameters), m_techniques(desc.techniques),
      m_technique(&desc.techniques.front())
{
    // The pointers stay good because m_values never gains or loses an entry after its
    // construction.
    for (const Value& value : m_values.GetEntries())
        if (value.desc.firstFloat)
            m_constants.push_back(&value);
}

HRESULT Effect::GetDesc(D3DXEFFECT_DESC* desc)
{
    *desc = {static_cast<UINT>(m_values.GetEntries().size()), static_cast<UINT>(m_techniques.GetEntries().size())};
    return D3D_OK;
}

D3DXHANDLE Effect::GetParameter(D3DXHANDLE parent, UINT index)
{
    const auto& values = m_values.GetEntries();
    return !parent && index < values.size() ? &values[index].handle : nullptr;
}

D3DXHANDLE Effect::GetTechnique(UINT index)
{
    const auto& techniques = m_techniques.GetEntries();
    return index < techniques.size() ? &techniques[index].handle : nullptr;
}

HRESULT Effect::GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc)
{
    const Value* value = m_values.Find(parameter);
    if (!value)
        return D3DERR_INVALIDCALL;
    *desc = {value->desc.name.c_str()};
    return D3D_OK;
}

HRESULT Effect::GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc)
{
    const Technique* found = m_techniques.Find(technique);
    if (!found)
        return D3DERR_INVALIDCALL;
    *desc = {found->desc.name.c_str(), static_cast<UINT>(found->desc.passes.size())};
    return D3D_OK;
}

D3DXHANDLE Effect::GetParameterByName(D3DXHANDLE parent, LPCSTR name)
{
    const DeviceTime time;
    // Parameters have no members here, so a search under a parent finds nothing.
    const Value* value = parent ? nullptr : m_values.Find(name);
    return value ? &value->handle : nullptr;
}

D3DXHANDLE Effect::GetTechniqueByName(LPCSTR name)
{
    const Technique* technique = m_techniques.Find(name);
    return technique ? &technique->handle : nullptr;
}

Effect::Value* Effect::FindValue(D3DXHANDLE handle, bool (*fits)(const Parameter&))
{
    const DeviceTime time;
    Value* value = m_values.Find(handle);
    if (value && fits(value->desc))
        return value;
    GetDevice().Complain(value ? "The parameter " + value->desc.name + " has another type."
                               : "The effect has no such parameter.");
    return nullptr;
}

HRESULT Effect::SetFloat(D3DXHANDLE parameter, float value)
{
    // The scalar test comes first, since SetFloatArray takes any numeric parameter.
    return FindValue(parameter, IsScalar) ? SetFloatArray(parameter, &value, 1) : D3DERR_INVALIDCALL;
}

HRESULT Effect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector)
{
    // Four floats are offered, and SetFloatArray cuts them to the parameter's size: one with two
    // columns takes x and y.
    return FindValue(parameter, IsVector) ? SetFloatArray(parameter, *vector, 4) : D3DERR_INVALIDCALL;
}

HRESULT Effect::SetFloatArray(D3DXHANDLE parameter, const float* values, UINT count)
{
    Value* value = FindValue(parameter, IsNumeric);
    if (!value)
        return D3DERR_INVALIDCALL;
    // Floats beyond the parameter's size are dropped, and a short count leaves the remaining
    // values as they were.
    std::copy_n(values, std::min<std::size_t>(count, value->floats.size()), value->floats.begin());
    return D3D_OK;
}

HRESULT Effect::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix)
{
    Value* value = FindValue(parameter, IsMatrix);
    if (!value)
        return D3DERR_INVALIDCALL;
    // Packs the rows without gaps, whereas the source has four floats to a row. With 3 columns,
    // row 2 starts at float 6.
    for (UINT row = 0; row < value->desc.rows; ++row)
        std::copy_n(matrix->m[row], value->desc.columns, &value->floats[row * value->desc.columns]);
    return D3D_OK;
}

HRESULT Effect::SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture)
{
    Value* value = FindValue(parameter, IsTexture);
    if (!value)
        return D3DERR_INVALIDCALL;
    // The new reference is taken before the old one is released. In the other order, setting the
    // same texture again could destroy it.
    if (texture)
        texture->AddRef();
    value->texture.reset(texture);
    return D3D_OK;
}

HRESULT Effect::OnLostDevice()
{
    // Direct3D 9 cannot reset a device while textures in the default pool are still referenced.
    // Those values become null and must be set again, while textures in other pools stay.
    for (Value& value : m_values.GetEntries())
        if (value.texture && Resource::From(value.texture.get())->IsInDefaultPool())
            value.texture.reset();
    return D3D_OK;
}

HRESULT Effect::SetTechnique(D3DXHANDLE technique)
{
    const Technique* found = m_techniques.Find(technique);
    if (!found)
        return GetDevice().Complain("The effect has no such technique.");
    // End restores by the passes of m_technique, so a change in between would put back the wrong
    // states.
    if (m_saved)
        return GetDevice().Complain("The technique cannot change between Begin and End.");
    m_technique = &found->desc;
    return D3D_OK;
}

HRESULT Effect::ValidateTechnique(D3DXHANDLE technique)
{
    const Technique* found = m_techniques.Find(technique);
    if (!found)
        return D3DERR_INVALIDCALL;
    const auto& passes = found->desc.passes;
    return std::all_of(passes.begin(), passes.end(), [this](const auto& pass) { return CanRun(pass); }) ? S_OK : E_FAIL;
}

bool Effect::CanRun(const EffectDesc::Pass& pass) const
{
    const D3DCAPS9& caps = GetDevice().GetCaps();
    return HasProfile(caps, pass.vertex.profile) && HasProfile(caps, pass.pixel.profile);
}

HRESULT Effect::Begin(UINT* passCount, DWORD)
{
    const DeviceTime time;
    if (m_saved)
        return GetDevice().Complain("Begin was called again before End.");
    // A copy of the whole state, from which End later picks what the passes touched.
    m_saved = GetDevice().GetState();
    if (passCount)
        *passCount = m_technique->passes.size();
    return D3D_OK;
}

HRESULT Effect::BeginPass(UINT pass)
{
    const DeviceTime time;
    if (!m_saved || m_inPass || pass >= m_technique->passes.size())
        return GetDevice().Complain("BeginPass needs Begin, no open pass and a pass that exists.");
    // Refused before the pass counts as open, so a failed BeginPass needs no EndPass.
    if (!CanRun(m_technique->passes[pass]))
        return E_FAIL;

    m_inPass = true;
    Apply(m_technique->passes[pass]);
    return D3D_OK;
}

// Writes what the pass names and leaves other states alone, so settings of an earlier pass remain
// until End unless this pass replaces them. The constants are the exception, as the whole block is
// replaced. Parameters set after this call wait for the next BeginPass.
void Effect::Apply(const EffectDesc::Pass& pass)
{
    DeviceState& state = GetDevice().GetState();
    for (const auto& [type, value] : pass.states)
        state.renderStates[type] = value;
    for (const Shader::Sampler& use : GetSamplers(pass))
    {
        const EffectDesc::Sampler& sampler = m_desc.samplers.at(use.name);
        for (const auto& [type, value] : sampler.states)
            state.samplers[use.unit].states[type] = value;
        // sampler.texture is the index of a parameter. If that parameter holds no texture, null is
        // set on the unit.
        if (sampler.texture)
            GetDevice().SetTexture(use.unit, m_values.GetEntries()[*sampler.texture].texture.get());
    }
    if (pass.vertex.shader)
        state.vertexShader = pass.vertex.shader;
    if (pass.pixel.shader)
        state.pixelShader = pass.pixel.shader;
    state.constants = PackConstants();
}

std::vector<float> Effect::PackConstants() const
{
    // Each element of an array, and each column of a matrix, starts a register of four floats.
    std::vector<float> block(m_desc.blockFloats);
    for (const Value* value : m_constants)
    {
        const Parameter& desc = value->desc;
        for (UINT i = 0; i < value->floats.size(); ++i)
        {
            // The floats lie row by row, element after element. In a 4x4 matrix, float 6 is row 1,
            // column 2 and goes to place 4 * 2 + 1 = 9. In an array of one-row, three-column
            // vectors, float 4 is element 1, column 1 and goes to place 5.
            const UINT column = i % desc.columns, row = i / desc.columns % desc.rows;
            const UINT element = i / (desc.columns * desc.rows);
            const UINT place =
                desc.shape == Shape::Matrix ? 4 * (element * desc.columns + column) + row : 4 * element + column;
            // firstFloat is set for everything in m_constants, which the constructor saw to. A
            // place outside the block throws.
            block.at(*desc.firstFloat + place) = value->floats[i];
        }
    }
    return block;
}

// Closes the pass but leaves its states on the device until End.
HRESULT Effect::EndPass()
{
    if (!m_inPass)
        return GetDevice().Complain("EndPass was called with no open pass.");
    m_inPass = false;
    return D3D_OK;
}

HRESULT Effect::End()
{
    const DeviceTime time;
    // End without Begin does nothing and still succeeds.
    if (!m_saved)
        return D3D_OK;
    // Covers all passes of the technique, including those that were not begun. States that no pass
    // names keep what the caller set since Begin.
    for (const EffectDesc::Pass& pass : m_technique->passes)
        Restore(pass);
    GetDevice().GetState().constants = m_saved->constants;
    // Dropped last, because Restore and the line above read from it.
    m_saved.reset();
    // A pass left open is closed as well, so the effect can begin afresh despite the complaint.
    return std::exchange(m_inPass, false) ? GetDevice().Complain("End was called inside a pass.") : D3D_OK;
}

// The counterpart of Apply: whatever that writes for a pass must be put back here, or it leaks
// into later drawing. The constants are left to End, which restores them once for all passes.
void Effect::Restore(const EffectDesc::Pass& pass)
{
    DeviceState& state = GetDevice().GetState();
    for (const auto& assignment : pass.states)
        state.renderStates[assignment.first] = m_saved->renderStates[assignment.first];
    for (const Shader::Sampler& use : GetSamplers(pass))
    {
        const EffectDesc::Sampler& sampler = m_desc.samplers.at(use.name);
        DeviceState::Sampler &now = state.samplers[use.unit], &before = m_saved->samplers[use.unit];
        for (const auto& assignment : sampler.states)
            now.states[assignment.first] = before.states[assignment.first];
        if (sampler.texture)
            now.texture = before.texture;
    }
    if (pass.vertex.shader)
        state.vertexShader = m_saved->vertexShader;
    if (pass.pixel.shader)
        state.pixelShader = m_saved->pixelShader;
}

} // namespace standin
