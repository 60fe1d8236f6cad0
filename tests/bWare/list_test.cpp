// Intrusive lists, their link markers, sorted insertion, positions, owning
// lists and pointer-node lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "bWare/inc/bList.h"
#include "bWare/inc/bSlotPool.h"

namespace {

// The markers are numbers stored in place of addresses, so links are compared as integers and
// never followed.
uintptr_t Link(const bNode* p) { return reinterpret_cast<uintptr_t>(p); }

// Reads a node's two links from raw storage after its destructor ran, the
// way a debugger would: the compiler may assume nothing about dead objects.
void ReadLinks(const void* storage, uintptr_t links[2])
{
    // This takes the two links to be the first two words of the object; the volatile reads keep
    // the compiler from dropping or guessing them.
    const volatile uintptr_t* words = static_cast<const volatile uintptr_t*>(storage);
    links[0] = words[0];
    links[1] = words[1];
}

// Destroys through a call the optimiser cannot see into, so that what the
// destructor leaves behind is read back from memory.
template <class T>
void DestroyInPlace(T* p)
{
    p->~T();
}
// The pointer itself is volatile, so it has to be loaded at each call and the compiler can't
// assume which function runs.
void (*volatile destroyNode)(bNode*) = DestroyInPlace<bNode>;
void (*volatile destroyList)(bList*) = DestroyInPlace<bList>;

// The key decides the order, while the id tells items of an equal key apart.
struct Item : public bTNode<Item> {
    int key;
    int id;
    Item(int k, int i) : key(k), id(i) {}
};

// Ascending order; a newcomer goes before older items of an equal key.
int Ascending(bNode* newNode, bNode* listNode)
{
    // Nonzero means go on past listNode and 0 means stop in front of it. Equal keys give 0, which
    // is why a newcomer lands before its equals.
    return static_cast<Item*>(newNode)->key > static_cast<Item*>(listNode)->key;
}
int AlwaysZero(bNode*, bNode*) { return 0; }
int NeverZero(bNode*, bNode*) { return 1; }

std::vector<int> Ids(bTList<Item>& list)
{
    std::vector<int> ids;
    // The end is the list's own head node and not null, so the walk has to compare with
    // EndOfList().
    for (Item* p = list.GetHead(); p != list.EndOfList(); p = p->GetNext())
        ids.push_back(p->id);
    return ids;
}

// Items that live on the stack must leave the list before it is destroyed.
void Release(bTList<Item>& list)
{
    // A list deletes the elements still in it when it is destroyed, which must not happen to
    // objects that were not made with new.
    while (!list.IsEmpty())
        list.RemoveHead();
}

TEST(ListMarkers, NodesShowWhetherTheyAreConstructedUnlinkedOrDestroyed)
{
    // Raw static storage lets the test run the destructor by hand and still read the memory
    // afterwards, with no second destructor call at the end of the scope.
    alignas(bNode) static unsigned char storage[sizeof(bNode)];
    bNode* node = new (storage) bNode;
    EXPECT_EQ(Link(node->Next), bNode::MARKER_CONSTRUCTED);
    EXPECT_EQ(Link(node->Prev), bNode::MARKER_CONSTRUCTED);
    EXPECT_FALSE(node->IsLinked());

    bList list;
    list.AddTail(node);
    EXPECT_TRUE(node->IsLinked());
    EXPECT_EQ(node->Remove(), node);
    EXPECT_EQ(Link(node->Next), bNode::MARKER_UNLINKED);
    EXPECT_EQ(Link(node->Prev), bNode::MARKER_UNLINKED);
    EXPECT_TRUE(list.IsEmpty());

    destroyNode(node);
    uintptr_t links[2];
    ReadLinks(storage, links);
    EXPECT_EQ(links[0], bNode::MARKER_DESTROYED);
    EXPECT_EQ(links[1], bNode::MARKER_DESTROYED);
}

TEST(ListMarkers, AHeadPointsAtItselfUntilDestroyed)
{
    alignas(bList) static unsigned char storage[sizeof(bList)];
    bList* list = new (storage) bList;
    EXPECT_TRUE(list->IsEmpty());
    // In an empty list GetHead() gives the address of the head node, not null, so callers must
    // test IsEmpty() or compare with EndOfList() before using the result as an element.
    EXPECT_EQ(list->GetHead(), &list->HeadNode);
    EXPECT_EQ(list->HeadNode.Prev, &list->HeadNode);

    destroyList(list);
    uintptr_t links[2];
    ReadLinks(storage, links);
    EXPECT_EQ(links[0], bNode::MARKER_DESTROYED);
    EXPECT_EQ(links[1], bNode::MARKER_DESTROYED);
}

TEST(ListMarkers, RemoveHeadUnlinksTheFirstElement)
{
    Item a(1, 1), b(2, 2);
    bTList<Item> list;
    list.AddTail(&a);
    list.AddTail(&b);
    EXPECT_EQ(list.RemoveHead(), &a);
    EXPECT_EQ(Link(a.Next), bNode::MARKER_UNLINKED);
    EXPECT_EQ(Link(a.Prev), bNode::MARKER_UNLINKED);
    EXPECT_EQ(list.GetHead(), &b);
    EXPECT_EQ(list.GetTail(), &b);
    Release(list);
}

TEST(Lists, HeadTailAndBeforeLinkInTheRightPlaces)
{
    Item a(0, 1), b(0, 2), c(0, 3), d(0, 4);
    bTList<Item> list;
    list.AddTail(&b);
    list.AddHead(&a);
    list.AddTail(&d);
    // At this point the list is b's and d's ids with a in front, 1, 2, 4; putting c before d makes
    // it 1, 2, 3, 4.
    c.AddBefore(&d);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(list.GetTail(), &d);
    EXPECT_EQ(list.RemoveTail(), &d);
    b.Remove();
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(a.GetNext(), &c);
    EXPECT_EQ(c.GetPrev(), &a);
    Release(list);
}

// Takes the two extreme comparisons as well as a real one: stopping at once puts the node at the
// head, and never stopping puts it at the tail. With keys 1, 3, 3, 5 and a new 4, Ascending passes
// 1, 3 and 3 and stops at 5, so the ids read 1, 2, 3, 0, 4.
TEST(Lists, AddSortedPlacesTheNodeBeforeTheFirstElementItStopsAt)
{
    struct Case {
        std::vector<int> keys;  // existing elements, ids 1, 2, ...
        int (*compare)(bNode*, bNode*);
        int newKey;
        std::vector<int> expected;  // ids after inserting id 0
    };
    const Case cases[] = {
        {{}, Ascending, 5, {0}},
        {{}, NeverZero, 5, {0}},
        {{1, 2, 3}, AlwaysZero, 9, {0, 1, 2, 3}},
        {{1, 2, 3}, NeverZero, 0, {1, 2, 3, 0}},
        {{1, 3, 3, 5}, Ascending, 3, {1, 0, 2, 3, 4}},
        {{1, 3, 3, 5}, Ascending, 0, {0, 1, 2, 3, 4}},
        {{1, 3, 3, 5}, Ascending, 9, {1, 2, 3, 4, 0}},
        {{1, 3, 3, 5}, Ascending, 4, {1, 2, 3, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys) + " + " + std::to_string(c.newKey));
        std::vector<Item> items;
        // The list holds pointers into the vector. Without the reserve, emplace_back could move
        // the items and leave the links pointing at freed memory.
        items.reserve(c.keys.size());
        bTList<Item> list;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            items.emplace_back(c.keys[i], static_cast<int>(i + 1));
            list.AddTail(&items.back());
        }
        Item added(c.newKey, 0);
        EXPECT_EQ(list.AddSorted(c.compare, &added), &added);
        EXPECT_EQ(Ids(list), c.expected);
        // The items and the added node must be unlinked before the scope ends, because the list
        // would otherwise try to delete them.
        Release(list);
    }
}

