// The streamed item cache on a small disc: owner keys, slot reuse, reads
// asked for once, default items, permanent slots and the purge.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Global/src/db/DBPlayers.h"
#include "Global/src/fe/AsyncResLiteFile.h"
#include "Global/src/jerseys/ItemLoader.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "bWare/inc/bMemory.h"
#include "tests/bWare/FileTestSupport.h"
#include "tools/mkdisc/ArchiveWriter.h"

namespace {

const char kPack[] = "Heads/Items.pck";
const char kNoTable[] = "fe\\no_such_players.db";

unsigned H(const char* name) { return JerseyLoader::GetHash(name); }

// Each item is 4 bytes: its number.
Bytes ItemData(uint32_t number)
{
    Bytes b;
    PutU32(b, number);
    return b;
}

Bytes ItemPack()
{
    ArchiveWriter writer;
    const char* names[] = {"default", "alpha", "beta", "gamma", "delta", "epsilon"};
    for (uint32_t n = 0; n < 6; ++n)
        writer.Add(H(names[n]), ItemData(100 + n), n % 2 ? ArchiveWriter::STREAM : ArchiveWriter::STORED);
    return writer.Write();
}

// Counts the reads the cache asks of its pack.
class CountingPack : public tAsyncResLiteFile {
public:
    explicit CountingPack(const char* path) : tAsyncResLiteFile(path, 0) {}
    void* GetItemTo(unsigned hash, void* dest, bFileCallback callback, intptr_t param) override
    {
        ++reads;
        return tAsyncResLiteFile::GetItemTo(hash, dest, callback, param);
    }
    int reads = 0;
};

struct Built {
    uint32_t number;
};

// Items are a record of the number read; every build and delete is counted.
class TestLoader : public ItemLoader {
public:
    TestLoader() : ItemLoader(Callback) { sInstance = this; }
    ~TestLoader() override
    {
        PurgeItems();
        sInstance = nullptr;
    }
    void* AllocateItem(unsigned int) override { return bNEW(Built)(); }
    void DeleteItem(void* item, unsigned int) override
    {
        ++deletes;
        bFree(item);
    }
    void* ItemLoaded(void* item, char* data, unsigned int size, unsigned int, unsigned int newParam) override
    {
        ++builds;
        EXPECT_EQ(size, 4u);
        Built* built = static_cast<Built*>(item != nullptr ? item : AllocateItem(0));
        std::memcpy(&built->number, data, 4);
        lastParam = newParam;
        return built;
    }

    // Opens the pack and puts a counting copy of it in place.
    bool Open(long slots)
    {
        if (!Init(kPack, slots))
            return false;
        pFile->~tAsyncResLiteFile();
        bFree(pFile);
        counter = new (bMalloc(sizeof(CountingPack), 0x10)) CountingPack(kPack);
        pFile = counter;
        return true;
    }
    uint32_t NumberOf(void* item) const { return item != nullptr ? static_cast<Built*>(item)->number : 0; }

    static void Callback(bFile*, intptr_t data) { sInstance->LoadItemFinished(reinterpret_cast<ItemBuffer*>(data)); }
    static TestLoader* sInstance;

    CountingPack* counter = nullptr;
    int builds = 0;
    int deletes = 0;
    unsigned lastParam = 0;
};
TestLoader* TestLoader::sInstance = nullptr;

class ItemCacheTest : public filetest::FileSystemTest {
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        UseDataRootDisc({{"Heads/Items.pck", ItemPack()}});
        players = new cDBPlayers(kNoTable);
        // Six players in the table; records 0 and 1 share a uid.
        const uint16_t uids[] = {7, 7, 8, 9, 10, 11};
        for (int n = 0; n < 6; ++n)
            players->mPlayerDB[n].uid = uids[n];
    }
    void TearDown() override
    {
        delete loader;
        delete players;
        FileSystemTest::TearDown();
    }

