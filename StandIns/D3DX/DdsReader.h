#pragma once

#include "StandIns/D3DX/Bitmap.h"

namespace standin
{

/// The top level of a flat, uncompressed DDS file. The lower levels must be there, but are not read.
std::optional<Bitmap> ReadDds(std::string_view file);

} // namespace standin
