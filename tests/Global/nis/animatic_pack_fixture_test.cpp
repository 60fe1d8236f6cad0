// The animatic pack read from a small disc made by hand from the archive's
// and the block's layouts, not by the test disc's writer: a sound item's
// blocks reach the inventory "nis"; a damaged item, and one shorter than
// the first read of the static block and D0, are refused without harm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Global/src/inventory/ChunkLoaders.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/nis/AnimaticLoader.h"
#include "Global/src/nis/AnimaticStream.h"
#include "bWare/inc/bStrings.h"
#include "tests/bWare/FileTestSupport.h"
#include "tools/mkdisc/mkdisc.h"

namespace {

void U32(Bytes& b, uint32_t v) { PutU32(b, v); }
void F32(Bytes& b, float f) { PutF32(b, f); }
void Chunk(Bytes& b, uint32_t id, const Bytes& payload)
{
    U32(b, id);
    U32(b, static_cast<uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
}

// A camera of two keys, as its chunk is laid out: the record, the name,
// the keys (position, orientation r i j k, half fields of view, target
// distance in millimetres).
Bytes CameraChunk(const char* cameraName = "camera01")
{
    Bytes record;
    U32(record, 2);       // keys
    F32(record, 1.0f);    // ticks a frame
    U32(record, 0);
    U32(record, 0);
    U32(record, 0);
    Bytes name(cameraName, cameraName + std::strlen(cameraName));
    name.resize((name.size() / 4 + 1) * 4, 0);
    Bytes keys;
    for (int k = 0; k < 2; ++k) {
        for (float f : {1.0f + k, -18.0f, 6.0f, 1.0f, 0.0f, 0.0f, 0.0f, 4096.0f, 3072.0f, 18000.0f})
            F32(keys, f);
    }
    Bytes payload;
    Chunk(payload, 0x00020701, record);
    Chunk(payload, 0x00020702, name);
    Chunk(payload, 0x00020703, keys);
    Bytes chunk;
    Chunk(chunk, HCHUNK_BCAMERA, payload);
    return chunk;
}

// An item of the first read alone: the static block (a header round
// `contents`) padded to 0x4B000 bytes, then D0 (a header round
// `d0Contents`, empty unless given) padded to 0x30000.
Bytes FirstReadItem(const Bytes& contents, const Bytes& d0Contents = {})
{
    Bytes item;
    Chunk(item, BCHUNK_ANIMATIC_BLOCK, contents);
    item.resize(0x4B000, 0);
    Chunk(item, BCHUNK_ANIMATIC_BLOCK, d0Contents);
    item.resize(0x7B000, 0);
    return item;
}

Animatic Record(const char* name, int kind)
{
    Animatic a;
    std::memset(&a, 0, sizeof a);
    std::strcpy(a.nisFile, name);
    a.hashId = bStringHash(name);
    a.type = kind;
    return a;
}

// The archive: a 32-byte header (8 unused bytes, the item count, 20 bytes
// of padding), a 16-byte record per item (hash, offset, size, 0 for stored)
// and the items.
Bytes Pack(const std::vector<std::pair<uint32_t, Bytes>>& items)
{
    Bytes b;
    U32(b, 0);
    U32(b, 0);
    U32(b, static_cast<uint32_t>(items.size()));
    b.resize(32, 0);
    uint32_t offset = static_cast<uint32_t>(32 + 16 * items.size());
    for (const auto& [hash, data] : items) {
        U32(b, hash);
        U32(b, offset);
        U32(b, static_cast<uint32_t>(data.size()));
        U32(b, 0);
        offset += static_cast<uint32_t>(data.size());
    }
    for (const auto& item : items)
        b.insert(b.end(), item.second.begin(), item.second.end());
    return b;
}

class AnimaticPackFixture : public filetest::FileSystemTest {
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        if (theInventory.loadCallbackList.IsEmpty())
            theInventory.InstallStandardLoadHandlers();
    }
    void TearDown() override
    {
        AnimaticLoader::Shutdown();
        FileSystemTest::TearDown();
    }
    void UseFiles(const std::vector<Animatic>& records, const Bytes& pack)
    {
        Bytes database(records.size() * sizeof(Animatic));
        std::memcpy(database.data(), records.data(), database.size());
        folder.Write("KREXPRO/nis/nis.bin", database);
        folder.Write("KREXPRO/nis/nis.pck", pack);
        iopSetHostDirectory(folder.path.c_str());
        bFileInit();
        AnimaticLoader::Initialize();
    }
    // Loads and plays the kind; the stream that played it.
    static AnimaticStream& Play(eAnimaticType kind)
    {
        AnimaticLoader::LoadAnimatic(kind, ACM_DEFAULT);
        AnimaticStream* s = AnimaticLoader::pLoadQueue;
        DrainAll();
        EXPECT_EQ(s->currentState, ASS_READY_TO_PLAY);
        AnimaticLoader::PlayLoadedAnimatic();
        return *s;
    }
    static const CameraAnimation* NisCamera(const char* name)
    {
        Inventory* nis = theInventory.FindInventory("nis");
        return nis != nullptr ? nis->FindCamera(static_cast<int>(bStringHash(name))) : nullptr;
    }

    filetest::TempFolder folder;
};

TEST_F(AnimaticPackFixture, ASoundBlockReachesTheInventory)
{
    UseFiles({Record("sound", ANIMATIC_GENERIC_STOPPAGE)}, Pack({{bStringHash("sound"), FirstReadItem(CameraChunk())}}));
    AnimaticStream& s = Play(ANIMATIC_GENERIC_STOPPAGE);
    EXPECT_EQ(s.FirstReadSize(), 0x7B000) << "the static block and D0 in one read";
    EXPECT_EQ(s.filePos, s.fileEnd);
    const CameraAnimation* camera = NisCamera("camera01");
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->numKeys, 2);
    EXPECT_FLOAT_EQ(camera->cameraKeys[1].position[0], 2.0f);
    EXPECT_FLOAT_EQ(camera->cameraKeys[0].targetDistance, 18000.0f);
    EXPECT_EQ(s.currentState, ASS_WAIT_FOR_FREE_BUFFER) << "nothing is left after the first read";
}