    TestLoader& Open(long slots, const char* defaultItem = "default")
    {
        loader = new TestLoader;
        EXPECT_TRUE(loader->Open(slots));
        loader->DefaultHashValue = defaultItem ? H(defaultItem) : 0;
        return *loader;
    }
    tFEPlayer* Player(int n) { return &players->mPlayerDB[n]; }
    // Asks, then services the file system until the item is in.
    void* Loaded(tFEPlayer* player, const char* name, bool permanent = false)
    {
        void* item = loader->LoadItem(player, H(name), 0, permanent);
        for (int i = 0; i < 1000 && item == nullptr; ++i) {
            bServiceFileSystem();
            item = loader->LoadItem(player, H(name), 0, permanent);
        }
        return item;
    }

    cDBPlayers* players = nullptr;
    TestLoader* loader = nullptr;
};

}  // namespace

TEST_F(ItemCacheTest, OwnerKeyIsTheTableIndexMixedWithTheUid)
{
    EXPECT_EQ(ItemLoader::OwnerKey(Player(0), 0), 0u ^ (7u * 40543u));
    EXPECT_EQ(ItemLoader::OwnerKey(Player(1), 0), 1u ^ (7u * 40543u));
    EXPECT_NE(ItemLoader::OwnerKey(Player(0), 0), ItemLoader::OwnerKey(Player(1), 0));
    // A copy of a record is its record's owner; no player, the item is.
    tFEPlayer copy = *Player(3);
    EXPECT_EQ(ItemLoader::OwnerKey(&copy, 0), ItemLoader::OwnerKey(Player(3), 0));
    EXPECT_EQ(ItemLoader::OwnerKey(nullptr, 1234u), 1234u);
}

TEST_F(ItemCacheTest, RecordsSharingAUidKeepSlotsOfTheirOwn)
{
    TestLoader& l = Open(4);
    EXPECT_EQ(l.NumberOf(Loaded(Player(0), "alpha")), 101u);
    EXPECT_EQ(l.NumberOf(Loaded(Player(1), "beta")), 102u);
    // Each still has its own item: no slot was taken over.
    EXPECT_EQ(l.NumberOf(l.LoadItem(Player(0), H("alpha"), 0, false)), 101u);
    EXPECT_EQ(l.NumberOf(l.LoadItem(Player(1), H("beta"), 0, false)), 102u);
    EXPECT_EQ(l.counter->reads, 2);
}

TEST_F(ItemCacheTest, ALoadingItemAnswersNullWithoutASecondRead)
{
    TestLoader& l = Open(2);
    EXPECT_EQ(l.LoadItem(Player(2), H("gamma"), 0, false), nullptr);
    EXPECT_EQ(l.LoadItem(Player(2), H("gamma"), 0, false), nullptr);
    EXPECT_EQ(l.counter->reads, 1);
    EXPECT_TRUE(l.IsBusy());
    EXPECT_EQ(l.NumberOf(Loaded(Player(2), "gamma")), 103u);
    EXPECT_EQ(l.counter->reads, 1);
    EXPECT_EQ(l.builds, 1);
    EXPECT_FALSE(l.IsBusy());
}

TEST_F(ItemCacheTest, AnOwnerWhoChangesHisMindWhileLoadingGetsTheLaterItem)
{
    TestLoader& l = Open(2);
    EXPECT_EQ(l.LoadItem(Player(2), H("alpha"), 0, false), nullptr);
    EXPECT_EQ(l.LoadItem(Player(2), H("delta"), 0, false), nullptr);
    EXPECT_EQ(l.NumberOf(Loaded(Player(2), "delta")), 104u);
    EXPECT_EQ(l.builds, 1);
    EXPECT_EQ(l.pBuffer[1].Status, BUF_FREE);

    // Asked meanwhile for an item there is none of, the slot keeps nothing
    // of the read under way.
    l.DefaultHashValue = 0;
    EXPECT_EQ(l.LoadItem(Player(3), H("beta"), 0, false), nullptr);
    EXPECT_EQ(l.LoadItem(Player(3), H("nobody"), 0, false), nullptr);
    for (int i = 0; i < 1000 && l.IsBusy(); ++i)
        bServiceFileSystem();
    EXPECT_EQ(l.builds, 1);
    EXPECT_EQ(l.LoadItem(Player(3), H("nobody"), 0, false), nullptr);
    EXPECT_EQ(l.pBuffer[1].pItem, nullptr);
    EXPECT_EQ(l.pBuffer[1].pItemData, nullptr);
}

