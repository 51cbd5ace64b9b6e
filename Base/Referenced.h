#pragma once

#include "Base/Export.h"
#include "Base/Observer.h"

#include <memory>
#include <set>

namespace orvel::graph::meta
{
class Node;
}

namespace orvel::base
{

/// Base of every shared object: an intrusive reference count, meant to be driven by SmartPtr.
/// The count is not atomic. A copy is a new object, with no owners and no observers.
class ORVEL_API Referenced
{
public:
    Referenced() = default;
    Referenced(const Referenced&) {}
    Referenced& operator=(const Referenced&) { return *this; }
    virtual ~Referenced();

    void intrusive_ptr_add_ref() const { ++m_referenceCount; }

    /// Deletes the object when no owner is left.
    void intrusive_ptr_release();

    int referenceCount() const { return m_referenceCount; }

    /// An observer is told once, however often it is added. It is not owned.
    void AddObserver(Observer* observer);
    void RemoveObserver(Observer* observer);

protected:
    /// Runs after the last release, while the object is still whole and virtual calls reach the derived class.
    virtual void PrepareToDestroy() {}

private:
    friend class graph::meta::Node;

    void DeleteObservers();

    mutable int m_referenceCount = 0;
    std::unique_ptr<std::set<Observer*>> m_observers; ///< null until the first is added: most objects have none
};

} // namespace orvel::base
