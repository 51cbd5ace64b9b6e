#pragma once

#include "Base/Export.h"

namespace orvel::graph::standardnodes
{

class ORVEL_API MemoryUsageInterface
{
public:
    /// The bytes that the object holds.
    virtual unsigned GetMemoryUsage() const = 0;

protected:
    ~MemoryUsageInterface() = default;
};

} // namespace orvel::graph::standardnodes
