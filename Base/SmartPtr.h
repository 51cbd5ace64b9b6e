#pragma once

#include "Base/Referenced.h"

#include <utility>

namespace orvel::base
{

/// Shares the ownership of an object derived from Referenced. Converts to a plain pointer that does not own.
template <class T>
class SmartPtr
{
public:
    SmartPtr() = default;
    SmartPtr(T* object) : m_object(object)
    {
        if (m_object)
            m_object->intrusive_ptr_add_ref();
    }
    SmartPtr(const SmartPtr& other) : SmartPtr(other.m_object) {}
    SmartPtr(SmartPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~SmartPtr()
    {
        if (m_object)
            m_object->intrusive_ptr_release();
    }

    /// Takes hold of the new object before it lets go of the old one, which may be the same or its owner.
    SmartPtr& operator=(SmartPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    operator T*() const { return m_object; }

private:
    T* m_object = nullptr;
};

} // namespace orvel::base
