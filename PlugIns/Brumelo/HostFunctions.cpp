/*
 * Finds the host's functions by their exported names in two loaded modules: one whose handle lies
 * in the core-data block, and one looked up by file name. The result is all or nothing, which lets
 * IsComplete test a single pointer for the whole set.
 */
#include "PlugIns/Brumelo/HostFunctions.h"

#include <cstring>
#include <iostream>
#include <string>

namespace orvel::plugin
{
namespace
{

constexpr std::size_t ImageModuleOffset = 0x40; // bytes into the core-data block

HMODULE GetImageModule(const void* coreData)
{
    HMODULE module = nullptr;
    // Copied as bytes because the block has no declared type. Without a block the module stays
    // null, and its lookups count as missing.
    if (coreData)
        std::memcpy(&module, static_cast<const char*>(coreData) + ImageModuleOffset, sizeof module);
    return module;
}

} // namespace

HostFunctions HostFunctions::Find(const void* coreData)
{
    std::string missing;
    const auto find = [&](auto& function, HMODULE module, const char* name)
    {
        // By way of void (*)(), the one function type that converts to any other without a warning.
        const auto address = reinterpret_cast<void (*)()>(module ? GetProcAddress(module, name) : nullptr);
        // The cast checks nothing, so the pointer types in HostFunctions must agree with the
        // signatures that the decorated names stand for.
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(address);
        if (!function)
            missing += std::string(" ") + name;
    };

    HostFunctions host;
    const HMODULE images = GetImageModule(coreData);
    find(host.GetExist, images, "?GetExist@@YA_NH@Z");
    find(host.MakeRenderTarget, images, "?MakeRenderTarget@@YAPAUIDirect3DTexture9@@HHHW4_D3DFORMAT@@@Z");
    find(host.GetPointer, images, "?GetPointer@@YAPAUIDirect3DTexture9@@H@Z");

    // This does not load the library or hold a reference to it; it must be in the process already.
    const HMODULE setup = GetModuleHandleA("TWKSetupDebug.dll");
    find(host.GetDirect3DDevice, setup, "?GetDirect3DDevice@@YAPAUIDirect3DDevice9@@XZ");
    find(host.GetDisplayWidth, setup, "?GetDisplayWidth@@YAHXZ");
    find(host.GetDisplayHeight, setup, "?GetDisplayHeight@@YAHXZ");

    if (missing.empty())
        return host;
    std::cerr << "Brumelo will draw nothing: the host does not offer" << missing << std::endl;
    return {};
}

} // namespace orvel::plugin
