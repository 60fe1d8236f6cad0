// The chunk view and the walk over a chunk tree.
#include "InventoryTestSupport.h"

using namespace invtest;

namespace {

// A view over a whole byte buffer, as the inventory makes for a file.
bChunk View(Bytes& b, size_t at = 0)
{
    // Both limits are the end of the buffer, so a top-level chunk's parent ends where the file
    // does. The view points into b and copies nothing (GetData() below equals file.data() + 8), so
    // b must outlive it.
    return bChunk(b.data() + at, b.data() + b.size(), b.data() + b.size(), "view.bin");
}

// Records which chunks a test loader was offered, in order.
std::vector<uint32_t> gOffered;
// The answer Recorder gives: true takes the chunk, false declines it, so the walk asks the next
// matching loader and then enters the chunk if it is a container. SetUp puts it back to true for
// each test.
bool gTake = true;

bool Recorder(MasterInventory&, bChunk* chunk)
{
    gOffered.push_back(chunk->GetID());
    return gTake;
}

bool Refuser(MasterInventory&, bChunk* chunk)
{
    // The top four bits mark the entry as a refusal and the low 16 bits keep the id, so 0x15 is
    // recorded as 0xF0000015 and cannot be mistaken for an entry made by Recorder.
    gOffered.push_back(0xF0000000u | (chunk->GetID() & 0xFFFF));
    return false;
}

bool Quitter(MasterInventory& master, bChunk* chunk)
{
    gOffered.push_back(chunk->GetID());
    // The flag is raised from inside a loader, while the walk is still several levels deep, so
    // every level has to notice it on the way out.
    master.quitParsing = 1;
    return true;
}

} // namespace

TEST(ChunkView, ReadsHeaderAndWalksSiblingsAndChildren)
{
    // Byte layout: outer header at 0, child 0x11 at 8 with its payload at 16, child 0x12 at 20
    // with its payload at 28, and the sibling 0x13 at 31. Nothing pads the three-byte payload, so
    // 0x13 starts at an odd offset.
    Bytes file = Cat({Chunk(0x80000001, Cat({Chunk(0x11, U32(7)), Chunk(0x12, Zeros(3))})), Chunk(0x13, {})});
    bChunk outer = View(file);
    ASSERT_TRUE(outer.IsValid());
    EXPECT_EQ(outer.GetID(), 0x80000001u);
    EXPECT_EQ(outer.GetSize(), 8 + 4 + 8 + 3);
    EXPECT_TRUE(outer.IsNestedChunk());
    EXPECT_EQ(outer.GetData(), file.data() + 8);
    // The end of the payload, 8 + 23 = 31, which is also where the next sibling's header begins.
    EXPECT_EQ(outer.GetLastChunk(), file.data() + 31);

    bChunk first = outer.GetFirstChunk();
    ASSERT_TRUE(first.IsValid());
    EXPECT_EQ(first.GetID(), 0x11u);
    EXPECT_FALSE(first.IsNestedChunk());
    uint32_t value = 0;
    EXPECT_TRUE(first.Read(0, &value));
    EXPECT_EQ(value, 7u);
    // Offsets count bytes from the start of the payload. Four bytes from offset 1 would need a
    // fifth byte, and the payload has four.
    EXPECT_FALSE(first.Read(1, &value));

    bChunk second = first.GetNext();
    ASSERT_TRUE(second.IsValid());
    EXPECT_EQ(second.GetID(), 0x12u);
    // The last child ends the parent's region, not the file.
    EXPECT_TRUE(second.GetNext().AtEnd());

    // GetNext steps over the whole payload, children included, so it lands on 0x13 and not on
    // 0x11.
    bChunk last = outer.GetNext();
    ASSERT_TRUE(last.IsValid());
    EXPECT_EQ(last.GetSize(), 0);
    EXPECT_TRUE(last.GetNext().AtEnd());
}

TEST(ChunkView, RefusesDamagedHeaders)
{
    struct Case {
        const char* what;
        Bytes bytes;
        const char* damage;
    } cases[] = {
        {"negative size", ChunkWithSize(0x10, -4, Zeros(8)), "negative size"},
        {"size past the end", ChunkWithSize(0x10, 9, Zeros(8)), "past the end of its parent"},
        {"header cut short", Bytes{1, 0, 0, 0, 4}, "cut short"},
        {"largest size", ChunkWithSize(0x10, 0x7FFFFFFF, Zeros(4)), "past the end of its parent"},
    };
    for (Case& c : cases) {
        bChunk chunk = View(c.bytes);
        // Damage is kept apart from a normal end: a walk that tested AtEnd alone would take these
        // for more data, and one that tested IsValid alone could not tell a finished level from a
        // broken one.
        EXPECT_FALSE(chunk.AtEnd()) << c.what;
        EXPECT_FALSE(chunk.IsValid()) << c.what;
        EXPECT_NE(std::string(chunk.Damage()).find(c.damage), std::string::npos) << c.what << ": " << chunk.Damage();
    }
}

