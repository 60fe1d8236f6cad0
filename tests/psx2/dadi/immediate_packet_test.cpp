/*
 * Exercises the helpers that build GIF packets in scratchpad memory and send them by DMA.
 * arStartPacket picks a scratchpad half and writes a DMA tag, arAddToPacket projects vertices
 * through local_screen and stores them after a GIF tag, arEndPacket puts the length into the DMA
 * tag, and arSendPacket transfers the result. The calls depend on that order. VU1frame and
 * local_screen are globals that outlive a test, so a test that relies on their values sets them
 * first.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include <vector>

#include "host/dma/Dma.h"
#include "host/dma/GifPath.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"

namespace {

constexpr float kIdentityRows[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

void SetLocalScreen(const float (*rows)[4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            local_screen[r][c] = rows[r][c];
}

// The call flips VU1frame before choosing the half: 0 becomes nonzero and selects offset 0, the
// next call returns it to 0 and selects offset 0x1000. The cursor handed back is 16 bytes further
// on, past the DMA tag, which is why the tag is read at first - 1.
TEST(ImmediatePacket, StartAlternatesScratchpadHalves) {
    uint8_t* scratchpad = dmaScratchpad();
    VU1frame = 0;
    _DATA16* first = nullptr;
    arStartPacket(&first);
    EXPECT_NE(VU1frame, 0);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(first), scratchpad + 16);
    const _DATA16* tag = first - 1;
    EXPECT_EQ(tag->word[0], 0x70000000u);
    EXPECT_EQ(tag->word[1], 0x80000000u);
    EXPECT_EQ(tag->word[2], 0u);
    EXPECT_EQ(tag->word[3], 0u);

    _DATA16* second = nullptr;
    arStartPacket(&second);
    EXPECT_EQ(VU1frame, 0);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(second), scratchpad + 0x1000 + 16);

    _DATA16* third = nullptr;
    arStartPacket(&third);
    EXPECT_EQ(third, first);
}

TEST(ImmediatePacket, EndCountsTheQuadwordsAfterTheTag) {
    VU1frame = 0;
    _DATA16* cursor = nullptr;
    arStartPacket(&cursor);
    _DATA16* start = cursor - 1;
    // The cursor is start + 1, so the end passed here is start + 5. The count leaves out the tag
    // itself: 5 - 1 = 4, added to the low bits of word 0 while word 1 stays as it was.
    arEndPacket(start, cursor + 4);
    EXPECT_EQ(start->word[0], 0x70000004u);
    EXPECT_EQ(start->word[1], 0x80000000u);
}

TEST(ImmediatePacket, VerticesCarryColourPositionAndDepth) {
    SetLocalScreen(kIdentityRows);
    float verts[2][4] = {{2048.0f, 2048.0f, 100.0f, 1.0f}, {2100.5f, 1999.25f, 7.0f, 1.0f}};
    int colour[1][4] = {{0x10, 0x20, 0x30, 0x80}};
    alignas(16) _DATA16 packet[8] = {};
    const long giftag = 0x3000000000008002L;
    // Two vertices need one quadword for the GIF tag and two each for colour and position, so the
    // returned end is packet + 1 + 2 * 2. The single colour row is repeated for both vertices.
    _DATA16* end = arAddToPacket(verts, colour, 2, packet, giftag);
    EXPECT_EQ(end, packet + 5);

    EXPECT_EQ(packet[0].word[0], 0x00008002u);
    EXPECT_EQ(packet[0].word[1], 0x30000000u);
    EXPECT_EQ(packet[0].word[2], 0x41u);
    EXPECT_EQ(packet[0].word[3], 0u);
    for (int v = 0; v < 2; ++v) {
        const _DATA16& rgba = packet[1 + 2 * v];
        EXPECT_EQ(rgba.word[0], 0x10u);
        EXPECT_EQ(rgba.word[1], 0x20u);
        EXPECT_EQ(rgba.word[2], 0x30u);
        EXPECT_EQ(rgba.word[3], 0x80u);
    }
    // 12.4 fixed point; the depth is scaled by zmult / 16 = 1; w = 1 is 16.
    EXPECT_EQ(packet[2].word[0], 0x8000u);
    EXPECT_EQ(packet[2].word[1], 0x8000u);
    EXPECT_EQ(packet[2].word[2], 1600u);
    EXPECT_EQ(packet[2].word[3], 16u);
    // 2100.5 * 16 = 33608 and 1999.25 * 16 = 31988, so the fractions survive the conversion; the
    // depth 7 becomes 112.
    EXPECT_EQ(packet[4].word[0], 33608u);
    EXPECT_EQ(packet[4].word[1], 31988u);
    EXPECT_EQ(packet[4].word[2], 112u);
    EXPECT_EQ(packet[4].word[3], 16u);
}

TEST(ImmediatePacket, PositionsAreProjected) {
    // A perspective: x and y over w = z, then 2048 added.
    const float perspective[4][4] = {{100, 0, 0, 0}, {0, 100, 0, 0}, {2048, 2048, 1, 1}, {0, 0, 0, 0}};
    SetLocalScreen(perspective);
    float verts[1][4] = {{2.0f, -1.0f, 4.0f, 1.0f}};
    int colour[1][4] = {{1, 2, 3, 4}};
    alignas(16) _DATA16 packet[3] = {};
    arAddToPacket(verts, colour, 1, packet, 0);
    // With z = 4, x is (2 * 100 + 4 * 2048) / 4 = 2098 and y is (-1 * 100 + 4 * 2048) / 4 = 2023.
    // The divide must come before the scaling by 16.
    EXPECT_EQ(packet[2].word[0], static_cast<uint32_t>((2048 + 50) * 16));
    EXPECT_EQ(packet[2].word[1], static_cast<uint32_t>((2048 - 25) * 16));
    EXPECT_EQ(packet[2].word[2], 16u);            // depth z / w = 1
    EXPECT_EQ(packet[2].word[3], 4u * 16u);       // w = 4
    // Puts the identity back, since local_screen keeps the perspective after this test ends.
    SetLocalScreen(kIdentityRows);
}

TEST(ImmediatePacket, OffWindowVerticesStopTheirTrianglesDrawing) {
    SetLocalScreen(kIdentityRows);
    // The limits are inclusive and in sixteenths of a pixel: x from 1648 to 2448 and y from 1748
    // to 2348, which is 400 and 300 either side of 2048. The outside points miss by a single
    // sixteenth.
    const struct {
        const char* name;
        float x, y;
        bool inside;
    } points[] = {
        {"left edge of the window", 0x6700 / 16.0f, 2048, true},
        {"just left of it", 0x66FF / 16.0f, 2048, false},
        {"last column", 0x9900 / 16.0f, 2048, true},
        {"first column past it", 0x9901 / 16.0f, 2048, false},
        {"top edge", 2048, 0x6D40 / 16.0f, true},
        {"above it", 2048, 0x6D3F / 16.0f, false},
        {"bottom row", 2048, 0x92C0 / 16.0f, true},
        {"below it", 2048, 0x92C1 / 16.0f, false},
    };
    int colour[1][4] = {{0, 0, 0, 0}};
    for (const auto& p : points) {
        // The point in the middle of a strip of inside points: it and the two
        // vertices after it close triangles that contain it.
        float verts[6][4];
        for (auto& v : verts) {
            v[0] = 2048;
            v[1] = 2048;
            v[2] = 1;
            v[3] = 1;
        }
        verts[2][0] = p.x;
        verts[2][1] = p.y;
        alignas(16) _DATA16 packet[13] = {};
        arAddToPacket(verts, colour, 6, packet, 0);
        for (int v = 0; v < 6; ++v) {
            // A strip vertex n closes triangle n-2, n-1, n, so a bad vertex 2 spoils the triangles
            // closed by 2, 3 and 4. Vertex 5 closes 3, 4, 5 and draws again. Suppression shows as
            // bit 15 in the fourth word, in place of w * 16 = 16.
            bool suppressed = !p.inside && v >= 2 && v <= 4;
            uint32_t expected = suppressed ? 0x8000u : 16u;
            EXPECT_EQ(packet[2 + 2 * v].word[3], expected) << p.name << ", vertex " << v;
        }
    }
}

std::vector<_DATA16> gifReceived;
int gifReceivedPath = 0;

// Appends rather than replaces, so data delivered over several calls would still be gathered in
// order. The path kept is that of the latest call.
void CaptureGif(const void* qwords, int qwc, int path) {
    const auto* q = static_cast<const _DATA16*>(qwords);
    gifReceived.insert(gifReceived.end(), q, q + qwc);
    gifReceivedPath = path;
}

TEST(ImmediatePacket, SentPacketsReachTheGif) {
    SetLocalScreen(kIdentityRows);
    float verts[3][4] = {{2000, 2000, 10, 1}, {2100, 2000, 10, 1}, {2000, 2100, 10, 1}};
    int colour[1][4] = {{0x80, 0x40, 0x20, 0x80}};
    // Three vertices, end of packet, packed mode, two registers.
    const long giftag = static_cast<long>(3u | 1u << 15 | 2ull << 60);

    _DATA16* cursor = nullptr;
    arStartPacket(&cursor);
    _DATA16* start = cursor - 1;
    _DATA16* end = arAddToPacket(verts, colour, 3, cursor, giftag);
    arEndPacket(start, end);

    gifReceived.clear();
    unsigned faultsBefore = dmaFaultCount();
    GifSink previous = gifPathSetSink(CaptureGif);
    // The transfer starts at the DMA tag, yet the comparison below begins at cursor: the tag
    // steers the DMA and is not part of what the GIF receives. The capture sink must be installed
    // before this call and is swapped out straight after it, so delivery has to finish inside the
    // call.
    arSendPacket(start);
    gifPathSetSink(previous);

    EXPECT_EQ(dmaFaultCount(), faultsBefore);
    EXPECT_EQ(gifReceivedPath, GIF_PATH3);
    // One GIF tag plus three vertices of two quadwords makes 7. ASSERT stops the test here on a
    // wrong size, before the loop reads beyond the packet.
    ASSERT_EQ(gifReceived.size(), 7u);
    for (size_t n = 0; n < gifReceived.size(); ++n) {
        for (int w = 0; w < 4; ++w)
            EXPECT_EQ(gifReceived[n].word[w], cursor[n].word[w]) << "quadword " << n;
    }
}

}  // namespace
