/// The HLSL front end, which is glslang. Each function throws a CompileError with glslang's log.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace standin
{

enum class ShaderStage
{
    Vertex,
    Pixel
};

/// `defines` holds #define lines. Line numbers stay those of the source.
std::string PreprocessHlsl(const std::string& source, const std::string& defines);

/// The numbers in every static constant, by name.
std::map<std::string, std::vector<float>> EvaluateConstants(const std::string& hlsl);

/// SPIR-V whose inputs and outputs carry their semantics.
std::vector<unsigned> CompileHlsl(const std::string& hlsl, ShaderStage stage, const std::string& function);

} // namespace standin
