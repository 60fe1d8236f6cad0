// GIF tag decoding: PACKED, REGLIST and IMAGE data into GS registers, and
// tags that run past the end of their packet.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "gif_builder.h"
#include "host/ee/ee.h"
#include "host/gs/GsSynthesizer.h"

using namespace gstest;

namespace {

// Resetting on both sides lets a test expect registers it has not written to be as after a reset,
// and leaves no open tag or changed register behind.
class GsGif : public testing::Test {
protected:
    void SetUp() override { gsReset(); }
    void TearDown() override { gsReset(); }
    static uint64_t reg(int address) { return gsRegisters().r[address]; }
};

size_t countOf(const std::string& text, const std::string& what)
{
    // The search goes on one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Packs the list as a tag's REGS field, four bits each, the first descriptor lowest: {GS_ST,
// GS_RGBAQ} gives 0x12.
uint64_t descriptors(std::initializer_list<int> list)
{
    return gsGifRegisters(list);
}

// One loop of nine descriptors, so each quadword after the tag goes to the descriptor at its own
// position. The inputs carry stray bits outside their fields, to show that these are dropped.
TEST_F(GsGif, PackedDescriptorsFillTheirRegisters)
{
    GifPacket p;
    p.tag(1, true, FLG_PACKED, 9,
          descriptors({GS_ST, GS_RGBAQ, GS_UV, GS_XYZF3, GS_XYZ3, GS_FOG, GS_TEX0_2, GS_CLAMP_2, GS_NOP}));
    // S and T make up the ST register. The third word, Q, is not part of it but is held for the
    // RGBAQ that follows.
    p.words32(uint32_t(floatBits(1.5f)), uint32_t(floatBits(2.5f)), uint32_t(floatBits(0.25f)), 0xFFFFFFFF);
    p.words32(0x111, 0x222, 0x333, 0x4044);            // only the low byte of each counts
    p.words32(0xFFFF1234, 0xC0000567, 7, 7);           // 14 bits each
    // X and Y keep their low 16 bits. Z is taken from bit 4 of the third word, 24 bits long, so
    // 0xF1234560 gives 0x123456; fog from bit 4 of the fourth, 8 bits long, so 0x8AB0 gives 0xAB.
    p.words32(0x18000, 0x17000, 0x1234560 | 0xF0000000, 0xAB0 | 0x8000);   // ADC set, XYZF3 anyway
    p.words32(0x0010, 0x0020, 0xDEADBEEF, 0);
    p.words32(0, 0, 0, 0x5C0);
    // TEX0_2 and CLAMP_2 take the low 64 bits as they are and ignore the high half. The last
    // quadword belongs to the NOP: it is consumed but writes nothing.
    p.qword(0x0000000123456789ull, 0xFFFF);
    p.qword(0x5, 0xFFFF);
    p.qword(0x1111, 0x2222);
    EXPECT_TRUE(p.send());

    EXPECT_EQ(reg(GS_ST), floatBits(1.5f) | floatBits(2.5f) << 32);
    EXPECT_EQ(reg(GS_RGBAQ), 0x44332211ull | floatBits(0.25f) << 32);   // Q from the ST quadword
    EXPECT_EQ(reg(GS_UV), 0x1234ull | 0x0567ull << 16);
    EXPECT_EQ(reg(GS_XYZF3), 0x8000ull | 0x7000ull << 16 | 0x123456ull << 32 | 0xABull << 56);
    EXPECT_EQ(reg(GS_XYZ3), 0x10ull | 0x20ull << 16 | 0xDEADBEEFull << 32);
    EXPECT_EQ(reg(GS_FOG), 0x5Cull << 56);
    EXPECT_EQ(reg(GS_TEX0_2), 0x0000000123456789ull);
    EXPECT_EQ(reg(GS_CLAMP_2), 0x5ull);
    EXPECT_FALSE(gsGifPathBusy(GIF_PATH2));
}

// The Q that a PACKED RGBAQ takes is the last PACKED ST's, and 1.0 again
// at every new tag; an RGBAQ written whole (A+D) keeps its own Q.
TEST_F(GsGif, PackedQLatch)
{
    GifPacket p;
    // ST comes before RGBAQ in the loop, so its Q of 4.0 is already held when the colour is
    // written.
    p.tag(1, false, FLG_PACKED, 2, descriptors({GS_ST, GS_RGBAQ}))
        .words32(0, 0, uint32_t(floatBits(4.0f)), 0)
        .words32(1, 2, 3, 4);
    p.send();
    EXPECT_EQ(reg(GS_RGBAQ) >> 32, floatBits(4.0f));
    GifPacket q;
    q.tag(1, false, FLG_PACKED, 1, descriptors({GS_RGBAQ})).words32(1, 2, 3, 4);
    q.send();
    EXPECT_EQ(reg(GS_RGBAQ) >> 32, floatBits(1.0f));
    GifPacket ad;
    ad.tag(1, true, FLG_PACKED, 1, descriptors({GS_AD})).ad(GS_RGBAQ, 0x3F000000ull << 32 | 0x80808080u);
    ad.send();
    EXPECT_EQ(reg(GS_RGBAQ), 0x3F000000ull << 32 | 0x80808080u);
}

TEST_F(GsGif, AddressPlusDataAndPrimField)
{
    GifPacket p;
    // With PRE set, the tag's PRIM field is written to GS_PRIM, though none of the three A+D
    // writes names that register.
    p.tag(3, true, FLG_PACKED, 1, descriptors({GS_AD}), true, 0x15C)
        .ad(GS_ALPHA_1, 0x44)
        .ad(GS_TEST_1, 0x517FB)
        .ad(GS_SCISSOR_1, 0x01FF000001FF0000ull);
    EXPECT_TRUE(p.send(GIF_PATH3));
    EXPECT_EQ(reg(GS_PRIM), 0x15Cu);
    EXPECT_EQ(reg(GS_ALPHA_1), 0x44u);
    EXPECT_EQ(reg(GS_TEST_1), 0x517FBu);
    EXPECT_EQ(reg(GS_SCISSOR_1), 0x01FF000001FF0000ull);
    // The PRIM field only counts in PACKED mode.
    GifPacket r;
    // One loop of one register uses the first 64-bit word; the second only fills the quadword.
    // PRIM must keep the earlier 0x15C, not take 0x006.
    r.tag(1, true, FLG_REGLIST, 1, descriptors({GS_CLAMP_1}), true, 0x006).qword(0x5, 0);
    r.send(GIF_PATH3);
    EXPECT_EQ(reg(GS_PRIM), 0x15Cu);
    EXPECT_EQ(reg(GS_CLAMP_1), 0x5u);
}

// A register list: NREG 64-bit words per loop, packed two to a quadword,
// the odd last word padding.
TEST_F(GsGif, RegisterList)
{
    GifPacket p;
    // Three loops of three registers are 9 words, so five quadwords with the tenth word unused.
    // Each loop overwrites the one before, which leaves the last loop's 0x30, 0x31 and 0x32.
    p.tag(3, true, FLG_REGLIST, 3, descriptors({GS_CLAMP_1, GS_FOG, GS_UV}))
        .qword(0x10, 0x11)
        .qword(0x12, 0x20)
        .qword(0x21, 0x22)
        .qword(0x30, 0x31)
        .qword(0x32, 0x99);   // padding
    p.tag(1, true, FLG_PACKED, 1, descriptors({GS_AD})).ad(GS_DTHE, 1);
    EXPECT_TRUE(p.send());
    EXPECT_EQ(reg(GS_CLAMP_1), 0x30u);
    EXPECT_EQ(reg(GS_FOG), 0x31u);
    EXPECT_EQ(reg(GS_UV), 0x32u);
    EXPECT_EQ(reg(GS_DTHE), 1u);   // the next tag starts after the padding
}

// NREG 0 means 16 registers.
TEST_F(GsGif, SixteenRegisters)
{
    GifPacket p;
    // The descriptors alternate between 8 (CLAMP_1) and 9 (CLAMP_2), lowest first. The sixteen
    // words hold 100 to 115, so the last pair written is 114 and 115; had fewer registers been
    // taken, the values would be lower.
    p.tag(1, true, FLG_REGLIST, 0, 0x9898989898989898ull);
    for (int i = 0; i < 8; ++i)
        p.qword(100 + 2 * i, 101 + 2 * i);
    EXPECT_TRUE(p.send());
    EXPECT_EQ(reg(GS_CLAMP_1), 114u);
    EXPECT_EQ(reg(GS_CLAMP_2), 115u);
    EXPECT_FALSE(gsGifPathBusy(GIF_PATH2));
}

TEST_F(GsGif, EmptyTagsAndEndOfPacket)
{
    GifPacket p;
    // A tag with NLOOP 0 has no data, so the next quadword is again a tag. It has no EOP either,
    // so even a PATH1 kick reads on.
    p.tag(0, false, FLG_PACKED, 1, descriptors({GS_AD}));
    p.tag(1, true, FLG_PACKED, 1, descriptors({GS_AD})).ad(GS_ALPHA_1, 7);
    p.tag(1, true, FLG_PACKED, 1, descriptors({GS_AD})).ad(GS_ALPHA_1, 8);
    // A kick ends at its end-of-packet tag: what follows is not read.
    EXPECT_TRUE(p.send(GIF_PATH1));
    EXPECT_EQ(reg(GS_ALPHA_1), 7u);
    // The other paths read on.
    gsWriteRegister(GS_ALPHA_1, 0);
    EXPECT_TRUE(p.send(GIF_PATH3));
    EXPECT_EQ(reg(GS_ALPHA_1), 8u);
}

// A tag that claims nloop loops of one register but is followed by dataQwords quadwords. PACKED
// and IMAGE need one quadword a loop, REGLIST half of one: its 6 loops need 3 quadwords and get 1.
struct Runaway {
    const char* name;
    int flg;
    int path;
    int nloop;
    int dataQwords;
};

// A tag claiming more data than its packet has is reported once, what it
// had is written, and the path starts afresh.
TEST_F(GsGif, TagRunningPastItsPacket)
{
    const Runaway cases[] = {
        {"packed kick", FLG_PACKED, GIF_PATH1, 5, 2},
        {"reglist kick", FLG_REGLIST, GIF_PATH1, 6, 1},
        {"packed list", FLG_PACKED, GIF_PATH2, 4, 3},
        {"image list", FLG_IMAGE, GIF_PATH3, 9, 2},
    };
    for (const Runaway& c : cases) {
        SCOPED_TRACE(c.name);
        gsReset();
        GifPacket p;
        p.tag(uint32_t(c.nloop), true, c.flg, 1, c.flg == FLG_PACKED ? descriptors({GS_AD}) : uint64_t(GS_CLAMP_1));
        // The values count up from 0x40, so the register's final value tells how far the data was
        // read: two PACKED quadwords leave 0x41. In REGLIST both halves are data for the same
        // register, so the high half, 0x60, is written last.
        for (int i = 0; i < c.dataQwords; ++i)
            p.qword(uint64_t(0x40 + i), c.flg == FLG_PACKED ? uint64_t(GS_ALPHA_1) : uint64_t(0x60 + i));
        // The capture spans the transfer and both end-of-list calls, so a count of one also shows
        // that the later calls do not report the tag again.
        testing::internal::CaptureStderr();
        bool sent = p.send(c.path);
        bool ended = gsGifEndOfList(c.path);
        bool endedAgain = gsGifEndOfList(c.path);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(countOf(err, "runs past the end of its packet"), 1u) << err;
        // A PATH1 kick is complete in itself, so the transfer fails at once and nothing is open at
        // the end of the list. On the other paths more data could still come, so the transfer
        // succeeds and the first end of list fails; the second finds the path already closed.
        EXPECT_EQ(sent, c.path != GIF_PATH1);
        EXPECT_EQ(ended, c.path == GIF_PATH1);
        EXPECT_TRUE(endedAgain);
        EXPECT_FALSE(gsGifPathBusy(c.path));
        if (c.flg == FLG_PACKED) {
            EXPECT_EQ(reg(GS_ALPHA_1), uint64_t(0x40 + c.dataQwords - 1));
        } else if (c.flg == FLG_REGLIST) {
            EXPECT_EQ(reg(GS_CLAMP_1), 0x60u);
        }
        // The next packet is read from its tag.
        GifPacket next;
        next.tag(1, true, FLG_PACKED, 1, descriptors({GS_AD})).ad(GS_FBA_1, 1);
        EXPECT_TRUE(next.send(c.path));
        EXPECT_TRUE(gsGifEndOfList(c.path));
        EXPECT_EQ(reg(GS_FBA_1), 1u);
    }
}

TEST_F(GsGif, CompleteListsAreQuiet)
{
    GifPacket p;
    p.tag(2, true, FLG_PACKED, 1, descriptors({GS_AD})).ad(GS_ALPHA_1, 1).ad(GS_ALPHA_2, 2);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(p.send(GIF_PATH1));
    EXPECT_TRUE(p.send(GIF_PATH2));
    EXPECT_TRUE(gsGifEndOfList(GIF_PATH2));
    // PATH3 was sent nothing: ending an empty list succeeds and prints nothing.
    EXPECT_TRUE(gsGifEndOfList(GIF_PATH3));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(GsGif, BadArgumentsAreIgnored)
{
    GifPacket p;
    p.tag(1, true, FLG_PACKED, 1, descriptors({GS_AD})).ad(GS_ALPHA_1, 9);
    // Paths 0 and 4 lie just outside 1 to 3. These, a null pointer and a zero count all return
    // true without writing, so ALPHA_1 keeps its reset value.
    EXPECT_TRUE(gsGifTransfer(p.words.data(), p.qwc(), 0));
    EXPECT_TRUE(gsGifTransfer(p.words.data(), p.qwc(), 4));
    EXPECT_TRUE(gsGifTransfer(nullptr, 3, GIF_PATH2));
    EXPECT_TRUE(gsGifTransfer(p.words.data(), 0, GIF_PATH2));
    EXPECT_EQ(reg(GS_ALPHA_1), 0u);
    gsWriteRegister(-1, 5);
    gsWriteRegister(GS_NUM_REGISTERS, 5);
    gsWritePrivileged(GS_NUM_PRIVILEGED, 5);
    EXPECT_EQ(gsReadPrivileged(-3), 0u);
}


// A list of every kind of tag, drawing into a 64 x 64 frame: what the GS
// ends with (registers and pixels) after taking it in one piece.
struct GsOutcome {
    std::vector<uint64_t> registers;
    std::vector<uint32_t> pixels;
    bool operator==(const GsOutcome& o) const { return registers == o.registers && pixels == o.pixels; }
};

GsOutcome outcome()
{
    GsOutcome o;
    o.registers.assign(gsRegisters().r, gsRegisters().r + GS_NUM_REGISTERS);
    // Reads the frame at base 0, one 64-pixel unit wide, which is where everyKindOfTag() points
    // FRAME_1. The pixels are stored row by row.
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            o.pixels.push_back(gsReadPixel(GS_PSMCT32, 0, 1, x, y));
    return o;
}

GifPacket everyKindOfTag()
{
    // The seed is fixed, and the caller builds the list once and replays it for each cut, so two
    // outcomes can differ only through the way the list was split.
    std::mt19937 random(5);
    auto position = [&random](bool noKick) {
        // X and Y are in sixteenths of a pixel, so values below 1024 stay inside the 64 x 64
        // frame. The second word holds a 24-bit Z from bit 4 and, at bit 47, the ADC flag that
        // keeps a vertex from drawing.
        return std::pair<uint64_t, uint64_t>((random() % 1024) | uint64_t(random() % 1024) << 32,
                                             (random() & 0xFFFFFFu) << 4 | uint64_t(noKick) << 47);
    };
    GifPacket p;
    // A frame 64 pixels wide at base 0 and a scissor of 0 to 63 both ways. PRMODECONT 1 takes the
    // drawing attributes from PRIM, which the later tags set.
    p.tag(5, false, FLG_PACKED, 1, GS_AD)
        .ad(GS_FRAME_1, uint64_t(1) << 16)
        .ad(GS_SCISSOR_1, uint64_t(63) << 16 | uint64_t(63) << 48)
        .ad(GS_ALPHA_1, 0x44)
        .ad(GS_PRMODECONT, 1)
        .ad(GS_FOGCOL, 0x102030);
    // A Gouraud strip as the VU1 programs send it, one vertex not kicking.
    p.tag(7, false, FLG_PACKED, 3, descriptors({GS_ST, GS_RGBAQ, GS_XYZF2}), true, GS_TRISTRIP | 1 << 3 | 1 << 6);
    // ST precedes RGBAQ, so each vertex takes its own Q. The fifth vertex has ADC set: it joins
    // the strip without drawing, which leaves four triangles from seven vertices.
    for (int i = 0; i < 7; ++i) {
        auto xyz = position(i == 4);
        p.qword(floatBits(0.25f * i) | floatBits(0.5f) << 32, floatBits(1.0f / (i + 1)))
            .words32(random() & 0xFF, random() & 0xFF, random() & 0xFF, random() & 0x7F)
            .qword(xyz.first, xyz.second);
    }
    // A fan with colour before texture coordinates and plain XYZ2.
    p.tag(6, false, FLG_PACKED, 3, descriptors({GS_RGBAQ, GS_ST, GS_XYZ2}), true, GS_TRIFAN | 1 << 3 | 1 << 4);
    // Here RGBAQ comes before ST, so a vertex's colour takes the Q of the vertex before it, and
    // the first takes the tag's 1.0. A cut between the two quadwords must not lose that Q.
    for (int i = 0; i < 6; ++i) {
        auto xyz = position(i == 2);
        p.words32(random() & 0xFF, random() & 0xFF, random() & 0xFF, random() & 0x7F)
            .qword(floatBits(0.125f * i) | floatBits(0.75f) << 32, floatBits(2.0f / (i + 1)))
            .qword(xyz.first, xyz.second);
    }
    // Sixteen descriptors of every other kind, twice.
    p.tag(2, false, FLG_PACKED, 0,
          descriptors({GS_PRIM, GS_RGBAQ, GS_UV, GS_XYZ2, GS_FOG, GS_XYZ3, GS_NOP, 0x0B, GS_XYZF3, GS_ST, GS_XYZ2,
                       GS_CLAMP_1, GS_AD, GS_RGBAQ, GS_XYZ2, GS_XYZF2}));
    for (int loop = 0; loop < 2; ++loop) {
        p.qword(GS_TRIANGLE | 1 << 3, 0);
        p.words32(random() & 0xFF, random() & 0xFF, random() & 0xFF, 0x40);
        p.words32(random() & 0x3FFF, random() & 0x3FFF, 0, 0);
        // The first three descriptors are filled above, so k stands for descriptor k + 3 and the
        // 13 turns complete the 16. The cases must follow the order of the descriptor list: k 9 is
        // the A+D entry, k 10 the second RGBAQ, which falls to the default.
        for (int k = 0; k < 13; ++k) {
            auto xyz = position(false);
            switch (k) {
            case 0: case 2: case 5: case 7: case 11: case 12: p.qword(xyz.first, xyz.second); break;
            case 1: p.qword(0, uint64_t(random() & 0xFF) << 36); break;
            case 3: case 4: p.qword(random(), random()); break;
            case 6: p.qword(floatBits(0.75f) | floatBits(0.125f) << 32, floatBits(2.0f)); break;
            case 8: p.qword(random() & 0xFFFF, 0); break;
            case 9: p.ad(GS_RGBAQ, 0x3F800000FF00FF00ull); break;
            default: p.words32(random() & 0xFF, random() & 0xFF, random() & 0xFF, 0x7F); break;
            }
        }
    }
    // A register list of an odd length: sprites, NOP skipped, padding.
    p.tag(1, false, FLG_PACKED, 1, GS_AD).ad(GS_PRIM, GS_SPRITE);
    p.tag(3, false, FLG_REGLIST, 3, descriptors({GS_RGBAQ, GS_XYZ2, GS_NOP}));
    for (int i = 0; i < 3; ++i) {
        auto xyz = position(false);
        // Words are pushed singly here because a register list packs them without regard to
        // quadwords; a loop of three words begins in the middle of a quadword every other time.
        p.words.push_back(random() | uint64_t(0x3F800000) << 32);
        p.words.push_back(xyz.first & 0xFFFF);
        p.words.push_back(0);
    }
    // Nine words so far: the tenth makes the count even, so that the next tag starts on a
    // quadword.
    p.words.push_back(0);
    p.tag(1, true, FLG_PACKED, 1, GS_AD).ad(GS_FINISH, 0);
    return p;
}

TEST_F(GsGif, ListCutAtEveryQuadwordGivesTheSameRegistersAndPixels)
{
    const GifPacket list = everyKindOfTag();
    const int qwc = list.qwc();
    // PATH1 is left out because a kick has to hold its tags whole; a tag cut short there is
    // refused instead of carried over.
    for (int path : {GIF_PATH2, GIF_PATH3}) {
        gsReset();
        ASSERT_TRUE(gsGifTransfer(list.words.data(), qwc, path));
        ASSERT_TRUE(gsGifEndOfList(path));
        const GsOutcome whole = outcome();
        // If nothing were drawn, the pixel comparisons below would pass whatever the cuts did.
        ASSERT_NE(whole.pixels, std::vector<uint32_t>(64 * 64, 0)) << "the list draws";
        // Each cut leaves at least one quadword on both sides, and the second piece starts at word
        // 2 * cut. The cuts fall between a tag and its data, inside a vertex and inside the
        // register list, so the loop position, the held Q and the vertices gathered so far must
        // survive from one transfer to the next.
        for (int cut = 1; cut < qwc; ++cut) {
            gsReset();
            gsGifTransfer(list.words.data(), cut, path);
            gsGifTransfer(list.words.data() + 2 * cut, qwc - cut, path);
            EXPECT_TRUE(gsGifEndOfList(path));
            EXPECT_TRUE(outcome() == whole) << "path " << path << ", cut after quadword " << cut;
        }
        // The hardest split: a tag's state has to last over many transfers, not just two.
        gsReset();
        for (int i = 0; i < qwc; ++i)
            gsGifTransfer(list.words.data() + 2 * i, 1, path);
        EXPECT_TRUE(gsGifEndOfList(path));
        EXPECT_TRUE(outcome() == whole) << "path " << path << ", one quadword at a time";
    }
}

} // namespace
