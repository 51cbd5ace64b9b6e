// Built from the C form of the interface, so that the methods that Brumelo never calls need no body each.
#define CINTERFACE
#include "Tests/PlugIns/WindowsHost/StandInEffect.h"

#include <d3dx9.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace
{

using Slot = void(STDMETHODCALLTYPE*)();
constexpr std::size_t SlotCount = sizeof(ID3DXEffectVtbl) / sizeof(Slot);

template <std::size_t slot>
void STDMETHODCALLTYPE Unexpected()
{
    std::fprintf(stderr, "Brumelo called slot %u of ID3DXEffect, which the stand-in effect does not offer\n",
                 static_cast<unsigned>(slot));
    std::fflush(stderr);
    ExitProcess(3); // the arguments on the stack are unknown, so there is no way back
}

struct StandInEffect
{
    ID3DXEffect face;
    LONG references;
};

ULONG STDMETHODCALLTYPE AddRef(ID3DXEffect* effect)
{
    return static_cast<ULONG>(InterlockedIncrement(&reinterpret_cast<StandInEffect*>(effect)->references));
}

ULONG STDMETHODCALLTYPE Release(ID3DXEffect* effect)
{
    auto* self = reinterpret_cast<StandInEffect*>(effect);
    const LONG left = InterlockedDecrement(&self->references);
    if (left == 0)
        delete self;
    return static_cast<ULONG>(left);
}

/// Any handle that is not null will do: no value reaches the device.
D3DXHANDLE STDMETHODCALLTYPE GetParameterByName(ID3DXEffect*, D3DXHANDLE, const char* name)
{
    return name;
}

D3DXHANDLE STDMETHODCALLTYPE GetTechniqueByName(ID3DXEffect*, const char* name)
{
    return name;
}

template <class... Arguments>
HRESULT STDMETHODCALLTYPE Accept(ID3DXEffect*, Arguments...)
{
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Begin(ID3DXEffect*, UINT* passes, DWORD)
{
    *passes = 1;
    return D3D_OK;
}

template <std::size_t... slot>
ID3DXEffectVtbl MakeTable(std::index_sequence<slot...>)
{
    const Slot slots[] = {&Unexpected<slot>...};
    ID3DXEffectVtbl table;
    static_assert(sizeof slots == sizeof table);
    std::memcpy(&table, slots, sizeof table);

    table.AddRef = AddRef;
    table.Release = Release;
    table.GetParameterByName = GetParameterByName;
    table.GetTechniqueByName = GetTechniqueByName;
    table.SetFloat = Accept<D3DXHANDLE, FLOAT>;
    table.SetFloatArray = Accept<D3DXHANDLE, const FLOAT*, UINT>;
    table.SetVector = Accept<D3DXHANDLE, const D3DXVECTOR4*>;
    table.SetMatrix = Accept<D3DXHANDLE, const D3DXMATRIX*>;
    table.SetTexture = Accept<D3DXHANDLE, IDirect3DBaseTexture9*>;
    table.SetTechnique = Accept<D3DXHANDLE>;
    table.ValidateTechnique = Accept<D3DXHANDLE>;
    table.Begin = Begin;
    table.BeginPass = Accept<UINT>;
    table.EndPass = Accept<>;
    table.End = Accept<>;
    table.OnLostDevice = Accept<>;
    return table;
}

ID3DXEffectVtbl methods = MakeTable(std::make_index_sequence<SlotCount>());

} // namespace

void* MakeStandInEffect()
{
    return new StandInEffect{{&methods}, 1};
}
