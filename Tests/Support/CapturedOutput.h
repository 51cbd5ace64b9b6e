#pragma once

#include <iostream>
#include <sstream>
#include <string>

namespace test
{

/// Collects what is written to std::cout or std::cerr while it lives.
class CapturedOutput
{
public:
    explicit CapturedOutput(std::ostream& stream) : m_stream(stream), m_previous(stream.rdbuf(&m_text)) {}
    ~CapturedOutput() { m_stream.rdbuf(m_previous); }

    std::string GetText() const { return m_text.str(); }

private:
    std::stringbuf m_text;
    std::ostream& m_stream;
    std::streambuf* m_previous;
};

} // namespace test
