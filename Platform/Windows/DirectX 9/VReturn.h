#pragma once

#include "Base/Export.h"

#include <windows.h>

namespace orvel::dx9
{

/// Writes the error line if `result` is a failure, and passes it on either way.
ORVEL_API HRESULT ReportFailure(HRESULT result, const char* file, int line);

} // namespace orvel::dx9

/// The HRESULT of a call. A failure goes to the error stream, with the file and line of the call.
#define V_REPORT(call) orvel::dx9::ReportFailure((call), __FILE__, __LINE__)

/// Reports a failing call and returns its HRESULT from the enclosing function.
#define V_RETURN(call)                                                                                                 \
    do                                                                                                                 \
    {                                                                                                                  \
        if (const HRESULT reported = V_REPORT(call); FAILED(reported))                                                 \
            return reported;                                                                                           \
    } while (false)
