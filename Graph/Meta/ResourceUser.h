#pragma once

namespace orvel::graph::meta
{

/// Mix-in that holds one optional service, such as a MemoryInterface. The service is not owned.
template <class T>
class ResourceUser
{
public:
    virtual ~ResourceUser() = default;

    virtual void SetResourceInterface(T* resource) { m_resource = resource; }

    /// Null until one is set.
    T* GetResourceInterface() { return m_resource; }
    const T* GetResourceInterface() const { return m_resource; }

private:
    T* m_resource = nullptr;
};

} // namespace orvel::graph::meta
