#pragma once

#include <windows.h>

/// Makes `module` call `replacement` wherever it calls `function` of the library `from`, as the loader bound it.
/// Gives what it called before. Throws std::runtime_error when the module does not import that function by name.
FARPROC ReplaceImport(HMODULE module, const char* from, const char* function, FARPROC replacement);

/// A function as the replacement of an import.
template <class Function>
FARPROC AsImport(Function* function)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}
