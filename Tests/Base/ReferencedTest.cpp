/*
 * Checks the life of reference-counted objects: when the last SmartPtr lets go, what assignment
 * does to the counts, and how observers hear of the end. Shared writes its last two steps to a log
 * that outlives it, and Watcher keeps the addresses it is told.
 */
#include "Base/SmartPtr.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace
{

using namespace orvel::base;
using testing::ElementsAre;

using Log = std::vector<std::string>;

struct FirstBase
{
    virtual ~FirstBase() = default;
};

/// Referenced is not the first base, as in the renderers.
struct Shared : FirstBase, Referenced
{
    explicit Shared(Log& events) : log(events) {}
    ~Shared() override { log.push_back("destroy"); }
    void PrepareToDestroy() override { log.push_back("prepare"); }

    Log& log;
    SmartPtr<Shared> next;
};

struct Watcher : Observer
{
    void objectDeleted(Referenced* object) override { told.push_back(object); }
    std::vector<Referenced*> told;
};

TEST(SmartPtr, LastOwnerPreparesAndThenDestroys)
{
    Log log;
    SmartPtr<Shared> first = new Shared(log);
    // Assigning the object to its own only owner must not let the count touch zero on the way.
    first = first.get();
    SmartPtr<Shared> second = first;
    EXPECT_EQ(first->referenceCount(), 2);

    first = nullptr;
    EXPECT_TRUE(log.empty());
    second = nullptr;
    EXPECT_THAT(log, ElementsAre("prepare", "destroy"));
}

TEST(SmartPtr, TakesAnObjectThatOnlyItsOldObjectHeld)
{
    Log head, tail;
    SmartPtr<Shared> list = new Shared(head);
    list->next = new Shared(tail);
    // The old head holds the only other reference to the new object, so the pointer must take its
    // share before it releases the head.
    list = list->next;
    EXPECT_FALSE(head.empty());
    EXPECT_TRUE(tail.empty());
}

TEST(Referenced, TellsEachObserverOnceAndCopiesNeitherCountNorObservers)
{
    Watcher twice, removed;
    SmartPtr<Referenced> object = new Referenced;
    Referenced* address = object;
    object->AddObserver(&twice);
    object->AddObserver(&twice);
    object->AddObserver(&removed);
    object->RemoveObserver(&removed);
    {
        // Had the observers been copied too, the end of this copy would add a second address to
        // the list checked below.
        Referenced copy(*object);
        copy = *object;
        EXPECT_EQ(copy.referenceCount(), 0);
    }

    object = nullptr;
    EXPECT_THAT(twice.told, ElementsAre(address));
    EXPECT_TRUE(removed.told.empty());
}

} // namespace
