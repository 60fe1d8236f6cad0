// The face loaders and the expressions on a small disc: textures built from
// hand-made texture items, reused slots, masks without a default, face
// shapes unpacked against the reference head, and the expression pack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Global/src/db/DBPlayers.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "Global/src/human/FaceLoaders.h"
#include "Global/src/human/ReferenceHead.h"
#include "bWare/inc/bChunk.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/humanPSX/HumanMaterials.h"
#include "tests/bWare/FileTestSupport.h"
#include "tests/Global/human/heads_fixtures.h"
#include "tools/mkdisc/ArchiveWriter.h"

namespace {

// Pack entries are keyed by this hash of the name, so the packs below and the lookups in the tests
// must both go through it.
unsigned H(const char* name) { return JerseyLoader::GetHash(name); }

// A texture item: outer chunk header, the optional name chunk, then the
// texture chunk with the 16-byte header (32-bit texels) and the texels,
// every texel holding `fill` plus its number.
headtest::Bytes TextureItem(const char* name, int side, uint32_t fill)
{
    using namespace headtest;
    Bytes texture;
    // Eight 16-bit fields make up the 16 bytes; the side goes in twice, as width and height, so
    // the textures are square.
    const int16_t header[8] = {-1, 1, 0 /* 32-bit */, int16_t(side), int16_t(side), 0, 0, 0};
    for (int16_t h : header)
        U16(texture, uint16_t(h));
    for (int n = 0; n < side * side; ++n)
        U32(texture, fill + uint32_t(n));
    // The chunks are gathered first because the outer header needs their total size. Each size
    // counts only what follows its own eight-byte header: an 8 by 8 texture has 16 + 256 = 272
    // bytes, and with its header 280 go inside the outer chunk.
    Bytes inner;
    if (name != nullptr) {
        std::string text = name;
        // Adding 4 before rounding down leaves room for at least one closing zero and keeps the
        // chunk a multiple of four: 11 characters become 12 bytes, while 4 become 8.
        text.resize((text.size() + 4) & ~size_t(3), '\0');
        U32(inner, 0x00028001);
        U32(inner, uint32_t(text.size()));
        inner.insert(inner.end(), text.begin(), text.end());
    }
    U32(inner, 0x00028002);
    U32(inner, uint32_t(texture.size()));
    inner.insert(inner.end(), texture.begin(), texture.end());
    Bytes item;
    U32(item, 0x80028000);
    U32(item, uint32_t(inner.size()));
    item.insert(item.end(), inner.begin(), inner.end());
    return item;
}

uint32_t TexelAt(const DadiTexture* texture, int n)
{
    uint32_t v;
    // The texel is copied out byte by byte, so the buffer needs no particular type or alignment.
    // The index counts texels row after row, not bytes.
    std::memcpy(&v, static_cast<const uint8_t*>(texture->pTexels) + 4 * n, 4);
    return v;
}

Bytes FacePack()
{
    ArchiveWriter writer;
    // The fill values lie 0x1000 apart and the largest texture has 256 texels, so one texel tells
    // both the item and the place it came from. The default item is the one packed as a stream,
    // which makes the fallback test cover that way of reading too.
    writer.Add(H("default"), TextureItem("default.tga", 8, 0x1000), ArchiveWriter::STREAM);
    writer.Add(H("alpha"), TextureItem("Alpha.Face.tga", 8, 0x2000), ArchiveWriter::STORED);
    writer.Add(H("beta"), TextureItem(nullptr, 8, 0x3000), ArchiveWriter::STORED);
    writer.Add(H("big"), TextureItem("big", 16, 0x4000), ArchiveWriter::STORED);
    writer.Add(H("small"), TextureItem("small", 4, 0x5000), ArchiveWriter::STORED);
    headtest::Bytes cut = TextureItem("cut", 8, 0x6000);
    // The last texel is gone while the chunk headers still give the full size, so the item
    // promises four bytes more than it has.
    cut.resize(cut.size() - 4);
    writer.Add(H("cut"), cut, ArchiveWriter::STORED);
    // The key is what the player's name has to turn into: last name first, in small letters, with
    // the apostrophe, the hyphen and the gap between the names as underscores.
    writer.Add(H("o_brien_jean_luc"), TextureItem("obrien", 8, 0x7000), ArchiveWriter::STORED);
    return writer.Write();
}

// Without a default item here, a player who has no mask cannot be given another one.
Bytes MaskPack()
{
    ArchiveWriter writer;
    writer.Add(H("alpha"), TextureItem("mask", 8, 0x8000), ArchiveWriter::STORED);
    return writer.Write();
}

// A head of 50 vertices with one strip over all of them.
headtest::HeadFile TestHead()
{
    headtest::HeadFile file;
    file.vertices = 50;
    // Fifty indices are more than one batch of 48 holds, so the strip is split and the shape tests
    // meet the repeated pair at the seam.
    file.materials = {{"Face", headtest::Sequence(50)}};
    return file;
}

// Vertex n of an offset chunk moves by (n, mark) after scaling.
headtest::Bytes Offsets(int mark)
{
    std::vector<uint32_t> packed;
    for (int n = 0; n < 50; ++n)
        packed.push_back(headtest::Packed(n, mark, 0));
    // With a scale of 1023 the packed number comes back unchanged: a mark of 300 unpacks to 300.0,
    // and the x of a vertex is its own number. That lets a test read from x which vertex an entry
    // belongs to and from y which item it came from.
    return headtest::OffsetChunk(packed, 1023.0f, 1023.0f, 1.0f);
}

Bytes ShapePack()
{
    ArchiveWriter writer;
    writer.Add(H("default"), Offsets(0), ArchiveWriter::STREAM);
    writer.Add(H("alpha"), Offsets(300), ArchiveWriter::STORED);
    // Three offsets for a head of fifty vertices, to be refused when it is unpacked.
    writer.Add(H("short"), headtest::OffsetChunk({1, 2, 3}, 1, 1, 1), ArchiveWriter::STORED);
    return writer.Write();
}

class FaceLoaderTest : public filetest::FileSystemTest {
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        HumanMaterials::Initialize();
        UseDataRootDisc({{"Heads/Faces.pck", FacePack()}, {"Heads/Masks.pck", MaskPack()},
                         {"Heads/Heads.pck", ShapePack()}});
        // The file does not exist; the test needs only the player records, which get ids of their
        // own so that the loader can tell the four apart.
        players = new cDBPlayers("fe\\no_such_players.db");
        for (int n = 0; n < 4; ++n)
            players->mPlayerDB[n].uid = uint16_t(20 + n);
        headBytes = TestHead().Build();
        // The chunk points into headBytes and copies nothing, which is why the bytes are a member
        // of the fixture and not a local of this function.
        bChunk chunk(headBytes.data(), headBytes.data() + headBytes.size(), headBytes.data() + headBytes.size(), "head");
        ASSERT_TRUE(referenceHead.BuildFrom(&chunk)) << referenceHead.Failure();
    }
    void TearDown() override
    {
        // The packs close before the file system they were opened on goes.
        faceTextureLoader.Close();
        maskTextureLoader.Close();
        faceGeoLoader.Close();
        referenceHead.Release();
        delete players;
        FileSystemTest::TearDown();
    }

