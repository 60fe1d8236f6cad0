// Frame-buffer sprite copies: the packets as the display list carries them,
// and what the GS makes of them (the source copied as it is whatever the
// sprite's colour, blends by a fixed factor, the write mask, the depth test
// of a copy made at a depth).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Global/src/gRender/SpriteOperation.h"
#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsMemory.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/src/render/VUdb.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/DisplayListWalk.h"

namespace {

// Buffers well above the frame and depth buffers: 64 x 64 pixels each.
constexpr unsigned kSourcePage = 400;
constexpr unsigned kTargetPage = 420;
constexpr unsigned kDepthPage = 440;
// The GS counts buffer widths in units of 64 pixels, so these buffers are one unit wide. At 32
// bits a pixel, a page holds 64 x 32 pixels and each colour buffer takes two pages, far less than
// the 20 between the bases.
constexpr unsigned kSize = 64;
constexpr unsigned kWidthUnits = kSize / 64;

// As an ALPHA value this selects (source - 0) x FIX / 128 + 0. With FIX at 0x80 the factor is
// exactly one, so the source's colour comes out unchanged and the target adds nothing.
constexpr unsigned long kSourceAsItIs = 0x80000000A8ul;

// Red carries x and green carries y, so no two pixels of the buffer match and a shifted or scaled
// copy shows up. Pixel (40, 20) gives red 160, green 80, blue 64: 0x804050A0.
uint32_t SourceColour(uint32_t x, uint32_t y)
{
    return 0x80000000u | (x * 4) | (y * 4) << 8 | 0x40u << 16;
}

// Each test starts with a patterned source, a plain target and a split depth buffer, adds one copy
// to the frame's list through `op`, then calls Draw and reads the target back.
class SpriteCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        gsReset();
        StartBuildingDisplayLists();
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                // Pixel access takes its base in blocks, 32 to a page, while the SpriteOperation
                // calls below take page numbers.
                gsWritePixel(GS_PSMCT32, kSourcePage * 32, kWidthUnits, x, y, SourceColour(x, y));
                gsWritePixel(GS_PSMCT32, kTargetPage * 32, kWidthUnits, x, y, kTargetColour);
                // The left half near, the right half far.
                gsWritePixel(GS_PSMZ16S, kDepthPage * 32, kWidthUnits, x, y, x < kSize / 2 ? 1000 : 5000);
            }
        DadiDevice::BeginFrame(0);
        CURdbP = SetDBinplace(CURdbP, 0, 512);
        op.DefineSourceBuffer(kSize, kSize, kSourcePage);
        // Defining the target clears the write mask, so a test that wants a mask sets it after
        // this point.
        op.DefineTargetBuffer(kSize, kSize, kTargetPage);
        op.SetDepthBufferAddress(kDepthPage);
        // A colour unlike anything in the source, so that a copy tinted by the sprite would be
        // noticed.
        op.SetCopyRGBA(10, 20, 30, 40);
        op.SetCopyCoords(0.0f, 0.0f, static_cast<float>(kSize), static_cast<float>(kSize), 0, 0, kSize, kSize);
    }
    void TearDown() override { ParallelRenderOff(); }

    // Runs the frame's list and returns the target's pixel.
    void Draw()
    {
        // The order matters: the list is started, its transfer has to end, and only then can the
        // GS be asked to finish. Reading a pixel earlier could return what was there before the
        // sprite.
        EXPECT_EQ(RenderVUdb(), 1);
        WaitForDataTransfer();
        gsFinishDrawing();
        EXPECT_EQ(dmaFaultCount(), 0u);
    }
    static uint32_t Target(uint32_t x, uint32_t y)
    {
        return gsReadPixel(GS_PSMCT32, kTargetPage * 32, kWidthUnits, x, y);
    }

    // Blue is 0x20 here and 0x40 in the whole source pattern, so an untouched pixel cannot pass
    // for a copied one.
    static constexpr uint32_t kTargetColour = 0x80204060u;
    SpriteOperation op;
};

TEST(SpriteOperationSetUp, CoordinatesAndMaskAsStored)
{
    SpriteOperation op;
    op.SetCopyCoords(1.5f, 2.25f, 257.0f, 224.0f, 3, 4, 256, 224);
    // Texel coordinates are stored in sixteenths: 1.5 x 16 = 24 and 2.25 x 16 = 36.
    EXPECT_EQ(op.m_spriteDesc.u0, 24);
    EXPECT_EQ(op.m_spriteDesc.v0, 36);
    // Screen positions are in sixteenths too, moved by 28672 (0x7000). The packet sets the same
    // value as the drawing offset, so the two cancel and x0 = 28720 lands on pixel 3.
    EXPECT_EQ(op.m_spriteDesc.x0, 3 * 16 + 28672);
    EXPECT_EQ(op.m_spriteDesc.y0, 4 * 16 + 28672);
    EXPECT_EQ(op.m_spriteDesc.x1 - op.m_spriteDesc.x0, 4096);
    EXPECT_EQ(op.m_spriteDesc.y1 - op.m_spriteDesc.y0, 224 * 16);
    op.SetWriteMask(0xFF000000u);
    op.DefineTargetBuffer(512, 448, 112);
    EXPECT_EQ(op.m_uFrameBufferMask, 0u) << "a new target forgets the mask";
    op.SetCopyRGBA(1, 2, 3, 4);
    EXPECT_EQ(op.m_spriteDesc.a, 4);
}

