#pragma once

#include "StandIns/D3DX/Tokens.h"

#include <d3d9types.h>

#include <utility>

namespace standin
{

/// Read "Name = Value" in a pass or a sampler_state. A state or a value that the device lacks is a CompileError.
std::pair<D3DRENDERSTATETYPE, DWORD> ReadRenderState(Tokens& tokens);
std::pair<D3DSAMPLERSTATETYPE, DWORD> ReadSamplerState(Tokens& tokens);

} // namespace standin