    // Takes the hash directly, so a test can ask for any item on behalf of any player. Null comes
    // back once the loader is idle without an item, or after 1000 rounds.
    static void* Loaded(ItemLoader& loader, tFEPlayer* player, unsigned hash, unsigned param = 0)
    {
        void* item = loader.LoadItem(player, hash, param, false);
        for (int i = 0; i < 1000 && item == nullptr && loader.IsBusy(); ++i) {
            bServiceFileSystem();
            item = loader.LoadItem(player, hash, param, false);
        }
        return item;
    }
    tFEPlayer* Player(int n) { return &players->mPlayerDB[n]; }

    cDBPlayers* players = nullptr;
    headtest::Bytes headBytes;
};

}  // namespace

TEST_F(FaceLoaderTest, FaceTextureIsBuiltFromItsItem)
{
    // The pack was put on the disc with a forward slash and is opened with a backslash; both must
    // reach the same file.
    ASSERT_TRUE(faceTextureLoader.Init("Heads\\Faces.pck", 2));
    faceTextureLoader.DefaultHashValue = H("default");
    DadiTexture* t = static_cast<DadiTexture*>(Loaded(faceTextureLoader, Player(0), H("alpha")));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->data.width, 8);
    EXPECT_EQ(t->data.height, 8);
    EXPECT_EQ(TexelAt(t, 0), 0x2000u);
    EXPECT_EQ(TexelAt(t, 63), 0x2000u + 63);
    // The name is cut at its first dot.
    EXPECT_EQ(t->ID, bStringHash("Alpha"));
    EXPECT_TRUE(t->isInCore);
    EXPECT_TRUE(t->isReady);
    EXPECT_TRUE(t->isAlloc);

    // A missing face is the default face.
    DadiTexture* d = static_cast<DadiTexture*>(Loaded(faceTextureLoader, Player(1), H("nobody")));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(TexelAt(d, 5), 0x1005u);
}

