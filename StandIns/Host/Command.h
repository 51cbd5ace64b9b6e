#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace standin
{

/// One entry of a plug-in's command table, joined to the export that carries it out.
struct Command
{
    using Argument = std::variant<std::int32_t, float>;
    using Result = std::variant<std::monostate, std::uint32_t, std::string>;

    /// Reads "text%types%export%help", where the types may be left out, and finds the export in `module`.
    /// Throws std::runtime_error for an entry that the host could not call.
    Command(std::string_view entry, HMODULE module);

    /// Calls the export with one argument for each of `parameterTypes`: a float for F, else an integer.
    Result Call(const std::vector<Argument>& arguments) const;

    std::string text;           ///< as a script writes it, without the "["
    char resultType = '\0';     ///< L, D or S; NUL when there is no result
    std::string parameterTypes; ///< L, D or F each
    std::string exportName;
    std::string help;
    FARPROC procedure = nullptr;
};

} // namespace standin
