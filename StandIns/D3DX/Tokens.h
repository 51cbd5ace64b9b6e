#pragma once

#include <string>
#include <string_view>

namespace standin
{

/// Reads preprocessed HLSL token by token. A token is a word, a number, a string or one other character.
class Tokens
{
public:
    /// The text must outlive the reader.
    explicit Tokens(std::string_view text);

    bool AtEnd() const { return m_token.empty(); }
    std::string_view Peek() const { return m_token; }

    /// Where the next token starts.
    std::size_t GetOffset() const { return m_token.data() - m_text.data(); }

    /// These throw a CompileError at the end of the text, or when the token is not the one expected.
    std::string Take();
    std::string TakeWord();
    unsigned TakeNumber(std::string_view prefix = "");
    void Expect(std::string_view token);

    /// Takes the token if it is this one, in either case.
    bool Accept(std::string_view token);

    /// Moves to the next of these characters that lies outside all brackets.
    void SkipTo(std::string_view stops);

    [[noreturn]] void Fail(const std::string& message) const;

private:
    void ReadTokenFrom(std::size_t offset);

    std::string_view m_text, m_token;
};

/// Effect keywords, state names and semantics ignore case.
std::string ToLower(std::string_view text);

} // namespace standin
