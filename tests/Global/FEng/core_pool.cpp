#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Global/src/FEng/FEPool.h"

namespace {
struct Rec {
    int a, b, c;
};
}  // namespace

TEST(FEPool, ObjectPoolGrowsByNodesAndReleasesEmptyOnes)
{
    ObjectPool<Rec, 4> pool;
    EXPECT_EQ(pool.GetNumNodes(), 0u);
    std::vector<void*> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(pool.AllocSingle());
    EXPECT_EQ(pool.GetNumNodes(), 1u);
    // Slots of one node are consecutive, lowest first.
    EXPECT_EQ(static_cast<char*>(got[1]) - static_cast<char*>(got[0]), static_cast<long>(sizeof(Rec)));
    // A freed slot is reused before a new node is made.
    pool.Free(got[1]);
    EXPECT_EQ(pool.AllocSingle(), got[1]);
    EXPECT_EQ(pool.GetNumNodes(), 1u);

    // A full pool grows by a node at the head, which takes the next requests
    // while it has room, even when an older node has a free slot again.
    got.push_back(pool.AllocSingle());
    EXPECT_EQ(pool.GetNumNodes(), 2u);
    pool.Free(got[2]);
    void* next = pool.AllocSingle();
    EXPECT_EQ(static_cast<char*>(next) - static_cast<char*>(got[4]), static_cast<long>(sizeof(Rec)));
    got[2] = next;

    // Addresses the pool does not hold are ignored.
    Rec outside;
    pool.Free(&outside);
    pool.Free(nullptr);
    pool.Free(static_cast<char*>(got[0]) + 1);
    EXPECT_EQ(pool.GetNumUsed(), 5u);

    // A node goes as soon as it empties.
    pool.Free(got[4]);
    pool.Free(got[2]);
    EXPECT_EQ(pool.GetNumNodes(), 1u);
    pool.Free(got[0]);
    pool.Free(got[1]);
    pool.Free(got[3]);
    EXPECT_EQ(pool.GetNumNodes(), 0u);
}

TEST(FEPool, ArrayPoolRefusesOversizedRequestsWithoutAddingANode)
{
    ObjectArrayPool<Rec, 8> pool;
    EXPECT_EQ(pool.Alloc(9), nullptr);
    EXPECT_EQ(pool.Alloc(0), nullptr);
    EXPECT_EQ(pool.GetNumNodes(), 0u);
    Rec* whole = pool.Alloc(8);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(pool.Alloc(100), nullptr);
    EXPECT_EQ(pool.GetNumNodes(), 1u);
    pool.Free(whole);
    EXPECT_EQ(pool.GetNumNodes(), 0u);
}

TEST(FEPool, ArrayPoolFreesARunToItsEndMark)
{
    ObjectArrayPool<Rec, 8> pool;
    Rec* a = pool.Alloc(3);
    Rec* b = pool.Alloc(2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b, a + 3);
    EXPECT_EQ(pool.GetNumNodes(), 1u);
    // Freeing a releases exactly its three slots: a run of three fits there again.
    pool.Free(a);
    Rec* c = pool.Alloc(3);
    EXPECT_EQ(c, a);
    // A run that does not fit in the node's free slots goes to a new node.
    Rec* d = pool.Alloc(4);
    EXPECT_EQ(pool.GetNumNodes(), 2u);
    pool.Free(d);
    pool.Free(b);
    pool.Free(c);
    EXPECT_EQ(pool.GetNumNodes(), 0u);
}

TEST(FEPool, StringPoolPacksTextsAndNeverReusesATerminator)
{
    StringPool<16> pool;
    char* a = pool.Alloc(3);
    std::memcpy(a, "abc", 3);
    char* b = pool.Alloc(4);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b, a + 4);  // after a's terminator, not on it
    std::memcpy(b, "defg", 4);
    EXPECT_EQ(pool.GetNumNodes(), 1u);
    // Too long for the rest of the node: a new node at the head.
    char* c = pool.Alloc(8);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(pool.GetNumNodes(), 2u);
    std::memcpy(c, "12345678", 8);
    // A text of a node's size or more cannot be held, and adds nothing.
    EXPECT_EQ(pool.Alloc(16), nullptr);
    EXPECT_EQ(pool.GetNumNodes(), 2u);

    pool.Free(c);
    EXPECT_EQ(pool.GetNumNodes(), 1u);  // released at once
    pool.Free(a);
    EXPECT_STREQ(b, "defg");
    pool.Free(b);
    EXPECT_EQ(pool.GetNumNodes(), 0u);
}

