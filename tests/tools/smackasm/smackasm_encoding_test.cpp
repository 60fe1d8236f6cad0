// Every instruction and condition of the script language, encoded as the
// interpreter reads it: opcodes, operand bytes, 16-bit little-endian offsets
// and lists ending on bit 7.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/tools/smackasm/SmackAsmSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Assembles short sources held in memory and compares the image byte for byte with bytes written
// out by hand. Plain instructions are compared directly. Statements with labels are written with
// zeroed offsets, which WithTarget fills in once the label's address is known. The last tests
// place several labels in one image and stretch an image to the largest size that 16-bit offsets
// allow.
struct Case {
    const char* source;
    Bytes bytes;
};

TEST(SmackAsmEncoding, InstructionsWithoutLabels)
{
    // Negative operands are stored in two's complement: -50 becomes 256 - 50 = 206, or 0xCE. In a
    // list of ideas the last one has bit 7 set, so SKATE alone is 0x19 + 0x80 = 0x99. In a
    // weighted list the mark goes on the last idea and not on the weight behind it: PASS 40 ends
    // the list as 0x97, 0x28. Instructions with a fixed operand count, such as guardtargets, carry
    // no mark.
    const Case cases[] = {
        {"dest -50, 100", {0x00, 0xCE, 0x64}},
        {"dest -128, 127", {0x00, 0x80, 0x7F}},
        {"skip2 7", {0x02, 0x07}},
        {"skip3 255", {0x03, 0xFF}},
        {"end", {0x05}},
        {"leaf", {0x0A}},
        {"waitat", {0x0B}},
        {"return", {0x13}},
        {"nop", {0x14}},
        {"ideas SKATE", {0x15, 0x99}},
        {"ideas ATTACK, PASS, HEAVYPUNCH", {0x15, 0x00, 0x17, 0xA2}},
        {"ideas GOALIELOGIC, 3, CALLFORLEADPASS, GUARDFARMULTI, STAYINRING, ENDBLOCK",
         {0x15, 0x0B, 0x03, 0x01, 0x12, 0x1C, 0x9F}},
        {"attacktarget RW", {0x16, 0x04}},
        {"blockclock 15", {0x17, 0x0F}},
        {"guardtargets LD, NONE", {0x18, 0x01, 0x07}},
        {"passtarget C", {0x19, 0x00}},
        {"onetimertarget 6", {0x1A, 0x06}},
        {"onetimertarget X", {0x1A, 0x06}},
        {"destmirror 3, -4", {0x1B, 0x03, 0xFC}},
        {"nop1c", {0x1C}},
        {"timedidea 0x1E", {0x1E, 0x1E}},
        {"waitclock", {0x1F}},
        {"weighted SHOOT 60, PASS 40", {0x38, 0x18, 0x3C, 0x97, 0x28}},
        {"weighted WAIT 0", {0x38, 0x9B, 0x00}},
        {".byte 0, 0x7f, 255", {0x00, 0x7F, 0xFF}},
        {"passtarget LW ; a comment, with a comma", {0x19, 0x03}},
        {"\tdest 1,2\t", {0x00, 0x01, 0x02}},
        {"leaf\r\n; sources written on another system end lines so\r\nend\r\n", {0x0A, 0x05}},
    };
    for (const Case& c : cases) {
        SmackAssembly a = AssembleSmack(c.source);
        ASSERT_TRUE(a.Ok()) << c.source << "\n" << JoinErrors(a);
        EXPECT_EQ(a.image, c.bytes) << c.source;
    }
}

TEST(SmackAsmEncoding, DefinedNamesStandForNumbersAnywhere)
{
    // The names are used as a byte, a signed byte, a zone and a weight, and SAME takes its value
    // from a name defined before it.
    SmackAssembly a = AssembleSmack(".define HOLD 12\n"
                                    ".define BACK -40\n"
                                    ".define SLOT 0x1F\n"
                                    ".define SAME HOLD\n"
                                    "blockclock HOLD\n"
                                    "dest 0, BACK\n"
                                    "if zone SLOT, 2, done\n"
                                    "weighted SHOOT SAME\n"
                                    "done:\n"
                                    "end\n");
    ASSERT_TRUE(a.Ok()) << JoinErrors(a);
    // The definitions add no bytes. The instructions before done take 2, 3, 6 and 3 bytes, so the
    // label lies at 14 and the if holds 0x0E, 0x00. BACK is stored as 256 - 40 = 0xD8, and zone 2
    // ends its list as 0x82.
    EXPECT_EQ(a.image, (Bytes{0x17, 0x0C, 0x00, 0x00, 0xD8, 0x08, 0x25, 0x1F, 0x82, 0x0E, 0x00, 0x38, 0x98, 0x0C, 0x05}));
}

