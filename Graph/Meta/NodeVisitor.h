#pragma once

#include "Base/Export.h"

namespace orvel::graph::meta
{

class Node;

/// Walks down through groups to their children, or up from a node to its direct parents. Node::Accept starts it.
class ORVEL_API NodeVisitor
{
public:
    explicit NodeVisitor(bool traverseParents = false) : m_traverseParents(traverseParents) {}
    virtual ~NodeVisitor() = default;

    /// @return whether the walk goes on beyond this node
    virtual bool Apply(Node* node) = 0;

    /// Follows each Apply, once the walk beyond the node is over.
    virtual void PostTraversal(Node*) {}

    bool ShouldTraverseParents() const { return m_traverseParents; }
    bool ShouldTraverseChildren() const { return !m_traverseParents; }

private:
    bool m_traverseParents;
};

} // namespace orvel::graph::meta
