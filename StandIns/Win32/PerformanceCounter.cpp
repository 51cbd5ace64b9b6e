/*
 * Answers the two Win32 performance counter calls from the steady clock, in units of 100 ns,
 * unless a live ScriptedCounter dictates the frequency and the count instead.
 */
#include "StandIns/Win32/PerformanceCounter.h"

#include <windows.h>

#include <chrono>
#include <utility>

namespace
{

using Counts = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

standin::ScriptedCounter* script = nullptr;

} // namespace

standin::ScriptedCounter::ScriptedCounter()
{
    script = this;
}

standin::ScriptedCounter::~ScriptedCounter()
{
    script = nullptr;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    frequency->QuadPart = script ? script->frequency : Counts::period::den;
    return frequency->QuadPart != 0;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    // The reader gets the count from before the cost is added: from 1000 with a cost of 50, two
    // reads give 1000 and 1050.
    if (script)
        count->QuadPart = std::exchange(script->count, script->count + script->readCost);
    else
        count->QuadPart =
            std::chrono::duration_cast<Counts>(std::chrono::steady_clock::now().time_since_epoch()).count();
    return TRUE;
}
