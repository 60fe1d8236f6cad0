// Listings of an assembly (address, bytes, source) and of an image read
// back as source: what the disassembler writes assembles to the same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/tools/smackasm/SmackAsmSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string SourceOf(const std::vector<SmackListingLine>& lines)
{
    std::string s;
    for (const SmackListingLine& l : lines)
        s += l.text + "\n";
    return s;
}

// A script touching every instruction and condition, with lists, tables
// and jumps both ways.
const char kEverything[] = R"(
top:
    leaf
    if away, a
    ifnot chance -5, 40, a
    if percent 30, a
    if carrierpressure 8, a
    if puckholder LW, a
    if home, a
    if haspuck, a
    if zone 0, 31, 7, a
    if near -10, 90, 20, a
    if goaliepulled, a
    if position G, a
    if wraparound, a
    if matewaiting RD, a
    if mateactive C, a
    if matesuperactive LD, a
    if matedeactive RW, a
    if matedown LW, a
    if pressure 3, a
    if puckzone 12, 13, a
    if pucksubzone 9, a
    if lastreceiver NONE, a
    if attackingdown, a
    if attackingup, a
    ifnot never, a
    if skill 2, a
    if constraint 2, 4660, a
    if fighterblocking 0, a
    if fighterdodging 1, a
    if fightergrabbing 0, a
    if fighterpunching 1, a
    switchplay a, b, c
a:
    dest -50, 100
    destmirror 3, -4
    skip2 7
    skip3 255
    call sub
    attacktarget RW
    blockclock 15
    guardtargets LD, NONE
    passtarget C
    onetimertarget X
    nop
    nop1c
    switchpos a, b, c, a, b, c
b:
    ideas ATTACK, PASS, HEAVYPUNCH
    timedidea 30
    waitclock
    waitat
    random a, b
c:
    random a, e, c
e:
    random a, b, c, f
f:
    weighted SHOOT 60, PASS 40
    jump d
sub:
    return
d:
    switchpuckzone a, b, c, d, a, b, c, d, a, b, c, d, a, b, c, d, a, b, c, d, a, b, c, d, a, b, c, d, a, b, c, g
g:
    end
)";

TEST(SmackAsmListing, DisassemblyAssemblesBackToTheSameImage)
{
    SmackAssembly a = AssembleSmack(kEverything);
    ASSERT_TRUE(a.Ok()) << JoinErrors(a);
    std::vector<SmackListingLine> lines = SmackDisassemble(a.image.data(), a.image.size());
    std::string source = SourceOf(lines);
    // Everything is reached from the top: no byte is listed raw.
    EXPECT_EQ(source.find(".byte"), std::string::npos) << source;
    SmackAssembly again = AssembleSmack(source);
    ASSERT_TRUE(again.Ok()) << source << JoinErrors(again);
    EXPECT_EQ(again.image, a.image) << source;
    // Each listed line carries its own bytes, in order, with none missed.
    uint32_t next = 0;
    for (const SmackListingLine& l : lines) {
        EXPECT_EQ(l.address, next) << l.text;
        next += l.size;
    }
    EXPECT_EQ(next, a.image.size());
}

