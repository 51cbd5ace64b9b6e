/*
 * A static object puts itself behind std::cout and std::cerr, and what its base class collects
 * goes out through OutputText. Including <iostream> ahead of that object makes sure that the
 * streams exist before it is built.
 */
#include "Base/VisualStudioDebugOutput.h"

#include <windows.h>

#include <iostream>

namespace
{

// A buffer of one character: little is lost if the game dies in the middle of a line.
VisualStudioDebugOutput libraryOutput(true, false, "orvel.log", 1);

} // namespace

VisualStudioDebugOutput::VisualStudioDebugOutput(bool toDebugger, bool toFile, const char* fileName, int bufferSize)
    : BufferedStringStreamBuf(bufferSize), m_toDebugger(toDebugger), m_toFile(toFile)
{
    if (m_toFile)
        m_logFile.open(fileName ? fileName : "logfile.txt");
    m_previousOutput = std::cout.rdbuf(this);
    // Both streams now share one buffer, so their text keeps the order of writing.
    m_previousError = std::cerr.rdbuf(this);

    for (const char* line : {"----------------", "Begin Log output", "----------------", ""})
        std::cout << line << std::endl;
}

VisualStudioDebugOutput::~VisualStudioDebugOutput()
{
    // The streams outlive this object and must not keep pointing at it.
    std::cout.rdbuf(m_previousOutput);
    std::cerr.rdbuf(m_previousError);
}

void VisualStudioDebugOutput::OutputText(const std::string& text)
{
    if (m_toDebugger)
        OutputDebugStringA(text.c_str());
    if (m_toFile)
        m_logFile << text;
}
