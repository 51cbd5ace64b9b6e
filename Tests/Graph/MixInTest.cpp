/*
 * Checks how a node follows its children by interface, how it notifies registered clients, and how
 * memory blocks find their way back to their source. Tower serves the first two: it hands its
 * child events to the selectors, which keep m_bells up to date, and it makes NotifyClients public.
 * Bell is both Node and Audible, so one object can be added as a child and be found by the
 * tracker.
 */
#include "Graph/Meta/ClientUser.h"
#include "Graph/Meta/Group.h"
#include "Graph/Meta/MemoryAllocator.h"
#include "Graph/Meta/Reflection.h"
#include "Graph/Meta/SingleTracker.h"
#include "Tests/Support/CountingMemory.h"

#include <gtest/gtest.h>

namespace
{

using namespace orvel::graph::meta;
using orvel::base::SmartPtr;

struct Audible
{
    virtual void Ring() { ++rings; }
    int rings = 0;
};

struct Bell : Node, Audible
{
};

class Tower : public Group, public ClientUser<Audible>
{
public:
    ORVEL_REFLECTED(Tower, 0, 7);
    ORVEL_PROPERTY(0, float, Height, 1, Stored(), "");
    ORVEL_TRACKER(7, Audible, m_bells);
    ORVEL_SELECTORS(7);

    void ChildAdded(Node* node, Path& path) override { SelectorsChildAdded(node, path); }
    void ChildRemoved(Node* node, Path& path) override { SelectorsChildRemoved(node, path); }

    const auto& Bells() const { return m_bells; }
    using ClientUser::NotifyClients;
};

TEST(SingleTracker, KeepsTheOldestImplementerThatIsStillThere)
{
    Tower tower;
    const SmartPtr<Group> loft = new Group;
    const SmartPtr<Bell> first = new Bell, second = new Bell;
    // The bell joins loft before loft joins tower, so finding it later means that a whole added
    // subtree is searched.
    loft->AddChild(first);
    tower.AddChild(new Node);
    EXPECT_EQ(tower.Bells().GetTracked(), nullptr);

    tower.AddChild(loft);
    tower.AddChild(second);
    EXPECT_EQ(tower.Bells().GetTracked(), first.get());
    EXPECT_EQ(tower.Bells().GetCount(), 2);

    // Taking loft away takes first with it, and the tracker falls back to second.
    tower.RemoveChild(loft);
    EXPECT_EQ(tower.Bells().GetTrackedNode(), second.get());
    tower.RemoveChild(second);
    EXPECT_EQ(tower.Bells().GetTracked(), nullptr);
}

TEST(SingleTracker, ForgetsANodeThatIsDeletedOutright)
{
    Tower tower;
    auto* bell = new Bell;
    tower.AddChild(bell);
    delete bell;
    EXPECT_EQ(tower.Bells().GetTracked(), nullptr);
    EXPECT_EQ(tower.GetNumChildren(), 0u);
}

TEST(ClientUser, TellsAClientOnceUntilItsLastRemoval)
{
    Tower tower;
    Audible client, stranger;
    tower.AddClient(&client);
    tower.AddClient(&client);
    tower.RemoveClient(&stranger);
    // The client was added twice and each pass removes it once after ringing: the second ring
    // still arrives, the third finds no registration left.
    for (const int rings : {1, 2, 2})
    {
        tower.NotifyClients(&Audible::Ring);
        EXPECT_EQ(client.rings, rings);
        tower.RemoveClient(&client);
    }
    EXPECT_EQ(stranger.rings, 0);
}

TEST(MemoryAllocator, BlocksGoBackTheWayTheyCame)
{
    test::CountingMemory memory;
    MemoryVector<float> table(8);
    table = MemoryVector<float>(16, &memory);
    auto object = MakeInMemory<std::string>(&memory, 100, 'x');
    EXPECT_EQ(memory.GetLiveBlocks(), 2u);

    // Both blocks must return to memory although their replacements come from elsewhere.
    table = MemoryVector<float>(4);
    object = MakeInMemory<std::string>(nullptr);
    EXPECT_EQ(memory.GetLiveBlocks(), 0u);
}

} // namespace
