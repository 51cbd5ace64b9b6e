#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"

#include "Platform/Windows/DirectX 9/DeviceObject.h"
#include "Platform/Windows/DirectX 9/VReturn.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>
#include <tuple>

using orvel::dx9::DeviceObject;

namespace
{

constexpr DWORD CompileFlags = D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY;

struct EffectResource
{
    std::string_view fileName;
    DWORD id;
};

constexpr EffectResource EffectResources[] = {
    {"gamma.fx", 107},
    {"orvel_sky.fx", 111},
    {"atmospherics.fx", 112},
    {"orvel_rain.fx", 110},
    {"orvel_clouds_and_lightning.fx", 108},
    {"orvel_clouds_2d.fx", 115},
    {"orvel_lightning.fx", 109},
};

DWORD FindResourceId(std::string_view fileName)
{
    for (const EffectResource& resource : EffectResources)
        if (resource.fileName == fileName)
            return resource.id;
    return 0;
}

/// What tells one content of a file from another without reading it.
struct FileStamp
{
    std::uintmax_t size;
    std::filesystem::file_time_type time;

    bool operator==(const FileStamp& other) const { return size == other.size && time == other.time; }
};

/// Nothing when there is no file.
std::optional<FileStamp> StampFile(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::file_time_type time = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return FileStamp{error ? 0 : size, time};
}

// A shader folder holds a few dozen files. One with more is listed no further, and a file that failed there is
// tried again at every reset.
constexpr std::size_t MaxListedFiles = 1000;

/// The regular files of a folder by name, which D3DX may include in an effect of that folder, or nothing when there
/// are too many to list. A file that is made, edited or removed changes it. Names stay paths, which need no
/// conversion between character sets.
using FolderStamp = std::map<std::filesystem::path, FileStamp>;

std::optional<FolderStamp> StampFolder(const std::filesystem::path& folder)
{
    FolderStamp files;
    std::error_code error;
    std::size_t listed = 0;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    {
        if (++listed > MaxListedFiles)
            return std::nullopt;
        std::error_code kindError;
        if (entry->is_regular_file(kindError))
            if (const std::optional<FileStamp> stamp = StampFile(entry->path()))
                files[entry->path().filename()] = *stamp;
    }
    if (error)
        return std::nullopt;
    return files;
}

/// The techniques that a caller draws with; without a list, every technique of the resource counts.
using DrawnTechniques = std::vector<DrawnTechnique>;

/// A file effect, with the defines that it is compiled with and the techniques that are asked of it: a file that
/// lacks one that a caller draws with may suit another.
using EffectFile = std::tuple<std::string, EffectDefines, std::optional<std::vector<std::string>>>;

EffectFile NameEffectFile(const std::string& path, const EffectDefines& defines, const DrawnTechniques* drawn)
{
    if (!drawn)
        return {path, defines, std::nullopt};
    std::vector<std::string> names;
    for (const DrawnTechnique& technique : *drawn)
        names.push_back(technique.name +
                        std::string(technique.lookup == TechniqueLookup::OrModel2Twin ? " or twin" : ""));
    return {path, defines, names};
}

/// A failed effect file, and what it could have included: the files beside it. The loader calls D3DX without an
/// include handler, so it cannot know which of them were read.
struct FailedFile
{
    FileStamp file;
    FolderStamp folder;

