/*
 * Provides the Windows calls for modules and resources on top of dlopen. A Module enters itself in
 * a list for as long as it lives, and its address serves as its handle. Lookups compare handles
 * with that list before using them, so an unknown handle gives null or failure. LoadLibraryA
 * relies on the shared object to create its Module while it is being opened.
 */
#include "StandIns/Win32/Module.h"

#include <dlfcn.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

using standin::Module;

namespace
{

// A static inside a function is built on first use, so a Module that is a global in another source
// file finds the list ready, whatever the order of initialisation.
std::vector<Module*>& LiveModules()
{
    static std::vector<Module*> modules;
    return modules;
}

/// The shared objects that LoadLibraryA opened, one entry for each call.
std::multimap<HMODULE, void*>& OpenLibraries()
{
    static std::multimap<HMODULE, void*> libraries;
    return libraries;
}

template <class Predicate>
Module* FindModule(Predicate matches)
{
    const auto found = std::find_if(LiveModules().begin(), LiveModules().end(), matches);
    return found == LiveModules().end() ? nullptr : *found;
}

Module* FromHandle(HMODULE handle)
{
    return FindModule([=](Module* module) { return module->GetHandle() == handle; });
}

std::filesystem::path StandInDirectory()
{
    Dl_info self{};
    // Gives the file that contains this code, so libraries are looked for beside it and not in the
    // working directory.
    dladdr(reinterpret_cast<void*>(&LiveModules), &self);
    return std::filesystem::path(self.dli_fname).parent_path();
}

} // namespace

namespace standin
{

Module::Module(std::string name, Exports exports, std::vector<Resource> resources)
    : m_name(std::move(name)), m_exports(std::move(exports)), m_resources(std::move(resources))
{
    LiveModules().push_back(this);
}

Module::~Module()
{
    LiveModules().erase(std::find(LiveModules().begin(), LiveModules().end(), this));
}

FARPROC Module::FindExport(const std::string& name) const
{
    const auto found = m_exports.find(name);
    return found == m_exports.end() ? nullptr : found->second;
}

// Type and name are compared as pointers, not as text, because Windows packs a small number into
// each. The result points into the module and lasts no longer than it does.
Module::Resource* Module::FindResource(LPCSTR type, LPCSTR name)
{
    for (Resource& resource : m_resources)
        if (resource.type == type && MAKEINTRESOURCEA(resource.id) == name)
            return &resource;
    return nullptr;
}

} // namespace standin

HMODULE LoadLibraryA(LPCSTR name)
{
    // "Brumelo.dll" becomes "libBrumelo.so".
    const auto file = StandInDirectory() / ("lib" + std::filesystem::path(name).stem().string() + ".so");
    void* library = dlopen(file.c_str(), RTLD_NOW);
    if (!library)
    {
        std::fprintf(stderr, "%s\n", dlerror());
        return nullptr;
    }

    // The lookup takes the full name, extension included, and ignores case. A shared object that
    // has registered no such Module is closed again, and the load fails.
    const HMODULE module = GetModuleHandleA(name);
    if (module)
        OpenLibraries().emplace(module, library);
    else
        dlclose(library);
    return module;
}

BOOL FreeLibrary(HMODULE module)
{
    // Takes out a single entry, so two loads need two calls. An unknown handle yields an empty
    // node and FALSE.
    const auto entry = OpenLibraries().extract(module);
    return entry && dlclose(entry.mapped()) == 0;
}

HMODULE GetModuleHandleA(LPCSTR name)
{
    Module* found = FindModule([=](Module* module) { return name && !strcasecmp(module->GetName().c_str(), name); });
    return found ? found->GetHandle() : nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    const Module* found = FromHandle(module);
    return found ? found->FindExport(name) : nullptr;
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type)
{
    Module* found = FromHandle(module);
    // FindResource takes the type first, the reverse of the Windows order.
    return found ? reinterpret_cast<HRSRC>(found->FindResource(type, name)) : nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    return resource ? static_cast<DWORD>(reinterpret_cast<Module::Resource*>(resource)->bytes.size()) : 0;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    return resource ? const_cast<char*>(reinterpret_cast<Module::Resource*>(resource)->bytes.data()) : nullptr;
}

LPVOID LockResource(HGLOBAL data)
{
    return data;
}