TEST_F(FaceLoaderTest, AReusedTextureSlotKeepsItsTextureAndBuffer)
{
    // With a single slot every new player pushes out the one before, so each load below goes
    // through the reuse path.
    ASSERT_TRUE(faceTextureLoader.Init("Heads\\Faces.pck", 1));
    DadiTexture* first = static_cast<DadiTexture*>(Loaded(faceTextureLoader, Player(0), H("alpha")));
    ASSERT_NE(first, nullptr);
    void* texels = first->pTexels;

    // Another player takes the one slot: same texture, same buffer, new
    // texels and no name chunk (the id stays).
    DadiTexture* second = static_cast<DadiTexture*>(Loaded(faceTextureLoader, Player(1), H("beta")));
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->pTexels, texels);
    EXPECT_EQ(TexelAt(second, 9), 0x3009u);
    EXPECT_EQ(second->ID, bStringHash("Alpha"));

    // A smaller texture fits the buffer too.
    DadiTexture* small = static_cast<DadiTexture*>(Loaded(faceTextureLoader, Player(2), H("small")));
    EXPECT_EQ(small, first);
    EXPECT_EQ(small->pTexels, texels);
    EXPECT_EQ(small->data.width, 4);
    EXPECT_EQ(TexelAt(small, 15), 0x5000u + 15);

    // A larger one does not: it gets a buffer of its own size.
    DadiTexture* big = static_cast<DadiTexture*>(Loaded(faceTextureLoader, Player(3), H("big")));
    EXPECT_EQ(big, first);
    EXPECT_EQ(big->data.width, 16);
    EXPECT_EQ(TexelAt(big, 255), 0x4000u + 255);
    EXPECT_EQ(big->nTotalBlocksRequired, -1);
}

TEST_F(FaceLoaderTest, ADamagedTextureItemLeavesTheSlotWithout)
{
    ASSERT_TRUE(faceTextureLoader.Init("Heads\\Faces.pck", 1));
    // A good texture fills the slot first, so the null item at the end shows that the failed load
    // does not leave the old face in place for the wrong player.
    ASSERT_NE(Loaded(faceTextureLoader, Player(0), H("alpha")), nullptr);
    eeSetWarningsQuiet(true);
    EXPECT_EQ(Loaded(faceTextureLoader, Player(1), H("cut")), nullptr);
    // The slot counts as loaded although it is empty: the read is over, so the loader is not left
    // busy with it.
    EXPECT_EQ(faceTextureLoader.pBuffer[0].Status, BUF_LOADED);
    EXPECT_EQ(faceTextureLoader.pBuffer[0].pItem, nullptr);
}

