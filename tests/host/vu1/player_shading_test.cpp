// The skinned-people program's strips drawn by its vector code against the
// same strips drawn by the plain one-float-at-a-time formulas: random poses,
// lights and strips of every entry (one, two and three bones, the head with
// its expression streams), partly off screen and behind the eye, must leave
// every word of data memory and every packet sent the same.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "host/vu1/Vu1Programs.h"
#include "host/vu1/Vu1Vertex.h"
#include "tests/host/vu1/dma_support.h"

using namespace dmatest;

namespace {

constexpr uint32_t kHalves[2] = {114, 569};
constexpr uint32_t kJoints = 20;

class PlayerShading : public RecordingTest {
protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        vu1Reset();
        block_ = vu1MakeProgramBlock(VU1_PLAYER_PROGRAM);
        ASSERT_TRUE(vu1LoadMicrocode(0, &block_.magic, 4));
    }
    void TearDown() override
    {
        vu1PlayerUseScalarShading(false);
        RecordingTest::TearDown();
    }

    float Uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(random_() >> 8) / 16777216.0f; }
    uint32_t Below(uint32_t n) { return random_() % n; }

    void Row(uint32_t address, float x, float y, float z, float w)
    {
        const float row[4] = {x, y, z, w};
        std::memcpy(vu1Float(address), row, 16);
    }

    // The state a pose leaves below the double buffer: skinning matrices
    // near a turn and a scale, lights, colours (the ambient now and then
    // with the lighting code's bias), a perspective screen and the weight.
    void RandomPose()
    {
        for (uint32_t j = 0; j < kJoints; ++j)
            for (uint32_t c = 0; c < 3; ++c)
                Row(3 * j + c, Uniform(-1.2f, 1.2f), Uniform(-1.2f, 1.2f), Uniform(-1.2f, 1.2f), Uniform(-2, 2));
        for (uint32_t l = 0; l < 3; ++l)
            Row(84 + l, Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
        for (uint32_t l = 0; l < 3; ++l)
            Row(87 + l, Uniform(0, 200), Uniform(0, 200), Uniform(0, 200), Uniform(0, 200));
        const float bias = Below(2) == 0 ? 8388608.0f : 0.0f;
        Row(90, bias + static_cast<float>(Below(256)), bias + static_cast<float>(Below(256)),
            Below(3) == 0 ? static_cast<float>(Below(256)) : bias + static_cast<float>(Below(256)), 0);
        // x and y spread around the screen's centre by the depth, w = z.
        const float scale = Uniform(100, 600);
        Row(91, scale, Uniform(-20, 20), 0, 0);
        Row(92, Uniform(-20, 20), scale, 0, 0);
        Row(93, 2048, 2048, Uniform(-50, 50), 1);
        Row(94, Uniform(-30, 30), Uniform(-30, 30), Uniform(10, 100000), Uniform(-0.5f, 0.5f));
        vu1Word(95)[0] = kJoints;
        vu1Float(113)[0] = Uniform(-1, 1);
    }

    // The header of half `top` and a strip of `n` vertices at `base`.
    void RandomStrip(uint32_t top, uint32_t base, uint32_t n, bool head)
    {
        const bool texture = Below(2) == 0;
        const uint32_t word[4] = {0x1234u, 0x5678u, 6u, texture ? 1u : 4u};
        std::memcpy(vu1Word(top), word, 16);
        const uint32_t prologue[3][4] = {{2, 0x10000000, 14, 0}, {0, 0, 63, 0}, {0, 0, 6, 0}};
        std::memcpy(vu1Word(top + 1), prologue, sizeof prologue);
        const uint64_t tag = 1ull << 15 | 1ull << 46 | 0x5Cull << 47 | 3ull << 60;
        const uint32_t stripTag[4] = {static_cast<uint32_t>(tag), static_cast<uint32_t>(tag >> 32), 0x412, 0};
        std::memcpy(vu1Word(top + 4), stripTag, 16);
        for (uint32_t i = 0; i < n; ++i) {
            // Mostly in front and in view; some beside it, some behind.
            Row(base + i, Uniform(-4, 4), Uniform(-4, 4), Uniform(-1.5f, 12), Uniform(-9, 9));
            const uint32_t w0 = Below(32769), w1 = Below(32769 - w0);
            const uint32_t joints[4] = {4 * Below(kJoints), w0, 4 * Below(kJoints), w1};
            std::memcpy(vu1Word(base + n + i), joints, 16);
            const int32_t uv[4] = {static_cast<int32_t>(Below(65536)) - 32768,
                                   static_cast<int32_t>(Below(65536)) - 32768, 0, 0};
            std::memcpy(vu1Word(base + 2 * n + i), uv, 16);
            int32_t normal[4] = {static_cast<int32_t>(Below(256)) - 128, static_cast<int32_t>(Below(256)) - 128,
                                 static_cast<int32_t>(Below(256)) - 128, 4 * static_cast<int32_t>(Below(kJoints))};
            if (Below(15) == 0)
                normal[0] = normal[1] = normal[2] = 0;   // no normal at all
            std::memcpy(vu1Word(base + 3 * n + i), normal, 16);
            if (head) {
                Row(base + 4 * n + i, Uniform(-0.3f, 0.3f), Uniform(-0.3f, 0.3f), Uniform(-0.3f, 0.3f), 0);
                Row(base + 5 * n + i, Uniform(-0.3f, 0.3f), Uniform(-0.3f, 0.3f), Uniform(-0.3f, 0.3f), 0);
            }
        }
    }

    struct Outcome {
        std::vector<uint32_t> memory;
        std::vector<GifCall> packets;
    };

    Outcome Run(uint32_t entry, uint32_t top, uint32_t n, bool scalar)
    {
        gifCalls().clear();
        vu1PlayerUseScalarShading(scalar);
        EXPECT_TRUE(vu1Run(entry, top, n));
        vu1PlayerUseScalarShading(false);
        return {std::vector<uint32_t>(vu1DataMemory, vu1DataMemory + VU1_DATA_QUADWORDS * 4), gifCalls()};
    }

    struct Entry {
        uint32_t entry;
        bool head;
    };
    static constexpr Entry kEntries[] = {{PlayerVU1OneBoneDraw, false},
                                         {PlayerVU1TwoBoneDraw, false},
                                         {PlayerVU1ThreeBoneDraw, false},
                                         {PlayerVU1HeadDraw, true}};

    // Runs the strip in memory through the plain formulas and through the
    // vector code's SSE2 build and (where the processor has it) its AVX2
    // build: every word of memory and every packet must match. Returns the
    // clipped packets sent after the strip.
    int CompareWithPlain(const Entry& e, uint32_t top, uint32_t n, int round)
    {
        const std::vector<uint32_t> before(vu1DataMemory, vu1DataMemory + VU1_DATA_QUADWORDS * 4);
        const Outcome scalar = Run(e.entry, top, n, true);
        for (const bool avx2 : {false, true}) {
            std::memcpy(vu1DataMemory, before.data(), before.size() * 4);
            vu1AllowAvx2(avx2);
            const Outcome vector = Run(e.entry, top, n, false);
            vu1AllowAvx2(true);
            for (size_t k = 0; k < vector.memory.size(); ++k)
                EXPECT_EQ(vector.memory[k], scalar.memory[k])
                    << "round " << round << ", entry " << e.entry << ", top " << top << ", AVX2 " << avx2
                    << ", quadword " << k / 4 << " word " << k % 4;
            EXPECT_EQ(vector.packets.size(), scalar.packets.size())
                << "round " << round << ", entry " << e.entry << ", AVX2 " << avx2;
            for (size_t k = 0; k < vector.packets.size() && k < scalar.packets.size(); ++k) {
                EXPECT_EQ(vector.packets[k].path, scalar.packets[k].path);
                EXPECT_EQ(vector.packets[k].qwords, scalar.packets[k].qwords)
                    << "round " << round << ", entry " << e.entry << ", AVX2 " << avx2 << ", packet " << k;
            }
        }
        return static_cast<int>(scalar.packets.size()) - 1;
    }

    Vu1ProgramBlock block_;
    std::mt19937 random_{77};
};

