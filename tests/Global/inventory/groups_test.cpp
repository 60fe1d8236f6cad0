// Inventory groups: which group is active, the keep and discard policies,
// look-ups across groups, flushing, and loading files from a disc.
#include "InventoryTestSupport.h"

#include "bWare/inc/bMemory.h"
#include "host/ee/ee.h"

using namespace invtest;

namespace {

Bytes Material(uint32_t id)
{
    return Chunk(0x80012001, Chunk(0x12003, U32(id)));
}

Bytes Texture(const char* name)
{
    Bytes header = Cat({U16(0xFFFF), U16(1), U16(0), U16(2), U16(2), U16(1), U16(1), U16(1)});
    return Chunk(0x80028000, Cat({Chunk(1, Str(name, 8)), Chunk(2, Cat({header, Zeros(16)}))}));
}

std::vector<uint32_t> GroupOrder(MasterInventory& inventory)
{
    std::vector<uint32_t> ids;
    bList& groups = inventory.inventories;
    for (bNode* n = groups.GetHead(); n != groups.EndOfList(); n = n->Next)
        ids.push_back(static_cast<Inventory*>(n)->inventoryID);
    return ids;
}

// Everything a sample file of every kind builds, in one file.
Bytes EveryKind()
{
    Bytes animation = Chunk(
        0x80020300,
        Cat({Chunk(0x10, [] {
                 Bytes r = Zeros(124);
                 std::memcpy(&r[12], U32(0xA1).data(), 4);
                 std::memcpy(&r[44], U32(1).data(), 4);
                 return r;
             }()),
             Chunk(0x20, Str("Walk.ani", 12)), Chunk(0x21, Zeros(4)), Chunk(0x22, Zeros(4)), Chunk(0x25, U32(1)),
             Chunk(0x26, U32(1)),
             Chunk(0x80020301, Cat({Chunk(0x20303, Cat({U16(7), U16(8), U16(9), U16(0)})), Chunk(0x20305, Floats({1, 2, 3, 0}))})),
             Chunk(0x20312, Cat({U16(1), U16(2)}))}));
    Bytes camera = Chunk(0x80020700, Cat({Chunk(1, Cat({U32(1), F32(1), Zeros(12)})), Chunk(2, Str("Cam.max", 8)),
                                          Chunk(3, Floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}))}));
    Bytes geometry = Chunk(0x80020200, Cat({Chunk(0x20207, Cat({U32(3), Str("geo", 4)})), Chunk(0x20201, Floats({1, 2, 3})),
                                            Chunk(0x20209, Cat({U32(1), U32(0), F32(1)}))}));
    Bytes crowd = Chunk(0x26100, Cat({U32(1), U32(0), U32(0), U32(28), U32(52), Floats({1, 2, 3, 4}), U32(5), U32(6)}));
    Bytes sector = Chunk(0x20002, Cat({U64(1), U64(0), Floats({1, 2, 3, 0}), U64(4), Zeros(8)}));
    Bytes table = Chunk(0x15400, Cat({U32(1), U32(9), U32(3), U32(12), U32(4), Str("txt")}));
    return Cat({Texture("Tex.PS2"), Material(1), geometry, animation, camera, crowd, sector, table});
}

} // namespace

TEST(LowerCaseNoExtension, CutsAtTheFirstDotAndLowersCapitals)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"ICE.PS2", "ice"}, {"Ice_Main.Tex.PS2", "ice_main"}, {"no_dot", "no_dot"}, {".hidden", ""},
        {"", ""},           {"MiXeD-123", "mixed-123"},       {"\xC9T\xC9.X", "\xC9t\xC9"},
    };
    for (Case& c : cases) {
        char buffer[32];
        std::strcpy(buffer, c.in);
        LowerCaseNoExtension(buffer);
        EXPECT_STREQ(buffer, c.out) << c.in;
    }
}

TEST_F(InventoryTest, NewGroupBecomesActiveAndReloadingMovesAGroupToTheEnd)
{
    EXPECT_EQ(inventory->GetActiveInventory(), nullptr);
    ASSERT_EQ(Load(Material(1), "arena"), 1);
    ASSERT_EQ(Load(Material(2), "players"), 1);
    EXPECT_EQ(inventory->GetActiveInventory(), Group("players"));
    EXPECT_EQ(GroupOrder(*inventory), (std::vector<uint32_t>{bStringHash("arena"), bStringHash("players")}));

    ASSERT_EQ(Load(Material(3), "arena"), 1);
    EXPECT_EQ(inventory->GetActiveInventory(), Group("arena"));
    EXPECT_EQ(GroupOrder(*inventory), (std::vector<uint32_t>{bStringHash("players"), bStringHash("arena")}));
    // The older group gained the new file's objects and kept both images.
    EXPECT_EQ(Group("arena")->materials.CountElements(), 2);
    EXPECT_EQ(Group("arena")->invmemory.CountElements(), 2);
    EXPECT_EQ(Group("players")->materials.CountElements(), 1);
    EXPECT_EQ(Group("arena")->inventoryID, bStringHash("arena"));
    EXPECT_EQ(inventory->FindInventory("nothing"), nullptr);
}

