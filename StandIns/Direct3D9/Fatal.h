#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace standin
{

/// For what would crash on Windows, and for a machine that cannot draw.
[[noreturn]] inline void Fatal(const std::string& message)
{
    std::fprintf(stderr, "Direct3D 9 stand-in: %s\n", message.c_str());
    std::abort();
}

} // namespace standin
