#pragma once

#include "Base/Export.h"

#include <cstdint>

namespace orvel::base
{

/// A stopwatch on the performance counter, for diagnostics. It leaves out the cost of reading the counter.
/// An interval must stay below 2^32 counts, which is about seven minutes at 10 MHz.
class ORVEL_API Timer
{
public:
    /// Measures the cost of a counter read, which takes 400 of them.
    Timer();

    void StartTime();
    void FinishTime();

    /// Ends one interval and starts the next.
    void UpdateTime();

    /// The last interval in milliseconds; 0 before the first, and on a machine without a counter.
    float GetTimeStep() const { return m_timeStep; }

    /// The sum of all intervals in milliseconds.
    float GetTotal() const { return m_total; }

private:
    void EmptyFunction() {}

    std::int64_t m_start = 0;
    std::int64_t m_finish = 0;
    int m_frequencyBits = 0;      ///< significant bits in the upper word of the frequency
    int m_minimumOverhead = 0;    ///< counts that the quickest read took
    std::int64_t m_frequency = 0; ///< counts per second
    int m_overhead = 0;           ///< counts to take off the current interval
    int m_shift = 0;              ///< bits by which the overhead is scaled down
    float m_timeStep = 0;
    float m_total = 0;
};

} // namespace orvel::base
