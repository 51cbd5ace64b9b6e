#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace standin
{

/// What the headers of a PE file tell Windows: the module's name, its exports and its resources.
/// GetModuleHandleA finds a module for as long as this object lives.
class Module
{
public:
    /// By decorated name, which an ELF symbol cannot carry.
    using Exports = std::map<std::string, FARPROC>;

    struct Resource
    {
        LPCSTR type; ///< RT_STRING or RT_RCDATA
        WORD id;
        std::string_view bytes; ///< must outlive the module
    };

    Module(std::string name, Exports exports, std::vector<Resource> resources = {});
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    ~Module();

    HMODULE GetHandle() { return reinterpret_cast<HMODULE>(this); }
    const std::string& GetName() const { return m_name; }

    /// Null when the module has no such export or resource.
    FARPROC FindExport(const std::string& name) const;
    Resource* FindResource(LPCSTR type, LPCSTR name);

private:
    std::string m_name;
    Exports m_exports;
    std::vector<Resource> m_resources;
};

/// A function as an entry of Module::Exports.
template <class Function>
FARPROC Procedure(Function* function)
{
    return reinterpret_cast<FARPROC>(function);
}

} // namespace standin
