// Files of 2 GB and more, and why an open failed. A file's size and every
// position in it are signed 32-bit answers on the console: a larger file is
// refused as too large, never opened with a size that wrapped, and a file
// that does not open says why.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "FileTestSupport.h"

namespace {

using filetest::FileSystemTest;
using filetest::TempFolder;

class LargeFilesTest : public FileSystemTest {
protected:
    TempFolder folder;

    void SetUp() override
    {
        FileSystemTest::SetUp();
        iopSetHostDirectory(folder.path.c_str());
        bFileInit();
        ASSERT_EQ(bIsThereACDInTheDrive(), 0);
    }

    // A file of `size` bytes that takes no room: a hole but for a few bytes.
    void Sparse(const std::string& name, uint64_t size)
    {
        folder.Write(name, Bytes{1, 2, 3, 4});
        std::filesystem::resize_file(folder.path / name, size);
    }
};

constexpr uint64_t GB = 1ull << 30;

TEST_F(LargeFilesTest, SizesFromTwoGigabytesOnAreTooLargeNeverWrapped)
{
    struct Case {
        uint64_t size;
        bool opens;
    } cases[] = {
        {2 * GB - 1, true},   // the largest a signed word can tell
        {2 * GB, false},      // would be negative
        {3 * GB, false},
        {4 * GB, false},      // would wrap to 0
        {4 * GB + 100, false},  // would wrap to 100
        {5 * GB, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Sparse("KREXPRO/BIG.BIN", c.size);

        const int fd = sceOpen("host:KREXPRO\\BIG.BIN", SCE_RDONLY);
        ASSERT_GE(fd, 0);
        const int end = sceLseek(fd, 0, SCE_SEEK_END);
        if (c.opens)
            EXPECT_EQ(end, static_cast<int>(c.size));
        else
            EXPECT_EQ(end, IOP_EFBIG);
        sceClose(fd);

        bFile* file = bOpen("big.bin");
        if (c.opens) {
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(bFileSize(file), static_cast<int>(c.size));
            bClose(file);
            continue;
        }
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(bLastOpenError(), BOPEN_TOO_LARGE);
        EXPECT_EQ(bFileSize("big.bin"), -1);
        EXPECT_EQ(bFileExists("big.bin"), 0);
    }
}

TEST_F(LargeFilesTest, AFailedOpenSaysWhy)
{
    folder.Write("KREXPRO/SMALL.BIN", Bytes(10, 7));
    std::filesystem::create_directories(folder.path / "KREXPRO" / "FOLDER.BIN");
    Sparse("KREXPRO/HUGE.BIN", 3 * GB);
    const std::string tooLong(BFILE_MAX_NAME, 'a');
    struct Case {
        std::string name;
        bOpenError error;
        const char* text;
    } cases[] = {
        {"nothing.bin", BOPEN_NOT_FOUND, "it is not on the disc"},
        {"folder.bin", BOPEN_FOLDER, "a folder stands where the file should be"},
        {"huge.bin", BOPEN_TOO_LARGE, "it is 2 GB or larger, more than a file on the console can be"},
        {"..\\..\\etc\\passwd", BOPEN_BAD_NAME, "its name is too long or leads out of the disc's folder"},
        {tooLong, BOPEN_BAD_NAME, "its name is too long or leads out of the disc's folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A success in between shows the error is the last open's own.
        bClose(bOpen("small.bin"));
        EXPECT_EQ(bLastOpenError(), BOPEN_OK);
        EXPECT_EQ(bOpen(c.name.c_str()), nullptr);
        EXPECT_EQ(bLastOpenError(), c.error);
        EXPECT_STREQ(bOpenErrorText(bLastOpenError()), c.text);
    }
}

class LargeDiscFilesTest : public FileSystemTest {};

// On a disc a file's size is an unsigned word: one of 2 GB or more is in the
// directory, and opening it says it is too large rather than not there.
TEST_F(LargeDiscFilesTest, AFileOfTwoGigabytesOrMoreIsTooLarge)
{
    UseDisc({{"KREXPRO/SMALL.BIN", Bytes(10, 7)}});
    DirectoryEntry entries[] = {{bDirectoryKey("KREXPRO\\BIG.BIN"), 200, 0xC0000000u},
                                {bDirectoryKey("KREXPRO\\EDGE.BIN"), 200, 0x7FFFFFFFu}};
    bSetDirectoryTable(entries, 2, 1);
    EXPECT_EQ(bOpen("big.bin"), nullptr);
    EXPECT_EQ(bLastOpenError(), BOPEN_TOO_LARGE);
    bFile* edge = bOpen("edge.bin");
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(bFileSize(edge), 0x7FFFFFFF);
    bClose(edge);
    EXPECT_EQ(bOpen("small.bin"), nullptr);
    EXPECT_EQ(bLastOpenError(), BOPEN_NOT_FOUND);
}

} // namespace
