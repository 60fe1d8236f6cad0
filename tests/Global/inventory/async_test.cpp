// Background loads through the queue of the asynchronous inventory loader
// (used only when gAsyncLoads is set).
#include "InventoryTestSupport.h"

#include "bWare/inc/bMemory.h"

using namespace invtest;

namespace {

Bytes Material(uint32_t id)
{
    return Chunk(0x80012001, Chunk(0x12003, U32(id)));
}

std::vector<std::string> gCalls;
MasterInventory* gInventory = nullptr;

void Success(unsigned param)
{
    gCalls.push_back("ok " + std::to_string(param));
}

void Failure(unsigned param)
{
    gCalls.push_back("fail " + std::to_string(param));
}

// Queues one more load from inside a callback.
void ChainLoad(unsigned param)
{
    gCalls.push_back("chain " + std::to_string(param));
    gInventory->LoadFileAsync("c.bin", "chained", Success, Failure, param + 1, 0x10);
}

// Flushes the group a later request is waiting to load into.
void FlushWaiting(unsigned param)
{
    gCalls.push_back("flush " + std::to_string(param));
    gInventory->FlushInventory("doomed later");
}

class AsyncInventoryTest : public InventoryTest {
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        gAsyncLoads = 1;
        gCalls.clear();
        // The record of calls lives in the pool too: made big enough up
        // front, it does not change what the tests that count memory see.
        gCalls.reserve(128);
        gInventory = inventory;
        UseDisc({{"a.bin", Material(1)}, {"b.bin", Material(2)}, {"c.bin", Material(3)}});
    }
    void TearDown() override
    {
        gInventory = nullptr;
        InventoryTest::TearDown();
    }
    // One load through the whole path, so that whatever the file system and
    // the queue set up on first use is there before a test counts memory.
    void WarmUp()
    {
        for (const char* file : {"a.bin", "b.bin", "c.bin", "missing.bin"})
            inventory->LoadFileAsync(file, "warm", nullptr, nullptr, 0, 0x10);
        Drain();
        inventory->FlushInventory("warm");
    }
    uint32_t LastMaterialOf(const char* group)
    {
        Inventory* g = Group(group);
        return g && g->LastMaterial() ? g->LastMaterial()->materialID : 0;
    }
};

} // namespace

TEST_F(AsyncInventoryTest, RequestsCompleteInOrderWithFailuresForMissingFiles)
{
    inventory->LoadFileAsync("a.bin", "first", Success, Failure, 1, 0x10);
    inventory->LoadFileAsync("missing.bin", "second", Success, Failure, 2, 0x10);
    inventory->LoadFileAsync("b.bin", "third", Success, Failure, 3, 0xFFFFFFFFu);
    inventory->LoadFileAsync("missing.bin", "fourth", nullptr, nullptr, 4, 0x10);
    inventory->LoadFileAsync("c.bin", "fifth", Success, Failure, 5, 0x40);
    // Nothing has been read yet: the queue runs with the file system.
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(inventory->inventoryLoader.NumRequests(), 5);
    EXPECT_EQ(LastMaterialOf("first"), 0u);

    Drain();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"ok 1", "fail 2", "ok 3", "ok 5"}));
    EXPECT_EQ(inventory->inventoryLoader.NumRequests(), 0);
    EXPECT_EQ(LastMaterialOf("first"), 1u);
    EXPECT_EQ(LastMaterialOf("third"), 2u);
    EXPECT_EQ(LastMaterialOf("fifth"), 3u);
    EXPECT_TRUE(Group("second")->materials.IsEmpty());
    EXPECT_EQ(Group("first")->invmemory.CountElements(), 1);
    // The discard policy: parsed, then the image freed.
    EXPECT_TRUE(Group("third")->invmemory.IsEmpty());
    EXPECT_EQ(Group("third")->bDiscard, 1);
}