TEST_F(PlayerShading, EveryEntryMatchesThePlainFormulasToTheBit)
{
    int clippedPackets = 0, strips = 0;
    for (int round = 0; round < 60; ++round) {
        RandomPose();
        for (const Entry& e : kEntries) {
            const uint32_t top = kHalves[Below(2)];
            const uint32_t n = 3 + Below(e.head ? 46 : 62);
            RandomStrip(top, top + (e.head ? 149 : 197), n, e.head);
            clippedPackets += CompareWithPlain(e, top, n, round);
            ++strips;
        }
    }
    // The random strips must have reached the clipper, not only the strip.
    EXPECT_GT(clippedPackets, strips / 4);
}

// A strip whose records run past the end of data memory and on from
// quadword 0 is followed through the wrap. Its last normals land on the
// first joint's matrix, which both runs then read alike: a negative normal
// word is a NaN there, with its own payload, so joint 0 skins with NaNs of
// several payloads that meet in the sums, and the words written must not
// depend on which of them a build's instruction order carries.
TEST_F(PlayerShading, RecordsThatWrapPastTheEndOfMemory)
{
    for (int round = 0; round < 40; ++round) {
        RandomPose();
        for (const Entry& e : kEntries) {
            const uint32_t n = 3 + Below(4);
            const uint32_t records = (e.head ? 6 : 4) * n, offset = e.head ? 149 : 197;
            // One to three quadwords past the end.
            const uint32_t top = VU1_DATA_QUADWORDS - offset - records + 1 + Below(3);
            RandomStrip(top, top + offset, n, e.head);
            CompareWithPlain(e, top, n, round);
        }
    }
}

