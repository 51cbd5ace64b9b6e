/// The HLSL front end, which is glslang. Each function throws a CompileError with glslang's log, or with what ended
/// glslang when it threw or crashed.
#pragma once

#include "StandIns/D3DX/ChildProcess.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace standin
{

enum class ShaderStage
{
    Vertex,
    Pixel
};

/// Some texts crash glslang. Text from outside the program is compiled in child processes, which a crash ends alone and
/// which must all have finished by one deadline. The program's own text is compiled in this process.
struct Isolation
{
    static Isolation None() { return {}; }
    static Isolation ChildProcess() { return {StartTimeLimit()}; }

    std::optional<Deadline> deadline; ///< empty for this process
};

/// `defines` holds #define lines. Line numbers stay those of the source. `#include "name"` takes a file beside `file`,
/// whence the source came, within the limits of that file: a regular file, a bounded depth, and at most `maxBytes`
/// read in all, the source's own among them. A source from memory or a resource has no `file` and includes nothing.
/// A result of more than `maxBytes` is an error too.
std::string PreprocessHlsl(const std::string& source, const std::string& defines, const std::string& file,
                           std::size_t maxBytes, Isolation isolation);

/// The numbers in every static constant, by name.
std::map<std::string, std::vector<float>> EvaluateConstants(const std::string& hlsl, Isolation isolation);

/// A shader: its stage and the function that it runs.
using EntryPoint = std::pair<ShaderStage, std::string>;

/// SPIR-V for each entry point, whose inputs and outputs carry their semantics.
std::vector<std::vector<unsigned>> CompileHlsl(const std::string& hlsl, const std::vector<EntryPoint>& entryPoints,
                                               Isolation isolation);

} // namespace standin
