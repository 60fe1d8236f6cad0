// What the assembler refuses, each with a message naming the file and line
// of the fault; a refused source gives no usable image.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/smackasm/SmackAsmSupport.h"

namespace {

// Feeds faulty sources to the assembler and checks the place and wording of what it reports. The
// table pairs one-fault sources with the expected line and part of the message. The tests after it
// cover several faults in one run, an image that grows too large, and includes that lead back to a
// file still being read.
struct Refusal {
    const char* source;
    int line;             // of the fault
    const char* message;  // part of the message
};

TEST(SmackAsmRefusal, EachFaultNamesItsFileAndLine)
{
    // Apart from its one fault each source is sound. That is why many define the label they use
    // and put an end behind it: an undefined label, or one at the end of the image, would be a
    // fault of its own. Out-of-range messages quote the operand as written, so 0xFF and FAR appear
    // rather than 255 and 200.
    const Refusal cases[] = {
        // Unknown mnemonics and names.
        {"jmp there\nthere:\nend", 1, "unknown instruction 'jmp'"},
        {"end\nIDEAS SKATE", 2, "unknown instruction 'IDEAS'"},
        {"if hasball, there\nthere:\nend", 1, "unknown condition 'hasball'"},
        {"attacktarget QB", 1, "unknown name 'QB'"},
        {"passtarget c", 1, "unknown name 'c'"},
        {"ideas SKATE, SKATES", 1, "unknown idea 'SKATES'"},
        {"ideas actSKATE", 1, "unknown idea 'actSKATE'"},
        {"dest HERE, 0", 1, "unknown name 'HERE'"},
        {"dest 1x, 0", 1, "'1x' is not a number"},
        {".org 5", 1, "unknown instruction '.org'"},
        // Operand counts.
        {"dest 1", 1, "wrong operand count: dest takes 2"},
        {"end 1", 1, "wrong operand count: end takes 0"},
        {"dest 1 2", 1, "'1 2' is not one operand"},
        {"dest 1,, 2", 1, "an operand is missing"},
        {"ideas", 1, "wrong operand count: ideas takes 1 to 6"},
        {"ideas SKATE, WAIT, STOP, PASS, SHOOT, DUMP, CHECK", 1, "wrong operand count: ideas takes 1 to 6"},
        {"weighted SKATE 1, WAIT 1, STOP 1, PASS 1, SHOOT 1, DUMP 1, CHECK 1", 1, "takes 1 to 6"},
        {"weighted SKATE", 1, "'SKATE' is not an idea and its weight"},
        {"switchpos a, a, a, a, a\na:\nend", 1, "switchpos takes 6"},
        {"random a\na:\nend", 1, "random takes 2 to 4"},
        {"random a, a, a, a, a\na:\nend", 1, "random takes 2 to 4"},
        {"switchplay\nend", 1, "switchplay takes 1 or more labels, not 0"},
        {"switchpuckzone a, a, a\na:\nend", 1, "switchpuckzone takes 32"},
        {"if haspuck\nend", 1, "takes a condition, its operands and a label"},
        {"if chance 10, a\na:\nend", 1, "chance takes 2"},
        {"if home 1, a\na:\nend", 1, "home takes 0"},
        {"if zone, a\na:\nend", 1, "zone takes 1 or more zones, not 0"},
        {".byte", 1, ".byte needs at least one number"},
        {".define A", 1, ".define takes a name and a number"},
        {".include", 1, ".include takes one quoted file name"},
        {".include other.smk", 1, ".include takes one quoted file name"},
        // Numbers out of their byte's range.
        {"dest 128, 0", 1, "128 is out of range for a signed byte (-128 to 127)"},
        {"dest 0, -129", 1, "-129 is out of range"},
        {"destmirror 0xFF, 0", 1, "0xFF is out of range for a signed byte"},
        {"skip2 256", 1, "256 is out of range for a byte (0 to 255)"},
        {"blockclock -1", 1, "-1 is out of range for a byte"},
        {"timedidea 99999999999999999999", 1, "out of range"},
        {".byte 1, 256", 1, "256 is out of range"},
        {"if zone 32, a\na:\nend", 1, "32 is out of range for a zone (0 to 31)"},
        {"if puckzone -1, a\na:\nend", 1, "-1 is out of range for a zone"},
        {"attacktarget 8", 1, "8 is out of range for a position (0 to 7)"},
        {"ideas 35", 1, "35 is out of range for an idea (0 to 34)"},
        {"weighted SHOOT 256", 1, "256 is out of range for a weight"},
        {"if constraint 1, 65536, a\na:\nend", 1, "65536 is out of range for a 16-bit number"},
        {".define FAR 200\ndest FAR, 0", 2, "FAR is out of range for a signed byte"},
        // Labels.
        {"jump nowhere", 1, "undefined label 'nowhere'"},
        {"a:\nend\na:\nend", 3, "label 'a' is already defined at t.smk:1"},
        {"end\njump last\nlast:", 2, "label 'last' lies at the end of the image"},
        {"switchpos a, a, a, a, a, b\na:\nend\nb:\n", 1, "label 'b' lies at the end of the image"},
        {"a: end", 1, "a label stands alone on its line"},
        {"a-b:\nend", 1, "'a-b' is not a label name"},
        {"jump a+1\na:\nend", 1, "'a+1' is not a label name"},
        // Names.
        {".define 4ever 4", 1, "'4ever' is not a name to define"},
        {".define LW 3", 1, "'LW' is a position or idea name"},
        {".define SHOOT 3", 1, "'SHOOT' is a position or idea name"},
        {".define A 1\n.define A 2", 2, "'A' is already defined as 1"},
        {".include \"missing.smk\"", 1, "cannot read 'missing.smk'"},
    };
    for (const Refusal& c : cases) {
        SmackAssembly a = AssembleSmack(c.source);
        ASSERT_FALSE(a.Ok()) << c.source;
        std::string want = "t.smk:" + std::to_string(c.line) + ": ";
        // One fault must give one message, so a rejected operand may not bring a follow-up error
        // about the same line or about a label.
        ASSERT_EQ(a.errors.size(), 1u) << c.source << "\n" << JoinErrors(a);
        EXPECT_EQ(a.errors[0].rfind(want, 0), 0u) << c.source << "\n" << JoinErrors(a);
        EXPECT_NE(a.errors[0].find(c.message), std::string::npos) << c.source << "\n" << JoinErrors(a);
    }
}

TEST(SmackAsmRefusal, EveryBadLineIsReportedInOneRun)
{
    SmackAssembly a = AssembleSmack("ideas SKATE\n"
                                    "dest 500, 0\n"
                                    "leaf\n"
                                    "jump nowhere\n"
                                    "frobnicate\n");
    // The bad lines are 2, 4 and 5, and the good ones between them are no reason to stop.
    ASSERT_EQ(a.errors.size(), 3u) << JoinErrors(a);
    EXPECT_EQ(a.errors[0].rfind("t.smk:2: ", 0), 0u);
    EXPECT_EQ(a.errors[1].rfind("t.smk:5: ", 0), 0u);
    // Labels are resolved at the end, so their faults come last.
    EXPECT_EQ(a.errors[2].rfind("t.smk:4: ", 0), 0u);
}

TEST(SmackAsmRefusal, AnImagePastSixteenBitOffsetsIsRefusedOnce)
{
    std::string source;
    for (int i = 0; i < 8192; ++i)
        source += ".byte 0, 0, 0, 0, 0, 0, 0, 0\n";  // 65536 bytes
    // This line also lies past the limit and must not add a second error.
    source += "end\n";
    SmackAssembly a = AssembleSmack(source);
    ASSERT_EQ(a.errors.size(), 1u) << JoinErrors(a);
    EXPECT_EQ(a.errors[0].rfind("t.smk:8192: ", 0), 0u) << a.errors[0];
    EXPECT_NE(a.errors[0].find("65535"), std::string::npos) << a.errors[0];
}

TEST(SmackAsmRefusal, IncludeLoopsAreRefusedWhereTheyClose)
{
    SmackFiles f;
    f.files["ai/main.smk"] = "leaf\n.include \"parts/a.smk\"\nend\n";
    f.files["ai/parts/a.smk"] = "nop\n.include \"b.smk\"\n";
    f.files["ai/parts/b.smk"] = "\n\n.include \"../main.smk\"\n";
    SmackAssembly a = f.Assemble("ai/main.smk");
    ASSERT_EQ(a.errors.size(), 1u) << JoinErrors(a);
    EXPECT_EQ(a.errors[0].rfind("ai/parts/b.smk:3: include loop", 0), 0u) << a.errors[0];

    SmackFiles self;
    // The file map finds exact names only, so the assembler has to see ./s.smk as s.smk to report
    // a loop here rather than an unreadable file.
    self.files["s.smk"] = "end\n.include \"./s.smk\"\n";
    SmackAssembly b = self.Assemble("s.smk");
    ASSERT_EQ(b.errors.size(), 1u) << JoinErrors(b);
    EXPECT_EQ(b.errors[0].rfind("s.smk:2: include loop", 0), 0u) << b.errors[0];
}

}  // namespace
