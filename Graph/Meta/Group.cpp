/*
 * Keeps a group's child list in step with the children's parent links, and reports changes to the
 * groups above. Insertion stores the child first; Node::AddParent then records the link and comes
 * back through RecurseChildAdded. Removal runs the other way round: RecurseChildRemoved reports
 * first, then the link goes and finally the list entry. ReportSubtree covers the whole subtree
 * that joins or leaves, while TellParents carries each notice upwards, both sharing one Path that
 * they restore before returning.
 */
#include "Graph/Meta/Group.h"

#include "Base/RawStream.h"
#include "Graph/Meta/ConstNodeVisitor.h"
#include "Graph/Meta/NodeVisitor.h"

#include <algorithm>
#include <cstdint>

namespace orvel::graph::meta
{

Group::~Group()
{
    // Only a group that is deleted outright still has children. They must not keep a pointer to it.
    ClearChildren();
}

void Group::PrepareToDestroy()
{
    // Outside the destructor, RemoveChild and ChildRemoved still reach a derived class's
    // overrides; in ~Group, virtual calls stop at Group's own versions.
    ClearChildren();
}

Node* Group::Creator()
{
    return new Group;
}

Node* Group::Clone() const
{
    return new Group(*this);
}

void Group::Accept(ConstNodeVisitor& visitor) const
{
    // A visitor that walks upwards ends at the first group it enters, because only Node::Accept
    // goes on to parents.
    if (visitor.Apply(this) && visitor.ShouldTraverseChildren())
        Traverse(visitor);
    visitor.PostTraversal(this);
}

void Group::Accept(NodeVisitor& visitor)
{
    if (visitor.Apply(this) && visitor.ShouldTraverseChildren())
        Traverse(visitor);
    visitor.PostTraversal(this);
}

void Group::Traverse(ConstNodeVisitor& visitor) const
{
    for (unsigned i = 0; i < GetNumChildren(); ++i)
        m_children[i]->Accept(visitor);
}

void Group::Traverse(NodeVisitor& visitor)
{
    // The visitor may change the list, and remove the very child that it is visiting.
    for (unsigned i = 0; i < GetNumChildren(); ++i)
    {
        const base::SmartPtr<Node> child = m_children[i];
        child->Accept(visitor);
    }
}

std::ostream& Group::RecursiveStreamOut(std::ostream& stream, bool recurse) const
{
    if (!recurse)
        return stream;

    base::WriteRaw<std::uint32_t>(stream, GetNumChildren());
    for (const auto& child : m_children)
        child->RecursiveStreamOut(stream, true);
    return stream;
}

std::istream& Group::RecursiveStreamIn(std::istream& stream, bool recurse)
{
    std::uint32_t count = 0;
    if (!recurse || !base::ReadRaw(stream, count))
        return stream;

    if (count != GetNumChildren())
        stream.setstate(std::ios::failbit);
    else
        for (const auto& child : m_children)
            child->RecursiveStreamIn(stream, true);
    return stream;
}

bool Group::InsertChild(unsigned index, const base::SmartPtr<Node>& child)
{
    return InsertChild(index, child.get());
}

bool Group::InsertChild(unsigned index, Node* child)
{
    if (!child)
        return false;

    // A ChildAdded override may remove the child again while AddParent is still running on it.
    const base::SmartPtr<Node> keepAlive = child;
    m_children.insert(m_children.begin() + std::min(index, GetNumChildren()), keepAlive);
    child->AddParent(this);
    return true;
}

bool Group::RemoveChild(unsigned start, unsigned count)
{
    if (start >= GetNumChildren() || count == 0)
        return false;

    // Cutting the count before adding it keeps the sum from wrapping: with 5 children, start 2 and
    // count 4294967295 give 2 + 3 = 5.
    const unsigned end = start + std::min(count, GetNumChildren() - start);
    for (unsigned i = start; i < end; ++i)
        m_children[i]->RemoveParent(this);

    // The children's destructors run once the list is in order again.
    const std::vector<base::SmartPtr<Node>> removed(m_children.begin() + start, m_children.begin() + end);
    m_children.erase(m_children.begin() + start, m_children.begin() + end);
    return true;
}

bool Group::RemoveChild(const base::SmartPtr<Node>& child)
{
    // For a node that is no child the index equals GetNumChildren, which the range overload
    // rejects.
    return RemoveChild(GetChildIndex(child), 1);
}

bool Group::RemoveChild(Node* child)
{
    return RemoveChild(GetChildIndex(child), 1);
}

void Group::ClearChildren()
{
    RemoveChild(0, GetNumChildren());
}

unsigned Group::GetChildIndex(const Node* child) const
{
    return static_cast<unsigned>(std::find(m_children.begin(), m_children.end(), child) - m_children.begin());
}

unsigned Group::CountInstancesOfDescendant(const Node* node) const
{
    unsigned count = 0;
    // Counts add up over every route: a node held twice by a group that is itself held twice here
    // gives 2 + 2 = 4.
    for (const Node* child : m_children)
    {
        if (const auto* group = dynamic_cast<const Group*>(child))
            count += group->CountInstancesOfDescendant(node);
        if (child == node)
            ++count;
    }
    return count;
}

void Group::ChildAdded(Node* node, Path& path)
{
    TellParents(&Group::ChildAdded, node, path);
}

void Group::ChildRemoved(Node* node, Path& path)
{
    TellParents(&Group::ChildRemoved, node, path);
}

void Group::ChildModified(Node* node)
{
    // A parent that holds this group twice is listed twice, and so is told twice.
    for (unsigned i = 0; i < GetNumParents(); ++i)
        GetParent(i)->ChildModified(node);
}

void Group::RecurseChildAdded(Node* node)
{
    Path path;
    RecurseChildAdded(node, path);
}

void Group::RecurseChildAdded(Node* node, Path& path)
{
    ReportSubtree(&Group::ChildAdded, node, path);
}

void Group::RecurseChildRemoved(Node* node)
{
    Path path;
    RecurseChildRemoved(node, path);
}

void Group::RecurseChildRemoved(Node* node, Path& path)
{
    ReportSubtree(&Group::ChildRemoved, node, path);
}

void Group::TellParents(Notice notice, Node* node, Path& path)
{
    // The path grows on the way up: for a node added to B, inside A, B is told with an empty path
    // and A with {B}.
    path.push_back(this);
    for (unsigned i = 0; i < GetNumParents(); ++i)
        (GetParent(i)->*notice)(node, path);
    path.pop_back();
}

void Group::ReportSubtree(Notice notice, Node* node, Path& path)
{
    (this->*notice)(node, path);

    if (auto* group = dynamic_cast<Group*>(node))
    {
        // Notices still start at this group, so the holder goes in front. If G with child c joins
        // A, A is told of G with {} and of c with {G}; A's parent gets {A} and {G, A}.
        path.insert(path.begin(), group);
        for (unsigned i = 0; i < group->GetNumChildren(); ++i)
            ReportSubtree(notice, group->GetChild(i), path);
        path.erase(path.begin());
    }
}

} // namespace orvel::graph::meta
