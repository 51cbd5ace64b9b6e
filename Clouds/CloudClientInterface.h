#pragma once

#include "Base/Export.h"

namespace orvel::clouds
{

/// Listens to a cloud node, which tells it what a change of settings has made stale.
class ORVEL_API CloudClientInterface
{
public:
    virtual ~CloudClientInterface() = default;

    /// The shape of the cloud.
    virtual void Regenerate() {}

    /// Its lighting.
    virtual void Relight() {}

    /// Only its picture.
    virtual void Rerender() {}
};

} // namespace orvel::clouds
