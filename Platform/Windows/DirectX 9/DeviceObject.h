#pragma once

#include <utility>

namespace orvel::dx9
{

/// Holds one reference to a Direct3D or D3DX object. Converts to a plain pointer that does not own.
template <class T>
class DeviceObject
{
public:
    DeviceObject() = default;
    DeviceObject(DeviceObject&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~DeviceObject() { Reset(); }

    DeviceObject& operator=(DeviceObject other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    void Reset()
    {
        if (T* object = std::exchange(m_object, nullptr))
            object->Release();
    }

    /// Lets go of what it holds, and gives the place where a creating call is to put the new object.
    T** Receive()
    {
        Reset();
        return &m_object;
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    operator T*() const { return m_object; }

private:
    T* m_object = nullptr;
};

} // namespace orvel::dx9
