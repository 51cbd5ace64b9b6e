// Nothing else in the library includes the class, and a DLL exports only what it has seen.
#include "Base/EnvironmentVariables.h"
