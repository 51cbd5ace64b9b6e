/*
 * Counts callers' references; the first makes the object hold itself and its device, and the last
 * undoes both.
 */
#include "StandIns/Direct3D9/Object.h"

#include "StandIns/Direct3D9/Device.h"
#include "StandIns/Direct3D9/DeviceTime.h"
#include "StandIns/Direct3D9/Fatal.h"

namespace standin
{

ULONG Object::AddReference()
{
    if (m_references == 0)
    {
        m_self = shared_from_this();
        m_device.AddRef();
        m_device.GetLiveObjects().insert(this);
    }
    return ++m_references;
}

ULONG Object::RemoveReference()
{
    if (m_references == 0)
        Fatal("An object was released more often than it was referenced.");
    if (--m_references > 0)
        return m_references;

    const DeviceTime time;
    // Copied out first, because dropping m_self may destroy this object and its members before the
    // device is released.
    Device& device = m_device;
    device.GetLiveObjects().erase(this);
    std::shared_ptr<Object>().swap(m_self); // may destroy this object
    device.Release();
    return 0;
}

} // namespace standin
