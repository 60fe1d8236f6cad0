// The crowd program on its own: a member and a strip placed in VU memory by
// hand, run at its entries, and the GIF packet it kicks read back.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "host/vu1/Vu1.h"
#include "host/vu1/Vu1Programs.h"
#include "host/vu1/Vu1Vertex.h"
#include "tests/host/vu1/dma_support.h"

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

// The program's vertex, written out one float at a time: position integers
// to metres, through the member's matrix, then to the screen and the clip
// cube, S, T and Q as they came, each colour byte scaled by the light.
void PlainStrip(uint32_t buffer, bool first)
{
    uint32_t* halves = vu1Word(9);
    if (first)
        std::swap(halves[0], halves[1]);
    const uint32_t half = halves[1];
    const uint32_t base = vu1Word(8)[buffer];
    const uint32_t count = vu1Itop() & 0x3FFu;
    const Vu1Matrix clipMatrix = vu1ReadMatrix(0), screen = vu1ReadMatrix(4), member = vu1ReadMatrix(half + 1);
    const float* light = vu1Float(half);
    float scale[3];
    for (int c = 0; c < 3; ++c)
        scale[c] = (128.0f + 2.0f * light[c]) / 128.0f;
    uint32_t* tag = vu1Word(base + 3);
    tag[0] = (tag[0] & ~0x7FFFu) | 0x8000u | count;
    Vu1StripClipper clipper(tag, true, Vu1Depth::Fog24);
    Vu1StripCursor cursor;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t* stq = vu1Word(base + 4 + 3 * i);
        uint32_t* rgb = vu1Word(base + 5 + 3 * i);
        const uint32_t* p = vu1Word(half + 5 + (stq[3] & 0x7FFFu));
        const float local[4] = {0.02f * static_cast<float>(static_cast<int32_t>(p[0])),
                                0.02f * static_cast<float>(static_cast<int32_t>(p[1])),
                                0.02f * static_cast<float>(static_cast<int32_t>(p[2])), 1.0f};
        float world[4];
        for (int c = 0; c < 4; ++c)
            world[c] = local[0] * member.m[0][c] + local[1] * member.m[1][c] + local[2] * member.m[2][c] +
                       local[3] * member.m[3][c];
        Vu1ClipVertex& vertex = clipper.Next(cursor);
        float* v = vertex.attr;
        for (int c = 0; c < 4; ++c) {
            v[VU1_SCREEN_X + c] = world[0] * screen.m[0][c] + world[1] * screen.m[1][c] +
                                  world[2] * screen.m[2][c] + world[3] * screen.m[3][c];
            vertex.clip[c] = world[0] * clipMatrix.m[0][c] + world[1] * clipMatrix.m[1][c] +
                             world[2] * clipMatrix.m[2][c] + world[3] * clipMatrix.m[3][c];
        }
        std::memcpy(v + VU1_S, stq, 12);
        for (int c = 0; c < 3; ++c)
            v[VU1_RED + c] = static_cast<float>(rgb[c] & 0xFFu) * scale[c];
        v[VU1_ALPHA] = 128.0f;
        const bool draws = clipper.Close(cursor, (stq[3] & VU1_NO_DRAWING) != 0);
        vu1WriteVertex(stq, rgb, vu1Word(base + 6 + 3 * i), v, draws, false, Vu1Depth::Fog24);
    }
    vu1Kick(base);
    clipper.Kick();
}

TEST_F(CrowdProgram, EveryStripMatchesThePlainFormulasToTheBit)
{
    std::mt19937 random(31);
    const auto uniform = [&random](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    const auto below = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    constexpr uint32_t kPositions = 20;
    // The clip cube 50 m round the origin with w growing with depth, so that
    // members cross its faces and pass behind the eye.
    const float clip[4][4] = {{0.02f, 0, 0, 0}, {0, 0.02f, 0, 0}, {0, 0, 0.02f, 0.01f}, {0, 0, 0, 1}};
    SetMatrix(0, clip);
    int strips = 0, clippedPackets = 0;
    for (int round = 0; round < 200; ++round) {
        for (uint32_t half : {kLow, kHigh}) {
            for (int c = 0; c < 3; ++c)
                vu1Float(half)[c] = uniform(-64, 64);
            for (uint32_t r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    vu1Float(half + 1 + r)[c] = r == 3 ? (c == 3 ? 1.0f : uniform(-40, 40)) : uniform(-3, 3);
            for (uint32_t i = 0; i < kPositions; ++i)
                for (int c = 0; c < 4; ++c)
                    vu1Word(half + 5 + i)[c] = static_cast<uint32_t>(static_cast<int32_t>(below(6001)) - 3000);
        }
        for (uint32_t r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                vu1Float(4 + r)[c] = uniform(-2, 2) * (r == 3 ? 1000.0f : 100.0f);
        const int k = static_cast<int>(below(3));
        const bool first = below(2) == 0;
        const uint32_t n = 1 + below(60), b = kBuffers[k];
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t* stq = vu1Word(b + 4 + 3 * i);
            for (int c = 0; c < 3; ++c)
                stq[c] = below(8) == 0 ? static_cast<uint32_t>(random()) : floatBits(uniform(-2, 2));
            const uint32_t restart = below(4) == 0 ? VU1_NO_DRAWING : 0u;
            stq[3] = below(kPositions) | restart | static_cast<uint32_t>(random()) << 16;
            for (int c = 0; c < 4; ++c)
                vu1Word(b + 5 + 3 * i)[c] = static_cast<uint32_t>(random());
        }
        const uint32_t entry = first ? CrowdVU1DrawFirstEntries[k] : CrowdVU1DrawStripEntries[k];

        const std::vector<uint32_t> before(vu1DataMemory, vu1DataMemory + VU1_DATA_QUADWORDS * 4);
        // The program's SSE2 build and (where the processor has it) its
        // AVX2 build.
        for (const bool avx2 : {false, true}) {
            std::memcpy(vu1DataMemory, before.data(), before.size() * 4);
            gifCalls().clear();
            vu1AllowAvx2(avx2);
            ASSERT_TRUE(vu1Run(entry, 0, n));
            vu1AllowAvx2(true);
            const std::vector<uint32_t> program(vu1DataMemory, vu1DataMemory + VU1_DATA_QUADWORDS * 4);
            const std::vector<GifCall> programPackets = gifCalls();
            std::memcpy(vu1DataMemory, before.data(), before.size() * 4);
            gifCalls().clear();
            PlainStrip(static_cast<uint32_t>(k), first);
            ASSERT_TRUE(SameAsPlainRun(program, programPackets, vu1DataMemory))
                << "round " << round << ", AVX2 " << avx2;
            if (avx2)
                clippedPackets += static_cast<int>(programPackets.size()) - 1;
        }
        ++strips;
    }
    // The strips must have reached the clipper, not only the strip's kick.
    EXPECT_GT(clippedPackets, strips / 4);
}

} // namespace
