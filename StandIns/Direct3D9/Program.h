#pragma once

#include "StandIns/Direct3D9/DeviceState.h"

namespace standin
{

/// A pair of shaders linked for OpenGL, inside Direct3D's pixel centres and alpha test.
class Program
{
public:
    /// The shaders that a draw in this state runs; the fixed function fills in for a missing one. It passes texture 0
    /// through, and has no lights.
    static const std::shared_ptr<const Shader>& ChooseVertexShader(const DeviceState& state);
    static const std::shared_ptr<const Shader>& ChoosePixelShader(const DeviceState& state);

    Program(const Shader& vertexShader, const Shader& pixelShader);

    void Use(const DeviceState& state) const;

private:
    unsigned m_program; ///< lives as long as the context
};

} // namespace standin
