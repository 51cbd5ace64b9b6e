#pragma once

#include "Base/Referenced.h"

#include <iosfwd>
#include <vector>

namespace orvel::graph::meta
{

class ConstNodeVisitor;
class Group;
class NodeVisitor;

/// Anything that can be stepped in time, visited and streamed. Groups own a node; it only points back at them.
/// Copying never copies those links.
class ORVEL_API Node : public base::Referenced
{
public:
    Node() = default;
    Node(const Node& other) : Referenced(other) {}
    ~Node() override;

    /// A new node of the same class, or null if the class cannot be cloned.
    virtual Node* Clone() const { return nullptr; }
    virtual void Clear() {}

    virtual void Accept(ConstNodeVisitor& visitor) const;
    virtual void Accept(NodeVisitor& visitor);
    virtual void TraverseParents(ConstNodeVisitor& visitor) const;
    virtual void TraverseParents(NodeVisitor& visitor);

    /// Advances the node by a step in seconds.
    /// @return whether its children are to be advanced too
    virtual bool TimeStep(float) { return true; }

    /// Takes the definition of a node of the same class, and ignores any other.
    virtual Node& operator=(const Node&) { return *this; }

    /// The definition record: what the node is. With `recurse` a group's children are part of it.
    virtual std::ostream& RecursiveStreamOut(std::ostream& stream, bool recurse) const;
    virtual std::istream& RecursiveStreamIn(std::istream& stream, bool recurse);

    /// The state record: where the node stands in time.
    virtual std::ostream& RecursiveStateStreamOut(std::ostream& stream, bool recurse) const;
    virtual std::istream& RecursiveStateStreamIn(std::istream& stream, bool recurse);

    /// In the order of insertion. A group that holds the node twice is listed twice.
    const std::vector<Group*>& GetParents() const { return m_parents; }
    unsigned GetNumParents() const { return static_cast<unsigned>(m_parents.size()); }

    /// @param index  below GetNumParents
    Group* GetParent(unsigned index) const { return m_parents[index]; }
    bool HasAncestor(const Node* node) const;

    /// Moves a node that has exactly one parent to another group; false for any other node, or a null group.
    bool ReParent(Group* group);

    /// Deletes the node unless something else holds it.
    void RemoveFromAllParents();

protected:
    void AddParent(Group* group);
    void RemoveParent(Group* group);

    /// The node header: int32 0, the length of the qualified class name as int32, the name, int32 1.
    std::ostream& StreamOut(std::ostream& stream) const;
    std::istream& StreamIn(std::istream& stream);
    std::ostream& StateStreamOut(std::ostream& stream) const { return stream; }
    std::istream& StateStreamIn(std::istream& stream) { return stream; }

private:
    friend class Group;

    std::vector<Group*> m_parents;
};

/// The definition record, without children.
ORVEL_API std::ostream& operator<<(std::ostream& stream, const Node& node);
ORVEL_API std::istream& operator>>(std::istream& stream, Node& node);

} // namespace orvel::graph::meta
