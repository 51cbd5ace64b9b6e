#pragma once

#include <string>

namespace test
{

/// The raw bytes of the values, one after the other: a record spelled out by hand.
template <class... Values>
std::string Bytes(const Values&... values)
{
    return (std::string(reinterpret_cast<const char*>(&values), sizeof values) + ...);
}

} // namespace test
