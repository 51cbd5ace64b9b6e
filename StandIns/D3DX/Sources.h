#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace standin
{

/// The bytes of a file or of an RCDATA resource; empty when there is none.
std::optional<std::string> ReadFile(LPCSTR name);
std::optional<std::string> ReadResource(HMODULE module, LPCSTR name);

} // namespace standin