TEST_F(SpriteCopy, ThePacketIsOneSpriteWithItsRegistersInOrder)
{
    uint64_t* start = CURdbP;
    op.SetWriteMask(0xFF000000u);
    op.CopySourceToTargetAtZDepth(0x4000000064ul, true, 3000.0f);
    ASSERT_EQ(CURdbP - start, SPRITE_OP_PACKET_BYTES / 8);
    const uint32_t* w = reinterpret_cast<const uint32_t*>(start);
    // A DMA tag that continues with the 15 quadwords after it, then a VIF flush and a DIRECT of
    // the same length. Fifteen is one GIF tag plus the fourteen registers listed below.
    EXPECT_EQ(w[0], 0x1000000Fu);
    EXPECT_EQ(w[2], 0x11000000u);
    EXPECT_EQ(w[3], 0x5000000Fu);
    const std::vector<ListEvent> events = ReadList(start, CURdbP);
    // Pairs of GS register and value. The depth test is "greater" with depth writes masked (bit 32
    // of 0x4E). The write to 0x3F flushes the texture cache before the source is read, 96 turns on
    // linear filtering, and bit 35 of the texture register picks decal mode, which ignores the
    // sprite's colour. The corners are in sixteenths, so 64 pixels become 1024.
    const std::vector<std::pair<int, uint64_t>> expected = {
        {0x4C, kTargetPage | 1ull << 16 | 0xFF000000ull << 32},
        {0x4E, kDepthPage | 0x3Aull << 24 | 1ull << 32},
        {0x47, 0x70000},
        {0x18, 0x7000ull | 0x7000ull << 32},
        {0x42, 0x4000000064ull},
        {0x3F, 0},
        {0x14, 96},
        {0x06, kSourcePage * 32 | 1ull << 14 | 10ull << 26 | 10ull << 30 | 1ull << 34 | 1ull << 35},
        {0x00, 0x156},
        {0x01, 10 | 20 << 8 | 30 << 16 | 40ull << 24 | 0x3F800000ull << 32},
        {0x03, 0},
        {0x05, 0x7000 | 0x7000ull << 16 | 3000ull << 32},
        {0x03, 1024 | 1024ull << 16},
        {0x05, (0x7000 + 1024) | (0x7000ull + 1024) << 16 | 3000ull << 32},
    };
    // Stops here on a length mismatch, since the loop indexes both lists by the same counter.
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(events[i].reg, expected[i].first) << i;
        EXPECT_EQ(events[i].value, expected[i].second) << i;
    }
}

TEST_F(SpriteCopy, RegisterPacketsWriteOneRegisterEach)
{
    uint64_t* start = CURdbP;
    AddTestPacket(0x5000D);
    AddAlphaPacket(0x44);
    AddZBufferPacket(1);
    AddFrameAndMaskPacket(112, 512, 0xFF);
    AddFrame16BITAndMaskPacket(320, 512, 0);
    ASSERT_EQ(CURdbP - start, 5 * SPRITE_OP_REGISTER_PACKET_BYTES / 8);
    const uint32_t* w = reinterpret_cast<const uint32_t*>(start);
    EXPECT_EQ(w[0], 0x10000002u);
    EXPECT_EQ(w[3], 0x50000002u);
    // The GIF tag: one loop with end of packet, one register per loop, and descriptor 14 (A+D),
    // which lets the data name the register it writes.
    EXPECT_EQ(w[4], 0x8001u);
    EXPECT_EQ(w[5], 0x10000000u);
    EXPECT_EQ(w[6], 14u);
    // Packets are three quadwords, or 12 words, long. This is the VIF code in the fourth one, the
    // frame packet.
    EXPECT_EQ(w[12 * 3 + 2], 0x13000000u) << "the frame waits for every path";
    const std::vector<ListEvent> events = ReadList(start, CURdbP);
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].reg, 0x47);
    EXPECT_EQ(events[0].value, 0x5000Du);
    EXPECT_EQ(events[1].reg, 0x42);
    EXPECT_EQ(events[2].reg, 0x4E);
    EXPECT_EQ(events[2].value, static_cast<uint64_t>(GetDepthBuffer()) | 0x3Aull << 24 | 1ull << 32);
    // The width of 512 pixels is stored as 512 / 64 = 8, and the mask fills the upper half.
    EXPECT_EQ(events[3].value, 112u | 8ull << 16 | 0xFFull << 32);
    // The 16-bit variant differs in its pixel format, 0x0A in bits 24 and up.
    EXPECT_EQ(events[4].value, 320u | 8ull << 16 | 0x0Aull << 24);
}

