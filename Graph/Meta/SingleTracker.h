#pragma once

#include "Graph/Meta/Node.h"

#include <algorithm>
#include <vector>

namespace orvel::graph::meta
{

/// Finds, among a group's descendants, the one that has implemented Interface the longest.
/// The group declares it with ORVEL_TRACKER and feeds it from its selector chains.
template <class Owner, class Interface>
class SingleTracker
{
public:
    virtual void ChildAdded(Owner*, Node* node)
    {
        if (auto* implementation = dynamic_cast<Interface*>(node))
            m_implementers.push_back({implementation, node});
    }

    /// Goes by the address alone: a node that leaves from its destructor no longer implements anything.
    virtual void ChildRemoved(Owner*, Node* node)
    {
        const auto found = std::find_if(m_implementers.rbegin(), m_implementers.rend(),
                                        [=](const Implementer& implementer) { return implementer.node == node; });
        if (found != m_implementers.rend())
            m_implementers.erase(std::next(found).base());
    }

    virtual void ChildModified(Owner*, Node*) {}

    /// Null when no descendant implements the interface.
    Interface* GetTracked() const { return m_implementers.empty() ? nullptr : m_implementers.front().implementation; }
    Node* GetTrackedNode() const { return m_implementers.empty() ? nullptr : m_implementers.front().node; }

    /// Implementers added and not yet removed.
    int GetCount() const { return static_cast<int>(m_implementers.size()); }

private:
    struct Implementer
    {
        Interface* implementation;
        Node* node;
    };

    std::vector<Implementer> m_implementers; ///< oldest first
};

} // namespace orvel::graph::meta
