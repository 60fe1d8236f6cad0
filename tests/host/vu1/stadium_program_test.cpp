// The arena programs against the plain one-float-at-a-time formulas: random
// matrices and strips, partly off screen and behind the eye, through the
// full program (view-space matrices, crossing triangles clipped) and the
// fast one (combined matrices, crossing triangles dropped), must leave every
// word of data memory and every packet sent the same.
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

// Every third round puts the strip near the end of data memory, so that a
// long strip's vertices wrap past it and on from quadword 0.
uint32_t gTop = 300;

// The program written out: three matrices at TOP, the split-triangle tag at
// 0x27, the strip's tag at 0x28 and three quadwords a vertex from 0x29.
void PlainStadium(bool full)
{
    const Vu1Matrix first = vu1ReadMatrix(gTop), viewToScreen = vu1ReadMatrix(gTop + 4),
                    clipMatrix = vu1ReadMatrix(gTop + 8);
    const auto transform = [](float out[4], const float in[4], const Vu1Matrix& m) {
        for (int c = 0; c < 4; ++c)
            out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + in[3] * m.m[3][c];
    };
    const uint32_t count = vu1Word(gTop + 0x28)[0] & 0x7FFFu;
    Vu1StripClipper clipper(vu1Word(gTop + 0x27), full, Vu1Depth::Full32);
    Vu1StripCursor cursor;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t* stq = vu1Word(gTop + 0x29 + 3 * i);
        uint32_t* rgba = vu1Word(gTop + 0x2A + 3 * i);
        uint32_t* xyz = vu1Word(gTop + 0x2B + 3 * i);
        float local[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        std::memcpy(local, xyz, 12);
        Vu1ClipVertex& vertex = clipper.Next(cursor);
        float* v = vertex.attr;
        if (full) {
            float view[4];
            transform(view, local, first);
            transform(v + VU1_SCREEN_X, view, viewToScreen);
            transform(vertex.clip, view, clipMatrix);
        } else {
            transform(v + VU1_SCREEN_X, local, first);
            transform(vertex.clip, local, clipMatrix);
        }
        std::memcpy(v + VU1_S, stq, 12);
        std::memcpy(v + VU1_RED, rgba, 12);
        v[VU1_ALPHA] = static_cast<float>(rgba[3] & 0xFFu);
        const bool draws = clipper.Close(cursor, (xyz[3] & VU1_NO_DRAWING) != 0);
        vu1WriteVertex(stq, rgba, xyz, v, draws, false, Vu1Depth::Full32);
    }
    vu1Kick(gTop + 0x28);
    clipper.Kick();
}

class StadiumProgram : public RecordingTest {
protected:
    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random_); }
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

    // Local to view (or to screen), view to screen, and a clip cube 50 units
    // round the origin whose w grows with depth.
    void RandomMatrices()
    {
        for (uint32_t r = 0; r < 8; ++r)
            for (int c = 0; c < 4; ++c)
                vu1Float(gTop + r)[c] = r % 4 == 3 ? Uniform(-400, 400) : Uniform(-2, 2);
        const float clip[4][4] = {{0.02f, 0, 0, 0}, {0, 0.02f, 0, 0}, {0, 0, 0.02f, 0.01f}, {0, 0, 0, 1}};
        for (uint32_t r = 0; r < 4; ++r)
            std::memcpy(vu1Float(gTop + 8 + r), clip[r], 16);
    }

    void RandomStrip(uint32_t n)
    {
        // Split tag: a PACKED triangle list of ST, RGBAQ, XYZ2; strip tag:
        // the same registers, a strip of n with its PRIM.
        const uint32_t split[4] = {0x8000u, 0x30000000u | 3u << 15, 0x512u, 0};
        const uint32_t strip[4] = {n | 0x8000u, 0x30000000u | 0x4000u | 4u << 15, 0x512u, 0};
        std::memcpy(vu1Word(gTop + 0x27), split, 16);
        std::memcpy(vu1Word(gTop + 0x28), strip, 16);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t* stq = vu1Word(gTop + 0x29 + 3 * i);
            uint32_t* rgba = vu1Word(gTop + 0x2A + 3 * i);
            uint32_t* xyz = vu1Word(gTop + 0x2B + 3 * i);
            for (int c = 0; c < 4; ++c) {
                stq[c] = Below(8) == 0 ? static_cast<uint32_t>(random_()) : floatBits(Uniform(-2, 2));
                rgba[c] = Below(8) == 0 ? static_cast<uint32_t>(random_()) : floatBits(Uniform(-50, 300));
                xyz[c] = floatBits(Uniform(-120, 120));
            }
            rgba[3] = static_cast<uint32_t>(random_());
            xyz[3] = static_cast<uint32_t>(random_()) & ~VU1_NO_DRAWING;
            if (Below(5) == 0)
                xyz[3] |= VU1_NO_DRAWING;
        }
    }

    std::mt19937 random_{53};
};

