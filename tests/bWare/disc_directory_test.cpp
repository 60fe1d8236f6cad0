// The disc directory: "DIR.BIN" records, the look-up key and the choice
// between several copies of one file.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FileTestSupport.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"

namespace {

using filetest::FileSystemTest;

// A "DIR.BIN" record written from the format's table: key, sector offset
// inside the archive, size, each 32-bit little-endian.
void PutRecord(std::vector<unsigned char>& out, uint32_t key, uint32_t sector, uint32_t size)
{
    // Shifting fixes the byte order whatever the host's is: 0x12345678 goes out as 78 56 34 12.
    for (uint32_t v : {key, sector, size})
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Copies the bytes into a block from the program's own allocator. The tests hand the block to
// bInstallDirectoryFile and do not free it themselves.
void* InBlock(const std::vector<unsigned char>& bytes)
{
    void* block = bMalloc(static_cast<int>(bytes.size()), 0x10);
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

class DirectoryTest : public FileSystemTest {};

TEST_F(DirectoryTest, KeyFoldsCaseAndSlashes)
{
    EXPECT_EQ(bDirectoryKey("fe/players.db"), bStringHash("FE\\PLAYERS.DB"));
    EXPECT_EQ(bDirectoryKey("FE\\PLAYERS.DB"), bStringHash("FE\\PLAYERS.DB"));
    EXPECT_EQ(bDirectoryKey(""), 0xFFFFFFFFu);
    EXPECT_NE(bDirectoryKey("fe/players.db"), bDirectoryKey("fe/players.dc"));
}

TEST_F(DirectoryTest, RecordReadsLittleEndian)
{
    // The size bytes 00 01 02 00 read as 0x00020100; three different low bytes show up any swap.
    // Writing the entry back must give the same twelve bytes.
    const unsigned char record[12] = {0x78, 0x56, 0x34, 0x12, 0x10, 0, 0, 0, 0x00, 0x01, 0x02, 0};
    DirectoryEntry e = bReadDirectoryEntry(record);
    EXPECT_EQ(e.Hash, 0x12345678u);
    EXPECT_EQ(e.Fad, 16u);
    EXPECT_EQ(e.Size, 0x20100u);
    unsigned char back[12];
    bWriteDirectoryEntry(back, e);
    EXPECT_EQ(std::memcmp(back, record, 12), 0);
}

TEST_F(DirectoryTest, ThirtySixBytesGiveThreeEntriesRaisedByTheArchive)
{
    std::vector<unsigned char> dir;
    PutRecord(dir, bStringHash("A.BIN"), 0, 100);
    PutRecord(dir, bStringHash("B.BIN"), 1, 3000);
    PutRecord(dir, bStringHash("FE\\C.BIN"), 3, 1);
    ASSERT_EQ(dir.size(), 36u);

    // The records hold sectors counted from the archive's start, and installing adds the archive's
    // own address. B's 3000 bytes fill sectors 1 and 2, so C starts at 3 and its single byte still
    // lies inside the four-sector archive.
    const unsigned int archiveFad = 300 + DISC_FAD_OFFSET;
    EXPECT_EQ(bInstallDirectoryFile(InBlock(dir), 36, archiveFad, 4 * 2048, "DIR.BIN"), 3);
    ASSERT_EQ(NumDirectoryEntries, 3);
    EXPECT_EQ(DirectoryTable[0].Fad, archiveFad + 0);
    EXPECT_EQ(DirectoryTable[1].Fad, archiveFad + 1);
    EXPECT_EQ(DirectoryTable[2].Fad, archiveFad + 3);
    EXPECT_EQ(DirectoryTable[1].Size, 3000u);
    // The table now counts as the whole directory, so a name missing from it, such as "fe/d.bin"
    // below, is simply not found.
    EXPECT_EQ(EntireDirectoryLoaded, 1);

    int fad = 0;
    int size = 0;
    ASSERT_EQ(OpenCDFile(&fad, &size, "fe/c.bin"), 1);
    EXPECT_EQ(fad, static_cast<int>(archiveFad + 3));
    EXPECT_EQ(size, 1);
    EXPECT_EQ(OpenCDFile(&fad, &size, "fe/d.bin"), 0);
}

TEST_F(DirectoryTest, PartialRecordIsIgnoredAndReported)
{
    std::vector<unsigned char> dir;
    PutRecord(dir, 1, 0, 10);
    PutRecord(dir, 2, 1, 10);
    // Makes 25 bytes: two whole records of 12 and one byte over.
    dir.push_back(0xAB);
    testing::internal::CaptureStderr();
    EXPECT_EQ(bInstallDirectoryFile(InBlock(dir), static_cast<int>(dir.size()), 150, -1, "KREXPRO\\DIR.BIN"), 2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("damaged file KREXPRO\\DIR.BIN"), std::string::npos) << err;
    EXPECT_EQ(NumDirectoryEntries, 2);
}

TEST_F(DirectoryTest, EntriesOutsideTheArchiveAreDropped)
{
    // The archive is two sectors, 4096 bytes. Entry 2 would end at 2048 + 2049 = 4097, and entry 5
    // ends at exactly 4096. Entry 3's sector added to 1000 in 32 bits would wrap round to 984 and
    // look harmless, so the offset has to be checked before it is raised.
    std::vector<unsigned char> dir;
    PutRecord(dir, 1, 0, 2048);           // fills the first sector exactly
    PutRecord(dir, 2, 1, 2049);           // one byte past the archive's end
    PutRecord(dir, 3, 0xFFFFFFF0u, 1);    // sector offset far outside
    PutRecord(dir, 4, 0, 0x80000000u);    // larger than a handle can say
    PutRecord(dir, 5, 1, 2048);           // the last sector exactly
    testing::internal::CaptureStderr();
    EXPECT_EQ(bInstallDirectoryFile(InBlock(dir), static_cast<int>(dir.size()), 1000, 2 * 2048, "DIR.BIN"), 2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("3 of its 5 entries"), std::string::npos) << err;
    ASSERT_EQ(NumDirectoryEntries, 2);
    // The entries kept close up over the dropped ones: record 5 moves into slot 1, at 1000 + 1.
    EXPECT_EQ(DirectoryTable[0].Hash, 1u);
    EXPECT_EQ(DirectoryTable[1].Hash, 5u);
    EXPECT_EQ(DirectoryTable[1].Fad, 1001u);
}

// A directory that could find none of the disc's files is one damage, said
// once: to the caller that stops on it, or on the error stream.
TEST_F(DirectoryTest, ADirectoryThatFindsNoFileIsUnusable)
{
    // Sectors from 0x10000 up, against the eight-sector archive passed below.
    std::vector<unsigned char> outside;
    for (uint32_t i = 0; i < 4; ++i)
        PutRecord(outside, 100 + i, 0x10000 + i, 10);
    std::vector<unsigned char> oneName;
    for (uint32_t i = 0; i < 4; ++i)
        PutRecord(oneName, 77, i, 10);
    std::vector<unsigned char> copies;  // one file packed twice, and another
    PutRecord(copies, 77, 0, 10);
    PutRecord(copies, 77, 2, 10);
    PutRecord(copies, 78, 3, 10);
    std::vector<unsigned char> single;  // a disc of one file is a disc
    PutRecord(single, 77, 0, 10);
    struct Case {
        const char* what;
        std::vector<unsigned char> dir;
        int size;  // -1 for all of it
        const char* unusable;  // null: it can be used
    } cases[] = {
        {"no entry", {}, 0, "it holds no entry"},
        {"a partial entry only", outside, 11, "it holds no entry"},
        {"every entry outside the archive", outside, -1, "none of its 4 entries lies inside the archive"},
        {"every entry naming one file", oneName, -1, "all of its 4 entries name one file"},
        {"a file packed twice", copies, -1, nullptr},
        {"one entry", single, -1, nullptr},
    };
    // An unusable directory is installed twice: with a pointer for the reason, which must keep the
    // error stream quiet about it, and without one, when the same reason must be printed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int size = c.size < 0 ? static_cast<int>(c.dir.size()) : c.size;
        // Neither null nor a real reason, so a call that leaves the pointer unwritten fails in the
        // usable cases too.
        const char* unusable = "not set";
        testing::internal::CaptureStderr();
        // An empty directory still needs a block to hand over, so one byte is allocated while the
        // size passed stays 0. The partial case passes 11 bytes, one short of a record.
        bInstallDirectoryFile(InBlock(c.dir.empty() ? std::vector<unsigned char>(1) : c.dir), size, 150, 8 * 2048,
                              "DIR.BIN", &unusable);
        const std::string quiet = testing::internal::GetCapturedStderr();
        if (c.unusable == nullptr) {
            EXPECT_EQ(unusable, nullptr);
            continue;
        }
        ASSERT_NE(unusable, nullptr);
        EXPECT_STREQ(unusable, c.unusable);
        EXPECT_EQ(quiet.find("DIR.BIN"), std::string::npos) << "the caller says it: " << quiet;

        testing::internal::CaptureStderr();
        bInstallDirectoryFile(InBlock(c.dir.empty() ? std::vector<unsigned char>(1) : c.dir), size, 150, 8 * 2048,
                              "DIR.BIN");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string("damaged file DIR.BIN: ") + c.unusable), std::string::npos) << said;
    }
}