TEST(ChunkView, ChildMayNotRunPastItsParent)
{
    // The child claims 12 bytes, but its parent holds only 4 after its header.
    Bytes file = Cat({Chunk(0x80000001, ChunkWithSize(0x11, 12, Zeros(4))), Zeros(16)});
    // The 16 bytes after the parent make the claimed 12 fit inside the file, so the parent's limit
    // is the one that must refuse the child.
    bChunk child = View(file).GetFirstChunk();
    EXPECT_FALSE(child.IsValid());
}

TEST(ChunkView, StringsMustBeTerminatedInsideThePayload)
{
    // The first payload is 8 bytes: a number, then "abc" with its terminator. The zeros after 'x',
    // 'y' would end that string if the search ran on past the payload, so a null result shows that
    // it stops there.
    Bytes file = Cat({Chunk(0x10, Cat({U32(1), Str("abc")})), Chunk(0x11, Bytes{'x', 'y'}), Zeros(4)});
    bChunk named = View(file);
    ASSERT_NE(named.GetString(4), nullptr);
    EXPECT_STREQ(named.GetString(4), "abc");
    EXPECT_EQ(named.GetString(8), nullptr);  // past the payload
    bChunk unterminated = named.GetNext();
    EXPECT_EQ(unterminated.GetString(0), nullptr);
}

TEST(ChunkView, HoldsGuardsAgainstOverflow)
{
    Bytes file = Chunk(0x10, Zeros(16));
    bChunk chunk = View(file);
    EXPECT_TRUE(chunk.Holds(0, 16));
    // An empty range may start exactly at the end of the payload, but not one byte beyond it.
    EXPECT_TRUE(chunk.Holds(16, 0));
    EXPECT_FALSE(chunk.Holds(17, 0));
    // Added up in 64 bits, 8 + UINT64_MAX wraps to 7 and UINT64_MAX + 2 wraps to 1. Both are below
    // 16, so a check that compared the plain sum would accept them.
    EXPECT_FALSE(chunk.Holds(8, UINT64_MAX));
    EXPECT_FALSE(chunk.Holds(UINT64_MAX, 2));
}

// Tests here use two inventories: the base fixture's, with the standard loaders, through Load and
// Group, and plain, through Parse, where no loader runs but those a test adds.
class ChunkWalkTest : public InventoryTest {
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        gOffered.clear();
        gTake = true;
        // A walk with only test loaders.
        plain = new MasterInventory;
        plain->ActivateInventory("walk");
    }
    void TearDown() override
    {
        // Released before the base fixture is torn down, the reverse of the order in SetUp.
        delete plain;
        InventoryTest::TearDown();
    }
    void Parse(Bytes file)
    {
        // The image is a local and is gone when Parse returns, so a test loader must not hold on
        // to a chunk. Those above store ids.
        Bytes image = Cat({Zeros(8), file});
        plain->ParseFileImage(image.data() + 8, static_cast<int>(file.size()), "walk.bin", false);
    }
    MasterInventory* plain = nullptr;
};

TEST_F(ChunkWalkTest, UnregisteredSingleChunkParsesToNothing)
{
    Bytes file = Chunk(0x00012345, Str("nothing to see"));
    // An id nobody registered is not an error: the load still reports success.
    ASSERT_EQ(Load(file), 1);
    Inventory* group = Group();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->materials.IsEmpty());
    EXPECT_TRUE(group->geometries.IsEmpty());
    EXPECT_TRUE(group->textures.IsEmpty());
    EXPECT_TRUE(group->animations.IsEmpty());
    EXPECT_TRUE(group->loaderMemory.IsEmpty());
    // Only the image itself is kept.
    EXPECT_EQ(group->invmemory.CountElements(), 1);
}

