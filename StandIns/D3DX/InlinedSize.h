/// How large a shader is once every call is inlined, as Direct3D's compiler and OpenGL's driver both inline them.
#pragma once

#include <cstdint>
#include <vector>

namespace standin
{

struct InlinedSize
{
    /// Every instruction that does work, the loads and stores of variables among them; a call counts those of the
    /// function that it calls. Declarations, labels and the marks of structured control flow count nothing.
    std::uint64_t instructions = 0;

    /// The most instructions in a row of which each needs the result of the one before, which the driver builds
    /// into one expression. The row goes on through a variable that is stored in once, and through calls; a
    /// variable stored in more often starts a new row. Loads, stores and a loop's repetitions add nothing.
    std::uint64_t chain = 0;
};

/// Measures the entry point of valid SPIR-V in time linear in its words: each function is measured once, and a call
/// adds what its function measured. Both figures stop at the largest number that they can hold.
InlinedSize MeasureInlined(const std::vector<unsigned>& spirv);

} // namespace standin
