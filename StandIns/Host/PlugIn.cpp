#include "StandIns/Host/PlugIn.h"

#include "StandIns/Host/Arguments.h"

#include <cstdio>
#include <sstream>

namespace standin
{
namespace
{

// The exports that the command table leaves out, in the same form. A script calls them by their plain names, so that
// it can ask what the runtime asks of a plug-in when it loads it, and set the hour of the day as a game's code may.
// The module handle that the runtime hands to the last one is left out: the plug-in does nothing with either argument.
constexpr const char* OtherExports[] = {
    "GetAssociatedDLLs[%L%?GetAssociatedDLLs@@YAHXZ%",
    "GetNumDependencies[%L%?GetNumDependencies@@YAHXZ%",
    "GetDependencyID[%SL%?GetDependencyID@@YAPBDH@Z%Index",
    "ReceiveDependenciesHinstance%?ReceiveDependenciesHinstance@@YAXPADPAUHINSTANCE__@@@Z%",
    "VXSetTime%F%?VXSetTime@@YAXM@Z%Hour",
};

std::optional<std::string> Format(const Command::Result& result)
{
    if (const auto* text = std::get_if<std::string>(&result))
        return *text;
    if (const auto* number = std::get_if<std::uint32_t>(&result))
    {
        char text[sizeof "0x12345678"];
        std::snprintf(text, sizeof text, "0x%08X", *number);
        return text;
    }
    return std::nullopt;
}

} // namespace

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
    for (const char* entry : OtherExports)
        m_otherExports.emplace_back(entry, module);
}

std::optional<std::string> PlugIn::RunLine(std::string_view line) const
{
    // The longest match, since one command's text may be the start of another's.
    const Command* found = nullptr;
    for (const auto* commands : {&m_commands, &m_otherExports})
        for (const Command& command : *commands)
            if (After(command.text, line) && (!found || command.text.size() > found->text.size()))
                found = &command;
    if (!found)
        throw std::runtime_error("unknown command \"" + std::string(line) + '"');

    const Arguments arguments(*After(found->text, line), found->parameterTypes);
    return Format(found->Call(arguments.GetNumbers()));
}

} // namespace standin