TEST_F(ChunkWalkTest, UnregisteredContainerIsEnteredAndItsChildrenLoaded)
{
    plain->AddLoadCallback(0x20, 0x20, bUserLoader, nullptr, Recorder);
    Parse(Chunk(0x80000007, Cat({Chunk(0x21, {}), Chunk(0x80000008, Chunk(0x20, U32(1))), Chunk(0x20, {})})));
    EXPECT_EQ(gOffered, (std::vector<uint32_t>{0x20, 0x20}));

    // With the standard loaders: a material inside an unknown container.
    Bytes file = Chunk(0x80777777, Chunk(BCHUNK_MATERIAL, Chunk(0x12003, U32(42))));
    ASSERT_EQ(Load(file), 1);
    ASSERT_EQ(Group()->materials.CountElements(), 1);
    EXPECT_EQ(Group()->LastMaterial()->materialID, 42u);
}

TEST_F(ChunkWalkTest, LoadersAreOfferedInOrderUntilOneTakesTheChunk)
{
    plain->AddLoadCallback(0x10, 0x1F, bUserLoader, nullptr, Refuser);
    plain->AddLoadCallback(0x15, 0x15, bUserLoader, nullptr, Recorder);
    // Registered twice on purpose: if the walk went on after a loader had taken the chunk, 0x15
    // would be recorded twice.
    plain->AddLoadCallback(0x15, 0x15, bUserLoader, nullptr, Recorder);
    Parse(Cat({Chunk(0x15, {}), Chunk(0x16, {}), Chunk(0x20, {})}));
    // 0x15: the range loader declines, the first exact one takes it, the
    // second is never asked. 0x16: only the range loader. 0x20: nobody.
    EXPECT_EQ(gOffered, (std::vector<uint32_t>{0xF0000015, 0x15, 0xF0000016}));
}

TEST_F(ChunkWalkTest, ContainerTakenByALoaderIsNotEntered)
{
    plain->AddLoadCallback(0x80000001, 0x80000001, bUserLoader, nullptr, Recorder);
    plain->AddLoadCallback(0x20, 0x20, bUserLoader, nullptr, Recorder);
    Parse(Chunk(0x80000001, Chunk(0x20, {})));
    // The container is offered like any other chunk before the walk looks inside, so taking it
    // hides its child 0x20.
    EXPECT_EQ(gOffered, (std::vector<uint32_t>{0x80000001}));

    gOffered.clear();
    gTake = false;  // declining loaders: the container is entered
    Parse(Chunk(0x80000001, Chunk(0x20, {})));
    EXPECT_EQ(gOffered, (std::vector<uint32_t>{0x80000001, 0x20}));
}

TEST_F(ChunkWalkTest, QuitParsingEndsTheWalkAtEveryLevel)
{
    plain->AddLoadCallback(0x30, 0x30, bUserLoader, nullptr, Quitter);
    plain->AddLoadCallback(0x20, 0x20, bUserLoader, nullptr, Recorder);
    Parse(Cat({Chunk(0x20, {}),
               Chunk(0x80000001, Cat({Chunk(0x80000002, Cat({Chunk(0x20, {}), Chunk(0x30, {}), Chunk(0x20, {})})),
                                      Chunk(0x20, {})})),
               Chunk(0x20, {})}));
    // One 0x20 is left unvisited on each of the three levels after the quit. A level that missed
    // the flag would add a fourth entry.
    EXPECT_EQ(gOffered, (std::vector<uint32_t>{0x20, 0x20, 0x30}));
    EXPECT_EQ(plain->quitParsing, 1);
    // The next walk starts afresh.
    gOffered.clear();
    // quitParsing is still 1 from the walk before, so this chunk is recorded only if a new parse
    // clears the flag first.
    Parse(Chunk(0x20, {}));
    EXPECT_EQ(gOffered, (std::vector<uint32_t>{0x20}));
}

TEST_F(ChunkWalkTest, ResourceTableEndsTheParseAtEveryLevel)
{
    Bytes table = Chunk(BCHUNK_RES_TABLE, U32(0));
    Bytes file = Cat({Chunk(BCHUNK_MATERIAL, Chunk(0x12003, U32(1))),
                      Chunk(0x80000100, Cat({Chunk(BCHUNK_MATERIAL, Chunk(0x12003, U32(2))), table,
                                             Chunk(BCHUNK_MATERIAL, Chunk(0x12003, U32(3)))})),
                      Chunk(BCHUNK_MATERIAL, Chunk(0x12003, U32(4)))});
    ASSERT_EQ(Load(file), 1);
    std::vector<uint32_t> ids;
    for (HockeyMat* m : Elements(Group()->materials))
        ids.push_back(m->materialID);
    // Material 3 follows the table in the same container and material 4 follows at the top level.
    // Both are dropped, yet the load counts as a success.
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2}));
}

