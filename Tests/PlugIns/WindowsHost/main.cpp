// brumelo-host.exe: runs a script on Brumelo.dll on Windows, as brumelo-host does on Linux with the stand-ins. It
// knows the plug-in's commands and "host lose" and "host reset". What the plug-in writes to the debugger goes to
// standard error, and so does the reason of a failure, in a line that starts with "brumelo-host.exe failed: ". The last
// line of standard output says that the plug-in is gone and the device is as it was; a run that ends without it did
// not finish, whatever its exit status says.

#include "Tests/PlugIns/WindowsHost/WindowsHost.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace
{

constexpr int UsageError = 2;
constexpr const char* LastLine = "brumelo-host.exe: finished, and the device is held as before the plug-in came";
constexpr const char* Usage = "Usage: brumelo-host.exe [--fpu-preserve] SCRIPT\n"
                              "Runs SCRIPT a line at a time on a device of its own, and prints what each command "
                              "returns.\n"
                              "--fpu-preserve keeps Direct3D from lowering the x87 precision.\n";

/// Says where the process crashed, and ends it with the exception code as its exit status.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* exception)
{
    std::fprintf(stderr, "brumelo-host.exe failed: exception 0x%08lX at %p\n",
                 exception->ExceptionRecord->ExceptionCode, exception->ExceptionRecord->ExceptionAddress);
    std::fflush(stderr);
    return EXCEPTION_EXECUTE_HANDLER;
}

void RunScript(const char* name, bool preserveFpu)
{
    std::ifstream lines(name);
    if (!lines)
        throw std::runtime_error(std::string("cannot read ") + name);

    test::WindowsHost host(preserveFpu);
    int number = 1;
    try
    {
        for (std::string line; std::getline(lines, line); ++number)
        {
            if (const auto result = host.RunLine(line))
            {
                std::puts(result->c_str());
                std::fflush(stdout);
            }
        }
    }
    catch (const std::exception& error)
    {
        throw std::runtime_error(std::string(name) + ':' + std::to_string(number) + ": " + error.what());
    }
    host.Finish();
    std::puts(LastLine);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    SetUnhandledExceptionFilter(ReportCrash);
    const bool preserveFpu = argc == 3 && std::strcmp(argv[1], "--fpu-preserve") == 0;
    if (argc != 2 + preserveFpu)
    {
        std::fputs(Usage, stderr);
        return UsageError;
    }

    try
    {
        RunScript(argv[argc - 1], preserveFpu);
        return EXIT_SUCCESS;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "brumelo-host.exe failed: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
