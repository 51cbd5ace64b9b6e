/*
 * Wraps a Win32 mutex, which the thread that holds it can lock again without blocking.
 */
#include "Clouds/Mutex.h"

#include <windows.h>

namespace orvel::clouds
{

namespace
{

constexpr DWORD WaitMilliseconds = 100;

} // namespace

Mutex::Mutex() : m_handle(CreateMutexA(nullptr, FALSE, nullptr)) {}

Mutex::~Mutex()
{
    CloseHandle(m_handle);
}

Mutex::Lock::Lock(const Mutex* mutex) : m_mutex(mutex)
{
    // Waits in steps of 100 ms, repeated for as long as they time out.
    while (m_mutex && WaitForSingleObject(m_mutex->m_handle, WaitMilliseconds) == WAIT_TIMEOUT)
        continue;
}

Mutex::Lock::~Lock()
{
    if (m_mutex)
        ReleaseMutex(m_mutex->m_handle);
}

} // namespace orvel::clouds
