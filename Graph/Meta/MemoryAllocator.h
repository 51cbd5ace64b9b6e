/// Owners of memory that comes from a MemoryInterface, or from the heap where there is none.
/// Each remembers its source, so a block always goes back the way it was obtained.
#pragma once

#include "Graph/Meta/MemoryInterface.h"

#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvel::graph::meta
{

template <class T>
struct MemoryAllocator
{
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    MemoryAllocator(MemoryInterface* source = nullptr) : memory(source) {}
    template <class Other>
    MemoryAllocator(const MemoryAllocator<Other>& other) : memory(other.memory)
    {
    }

    T* allocate(std::size_t count)
    {
        if (!memory)
            return std::allocator<T>().allocate(count);
        void* block = memory->Allocate(static_cast<unsigned>(count * sizeof(T)));
        return block ? static_cast<T*>(block) : throw std::bad_alloc();
    }

    void deallocate(T* block, std::size_t count)
    {
        if (memory)
            memory->Deallocate(block);
        else
            std::allocator<T>().deallocate(block, count);
    }

    /// The interface counts bytes in 32 bits.
    std::size_t max_size() const { return std::numeric_limits<unsigned>::max() / sizeof(T); }

    bool operator==(const MemoryAllocator& other) const { return memory == other.memory; }
    bool operator!=(const MemoryAllocator& other) const { return memory != other.memory; }

    MemoryInterface* memory;
};

/// An array: `table = MemoryVector<float>(count, memory)`.
template <class T>
using MemoryVector = std::vector<T, MemoryAllocator<T>>;

template <class T>
struct MemoryDeleter
{
    void operator()(T* object)
    {
        object->~T();
        allocator.deallocate(object, 1);
    }

    MemoryAllocator<T> allocator;
};

/// A single object, made by MakeInMemory.
template <class T>
using MemoryPtr = std::unique_ptr<T, MemoryDeleter<T>>;

template <class T, class... Arguments>
MemoryPtr<T> MakeInMemory(MemoryInterface* memory, Arguments&&... arguments)
{
    MemoryAllocator<T> allocator(memory);
    const auto giveBack = [&](T* block) { allocator.deallocate(block, 1); };
    std::unique_ptr<T, decltype(giveBack)> block(allocator.allocate(1), giveBack);
    new (block.get()) T(std::forward<Arguments>(arguments)...);
    return MemoryPtr<T>(block.release(), {allocator});
}

} // namespace orvel::graph::meta
