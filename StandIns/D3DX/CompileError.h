#pragma once

#include <stdexcept>

namespace standin
{

/// Ends the compilation of an effect. Its text goes into the caller's error buffer.
struct CompileError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

} // namespace standin
