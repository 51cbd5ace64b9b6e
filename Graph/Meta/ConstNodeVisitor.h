/*
 * Read-only walk over the node graph: a node's Accept calls Apply, goes on to children or parents
 * when that returns true, and calls PostTraversal in either case.
 */
#pragma once

#include "Base/Export.h"

namespace orvel::graph::meta
{

class Node;

/// A NodeVisitor that leaves the nodes as they are.
class ORVEL_API ConstNodeVisitor
{
public:
    explicit ConstNodeVisitor(bool traverseParents = false) : m_traverseParents(traverseParents) {}
    virtual ~ConstNodeVisitor() = default;

    virtual bool Apply(const Node* node) = 0;

    virtual void PostTraversal(const Node*) {}

    bool ShouldTraverseParents() const { return m_traverseParents; }
    bool ShouldTraverseChildren() const { return !m_traverseParents; }

private:
    bool m_traverseParents;
};

} // namespace orvel::graph::meta
