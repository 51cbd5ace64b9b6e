#include "Graph/Meta/Node.h"

#include "Base/RawStream.h"
#include "Base/TypeNames.h"
#include "Graph/Meta/ConstNodeVisitor.h"
#include "Graph/Meta/Group.h"
#include "Graph/Meta/NodeVisitor.h"

#include <algorithm>
#include <cstdint>

namespace orvel::graph::meta
{

namespace
{

constexpr std::int32_t HeaderBegin = 0;
constexpr std::int32_t HeaderEnd = 1;

} // namespace

Node::~Node()
{
    // A node that is deleted outright may still have parents. Their releases must not delete it a second time.
    intrusive_ptr_add_ref();
    RemoveFromAllParents();
    DeleteObservers();
}

void Node::Accept(ConstNodeVisitor& visitor) const
{
    if (visitor.Apply(this) && visitor.ShouldTraverseParents())
        TraverseParents(visitor);
    visitor.PostTraversal(this);
}

void Node::Accept(NodeVisitor& visitor)
{
    if (visitor.Apply(this) && visitor.ShouldTraverseParents())
        TraverseParents(visitor);
    visitor.PostTraversal(this);
}

void Node::TraverseParents(ConstNodeVisitor& visitor) const
{
    for (unsigned i = 0; i < GetNumParents(); ++i)
        GetParent(i)->Accept(visitor);
}

void Node::TraverseParents(NodeVisitor& visitor)
{
    for (unsigned i = 0; i < GetNumParents(); ++i)
    {
        // The visitor may release the parent. One that is not shared must not be held: letting go would delete it.
        Group* parent = GetParent(i);
        const base::SmartPtr<Group> keepAlive = parent->referenceCount() > 0 ? parent : nullptr;
        parent->Accept(visitor);
    }
}

std::ostream& Node::RecursiveStreamOut(std::ostream& stream, bool) const
{
    return StreamOut(stream);
}

std::istream& Node::RecursiveStreamIn(std::istream& stream, bool)
{
    return StreamIn(stream);
}

std::ostream& Node::RecursiveStateStreamOut(std::ostream& stream, bool) const
{
    return StateStreamOut(stream);
}

std::istream& Node::RecursiveStateStreamIn(std::istream& stream, bool)
{
    return StateStreamIn(stream);
}

bool Node::HasAncestor(const Node* node) const
{
    return std::any_of(m_parents.begin(), m_parents.end(),
                       [=](const Group* parent) { return parent == node || parent->HasAncestor(node); });
}

bool Node::ReParent(Group* group)
{
    if (GetNumParents() != 1 || !group)
        return false;
    if (group == GetParent(0))
        return true;

    const base::SmartPtr<Node> keepAlive = this;
    GetParent(0)->RemoveChild(this);
    return group->AddChild(keepAlive);
}

void Node::RemoveFromAllParents()
{
    // Each removal changes the list, and the last may delete this node.
    for (Group* parent : std::vector(m_parents))
        parent->RemoveChild(this);
}

void Node::AddParent(Group* group)
{
    m_parents.push_back(group);
    group->RecurseChildAdded(this);
}

void Node::RemoveParent(Group* group)
{
    group->RecurseChildRemoved(this);
    const auto found = std::find(m_parents.begin(), m_parents.end(), group);
    if (found != m_parents.end())
        m_parents.erase(found);
}

std::ostream& Node::StreamOut(std::ostream& stream) const
{
    if (stream.eof())
        return stream;

    const std::string name = base::GetQualifiedTypeName(this);
    const auto length = static_cast<std::int32_t>(name.size());
    base::WriteRaw(stream, HeaderBegin);
    base::WriteRaw(stream, length);
    stream.write(name.data(), length);
    return base::WriteRaw(stream, HeaderEnd);
}

std::istream& Node::StreamIn(std::istream& stream)
{
    std::int32_t marker = 0;
    if (stream.eof() || !base::ReadRaw(stream, marker) || marker != HeaderBegin)
        return stream;

    // The name is not compared with the class, so a record may be read into a class that streams the same values.
    std::int32_t length = 0;
    base::ReadRaw(stream, length);
    stream.ignore(std::max(length, 0));
    return base::ReadRaw(stream, marker);
}

std::ostream& operator<<(std::ostream& stream, const Node& node)
{
    return node.RecursiveStreamOut(stream, false);
}

std::istream& operator>>(std::istream& stream, Node& node)
{
    return node.RecursiveStreamIn(stream, false);
}

} // namespace orvel::graph::meta
