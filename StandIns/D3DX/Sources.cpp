#include "StandIns/D3DX/Sources.h"

#include <fstream>
#include <sstream>

namespace standin
{

std::optional<std::string> ReadFile(LPCSTR name)
{
    std::ifstream file(name, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::optional<std::string> ReadResource(HMODULE module, LPCSTR name)
{
    const HRSRC resource = FindResourceA(module, name, RT_RCDATA);
    if (!resource)
        return std::nullopt;
    return std::string(static_cast<const char*>(LockResource(LoadResource(module, resource))),
                       SizeofResource(module, resource));
}

} // namespace standin
