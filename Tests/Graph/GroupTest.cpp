/*
 * Tests the graph of nodes and groups: its links, the news that climbs to ancestors, the visitors
 * that walk it and its records in a stream. Leaf and Branch give nodes a name of one letter, so
 * that children, events and walks can be compared as short strings. Groups share ownership of
 * their children by reference counts, so nodes made with `new` are handed over to a group or a
 * SmartPtr.
 */
#include "Graph/Meta/Group.h"

#include "Graph/Meta/ConstNodeVisitor.h"
#include "Graph/Meta/TimeStepVisitor.h"
#include "Tests/Support/Bytes.h"

#include <gmock/gmock.h>

#include <functional>
#include <sstream>

namespace
{

using namespace orvel::graph::meta;
using orvel::base::SmartPtr;
using testing::ElementsAre;

struct Named
{
    char name;
};

// Casts sideways from Node to Named, so the node has to be a Leaf or a Branch. For a plain Node
// the cast throws std::bad_cast.
char NameOf(const Node* node)
{
    return dynamic_cast<const Named&>(*node).name;
}

struct Leaf : Node, Named
{
    explicit Leaf(char letter) : Named{letter} {}

    bool TimeStep(float seconds) override
    {
        age += seconds;
        return true;
    }

    float age = 0;
};

/// Notes what it is told, as "+node:path".
struct Branch : Group, Named
{
    explicit Branch(char letter, std::initializer_list<Node*> children = {}) : Named{letter}
    {
        for (Node* child : children)
            AddChild(child);
        // The constructor's own AddChild calls are reported as well, and a test should see just
        // what happens later.
        news.clear();
    }

    void ChildAdded(Node* node, Path& path) override
    {
        // Noted before the call to the base, which passes the news on upwards, so the path is
        // still the one this group received. It runs from the node's parent up to the child of
        // this group.
        Note('+', node, path);
        Group::ChildAdded(node, path);
    }
    void ChildRemoved(Node* node, Path& path) override
    {
        Note('-', node, path);
        Group::ChildRemoved(node, path);
    }
    void ChildModified(Node* node) override
    {
        Note('*', node, {});
        Group::ChildModified(node);
    }

    void Note(char event, const Node* node, const Path& path)
    {
        news.push_back({event, NameOf(node), ':'});
        for (const Node* group : path)
            news.back() += NameOf(group);
    }

    std::string Children() const
    {
        std::string names;
        for (unsigned i = 0; i < GetNumChildren(); ++i)
            names += NameOf(GetChild(i));
        return names;
    }

    std::vector<std::string> news;
};

/// Writes its walk as nested brackets.
template <class Visitor, class NodePointer>
struct Walker : Visitor
{
    using Visitor::Visitor;

    bool Apply(NodePointer node) override
    {
        walk += {NameOf(node), '('};
        return visit(node);
    }
    // Also called for a node where Apply returned false, so a refused node appears as "X()".
    void PostTraversal(NodePointer) override { walk += ')'; }

