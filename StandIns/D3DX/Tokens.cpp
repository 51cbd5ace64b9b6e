/*
 * Splits HLSL text into tokens, always holding the next one. m_token is a view into m_text, so its
 * address gives the offset, and an empty view marks the end. The checking methods test the token
 * before they take it, so an error names the offending token and its line.
 */
#include "StandIns/D3DX/Tokens.h"

#include "StandIns/D3DX/CompileError.h"

#include <algorithm>
#include <cctype>

namespace standin
{
namespace
{

bool IsWordCharacter(unsigned char c)
{
    return std::isalnum(c) || c == '_';
}

} // namespace

Tokens::Tokens(std::string_view text) : m_text(text)
{
    ReadTokenFrom(0);
}

void Tokens::ReadTokenFrom(std::size_t offset)
{
    // A failed search gives npos, which becomes the text's size here. The end token is then an
    // empty view at the end of the text, and GetOffset stays valid.
    const auto clamped = [this](std::size_t position) { return std::min(position, m_text.size()); };
    std::size_t start = clamped(m_text.find_first_not_of(" \t\r\n", offset));
    while (m_text.substr(start, 1) == "#") // a #line or #pragma that the preprocessor has left
        start = clamped(m_text.find_first_not_of(" \t\r\n", m_text.find('\n', start)));

    const std::string_view rest = m_text.substr(start);
    const bool isNumber = !rest.empty() && std::isdigit(static_cast<unsigned char>(rest[0]));
    std::size_t length = 0;
    // `1.5f` is one token, but `a.x` is three.
    while (length < rest.size() && (IsWordCharacter(rest[length]) || (isNumber && rest[length] == '.')))
        ++length;
    // The token keeps both quotes. With no closing quote, npos + 1 wraps to 0 and the opening
    // quote alone becomes the token.
    if (rest.substr(0, 1) == "\"")
        length = rest.find('"', 1) + 1;
    m_token = rest.substr(0, std::max<std::size_t>(length, 1));
}

std::string Tokens::Take()
{
    if (AtEnd())
        Fail("unexpected end of file");
    const std::string token(m_token);
    ReadTokenFrom(GetOffset() + token.size());
    return token;
}

std::string Tokens::TakeWord()
{
    if (AtEnd() || !IsWordCharacter(m_token[0]))
        Fail("expected a name");
    return Take();
}

unsigned Tokens::TakeNumber(std::string_view prefix)
{
    // Four digits keep the result at 9999 or less, so stoul cannot overflow. With the prefix `c`,
    // `c12` gives 12.
    constexpr std::size_t MaxDigits = 4;
    const std::string digits(m_token.substr(0, prefix.size()) == prefix ? m_token.substr(prefix.size()) : "");
    if (digits.empty() || digits.size() > MaxDigits || digits.find_first_not_of("0123456789") != std::string::npos)
        Fail("expected a small whole number");
    Take();
    return std::stoul(digits);
}

void Tokens::Expect(std::string_view token)
{
    if (!Accept(token))
        Fail("expected '" + std::string(token) + "'");
}

bool Tokens::Accept(std::string_view token)
{
    // Only the text's side is lowered, so `token` must be given in lower case.
    const bool matches = ToLower(m_token) == token;
    if (matches)
        Take();
    return matches;
}

void Tokens::SkipTo(std::string_view stops)
{
    const auto isOneOf = [this](std::string_view set) { return m_token.size() == 1 && set.find(m_token) != set.npos; };
    // The stop is tested before brackets are counted, and it is not taken. For `;`, the text
    // `a[1;2];` passes the first semicolon at depth 1 and stops at the second.
    for (int depth = 0; depth > 0 || !isOneOf(stops); Take())
        depth += isOneOf("([{") - isOneOf(")]}");
}

void Tokens::Fail(const std::string& message) const
{
    const auto line = 1 + std::count(m_text.begin(), m_text.begin() + GetOffset(), '\n');
    throw CompileError("ERROR: 0:" + std::to_string(line) + ": '" + std::string(m_token) + "' : " + message);
}

std::string ToLower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

} // namespace standin