TEST_F(DirectoryTest, TheCopyNearestTheHeadIsRead)
{
    const unsigned int key = bDirectoryKey("SHARED.BIN");
    // Two copies of one key with another file between them, so the search has to go on past its
    // first match. The sizes 10 and 20 tell which copy was taken.
    DirectoryEntry entries[] = {{key, 1000, 10}, {bDirectoryKey("OTHER"), 4000, 1}, {key, 5000, 20}};
    bSetDirectoryTable(entries, 3, 1);

    // The copies at 1000 and 5000 are equally far from 3000. At 2999 the distances are 1999 and
    // 2001, so the first wins; at 3001 they are swapped and the second does.
    struct Case {
        int head;
        int expectFad;
    } cases[] = {{4000, 5000}, {0, 1000}, {2999, 1000}, {3000, 1000} /* a tie keeps the earlier */, {3001, 5000},
                 {9000, 5000}};
    for (const Case& c : cases) {
        CurrentFad = c.head;
        // Cleared for each case so that the check below sees the distance of this look-up alone.
        TotalDeltaFad = 0;
        int fad = 0;
        int size = 0;
        ASSERT_EQ(OpenCDFile(&fad, &size, "shared.bin"), 1);
        EXPECT_EQ(fad, c.expectFad) << "head at " << c.head;
        EXPECT_EQ(size, c.expectFad == 1000 ? 10 : 20);
        EXPECT_EQ(TotalDeltaFad, c.expectFad > c.head ? c.expectFad - c.head : c.head - c.expectFad);
    }
}