// A strip whose records end on, or a few quadwords before, the last
// quadword of data memory: the vector code works eight vertices at a time
// and must not read past the end for the lanes a short last batch leaves
// spare, nor let what it finds there change a word.
TEST_F(PlayerShading, RecordsThatEndAtTheEndOfMemory)
{
    for (int round = 0; round < 40; ++round) {
        RandomPose();
        for (const Entry& e : kEntries) {
            const uint32_t n = 3 + Below(e.head ? 46 : 62);
            const uint32_t records = (e.head ? 6 : 4) * n, offset = e.head ? 149 : 197;
            const uint32_t top = VU1_DATA_QUADWORDS - offset - records - Below(8);
            RandomStrip(top, top + offset, n, e.head);
            CompareWithPlain(e, top, n, round);
        }
    }
}

TEST_F(PlayerShading, PoseMatricesAreThePlainProducts)
{
    constexpr uint32_t kTop = 114, joints = 28;
    for (int round = 0; round < 20; ++round) {
        for (uint32_t q = 0; q < 4 * joints; ++q) {
            Row(kTop + 197 + q, Uniform(-2, 2), Uniform(-2, 2), Uniform(-2, 2), Uniform(-2, 2));
            Row(kTop + 309 + q, Uniform(-2, 2), Uniform(-2, 2), Uniform(-2, 2), Uniform(-2, 2));
        }
        for (uint32_t q = 0; q < 4; ++q)
            Row(kTop + 421 + q, Uniform(-50, 50), Uniform(-50, 50), Uniform(-50, 50), Uniform(-50, 50));
        // A few mesh rows hold two negative integer words, NaNs of their
        // own payloads, which meet in the row's products: every element
        // they spoil must come out as the one NaN, all ones.
        for (int k = 0; k < 3; ++k) {
            uint32_t* row = vu1Word(kTop + 197 + Below(4 * joints));
            row[Below(2)] = 0xFFFFFF00u | Below(256);
            row[2 + Below(2)] = 0xFFFFFF00u | Below(256);
        }
        const std::vector<uint32_t> input(vu1DataMemory, vu1DataMemory + VU1_DATA_QUADWORDS * 4);
        auto at = [&input](uint32_t quadword, int r, int c) {
            return vu1BitsFloat(input[4 * (quadword + static_cast<uint32_t>(r)) + static_cast<uint32_t>(c)]);
        };
        ASSERT_TRUE(vu1Run(PlayerVU1MatrixMultiply, kTop, joints));
        for (uint32_t j = 0; j < joints; ++j) {
            float meshPosed[4][4], combined[4][4];
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    float sum = at(kTop + 197 + 4 * j, r, 0) * at(kTop + 309 + 4 * j, 0, c);
                    for (int k = 1; k < 4; ++k)
                        sum = sum + at(kTop + 197 + 4 * j, r, k) * at(kTop + 309 + 4 * j, k, c);
                    meshPosed[r][c] = sum;
                }
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    float sum = meshPosed[r][0] * at(kTop + 421, 0, c);
                    for (int k = 1; k < 4; ++k)
                        sum = sum + meshPosed[r][k] * at(kTop + 421, k, c);
                    combined[r][c] = sum;
                }
            // Kept as columns x, y and z, the translation in w.
            for (uint32_t c = 0; c < 3; ++c)
                for (uint32_t r = 0; r < 4; ++r)
                    ASSERT_EQ(vu1Word(3 * j + c)[r],
                              combined[r][c] == combined[r][c] ? vu1FloatBits(combined[r][c]) : 0xFFFFFFFFu)
                        << "round " << round << ", joint " << j << ", column " << c << ", row " << r;
        }
        EXPECT_EQ(vu1Word(95)[0], joints);
    }
}

} // namespace