TEST_F(AsyncInventoryTest, BackgroundLoadsDoNotChangeTheActiveGroup)
{
    inventory->LoadFileAsync("a.bin", "background", Success, Failure, 1, 0x10);
    // Queuing made the background group active; a synchronous load then
    // makes another one active while the first is still on its way.
    EXPECT_EQ(inventory->GetActiveInventory(), Group("background"));
    gAsyncLoads = 0;
    ASSERT_EQ(inventory->LoadFile("b.bin", "foreground", 0x10), 1);
    gAsyncLoads = 1;
    EXPECT_EQ(inventory->GetActiveInventory(), Group("foreground"));

    Drain();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"ok 1"}));
    EXPECT_EQ(inventory->GetActiveInventory(), Group("foreground"));
    // The objects went to the request's group nonetheless.
    EXPECT_EQ(LastMaterialOf("background"), 1u);
    EXPECT_EQ(LastMaterialOf("foreground"), 2u);
    EXPECT_EQ(Group("foreground")->materials.CountElements(), 1);
}

TEST_F(AsyncInventoryTest, CallbacksMayQueueMoreLoads)
{
    inventory->LoadFileAsync("a.bin", "first", ChainLoad, Failure, 10, 0x10);
    inventory->LoadFileAsync("b.bin", "second", Success, Failure, 20, 0x10);
    Drain();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"chain 10", "ok 20", "ok 11"}));
    EXPECT_EQ(LastMaterialOf("chained"), 3u);
}

TEST_F(AsyncInventoryTest, FlushingAGroupWhileItsFileIsOnTheWay)
{
    WarmUp();
    const int freeBefore = bCountFreeMemory(0);
    // The first read is under way when its group goes; the third waits in
    // the queue when the second one's callback flushes its group.
    inventory->LoadFileAsync("a.bin", "doomed", Success, Failure, 1, 0x10);
    inventory->LoadFileAsync("b.bin", "kept", FlushWaiting, Failure, 2, 0x10);
    inventory->LoadFileAsync("c.bin", "doomed later", Success, Failure, 3, 0x10);
    inventory->FlushInventory("doomed");
    Drain();
    // Neither file found its group: both report failure, in order.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"fail 1", "flush 2", "fail 3"}));
    EXPECT_EQ(inventory->FindInventory("doomed"), nullptr);
    EXPECT_EQ(inventory->FindInventory("doomed later"), nullptr);
    EXPECT_EQ(LastMaterialOf("kept"), 2u);
    inventory->FlushInventory("kept");
    EXPECT_EQ(bCountFreeMemory(0), freeBefore);
}

TEST_F(AsyncInventoryTest, QueueGrowsPastItsFirstSize)
{
    for (unsigned i = 0; i < 70; ++i)
        inventory->LoadFileAsync(i % 2 ? "a.bin" : "b.bin", "many", Success, Failure, i, 0x10);
    EXPECT_EQ(inventory->inventoryLoader.NumRequests(), 70);
    EXPECT_GE(inventory->inventoryLoader.mobRequests.mMaxSize, 70);
    Drain();
    ASSERT_EQ(gCalls.size(), 70u);
    for (unsigned i = 0; i < 70; ++i)
        EXPECT_EQ(gCalls[i], "ok " + std::to_string(i));
    EXPECT_EQ(Group("many")->materials.CountElements(), 70);
}

TEST_F(AsyncInventoryTest, DestroyingTheInventoryWithALoadUnderWay)
{
    WarmUp();
    const int freeBefore = bCountFreeMemory(0);
    MasterInventory* doomed = new MasterInventory;
    doomed->InstallStandardLoadHandlers();
    doomed->LoadFileAsync("a.bin", "x", Success, Failure, 1, 0x10);
    doomed->LoadFileAsync("b.bin", "y", Success, Failure, 2, 0x10);
    delete doomed;
    // The read under way completes into nothing; the waiting one is dropped.
    Drain();
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(bCountFreeMemory(0), freeBefore);
}
