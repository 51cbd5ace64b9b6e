/*
 * Runs one script from a file or standard input on a new host, or prints the help. Command results
 * go to standard output and errors to standard error, and the exit code tells a wrong command line
 * from a failed run. The working directory may change before the host starts, so whatever depends
 * on the caller's directory is settled first.
 */
#include "StandIns/Host/Script.h"

#include <cstdio>
#include <fstream>
#include <iostream>

// Output goes through stdio: the plug-in takes std::cout and std::cerr for its diagnostics.

namespace
{

constexpr int UsageError = 2;
constexpr const char* Usage = "Usage: brumelo-host SCRIPT\n"
                              "       brumelo-host --help\n"
                              "Runs SCRIPT (- for standard input) a line at a time, as the Tarnwick runtime would.\n";

void PrintResult(const std::string& result)
{
    std::puts(result.c_str());
    std::fflush(stdout); // the caller may wait for this line before it sends the next
}

void RunScript(const std::string& name)
{
    // A relative name must be opened before MoveToTextures. A failure to open shows up in
    // Script::Run, at the first read.
    std::ifstream file;
    if (name != "-")
        file.open(name);

    // The script's own relative paths start here, even after the move.
    const std::filesystem::path callersDirectory = std::filesystem::current_path();
    standin::MoveToTextures();

    standin::Host host;
    standin::Script(host, callersDirectory).Run(name == "-" ? std::cin : file, name, PrintResult);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fputs(Usage, stderr);
        return UsageError;
    }

    try
    {
        if (argv[1] == std::string("--help"))
            std::printf("%s\n%s", Usage, standin::Script::GetHelp(standin::PlugIn()).c_str());
        else
            RunScript(argv[1]);
        return EXIT_SUCCESS;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        return EXIT_FAILURE;
    }
}
