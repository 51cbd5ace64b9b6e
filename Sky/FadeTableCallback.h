#pragma once

#include "Sky/float4.h"

namespace orvel::sky
{

/// What a renderer implements to mirror a fade table in textures.
///
/// There are three buffers: 0 and 1 hold the finished keyframes before and after the present time, and 2 the next,
/// which arrives in blocks. A block is `count` contiguous texels; its pointers address texel `first` of the table.
class ORVEL_API FadeTableCallback
{
public:
    /// The elevation steps of the sky tables. Always follows SetFadeTextureSize.
    virtual void SetSkyTextureSize(int size) = 0;

    /// The distance steps, the elevation steps and the layers of the loss and inscatter tables.
    virtual void SetFadeTextureSize(int width, int height, int altitudes) = 0;

    /// Texel x + y * width holds distance step x and elevation step y; row 0 looks straight up.
    virtual void FillFadeTexturesBlock(int altitude, int buffer, int first, int count, const float4* loss,
                                       const float4* inscatter) = 0;
    virtual void FillSkyTextureBlock(int altitude, int buffer, int first, int count, const float4* sky) = 0;

    /// Buffer 0 takes the place of 2, and the others move down by one.
    virtual void CycleTexturesForward() = 0;

protected:
    ~FadeTableCallback() = default;
};

} // namespace orvel::sky
