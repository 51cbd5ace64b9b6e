// Built from the C form of the interface, so that the methods that Brumelo never calls need no body each.
#define CINTERFACE
#include "Tests/PlugIns/WindowsHost/StandInEffect.h"

#include <d3dx9.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace
{

using Slot = void(STDMETHODCALLTYPE*)();
constexpr std::size_t SlotCount = sizeof(ID3DXEffectVtbl) / sizeof(Slot);

template <std::size_t slot>
void STDMETHODCALLTYPE Unexpected()
{
    std::fprintf(stderr,
                 "brumelo-host.exe failed: Brumelo called slot %u of ID3DXEffect, which the stand-in effect "
                 "does not offer\n",
                 static_cast<unsigned>(slot));
    std::fflush(stderr);
    ExitProcess(3); // the arguments on the stack are unknown, so there is no way back
}

struct StandInEffect
{
    ID3DXEffect face;
    LONG references;
    IDirect3DDevice9* device;
    std::string text;
};

StandInEffect* Self(ID3DXEffect* effect)
{
    return reinterpret_cast<StandInEffect*>(effect);
}

/// Whether the text holds the name as a whole word, as a declaration of it does.
bool Declares(const std::string& text, const char* name)
{
    const auto isWordCharacter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    const std::size_t length = std::strlen(name);
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
    {
        const bool startsWord = at == 0 || !isWordCharacter(text[at - 1]);
        const bool endsWord = at + length == text.size() || !isWordCharacter(text[at + length]);
        if (length && startsWord && endsWord)
            return true;
    }
    return false;
}

ULONG STDMETHODCALLTYPE AddRef(ID3DXEffect* effect)
{
    return static_cast<ULONG>(InterlockedIncrement(&Self(effect)->references));
}

ULONG STDMETHODCALLTYPE Release(ID3DXEffect* effect)
{
    StandInEffect* self = Self(effect);
    const LONG left = InterlockedDecrement(&self->references);
    if (left == 0)
    {
        IDirect3DDevice9_Release(self->device);
        delete self;
    }
    return static_cast<ULONG>(left);
}

/// Any handle that is not null will do for a name that the text declares: no value reaches the device.
D3DXHANDLE STDMETHODCALLTYPE GetParameterByName(ID3DXEffect* effect, D3DXHANDLE, const char* name)
{
    return name && Declares(Self(effect)->text, name) ? name : nullptr;
}

D3DXHANDLE STDMETHODCALLTYPE GetTechniqueByName(ID3DXEffect* effect, const char* name)
{
    return name && Declares(Self(effect)->text, name) ? name : nullptr;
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

void* MakeStandInEffect(IDirect3DDevice9* device, std::string text)
{
    IDirect3DDevice9_AddRef(device);
    return new StandInEffect{{&methods}, 1, device, std::move(text)};
}