TEST(FEPool, StringPoolEmptyTextsTakeNoRoom)
{
    StringPool<16> pool;
    char* empty = pool.Alloc(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(*empty, 0);
    EXPECT_EQ(pool.GetNumNodes(), 0u);
    char* a = pool.Copy("abc");
    pool.Free(empty);
    EXPECT_STREQ(a, "abc");
    EXPECT_EQ(pool.Copy(nullptr), nullptr);
    pool.Free(a);
    EXPECT_EQ(pool.GetNumNodes(), 0u);
}

TEST(FEPool, MultiPoolKeysSlotPoolsByExactSize)
{
    FEMultiPool pool;
    EXPECT_EQ(pool.Alloc(0), nullptr);
    EXPECT_EQ(pool.Alloc(0x10000), nullptr);
    EXPECT_EQ(pool.GetNumSlotPools(), 0u);
    void* a = pool.Alloc(68);
    void* b = pool.Alloc(68);
    EXPECT_EQ(pool.GetNumSlotPools(), 1u);
    void* c = pool.Alloc(84);  // a size never seen before makes a new slot pool
    EXPECT_EQ(pool.GetNumSlotPools(), 2u);
    ASSERT_NE(pool.FindSlotPool(68), nullptr);
    EXPECT_EQ(pool.FindSlotPool(68)->Slots->SlotsUsed, 2u);
    // Blocks are aligned for the words scripts write.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 4, 0u);
    EXPECT_NE(a, b);

    // 64 slots per node, then another node.
    std::vector<void*> more;
    for (int i = 0; i < 63; ++i)
        more.push_back(pool.Alloc(68));
    FESlotPool* p68 = pool.FindSlotPool(68);
    unsigned nodes = 0;
    for (FESlotNode* n = p68->Slots; n; n = n->pNext)
        ++nodes;
    EXPECT_EQ(nodes, 2u);
    for (void* p : more)
        pool.Free(p);
    pool.Free(a);
    pool.Free(b);
    EXPECT_EQ(pool.FindSlotPool(68), nullptr);  // a slot pool without nodes is freed
    pool.Free(nullptr);
    pool.Free(c);
    EXPECT_EQ(pool.GetNumSlotPools(), 0u);
}

namespace {
int gLive = 0;
struct Counted : PooledArrayObject<Counted, 10> {
    int v = 7;
    int pad[2] = {};
    Counted() { ++gLive; }
    ~Counted() { --gLive; }
};
struct Key : LeanPooledObject<Key, 6> {
    int t;
    int v[4];
};
}  // namespace

TEST(FEPool, PooledArraysCarryAHeaderAndRunDestructors)
{
    // Two header slots: at most eight of ten slots hold elements.
    EXPECT_EQ(Counted::NewArray(9), nullptr);
    EXPECT_EQ(Counted::NewArray(0), nullptr);
    Counted* arr = Counted::NewArray(8);
    ASSERT_NE(arr, nullptr);
    EXPECT_EQ(gLive, 8);
    EXPECT_EQ(arr[7].v, 7);
    EXPECT_EQ(Counted::ArrayCount(arr), 8u);
    Counted::DeleteArray(arr);
    EXPECT_EQ(gLive, 0);
    EXPECT_EQ(Counted::s_NodeArrayPool.GetNumNodes(), 0u);

    // Lean arrays take exactly n slots and come zeroed.
    Key* keys = Key::NewArray(6);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys[5].t, 0);
    EXPECT_EQ(Key::NewArray(7), nullptr);
    Key::DeleteArray(keys);
    EXPECT_EQ(Key::s_NodeArrayPool.GetNumNodes(), 0u);
}
