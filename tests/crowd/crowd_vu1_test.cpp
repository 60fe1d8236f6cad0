// The crowd program on its own: a member and a strip placed in VU memory by
// hand, run at its entries, and the GIF packet it kicks read back.
#include <gtest/gtest.h>

#include <vector>

#include "host/vu1/Vu1.h"
#include "host/vu1/Vu1Programs.h"
#include "host/vu1/Vu1Vertex.h"
#include "tests/dma/dma_support.h"

using namespace dmatest;

namespace {

constexpr uint32_t kLow = 10, kHigh = 35, kBuffers[3] = {60, 381, 702};

void SetMatrix(uint32_t at, const float (&m)[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            vu1Float(at + static_cast<uint32_t>(r))[c] = m[r][c];
}

class CrowdProgram : public RecordingTest {
protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        vu1Reset();
        Vu1ProgramBlock block = vu1MakeProgramBlock(VU1_CROWD_PROGRAM);
        ASSERT_TRUE(vu1LoadMicrocode(0, &block.magic, 4));
        // Clip: a cube of 100 m round the origin. Screen: x and y plus
        // 2048, depth z.
        const float clip[4][4] = {{0.01f, 0, 0, 0}, {0, 0.01f, 0, 0}, {0, 0, 0.01f, 0}, {0, 0, 0, 1}};
        const float screen[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {2048, 2048, 1000, 1}};
        SetMatrix(0, clip);
        SetMatrix(4, screen);
        uint32_t* buffers = vu1Word(8);
        for (int k = 0; k < 3; ++k)
            buffers[k] = kBuffers[k];
        vu1Word(9)[0] = kHigh;
        vu1Word(9)[1] = kLow;
        for (uint32_t b : kBuffers) {
            const uint32_t header[16] = {2, 0x10000000u, 0xE, 0, 0, 0, 0x3F, 0, 0x1234, 0, 6, 0, 0x8000u, 0x302E4000u, 0x412, 0};
            for (int i = 0; i < 16; ++i)
                vu1Word(b + static_cast<uint32_t>(i / 4))[i % 4] = header[i];
        }
    }

    // A member at `half`: light, a matrix moving by (dx, 0, 0) and scaling
    // by 2, positions (10 i, 5, 50 i) for i < 3.
    static void Member(uint32_t half, float light, float dx)
    {
        for (int c = 0; c < 3; ++c)
            vu1Float(half)[c] = light;
        const float m[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {dx, 0, 0, 1}};
        SetMatrix(half + 1, m);
        for (uint32_t i = 0; i < 3; ++i) {
            uint32_t* p = vu1Word(half + 5 + i);
            p[0] = 10 * i;
            p[1] = 5;
            p[2] = static_cast<uint32_t>(-50 * static_cast<int>(i));
        }
    }
    // A strip of three vertices in buffer k naming positions 2, 1, 0.
    static void Strip(int k)
    {
        const uint32_t b = kBuffers[k];
        for (uint32_t i = 0; i < 3; ++i) {
            float* stq = vu1Float(b + 4 + 3 * i);
            stq[0] = 0.5f;
            stq[1] = 0.25f;
            stq[2] = 1.0f;
            vu1Word(b + 4 + 3 * i)[3] = (2 - i) | (i < 2 ? 0x8000u : 0u);
            uint32_t* rgb = vu1Word(b + 5 + 3 * i);
            rgb[0] = 100;
            rgb[1] = 64;
            rgb[2] = 200;
        }
    }
    static std::vector<uint64_t> Kicked() { return lowHalves(1); }
};

TEST_F(CrowdProgram, AStripIsTransformedLitAndKicked)
{
    Member(kHigh, 16.0f, 1.0f);
    Strip(1);
    ASSERT_TRUE(vu1Run(CrowdVU1DrawFirstEntries[1], 0, 3));
    // The first-strip entry took the high half and swapped the two words.
    EXPECT_EQ(vu1Word(9)[0], kLow);
    EXPECT_EQ(vu1Word(9)[1], kHigh);
    const uint32_t b = kBuffers[1];
    // The strip's tag got its loop count and the end of the packet.
    EXPECT_EQ(vu1Word(b + 3)[0], 0x8000u | 3u);
    // Vertex 0 takes position 2: (20, 5, -100) x 0.02 m, scaled by 2, moved
    // by 1 m in x: (1.8, 0.2, -4).
    const uint32_t* xyz = vu1Word(b + 6);
    EXPECT_EQ(xyz[0], vu1ToFixed4(2048.0f + 1.8f));
    EXPECT_EQ(xyz[1], vu1ToFixed4(2048.0f + 0.2f));
    // Restart vertices close no triangle; the third draws.
    EXPECT_EQ(xyz[3], VU1_NO_DRAWING);
    EXPECT_EQ(vu1Word(b + 12)[3], 0u);
    // Colours lit by (128 + 2 x 16) / 128 and clamped, alpha 128.
    const uint32_t* rgba = vu1Word(b + 5);
    EXPECT_EQ(rgba[0], 125u);
    EXPECT_EQ(rgba[1], 80u);
    EXPECT_EQ(rgba[2], 250u);
    EXPECT_EQ(rgba[3], 128u);
    // The buffer went to the GS from its A+D header: TEXFLUSH, TEX0, then
    // the strip.
    const std::vector<uint64_t> out = Kicked();
    ASSERT_GE(out.size(), 4u + 9u);
    EXPECT_EQ(out[0] & 0xFFFF, 2u);
    EXPECT_EQ(out[2], 0x1234u);
    EXPECT_EQ(out[3] & 0xFFFF, 0x8003u);
}

TEST_F(CrowdProgram, LaterStripsKeepTheMembersHalf)
{
    Member(kHigh, 0.0f, 0.0f);
    Member(kLow, 0.0f, 10.0f);
    for (int k = 0; k < 3; ++k)
        Strip(k);
    ASSERT_TRUE(vu1Run(CrowdVU1DrawFirstEntries[0], 0, 3));     // member 1: high half
    ASSERT_TRUE(vu1Run(CrowdVU1DrawStripEntries[1], 0, 3));     // its second strip
    ASSERT_TRUE(vu1Run(CrowdVU1DrawFirstEntries[2], 0, 3));     // member 2: low half
    const auto x0 = [](int k) { return vu1Word(kBuffers[k] + 6)[0]; };
    EXPECT_EQ(x0(0), x0(1));
    EXPECT_EQ(x0(2), vu1ToFixed4(2048.0f + 10.0f + 0.8f));
    // Any other address runs nothing.
    const size_t kicks = gifCalls().size();
    ASSERT_TRUE(vu1Run(0x10, 0, 3));
    EXPECT_EQ(gifCalls().size(), kicks);
}

} // namespace