// One call has two uses: null asks for the number of elements, and a node asks for its position
// counted from 1. That leaves 0 free to mean that the node is not in the list.
TEST(Lists, TraversebListGivesPositionsAndTheCount)
{
    bTList<Item> list;
    Item a(0, 1), b(0, 2), c(0, 3), stranger(0, 4);
    EXPECT_EQ(list.TraversebList(nullptr), 0);
    EXPECT_EQ(list.TraversebList(&a), 0);

    list.AddTail(&a);
    list.AddTail(&b);
    list.AddTail(&c);
    EXPECT_EQ(list.TraversebList(nullptr), 3);
    EXPECT_EQ(list.CountElements(), 3);
    EXPECT_EQ(list.TraversebList(&a), 1);
    EXPECT_EQ(list.TraversebList(&b), 2);
    EXPECT_EQ(list.TraversebList(&c), 3);
    EXPECT_EQ(list.TraversebList(&stranger), 0);
    // The head node is where the walk ends, so it counts as no element and has no position.
    EXPECT_EQ(list.TraversebList(&list.HeadNode), 0);
    Release(list);
}

// Counts destructor runs in a static shared by several tests, so each of them sets it back to 0
// before it starts.
struct Counted : public bTNode<Counted> {
    static int destroyed;
    ~Counted() { ++destroyed; }
};
int Counted::destroyed = 0;

TEST(Lists, AnOwningListDeletesItsElements)
{
    Counted::destroyed = 0;
    Counted* kept = new Counted;
    {
        bTList<Counted> list;
        for (int i = 0; i < 3; ++i)
            list.AddTail(new Counted);
        list.AddTail(kept);
        // Taking the node out also takes it out of the list's ownership: four were added, but
        // three are deleted at the end of the scope, and kept has to be deleted by hand.
        kept->Remove();
    }
    EXPECT_EQ(Counted::destroyed, 3);
    EXPECT_EQ(Link(kept->Next), bNode::MARKER_UNLINKED);
    delete kept;
    EXPECT_EQ(Counted::destroyed, 4);
}