TEST_F(ChunkWalkTest, DamagedChunkStopsItsLevelAndIsReported)
{
    plain->AddLoadCallback(0x20, 0x20, bUserLoader, nullptr, Recorder);
    gTake = false;
    // Inside the container: one good child, then one that runs past its
    // parent. The walk stops inside the container but goes on after it.
    Bytes file = Cat({Chunk(0x80000001, Cat({Chunk(0x20, U32(1)), ChunkWithSize(0x20, 100, Zeros(4))})),
                      Chunk(0x20, U32(2))});
    ErrorStream errors;
    Parse(file);
    std::string text = errors.Text();
    // One entry from inside the container and one from after it. The damaged child has the same
    // id, so offering it to the loader would make three.
    EXPECT_EQ(gOffered, (std::vector<uint32_t>{0x20, 0x20}));
    EXPECT_NE(text.find("damaged file walk.bin"), std::string::npos) << text;
    EXPECT_NE(text.find("runs past the end of its parent"), std::string::npos) << text;
}

TEST_F(ChunkWalkTest, DamagedTopLevelSizesAreRefusedWithoutReadingPastTheFile)
{
    // The material's real payload is 12 bytes (an 8-byte header and a number), so a size of 13 is
    // one byte too many. In the third case a good empty chunk comes first and 3 stray bytes follow
    // it.
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"negative size", ChunkWithSize(BCHUNK_MATERIAL, -8, Chunk(0x12003, U32(1)))},
        {"size past the end", ChunkWithSize(BCHUNK_MATERIAL, 13, Chunk(0x12003, U32(1)))},
        {"trailing half header", Cat({Chunk(0x40, {}), Bytes{1, 2, 3}})},
        {"size of the largest int", ChunkWithSize(0x80000001, 0x7FFFFFFF, Zeros(8))},
    };
    for (Case& c : cases) {
        std::string text = LoadDamaged(c.file);
        EXPECT_NE(text.find("damaged file damaged.bin"), std::string::npos) << c.what << ": " << text;
        EXPECT_TRUE(Group()->materials.IsEmpty()) << c.what;
    }
}

TEST_F(ChunkWalkTest, DeepNestingIsRefused)
{
    Bytes file = Chunk(0x20, {});
    // Each pass adds a header with a correct size, so depth is the sole reason to refuse the file.
    // The exact limit is not pinned down, just that it lies below 200 levels.
    for (int i = 0; i < 200; ++i)
        file = Chunk(0x80000001, file);
    plain->AddLoadCallback(0x20, 0x20, bUserLoader, nullptr, Recorder);
    ErrorStream errors;
    Parse(file);
    EXPECT_NE(errors.Text().find("nested too deeply"), std::string::npos);
    EXPECT_TRUE(gOffered.empty());
}

TEST_F(ChunkWalkTest, StandardLoadersAreRegisteredInOrder)
{
    // Order matters because the first loader to take a chunk ends the search. 0x00020209 is listed
    // twice since two loaders are registered for it.
    const uint32_t expected[] = {
        0x00015400, 0x80012001, 0x80012004, 0x80020200, 0x00020207, 0x00020201, 0x00020209, 0x00020209,
        0x00020208, 0x00020A00, 0x80020100, 0x80020300, 0x80020301, 0x00020303, 0x00020305, 0x00020311,
        0x00020312, 0x00020319, 0x00020320, 0x00030004, 0x00020000, 0x00020001, 0x00020002, 0x00020500,
        0x5850736B, 0x0002060E, 0x00020501, 0x80028000, 0x80020700, 0x00026100,
    };
    std::vector<LoadCallback*> callbacks = Elements(inventory->loadCallbackList);
    // Checked with ASSERT because the loop below indexes expected by the number of callbacks.
    ASSERT_EQ(callbacks.size(), std::size(expected));
    for (size_t i = 0; i < callbacks.size(); ++i) {
        EXPECT_EQ(callbacks[i]->startID, expected[i]) << i;
        EXPECT_EQ(callbacks[i]->endID, expected[i]) << i;
        EXPECT_EQ(callbacks[i]->flags, 1u << 24) << i;
        EXPECT_EQ(callbacks[i]->data, nullptr) << i;
    }
    // "ksPX" as stored bytes.
    EXPECT_EQ(std::memcmp(U32(0x5850736B).data(), "ksPX", 4), 0);
}