    bool operator==(const FailedFile& other) const { return file == other.file && folder == other.folder; }
};

/// Nothing when the file is missing or its folder too large to list.
std::optional<FailedFile> StampFailedFile(const std::string& path)
{
    const std::optional<FileStamp> file = StampFile(path);
    if (!file)
        return std::nullopt;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const std::optional<FolderStamp> files = StampFolder(folder.empty() ? "." : folder);
    if (!files)
        return std::nullopt;
    return FailedFile{*file, *files};
}

struct
{
    bool loadFromResources = false;
    std::string shaderPath;  // empty until set, then with a closing slash
    std::string texturePath; // likewise
    std::string resourceModuleName;
    const IDirect3DDevice9* lastDeviceTested = nullptr;
    bool shadersUsable = false; // a device with shader model 2 or better has been seen
    // A file that failed is not compiled again, at every reset of the device, until it or a file beside it changes.
    std::map<EffectFile, FailedFile> failedFiles;
} loader;

HMODULE GetResourceModule()
{
    return GetModuleHandleA(loader.resourceModuleName.c_str());
}

void ReleaseEffect(ID3DXEffect*& effect)
{
    if (effect)
        std::exchange(effect, nullptr)->Release();
}

const D3DXMACRO* ArrayOrNull(const std::vector<D3DXMACRO>& macros)
{
    return macros.empty() ? nullptr : macros.data();
}

/// Some D3DX builds end the text with a NUL, and others do not.
std::string_view GetText(ID3DXBuffer* messages)
{
    const std::string_view bytes(static_cast<const char*>(messages->GetBufferPointer()), messages->GetBufferSize());
    return bytes.substr(0, bytes.find('\0'));
}

HRESULT CompileFile(IDirect3DDevice9* device, ID3DXEffect*& effect, const std::string& path,
                    const EffectDefines& defines)
{
    ReleaseEffect(effect);
    DeviceObject<ID3DXBuffer> messages;
    const HRESULT result = D3DXCreateEffectFromFileA(device, path.c_str(), ArrayOrNull(MakeEffectMacros(defines)),
                                                     nullptr, CompileFlags, nullptr, &effect, messages.Receive());
    if (messages)
    {
        std::cerr << (FAILED(result) ? "Errors building " : "Warnings building ") << path << std::endl;
        std::cerr << GetText(messages) << std::endl;
    }
    return result;
}

/// The technique that the renderer draws, found as it finds it.
D3DXHANDLE FindTechnique(ID3DXEffect* effect, const DrawnTechnique& technique)
{
    return technique.lookup == TechniqueLookup::OrModel2Twin ? GetDX9Technique(effect, technique.name)
                                                             : effect->GetTechniqueByName(technique.name);
}

/// The missing pass of the file's technique in words, or empty when it has as many as the resource's.
std::string FindMissingPass(ID3DXEffect* file, D3DXHANDLE found, ID3DXEffect* resource, D3DXHANDLE wanted)
{
    D3DXTECHNIQUE_DESC has = {}, needs = {};
    file->GetTechniqueDesc(found, &has);
    resource->GetTechniqueDesc(wanted, &needs);
    if (has.Passes >= needs.Passes)
        return "";
    return "pass " + std::to_string(has.Passes + 1) + " of the technique " + has.Name;
}

/// What the file's effect lacks of a technique that the caller draws with, in words; empty when it lacks nothing.
/// The technique must be there, with as many passes as the resource's of its name, and so must its twin where the
/// device draws that in its place. The resource is the measure: what it lacks too is not asked for.
std::string FindWhatIsMissing(ID3DXEffect* file, ID3DXEffect* resource, const DrawnTechnique& technique)
{
    const std::string name = technique.name;
    if (const D3DXHANDLE wanted = resource->GetTechniqueByName(name.c_str()))
    {
        const D3DXHANDLE found = file->GetTechniqueByName(name.c_str());
        if (!found)
            return "the technique " + name;
        if (std::string pass = FindMissingPass(file, found, resource, wanted); !pass.empty())
            return pass;
    }
    if (technique.lookup == TechniqueLookup::ByName)
        return "";
    const D3DXHANDLE wanted = FindTechnique(resource, technique);
    if (!wanted)
        return "";
    const D3DXHANDLE found = FindTechnique(file, technique);
    if (!found)
        return "the technique " + name + "_sm2, which the device draws in place of " + name;
    return FindMissingPass(file, found, resource, wanted);
}

/// Every technique of an effect, found by name. The names belong to the effect.
std::vector<DrawnTechnique> ListTechniques(ID3DXEffect* effect)
{
    D3DXEFFECT_DESC contents = {};
    effect->GetDesc(&contents);
    std::vector<DrawnTechnique> techniques;
    for (UINT i = 0; i < contents.Techniques; ++i)
    {
        D3DXTECHNIQUE_DESC technique = {};
        effect->GetTechniqueDesc(effect->GetTechnique(i), &technique);
        techniques.push_back({technique.Name, nullptr});
    }
    return techniques;
}

/// Fails, and lets go of the file's effect, when it lacks a technique that the caller draws with as the resource of
/// its name has it, or a pass of one. Without a list of them, every technique of the resource counts.
HRESULT CompareWithResource(IDirect3DDevice9* device, ID3DXEffect*& effect, const std::string& path, DWORD resourceId,
                            const EffectDefines& defines, const DrawnTechniques* drawn)
{
    DeviceObject<ID3DXEffect> resource;
    if (FAILED(D3DXCreateEffectFromResourceA(device, GetResourceModule(), MAKEINTRESOURCEA(resourceId),
                                             ArrayOrNull(MakeEffectMacros(defines)), nullptr, CompileFlags, nullptr,
                                             resource.Receive(), nullptr)))
        return S_OK; // nothing to compare with
    for (const DrawnTechnique& technique : drawn ? *drawn : ListTechniques(resource))
        if (const std::string missing = FindWhatIsMissing(effect, resource, technique); !missing.empty())
        {
            std::cerr << "Not using " << path << ": it lacks " << missing << std::endl;
            ReleaseEffect(effect);
            return E_FAIL;
        }
    return S_OK;
}

HRESULT LoadEffect(IDirect3DDevice9* device, ID3DXEffect*& effect, const char* fileName, const EffectDefines& defines,
                   const DrawnTechniques* drawn)
{
    CheckShaderModel(device);
    if (loader.loadFromResources)
        return CreateDX9EffectFromResource(device, effect, GetResourceId(fileName), defines);

    std::cout << "CreateDX9Effect " << fileName << std::endl;
    if (loader.shaderPath.empty())
        std::cerr << "CreateDX9Effect: Shader path not set, use SetShaderPath() with the relative path to the .fx or "
                     ".hlsl files."
                  << std::endl;

    const std::string path = loader.shaderPath + fileName;
    const std::optional<FailedFile> stamp = StampFailedFile(path);
    const EffectFile file = NameEffectFile(path, defines, drawn);
    const auto failed = loader.failedFiles.find(file);
    if (failed != loader.failedFiles.end() && stamp && failed->second == *stamp)
        std::cerr << "Not building " << path << " again: it failed before and has not changed" << std::endl;
    else
    {
        HRESULT result = CompileFile(device, effect, path, defines);
        if (SUCCEEDED(result))
            result = CompareWithResource(device, effect, path, FindResourceId(fileName), defines, drawn);
        if (SUCCEEDED(result))
        {
            loader.failedFiles.erase(file);
            return result;
        }
        if (stamp)
            loader.failedFiles[file] = *stamp;
    }
    return V_REPORT(CreateDX9EffectFromResource(device, effect, GetResourceId(fileName), defines));
}

const char* GetVersion2ProfileName(const D3DPSHADERCAPS2_0& caps)
{
    constexpr DWORD Needs2B = D3DPS20CAPS_NOTEXINSTRUCTIONLIMIT;
    constexpr DWORD Needs2A = D3DPS20CAPS_ARBITRARYSWIZZLE | D3DPS20CAPS_GRADIENTINSTRUCTIONS |
                              D3DPS20CAPS_PREDICATION | D3DPS20CAPS_NODEPENDENTREADLIMIT | Needs2B;
    const auto offers = [&](int temporaries, DWORD features)
    { return caps.NumTemps >= temporaries && (caps.Caps & features) == features; };

    if (offers(22, Needs2A))
        return "ps_2_a";
    return offers(32, Needs2B) ? "ps_2_b" : "ps_2_0";
}

} // namespace

