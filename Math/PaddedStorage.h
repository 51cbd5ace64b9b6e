/// The memory of Vector and Matrix: floats in groups of four, on a 16-byte boundary.
/// It works on their public fields `Memory`, `Values` and `Capacity`.
#pragma once

#include <cstdlib>
#include <memory>
#include <new>

namespace orvel::math::storage
{

constexpr unsigned GroupSize = 4;

/// Rounds up to whole groups.
constexpr unsigned Padded(unsigned count)
{
    return (count + GroupSize - 1) / GroupSize * GroupSize;
}

template <class Owner>
void Release(Owner& owner)
{
    std::free(owner.Memory);
    owner.Memory = owner.Values = nullptr;
    owner.Capacity = 0;
}

/// Replaces the owner's memory by `capacity` zeros. Up to three of them are lost to the alignment.
/// When there is no memory to be had it throws, and the owner keeps what it has.
template <class Owner>
void Allocate(Owner& owner, unsigned capacity)
{
    void* block = std::calloc(capacity, sizeof(float));
    if (!block)
        throw std::bad_alloc();

    Release(owner);
    owner.Memory = static_cast<float*>(block);
    std::size_t bytes = capacity * sizeof(float);
    owner.Values = static_cast<float*>(std::align(GroupSize * sizeof(float), 0, block, bytes));
    owner.Capacity = capacity;
}

} // namespace orvel::math::storage
