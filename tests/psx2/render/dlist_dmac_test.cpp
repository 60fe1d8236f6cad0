// The DMA layer: chains started on a channel and the immediate texture
// uploads over the GIF channel, read back from GS memory.
#include <gtest/gtest.h>

#include <cstring>

#include "bWare/inc/bMemory.h"
#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsMemory.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/DMAC.h"

namespace {

// A texture over pixels (and palette) in pool 0, which DMA can read.
DadiTexture* makeTexture(int format, int width, int height, int widthOver64)
{
    // No VRAM position is set in the header. The uploads below name their destination blocks
    // themselves.
    DadiTextureData h{};
    h.vramOver64 = -1;
    h.widthOver64 = static_cast<int16_t>(widthOver64);
    h.pixelFormat = static_cast<int16_t>(format);
    h.width = static_cast<int16_t>(width);
    h.height = static_cast<int16_t>(height);
    // The 16 spare bytes leave slack for rounding the palette's start up to a quadword.
    int bytes = h.TextureSize() + 16;
    uint8_t* pixels = static_cast<uint8_t*>(bMalloc(bytes, 0x10));
    // The bytes run 3, 10, 17 and wrap at 256 (index 37 gives 6). As 7 is odd, the pattern repeats
    // only after 256 bytes, so a shifted or swapped texel shows up.
    for (int i = 0; i < bytes; ++i)
        pixels[i] = static_cast<uint8_t>(i * 7 + 3);
    return new DadiTexture(&h, pixels, true);
}

struct UploadCase {
    int format;
    int width, height, widthOver64;
};

TEST(DmaUpload, TexelsAndPaletteLandAtTheGivenBlocks)
{
    const UploadCase cases[] = {
        {PSMCT32, 32, 32, 1},
        {PSMCT16, 64, 16, 1},
        {PSMT8, 128, 64, 2},
        {PSMT4, 8, 8, 0},
        {PSMT4, 64, 32, 1},
    };
    for (const UploadCase& c : cases) {
        // Both resets run per case, so texels left by an earlier case can't satisfy the
        // comparison.
        gsReset();
        dmaReset();
        DadiTexture* t = makeTexture(c.format, c.width, c.height, c.widthOver64);
        const int block = 12000, clutBlock = 12400;
        DMAC::LoadImageToSpecifiedBlock(t, block, clutBlock);
        EXPECT_EQ(dmaFaultCount(), 0u);
        // Indexed formats are sent at least 2 units of 64 pixels wide.
        bool indexed = c.format == PSMT8 || c.format == PSMT4;
        // For example, the 8 x 8 PSMT4 case goes from 0 to 2, while PSMCT32 at 1 stays 1. The
        // readback must use this same width, because it decides where a texel lies in GS memory.
        int bw = indexed && c.widthOver64 < 2 ? 2 : c.widthOver64;
        // The last transfer is the palette's (width 1) or the image's.
        EXPECT_EQ((gsRegisters().r[GS_BITBLTBUF] >> 48) & 0x3F, indexed ? 1u : static_cast<unsigned>(bw)) << c.format;
        const uint8_t* src = static_cast<const uint8_t*>(t->pTexels);
        int bits = t->data.BitsPerPixel();
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // Source rows are packed without padding, so the index follows the texture's width
                // and not the buffer width.
                size_t n = static_cast<size_t>(y) * c.width + x;
                uint32_t expected = 0;
                switch (bits) {
                case 32: std::memcpy(&expected, src + n * 4, 4); break;
                case 16: expected = src[n * 2] | src[n * 2 + 1] << 8; break;
                case 8: expected = src[n]; break;
                // Two texels share a byte, low nibble first: texel 5 is the high nibble of byte 2.
                case 4: expected = (src[n / 2] >> ((n & 1) * 4)) & 0xF; break;
                }
                ASSERT_EQ(gsReadPixel(c.format, block, static_cast<uint32_t>(bw), static_cast<uint32_t>(x),
                                      static_cast<uint32_t>(y)),
                          expected)
                    << "format " << c.format << " at " << x << "," << y;
            }
        }
        if (t->data.ClutSize()) {
            // The palette follows the texels: 16 x 16 or 8 x 2 colours.
            const uint8_t* clut = src + ((t->data.PixelArraySize() + 15) & ~15);
            int cw = c.format == PSMT8 ? 16 : 8, ch = c.format == PSMT8 ? 16 : 2;
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x) {
                    uint32_t expected;
                    std::memcpy(&expected, clut + (y * cw + x) * 4, 4);
                    // Palette entries are expected in stored order, entry y * cw + x at (x, y), as
                    // 32-bit colours whatever the texture's own format.
                    ASSERT_EQ(gsReadPixel(PSMCT32, clutBlock, 1, static_cast<uint32_t>(x), static_cast<uint32_t>(y)),
                              expected);
                }
        }
        delete t;
    }
}

