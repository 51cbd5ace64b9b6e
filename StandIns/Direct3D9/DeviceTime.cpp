/*
 * Sums the time between the opening and closing of outermost scopes, so nested device calls are
 * not counted twice.
 */
#include "StandIns/Direct3D9/DeviceTime.h"

#include "StandIns/Direct3D9/DeviceControl.h"

#include <chrono>

namespace standin
{
namespace
{

using Clock = std::chrono::steady_clock;

int openScopes = 0;
Clock::time_point entered;
Clock::duration total;

} // namespace

DeviceTime::DeviceTime()
{
    if (openScopes++ == 0)
        entered = Clock::now();
}

DeviceTime::~DeviceTime()
{
    if (--openScopes == 0)
        total += Clock::now() - entered;
}

double GetSecondsInDevice()
{
    // A scope still open adds nothing yet.
    return std::chrono::duration<double>(total).count();
}

} // namespace standin
