#pragma once

#include "Base/Export.h"

namespace orvel::graph::meta
{

/// An engine's own allocator for the large tables. It must outlive every block that it gave out.
class ORVEL_API MemoryInterface
{
public:
    virtual void* Allocate(unsigned bytes) = 0;
    virtual void Deallocate(void* block) = 0;

protected:
    ~MemoryInterface() = default;
};

} // namespace orvel::graph::meta
