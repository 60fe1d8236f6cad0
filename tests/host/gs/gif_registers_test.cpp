// Register side effects: SIGNAL, FINISH, LABEL and CSR; TEX2 into TEX0;
// reset.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "gif_builder.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsRaster.h"
#include "tests/host/gs/raster_scene.h"

using namespace gstest;

namespace {

class GsRegisters : public testing::Test {
protected:
    void SetUp() override { gsReset(); }
    void TearDown() override { gsReset(); }
};

TEST_F(GsRegisters, FinishEventUntilCleared)
{
    EXPECT_EQ(gsReadPrivileged(GS_CSR) & GS_CSR_FINISH, 0u);
    GifPacket p;
    p.tag(1, true, FLG_PACKED, 1, 0xE).ad(GS_FINISH, 0);
    p.send(GIF_PATH3);
    EXPECT_NE(gsReadPrivileged(GS_CSR) & GS_CSR_FINISH, 0u);
    gsWritePrivileged(GS_CSR, GS_CSR_SIGNAL);   // clears only the bits written as 1
    EXPECT_NE(gsReadPrivileged(GS_CSR) & GS_CSR_FINISH, 0u);
    gsWritePrivileged(GS_CSR, GS_CSR_FINISH);
    EXPECT_EQ(gsReadPrivileged(GS_CSR) & GS_CSR_FINISH, 0u);
    // Nothing is ever queued, so the FIFO always reads empty.
    EXPECT_NE(gsReadPrivileged(GS_CSR) & GS_CSR_FIFO_EMPTY, 0u);
}

TEST_F(GsRegisters, SignalAndLabelWriteThroughMasks)
{
    gsWritePrivileged(GS_SIGLBLID, 0x11111111'22222222ull);
    gsWriteRegister(GS_SIGNAL, 0x0000FFFFull << 32 | 0xABCDEF01u);
    EXPECT_EQ(gsReadPrivileged(GS_SIGLBLID), 0x11111111'2222EF01ull);
    EXPECT_NE(gsReadPrivileged(GS_CSR) & GS_CSR_SIGNAL, 0u);
    gsWriteRegister(GS_LABEL, 0xFF000000ull << 32 | 0x99887766u);
    EXPECT_EQ(gsReadPrivileged(GS_SIGLBLID), 0x99111111'2222EF01ull);
    EXPECT_EQ(gsReadPrivileged(GS_CSR) & GS_CSR_FINISH, 0u);
    gsWritePrivileged(GS_CSR, GS_CSR_SIGNAL);
    EXPECT_EQ(gsReadPrivileged(GS_CSR) & GS_CSR_SIGNAL, 0u);
}

// TEX2 replaces the format and CLUT fields of its context's TEX0 and keeps
// the rest.
TEST_F(GsRegisters, Tex2MergesIntoTex0)
{
    const uint64_t tex0 = 0x1234 | 5ull << 14 | uint64_t(GS_PSMCT32) << 20 | 8ull << 26 | 7ull << 30 | 1ull << 34 |
                          1ull << 35 | 0x111ull << 37;
    const uint64_t tex2 = uint64_t(GS_PSMT8) << 20 | 0x2ABull << 37 | 2ull << 51 | 1ull << 55 | 3ull << 56;
    gsWriteRegister(GS_TEX0_2, tex0);
    gsWriteRegister(GS_TEX2_2, tex2);
    const uint64_t expected = 0x1234 | 5ull << 14 | uint64_t(GS_PSMT8) << 20 | 8ull << 26 | 7ull << 30 | 1ull << 34 |
                              1ull << 35 | 0x2ABull << 37 | 2ull << 51 | 1ull << 55 | 3ull << 56;
    EXPECT_EQ(gsRegisters().r[GS_TEX0_2], expected);
    EXPECT_EQ(gsRegisters().r[GS_TEX0_1], 0u);
    EXPECT_EQ(gsRegisters().r[GS_TEX2_2], tex2);
}

TEST_F(GsRegisters, PrivilegedRegistersKeepTheirValues)
{
    const int regs[] = {GS_PMODE, GS_SMODE1, GS_SMODE2, GS_DISPFB1, GS_DISPLAY1, GS_DISPFB2, GS_DISPLAY2,
                        GS_BGCOLOR, GS_IMR, GS_BUSDIR};
    uint64_t v = 0x0123456789ABCDEFull;
    for (int r : regs) {
        gsWritePrivileged(r, v + r);
        EXPECT_EQ(gsReadPrivileged(r), v + r);
        EXPECT_EQ(gsRegisters().priv[r], v + r);
    }
}

// A CSR reset returns the registers to their start values and keeps local
// memory; the host's reset clears memory too.
TEST_F(GsRegisters, Resets)
{
    gsWriteRegister(GS_ALPHA_1, 0x44);
    gsWriteRegister(GS_PRMODECONT, 0);
    gsWriteRegister(GS_FINISH, 0);
    gsWritePrivileged(GS_PMODE, 3);
    gsLocalMemory()[1000] = 0x5A;
    gsWritePrivileged(GS_CSR, GS_CSR_RESET);
    EXPECT_EQ(gsRegisters().r[GS_ALPHA_1], 0u);
    EXPECT_EQ(gsRegisters().r[GS_PRMODECONT], 1u);
    EXPECT_EQ(gsReadPrivileged(GS_PMODE), 0u);
    EXPECT_EQ(gsReadPrivileged(GS_CSR) & GS_CSR_FINISH, 0u);
    EXPECT_EQ(gsLocalMemory()[1000], 0x5A);
    gsReset();
    EXPECT_EQ(gsLocalMemory()[1000], 0);
}

// A reset in the middle of a transfer or a tag leaves neither behind.
TEST_F(GsRegisters, ResetDropsTransfersAndTags)
{
    gsWriteRegister(GS_BITBLTBUF, bitbltbuf(0, 1, GS_PSMCT32, 0, 1, GS_PSMCT32));
    gsWriteRegister(GS_TRXREG, trxreg(8, 8));
    gsWriteRegister(GS_TRXDIR, 1);
    GifPacket p;
    p.tag(3, true, FLG_PACKED, 1, 0xE).ad(GS_ALPHA_1, 1);
    p.send(GIF_PATH2);
    ASSERT_TRUE(gsGifPathBusy(GIF_PATH2));
    gsWritePrivileged(GS_CSR, GS_CSR_RESET);
    EXPECT_FALSE(gsGifPathBusy(GIF_PATH2));
    uint8_t out[16];
    EXPECT_EQ(gsReadTransferData(out, 1), 0);
}

} // namespace

// Drawing registers written again with the value they hold, or written away
// and back before the next primitive, draw as the value they end with: on
// one drawing thread and with the primitives queued for four. Blended
// sprites over one another, each drawn with its ALPHA and TEST after a
// random run of writes; the reference writes each value once, on one thread,
// and has the rasteriser decode its state afresh for every sprite.
TEST(GsRegisterRewrites, PrimitivesDrawWithTheLastValueWritten)
{
    using namespace rastertest;
    const uint64_t blends[] = {alphaReg(0, 1, 0, 1), alphaReg(0, 2, 2, 1, 0x40), alphaReg(1, 0, 0, 0),
                               alphaReg(0, 1, 2, 1, 0x80)};
    const uint64_t tests[] = {testReg(false, 1, 0, 0, false, 0, true, 1), testReg(true, 4, 0x30, 0, false, 0, true, 1)};
    auto draw = [&](int threads, bool rewrites) {
        Scene s;
        gsSetDrawingThreads(threads);
        std::mt19937 rng(5);
        for (int n = 0; n < 60; ++n) {
            // TEST changes seldom, so that most sprites differ in ALPHA alone.
            const uint64_t alpha = blends[rng() % 4], test = tests[n / 10 % 2];
            const int writes = static_cast<int>(rng() % 4);
            // Both runs draw the same numbers; only one writes the detours.
            for (int k = 0; k < writes; ++k) {
                const uint64_t other = blends[rng() % 4], otherTest = tests[rng() % 2];
                if (rewrites) {
                    s.reg(GS_ALPHA_1, other);
                    s.reg(GS_ALPHA_1, other);
                    s.reg(GS_TEXFLUSH, 0);
                    s.reg(GS_TEST_1, otherTest);
                }
            }
            const bool again = rng() % 2 != 0;
            s.reg(GS_ALPHA_1, alpha);
            s.reg(GS_TEST_1, test);
            if (rewrites && again)
                s.reg(GS_ALPHA_1, alpha);
            if (!rewrites)
                gsRasterUseGeneralPath(false);   // throws away what was decoded
            s.prim(GS_SPRITE, ABE);
            const int x = static_cast<int>(rng() % 48), y = static_cast<int>(rng() % 48);
            // One colour throughout: a new one would itself be a change.
            s.colour(0x50A06030);
            s.xyz(x, y);
            s.xyz(x + 16, y + 16);
        }
        gsFinishDrawing();
        std::vector<uint32_t> frame;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                frame.push_back(s.raw(x, y));
        gsSetDrawingThreads(1);
        return frame;
    };
    const std::vector<uint32_t> reference = draw(1, false);
    EXPECT_EQ(draw(1, true), reference);
    EXPECT_EQ(draw(4, true), reference);
}
