#pragma once

#include <map>

namespace orvel::graph::meta
{

/// Mix-in that keeps listeners, which it does not own. A client stays until it is removed as often as it was added.
template <class T>
class ClientUser
{
public:
    virtual ~ClientUser() = default;

    virtual void AddClient(T* client) { ++m_registrations[client]; }

    virtual void RemoveClient(T* client)
    {
        const auto found = m_registrations.find(client);
        if (found != m_registrations.end() && --found->second == 0)
            m_registrations.erase(found);
    }

protected:
    /// Gives the notice to each client once. A client may remove itself meanwhile.
    void NotifyClients(void (T::*notice)()) const
    {
        for (auto next = m_registrations.begin(); next != m_registrations.end();)
            (next++->first->*notice)();
    }

private:
    std::map<T*, int> m_registrations;
};

} // namespace orvel::graph::meta
