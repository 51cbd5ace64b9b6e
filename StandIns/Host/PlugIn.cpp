#include "StandIns/Host/PlugIn.h"

#include <sstream>

namespace standin
{

PlugIn::PlugIn(const char* fileName) : m_module(LoadLibraryA(fileName), FreeLibrary)
{
    const HMODULE module = m_module.get();
    if (!module)
        throw std::runtime_error(std::string("cannot load ") + fileName);

    for (WORD id = 1; const HRSRC block = FindResourceA(module, MAKEINTRESOURCEA(id), RT_STRING); ++id)
    {
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, block)));
        std::istringstream entries(std::string(bytes, SizeofResource(module, block)));
        for (std::string entry; std::getline(entries, entry, '\0');)
            if (!entry.empty()) // a block may end in padding
                m_commands.emplace_back(entry, module);
    }
}

} // namespace standin
