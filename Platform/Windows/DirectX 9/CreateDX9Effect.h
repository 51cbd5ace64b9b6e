/// Loads effects and textures from files or from the library's resources, and asks the device what it can do.
/// The settings are process-wide and unlocked: call from one thread.
#pragma once

#include "Base/Export.h"

#include <d3dx9.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

/// Preprocessor names and their values.
using EffectDefines = std::map<std::string, std::string>;

/// True goes straight to the resources. The default, false, tries a file first.
ORVEL_API void SetLoadFromResources(bool fromResources);

/// The folders of the files. Until one is set, its files are looked for in the working directory, with a warning.
ORVEL_API void SetShaderPath(const char* path);
ORVEL_API void SetTexturePath(const char* path);

/// The file name of the loaded module that holds the resources.
ORVEL_API void SetResourceModuleName(const char* name);

/// How a renderer finds a technique that it draws with.
enum class TechniqueLookup
{
    ByName,
    OrModel2Twin ///< as GetDX9Technique does: the twin named `name` + "_sm2" where the device cannot run it
};

/// A technique that a renderer draws with, and the handle that is set to it.
struct DrawnTechnique
{
    const char* name;
    D3DXHANDLE* handle;
    TechniqueLookup lookup = TechniqueLookup::ByName;
};

/// Compiles an effect from its file or, when that fails, from the resource of that name with the same defines.
/// An effect that is passed in is released first.
/// A file's effect is not used when it lacks a technique of the resource, or has fewer passes in one: a caller that
/// does not say what it draws may draw any of them, and a renderer draws nothing, without a word, where one is missing.
/// Parameters may be missing: their handles are null, and setting them fails.
ORVEL_API HRESULT CreateDX9Effect(IDirect3DDevice9* device, ID3DXEffect*& effect, const char* fileName,
                                  const EffectDefines& defines = {});

/// The same, but a file's effect is measured only by the techniques that the caller draws with: it is not used when it
/// lacks one that the resource has, or has fewer passes in one than the resource's technique of that name. One that is
/// found with its twin must also be there as the device will draw it: the twin, where the device cannot run the
/// technique itself. Each handle is then set as its lookup finds it in the effect that was made, or to null.
ORVEL_API HRESULT CreateDX9Effect(IDirect3DDevice9* device, ID3DXEffect*& effect, const char* fileName,
                                  const EffectDefines& defines, std::initializer_list<DrawnTechnique> techniques);
ORVEL_API HRESULT CreateDX9EffectFromResource(IDirect3DDevice9* device, ID3DXEffect*& effect, DWORD resourceId,
                                              const EffectDefines& defines = {});

/// Loads a texture from its file or, when that fails, from the resource of that name.
/// A texture that is passed in is overwritten, not released.
ORVEL_API HRESULT CreateDX9Texture(IDirect3DDevice9* device, IDirect3DTexture9*& texture, const char* fileName);
ORVEL_API HRESULT CreateDX9TextureFromResource(IDirect3DDevice9* device, IDirect3DTexture9*& texture, DWORD resourceId);

/// The RCDATA resource that holds a file, by its exact name; 0 when there is none.
ORVEL_API DWORD GetResourceId(const char* fileName);

/// The defines in key order, ended by two nulls; empty when there are none. The entries point into `defines`.
ORVEL_API std::vector<D3DXMACRO> MakeEffectMacros(const EffectDefines& defines);

/// The technique if the device can run it, else the one named `name` + "_sm2", which is not checked and may be null.
ORVEL_API D3DXHANDLE GetDX9Technique(ID3DXEffect* effect, const char* name);

/// Logs the device's shader model. It does so once a device, and no more after one was good enough.
ORVEL_API void CheckShaderModel(IDirect3DDevice9* device);

/// The best compiler profile for the device's pixel shaders, such as "ps_2_a"; null for an unknown version.
ORVEL_API const char* GetPixelShaderProfileName(const D3DCAPS9& caps);

/// Whether dynamic textures of a format can be made. The answer is logged too.
ORVEL_API HRESULT CanUseTextureFormat(IDirect3DDevice9* device, D3DFORMAT format);
ORVEL_API HRESULT CanUse16BitFloatTextures(IDirect3DDevice9* device);