TEST(SmackAsmListing, DisassemblyOfBytesNoRunReachesOrThatTheAssemblerCannotWrite)
{
    struct Case {
        Bytes image;
        const char* source;
    };
    const Case cases[] = {
        // After an end nothing is reached.
        {{0x05, 0x15, 0x99}, "    end\n    .byte 0x15, 0x99\n"},
        // An unknown opcode stops the run.
        {{0x14, 0x04, 0x05}, "    nop\n    .byte 0x04, 0x05\n"},
        // An unknown condition reads nothing more and falls through.
        {{0x08, 0x02, 0x05}, "    .byte 0x08, 0x02\n    end\n"},
        // A jump outside the image, an idea past the last, a seventh idea,
        // a zone past 31, a position past NONE, an operand cut off.
        {{0x07, 0x09, 0x00}, "    .byte 0x07, 0x09, 0x00\n"},
        {{0x15, 0xA3}, "    .byte 0x15, 0xA3\n"},
        {{0x15, 0, 0, 0, 0, 0, 0, 0x80}, "    .byte 0x15, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80\n"},
        {{0x08, 0x25, 0xA0, 0x00, 0x00}, "    .byte 0x08, 0x25, 0xA0, 0x00, 0x00\n"},
        {{0x16, 0x08, 0x05}, "    .byte 0x16, 0x08, 0x05\n"},
        {{0x00, 0x01}, "    .byte 0x00, 0x01\n"},
        // A backward jump names its label; the loop is listed once.
        {{0x14, 0x07, 0x00, 0x00}, "L_0000:\n    nop\n    jump L_0000\n"},
        // A jump into the middle of an instruction: that one is listed raw
        // so that its label has a line.
        {{0x07, 0x02, 0x00}, "    .byte 0x07, 0x02\nL_0002:\n    .byte 0x00\n"},
        // A play switch's table ends where its first target begins.
        {{0x0D, 0x07, 0x00, 0x08, 0x00, 0x07, 0x00, 0x05, 0x13},
         "    switchplay L_0007, L_0008, L_0007\nL_0007:\n    end\nL_0008:\n    return\n"},
    };
    for (const Case& c : cases) {
        std::string source = SourceOf(SmackDisassemble(c.image.data(), c.image.size()));
        EXPECT_EQ(source, c.source);
        SmackAssembly again = AssembleSmack(source);
        ASSERT_TRUE(again.Ok()) << source << JoinErrors(again);
        EXPECT_EQ(again.image, c.image) << source;
    }
    EXPECT_TRUE(SmackDisassemble(nullptr, 0).empty());
}

TEST(SmackAsmListing, AnyImageReadsBackAsSourceOfTheSameBytes)
{
    // Mostly opcodes, condition codes and small operands, so that the
    // images hold real instructions, tables and lists among the noise.
    std::mt19937 random(29);
    for (int n = 0; n < 3000; ++n) {
        Bytes image(random() % 160);
        for (uint8_t& b : image) {
            const unsigned kind = random() % 8;
            b = static_cast<uint8_t>(kind < 3 ? random() % 0x3D : kind < 5 ? random() % 8 : random() % 256);
        }
        const std::string source = SourceOf(SmackDisassemble(image.data(), image.size()));
        SmackAssembly again = AssembleSmack(source);
        ASSERT_TRUE(again.Ok()) << source << JoinErrors(again);
        ASSERT_EQ(again.image, image) << source;
    }
}

TEST(SmackAsmListing, ListingShowsAddressBytesAndSourcePerFile)
{
    SmackFiles f;
    f.files["ai/main.smk"] = "; top of the tree\n"
                             "top:\n"
                             "    .include \"parts.smk\"\n"
                             "    switchpuckzone top, top, top, top, top, top, top, top, top, top, top, top, top, top, "
                             "top, top, top, top, top, top, top, top, top, top, top, top, top, top, top, top, top, top\n";
    f.files["ai/parts.smk"] = "    if haspuck, top\n"
                              "    ideas SKATE\n";
    SmackAssembly a = f.Assemble("ai/main.smk");
    ASSERT_TRUE(a.Ok()) << JoinErrors(a);
    const std::string want =
        "                              ; ai/main.smk\n"
        "0000                          ; top of the tree\n"
        "0000                          top:\n"
        "0000                              .include \"parts.smk\"\n"
        "                              ; ai/parts.smk\n"
        "0000  08 24 00 00                 if haspuck, top\n"
        "0004  15 99                       ideas SKATE\n"
        "                              ; ai/main.smk\n"
        "0006  20 00 00 00 00 00 00 00     switchpuckzone top, top, top, top, top, top, top, top, top, top, top, top, "
        "top, top, top, top, top, top, top, top, top, top, top, top, top, top, top, top, top, top, top, top\n"
        "000E  00 00 00 00 00 00 00 00\n"
        "0016  00 00 00 00 00 00 00 00\n"
        "001E  00 00 00 00 00 00 00 00\n"
        "0026  00 00 00 00 00 00 00 00\n"
        "002E  00 00 00 00 00 00 00 00\n"
        "0036  00 00 00 00 00 00 00 00\n"
        "003E  00 00 00 00 00 00 00 00\n"
        "0046  00\n";
    EXPECT_EQ(SmackListing(a.image, a.listing), want);
}

}  // namespace