void SetLoadFromResources(bool fromResources)
{
    loader.loadFromResources = fromResources;
}

void SetShaderPath(const char* path)
{
    loader.shaderPath = std::string(path) + '/';
}

void SetTexturePath(const char* path)
{
    loader.texturePath = std::string(path) + '/';
}

void SetResourceModuleName(const char* name)
{
    loader.resourceModuleName = name;
}

HRESULT CreateDX9Effect(IDirect3DDevice9* device, ID3DXEffect*& effect, const char* fileName,
                        const EffectDefines& defines)
{
    return LoadEffect(device, effect, fileName, defines, nullptr);
}

HRESULT CreateDX9Effect(IDirect3DDevice9* device, ID3DXEffect*& effect, const char* fileName,
                        const EffectDefines& defines, std::initializer_list<DrawnTechnique> techniques)
{
    const DrawnTechniques drawn(techniques);
    const HRESULT result = LoadEffect(device, effect, fileName, defines, &drawn);
    for (const DrawnTechnique& technique : drawn)
        *technique.handle = effect ? FindTechnique(effect, technique) : nullptr;
    return result;
}

HRESULT CreateDX9EffectFromResource(IDirect3DDevice9* device, ID3DXEffect*& effect, DWORD resourceId,
                                    const EffectDefines& defines)
{
    std::cout << "CreateDX9Effect " << resourceId << std::endl;
    ReleaseEffect(effect);
    DeviceObject<ID3DXBuffer> messages;
    const HRESULT result = D3DXCreateEffectFromResourceA(device, GetResourceModule(), MAKEINTRESOURCEA(resourceId),
                                                         ArrayOrNull(MakeEffectMacros(defines)), nullptr, CompileFlags,
                                                         nullptr, &effect, messages.Receive());
    if (result == static_cast<HRESULT>(D3DXERR_INVALIDDATA))
        std::cout << "Invalid data building shader" << std::endl;
    else if (result == D3DERR_INVALIDCALL)
        std::cout << "Invalid call building shader" << std::endl;
    else if (FAILED(result))
        std::cout << "Error building shader" << std::endl;
    else if (messages)
        std::cout << "Warnings building shader" << std::endl;

    if (messages)
        std::cout << GetText(messages) << std::endl;
    return V_REPORT(result);
}