TEST_F(AnimaticPackFixture, TheBlocksLieAtTheirOffsetsAndArriveInTurn)
{
    // The static block at 0, D0 at 0x4B000, D1 at 0x7B000, each a header
    // round one camera; the item ends with D1.
    Bytes item(0x7B000 + 0x30000, 0);
    const struct {
        size_t at;
        const char* camera;
    } blocks[] = {{0, "camera01"}, {0x4B000, "camera02"}, {0x7B000, "fantasy"}};
    for (const auto& b : blocks) {
        Bytes block;
        Chunk(block, BCHUNK_ANIMATIC_BLOCK, CameraChunk(b.camera));
        std::copy(block.begin(), block.end(), item.begin() + static_cast<long>(b.at));
    }
    UseFiles({Record("blocks", ANIMATIC_GENERIC_STOPPAGE)}, Pack({{bStringHash("blocks"), item}}));
    AnimaticStream& s = Play(ANIMATIC_GENERIC_STOPPAGE);
    EXPECT_NE(NisCamera("camera01"), nullptr);
    EXPECT_NE(NisCamera("camera02"), nullptr);
    EXPECT_EQ(NisCamera("fantasy"), nullptr) << "D1 is still on its way";
    ASSERT_EQ(s.currentState, ASS_WAIT_FOR_DYNAMIC_LOAD);
    DrainAll();
    s.StateMachine();
    EXPECT_EQ(s.currentState, ASS_WAIT_FOR_FREE_BUFFER);
    const CameraAnimation* late = NisCamera("fantasy");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->numKeys, 2);
    EXPECT_EQ(s.filePos, s.fileEnd);
    // Nobody cast: with every block handed over it ends.
    s.StateMachine();
    EXPECT_EQ(s.currentState, ASS_IDLE);
}

TEST_F(AnimaticPackFixture, DamagedAndShortItemsPlayEmpty)
{
    // A static block whose header claims more than the block holds, a D0
    // that does, items one byte short of the first read or shorter than a
    // header, and a record whose item the pack lacks.
    const Bytes camera = CameraChunk();
    Bytes staticOverflows = FirstReadItem(camera);
    const uint32_t tooBig = 0x4B000;  // the header's 8 bytes come on top
    std::memcpy(staticOverflows.data() + 4, &tooBig, 4);
    Bytes d0Overflows = FirstReadItem({}, camera);
    const uint32_t d0TooBig = 0x30000;
    std::memcpy(d0Overflows.data() + 0x4B000 + 4, &d0TooBig, 4);
    Bytes oneShort = FirstReadItem(camera);
    oneShort.pop_back();
    const Bytes tiny = {1, 2, 3};
    struct Case {
        const char* name;
        eAnimaticType kind;
        bool reported;
        int firstRead;
    };
    const Case cases[] = {
        {"static", ANIMATIC_GENERIC_STOPPAGE, true, 0x7B000}, {"d0", ANIMATIC_PREVIEW, true, 0x7B000},
        {"short", ANIMATIC_BEGIN_PERIOD, true, 0},            {"tiny", ANIMATIC_REGULAR_INTRO, true, 0},
        {"absent", ANIMATIC_GOAL, false, 0},
    };
    std::vector<Animatic> records;
    for (const Case& c : cases)
        records.push_back(Record(c.name, c.kind));
    // A last item behind the short ones: a read of their whole first read
    // would find its bytes, not the end of the file.
    UseFiles(records, Pack({{bStringHash("static"), staticOverflows},
                            {bStringHash("d0"), d0Overflows},
                            {bStringHash("short"), oneShort},
                            {bStringHash("tiny"), tiny},
                            {bStringHash("filler"), FirstReadItem(CameraChunk())}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        AnimaticStream& s = Play(c.kind);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errors.find("damaged file nis\\nis.pck") != std::string::npos, c.reported) << errors;
        EXPECT_EQ(s.FirstReadSize(), c.firstRead);
        EXPECT_EQ(NisCamera("camera01"), nullptr);
        s.StateMachine();
        EXPECT_EQ(s.currentState, ASS_IDLE) << "nobody cast: it ends at once";
        EXPECT_EQ(AnimaticLoader::currentStream, -1);
    }
}

TEST_F(AnimaticPackFixture, AnItemShortOfTheFirstReadIsNamedAndNotRead)
{
    Bytes oneShort = FirstReadItem(CameraChunk());
    oneShort.pop_back();
    UseFiles({Record("short", ANIMATIC_GENERIC_STOPPAGE)}, Pack({{bStringHash("short"), oneShort}}));
    testing::internal::CaptureStderr();
    AnimaticLoader::LoadAnimatic(ANIMATIC_GENERIC_STOPPAGE, ACM_DEFAULT);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("damaged file nis\\nis.pck"), std::string::npos) << errors;
    EXPECT_NE(errors.find(std::to_string(0x7B000 - 1) + " bytes"), std::string::npos) << errors;
    AnimaticStream* s = AnimaticLoader::pLoadQueue;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->currentState, ASS_READY_TO_PLAY) << "no read was issued: it is ready at once";
    EXPECT_EQ(s->FirstReadSize(), 0);
    EXPECT_EQ(s->filePos, s->fileEnd);
}

}  // namespace
