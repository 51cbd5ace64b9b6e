#pragma once

#include "Base/SmartPtr.h"
#include "Graph/Meta/Node.h"

#include <vector>

namespace orvel::graph::meta
{

/// A node that owns an ordered list of children. It may hold a node more than once, but never one of its ancestors.
/// A copy has no children.
class ORVEL_API Group : public Node
{
public:
    /// The groups from the one that holds a reported node up to the one that is being told.
    using Path = std::vector<Node*>;

    Group() = default;
    Group(const Group& other) : Node(other) {}
    explicit Group(const Node&) {}
    ~Group() override;

    static Node* Creator();
    Node* Clone() const override;
    Group& operator=(const Group&) { return *this; }
    Group& operator=(const Node&) override { return *this; }

    void Accept(ConstNodeVisitor& visitor) const override;
    void Accept(NodeVisitor& visitor) override;

    /// A group has no header. With `recurse` its record is a uint32 count and the children's records, which are read
    /// into the existing children in order; another count fails the stream.
    std::ostream& RecursiveStreamOut(std::ostream& stream, bool recurse) const override;
    std::istream& RecursiveStreamIn(std::istream& stream, bool recurse) override;

    /// Told of every node that joins, leaves or changes anywhere below. An override passes the news on by calling
    /// these.
    virtual void ChildAdded(Node* node, Path& path);
    virtual void ChildRemoved(Node* node, Path& path);
    virtual void ChildModified(Node* node);

    virtual void Traverse(ConstNodeVisitor& visitor) const;
    virtual void Traverse(NodeVisitor& visitor);

    /// Removes a range, cut to the end of the list, or the first occurrence of a node.
    /// @return whether anything was removed
    virtual bool RemoveChild(unsigned start, unsigned count);
    virtual bool RemoveChild(const base::SmartPtr<Node>& child);
    virtual bool RemoveChild(Node* child);
    void ClearChildren();

    /// Inserts before `index`, or appends when that is beyond the end.
    /// @return false for a null child
    bool InsertChild(unsigned index, const base::SmartPtr<Node>& child);
    bool InsertChild(unsigned index, Node* child);
    bool AddChild(const base::SmartPtr<Node>& child) { return AddChild(child.get()); }
    bool AddChild(Node* child) { return InsertChild(GetNumChildren(), child); }

    unsigned GetNumChildren() const { return static_cast<unsigned>(m_children.size()); }

    /// Null beyond the end.
    Node* GetChild(unsigned index) { return index < GetNumChildren() ? m_children[index].get() : nullptr; }
    const Node* GetChild(unsigned index) const { return index < GetNumChildren() ? m_children[index].get() : nullptr; }

    /// @param index  below GetNumChildren
    base::SmartPtr<Node>& GetChildPtr(unsigned index) { return m_children[index]; }

    /// The first position of the node, or GetNumChildren when it is no child.
    unsigned GetChildIndex(const Node* child) const;

    /// The number of ways that lead down from here to the node.
    unsigned CountInstancesOfDescendant(const Node* node) const;

    /// Reports a node to ChildAdded or ChildRemoved, and then its whole subtree, depth first.
    void RecurseChildAdded(Node* node);
    void RecurseChildAdded(Node* node, Path& path);
    void RecurseChildRemoved(Node* node);
    void RecurseChildRemoved(Node* node, Path& path);

protected:
    void PrepareToDestroy() override;

    std::ostream& StreamOut(std::ostream& stream) const { return stream; }
    std::istream& StreamIn(std::istream& stream) { return stream; }
    std::ostream& StateStreamOut(std::ostream& stream) const { return stream; }
    std::istream& StateStreamIn(std::istream& stream) { return stream; }

private:
    using Notice = void (Group::*)(Node*, Path&);

    void TellParents(Notice notice, Node* node, Path& path);
    void ReportSubtree(Notice notice, Node* node, Path& path);

    std::vector<base::SmartPtr<Node>> m_children;
};

} // namespace orvel::graph::meta
