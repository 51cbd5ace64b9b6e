#pragma once

#include "StandIns/Host/Command.h"

#include <optional>

namespace standin
{

/// The comma-separated arguments of one statement. Throws std::runtime_error for any that does not fit.
class Arguments
{
public:
    /// @param types  a letter for each: L signed integer, D signed or unsigned, F float, S the rest of the line
    Arguments(std::string_view text, std::string_view types);

    std::int32_t GetInteger(std::size_t index) const { return std::get<std::int32_t>(m_numbers.at(index)); }
    float GetFloat(std::size_t index) const { return std::get<float>(m_numbers.at(index)); }
    const std::vector<Command::Argument>& GetNumbers() const { return m_numbers; }
    const std::string& GetText() const { return m_text; }

private:
    std::vector<Command::Argument> m_numbers;
    std::string m_text;
};

constexpr std::string_view Blanks = " \t\r";

/// Without blanks at either end.
std::string_view Trim(std::string_view text);

/// Without its comment. A comment starts with a word that starts with "#", so a file name may hold one.
std::string_view WithoutComment(std::string_view line);

/// What follows `words` in a line that starts with them, whatever the blanks between them.
std::optional<std::string_view> After(std::string_view words, std::string_view line);

} // namespace standin
