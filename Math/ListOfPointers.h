#pragma once

namespace orvel::math
{

/// A view of someone else's array of pointers.
template <class Pointer>
struct ListOfPointers
{
    Pointer* pointers = nullptr;
    unsigned count = 0;
};

} // namespace orvel::math