TEST_F(StadiumProgram, BothProgramsMatchThePlainFormulasToTheBit)
{
    int strips = 0, clippedPackets = 0;
    for (int round = 0; round < 200; ++round) {
        gTop = round % 3 == 2 ? VU1_DATA_QUADWORDS - 0x29 - 60 : 300;
        const bool full = round % 2 == 0;
        Vu1ProgramBlock block = vu1MakeProgramBlock(full ? VU1_STADIUM_PROGRAM : VU1_STADIUM_FAST_PROGRAM);
        ASSERT_TRUE(vu1LoadMicrocode(0, &block.magic, 4));
        RandomMatrices();
        RandomStrip(1 + Below(80));

        const std::vector<uint32_t> before(vu1DataMemory, vu1DataMemory + VU1_DATA_QUADWORDS * 4);
        // The program's SSE2 build and (where the processor has it) its
        // AVX2 build.
        for (const bool avx2 : {false, true}) {
            std::memcpy(vu1DataMemory, before.data(), before.size() * 4);
            gifCalls().clear();
            vu1AllowAvx2(avx2);
            ASSERT_TRUE(vu1Run(0, gTop, 0));
            vu1AllowAvx2(true);
            const std::vector<uint32_t> program(vu1DataMemory, vu1DataMemory + VU1_DATA_QUADWORDS * 4);
            const std::vector<GifCall> programPackets = gifCalls();
            std::memcpy(vu1DataMemory, before.data(), before.size() * 4);
            gifCalls().clear();
            PlainStadium(full);
            ASSERT_TRUE(SameAsPlainRun(program, programPackets, vu1DataMemory))
                << "round " << round << ", AVX2 " << avx2;
            if (avx2)
                clippedPackets += static_cast<int>(programPackets.size()) - 1;
        }
        ++strips;
    }
    // The full program's strips must have reached the clipper.
    EXPECT_GT(clippedPackets, strips / 8);
}

TEST_F(StadiumProgram, TheDepthIsWrittenInTheFormTheStripsRegistersName)
{
    // A strip whose screen depths are known (every matrix the identity but
    // the screen's, which moves it into the middle of the screen), sent
    // once naming XYZF2 and once XYZ2: the GS must find the same depth in
    // either, or what one arena packet draws hides behind, or shows through,
    // what the others draw.
    const float depths[3] = {1500.0f, 2500.0f, 60000.0f};
    for (const bool full : {true, false}) {
        for (const uint32_t registers : {0x412u, 0x512u}) {
            gTop = 300;
            Vu1ProgramBlock block = vu1MakeProgramBlock(full ? VU1_STADIUM_PROGRAM : VU1_STADIUM_FAST_PROGRAM);
            ASSERT_TRUE(vu1LoadMicrocode(0, &block.magic, 4));
            for (uint32_t r = 0; r < 12; ++r)
                for (int c = 0; c < 4; ++c)
                    vu1Float(gTop + r)[c] = (r % 4) == static_cast<uint32_t>(c) ? 1.0f : 0.0f;
            // Local to screen in the fast program's first matrix, view to
            // screen in the full one's second.
            const uint32_t screen = full ? 4u : 0u;
            vu1Float(gTop + screen + 3)[0] = 2048.0f;
            vu1Float(gTop + screen + 3)[1] = 2048.0f;
            const uint32_t split[4] = {0x8000u, 0x30000000u | 3u << 15, registers, 0};
            const uint32_t strip[4] = {3u | 0x8000u, 0x30000000u | 0x4000u | 4u << 15, registers, 0};
            std::memcpy(vu1Word(gTop + 0x27), split, 16);
            std::memcpy(vu1Word(gTop + 0x28), strip, 16);
            for (uint32_t i = 0; i < 3; ++i) {
                const float position[3] = {0.1f * static_cast<float>(i), 0.1f * static_cast<float>(i & 1), depths[i]};
                std::memcpy(vu1Word(gTop + 0x2B + 3 * i), position, 12);
                vu1Word(gTop + 0x2B + 3 * i)[3] = 0;
                const float stq[4] = {0.0f, 0.0f, 1.0f, 0.0f};
                std::memcpy(vu1Word(gTop + 0x29 + 3 * i), stq, 16);
                const float rgba[3] = {128.0f, 128.0f, 128.0f};
                std::memcpy(vu1Word(gTop + 0x2A + 3 * i), rgba, 12);
                vu1Word(gTop + 0x2A + 3 * i)[3] = 0x80;
            }
            // The clip cube holds the whole strip.
            for (uint32_t r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    vu1Float(gTop + 8 + r)[c] = r == 3 && c == 3 ? 1.0f : 0.0f;
            gifCalls().clear();
            ASSERT_TRUE(vu1Run(0, gTop, 0));
            for (uint32_t i = 0; i < 3; ++i) {
                const uint32_t word = vu1Word(gTop + 0x2B + 3 * i)[2];
                // XYZF2 carries Z in bits 4-27; XYZ2 the whole word.
                const uint32_t z = registers == 0x412u ? word >> 4 & 0xFFFFFFu : word;
                EXPECT_EQ(z, static_cast<uint32_t>(depths[i]))
                    << (full ? "full" : "fast") << " program, registers " << std::hex << registers << ", vertex " << i;
            }
        }
    }
}

} // namespace
