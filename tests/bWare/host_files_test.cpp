// Files through the I/O processor's "host:" device (no disc in the drive),
// writes of the debug console, and the I/O processor's reboot.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "bWare/inc/bEntryPoint.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"

namespace {

using filetest::FileSystemTest;
using filetest::Pattern;
using filetest::SystemFile;
using filetest::TempFolder;

// Runs the file system with no disc, so that opens, reads and module loads go to a temporary
// folder standing in for the host. The fixture fills the folder, makes it the host directory and
// only then initializes the file system. Tests then cover queued and chunked reads, name limits,
// the directory table, console writes and the reboot. The last two use the base fixture directly,
// one to reboot from a disc and one to run with neither source.
const Bytes kPlayers = Pattern(10000, 31);
const Bytes kSmall = Pattern(77, 32);

class HostFilesTest : public FileSystemTest {
protected:
    TempFolder folder;

    // The host directory must be set before bFileInit, so that initialization already finds it. A
    // failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        FileSystemTest::SetUp();
        folder.Write("KREXPRO/FE/PLAYERS.DB", kPlayers);
        folder.Write("KREXPRO/SMALL.BIN", kSmall);
        iopSetHostDirectory(folder.path.c_str());
        bFileInit();
        ASSERT_EQ(bIsThereACDInTheDrive(), 0);
    }

    // A file that cannot be opened gives an empty string.
    static std::string Slurp(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // The param is the address of an int counter. Only the number of calls is recorded; the tests
    // compare the bytes themselves.
    static void OnRead(bFile*, intptr_t param) { ++*reinterpret_cast<int*>(param); }
};

TEST_F(HostFilesTest, FilesOpenUnderTheDataRootAndReadWhole)
{
    EXPECT_STREQ(bGetIOPFileSystemPrefix(), "host:");
    // Lower case and a backslash still find KREXPRO/FE/PLAYERS.DB: the name is taken relative to
    // the data root.
    bFile* f = bOpen("fe\\players.db");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Type, BFILE_SONYTOOL);
    EXPECT_EQ(f->Size, 10000);
    // A host file has no place on a disc, and -1 says so.
    EXPECT_EQ(bFileGetFrameAddress(f), -1);
    EXPECT_EQ(ReadAll(f), kPlayers);
    EXPECT_EQ(f->Position, 10000);
    bClose(f);
    EXPECT_TRUE(bFileList.IsEmpty());

    EXPECT_EQ(bOpen("fe/missing.db"), nullptr);
    EXPECT_EQ(bFileSize("small.bin"), 77);
    EXPECT_EQ(bFileExists("SMALL.BIN"), 1);
    EXPECT_EQ(bFileExists("../outside.bin"), 0);
}

TEST_F(HostFilesTest, SeeksAndAsynchronousReadsGoInQueueOrder)
{
    bFile* a = bOpen("fe/players.db");
    bFile* b = bOpen("small.bin");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::vector<unsigned char> ra(500), rb(77), ra2(10);
    int calls = 0;
    bSeek(a, 9000, 0);
    bReadAsync(a, ra.data(), 500, OnRead, reinterpret_cast<intptr_t>(&calls));
    bReadAsync(b, rb.data(), 77, OnRead, reinterpret_cast<intptr_t>(&calls));
    // Mode 1 counts back from the end of the file: 10000 - 10 = 9990. Relative to the position
    // after the first read it would have been 9510, which the comparison below rules out.
    bSeek(a, 10, 1);
    bReadAsync(a, ra2.data(), 10, OnRead, reinterpret_cast<intptr_t>(&calls));
    EXPECT_EQ(calls, 0) << "host reads do not complete at once";
    Drain();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(std::memcmp(ra.data(), &kPlayers[9000], 500), 0);
    EXPECT_EQ(std::memcmp(rb.data(), kSmall.data(), 77), 0);
    EXPECT_EQ(std::memcmp(ra2.data(), &kPlayers[9990], 10), 0);
    bClose(a);
    bClose(b);
}

TEST_F(HostFilesTest, ChunkedReadOfAHostFile)
{
    bFile* f = bOpen("fe/players.db");
    std::vector<unsigned char> buffer(9000);
    int calls = 0;
    // Nine chunks of 1000 bytes run from offset 1000 to the end of the file, but the callback
    // comes once, for the whole read.
    bReadAsync(f, 1000, buffer.data(), 9000, 1000, 4, OnRead, reinterpret_cast<intptr_t>(&calls));
    Drain();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(std::memcmp(buffer.data(), &kPlayers[1000], 9000), 0);
    bClose(f);
}

TEST_F(HostFilesTest, NamesOfTwoHundredCharactersOrMoreAreRefused)
{
    // The extension takes 4 characters, so this name has BFILE_MAX_NAME - 1 in all and leaves room
    // for the terminator. The next one is a single character longer.
    std::string longest = std::string(BFILE_MAX_NAME - 1 - 4, 'n') + ".BIN";
    std::string tooLong = std::string(BFILE_MAX_NAME - 4, 'n') + ".BIN";
    folder.Write("KREXPRO/" + longest, kSmall);
    // The file is created as well, so that a refused open is due to the length and not to a
    // missing file.
    folder.Write("KREXPRO/" + tooLong, kSmall);
    bFile* f = bOpen(longest.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::string(f->Filename), longest);
    bClose(f);
    EXPECT_EQ(bOpen(tooLong.c_str()), nullptr);
}

