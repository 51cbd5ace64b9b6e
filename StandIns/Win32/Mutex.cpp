/*
 * Provides the Windows mutex calls, with a pointer to a heap-allocated mutex as the handle, which
 * CloseHandle deletes.
 */
#include <windows.h>

#include <chrono>
#include <mutex>

namespace
{

// The thread that owns a Windows mutex may take it again.
using Mutex = std::recursive_timed_mutex;

} // namespace

HANDLE CreateMutexA(void*, BOOL initialOwner, LPCSTR)
{
    auto* mutex = new Mutex;
    if (initialOwner)
        mutex->lock();
    return mutex;
}

DWORD WaitForSingleObject(HANDLE mutex, DWORD milliseconds)
{
    // With 0 milliseconds this tries without waiting.
    const bool taken = static_cast<Mutex*>(mutex)->try_lock_for(std::chrono::milliseconds(milliseconds));
    return taken ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL ReleaseMutex(HANDLE mutex)
{
    // Must run on the owning thread, once for each time that it took the mutex.
    static_cast<Mutex*>(mutex)->unlock();
    return TRUE;
}

BOOL CloseHandle(HANDLE mutex)
{
    delete static_cast<Mutex*>(mutex);
    return TRUE;
}
