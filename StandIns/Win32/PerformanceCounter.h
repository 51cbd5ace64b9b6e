#pragma once

#include <cstdint>

namespace standin
{

/// Replaces the performance counter while it lives, so that a test can say what time it is.
struct ScriptedCounter
{
    ScriptedCounter();
    ScriptedCounter(const ScriptedCounter&) = delete;
    ScriptedCounter& operator=(const ScriptedCounter&) = delete;
    ~ScriptedCounter();

    std::int64_t frequency = 10'000'000; ///< counts per second; 0 for a machine without a counter
    std::int64_t count = 0;              ///< what the next read gives
    std::int64_t readCost = 0;           ///< counts that each read takes
};

} // namespace standin