    std::function<bool(NodePointer)> visit = [](NodePointer node) { return NameOf(node) != 'X'; };
    std::string walk;
};

TEST(Group, InsertsAndRemovesByPosition)
{
    Branch group('G', {new Leaf('a')});
    EXPECT_FALSE(group.AddChild(nullptr));
    group.InsertChild(0, new Leaf('b'));
    // A position past the end appends. The children are now "bab", with one node in two places,
    // and the next insertion makes them "bcab".
    group.InsertChild(99, group.GetChildPtr(0));
    group.InsertChild(1, new Leaf('c'));
    EXPECT_EQ(group.Children(), "bcab");
    EXPECT_EQ(group.GetChild(4), nullptr);

    // Removal by pointer takes the first place of the node, at 0, although the pointer was fetched
    // from place 3.
    EXPECT_TRUE(group.RemoveChild(group.GetChildPtr(3)));
    EXPECT_EQ(group.Children(), "cab");
    EXPECT_THAT(group.GetChild(2)->GetParents(), ElementsAre(&group));

    EXPECT_FALSE(group.RemoveChild(3, 1));
    // The 0u picks the overload that takes a position, as a plain 0 could also be a null pointer.
    EXPECT_FALSE(group.RemoveChild(0u, 0));
    EXPECT_FALSE(group.RemoveChild(&group));
    // A count that is too large stops at the last child.
    EXPECT_TRUE(group.RemoveChild(1, ~0u));
    EXPECT_EQ(group.Children(), "c");
}

TEST(Group, TellsEveryAncestorOfAWholeSubtree)
{
    auto* parent = new Branch('P');
    auto* leaf = new Leaf('a');
    Branch root('R', {parent});
    // The whole subtree arrives at once, and the root hears of the group first and then of each
    // leaf, with the longer path "GP".
    parent->AddChild(new Branch('G', {leaf, new Leaf('b')}));
    leaf->GetParent(0)->ChildModified(leaf);
    // The group and its leaves lose their last owner here, so `leaf` must not be used afterwards.
    parent->ClearChildren();
    EXPECT_THAT(root.news, ElementsAre("+G:P", "+a:GP", "+b:GP", "*a:", "-G:P", "-a:GP", "-b:GP"));
}

TEST(Group, ReParentsOnlyANodeWithOneParent)
{
    auto* leaf = new Leaf('a');
    auto* inner = new Branch('I');
    Branch root('R', {leaf, inner});
    EXPECT_FALSE(leaf->ReParent(nullptr));
    // Moving to the parent it already has succeeds without any news.
    EXPECT_TRUE(leaf->ReParent(&root));
    EXPECT_TRUE(root.news.empty());

    EXPECT_TRUE(leaf->ReParent(inner));
    EXPECT_EQ(root.Children() + inner->Children(), "Ia");
    EXPECT_TRUE(leaf->HasAncestor(&root));
    EXPECT_FALSE(inner->HasAncestor(leaf));

    // The leaf now has two parents, so ReParent cannot tell which link to move. The root finds it
    // twice, directly and through `inner`.
    root.AddChild(leaf);
    EXPECT_FALSE(leaf->ReParent(&root));
    EXPECT_EQ(root.CountInstancesOfDescendant(leaf), 2u);
    leaf->RemoveFromAllParents();
    EXPECT_EQ(root.Children() + inner->Children(), "I");
}

TEST(Group, ChildrenOutliveAGroupHoweverItDies)
{
    const SmartPtr<Leaf> leaf = new Leaf('a');
    {
        const SmartPtr<Branch> shared = new Branch('S', {leaf});
        const Branch onTheStack('T', {leaf});
        const SmartPtr<Node> clone = shared->Clone();
        EXPECT_EQ(dynamic_cast<Group&>(*clone).GetNumChildren(), 0u);
        EXPECT_EQ(leaf->GetNumParents(), 2u);
    }
    // Both groups took themselves off the leaf's list of parents as they died, and just the
    // SmartPtr above still counts.
    EXPECT_EQ(leaf->GetNumParents(), 0u);
    EXPECT_EQ(leaf->referenceCount(), 1);
}

TEST(Group, CopyingNeverCopiesLinks)
{
    auto* source = new Branch('S', {new Leaf('a')});
    const Branch root('R', {source});
    const Node& node = *source;

    Branch target('T', {new Leaf('b')});
    // The qualified call assigns the Group part alone, and the cast below does the same for the
    // Node part. Neither may touch the links of the target.
    target.Group::operator=(*source);
    static_cast<Node&>(target) = node;
    EXPECT_EQ(target.Children(), "b");
    EXPECT_EQ(target.GetNumParents() + Group(node).GetNumChildren() + Group(node).GetNumParents(), 0u);

    Node copy(node);
    copy = node;
    EXPECT_EQ(copy.GetNumParents() + copy.referenceCount(), 0u);
    EXPECT_EQ(copy.Clone(), nullptr);
}

TEST(NodeVisitor, WalksDownThroughGroupsOrUpToDirectParents)
{
    auto* leaf = new Leaf('a');
    // The leaf has three parents. The walk down does not enter X, and the walk up from the leaf
    // names its parents but not the root above them.
    Branch root('R', {new Branch('G', {leaf}), new Branch('X', {leaf})});
    Branch unshared('U', {leaf});
    const struct
    {
        Node* start;
        bool upwards;
        const char* walk;
    } cases[] = {{&root, false, "R(G(a())X())"}, {leaf, true, "a(G()X()U())"}, {root.GetChild(0), true, "G()"}};
    for (const auto& c : cases)
    {
        Walker<NodeVisitor, Node*> walker(c.upwards);
        Walker<ConstNodeVisitor, const Node*> constWalker(c.upwards);
        c.start->Accept(walker);
        c.start->Accept(constWalker);
        EXPECT_EQ(walker.walk, c.walk);
        EXPECT_EQ(constWalker.walk, c.walk);
    }
}

TEST(NodeVisitor, MayRemoveTheNodeThatItVisits)
{
    Branch root('R', {new Branch('G', {new Leaf('a')}), new Leaf('b'), new Leaf('c')});
    Walker<NodeVisitor, Node*> walker;
    // The walk still enters G after its removal, so the visitor must keep it alive. 'b' slides
    // into the place of G and is passed over.
    walker.visit = [&](Node* node) { return NameOf(node) != 'G' || root.RemoveChild(node); };
    root.Accept(walker);
    EXPECT_EQ(walker.walk, "R(G(a())c())");
}

TEST(TimeStepVisitor, StepsEveryNodeBelow)
{
    auto* leaf = new Leaf('a');
    Branch root('R', {leaf, new Branch('G', {leaf})});
    TimeStepVisitor visitor;
    visitor.SetTimeStep(0.25f);
    root.Accept(visitor);
    // The leaf is reached twice, directly and through G: 2 * 0.25.
    EXPECT_EQ(leaf->age, 0.5f);
}

// The second number is the length of the name, 24 characters, so the header has 4 + 4 + 24 + 4 =
// 36 bytes.
const std::string NodeHeader = test::Bytes(0, 24) + "orvel::graph::meta::Node" + test::Bytes(1);

TEST(NodeRecord, IsAHeaderUnlessTheStreamIsAtItsEnd)
{
    std::ostringstream record, ended;
    ended.setstate(std::ios::eofbit);
    // The plain Group adds nothing, so the record is the header of the Node alone.
    record << Node() << Group();
    ended << Node();
    EXPECT_EQ(record.str(), NodeHeader);
    EXPECT_EQ(ended.str(), "");
}

TEST(NodeRecord, StateOfAPlainGroupIsEmpty)
{
    Branch group('G', {new Leaf('a')});
    std::stringstream record;
    group.RecursiveStateStreamOut(record, true);
    EXPECT_EQ(record.str(), "");
    EXPECT_TRUE(group.RecursiveStateStreamIn(record, true));
}

TEST(NodeRecord, ReaderSkipsTheHeaderOrFails)
{
    const struct
    {
        std::string bytes;
        // The 'x' marks where reading must stop. A first number other than 0 is the whole header,
        // and a negative length means that no name follows. The last two run out of bytes, one in
        // a name of huge length and one inside the final number, as 34 is less than 36.
        bool good;
    } cases[] = {{NodeHeader + 'x', true},
                 {test::Bytes(7, 'x'), true},
                 {test::Bytes(0, -5, 1, 'x'), true},
                 {test::Bytes(0, 0x7FFFFFFF, 1, 'x'), false},
                 {NodeHeader.substr(0, 34), false}};
    for (const auto& c : cases)
    {
        Node node;
        std::istringstream record(c.bytes);
        EXPECT_EQ(static_cast<bool>(record >> node), c.good);
        EXPECT_EQ(record.get(), c.good ? 'x' : EOF);
    }
}

TEST(NodeRecord, GroupIsReadIntoItsExistingChildren)
{
    Group group;
    group.AddChild(new Node);
    group.AddChild(Group::Creator());
    std::stringstream record;
    group.RecursiveStreamOut(record, true);
    // The number of children comes first, then each child in turn: a header for the node and a
    // count of 0 for the empty group.
    EXPECT_EQ(record.str(), test::Bytes(2u) + NodeHeader + test::Bytes(0u));

    EXPECT_TRUE(group.RecursiveStreamIn(record, true));
    EXPECT_EQ(record.peek(), EOF);
    std::istringstream again(record.str());
    // The record speaks of two children and this group has none. Reading creates no children, so
    // it fails.
    EXPECT_FALSE(Group().RecursiveStreamIn(again, true));
}

} // namespace