TEST_F(InventoryTest, DiscardPolicyKeepsNoImageButEveryObjectStaysUsable)
{
    const Bytes file = EveryKind();
    ASSERT_EQ(Load(file, "kept", 0x10), 1);
    ASSERT_EQ(Load(file, "discarded", 0xFFFFFFFFu), 1);
    Inventory* kept = Group("kept");
    Inventory* discarded = Group("discarded");
    EXPECT_EQ(kept->invmemory.CountElements(), 1);
    EXPECT_EQ(kept->bDiscard, 0);
    EXPECT_TRUE(discarded->invmemory.IsEmpty());
    EXPECT_EQ(discarded->bDiscard, 1);

    // The discarded image is gone: everything must read the same from the
    // group's own copies (the sanitiser build catches any read of the image).
    for (Inventory* g : {kept, discarded}) {
        DadiTexture* t = g->FindTexture("tex");
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->name, "tex");
        EXPECT_EQ(static_cast<uint8_t*>(t->pTexels)[15], 0);
        DadiGeometry* geo = g->LastGeometry();
        ASSERT_NE(geo, nullptr);
        EXPECT_STREQ(geo->name, "geo");
        EXPECT_EQ(geo->vertList[0].y, 2.0f);
        EXPECT_EQ(geo->blendList[0].weight, 1.0f);
        DadiAnimSkeletonQ* anim = g->FindAnimation("walk");
        ASSERT_NE(anim, nullptr);
        EXPECT_EQ(anim->pSkeletonJointDataCQ[0][0].rk, 9);
        EXPECT_EQ(anim->pSkeletonJointDataT[0][0].t.z, 3.0f);
        EXPECT_EQ(anim->NumRotKeys[0], 1u);
        EXPECT_EQ(anim->pRootRotation[1], 2);
        CameraAnimation* cam = g->FindCamera(static_cast<int>(bStringHash("cam")));
        ASSERT_NE(cam, nullptr);
        EXPECT_STREQ(cam->name, "cam");
        EXPECT_EQ(cam->cameraKeys[0].targetDistance, 10.0f);
        tCrowdSeatBlock* crowd = Objects<tCrowdSeatBlock>(g->crowd)[0];
        EXPECT_EQ(crowd->firstPerson[0].pathIndex, 6);
        tResItem* item = Objects<tResItem>(g->feResTable)[0];
        EXPECT_STREQ(static_cast<const char*>(item->data), "txt");
    }
    // The sector data of the last load (the discarded one) is a copy too.
    EXPECT_EQ(inventory->sectorVerticies[0].visable, 4);
    // A kept image is used in place; a discarded one never.
    uint8_t* image = static_cast<uint8_t*>(kept->invmemory.GetHead()->memory);
    uint8_t* keptName = reinterpret_cast<uint8_t*>(kept->FindTexture("tex")->name);
    EXPECT_TRUE(keptName >= image && keptName < image + 32 + file.size());
    EXPECT_FALSE(discarded->loaderMemory.IsEmpty());
}

TEST_F(InventoryTest, HeadRoomFollowsTheFlags)
{
    EXPECT_EQ(InventoryHeadRoom(0x10), 32);
    EXPECT_EQ(InventoryHeadRoom(0x20), 64);
    EXPECT_EQ(InventoryHeadRoom(0x40), 128);
    EXPECT_EQ(InventoryHeadRoom(0x60), 128);
    EXPECT_EQ(InventoryHeadRoom(0), 32);

    for (unsigned flags : {0x10u, 0x20u, 0x40u}) {
        std::string name = "flags" + std::to_string(flags);
        ASSERT_EQ(Load(Texture("t"), name.c_str(), flags), 1);
        Inventory* g = Group(name.c_str());
        uint8_t* image = static_cast<uint8_t*>(g->invmemory.GetHead()->memory);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(image) % 128, 0u) << flags;
        // The name sits 16 bytes into the file, which starts after the head room.
        EXPECT_EQ(reinterpret_cast<uint8_t*>(g->FindTexture("t")->name), image + InventoryHeadRoom(flags) + 16);
    }
}

