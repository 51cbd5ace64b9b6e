#pragma once

#include "StandIns/Host/Command.h"

#include <memory>
#include <optional>
#include <stdexcept>

namespace standin
{

/// A plug-in library, loaded for as long as this object lives, and the commands that its table declares.
/// Throws std::runtime_error for what cannot be loaded or found.
class PlugIn
{
public:
    explicit PlugIn(const char* fileName = "Brumelo.dll");

    /// In the table's order.
    const std::vector<Command>& GetCommands() const { return m_commands; }

    /// Runs a line that is a command and its arguments, without a comment, or names an export that the table leaves
    /// out: GetAssociatedDLLs, GetNumDependencies, GetDependencyID INDEX, ReceiveDependenciesHinstance or
    /// VXSetTime HOUR. Gives what the command returns: a number as 0x%08X, a string as it is. Throws
    /// std::runtime_error with the reason.
    std::optional<std::string> RunLine(std::string_view line) const;

    template <class Function>
    Function* GetExport(const char* decoratedName) const
    {
        if (const FARPROC procedure = GetProcAddress(m_module.get(), decoratedName))
            return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(procedure));
        throw std::runtime_error(std::string("the plug-in does not export ") + decoratedName);
    }

private:
    std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&FreeLibrary)> m_module;
    std::vector<Command> m_commands;
    std::vector<Command> m_otherExports;
};

} // namespace standin
