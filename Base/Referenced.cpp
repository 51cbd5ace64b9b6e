#include "Base/Referenced.h"

namespace orvel::base
{

Referenced::~Referenced()
{
    DeleteObservers();
}

void Referenced::intrusive_ptr_release()
{
    if (--m_referenceCount > 0)
        return;
    PrepareToDestroy();
    delete this;
}

void Referenced::AddObserver(Observer* observer)
{
    if (!m_observers)
        m_observers = std::make_unique<std::set<Observer*>>();
    m_observers->insert(observer);
}

void Referenced::RemoveObserver(Observer* observer)
{
    if (m_observers)
        m_observers->erase(observer);
}

void Referenced::DeleteObservers()
{
    // The set is taken first, so that an observer may remove itself while it is being told.
    if (const auto observers = std::move(m_observers))
        for (Observer* observer : *observers)
            observer->objectDeleted(this);
}

} // namespace orvel::base
