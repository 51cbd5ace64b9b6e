#pragma once

#include "Base/Export.h"

namespace orvel::base
{

class Referenced;

/// Is told when a shared object that it watches is destroyed.
class ORVEL_API Observer
{
public:
    virtual ~Observer() = default;

    /// The object is already partly destroyed: only its address is of use.
    virtual void objectDeleted(Referenced*) {}
};

} // namespace orvel::base