HRESULT CreateDX9Texture(IDirect3DDevice9* device, IDirect3DTexture9*& texture, const char* fileName)
{
    if (!loader.loadFromResources)
    {
        if (loader.texturePath.empty())
            std::cerr << "CreateDX9Texture: Texture path not set, use SetTexturePath() with the relative path to the "
                         "image files."
                      << std::endl;
        if (D3DXCreateTextureFromFileA(device, (loader.texturePath + fileName).c_str(), &texture) == S_OK)
            return S_OK;
    }
    return CreateDX9TextureFromResource(device, texture, GetResourceId(fileName));
}

HRESULT CreateDX9TextureFromResource(IDirect3DDevice9* device, IDirect3DTexture9*& texture, DWORD resourceId)
{
    return D3DXCreateTextureFromResourceA(device, GetResourceModule(), MAKEINTRESOURCEA(resourceId), &texture);
}

DWORD GetResourceId(const char* fileName)
{
    std::cout << "Getting resource for " << fileName << std::endl;
    return FindResourceId(fileName);
}

std::vector<D3DXMACRO> MakeEffectMacros(const EffectDefines& defines)
{
    std::vector<D3DXMACRO> macros;
    for (const auto& [name, value] : defines)
        macros.push_back({name.c_str(), value.c_str()});
    if (!macros.empty())
        macros.push_back({nullptr, nullptr});
    return macros;
}

D3DXHANDLE GetDX9Technique(ID3DXEffect* effect, const char* name)
{
    const D3DXHANDLE technique = effect->GetTechniqueByName(name);
    if (effect->ValidateTechnique(technique) == S_OK)
        return technique;
    return effect->GetTechniqueByName((std::string(name) + "_sm2").c_str());
}

void CheckShaderModel(IDirect3DDevice9* device)
{
    if (device == loader.lastDeviceTested || loader.shadersUsable)
        return;
    loader.lastDeviceTested = device;

    D3DCAPS9 caps = {};
    device->GetDeviceCaps(&caps);
    const char* profile = GetPixelShaderProfileName(caps);
    std::cout << "Pixel shader version " << (profile ? profile : "") << std::endl;

    if (caps.VertexShaderVersion < D3DVS_VERSION(2, 0))
    {
        std::cerr << "Device does not support 2.0 vertex shaders!" << std::endl;
        return;
    }
    if (caps.PixelShaderVersion < D3DPS_VERSION(2, 0))
    {
        std::cerr << "Device does not support 2.0 pixel shaders!" << std::endl;
        return;
    }

    loader.shadersUsable = true;
    if (caps.PixelShaderVersion == D3DPS_VERSION(2, 0))
        std::cout << "Device does not support 2.a pixel shaders, defaulting to 2.0" << std::endl;
    else if (caps.PixelShaderVersion < D3DPS_VERSION(3, 0))
        std::cout << "Device does not support 3.0 pixel shaders, defaulting to 2.a" << std::endl;
}

const char* GetPixelShaderProfileName(const D3DCAPS9& caps)
{
    switch (caps.PixelShaderVersion)
    {
    case D3DPS_VERSION(1, 1): return "ps_1_1";
    case D3DPS_VERSION(1, 2): return "ps_1_2";
    case D3DPS_VERSION(1, 3): return "ps_1_3";
    case D3DPS_VERSION(1, 4): return "ps_1_4";
    case D3DPS_VERSION(2, 0): return GetVersion2ProfileName(caps.PS20Caps);
    case D3DPS_VERSION(3, 0): return "ps_3_0";
    default: return nullptr;
    }
}

HRESULT CanUseTextureFormat(IDirect3DDevice9* device, D3DFORMAT format)
{
    DeviceObject<IDirect3D9> direct3D;
    D3DDISPLAYMODE mode = {};
    HRESULT result = device->GetDirect3D(direct3D.Receive());
    if (SUCCEEDED(result))
        result = direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    if (SUCCEEDED(result))
        result = direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format, D3DUSAGE_DYNAMIC,
                                             D3DRTYPE_TEXTURE, format);

    std::cout << (SUCCEEDED(result) ? "OK to use texture format" : "Cannot use texture format") << format << std::endl;
    return result;
}

HRESULT CanUse16BitFloatTextures(IDirect3DDevice9* device)
{
    const HRESULT result = CanUseTextureFormat(device, D3DFMT_A16B16G16R16F);
    std::cout << (SUCCEEDED(result) ? "OK to create 16-bit float textures" : "Cannot create 16-bit float textures")
              << std::endl;
    return result;
}
