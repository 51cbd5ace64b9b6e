#pragma once

#include "StandIns/Direct3D9/Resource.h"
#include "StandIns/Direct3D9/Shader.h"
#include "StandIns/Direct3D9/Surface.h"
#include "StandIns/Direct3D9/VertexDeclaration.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace standin
{

/// A render state that the device keeps, with Direct3D's default.
struct RenderState
{
    D3DRENDERSTATETYPE type;
    const char* name; ///< without the prefix D3DRS_
    DWORD initial;

    /// The pipeline cannot show it, so a draw is refused while it is away from its default, and no picture looks right
    /// by chance. The details of the stencil test and of fog need no such care: they act only when enabled.
    bool refusesDraws;
};

/// Every render state of Direct3D 9.
const std::vector<RenderState>& GetRenderStates();

/// Texture stages of the fixed function.
constexpr UINT StageCount = 8;

/// Everything that a draw call depends on. A new one holds Direct3D's defaults, and nothing is bound.
struct DeviceState
{
    struct Sampler
    {
        std::map<D3DSAMPLERSTATETYPE, DWORD> states;
        std::shared_ptr<Resource> texture;
    };

    DeviceState();

    /// Translate says which of these a draw reads. sRGB reads refuse a draw.
    std::map<D3DRENDERSTATETYPE, DWORD> renderStates;
    std::array<Sampler, SamplerCount> samplers;
    std::array<std::map<D3DTEXTURESTAGESTATETYPE, DWORD>, StageCount> stages;
    std::map<D3DTRANSFORMSTATETYPE, D3DMATRIX> transforms;

    std::shared_ptr<Surface> target, depthBuffer;
    D3DVIEWPORT9 viewport{};
    RECT scissorRect{}; ///< in use while SCISSORTESTENABLE is on

    std::shared_ptr<const VertexLayout> vertexLayout;
    std::shared_ptr<const Shader> vertexShader, pixelShader; ///< null for the fixed function
    std::vector<float> constants;                            ///< the shaders' uniform block

    bool TestsDepth() const { return depthBuffer && renderStates.at(D3DRS_ZENABLE); }
};

} // namespace standin
