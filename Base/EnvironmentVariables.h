#pragma once

#include "Base/Export.h"

namespace orvel::base
{

/// Holds no settings: the library is configured through commands and properties alone.
class ORVEL_API EnvironmentVariables
{
public:
    ORVEL_KEEP EnvironmentVariables& operator=(const EnvironmentVariables&) { return *this; }
};

} // namespace orvel::base
