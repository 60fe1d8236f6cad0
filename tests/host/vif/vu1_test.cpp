// VU1: the program registry, XGKICK of packets in data memory, and the test
// program's output.
#include <gtest/gtest.h>

#include "host/vu1/Vu1Programs.h"
#include "tests/host/vu1/dma_support.h"

using namespace dmatest;

namespace {

using Vu1Test = RecordingTest;

void noop(uint32_t) {}

TEST_F(Vu1Test, ProgramRegistry)
{
    EXPECT_NE(vu1FindProgram(VU1_TEST_TRIANGLES), nullptr);
    EXPECT_EQ(vu1FindProgram("Nothing"), nullptr);
    EXPECT_FALSE(vu1RegisterProgram(VU1_TEST_TRIANGLES, noop)) << "names are unique";
    EXPECT_FALSE(vu1RegisterProgram("", noop));
    EXPECT_FALSE(vu1RegisterProgram("a name that is far too long", noop));
    EXPECT_FALSE(vu1RegisterProgram("NullProgram", nullptr));
    // The static runs the registration once per process: a repeated run of this test would
    // otherwise register the same name again and be refused.
    static bool registered = vu1RegisterProgram("Noop", noop);
    EXPECT_TRUE(registered);
    EXPECT_EQ(vu1FindProgram("Noop"), noop);
}

TEST_F(Vu1Test, ProgramBlockLayout)
{
    Vu1ProgramBlock block = vu1MakeProgramBlock("Name");
    // The MPG code sits in the last word of the first quadword, with zero words in front of it, so
    // that the program data starts on the quadword boundary at byte 16. Its count of 4 is the one
    // the tests below pass to vu1LoadMicrocode along with &block.magic.
    EXPECT_EQ(block.vif[3], vifCode(VIF_MPG, 4, 0));
    EXPECT_EQ(block.vif[0] | block.vif[1] | block.vif[2], 0u);
    EXPECT_EQ(block.magic, VU1_PROGRAM_MAGIC);
    EXPECT_STREQ(block.name, "Name");
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&block.magic) - reinterpret_cast<const uint8_t*>(&block), 16);
}

// Addresses count quadwords. Each 64-bit half is stored as two 32-bit words, low word first, which
// is the order the recorded packets are compared in.
void putQword(uint32_t address, uint64_t lo, uint64_t hi)
{
    uint32_t* w = vu1Word(address);
    w[0] = uint32_t(lo), w[1] = uint32_t(lo >> 32), w[2] = uint32_t(hi), w[3] = uint32_t(hi >> 32);
}

TEST_F(Vu1Test, KickSendsThePacketUpToEndOfPacketWrappingAtTheEnd)
{
    // The packet fills quadwords 1021 to 1023 and goes on at 0, so both the second tag's data and
    // the end of the packet are found only if the address wraps after 1023.
    putQword(1021, gifTag(1, false, 0, 1), 0xE); // two tags: the first without EOP
    putQword(1022, 7, 0x4C);
    putQword(1023, gifTag(1, true, 1, 2), 0x51); // REGLIST: two registers in one quadword
    putQword(0, 0xAA, 0xBB);
    putQword(1, 0xDEAD, 0xDEAD);                 // after the packet
    vu1Kick(1021);
    ASSERT_EQ(gifCalls().size(), 1u);
    EXPECT_EQ(gifCalls()[0].path, GIF_PATH1);
    EXPECT_EQ(gifCalls()[0].qwords, (std::vector<uint64_t>{gifTag(1, false, 0, 1), 0xE, 7, 0x4C,
                                                           gifTag(1, true, 1, 2), 0x51, 0xAA, 0xBB}));
    EXPECT_EQ(dmaFaultCount(), 0u);
}

