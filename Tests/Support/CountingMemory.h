#pragma once

#include "Graph/Meta/MemoryInterface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace test
{

/// An allocator that fails the test when it is given a foreign block, or dies with blocks still out.
class CountingMemory final : public orvel::graph::meta::MemoryInterface
{
public:
    ~CountingMemory() { EXPECT_EQ(m_blocks.size(), 0u) << "blocks were not given back"; }

    void* Allocate(unsigned bytes) override { return *m_blocks.insert(std::malloc(bytes)).first; }

    void Deallocate(void* block) override
    {
        ASSERT_EQ(m_blocks.erase(block), 1u) << "the block did not come from here";
        std::free(block);
    }

    std::size_t GetLiveBlocks() const { return m_blocks.size(); }

private:
    std::set<void*> m_blocks;
};

} // namespace test
