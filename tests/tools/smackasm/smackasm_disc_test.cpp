// The test disc carries the three decision-script images, assembled from
// the sources kept beside the disc builder; a bad source refuses the disc.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/mkdisc/mkdisc.h"
#include "tools/smackasm/SmackAsm.h"

namespace {

namespace fs = std::filesystem;

// Compares the three scripts in the disc builder with a fresh assembly of their sources, then with
// the files of the disc already built. A second test shows that refusals recorded on a builder
// make Pack fail, even when it also holds a good file.
TEST(SmackAsmDisc, TheDiscCarriesEachScriptAsAssembled)
{
    fs::path sources = fs::path(KREXPRO_TEST_DATA_DIR) / ".." / ".." / ".." / "tools" / "mkdisc" / "ai";
    DiscBuilder disc;
    AddScriptFiles(disc);
    for (int skaters : {5, 4, 3}) {
        std::string name = "smack" + std::to_string(skaters);
        std::string onDisc = "AI/SMACK" + std::to_string(skaters) + ".BIN";
        SmackAssembly assembly = SmackAssembleFile((sources / (name + ".smk")).string());
        ASSERT_TRUE(assembly.Ok()) << name;
        ASSERT_FALSE(assembly.image.empty()) << name;
        // Stays null when the builder has no file of that name, which the assertion after the loop
        // catches before the pointer is used.
        const DiscBuilder::File* file = nullptr;
        for (const DiscBuilder::File& f : disc.Files())
            if (f.path == onDisc)
                file = &f;
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(file->data, assembly.image) << name;

        // And the built disc holds the same bytes.
        fs::path built = fs::path(KREXPRO_TEST_DISC_DIR) / "KREXPRO" / "AI" / (file->path.substr(3));
        // The first three characters, "AI/", were cut from the path because the folder is already
        // spelled out: AI/SMACK5.BIN is read from KREXPRO/AI/SMACK5.BIN.
        std::ifstream in(built, std::ios::binary);
        ASSERT_TRUE(in) << built;
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, assembly.image) << built;
    }
}

TEST(SmackAsmDisc, AWriterThatCannotMakeItsFileRefusesTheDisc)
{
    DiscBuilder disc;
    disc.Add("ai/a.bin", Bytes{1, 2, 3});
    disc.Refuse("ai/smack5.smk:3: unknown idea 'FLY'");
    disc.Refuse("ai/smack5.smk:9: undefined label 'x'");
    Bytes directory;
    Bytes archive;
    std::string error;
    EXPECT_FALSE(disc.Pack(&directory, &archive, &error));
    // Refusals come back in the order they were made, joined by a newline with none at the end.
    EXPECT_EQ(error, "ai/smack5.smk:3: unknown idea 'FLY'\nai/smack5.smk:9: undefined label 'x'");
}

}  // namespace
