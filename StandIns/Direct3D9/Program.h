#pragma once

#include "StandIns/Direct3D9/DeviceState.h"

#include <optional>
#include <string>

namespace standin
{

/// A pair of shaders linked for OpenGL, inside Direct3D's pixel centres and alpha test.
class Program
{
public:
    /// The shaders that a draw in this state runs; the fixed function fills in for a missing one. It has no lights,
    /// and its pixels take texture stage 0 alone: select or modulate the texture, the diffuse colour and the current.
    static const std::shared_ptr<const Shader>& ChooseVertexShader(const DeviceState& state);
    static const std::shared_ptr<const Shader>& ChoosePixelShader(const DeviceState& state);

    /// The first texture stage state that the fixed function's pixels cannot be drawn with, named and with its value.
    static std::optional<std::string> FindUnshownStage(const DeviceState& state);

    Program(const Shader& vertexShader, const Shader& pixelShader);

    void Use(const DeviceState& state) const;

private:
    unsigned m_program; ///< lives as long as the context
};

} // namespace standin
