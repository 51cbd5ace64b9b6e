#pragma once

#include "Base/Export.h"

namespace orvel::clouds
{

/// What a renderer implements to receive a keyframer's ring of three cloud textures. It draws textures 0 and 1, blended
/// by the keyframer's interpolation, while texture 2 is being filled.
class ORVEL_API CloudRenderCallback
{
public:
    /// Makes the three textures anew. It comes before any block; the height is 1 for 2-D textures.
    virtual void SetCloudTextureSize(unsigned width, unsigned length, unsigned height) = 0;

    /// Copies a block into texture 0, 1 or 2. Texels are numbered x fastest, then y, then z, without gaps.
    /// @param texels  the first texel of the block; each has 4 bytes, or 2 with the keyframer's Use16Bit
    virtual void FillCloudTextureBlock(int texture, unsigned first, unsigned count, const void* texels) = 0;

    /// Texture 1 becomes texture 0, 2 becomes 1, and 0 becomes 2.
    virtual void CycleTexturesForward() = 0;

protected:
    ~CloudRenderCallback() = default;
};

} // namespace orvel::clouds