TEST_F(InventoryTest, FindTextureByHashSearchesTheGroupsFromTheFront)
{
    ASSERT_EQ(Load(Texture("shared"), "first"), 1);
    ASSERT_EQ(Load(Texture("shared"), "second"), 1);
    ASSERT_EQ(Load(Texture("own"), "second"), 1);
    DadiTexture* front = Group("first")->FindTexture("shared");
    DadiTexture* back = Group("second")->FindTexture("shared");
    ASSERT_NE(front, nullptr);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(front, back);
    EXPECT_EQ(inventory->FindTexture(bStringHash("shared")), front);
    EXPECT_EQ(inventory->FindTexture(bStringHash("own")), Group("second")->FindTexture("own"));
    EXPECT_EQ(inventory->FindTexture(bStringHash("none")), nullptr);

    // Making the first group active puts it at the back: now the other wins.
    ASSERT_EQ(Load(Material(1), "first"), 1);
    EXPECT_EQ(inventory->FindTexture(bStringHash("shared")), back);
}

TEST_F(InventoryTest, FlushingAnUnknownNameChangesNothingAndAKnownOneFreesTheGroup)
{
    ASSERT_EQ(Load(EveryKind(), "a"), 1);
    ASSERT_EQ(Load(Material(2), "b"), 1);
    std::vector<uint32_t> before = GroupOrder(*inventory);
    inventory->FlushInventory("c");
    EXPECT_EQ(GroupOrder(*inventory), before);
    EXPECT_EQ(inventory->GetActiveInventory(), Group("b"));

    const int freeBefore = bCountFreeMemory(0);
    inventory->FlushInventory("a");
    EXPECT_EQ(inventory->FindInventory("a"), nullptr);
    EXPECT_EQ(GroupOrder(*inventory), (std::vector<uint32_t>{bStringHash("b")}));
    EXPECT_GT(bCountFreeMemory(0), freeBefore);
    // The sector data belonged to the flushed group.
    EXPECT_EQ(inventory->sectorVerticies, nullptr);

    // Loading and flushing again leaves the pool where it was.
    const int freeNow = bCountFreeMemory(0);
    for (unsigned flags : {0x10u, 0xFFFFFFFFu}) {
        ASSERT_EQ(Load(EveryKind(), "again", flags), 1);
        inventory->FlushInventory("again");
        EXPECT_EQ(bCountFreeMemory(0), freeNow) << flags;
    }
}

TEST_F(InventoryTest, LoadWithoutAnyGroupMakesTheDefaultGroup)
{
    ASSERT_EQ(inventory->LoadFromMemory(Material(5).data(), 16 + 4, "m.bin", 0x40), 1);
    Inventory* group = inventory->FindInventory("Default");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->LastMaterial()->materialID, 5u);
}

TEST_F(InventoryTest, FilesAreLoadedFromTheDisc)
{
    UseDisc({{"arena/ice.ps2", Texture("Ice.PS2")}, {"arena/mats.bin", Material(9)}});
    EXPECT_EQ(inventory->LoadFile("arena\\ice.ps2", "arena", 0x40), 1);
    EXPECT_EQ(inventory->LoadFile("ARENA/MATS.BIN", 0x10), 1);
    Inventory* arena = Group("arena");
    ASSERT_NE(arena, nullptr);
    EXPECT_NE(arena->FindTexture("ice"), nullptr);
    EXPECT_EQ(arena->LastMaterial()->materialID, 9u);

    // A file that does not open: 0, and nothing loaded, but the named group
    // exists and is active.
    EXPECT_EQ(inventory->LoadFile("arena\\missing.bin", "missing", 0x10), 0);
    ASSERT_NE(Group("missing"), nullptr);
    EXPECT_EQ(inventory->GetActiveInventory(), Group("missing"));
    EXPECT_TRUE(Group("missing")->invmemory.IsEmpty());

    // With no group at all, a load goes to "Default".
    inventory->FlushAllInventories();
    EXPECT_EQ(inventory->LoadFile("arena\\mats.bin", 0xFFFFFFFFu), 1);
    ASSERT_NE(Group("Default"), nullptr);
    EXPECT_EQ(Group("Default")->LastMaterial()->materialID, 9u);
    // "Default" is always made with flags 0x10, so the image is kept.
    EXPECT_EQ(Group("Default")->invmemory.CountElements(), 1);
}

