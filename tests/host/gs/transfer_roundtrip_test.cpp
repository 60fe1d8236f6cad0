// Image transfers: host to local through the GIF, local to host read-back,
// local to local copies.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gif_builder.h"
#include "host/gs/GsSynthesizer.h"

using namespace gstest;

namespace {

// Exercises pixel transfers of the GS host code by moving generated byte patterns into local
// memory, out again, or within it, and comparing the result. A transfer follows a fixed order:
// buffer, position and size registers are set, then a write to GS_TRXDIR starts it, with 0 for
// upload, 1 for read-back and 2 for a local copy. The fixture fills memory with 0xA5 first, so a
// stray write stands out against a known background. A shared table of rectangles drives the
// format tests, while the remaining tests set up the registers themselves to reach split data,
// early ends and overlaps.
struct Rect {
    int psm;
    uint32_t bp, bw, x, y, w, h;
};

// Pixel i of an image in transfer packing.
uint32_t packedPixel(const std::vector<uint8_t>& data, int psm, size_t i)
{
    // Transfer data is little-endian and has no padding between pixels. 4-bit pixels come low
    // nibble first, so pixel 3 is the high nibble of byte 1. The top byte of a 32-bit pixel is
    // cast before its shift, because 0x80 or more shifted left by 24 does not fit a signed int.
    switch (gsBitsPerPixel(psm)) {
    case 32: return data[4 * i] | data[4 * i + 1] << 8 | data[4 * i + 2] << 16 | uint32_t(data[4 * i + 3]) << 24;
    case 24: return data[3 * i] | data[3 * i + 1] << 8 | data[3 * i + 2] << 16;
    case 16: return data[2 * i] | data[2 * i + 1] << 8;
    case 8: return data[i];
    default: return (data[i / 2] >> ((i & 1) * 4)) & 0xF;
    }
}

// The value a pixel reads as when every byte of memory is 0xA5.
uint32_t backgroundValue(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y)
{
    switch (gsBitsPerPixel(psm)) {
    case 32: return 0xA5A5A5A5u;
    case 24: return 0xA5A5A5u;
    case 16: return 0xA5A5u;
    case 8: return 0xA5u;
    default:
        // The two nibbles of 0xA5 differ, so 4-bit formats need to know which half they read. For
        // GS_PSMT4 that depends on the pixel: an odd nibble address is the high half, 0xA, and an
        // even one the low half, 0x5. The HL and HH formats stay in one half throughout.
        if (psm == GS_PSMT4)
            return (gsAddressT4(bp, bw, x, y) & 1) ? 0xAu : 0x5u;
        return psm == GS_PSMT4HL ? 0x5u : 0xAu;
    }
}

std::vector<uint8_t> imageFor(const Rect& r, uint32_t seed)
{
    // The seed selects the pattern, so callers that step it do not compare against the image of
    // the rectangle before.
    std::vector<uint8_t> data = patternBytes(imageBytes(r.psm, r.w, r.h), seed);
    // An odd count of 4-bit pixels leaves the last high nibble unused.
    if (gsBitsPerPixel(r.psm) == 4 && (r.w * r.h) % 2)
        data.back() &= 0x0F;
    return data;
}

// Small and odd sizes sit next to full pages, and many rectangles start just before a page edge:
// the 13x7 one at 61,29 covers x 61 to 73 and y 29 to 35, crossing both 64 and 32. In the last
// entry x runs from 2040 to 2051, so its final four columns land at 0 to 3.
const Rect kRects[] = {
    {GS_PSMCT32, 0, 1, 0, 0, 64, 32},    {GS_PSMCT32, 10, 3, 61, 29, 13, 7},
    {GS_PSMCT24, 0, 2, 5, 3, 5, 3},      {GS_PSMCT24, 100, 4, 63, 31, 17, 9},
    {GS_PSMCT16, 0, 1, 0, 0, 64, 64},    {GS_PSMCT16, 40, 2, 60, 60, 9, 11},
    {GS_PSMCT16S, 7, 2, 61, 1, 11, 9},   {GS_PSMZ32, 64, 2, 30, 30, 40, 6},
    {GS_PSMZ24, 64, 2, 1, 2, 3, 4},      {GS_PSMZ16, 96, 3, 62, 62, 5, 5},
    {GS_PSMZ16S, 96, 3, 0, 63, 70, 2},   {GS_PSMT8, 0, 2, 0, 0, 128, 64},
    {GS_PSMT8, 64, 4, 120, 60, 19, 7},   {GS_PSMT4, 0, 2, 0, 0, 128, 128},
    {GS_PSMT4, 33, 2, 125, 3, 7, 5},     {GS_PSMT8H, 2, 1, 60, 30, 9, 5},
    {GS_PSMT4HL, 2, 1, 3, 3, 7, 3},      {GS_PSMT4HH, 2, 1, 3, 3, 7, 3},
    {GS_PSMCT32, 200, 1, 2040, 2045, 12, 6},   // wraps at 2048 both ways
};

class GsTransfer : public testing::Test {
protected:
    void SetUp() override
    {
        gsReset();
        // The fill follows the reset, so the background holds whatever the reset does to memory.
        std::memset(gsLocalMemory(), 0xA5, GS_LOCAL_MEMORY_BYTES);
    }
};

TEST_F(GsTransfer, EveryFormatRoundTrips)
{
    uint32_t seed = 1;
    for (const Rect& r : kRects) {
        SCOPED_TRACE(testing::Message() << "psm " << r.psm << " " << r.w << "x" << r.h << " at " << r.x << ","
                                        << r.y);
        std::vector<uint8_t> data = imageFor(r, seed++);
        uploadImage(r.psm, r.bp, r.bw, r.x, r.y, r.w, r.h, data);
        EXPECT_EQ(readImage(r.psm, r.bp, r.bw, r.x, r.y, r.w, r.h), data);
        // Read back a quadword at a time: pixels cut by a read (24-bit) carry over.
        EXPECT_EQ(readImage(r.psm, r.bp, r.bw, r.x, r.y, r.w, r.h, 1), data);
    }
}

// Pixel i of the upload goes to (x + i mod w, y + i / w), and nothing
// around the rectangle changes.
TEST_F(GsTransfer, UploadLandsInItsRectangleOnly)
{
    uint32_t seed = 100;
    for (const Rect& r : kRects) {
        SCOPED_TRACE(testing::Message() << "psm " << r.psm << " " << r.w << "x" << r.h);
        // Refilled for each rectangle, since an earlier upload nearby would otherwise count as a
        // changed border.
        std::memset(gsLocalMemory(), 0xA5, GS_LOCAL_MEMORY_BYTES);
        std::vector<uint8_t> data = imageFor(r, seed++);
        // Extra data after the last pixel is dropped.
        std::vector<uint8_t> padded = data;
        // Three more quadwords of 0xFF, a value unlike the background, so that data running on
        // past the last pixel shows.
        padded.resize(data.size() + 48, 0xFF);
        uploadImage(r.psm, r.bp, r.bw, r.x, r.y, r.w, r.h, padded);
        for (uint32_t j = 0; j < r.h; ++j)
            for (uint32_t i = 0; i < r.w; ++i)
                ASSERT_EQ(gsReadPixel(r.psm, r.bp, r.bw, (r.x + i) & 2047, (r.y + j) & 2047),
                          packedPixel(data, r.psm, j * r.w + i))
                    << i << "," << j;
        // Walks the rectangle plus a border one pixel wide. The casts to int matter: compared with
        // an unsigned height, -1 would become the largest value and the loop would end before its
        // first pass.
        for (int j = -1; j <= int(r.h); ++j)
            for (int i = -1; i <= int(r.w); ++i) {
                if (i >= 0 && j >= 0 && i < int(r.w) && j < int(r.h))
                    continue;
                // The mask also wraps the border: at x = 0 and i = -1 the unsigned sum wraps round
                // and masks to 2047.
                uint32_t px = (r.x + i) & 2047, py = (r.y + j) & 2047;
                ASSERT_EQ(gsReadPixel(r.psm, r.bp, r.bw, px, py), backgroundValue(r.psm, r.bp, r.bw, px, py))
                    << i << "," << j;
            }
    }
}

// An image tag and its data may arrive in separate pieces (a list's upload
// packet, then the texels by reference).
TEST_F(GsTransfer, ImageDataSplitAcrossPieces)
{
    const Rect r{GS_PSMCT24, 0, 2, 3, 4, 7, 5};   // 105 bytes: pixels straddle quadwords
    std::vector<uint8_t> data = imageFor(r, 9);
    GifPacket setup;
    // The first tag covers the four register writes and leaves the packet open. The second
    // announces seven quadwords of image data, which this packet does not hold.
    setup.tag(4, false, FLG_PACKED, 1, 0xE)
        .ad(GS_BITBLTBUF, bitbltbuf(0, 0, 0, r.bp, r.bw, r.psm))
        .ad(GS_TRXPOS, trxpos(0, 0, r.x, r.y))
        .ad(GS_TRXREG, trxreg(r.w, r.h))
        .ad(GS_TRXDIR, 0)
        .tag(7, true, FLG_IMAGE, 0, 0);
    EXPECT_TRUE(setup.send(GIF_PATH2));
    // The path stays busy because the seven announced quadwords are still owed.
    EXPECT_TRUE(gsGifPathBusy(GIF_PATH2));
    GifPacket texels;
    texels.bytes(data);
    // The 105 bytes must round up to exactly 7 quadwords, as the two sends below take 3 and 4 from
    // this buffer.
    ASSERT_EQ(texels.qwc(), 7);
    EXPECT_TRUE(gsGifTransfer(texels.words.data(), 3, GIF_PATH2));
    // The words are 64-bit, two to a quadword, so the second piece starts at word 6.
    EXPECT_TRUE(gsGifTransfer(texels.words.data() + 6, 4, GIF_PATH2));
    EXPECT_FALSE(gsGifPathBusy(GIF_PATH2));
    EXPECT_TRUE(gsGifEndOfList(GIF_PATH2));
    EXPECT_EQ(readImage(r.psm, r.bp, r.bw, r.x, r.y, r.w, r.h), data);
}

TEST_F(GsTransfer, HwregCarriesImageData)
{
    const Rect r{GS_PSMCT16, 20, 1, 8, 8, 4, 4};   // 32 bytes = 4 register writes
    std::vector<uint8_t> data = imageFor(r, 5);
    gsWriteRegister(GS_BITBLTBUF, bitbltbuf(0, 0, 0, r.bp, r.bw, r.psm));
    gsWriteRegister(GS_TRXPOS, trxpos(0, 0, r.x, r.y));
    gsWriteRegister(GS_TRXREG, trxreg(r.w, r.h));
    gsWriteRegister(GS_TRXDIR, 0);
    for (size_t i = 0; i < data.size(); i += 8) {
        uint64_t v;
        // Copied rather than cast, as the byte buffer need not be aligned for a 64-bit read.
        std::memcpy(&v, data.data() + i, 8);
        gsWriteRegister(GS_HWREG, v);
    }
    EXPECT_EQ(readImage(r.psm, r.bp, r.bw, r.x, r.y, r.w, r.h), data);
}

TEST_F(GsTransfer, ImageDataWithoutTransferIsDropped)
{
    std::vector<uint8_t> before(gsLocalMemory(), gsLocalMemory() + 65536);
    // Direction 3 starts no transfer, so the image data that follows has nowhere to go. The packet
    // itself must still be accepted.
    gsWriteRegister(GS_TRXDIR, 3);
    GifPacket image;
    image.tag(4, true, FLG_IMAGE, 0, 0).bytes(patternBytes(64, 3));
    EXPECT_TRUE(image.send(GIF_PATH3));
    EXPECT_EQ(std::memcmp(before.data(), gsLocalMemory(), before.size()), 0);
    // Has to come after the comparison, because it offers the saved copy as the destination
    // buffer.
    EXPECT_EQ(gsReadTransferData(before.data(), 1), 0);
}

TEST_F(GsTransfer, ReadBackEndsWithTheImage)
{
    const Rect r{GS_PSMCT32, 0, 1, 0, 0, 4, 2};   // 32 bytes
    uploadImage(r.psm, r.bp, r.bw, r.x, r.y, r.w, r.h, imageFor(r, 4));
    gsWriteRegister(GS_BITBLTBUF, bitbltbuf(r.bp, r.bw, r.psm, 0, 0, 0));
    gsWriteRegister(GS_TRXPOS, trxpos(0, 0, 0, 0));
    gsWriteRegister(GS_TRXREG, trxreg(r.w, r.h));
    gsWriteRegister(GS_TRXDIR, 1);
    uint8_t out[64];
    // Counts are in quadwords: four are asked for, but the 4x2 image of 32-bit pixels fills two.
    // The next call finds nothing left.
    EXPECT_EQ(gsReadTransferData(out, 4), 2);
    EXPECT_EQ(gsReadTransferData(out, 4), 0);
}

TEST_F(GsTransfer, LocalToLocalCopy)
{
    struct Copy {
        int spsm, dpsm;
        uint32_t sbp, sbw, sx, sy, dbp, dbw, dx, dy, w, h;
    };
    const Copy copies[] = {
        {GS_PSMCT32, GS_PSMCT32, 0, 2, 3, 5, 300, 4, 70, 40, 30, 20},
        {GS_PSMT8, GS_PSMT8, 0, 2, 100, 1, 512, 4, 3, 60, 40, 9},
        {GS_PSMCT16S, GS_PSMCT16S, 64, 1, 60, 60, 64, 1, 1, 1, 7, 5},
        {GS_PSMT4, GS_PSMT4, 0, 2, 0, 0, 96, 2, 31, 17, 33, 3},
        {GS_PSMZ32, GS_PSMZ32, 0, 1, 0, 0, 32, 1, 1, 1, 8, 8},
    };
    for (const Copy& c : copies) {
        SCOPED_TRACE(testing::Message() << "psm " << c.spsm);
        std::memset(gsLocalMemory(), 0xA5, GS_LOCAL_MEMORY_BYTES);
        std::vector<uint8_t> data = patternBytes(imageBytes(c.spsm, c.w, c.h), 77);
        // The GS_PSMT4 case has 33 x 3 = 99 pixels, so the high nibble of its 50th byte belongs to
        // no pixel and is cleared to match the read-back.
        if (gsBitsPerPixel(c.spsm) == 4 && (c.w * c.h) % 2)
            data.back() &= 0x0F;
        uploadImage(c.spsm, c.sbp, c.sbw, c.sx, c.sy, c.w, c.h, data);
        // Set again in full, since the upload used these registers for its own transfer.
        gsWriteRegister(GS_BITBLTBUF, bitbltbuf(c.sbp, c.sbw, c.spsm, c.dbp, c.dbw, c.dpsm));
        gsWriteRegister(GS_TRXPOS, trxpos(c.sx, c.sy, c.dx, c.dy));
        gsWriteRegister(GS_TRXREG, trxreg(c.w, c.h));
        gsWriteRegister(GS_TRXDIR, 2);
        EXPECT_EQ(readImage(c.dpsm, c.dbp, c.dbw, c.dx, c.dy, c.w, c.h), data);
        // Samples the pixel right of the first row and the one below the first column, which the
        // copy must leave as background.
        EXPECT_EQ(gsReadPixel(c.dpsm, c.dbp, c.dbw, c.dx + c.w, c.dy),
                  backgroundValue(c.dpsm, c.dbp, c.dbw, c.dx + c.w, c.dy));
        EXPECT_EQ(gsReadPixel(c.dpsm, c.dbp, c.dbw, c.dx, c.dy + c.h),
                  backgroundValue(c.dpsm, c.dbp, c.dbw, c.dx, c.dy + c.h));
    }
}

// Overlapping copies: the direction bits decide whether the copy reads
// pixels it has already written.
TEST_F(GsTransfer, OverlappingCopyFollowsDirection)
{
    struct Case {
        int dir;
        bool horizontal;
        bool smears;
    };
    // Each axis is copied in both orders. Direction 2 reverses the horizontal order and direction
    // 1 the vertical one.
    const Case cases[] = {
        {0, true, true}, {2, true, false}, {0, false, true}, {1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << c.dir << (c.horizontal ? " horizontal" : " vertical"));
        gsReset();
        for (uint32_t i = 0; i < 8; ++i)
            gsWritePixel(GS_PSMCT32, 0, 1, c.horizontal ? i : 0, c.horizontal ? 0 : i, 100 + i);
        gsWriteRegister(GS_BITBLTBUF, bitbltbuf(0, 1, GS_PSMCT32, 0, 1, GS_PSMCT32));
        // The destination lies one pixel further along than the source, so seven of the eight
        // pixels are both read and written, apart from the ends.
        gsWriteRegister(GS_TRXPOS, c.horizontal ? trxpos(0, 0, 1, 0, c.dir) : trxpos(0, 0, 0, 1, c.dir));
        gsWriteRegister(GS_TRXREG, c.horizontal ? trxreg(7, 1) : trxreg(1, 7));
        gsWriteRegister(GS_TRXDIR, 2);
        for (uint32_t i = 0; i < 8; ++i) {
            // Pixel 0 is never a destination and stays 100. In ascending order it is carried into
            // pixel 1, then from there into pixel 2 and so on, so the whole run becomes 100. In
            // the reverse order each source is read before it is overwritten, so pixel 3 receives
            // 102.
            uint32_t expected = c.smears ? 100 : (i == 0 ? 100 : 100 + i - 1);
            EXPECT_EQ(gsReadPixel(GS_PSMCT32, 0, 1, c.horizontal ? i : 0, c.horizontal ? 0 : i), expected) << i;
        }
    }
}

} // namespace