TEST_F(DirectoryTest, LookUpTakesAnySpellingOfThePath)
{
    DirectoryEntry entries[] = {{bStringHash("FE\\PLAYERS.DB"), 200, 64}};
    bSetDirectoryTable(entries, 1, 1);
    int fad = 0;
    int size = 0;
    for (const char* name : {"fe/players.db", "FE\\PLAYERS.DB", "Fe/Players.Db", "fe\\players.db"}) {
        EXPECT_EQ(OpenCDFile(&fad, &size, name), 1) << name;
        EXPECT_EQ(fad, 200);
    }
    EXPECT_EQ(OpenCDFile(&fad, &size, "fe/players.d"), 0);
}

TEST_F(DirectoryTest, LongNamesAreNotLookedUp)
{
    std::string name79(79, 'A');
    std::string name80(80, 'A');
    // Both names are in the table under their right keys, so the 80-letter one can only fail
    // because of its length.
    DirectoryEntry entries[] = {{bStringHash(name79.c_str()), 200, 1}, {bStringHash(name80.c_str()), 300, 1}};
    bSetDirectoryTable(entries, 2, 1);
    int fad = 0;
    int size = 0;
    EXPECT_EQ(OpenCDFile(&fad, &size, name79.c_str()), 1);
    EXPECT_EQ(OpenCDFile(&fad, &size, name80.c_str()), 0);
}

} // namespace
