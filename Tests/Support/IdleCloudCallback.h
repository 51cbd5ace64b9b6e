#pragma once

#include "Clouds/CloudRenderCallback.h"

namespace test
{

/// Lets a keyframer build its textures, and throws them away.
struct IdleCloudCallback : orvel::clouds::CloudRenderCallback
{
    void SetCloudTextureSize(unsigned, unsigned, unsigned) override {}
    void FillCloudTextureBlock(int, unsigned, unsigned, const void*) override {}
    void CycleTexturesForward() override {}
};

} // namespace test
