#pragma once

#include "Base/Export.h"

namespace orvel::clouds
{

/// A mutex of the operating system.
class ORVEL_API Mutex
{
public:
    /// Holds a mutex for as long as it lives. Given none, it does nothing.
    class ORVEL_API Lock
    {
    public:
        explicit Lock(const Mutex* mutex);
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        ~Lock();

    private:
        const Mutex* m_mutex;
    };

    Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    ~Mutex();

private:
    void* m_handle;
};

} // namespace orvel::clouds