// The label "there" sits right after the statement, on an end.
Bytes WithTarget(Bytes statement, std::vector<size_t> offsetsAt)
{
    // Each source begins with its statement, so the statement's length is also the label's
    // address. One byte is enough: the longest statement, switchpuckzone, takes 1 + 32 * 2 = 65
    // bytes, and the high byte stays 0.
    uint8_t there = static_cast<uint8_t>(statement.size());
    for (size_t at : offsetsAt) {
        statement[at] = there;
        statement[at + 1] = 0;
    }
    statement.push_back(0x05);
    return statement;
}

TEST(SmackAsmEncoding, JumpsAndTablesHoldOffsetsFromTheImageStart)
{
    std::string puckZones = "switchpuckzone there";
    Bytes puckZoneBytes{0x20};
    std::vector<size_t> puckZoneOffsets;
    for (int z = 0; z < 32; ++z) {
        if (z)
            puckZones += ", there";
        // The position has to be noted before the two placeholder bytes are added, which gives 1,
        // 3, 5 and so on up to 63.
        puckZoneOffsets.push_back(puckZoneBytes.size());
        puckZoneBytes.insert(puckZoneBytes.end(), {0, 0});
    }
    struct LabelCase {
        std::string source;
        Bytes bytes;
        std::vector<size_t> offsets;
    };
    // The last column tells where each two-byte offset starts within the statement. random has a
    // separate opcode for two, three and four labels, while switchplay keeps one opcode whatever
    // the length of its table, with no count stored.
    const LabelCase cases[] = {
        {"call there", {0x06, 0, 0}, {1}},
        {"jump there", {0x07, 0, 0}, {1}},
        {"switchplay there", {0x0D, 0, 0}, {1}},
        {"switchplay there, there, there", {0x0D, 0, 0, 0, 0, 0, 0}, {1, 3, 5}},
        {"switchpos there, there, there, there, there, there", {0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {1, 3, 5, 7, 9, 11}},
        {"random there, there", {0x10, 0, 0, 0, 0}, {1, 3}},
        {"random there, there, there", {0x11, 0, 0, 0, 0, 0, 0}, {1, 3, 5}},
        {"random there, there, there, there", {0x12, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 3, 5, 7}},
        {puckZones, puckZoneBytes, puckZoneOffsets},
    };
    for (const LabelCase& c : cases) {
        SmackAssembly a = AssembleSmack(c.source + "\nthere:\n    end\n");
        ASSERT_TRUE(a.Ok()) << c.source << "\n" << JoinErrors(a);
        EXPECT_EQ(a.image, WithTarget(c.bytes, c.offsets)) << c.source;
    }
}

TEST(SmackAsmEncoding, ConditionsUnderIfAndIfNot)
{
    // These bytes go between the if opcode and the jump offset. Zone lists end on bit 7, so zones
    // 12 and 13 become 0x0C, 0x8D, but pucksubzone takes a single plain byte. The 16-bit operand
    // of constraint is stored low byte first: 0x1234 becomes 0x34, 0x12.
    const Case cases[] = {
        {"away", {0x01}},
        {"chance -5, 40", {0x04, 0xFB, 0x28}},
        {"percent 30", {0x0F, 0x1E}},
        {"carrierpressure 8", {0x21, 0x08}},
        {"puckholder LW", {0x22, 0x03}},
        {"home", {0x23}},
        {"haspuck", {0x24}},
        {"zone 5", {0x25, 0x85}},
        {"zone 0, 31, 7", {0x25, 0x00, 0x1F, 0x87}},
        {"near -10, 90, 20", {0x26, 0xF6, 0x5A, 0x14}},
        {"goaliepulled", {0x27}},
        {"position G", {0x28, 0x05}},
        {"wraparound", {0x29}},
        {"matewaiting RD", {0x2A, 0x02}},
        {"mateactive C", {0x2B, 0x00}},
        {"matesuperactive LD", {0x2C, 0x01}},
        {"matedeactive RW", {0x2D, 0x04}},
        {"matedown LW", {0x2E, 0x03}},
        {"pressure 3", {0x2F, 0x03}},
        {"puckzone 12, 13", {0x30, 0x0C, 0x8D}},
        {"pucksubzone 9", {0x31, 0x09}},
        {"lastreceiver NONE", {0x32, 0x07}},
        {"attackingdown", {0x33}},
        {"attackingup", {0x34}},
        {"never", {0x35}},
        {"skill 2", {0x36, 0x02}},
        {"constraint 2, 0x1234", {0x37, 0x02, 0x34, 0x12}},
        {"constraint 0, 65535", {0x37, 0x00, 0xFF, 0xFF}},
        {"fighterblocking 0", {0x39, 0x00}},
        {"fighterdodging 1", {0x3A, 0x01}},
        {"fightergrabbing 0", {0x3B, 0x00}},
        {"fighterpunching 1", {0x3C, 0x01}},
    };
    for (const Case& c : cases) {
        // The two forms differ in the opcode alone. For example, "if home, there" gives 08 23 04
        // 00, followed by the end at address 4.
        for (uint8_t opcode : {uint8_t{0x08}, uint8_t{0x09}}) {
            std::string source = std::string(opcode == 0x08 ? "if " : "ifnot ") + c.source + ", there\nthere:\nend\n";
            SmackAssembly a = AssembleSmack(source);
            ASSERT_TRUE(a.Ok()) << source << JoinErrors(a);
            Bytes statement{opcode};
            statement.insert(statement.end(), c.bytes.begin(), c.bytes.end());
            // The jump offset follows the condition's operands, so its position depends on their
            // length and must be taken before the placeholder is added.
            size_t offsetAt = statement.size();
            statement.insert(statement.end(), {0, 0});
            EXPECT_EQ(a.image, WithTarget(statement, {offsetAt})) << source;
        }
    }
}

TEST(SmackAsmEncoding, LabelsResolveForwardAndBackwardAcrossTheImage)
{
    SmackAssembly a = AssembleSmack("start:\n"
                                    "    if haspuck, shoot\n"   // 0000: 08 24 xx xx
                                    "    jump start\n"         // 0004: 07 00 00
                                    "shoot:\n"
                                    "    call sub.1\n"          // 0007: 06 0B 00
                                    "    return\n"             // 000A
                                    "sub.1:\n"
                                    "_2nd:\n"
                                    "    leaf\n"               // 000B
                                    "    ideas SHOOT\n"        // 000C
                                    "    jump _2nd\n");        // 000E
    ASSERT_TRUE(a.Ok()) << JoinErrors(a);
    // shoot is used before it is defined and start after. sub.1 and _2nd name the same address,
    // 0x0B, so the call and the last jump hold the same offset.
    EXPECT_EQ(a.image, (Bytes{0x08, 0x24, 0x07, 0x00, 0x07, 0x00, 0x00, 0x06, 0x0B, 0x00, 0x13, 0x0A, 0x15, 0x98, 0x07,
                              0x0B, 0x00}));
}

TEST(SmackAsmEncoding, AnImageMayFillEverySixteenBitOffset)
{
    // 65535 bytes: the last one is an end the first jump reaches.
    std::string source = "jump last\n";
    // The count starts with the 3 bytes of the jump. 8191 full lines bring it to 65531, and three
    // single bytes then bring it to exactly 65534, where last must lie.
    size_t size = 3;
    while (size + 8 <= 65534) {
        source += ".byte 0, 0, 0, 0, 0, 0, 0, 0\n";
        size += 8;
    }
    while (size < 65534) {
        source += ".byte 0\n";
        ++size;
    }
    source += "last:\nend\n";
    SmackAssembly a = AssembleSmack(source);
    ASSERT_TRUE(a.Ok()) << JoinErrors(a);
    ASSERT_EQ(a.image.size(), 65535u);
    // 65534 is 0xFFFE, stored low byte first.
    EXPECT_EQ(a.image[1], 0xFE);
    EXPECT_EQ(a.image[2], 0xFF);
    EXPECT_EQ(a.image.back(), 0x05);
}

}  // namespace
