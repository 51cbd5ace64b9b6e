#pragma once

#include "StandIns/Direct3D9/DeviceControl.h"

#include <memory>

namespace standin
{

class Device;

/// What a device creates. As in Direct3D there are two counts: the callers' references, which also hold the device,
/// and the device's own bindings, which are shared pointers. The object lives while it has either.
class Object : public std::enable_shared_from_this<Object>
{
public:
    Object(Device& device, ObjectKind kind) : m_device(device), m_kind(kind) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    ObjectKind GetKind() const { return m_kind; }
    Device& GetDevice() const { return m_device; }
    virtual bool IsInDefaultPool() const { return false; }

    /// A binding to this object or to one of its members.
    template <class Part>
    std::shared_ptr<Part> Share(Part* part)
    {
        return {shared_from_this(), part};
    }

protected:
    ULONG AddReference();
    ULONG RemoveReference();

private:
    Device& m_device;
    ObjectKind m_kind;
    ULONG m_references = 0;
    std::shared_ptr<Object> m_self; ///< set while there are references
};

/// Gives an Object, or a class derived from it, a COM interface.
template <class Interface, class Base = Object>
class Unknown : public Interface, public Base
{
public:
    using Base::Base;

    ULONG AddRef() final { return Base::AddReference(); }
    ULONG Release() final { return Base::RemoveReference(); }
};

/// Hands a new reference to a caller. A null object gives null.
template <class Interface, class Implementation>
HRESULT HandOut(Implementation* object, Interface** out)
{
    *out = object;
    if (object)
        object->AddRef();
    return D3D_OK;
}

} // namespace standin
