#pragma once

#include <cstdint>
#include <cstring>

namespace orvel::sky
{

/// The IEEE 754 pattern of a float.
inline std::uint32_t FloatBits(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace orvel::sky
