#pragma once

#include "StandIns/Host/Host.h"

#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <string>

namespace standin
{

/// Runs statements on a host: the plug-in's commands, and the host's own, which start with "host".
class Script
{
public:
    /// @param directory  where the script's relative paths start
    explicit Script(Host& host, std::filesystem::path directory = {}) : m_host(host), m_directory(std::move(directory))
    {
    }

    /// Gives what a command returns: a number as 0x%08X, a string as it is. Throws std::runtime_error with the reason.
    std::optional<std::string> RunLine(std::string_view line);

    /// Runs each line as it arrives and hands on each result. Stops at the first error, with "name:line: reason".
    void Run(std::istream& lines, const std::string& name, const std::function<void(const std::string&)>& onResult);

    /// The statements and the plug-in's commands, one a line.
    static std::string GetHelp(const PlugIn& plugIn);

private:
    Host& m_host;
    std::filesystem::path m_directory;
};

} // namespace standin
