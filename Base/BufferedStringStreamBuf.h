#pragma once

#include "Base/Export.h"

#include <streambuf>
#include <string>
#include <vector>

namespace orvel::base
{

/// A stream buffer that hands its text to OutputText whenever it is full or flushed.
/// Text that is still pending at destruction is dropped.
class ORVEL_API BufferedStringStreamBuf : public std::streambuf
{
public:
    /// @param bufferSize  characters; with 0 each one is handed on as it is written
    explicit BufferedStringStreamBuf(int bufferSize);
    BufferedStringStreamBuf(const BufferedStringStreamBuf&) = delete;
    BufferedStringStreamBuf& operator=(const BufferedStringStreamBuf&) = delete;

    int overflow(int character) override;
    int sync() override;

    virtual void OutputText(const std::string& text) = 0;

private:
    void EmptyPutArea();

    std::vector<char> m_buffer;
};

} // namespace orvel::base