TEST_F(SpriteCopy, TheSourceIsCopiedAsItIsWhateverTheSpritesColour)
{
    op.CopySourceToTarget(kSourceAsItIs, false);
    Draw();
    // Columns 31 and 32 lie either side of the step in the depth buffer, so a copy without a depth
    // must ignore it.
    for (uint32_t y : {0u, 17u, 63u})
        for (uint32_t x : {0u, 31u, 32u, 63u})
            EXPECT_EQ(Target(x, y), SourceColour(x, y)) << x << "," << y;
}

TEST_F(SpriteCopy, AFixedFactorBlendsTheSourceOverTheTarget)
{
    // (source - target) x 64 / 128 + target: half way.
    op.CopySourceToTarget(0x4000000064ul, false);
    Draw();
    // Here red goes from 96 towards 160 and ends at 128, green from 64 towards 80 at 72, and blue
    // from 32 towards 64 at 48. The tolerance of one allows for rounding.
    const uint32_t got = Target(40, 20), source = SourceColour(40, 20);
    for (int shift : {0, 8, 16}) {
        const int s = static_cast<int>(source >> shift & 0xFF), t = static_cast<int>(kTargetColour >> shift & 0xFF);
        EXPECT_NEAR(static_cast<int>(got >> shift & 0xFF), t + (s - t) / 2, 1) << shift;
    }
}

TEST_F(SpriteCopy, TheWriteMaskKeepsTheTargetsBits)
{
    // A set bit in the mask protects that bit of the target, so green stays 0x40 while red, blue
    // and alpha come from the source.
    op.SetWriteMask(0x0000FF00u);
    op.CopySourceToTarget(kSourceAsItIs, false);
    Draw();
    const uint32_t got = Target(50, 10);
    EXPECT_EQ(got & 0x0000FF00u, kTargetColour & 0x0000FF00u);
    EXPECT_EQ(got & 0xFFFF00FFu, SourceColour(50, 10) & 0xFFFF00FFu);
}

TEST_F(SpriteCopy, ACopyAtADepthDrawsOnlyOverWhatLiesFurtherAway)
{
    // Depth greater than the buffer's: 3000 passes over 1000 (left), not
    // over 5000 (right); the buffer itself is left alone.
    op.CopySourceToTargetAtZDepth(kSourceAsItIs, false, 3000.0f);
    Draw();
    EXPECT_EQ(Target(10, 10), SourceColour(10, 10));
    EXPECT_EQ(Target(50, 10), kTargetColour);
    EXPECT_EQ(gsReadPixel(GS_PSMZ16S, kDepthPage * 32, kWidthUnits, 10, 10), 1000u);
}

TEST_F(SpriteCopy, WithoutADepthTheCopyCoversTheWholeRectangle)
{
    // The rectangle covers x 16 to 47 and y 8 to 39, its right and bottom edges being left out. It
    // crosses the depth step at x = 32, so both halves have to be drawn.
    op.SetCopyCoords(0.0f, 0.0f, 32.0f, 32.0f, 16, 8, 32, 32);
    op.CopySourceToTarget(kSourceAsItIs, false);
    Draw();
    EXPECT_EQ(Target(16, 8), SourceColour(0, 0));
    EXPECT_EQ(Target(47, 39), SourceColour(31, 31));
    EXPECT_EQ(Target(56, 8), kTargetColour) << "right of the rectangle";
    EXPECT_EQ(Target(15, 8), kTargetColour) << "left of it";
}

TEST_F(SpriteCopy, AHalvingCopyWithTheFilterAveragesNeighbours)
{
    // Stripes one texel wide: the filtered half-size copy is their mean.
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            gsWritePixel(GS_PSMCT32, kSourcePage * 32, kWidthUnits, x, y, x % 2 ? 0x80C8C8C8u : 0x80282828u);
    // Two texels go into each pixel, so the filter mixes one dark and one light stripe: (40 + 200)
    // / 2 = 120, or 0x78.
    op.SetCopyCoords(0.0f, 0.0f, 64.0f, 64.0f, 0, 0, 32, 32);
    op.CopySourceToTarget(kSourceAsItIs, true);
    Draw();
    EXPECT_NEAR(static_cast<int>(Target(10, 10) & 0xFF), 0x78, 4);
    EXPECT_EQ(Target(40, 10), kTargetColour);
}

} // namespace
