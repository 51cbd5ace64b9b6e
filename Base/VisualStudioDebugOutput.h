#pragma once

#include "Base/BufferedStringStreamBuf.h"

#include <fstream>

/// Takes over std::cout and std::cerr while it lives, and sends their text to the debugger and a log file.
/// The library holds one from load to unload, so a game without a console still has its diagnostics.
class ORVEL_API VisualStudioDebugOutput : public orvel::base::BufferedStringStreamBuf
{
public:
    /// @param fileName    the log file, which is truncated; null for "logfile.txt"
    /// @param bufferSize  characters held back until a flush
    VisualStudioDebugOutput(bool toDebugger, bool toFile, const char* fileName, int bufferSize);
    ~VisualStudioDebugOutput() override;

    void OutputText(const std::string& text) override;

private:
    std::ofstream m_logFile;
    bool m_toDebugger;
    bool m_toFile;
    std::streambuf* m_previousOutput = nullptr;
    std::streambuf* m_previousError = nullptr;
};
