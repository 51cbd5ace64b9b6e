/*
 * Fills a table with the opening draws of a seeded generator and copies both by value, so a copy
 * continues independently of its source.
 */
#include "Math/NoiseLattice.h"

namespace orvel::math
{

using graph::meta::MakeInMemory;
using graph::meta::MemoryVector;

NoiseLattice::NoiseLattice(graph::meta::MemoryInterface* memory)
    : m_values(memory), m_generator(MakeInMemory<RandomNumberGenerator>(memory))
{
}

// Delegates first, so that m_generator already points to a generator of its own when the
// assignment writes through it.
NoiseLattice::NoiseLattice(const NoiseLattice& other) : NoiseLattice(other.m_values.get_allocator().memory)
{
    *this = other;
}

NoiseLattice& NoiseLattice::operator=(const NoiseLattice& other)
{
    m_values = other.m_values;
    *m_generator = *other.m_generator;
    return *this;
}

void NoiseLattice::Fill(std::size_t count, int seed)
{
    if (count != m_values.size())
        m_values = MemoryVector<float>(count, m_values.get_allocator());
    // Seeding on each call makes the table depend on the count and seed alone, not on earlier
    // draws.
    m_generator->Seed(seed);
    for (float& value : m_values)
        value = m_generator->FRand(0, 1);
}

unsigned NoiseLattice::GetMemoryUsage() const
{
    constexpr unsigned SettingsBytes = 12; // a noise's frequency, octave count and persistence
    return static_cast<unsigned>(m_values.size() * sizeof(float)) + SettingsBytes;
}

} // namespace orvel::math
