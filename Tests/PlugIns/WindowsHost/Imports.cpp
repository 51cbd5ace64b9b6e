#include "Tests/PlugIns/WindowsHost/Imports.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace
{

template <class T>
T* At(HMODULE module, DWORD offset)
{
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + offset);
}

const IMAGE_DATA_DIRECTORY& GetImportDirectory(HMODULE module)
{
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const auto* headers = At<const IMAGE_NT_HEADERS32>(module, static_cast<DWORD>(dos->e_lfanew));
    return headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
}

} // namespace

FARPROC ReplaceImport(HMODULE module, const char* from, const char* function, FARPROC replacement)
{
    const IMAGE_DATA_DIRECTORY& directory = GetImportDirectory(module);
    for (auto* library = At<IMAGE_IMPORT_DESCRIPTOR>(module, directory.VirtualAddress); library->Name; ++library)
    {
        if (_stricmp(At<const char>(module, library->Name), from) != 0)
            continue;

        // The names stand in the lookup table; the loader wrote the addresses into the table beside it.
        auto* name = At<IMAGE_THUNK_DATA32>(module, library->OriginalFirstThunk);
        auto* address = At<IMAGE_THUNK_DATA32>(module, library->FirstThunk);
        for (; name->u1.AddressOfData; ++name, ++address)
        {
            if (IMAGE_SNAP_BY_ORDINAL32(name->u1.Ordinal) ||
                std::strcmp(At<IMAGE_IMPORT_BY_NAME>(module, name->u1.AddressOfData)->Name, function) != 0)
                continue;

            DWORD protection = 0;
            VirtualProtect(&address->u1.Function, sizeof address->u1.Function, PAGE_READWRITE, &protection);
            const auto previous = reinterpret_cast<FARPROC>(address->u1.Function);
            address->u1.Function = reinterpret_cast<DWORD>(replacement);
            VirtualProtect(&address->u1.Function, sizeof address->u1.Function, protection, &protection);
            return previous;
        }
    }
    throw std::runtime_error(std::string("the plug-in does not import ") + function + " from " + from);
}