TEST(DmaUpload, AFourBitEightByEightTextureTransfersWithBufferWidthTwo)
{
    gsReset();
    DadiTexture* t = makeTexture(PSMT4, 8, 8, 0);
    DMAC::LoadImageToSpecifiedBlock(t, 12000, 12100);
    // The last transfer is the palette (width 1); the image's own packet is
    // still in the scratchpad area the upload used.
    const uint64_t* packet =
        reinterpret_cast<const uint64_t*>(dmaScratchpad() + (DMAC::LastPacketArea() ? 0x3400 : 0x3000));
    // Words 4 and 5 are one register write, value first and then address. 0x50 is BITBLTBUF, whose
    // destination width is in bits 48-53 and destination format in bits 56-61.
    uint64_t bitbltbuf = packet[4];
    EXPECT_EQ(packet[5], 0x50u);
    EXPECT_EQ((bitbltbuf >> 48) & 0x3F, 2u);
    EXPECT_EQ((bitbltbuf >> 56) & 0x3F, static_cast<uint64_t>(PSMT4));
    delete t;
}

TEST(DmaUpload, ConsecutiveUploadsAlternateScratchpadAreas)
{
    DadiTexture* t = makeTexture(PSMCT32, 8, 8, 1);
    DMAC::LoadImageToSpecifiedBlock(t, 12000, 0);
    // Earlier uploads decide which area comes first, so the test records it instead of assuming 0.
    int first = DMAC::LastPacketArea();
    DMAC::LoadImageToSpecifiedBlock(t, 12000, 0);
    EXPECT_NE(DMAC::LastPacketArea(), first);
    DMAC::LoadImageToSpecifiedBlock(t, 12000, 0);
    EXPECT_EQ(DMAC::LastPacketArea(), first);
    delete t;
}

TEST(DmaChannels, ChannelBasesAreInTheConsolesOrder)
{
    EXPECT_EQ(DMAC::dmac_bases[0], 0x10008000u);
    EXPECT_EQ(DMAC::dmac_bases[1], 0x10009000u);
    EXPECT_EQ(DMAC::dmac_bases[2], 0x1000A000u);
    EXPECT_EQ(DMAC::dmac_bases[3], 0x1000B000u);
    // The spacing is not uniform: this base is only 0x400 above the one before, so the addresses
    // can't be computed from the channel number.
    EXPECT_EQ(DMAC::dmac_bases[4], 0x1000B400u);
    EXPECT_EQ(DMAC::dmac_bases[5], 0x1000C000u);
}

TEST(DmaChannelsDeathTest, AnUnalignedTagStopsTheProgram)
{
    // This style runs the test binary afresh for the child process instead of continuing from a
    // bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    uint8_t* p = dmaScratchpad() + 0x3800;
    // DMA tags must lie on 16-byte boundaries, and p + 8 is half a quadword off. Both the exit
    // code 70 and the word on stderr must match.
    EXPECT_EXIT(DMAC::SendChain(1, p + 8, DMAC::CHCR_CHAIN_TTE, true), ::testing::ExitedWithCode(70), "unaligned");
}

} // namespace