// The node pool is global and may already be in use by the time a test starts. The fixture
// therefore creates it only if it is missing and counts nodes as a difference from the number
// taken at the start.
class PointerListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bPNodeSlotPool)
            bPListInit(5120);
        nodesBefore = bPNodeSlotPool->NumAllocatedSlots;
    }
    int NodesInUse() const { return bPNodeSlotPool->NumAllocatedSlots - nodesBefore; }
    int nodesBefore = 0;
};

TEST_F(PointerListTest, DestroyingTheListFreesOnlyItsNodes)
{
    Counted::destroyed = 0;
    // These objects are not on the heap, and the counter is checked while they are still alive, so
    // any count above 0 would mean that the list had destroyed what it only points to.
    Counted objects[3];
    {
        bPList<Counted> list;
        for (Counted& object : objects)
            list.AddTail(&object);
        EXPECT_EQ(NodesInUse(), 3);
        EXPECT_EQ(list.CountElements(), 3);
        // Objects were added in array order, so walking the nodes has to give the array's
        // addresses one after another.
        Counted* expected = objects;
        for (bPNode* node = list.GetHead(); node != list.EndOfList(); node = node->GetNext())
            EXPECT_EQ(bPList<Counted>::ObjectOf(node), expected++);
    }
    EXPECT_EQ(NodesInUse(), 0);
    EXPECT_EQ(Counted::destroyed, 0);
}

TEST_F(PointerListTest, RemovingGivesBackTheObjectAndDestroysTheNode)
{
    int a = 1, b = 2, c = 3;
    bPList<int> list;
    list.AddTail(&b);
    list.AddHead(&a);
    list.AddTail(&c);
    EXPECT_EQ(bPList<int>::ObjectOf(list.GetHead()), &a);
    EXPECT_EQ(list.Find(&c), list.GetTail());
    // The list's own address serves as a pointer that was never added.
    EXPECT_EQ(list.Find(&list), nullptr);

    // Kept so that the node's memory can be looked at after RemoveHead has given its slot back to
    // the pool.
    bPNode* first = list.GetHead();
    EXPECT_EQ(list.RemoveHead(), &a);
    // The destroyed marker stays in the link the free-slot chain does not use.
    EXPECT_EQ(Link(first->Prev), bNode::MARKER_DESTROYED);
    EXPECT_EQ(NodesInUse(), 2);

    EXPECT_TRUE(list.Remove(&c));
    // The first call took out the one node for c, so the second finds none and answers false.
    EXPECT_FALSE(list.Remove(&c));
    EXPECT_EQ(NodesInUse(), 1);
    EXPECT_EQ(list.RemoveHead(), &b);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(NodesInUse(), 0);
    // The integers still hold 1, 2 and 3: removing nodes did not touch the objects.
    EXPECT_EQ(a + b + c, 6);
}

// Swaps the global pool for null twice to see both ways it comes into being, by bPListInit and by
// a first Malloc, and puts the saved pool back for the other tests.
TEST(PointerNodePool, StartUpSizesTheSharedPoolOnce)
{
    SlotPool* saved = bPNodeSlotPool;
    bPNodeSlotPool = nullptr;

    bPListInit(5120);
    SlotPool* shared = bPNodeSlotPool;
    // A pool is already there, so the smaller size is ignored and 5120 slots remain.
    bPListInit(10);
    SlotPool* afterSecondCall = bPNodeSlotPool;

    // Used before start-up, the pool is made small.
    bPNodeSlotPool = nullptr;
    bPNode* node = bPNode::Malloc();
    SlotPool* early = bPNodeSlotPool;
    // The node goes back while the global still names the pool it came from.
    bPNode::Free(node);
    // The old pool is restored ahead of the checks, because a failing ASSERT leaves the function
    // and would otherwise leave the global pointing at a pool made for this test.
    bPNodeSlotPool = saved;

    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(afterSecondCall, shared);
    EXPECT_GT(TheSlotPoolManager.SlotPoolList.TraversebList(shared), 0);
    EXPECT_STREQ(shared->DebugName, "bPNode SlotPool");
    EXPECT_EQ(shared->NumSlots, 5120);
    EXPECT_EQ(shared->MemoryPool, 0x10);
    EXPECT_GE(shared->SlotSize, static_cast<int>(sizeof(bPNode)));

    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->NumSlots, 32);
    // The node has been freed by now; its address is compared with null but not followed.
    EXPECT_NE(node, nullptr);
    bDeleteSlotPool(shared);
    bDeleteSlotPool(early);
}

} // namespace