TEST_F(ItemCacheTest, WhenAllSlotsAreTakenTheLongestUnaskedIsReused)
{
    TestLoader& l = Open(3);
    Loaded(Player(2), "alpha");
    Loaded(Player(3), "beta");
    Loaded(Player(4), "gamma");
    // Player 2 asks again; player 3 has now waited longest.
    l.LoadItem(Player(2), H("alpha"), 0, false);
    l.LoadItem(Player(4), H("gamma"), 0, false);
    EXPECT_EQ(l.NumberOf(Loaded(Player(5), "delta")), 104u);

    EXPECT_EQ(l.NumberOf(l.LoadItem(Player(2), H("alpha"), 0, false)), 101u);
    EXPECT_EQ(l.NumberOf(l.LoadItem(Player(4), H("gamma"), 0, false)), 103u);
    const int reads = l.counter->reads;
    EXPECT_EQ(l.LoadItem(Player(3), H("beta"), 0, false), nullptr);
    EXPECT_EQ(l.counter->reads, reads + 1);
    // The reused slot's item was rebuilt in place, never deleted.
    EXPECT_EQ(l.deletes, 0);
}

TEST_F(ItemCacheTest, PermanentSlotsAreNeverReused)
{
    TestLoader& l = Open(2);
    Loaded(Player(2), "alpha", true);
    Loaded(Player(3), "beta");
    // Player 2's slot was asked for longest ago but is permanent; player
    // 3's was asked for last, and is the only one to give.
    Loaded(Player(4), "gamma");
    EXPECT_EQ(l.NumberOf(l.LoadItem(Player(2), H("alpha"), 0, true)), 101u);
    EXPECT_EQ(l.LoadItem(Player(3), H("beta"), 0, false), nullptr);
    EXPECT_EQ(l.NumberOf(l.LoadItem(Player(2), H("alpha"), 0, true)), 101u);

    // With every slot permanent nobody else is served.
    l.pBuffer[1].ItemPermanent = 1;
    const int reads = l.counter->reads;
    EXPECT_EQ(l.LoadItem(Player(5), H("delta"), 0, false), nullptr);
    EXPECT_EQ(l.counter->reads, reads);
    EXPECT_EQ(l.NumberOf(l.LoadItem(Player(2), H("alpha"), 0, true)), 101u);
}

TEST_F(ItemCacheTest, OldestSlotCountsRequestsBeforeTheCounterWrapped)
{
    TestLoader& l = Open(3);
    Loaded(Player(2), "alpha");
    Loaded(Player(3), "beta");
    Loaded(Player(4), "gamma");
    l.pBuffer[0].LastUsed = 5;
    l.pBuffer[1].LastUsed = 0xFFFFFFF0u;   // asked just before the wrap
    l.pBuffer[2].LastUsed = 2;
    l.CurrentCycle = 10;
    EXPECT_EQ(l.GetOldestBuffer(), &l.pBuffer[1]);
    l.pBuffer[1].LastUsed = 9;
    EXPECT_EQ(l.GetOldestBuffer(), &l.pBuffer[2]);
    // Ties go to the first slot.
    l.pBuffer[0].LastUsed = 2;
    EXPECT_EQ(l.GetOldestBuffer(), &l.pBuffer[0]);
    // Nothing asked for before this cycle: the first slot that may go.
    for (int n = 0; n < 3; ++n)
        l.pBuffer[n].LastUsed = 10;
    l.pBuffer[0].ItemPermanent = 1;
    EXPECT_EQ(l.GetOldestBuffer(), &l.pBuffer[1]);
    l.pBuffer[1].ItemPermanent = 1;
    l.pBuffer[2].ItemPermanent = 1;
    EXPECT_EQ(l.GetOldestBuffer(), nullptr);
}

