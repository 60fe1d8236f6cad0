// The test disc that the build makes: started the way the program starts,
// every packed file is found through "DIR.BIN" and reads back as the disc
// tree holds it, from the image and from the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/bWare/FileTestSupport.h"
#include "bWare/inc/bStrings.h"
#include "tools/mkdisc/mkdisc.h"

namespace {

namespace fs = std::filesystem;
using filetest::FileSystemTest;

const char* kModules[] = {"SIO2MAN.IRX", "MTAPMAN.IRX", "PADMAN.IRX", "LIBSD.IRX", "SDRDRV.IRX", "MCMAN.IRX",
                          "MCSERV.IRX",  "DEV9.IRX",    "USBD.IRX",   "USBKB.IRX", "STREAM.IRX"};

// The paths of the files packed in the archive: every file the builder
// does not keep loose.
std::vector<std::string> PackedPaths()
{
    DiscBuilder builder;
    AddTestDiscFiles(builder);
    std::vector<std::string> paths;
    for (const DiscBuilder::File& file : builder.Files())
        if (!file.loose)
            paths.push_back(file.path);
    return paths;
}

// A packed file as the disc tree beside the build holds it.
Bytes TreeFile(const std::string& path)
{
    std::ifstream in(fs::path(KREXPRO_TEST_DISC_DIR) / "KREXPRO" / path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

    // One file at a time: the disc is large, the memory pool is not.
    void ExpectEveryPackedFile(const std::vector<std::string>& paths)
    {
        ASSERT_FALSE(paths.empty());
        for (const std::string& path : paths) {
            bFile* f = bOpen(Lower(path).c_str());
            ASSERT_NE(f, nullptr) << path;
            EXPECT_TRUE(ReadAll(f) == TreeFile(path)) << path;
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
    const std::vector<std::string> paths = PackedPaths();
    EXPECT_EQ(NumDirectoryEntries, static_cast<int>(paths.size()));
    ExpectEveryPackedFile(paths);
}

TEST_F(TestDiscTest, FolderGivesTheSameFilesThroughTheHost)
{
    iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
    StartLikeTheProgram();
    ASSERT_EQ(bIsThereACDInTheDrive(), 0);
    EXPECT_EQ(NumDirectoryEntries, 0);
    ExpectEveryPackedFile(PackedPaths());
}

} // namespace