TEST_F(HostFilesTest, DirectoryFileWithoutADiscComesThroughTheHost)
{
    Bytes dir;
    // Each entry is three 32-bit values, beginning with the hash and the sector. The last entry
    // has hash 102 and sector 4.
    for (uint32_t i = 0; i < 3; ++i) {
        PutU32(dir, 100 + i);
        PutU32(dir, i * 2);
        PutU32(dir, 10);
    }
    folder.Write("KREXPRO/DIR.BIN", dir);
    bLoadDirectoryFile("DIR.BIN", "DATA.BIN");
    // Fatal, because the checks below index the table.
    ASSERT_EQ(NumDirectoryEntries, 3);
    EXPECT_EQ(DirectoryTable[2].Fad, 4u) << "no archive start without a disc";
    EXPECT_EQ(DirectoryTable[2].Hash, 102u);

    bLoadDirectoryFile("NODIR.BIN", "DATA.BIN");
    EXPECT_EQ(NumDirectoryEntries, 3) << "a missing directory file changes nothing";
}

TEST_F(HostFilesTest, DebugConsoleWritesAndAppendsToTheHost)
{
    const char text1[] = "first";
    const char text2[] = "+more";
    // The platform type is a global that outlives the test, so it is put back at the end.
    const int savedType = bPSX2PlatformType;

    bWriteToFile("out.txt", const_cast<char*>(text1), 5);
    EXPECT_FALSE(std::filesystem::exists(folder.path / "out.txt")) << "a retail console writes nothing";

    bPSX2PlatformType = 2;
    bWriteToFile("out.txt", const_cast<char*>(text1), 5);
    bAppendToFile("out.txt", const_cast<char*>(text2), 5);
    // The name is used from the host folder itself, not from KREXPRO as with bOpen. The count of 5
    // leaves out the terminator, so the texts join directly.
    EXPECT_EQ(Slurp(folder.path / "out.txt"), "first+more");
    // A plain write replaces the contents instead of adding to them.
    bWriteToFile("out.txt", const_cast<char*>(text2), 5);
    EXPECT_EQ(Slurp(folder.path / "out.txt"), "+more");
    bPSX2PlatformType = savedType;
}

const char* kModuleNames[] = {"SIO2MAN.IRX", "PADMAN.IRX", "MCMAN.IRX"};

TEST_F(HostFilesTest, RebootLoadsTheModulesFromTheHostFolder)
{
    folder.Write("KREXPRO/IRX/IOPRP280.IMG", SystemFile("IOPRP280.IMG"));
    for (const char* m : kModuleNames)
        folder.Write(std::string("KREXPRO/IRX/") + m, SystemFile(m));
    // The function wants an array of char pointers that are not const, hence the casts.
    char* modules[3];
    for (int i = 0; i < 3; ++i)
        modules[i] = const_cast<char*>(kModuleNames[i]);
    EXPECT_EQ(bRebootPS2("KREXPRO\\IRX\\", "IOPRP280.IMG", modules, 3), 0);
    EXPECT_EQ(IOPHasBeenRebooted, 1);
    for (const char* m : kModuleNames)
        EXPECT_TRUE(iopIsModuleLoaded(m)) << m;
}

TEST_F(HostFilesTest, AModuleThatFailsDoesNotStopTheOthers)
{
    folder.Write("KREXPRO/IRX/IOPRP280.IMG", SystemFile("IOPRP280.IMG"));
    // PADMAN.IRX is left out on purpose. It is the middle of the three, so the test shows that
    // modules before and after a failure both load.
    folder.Write("KREXPRO/IRX/SIO2MAN.IRX", SystemFile("SIO2MAN.IRX"));
    folder.Write("KREXPRO/IRX/MCMAN.IRX", SystemFile("MCMAN.IRX"));
    char* modules[3];
    for (int i = 0; i < 3; ++i)
        modules[i] = const_cast<char*>(kModuleNames[i]);
    eeSetWarningsQuiet(true);
    // The failure is still reported through a nonzero result, though the remaining modules were
    // loaded.
    EXPECT_NE(bRebootPS2("KREXPRO\\IRX\\", "IOPRP280.IMG", modules, 3), 0);
    eeSetWarningsQuiet(false);
    EXPECT_TRUE(iopIsModuleLoaded("SIO2MAN.IRX"));
    EXPECT_FALSE(iopIsModuleLoaded("PADMAN.IRX"));
    EXPECT_TRUE(iopIsModuleLoaded("MCMAN.IRX"));
}

// Uses the base fixture, since HostFilesTest insists in its SetUp on an empty drive.
TEST_F(FileSystemTest, RebootFromTheDiscUsesTheDiscPrefix)
{
    UseDisc({{"KREXPRO/IRX/IOPRP280.IMG", SystemFile("IOPRP280.IMG")}, {"KREXPRO/IRX/PADMAN.IRX", SystemFile("PADMAN.IRX")}});
    EXPECT_STREQ(bGetIOPFileSystemPrefix(), "cdrom:\\");
    char* modules[1] = {const_cast<char*>("PADMAN.IRX")};
    EXPECT_EQ(bRebootPS2("KREXPRO\\IRX\\", "IOPRP280.IMG", modules, 1), 0);
    EXPECT_TRUE(iopIsModuleLoaded("PADMAN.IRX"));
    EXPECT_EQ(bIsThereACDInTheDrive(), 1);
}

TEST_F(FileSystemTest, NoDiscAndNoHostFolderOpensNothing)
{
    bFileInit();
    EXPECT_EQ(bIsThereACDInTheDrive(), 0);
    EXPECT_EQ(bOpen("fe/players.db"), nullptr);
    // Starts at a nonzero value to show that a failed load sets the size to 0.
    int size = 5;
    void* block = bGetFile("fe/players.db", &size, 0);
    EXPECT_EQ(size, 0);
    bFree(block);
}

} // namespace