TEST_F(ItemCacheTest, AMissingItemLoadsTheDefaultOnce)
{
    TestLoader& l = Open(2);
    EXPECT_EQ(l.NumberOf(Loaded(Player(2), "nobody")), 100u);
    EXPECT_EQ(l.NumberOf(l.LoadItem(Player(2), H("nobody"), 0, false)), 100u);
    EXPECT_EQ(l.counter->reads, 1);
    EXPECT_EQ(l.pBuffer[0].ItemID, H("nobody"));
    EXPECT_EQ(l.pBuffer[0].RealItemID, H("default"));
    // Another missing item of the same owner keeps the default without a read.
    EXPECT_EQ(l.NumberOf(l.LoadItem(Player(2), H("nobody else"), 0, false)), 100u);
    EXPECT_EQ(l.counter->reads, 1);
}

TEST_F(ItemCacheTest, WithoutADefaultAMissingItemIsNeverRead)
{
    TestLoader& l = Open(2, nullptr);
    EXPECT_EQ(l.LoadItem(Player(2), H("nobody"), 0, false), nullptr);
    EXPECT_EQ(l.LoadItem(Player(2), H("nobody"), 0, false), nullptr);
    EXPECT_EQ(l.counter->reads, 0);
    // An owner whose item went missing is not answered with the one before.
    EXPECT_EQ(l.NumberOf(Loaded(Player(3), "beta")), 102u);
    EXPECT_EQ(l.LoadItem(Player(3), H("nobody"), 0, false), nullptr);
    EXPECT_EQ(l.LoadItem(Player(3), H("nobody"), 0, false), nullptr);
}

TEST_F(ItemCacheTest, PurgeWaitsForTheReadsAndDeletesEveryItem)
{
    TestLoader& l = Open(3);
    Loaded(Player(2), "alpha");
    EXPECT_EQ(l.LoadItem(Player(3), H("beta"), 7, false), nullptr);
    EXPECT_TRUE(l.IsBusy());
    l.PurgeItems();
    EXPECT_FALSE(l.IsBusy());
    // The read under way was finished and built before everything went.
    EXPECT_EQ(l.builds, 2);
    EXPECT_EQ(l.lastParam, 7u);
    EXPECT_EQ(l.deletes, 2);
    EXPECT_EQ(l.CurrentCycle, 0u);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(l.pBuffer[n].pItem, nullptr);
        EXPECT_EQ(l.pBuffer[n].Status, BUF_FREE);
        EXPECT_EQ(l.pBuffer[n].PlayerID, ItemLoader::NO_ID);
    }
    // The loader goes on serving.
    EXPECT_EQ(l.NumberOf(Loaded(Player(2), "alpha")), 101u);
}

TEST_F(ItemCacheTest, APackThatDoesNotOpenLeavesTheLoaderUnusable)
{
    loader = new TestLoader;
    EXPECT_FALSE(loader->Init("Heads/none.pck", 4));
    EXPECT_EQ(loader->pFile, nullptr);
    EXPECT_EQ(loader->LoadItem(Player(2), H("alpha"), 0, false), nullptr);
    EXPECT_FALSE(loader->IsBusy());
    EXPECT_FALSE(loader->IsItemInFile(H("alpha")));
}

TEST(ItemNames, PlayerNameFoldsToTheItemName)
{
    tFEPlayer p;
    std::memset(&p, 0, sizeof p);
    std::strcpy(p.lastName, "O'Brien St.Cyr");
    std::strcpy(p.firstName, "Jean-Luc");
    EXPECT_EQ(JerseyLoader::GetHash(&p), JerseyLoader::GetHash("o_brien_st_cyr_jean_luc"));
    EXPECT_EQ(JerseyLoader::GetHash(static_cast<const tFEPlayer*>(nullptr)), 0u);
    // Names that fill their fields to the last byte.
    std::memset(p.lastName, 'A', sizeof p.lastName);
    std::memset(p.firstName, 'B', sizeof p.firstName);
    EXPECT_EQ(JerseyLoader::GetHash(&p), JerseyLoader::GetHash((std::string(17, 'a') + "_" + std::string(17, 'b')).c_str()));
}
