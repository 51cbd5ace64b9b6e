#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace standin
{

/// The bytes of a regular file of at most `maxBytes`, or of an RCDATA resource; empty when there is none. A file
/// that is there but is no such file, such as a pipe, a device, one too large or a link that leads nowhere, is not
/// opened or not read, and `refusal` says why; it stays empty when the file is simply missing.
std::optional<std::string> ReadFile(LPCSTR name, std::size_t maxBytes, std::string& refusal);
std::optional<std::string> ReadResource(HMODULE module, LPCSTR name);

} // namespace standin