TEST_F(Vu1Test, KickWithoutEndOfPacketIsReportedAndNothingSent)
{
    // Cleared memory is a run of empty tags that never end the packet.
    EXPECT_EQ(countReports([] { vu1Kick(0); }), 1);
    // End of packet is set here, so only the length is wrong: 2000 quadwords of data against a
    // memory of 1024.
    putQword(0, gifTag(2000, true, 0, 1), 0);
    EXPECT_EQ(countReports([] { vu1Kick(0); }), 1) << "data longer than the whole memory";
    EXPECT_TRUE(gifCalls().empty());
}

TEST_F(Vu1Test, StartRegisterRunsTheCurrentProgram)
{
    EXPECT_EQ(countReports([] { vu1Start(0x33); }), 1) << "nothing loaded yet";
    Vu1ProgramBlock block = vu1MakeProgramBlock(VU1_TEST_TRIANGLES);
    ASSERT_TRUE(vu1LoadMicrocode(0, &block.magic, 4));
    EXPECT_STREQ(vu1CurrentProgram(), VU1_TEST_TRIANGLES);
    // The program takes its vertex count from the first word of its input, and the count becomes
    // NLOOP, the tag's low 15 bits.
    vu1Word(0)[0] = 0; // no vertices: an empty packet
    vu1Start(0);
    ASSERT_EQ(gifCalls().size(), 1u);
    EXPECT_EQ(gifCalls()[0].qwords[0] & 0x7FFF, 0u);
}

TEST_F(Vu1Test, TestProgramWritesAPackedTriangleList)
{
    Vu1ProgramBlock block = vu1MakeProgramBlock(VU1_TEST_TRIANGLES);
    ASSERT_TRUE(vu1LoadMicrocode(0, &block.magic, 4));
    // The input is the count's quadword followed by a colour and a position quadword per vertex,
    // so two vertices fill top to top + 4 and the output starts at top + 5.
    const uint32_t top = 100;
    vu1Word(top)[0] = 2;
    uint32_t* c0 = vu1Word(top + 1);
    c0[0] = 1, c0[1] = 2, c0[2] = 3, c0[3] = 0x180; // only the low byte is used
    float* p0 = vu1Float(top + 2);
    p0[0] = 10.5f, p0[1] = 20.25f, p0[2] = 100.0f, p0[3] = 1;
    uint32_t* c1 = vu1Word(top + 3);
    c1[0] = 255, c1[1] = 0, c1[2] = 0, c1[3] = 128;
    float* p1 = vu1Float(top + 4);
    p1[0] = 2048.0f, p1[1] = -1.0f, p1[2] = -5.0f, p1[3] = 1;
    ASSERT_TRUE(vu1Run(0, top, 0));

    ASSERT_EQ(gifCalls().size(), 1u);
    const std::vector<uint64_t>& q = gifCalls()[0].qwords;
    // One tag and two quadwords for each of two vertices make 5 quadwords, or 10 doublewords.
    ASSERT_EQ(q.size(), 10u);
    // Primitive 3 is a triangle list and bit 3 turns on Gouraud shading.
    uint64_t prim = 3 | 1 << 3;
    // NLOOP 2, end of packet, PRIM enabled, the PRIM value, and two registers per vertex: colour,
    // then position.
    EXPECT_EQ(q[0], 2ull | 1ull << 15 | 1ull << 46 | prim << 47 | 2ull << 60);
    EXPECT_EQ(q[1], 0x51u);
    EXPECT_EQ(q[2], 1ull | 2ull << 32);
    EXPECT_EQ(q[3], 3ull | 0x80ull << 32);
    EXPECT_EQ(q[4], 168ull | 324ull << 32);          // 10.5 and 20.25 in 12.4
    EXPECT_EQ(q[5], 100u);
    EXPECT_EQ(q[6], 255u);
    // 2048 * 16 is 32768, and -1 * 16 is -16, or 0xFFF0 in 16 bits.
    EXPECT_EQ(q[8], 32768ull | 0xFFF0ull << 32);     // -1.0 keeps its low 16 bits
    EXPECT_EQ(q[9], 0u) << "negative depth clamps to 0";
    // The packet was built in VU memory after the input.
    EXPECT_EQ(vu1Word(top + 5)[0], uint32_t(q[0]));
}

} // namespace
