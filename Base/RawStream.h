/// Values as they stand in records and files: their little-endian bytes, with no tag and no padding.
#pragma once

#include <cstring>
#include <istream>
#include <ostream>
#include <type_traits>

namespace orvel::base
{

template <class T>
std::ostream& WriteRaw(std::ostream& stream, const T& value)
{
    static_assert(std::is_standard_layout_v<T> && !std::is_pointer_v<T>);
    return stream.write(reinterpret_cast<const char*>(&value), sizeof value);
}

/// Reads a whole value, or fails the stream and leaves `value` as it was.
template <class T>
std::istream& ReadRaw(std::istream& stream, T& value)
{
    static_assert(std::is_standard_layout_v<T> && !std::is_pointer_v<T>);
    char bytes[sizeof value];
    if (!stream.read(bytes, sizeof bytes))
        return stream;

    if constexpr (std::is_same_v<T, bool>)
        value = bytes[0] != 0;
    else
        std::memcpy(static_cast<void*>(&value), bytes, sizeof bytes);
    return stream;
}

} // namespace orvel::base
