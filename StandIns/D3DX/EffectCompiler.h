#pragma once

#include "StandIns/D3DX/EffectDesc.h"
#include "StandIns/D3DX/Hlsl.h"

#include <d3dx9.h>

namespace standin
{

/// The most bytes of an effect's text, as it comes and after the preprocessor: far beyond any effect, whose text is
/// a few KB, and little enough that reading and parsing it take no noticeable time.
constexpr std::size_t MaxEffectBytes = std::size_t(4) << 20;

/// Compiles every shader that a technique names, and has the device build the program of every pass. The result is
/// kept for the process, so the same source and defines cost nothing the second time, and only the preprocessor for a
/// source from a file, which may include others. `defines` may be null. `file` is where the source came from; empty
/// for memory or a resource. Throws a CompileError.
const EffectDesc& CompileEffect(const std::string& source, const D3DXMACRO* defines, const std::string& file,
                                Isolation isolation);

} // namespace standin
