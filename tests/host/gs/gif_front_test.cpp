// The GS's front thread: with more than one drawing thread, GIF transfers and
// privileged writes are done on a thread of the GS's own. Whatever the game
// can see of the GS must be as if it had done them itself: the same memory
// and read-backs, the same answers about its tags, the same registers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/gs/GsBands.h"
#include "host/gs/GsSynthesizer.h"
#include "tests/host/gs/raster_random.h"
#include "tests/host/gs/raster_scene.h"

using namespace rastertest;

namespace {

using Qwords = std::vector<uint64_t>;

void adWrite(Qwords& q, int reg, uint64_t value)
{
    q.push_back(value);
    q.push_back(uint64_t(reg));
}

// An A+D packet of the writes (register, value).
Qwords adPacket(const std::vector<std::pair<int, uint64_t>>& writes, bool eop = true)
{
    Qwords q = {gsGifTagAD(static_cast<uint32_t>(writes.size()), eop), GS_AD};
    for (const auto& [reg, value] : writes)
        adWrite(q, reg, value);
    return q;
}

bool send(const Qwords& q, int path) { return gsGifTransfer(q.data(), static_cast<int>(q.size() / 2), path); }

// A 32-bit upload of w x h pixels to page `page` (width 8 pages), set-up and
// texels in one transfer, the texels in tags of at most 32767 quadwords.
Qwords upload(Random& rnd, uint32_t page, uint32_t w, uint32_t h)
{
    Qwords q = adPacket({{GS_BITBLTBUF, gsBitbltbuf(0, 0, 0, page * 32, 8, GS_PSMCT32)},
                         {GS_TRXPOS, gsTrxpos(0, 0, 0, 0)},
                         {GS_TRXREG, gsTrxreg(w, h)},
                         {GS_TRXDIR, 0}});
    uint64_t left = uint64_t(w) * h / 4;
    while (left > 0) {
        const uint64_t n = std::min<uint64_t>(left, 32767);
        q.push_back(gsGifTag(static_cast<uint32_t>(n), true, GS_GIF_IMAGE, 0));
        q.push_back(0);
        for (uint64_t i = 0; i < 2 * n; ++i)
            q.push_back(uint64_t(rnd.next()) << 32 | rnd.next());
        left -= n;
    }
    return q;
}

// What the game can see after a run.
struct Seen {
    std::vector<uint8_t> memory;
    std::vector<uint64_t> readBack;
};

// A long stream: uploads from a few quadwords to more than the front takes
// in one entry, sprites drawn over them, frames read back, SIGNAL, FINISH
// and privileged registers read between them, over several times the
// front's ring.
Seen runStream(int threads, bool front)
{
    gsUseFrontThread(front);
    gsSetDrawingThreads(threads);
    gsReset();
    Random rnd{0xF407};
    Seen seen;
    uint64_t sent = 0;
    for (int step = 0; step < 400; ++step) {
        const int pick = rnd.range(0, 99);
        if (pick < 45) {
            // Most small, some of a texture page, a few of a whole frame.
            const uint32_t h = pick < 30 ? uint32_t(rnd.range(1, 16)) : pick < 42 ? uint32_t(rnd.range(64, 256)) : 520;
            const Qwords q = upload(rnd, uint32_t(rnd.range(0, 3)) * 8, 512, h);
            sent += q.size() * 8;
            EXPECT_TRUE(send(q, rnd.chance(50) ? GIF_PATH2 : GIF_PATH3));
        } else if (pick < 80) {
            const int x = rnd.range(0, 400), y = rnd.range(0, 400);
            const auto xy = [](int px, int py) { return uint64_t((px + 1024) << 4) | uint64_t((py + 1024) << 4) << 16; };
            const Qwords q =
                adPacket({{GS_FRAME_1, frameReg(uint32_t(rnd.range(0, 3)) * 8, 8, GS_PSMCT32)},
                          {GS_SCISSOR_1, scissorReg(0, 511, 0, 511)},
                          {GS_XYOFFSET_1, uint64_t(1024) << 4 | uint64_t(1024) << 36},
                          {GS_TEST_1, 0},
                          {GS_PRIM, GS_SPRITE},
                          {GS_RGBAQ, rnd.next()},
                          {GS_XYZ2, xy(x, y)},
                          {GS_XYZ2, xy(x + rnd.range(1, 100), y + rnd.range(1, 100))}});
            EXPECT_TRUE(send(q, GIF_PATH1));
        } else if (pick < 88) {
            // Back to the host: a strip of the frame behind the drawing.
            const uint32_t page = uint32_t(rnd.range(0, 3)) * 8;
            EXPECT_TRUE(send(adPacket({{GS_BITBLTBUF, gsBitbltbuf(page * 32, 8, GS_PSMCT32, 0, 0, 0)},
                                       {GS_TRXPOS, gsTrxpos(0, uint32_t(rnd.range(0, 400)), 0, 0)},
                                       {GS_TRXREG, gsTrxreg(512, 4)},
                                       {GS_TRXDIR, 1}}),
                             GIF_PATH3));
            std::vector<uint64_t> data(2 * 512);
            seen.readBack.push_back(uint64_t(gsReadTransferData(data.data(), 512)));
            seen.readBack.insert(seen.readBack.end(), data.begin(), data.end());
        } else if (pick < 94) {
            const uint64_t id = rnd.next();
            EXPECT_TRUE(send(adPacket({{GS_SIGNAL, id | uint64_t(0xFFFF) << 32}, {GS_FINISH, 0}}), GIF_PATH3));
            seen.readBack.push_back(gsReadPrivileged(GS_CSR) & (GS_CSR_SIGNAL | GS_CSR_FINISH));
            seen.readBack.push_back(gsReadPrivileged(GS_SIGLBLID));
            gsWritePrivileged(GS_CSR, GS_CSR_SIGNAL | GS_CSR_FINISH);
        } else {
            // Queued behind the transfers before it, read after them.
            const uint64_t value = uint64_t(rnd.next()) << 16;
            gsWritePrivileged(GS_DISPFB2, value);
            gsWritePrivileged(GS_BGCOLOR, rnd.next() & 0xFFFFFF);
            seen.readBack.push_back(gsReadPrivileged(GS_DISPFB2) == value);
            seen.readBack.push_back(gsReadPrivileged(GS_BGCOLOR));
        }
    }
    EXPECT_GT(sent, uint64_t(16) << 20) << "the stream goes round the front's ring several times";
    gsFinishDrawing();
    seen.memory.assign(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
    gsSetDrawingThreads(1);
    gsUseFrontThread(true);
    return seen;
}

class GsFront : public ::testing::Test {
protected:
    void TearDown() override
    {
        gsSetDrawingThreads(1);
        gsUseFrontThread(true);
    }
};

} // namespace

TEST_F(GsFront, StreamComesOutAsOnTheCallersThread)
{
    const Seen one = runStream(1, true);
    ASSERT_FALSE(one.readBack.empty());
    for (bool front : {true, false}) {
        const Seen four = runStream(4, front);
        SCOPED_TRACE(front ? "4 threads with the front" : "4 threads without it");
        EXPECT_EQ(firstDifference(four.memory, one.memory), one.memory.size());
        EXPECT_EQ(four.readBack, one.readBack);
    }
}

// What a caller is told about its tags with the front doing them: the same
// as the GS tells it with one thread, where it does them itself.
TEST_F(GsFront, TagsReportedAsTheGsSeesThem)
{
    enum Step { SEND, END_OF_LIST, BUSY, RESET_CSR };
    struct Action {
        Step step;
        int path;
        Qwords q;
    };
    const Qwords testWrite = adPacket({{GS_TEST_1, 0x1234}});
    Qwords runaway = adPacket({{GS_TEST_1, 0x55}}, false);
    runaway.insert(runaway.end(), {gsGifTagAD(3, true), GS_AD, 0x66, GS_TEST_2});   // two of its three missing
    Qwords afterEop = adPacket({{GS_TEST_1, 0x77}});
    afterEop.insert(afterEop.end(), {gsGifTagAD(1000, true), GS_AD});               // never read
    const Qwords three = adPacket({{GS_TEST_1, 1}, {GS_TEST_2, 2}, {GS_FBA_1, 1}});
    const Qwords head(three.begin(), three.begin() + 4), rest(three.begin() + 4, three.end());
    const Qwords image = {gsGifTag(3, true, GS_GIF_IMAGE, 0), 0, 1, 2, 3, 4, 5, 6};
    const Qwords imageHead(image.begin(), image.begin() + 4), imageRest(image.begin() + 4, image.end());
    struct Case {
        const char* what;
        std::vector<Action> actions;
    };
    const Case cases[] = {
        {"a whole kick", {{SEND, GIF_PATH1, testWrite}}},
        {"a kick whose last tag runs past its end", {{SEND, GIF_PATH1, runaway}, {BUSY, GIF_PATH1, {}}}},
        {"a kick with words after its EOP tag", {{SEND, GIF_PATH1, afterEop}, {BUSY, GIF_PATH1, {}}}},
        {"a tag in two pieces",
         {{SEND, GIF_PATH3, head}, {BUSY, GIF_PATH3, {}}, {SEND, GIF_PATH3, rest}, {BUSY, GIF_PATH3, {}},
          {END_OF_LIST, GIF_PATH3, {}}}},
        {"a list ended inside a tag",
         {{SEND, GIF_PATH2, head}, {END_OF_LIST, GIF_PATH2, {}}, {BUSY, GIF_PATH2, {}}, {SEND, GIF_PATH2, testWrite}}},
        {"an image tag in pieces", {{SEND, GIF_PATH2, imageHead}, {BUSY, GIF_PATH2, {}}, {SEND, GIF_PATH2, imageRest},
                                     {BUSY, GIF_PATH2, {}}}},
        {"a reset inside a tag",
         {{SEND, GIF_PATH3, head}, {RESET_CSR, 0, {}}, {BUSY, GIF_PATH3, {}}, {SEND, GIF_PATH3, testWrite},
          {END_OF_LIST, GIF_PATH3, {}}}},
    };
    auto play = [](const Case& c, int threads) {
        gsSetDrawingThreads(threads);
        gsReset();
        std::vector<uint64_t> told;
        for (const Action& a : c.actions) {
            switch (a.step) {
            case SEND:
                told.push_back(send(a.q, a.path));
                break;
            case END_OF_LIST:
                told.push_back(gsGifEndOfList(a.path));
                break;
            case BUSY:
                told.push_back(gsGifPathBusy(a.path));
                break;
            case RESET_CSR:
                gsWritePrivileged(GS_CSR, GS_CSR_RESET);
                break;
            }
        }
        const GsRegs& regs = gsRegisters();
        told.push_back(regs.r[GS_TEST_1]);
        told.push_back(regs.r[GS_TEST_2]);
        told.push_back(regs.r[GS_FBA_1]);
        gsSetDrawingThreads(1);
        return told;
    };
    for (const Case& c : cases) {
        const std::vector<uint64_t> one = play(c, 1);
        EXPECT_EQ(play(c, 4), one) << c.what;
    }
    // The cases say something: the runaway kick is refused, the split tag
    // is seen open.
    EXPECT_EQ(play(cases[1], 1)[0], 0u);
    EXPECT_EQ(play(cases[3], 1)[1], 1u);
}

// The drawing queue's own waits, called from the caller's thread, wait for
// what the front was given first.
TEST_F(GsFront, QueueWaitsFromTheCallerSeeWhatTheFrontWasGiven)
{
    Random rnd{0xB0B};
    gsSetDrawingThreads(4);
    gsReset();
    const Qwords q = upload(rnd, 8, 512, 64);
    ASSERT_TRUE(send(q, GIF_PATH3));
    gsBandsFlush();
    // The texels, row by row, as the page layout puts them: compare with one
    // thread instead of decoding it here.
    const std::vector<uint8_t> four(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
    gsSetDrawingThreads(1);
    gsReset();
    Random again{0xB0B};
    ASSERT_TRUE(send(upload(again, 8, 512, 64), GIF_PATH3));
    const std::vector<uint8_t> one(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
    EXPECT_EQ(firstDifference(four, one), one.size());
}
