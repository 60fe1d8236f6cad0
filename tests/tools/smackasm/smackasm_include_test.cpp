// Shared parts of the scripts come in through includes: named relative to
// the including file, assembled in place, sharing labels and names with the
// whole image; a fault inside names the included file and its own line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/tools/smackasm/SmackAsmSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Assembles small script trees from memory to show how included files resolve their names, share
// labels and definitions, and report faults. Scripts builds a sound tree; the tests assemble it as
// it is, or replace or add files to bring in a fault. The last test goes to the real file system
// instead, with a path that does not exist.
SmackFiles Scripts()
{
    SmackFiles f;
    // Both files include the same definitions under different names: shared/defs.smk seen from ai,
    // and defs.smk seen from ai/shared.
    f.files["ai/smack5.smk"] = "; five skaters\n"
                               ".include \"shared/defs.smk\"\n"
                               "top:\n"
                               "    if haspuck, carrier\n"
                               "    .include \"shared/defend.smk\"\n"
                               "carrier:\n"
                               "    leaf\n"
                               "    weighted SHOOT SHOT_WEIGHT, PASS 40\n"
                               "    end\n";
    f.files["ai/shared/defs.smk"] = ".define SHOT_WEIGHT 60\n.define SLOT_Y -80\n";
    f.files["ai/shared/defend.smk"] = ".include \"defs.smk\"\n"  // again: the same values are fine
                                      "defend:\n"
                                      "    leaf\n"
                                      "    destmirror 0, SLOT_Y\n"
                                      "    ideas GUARDNET\n"
                                      "    jump top\n";
    return f;
}

TEST(SmackAsmInclude, IncludedPartsAssembleInPlaceAndShareLabelsAndNames)
{
    SmackAssembly a = Scripts().Assemble("ai/smack5.smk");
    ASSERT_TRUE(a.Ok()) << JoinErrors(a);
    // The if takes 4 bytes and the included part 1 + 3 + 2 + 3 = 9, which puts carrier at 13, or
    // 0x0D. The definitions take no room, and SLOT_Y, -80, is stored as 0xB0.
    EXPECT_EQ(a.image, (Bytes{0x08, 0x24, 0x0D, 0x00,  // if haspuck, carrier
                              0x0A,                    // defend: leaf
                              0x1B, 0x00, 0xB0,        // destmirror 0, SLOT_Y
                              0x15, 0x8E,              // ideas GUARDNET
                              0x07, 0x00, 0x00,        // jump top
                              0x0A,                    // carrier: ... (0x0D)
                              0x38, 0x18, 0x3C, 0x97, 0x28, 0x05}))
        << "carrier lies at 0x0D";
}

TEST(SmackAsmInclude, AFaultInsideAnIncludeNamesThatFileAndLine)
{
    SmackFiles f = Scripts();
    // This version no longer includes the definitions itself, so SLOT_Y must come from the file
    // that smack4 includes just before it.
    f.files["ai/shared/defend.smk"] = "defend:\n    leaf\n    destmirror 0, SLOT_Y\n    ideas GUARDNETS\n";
    f.files["ai/smack4.smk"] = ".include \"shared/defs.smk\"\n"
                               ".include \"shared/defend.smk\"\n"
                               "    jump nowhere\n"
                               ".include \"shared/missing.smk\"\n";
    SmackAssembly a = f.Assemble("ai/smack4.smk");
    ASSERT_EQ(a.errors.size(), 3u) << JoinErrors(a);
    EXPECT_EQ(a.errors[0], "ai/shared/defend.smk:4: unknown idea 'GUARDNETS'");
    EXPECT_EQ(a.errors[1], "ai/smack4.smk:4: cannot read 'ai/shared/missing.smk'");
    EXPECT_EQ(a.errors[2], "ai/smack4.smk:3: undefined label 'nowhere'");
}

TEST(SmackAsmInclude, ALabelDefinedInTwoFilesIsRefusedNamingTheFirst)
{
    SmackFiles f = Scripts();
    // top is defined here because the included part jumps to it; without it a second error would
    // appear.
    f.files["ai/smack3.smk"] = "defend:\n    end\n.include \"shared/defend.smk\"\ntop:\n    end\n";
    SmackAssembly a = f.Assemble("ai/smack3.smk");
    ASSERT_EQ(a.errors.size(), 1u) << JoinErrors(a);
    EXPECT_EQ(a.errors[0], "ai/shared/defend.smk:2: label 'defend' is already defined at ai/smack3.smk:1");
}

TEST(SmackAsmInclude, ASourceThatCannotBeReadIsRefused)
{
    SmackAssembly a = SmackAssembleFile("/nonexistent/krexpro/smack5.smk");
    ASSERT_EQ(a.errors.size(), 1u);
    EXPECT_EQ(a.errors[0], "/nonexistent/krexpro/smack5.smk:0: cannot read the file");
    EXPECT_TRUE(a.image.empty());
}

}  // namespace