TEST_F(FaceLoaderTest, PlayerNameFindsTheFace)
{
    ASSERT_TRUE(faceTextureLoader.Init("Heads\\Faces.pck", 2));
    std::strcpy(Player(2)->lastName, "O'Brien");
    std::strcpy(Player(2)->firstName, "Jean-Luc");
    // A hash of zero leaves the choice to the player, whose name was filled in above. The texel
    // 0x7001 rules out the default face, which would give 0x1001.
    void* item = faceTextureLoader.LoadItem(Player(2), 0);
    for (int i = 0; i < 1000 && item == nullptr; ++i) {
        bServiceFileSystem();
        item = faceTextureLoader.LoadItem(Player(2), 0);
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(TexelAt(static_cast<DadiTexture*>(item), 1), 0x7001u);
}

TEST_F(FaceLoaderTest, AMaskTheMaskPackLacksIsNull)
{
    ASSERT_TRUE(maskTextureLoader.Init("Heads\\Masks.pck", 4));
    maskTextureLoader.DefaultHashValue = 0;
    // The answer comes at once, without serving the file system: no read is started for a key the
    // pack lacks. The second call checks that the miss leaves nothing pending.
    EXPECT_EQ(maskTextureLoader.LoadItem(Player(0), H("nobody"), 0, false), nullptr);
    EXPECT_FALSE(maskTextureLoader.IsBusy());
    EXPECT_EQ(maskTextureLoader.LoadItem(Player(0), H("nobody"), 0, false), nullptr);
    DadiTexture* mask = static_cast<DadiTexture*>(Loaded(maskTextureLoader, Player(1), H("alpha")));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(TexelAt(mask, 0), 0x8000u);
}

TEST_F(FaceLoaderTest, FaceShapeIsUnpackedInStripOrder)
{
    ASSERT_TRUE(faceGeoLoader.Init("Heads/Heads.pck", 2));
    faceGeoLoader.DefaultHashValue = H("default");
    const FacialExprDelta* shape = static_cast<FacialExprDelta*>(Loaded(faceGeoLoader, Player(0), H("alpha")));
    ASSERT_NE(shape, nullptr);
    // Entries follow the strip and not the vertex numbers. The first batch holds vertices 0 to 47;
    // the next repeats 46 and 47 to carry the strip on, so entries 48 to 51 are vertices 46, 47,
    // 48 and 49, and 50 vertices give 52 entries.
    EXPECT_FLOAT_EQ(shape[0].y, 300.0f);
    EXPECT_FLOAT_EQ(shape[47].x, 47.0f);
    EXPECT_FLOAT_EQ(shape[48].x, 46.0f);   // the repeated pair
    EXPECT_FLOAT_EQ(shape[49].x, 47.0f);
    EXPECT_FLOAT_EQ(shape[51].x, 49.0f);
    EXPECT_FLOAT_EQ(shape[51].y, 300.0f);

    // A shape shorter than the head is refused; the slot holds nothing.
    eeSetWarningsQuiet(true);
    EXPECT_EQ(Loaded(faceGeoLoader, Player(1), H("short")), nullptr);
    EXPECT_EQ(faceGeoLoader.pBuffer[1].Status, BUF_LOADED);
    // Under another parameter the loader builds nothing.
    EXPECT_EQ(Loaded(faceGeoLoader, Player(2), H("default"), 1), nullptr);
    EXPECT_EQ(faceGeoLoader.pBuffer[0].Status, BUF_LOADED);
}

// ---------------------------------------------------------------------------
// The expression pack

class ExpressionPackTest : public FaceLoaderTest {
protected:
    // Each expression's mark is its place in the pack, counted from 1, so a test can tell where a
    // loaded one was stored. The base fixture has already put in a disc, so the file system is
    // reset and that disc ejected before the new one goes in.
    void UsePack(const std::vector<std::string>& names, ArchiveWriter::Mode mode = ArchiveWriter::STORED)
    {
        ArchiveWriter writer;
        int mark = 0;
        for (const std::string& name : names)
            writer.Add(H(name.c_str()), Offsets(++mark), mode);
        bFileSystemResetForTests();
        cdvdEjectImage();
        UseDataRootDisc({{"Heads/Expressions.pck", writer.Write()}});
    }
    void TearDown() override
    {
        // The expressions go first, before the base class releases the head they were unpacked
        // against.
        FreeExpressions();
        FaceLoaderTest::TearDown();
    }
};

TEST_F(ExpressionPackTest, ExpressionsLoadInNameOrder)
{
    std::vector<std::string> names(expressionNames, expressionNames + NUM_HEAD_EXPRESSIONS);
    // The pack holds the names backwards, so loading by position in the pack would put the marks
    // at the wrong numbers.
    std::reverse(names.begin(), names.end());
    UsePack(names);
    EXPECT_EQ(LoadExpressions(), NUM_HEAD_EXPRESSIONS);
    // "blink" went in first (mark 1), "angry01" last (mark 14).
    ASSERT_NE(GetExpression(13), nullptr);
    EXPECT_FLOAT_EQ(GetExpression(13)->deltas[0].y, 1.0f);
    EXPECT_FLOAT_EQ(GetExpression(0)->deltas[49].y, 14.0f);
    // Expressions have the same strip order as face shapes: entry 49 is the repeated vertex 47.
    EXPECT_FLOAT_EQ(GetExpression(0)->deltas[49].x, 47.0f);
    EXPECT_EQ(GetExpression(14), nullptr);
    EXPECT_EQ(GetExpression(-1), nullptr);
}

TEST_F(ExpressionPackTest, AMissingExpressionIsLeftOut)
{
    std::vector<std::string> names(expressionNames, expressionNames + NUM_HEAD_EXPRESSIONS);
    names.erase(names.begin() + 11);   // "smirk"
    UsePack(names);
    eeSetWarningsQuiet(true);
    EXPECT_EQ(LoadExpressions(), NUM_HEAD_EXPRESSIONS - 1);
    // The gap stays at number 11 and its neighbours keep their own numbers; closing up would give
    // every later expression the wrong face.
    EXPECT_EQ(GetExpression(11), nullptr);
    EXPECT_NE(GetExpression(10), nullptr);
    EXPECT_NE(GetExpression(12), nullptr);
}

TEST_F(ExpressionPackTest, CompressedExpressionsAreNotTaken)
{
    // Both names are known and present in the pack, so the count of zero comes from the way they
    // are stored.
    UsePack({"angry01", "blink"}, ArchiveWriter::STREAM);
    eeSetWarningsQuiet(true);
    EXPECT_EQ(LoadExpressions(), 0);
    EXPECT_EQ(GetExpression(0), nullptr);
}
