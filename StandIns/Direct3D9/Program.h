#pragma once

#include "StandIns/Direct3D9/DeviceState.h"

#include <memory>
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

    /// The program of two shaders, built once for the process. Null stands for the fixed function's shader without
    /// textures.
    static const Program& Get(const std::shared_ptr<const Shader>& vertexShader,
                              const std::shared_ptr<const Shader>& pixelShader);

    /// The most bytes of the uniform block.
    static unsigned GetMaxBlockBytes();

    /// OpenGL's reason when it could not build the program, which then cannot draw; empty when it could.
    const std::string& GetFailure() const { return m_failure; }

    /// Only for a program that was built.
    void Use(const DeviceState& state) const;

private:
    Program(const Shader& vertexShader, const Shader& pixelShader);

    bool Attach(unsigned stage, const Shader& shader, const char* interface, const char* ending);

    unsigned m_program; ///< lives as long as the context
    std::string m_failure;
};

} // namespace standin
