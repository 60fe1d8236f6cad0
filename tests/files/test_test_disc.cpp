// The test disc that the build makes: started the way the program starts,
// every packed file is found through "DIR.BIN" and reads back as the disc
// tree holds it, from the image and from the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FileTestSupport.h"
#include "bWare/inc/bStrings.h"
#include "tools/mkdisc/mkdisc.h"

namespace {

namespace fs = std::filesystem;
using filetest::FileSystemTest;

const char* kModules[] = {"SIO2MAN.IRX", "MTAPMAN.IRX", "PADMAN.IRX", "LIBSD.IRX", "SDRDRV.IRX", "MCMAN.IRX",
                          "MCSERV.IRX",  "DEV9.IRX",    "USBD.IRX",   "USBKB.IRX", "STREAM.IRX"};

// Files packed in the archive: every file the builder does not keep loose,
// as the disc tree beside the build holds it.
std::vector<std::pair<std::string, Bytes>> PackedFiles()
{
    DiscBuilder builder;
    AddTestDiscFiles(builder);
    std::vector<std::pair<std::string, Bytes>> files;
    fs::path root = fs::path(KREXPRO_TEST_DISC_DIR) / "KREXPRO";
    for (const DiscBuilder::File& file : builder.Files()) {
        if (file.loose)
            continue;
        std::ifstream in(root / file.path, std::ios::binary);
        EXPECT_TRUE(in.good()) << file.path;
        files.emplace_back(file.path, Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    return files;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = bToLower(c);
    return s;
}

class TestDiscTest : public FileSystemTest {
protected:
    void StartLikeTheProgram()
    {
        char* modules[11];
        for (int i = 0; i < 11; ++i)
            modules[i] = const_cast<char*>(kModules[i]);
        EXPECT_EQ(bRebootPS2("KREXPRO\\IRX\\", "IOPRP280.IMG", modules, 11), 0);
        bFileInit();
        if (bIsThereACDInTheDrive() && bFileExists("KREXPRO\\DATA.BIN"))
            bLoadDirectoryFile("KREXPRO\\DIR.BIN", "KREXPRO\\DATA.BIN");
    }

    void ExpectEveryPackedFile()
    {
        auto files = PackedFiles();
        ASSERT_FALSE(files.empty());
        for (const auto& [path, bytes] : files) {
            bFile* f = bOpen(Lower(path).c_str());
            ASSERT_NE(f, nullptr) << path;
            EXPECT_EQ(ReadAll(f), bytes) << path;
            bClose(f);
        }
    }
};

TEST_F(TestDiscTest, ImageFindsItsFilesThroughTheArchiveDirectory)
{
    char error[300];
    ASSERT_TRUE(cdvdInsertImage(KREXPRO_TEST_DISC, error, sizeof error)) << error;
    StartLikeTheProgram();
    ASSERT_EQ(bIsThereACDInTheDrive(), 1);
    // The archive's directory replaced the walked one.
    EXPECT_EQ(NumDirectoryEntries, static_cast<int>(PackedFiles().size()));
    ExpectEveryPackedFile();
}

TEST_F(TestDiscTest, FolderGivesTheSameFilesThroughTheHost)
{
    iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
    StartLikeTheProgram();
    ASSERT_EQ(bIsThereACDInTheDrive(), 0);
    EXPECT_EQ(NumDirectoryEntries, 0);
    ExpectEveryPackedFile();
}

} // namespace
