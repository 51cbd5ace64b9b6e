/*
 * The constructor looks for the cheapest counter read, StartTime and FinishTime bracket an
 * interval, and FinishTime turns the counts between them, less that cost, into milliseconds. Each
 * finish needs a start before it, since the start resets the overhead and its shift. Without a
 * counter the frequency stays 0, and so do the results.
 */
#include "Base/Timer.h"

#include <windows.h>

#include <algorithm>

namespace orvel::base
{

namespace
{

constexpr int CalibrationRuns = 200;
constexpr int LargestOverhead = 600000; // counts

std::int64_t ReadCounter()
{
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

std::uint32_t LowerWord(std::int64_t counts)
{
    return static_cast<std::uint32_t>(counts);
}

std::uint32_t UpperWord(std::int64_t counts)
{
    return static_cast<std::uint32_t>(counts >> 32);
}

int SignificantBits(std::uint32_t word)
{
    int bits = 0;
    for (; word != 0; word >>= 1)
        ++bits;
    return bits;
}

} // namespace

Timer::Timer()
{
    LARGE_INTEGER frequency{};
    if (!QueryPerformanceFrequency(&frequency))
        return;
    m_frequency = frequency.QuadPart;
    m_frequencyBits = SignificantBits(UpperWord(m_frequency));

    m_minimumOverhead = LargestOverhead;
    for (int run = 0; run < CalibrationRuns; ++run)
    {
        const std::uint32_t first = LowerWord(ReadCounter());
        // Unsigned subtraction survives a rollover of the lower word: 0x00000010 - 0xFFFFFFF0
        // gives 32. A gap of 2^31 or more turns negative and is left out.
        const auto cost = static_cast<std::int32_t>(LowerWord(ReadCounter()) - first);
        if (cost >= 0)
            m_minimumOverhead = std::min(m_minimumOverhead, cost);
    }
    m_overhead = m_minimumOverhead;
}

void Timer::StartTime()
{
    m_overhead = m_minimumOverhead;
    m_shift = 0;
    m_start = ReadCounter();
}

void Timer::FinishTime()
{
    m_finish = ReadCounter();
    m_shift = std::max(m_shift + SignificantBits(UpperWord(m_finish) - UpperWord(m_start)), m_frequencyBits);
    // Shifting an int by 32 or more is undefined, hence the limit.
    m_overhead >>= std::min(m_shift, 31);

    // A read can be quicker than any of the calibration; the difference must not wrap round to minutes.
    const double elapsed = LowerWord(m_finish) - LowerWord(m_start);
    const double counts = std::max(elapsed - m_overhead, 0.0);
    const std::uint32_t countsPerSecond = LowerWord(m_frequency);
    // 50,000 counts at 10,000,000 a second make 5 ms.
    m_timeStep = countsPerSecond == 0 ? 0 : static_cast<float>(counts * 1000 / countsPerSecond);
    m_total += m_timeStep;
}

void Timer::UpdateTime()
{
    FinishTime();
    StartTime();
}

} // namespace orvel::base
