/*
 * Splits a statement's text into typed arguments and offers the helpers that trim, strip comments
 * and match leading words. The constructor checks the count first, then cuts off one field for
 * each type letter and parses it. Whatever does not fit throws, so a finished object holds a value
 * for each letter.
 */
#include "StandIns/Host/Arguments.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace standin
{
namespace
{

// An empty string would pass as 0, so the constructor refuses empty fields before it parses.
float ParseFloat(const std::string& text)
{
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size())
        throw std::runtime_error('"' + text + "\" is not a number");
    return value;
}

std::string_view TakeWord(std::string_view& text)
{
    const std::string_view word = text.substr(0, text.find_first_of(Blanks));
    text = Trim(text.substr(word.size()));
    return word;
}

// With the higher limit of type D, 4294967295 is accepted and becomes -1, which has the same 32
// bits. Numbers too long for strtoll are clamped to its own limits and so still fall out of range.
std::int32_t ParseInteger(const std::string& text, long long highest)
{
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size() || value < INT32_MIN || value > highest)
        throw std::runtime_error('"' + text + "\" is not a 32-bit integer");
    return static_cast<std::int32_t>(value);
}

} // namespace

Arguments::Arguments(std::string_view text, std::string_view types)
{
    // Commas inside a final text are counted too, so too many is an error only without one. For
    // "LS", the text "1, a,b" counts 3 and gives 1 and "a,b".
    const std::size_t given = Trim(text).empty() ? 0 : 1 + std::count(text.begin(), text.end(), ',');
    const bool endsInText = !types.empty() && types.back() == 'S';
    if (given < types.size() || (given > types.size() && !endsInText))
        throw std::runtime_error("expected " + std::to_string(types.size()) +
                                 (types.size() == 1 ? " argument" : " arguments") + ", got " + std::to_string(given));

    for (const char type : types)
    {
        const std::size_t length = type == 'S' ? text.size() : std::min(text.find(','), text.size());
        const std::string field(Trim(text.substr(0, length)));
        // The last field has no comma after it, so the step is limited to what is left.
        text.remove_prefix(std::min(length + 1, text.size()));

        if (field.empty())
            throw std::runtime_error("argument " + std::to_string(m_numbers.size() + 1) + " is missing");
        if (type == 'S')
            m_text = field;
        else if (type == 'F')
            m_numbers.emplace_back(ParseFloat(field));
        else
            m_numbers.emplace_back(ParseInteger(field, type == 'D' ? UINT32_MAX : INT32_MAX));
    }
}

std::string_view Trim(std::string_view text)
{
    // For blanks alone this removes everything, and npos + 1 below wraps to 0, which gives an
    // empty view.
    text.remove_prefix(std::min(text.find_first_not_of(Blanks), text.size()));
    return text.substr(0, text.find_last_not_of(Blanks) + 1);
}

std::string_view WithoutComment(std::string_view line)
{
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || Blanks.find(line[i - 1]) != Blanks.npos))
            return line.substr(0, i);
    return line;
}

std::optional<std::string_view> After(std::string_view words, std::string_view line)
{
    // A line that runs out early yields an empty word, which does not match.
    while (!words.empty())
        if (TakeWord(words) != TakeWord(line))
            return std::nullopt;
    return line;
}

} // namespace standin
