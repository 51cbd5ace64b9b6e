/*
 * Prints a failed HRESULT with its source position and hands each result back unchanged, so that a
 * call can be wrapped where it stands.
 */
#include "Platform/Windows/DirectX 9/VReturn.h"

#include <iostream>

namespace orvel::dx9
{

HRESULT ReportFailure(HRESULT result, const char* file, int line)
{
    if (FAILED(result))
        std::cerr << "V_RETURN error " << result << " at file " << file << " line " << line << std::endl;
    return result;
}

} // namespace orvel::dx9
