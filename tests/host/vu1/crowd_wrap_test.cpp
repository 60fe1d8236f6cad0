// The crowd program's strip that runs past the end of data memory and on
// from quadword 0 against the same strip lying in one piece: the program
// walks a strip in one piece by pointer and one that wraps by wrapped
// addresses, and both must write the same words and kick the same packets.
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

constexpr uint32_t kHalf = 100, kPositions = 20, kVertices = 12;
// The wrapping strip's last two vertices land on quadwords 0-5 (the clip
// matrix and two rows of the screen matrix, which the program reads before
// it writes them): the buffer table at 8 and the halves at 9 stay clear.
constexpr uint32_t kWrapped = VU1_DATA_QUADWORDS - 4 - 3 * (kVertices - 2);
constexpr uint32_t kWhole = 400;
constexpr uint32_t kQuadwords = 4 + 3 * kVertices;

class CrowdWrap : public RecordingTest {
protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        vu1Reset();
        Vu1ProgramBlock block = vu1MakeProgramBlock(VU1_CROWD_PROGRAM);
        ASSERT_TRUE(vu1LoadMicrocode(0, &block.magic, 4));
    }

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random_); }
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

    // The member, the screen rows the strip leaves alone, and the strip in
    // the wrapping buffer (its records make the matrices it lands on).
    void RandomScene()
    {
        for (int c = 0; c < 3; ++c)
            vu1Float(kHalf)[c] = Uniform(-64, 64);
        for (uint32_t r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                vu1Float(kHalf + 1 + r)[c] = r == 3 ? (c == 3 ? 1.0f : Uniform(-40, 40)) : Uniform(-3, 3);
        for (uint32_t i = 0; i < kPositions; ++i)
            for (int c = 0; c < 4; ++c)
                vu1Word(kHalf + 5 + i)[c] = static_cast<uint32_t>(static_cast<int32_t>(Below(6001)) - 3000);
        for (uint32_t r = 6; r < 8; ++r)
            for (int c = 0; c < 4; ++c)
                vu1Float(r)[c] = Uniform(-2, 2) * (r == 7 ? 1000.0f : 100.0f);
        vu1Word(8)[0] = kWrapped;
        vu1Word(8)[1] = kWhole;
        vu1Word(9)[0] = kHalf + 200;
        vu1Word(9)[1] = kHalf;
        const uint32_t header[16] = {2, 0x10000000u, 0xE, 0, 0, 0, 0x3F, 0, 0x1234, 0, 6, 0, 0x8000u, 0x302E4000u,
                                     0x412, 0};
        for (int i = 0; i < 16; ++i)
            vu1Word(kWrapped + static_cast<uint32_t>(i / 4))[i % 4] = header[i];
        for (uint32_t i = 0; i < kVertices; ++i) {
            uint32_t* stq = vu1Word(kWrapped + 4 + 3 * i);
            for (int c = 0; c < 3; ++c)
                stq[c] = vu1FloatBits(Uniform(-2, 2));
            stq[3] = Below(kPositions) | (Below(4) == 0 ? VU1_NO_DRAWING : 0u);
            // Colours in the low bytes of float words, and a float in every
            // word of the output slot, so that the matrices they make are
            // numbers.
            for (int c = 0; c < 4; ++c) {
                vu1Word(kWrapped + 5 + 3 * i)[c] = (vu1FloatBits(Uniform(-1, 1)) & ~0xFFu) | Below(256);
                vu1Word(kWrapped + 6 + 3 * i)[c] = vu1FloatBits(Uniform(-1, 1));
            }
        }
    }

    std::mt19937 random_{97};
};

TEST_F(CrowdWrap, AWrappingStripWritesWhatTheSameStripInOnePieceWrites)
{
    for (int round = 0; round < 50; ++round) {
        RandomScene();
        // The same words in one piece at kWhole, the quadwords the wrapped
        // strip lands on keeping the values it gives them.
        for (uint32_t q = 0; q < kQuadwords; ++q)
            std::memcpy(vu1Word(kWhole + q), vu1Word(kWrapped + q), 16);
        const std::vector<uint32_t> before(vu1DataMemory, vu1DataMemory + VU1_DATA_QUADWORDS * 4);
        for (const bool avx2 : {false, true}) {
            vu1AllowAvx2(avx2);
            std::memcpy(vu1DataMemory, before.data(), before.size() * 4);
            gifCalls().clear();
            ASSERT_TRUE(vu1Run(CrowdVU1DrawStripEntries[0], 0, kVertices));
            const std::vector<uint32_t> wrapped(vu1DataMemory, vu1DataMemory + VU1_DATA_QUADWORDS * 4);
            const std::vector<GifCall> wrappedPackets = gifCalls();

            std::memcpy(vu1DataMemory, before.data(), before.size() * 4);
            gifCalls().clear();
            ASSERT_TRUE(vu1Run(CrowdVU1DrawStripEntries[1], 0, kVertices));
            vu1AllowAvx2(true);
            for (uint32_t q = 0; q < kQuadwords; ++q)
                for (uint32_t w = 0; w < 4; ++w)
                    ASSERT_EQ(wrapped[4 * ((kWrapped + q) % VU1_DATA_QUADWORDS) + w], vu1Word(kWhole + q)[w])
                        << "round " << round << ", AVX2 " << avx2 << ", quadword " << q << " word " << w;
            ASSERT_FALSE(wrappedPackets.empty()) << "round " << round;
            ASSERT_EQ(wrappedPackets.size(), gifCalls().size()) << "round " << round << ", AVX2 " << avx2;
            for (size_t k = 0; k < wrappedPackets.size(); ++k)
                ASSERT_EQ(wrappedPackets[k].qwords, gifCalls()[k].qwords)
                    << "round " << round << ", AVX2 " << avx2 << ", packet " << k;
        }
    }
}

} // namespace