TEST_F(InventoryTest, SynchronousLoadFileAsyncCallsBackAtOnce)
{
    static std::vector<std::string> calls;
    calls.clear();
    UseDisc({{"a.bin", Material(1)}});
    auto success = [](unsigned p) { calls.push_back("ok " + std::to_string(p)); };
    auto failure = [](unsigned p) { calls.push_back("fail " + std::to_string(p)); };
    inventory->LoadFileAsync("a.bin", "group", success, failure, 7, 0x10);
    inventory->LoadFileAsync("b.bin", "other", success, failure, 8, 0x10);
    inventory->LoadFileAsync("b.bin", "other", nullptr, nullptr, 9, 0x10);
    EXPECT_EQ(calls, (std::vector<std::string>{"ok 7", "fail 8"}));
    EXPECT_EQ(Group("group")->LastMaterial()->materialID, 1u);
    EXPECT_EQ(inventory->GetActiveInventory(), Group("other"));
    EXPECT_EQ(inventory->inventoryLoader.NumRequests(), 0);
}

// A file larger than any heap the game can be given is damaged, whatever
// this run's memory: it is refused by name before anything is allocated for
// it, and the caller can say why a load failed.
TEST_F(InventoryTest, FileTooLargeForAnyMemoryIsRefusedBeforeItIsAllocated)
{
    UseDisc({{"a.bin", Material(1)}});
    EXPECT_EQ(inventory->LoadFile("missing.bin", "group", 0x10), 0);
    EXPECT_STREQ(inventory->LastLoadFailure(), "it is not on the disc");

    const Bytes small = Material(2);
    const char* failure = "more than any memory the game can have";
    struct Case {
        unsigned flags;
        int64_t size;
    };
    const Case cases[] = {
        {0x10, MemoryPool::MAX_BLOCK},
        {0x40, MemoryPool::MAX_BLOCK - 256 - 128 + 1},  // the 128 bytes of head room tip it over
        {0xFFFFFFFFu, MemoryPool::MAX_BLOCK - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        inventory->ActivateInventory("big");
        // Operator new draws on the same pool, so the count is taken right
        // around the load alone.
        ErrorStream errors;
        int free = bCountFreeMemory(0);
        int loaded = inventory->LoadFromMemory(small.data(), static_cast<int>(c.size), "huge.bin", c.flags);
        int freeAfter = bCountFreeMemory(0);
        EXPECT_EQ(loaded, 0);
        std::string report = errors.Text();
        EXPECT_NE(report.find("damaged file huge.bin"), std::string::npos) << report;
        EXPECT_NE(report.find(failure), std::string::npos) << report;
        EXPECT_NE(std::string(inventory->LastLoadFailure()).find(failure), std::string::npos);
        EXPECT_EQ(freeAfter, free) << "nothing was allocated for the file";
        EXPECT_TRUE(Group("big")->invmemory.IsEmpty());
    }
    ErrorStream errors;
    EXPECT_EQ(inventory->LoadFromMemory(small.data(), -1, "negative.bin", 0x10), 0);
    EXPECT_NE(errors.Text().find("negative.bin: its size (-1 bytes) is not one a chunk file can have"), std::string::npos);
    // A file that fits still loads.
    EXPECT_EQ(inventory->LoadFromMemory(small.data(), static_cast<int>(small.size()), "fits.bin", 0x10), 1);
}

// A file that a larger heap would hold but this one cannot is not damaged:
// the memory ran out, which stops the program with its own exit code and a
// message naming the file and saying what to do.
TEST_F(InventoryTest, FileLargerThanTheFreeMemoryRunsOutOfMemory)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Bytes small = Material(2);
    struct Case {
        unsigned flags;
        unsigned allocation;  // the flags the image would be allocated with
        int64_t beyond;       // bytes over the largest block free for them
    };
    const Case cases[] = {
        {0x10, 0x50, 1},
        {0x40, 0x40, -100},  // the 128 bytes of head room tip it over
        {0xFFFFFFFFu, 0x58, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        inventory->ActivateInventory("big");
        const int64_t size = bLargestMalloc(static_cast<int>(c.allocation)) + c.beyond;
        EXPECT_EXIT(inventory->LoadFromMemory(small.data(), static_cast<int>(size), "big.bin", c.flags),
                    ::testing::ExitedWithCode(EE_EXIT_MEMORY),
                    "out of memory: big.bin needs [0-9]+ bytes and the largest block free is [0-9]+ bytes \\(give "
                    "the game more with --heap-mb\\)");
    }
}
