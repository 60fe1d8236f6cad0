// Files read from a disc: the directory walk, "DIR.BIN" with "DATA.BIN",
// reads at any position, retries and the fatal disc-error hook.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>
#include <vector>

#include "FileTestSupport.h"
#include "bWare/inc/bBytes.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"

namespace {

using filetest::DiscFiles;
using filetest::FileSystemTest;
using filetest::Pattern;

// 10000 bytes are four whole sectors and a tail of 1808, which lets the read tests reach every mix
// of part and whole sectors. Each file has its own seed, so one file's bytes cannot pass for
// another's.
const Bytes kPlayers = Pattern(10000, 1);
const Bytes kSmall = Pattern(100, 2);
const Bytes kReadme = Pattern(3000, 3);

DiscFiles StandardDisc()
{
    // README.TXT lies outside the data root folder, the other two inside it.
    return {{"KREXPRO/FE/PLAYERS.DB", kPlayers}, {"KREXPRO/SMALL.BIN", kSmall}, {"README.TXT", kReadme}};
}

uint32_t U32(const Bytes& b, size_t at)
{
    return bLoad32(b.data() + at);
}

// Overwrites one low-byte-first value in place. The disc format keeps a second, high-byte-first
// copy of a record's extent and size, which this leaves alone.
void SetU32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The offset in the image of the record named name (as the disc spells it)
// inside the folder at extent/size; 0 when absent.
size_t FindRecord(const Bytes& image, uint32_t extent, uint32_t size, const std::string& name)
{
    // Steps from record to record by the length in each one's first byte. Byte 32 holds the name's
    // length and the name follows it. An offset of 0 can stand for "absent" because a disc's first
    // sectors are reserved and hold no folder.
    size_t start = static_cast<size_t>(extent) * 2048;
    size_t end = start + size;
    for (size_t at = start; at < end;) {
        uint8_t length = image[at];
        if (length == 0) {
            // Records do not cross sectors, so a zero length means the rest of this one is
            // padding: from 5000 the walk goes on at 6144.
            at = (at / 2048 + 1) * 2048;
            continue;
        }
        if (image[at + 32] == name.size() && std::memcmp(&image[at + 33], name.data(), name.size()) == 0)
            return at;
        at += length;
    }
    return 0;
}

// The primary volume descriptor, in sector 16. The root folder's record starts at its byte 156, so
// its extent is read at kPvd + 158 and its size at kPvd + 166.
const size_t kPvd = 16 * 2048;

class DiscFilesTest : public FileSystemTest {
protected:
    int hookCalls = 0;
    int lastHookError = 0;
    // The disc-error hook is a plain function with no argument for the fixture, so SetUp leaves
    // the running test here for it to count in.
    static DiscFilesTest* current;

    void SetUp() override
    {
        FileSystemTest::SetUp();
        current = this;
    }

    static void CountingHook(int error)
    {
        ++current->hookCalls;
        current->lastHookError = error;
    }

    // Opens, reads whole and closes one file. The type check shows that the disc supplied it and
    // not a host folder, and the size must match before the bytes are compared.
    void ExpectFileReads(const char* name, const Bytes& expected)
    {
        bFile* f = bOpen(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->Type, BFILE_REALCD);
        ASSERT_EQ(f->Size, static_cast<int>(expected.size())) << name;
        EXPECT_EQ(ReadAll(f), expected) << name;
        bClose(f);
    }
};

DiscFilesTest* DiscFilesTest::current = nullptr;

TEST_F(DiscFilesTest, WalkFindsFilesByDiscPathAndByDataRootName)
{
    UseDisc(StandardDisc());
    ExpectFileReads("KREXPRO\\FE\\PLAYERS.DB", kPlayers);
    // The first open walked the whole disc, so the opens after it are answered from the table.
    EXPECT_EQ(EntireDirectoryLoaded, 1);
    ExpectFileReads("fe/players.db", kPlayers);
    ExpectFileReads("SMALL.BIN", kSmall);
    // Found at the top of the disc although the data root is set, while SMALL.BIN above is found
    // inside that root.
    ExpectFileReads("readme.txt", kReadme);
    EXPECT_EQ(bOpen("fe/missing.db"), nullptr);
    EXPECT_EQ(bFileExists("KREXPRO\\SMALL.BIN"), 1);
    EXPECT_EQ(bFileExists("nothing.bin"), 0);
    EXPECT_EQ(bFileSize("fe\\players.db"), 10000);
    EXPECT_EQ(bFileSize("nothing.bin"), -1);
    // The reads closed their handles, and the failed open and the queries for existence and size
    // must leave none behind.
    EXPECT_TRUE(bFileList.IsEmpty());
}

TEST_F(DiscFilesTest, FrameAddressIsTheFilesFirstSector)
{
    UseDisc(StandardDisc());
    unsigned int lsn = 0;
    unsigned int size = 0;
    ASSERT_TRUE(cdvdFindFile("\\KREXPRO\\FE\\PLAYERS.DB", &lsn, &size));
    bFile* f = bOpen("fe/players.db");
    ASSERT_NE(f, nullptr);
    // Frame addresses run 150 ahead of logical sector numbers: the two seconds, at 75 frames each,
    // that come before a CD's first data sector.
    EXPECT_EQ(bFileGetFrameAddress(f), static_cast<int>(lsn) + 150);
    EXPECT_EQ(bFileGetFrameAddress(nullptr), -1);
    bClose(f);
}

// Reads at positions on and off sector boundaries, into destinations on a
// 64-byte line and off it.
TEST_F(DiscFilesTest, ReadsAtAnyPositionDeliverTheFilesBytes)
{
    UseDisc(StandardDisc());
    bFile* f = bOpen("fe/players.db");
    ASSERT_NE(f, nullptr);
    // Reading 5000 bytes from 100 takes a head of 1948, one whole sector and a tail of 1004.
    // Reading 100 from 2000 has no whole sector, only 48 bytes and 52 across a boundary. Reading
    // 10 from 6134 stops right on the boundary at 6144, and 9999 is the file's last byte.
    struct Case {
        int position;
        int count;
    } cases[] = {{0, 10000}, {100, 5000}, {2048, 4096}, {0, 100}, {2000, 100}, {4196, 50}, {1, 9999},
                 {6134, 10},  {9999, 1},   {4096, 2048}, {50, 4096}};
    alignas(64) static unsigned char storage[128 + 12288];
    for (const Case& c : cases) {
        for (int misaligned = 0; misaligned < 2; ++misaligned) {
            // Aligned or not at the place in the buffer where the first whole
            // sector lands.
            int head = (2048 - c.position % 2048) % 2048;
            // For position 100 the head is 1948 bytes, 28 past a multiple of 64, so the
            // destination starts 64 + 36 = 100 into the storage and the whole sector lands at
            // 2048, on a line. The misaligned pass moves it one byte off. The leading 64 also keep
            // dest[-1] inside the storage.
            unsigned char* dest = storage + 64 + (64 - head % 64) % 64 + misaligned;
            std::memset(storage, 0xEE, sizeof storage);
            // The seek only joins the queue; the read after it works from the new position because
            // the two are carried out in order.
            bSeek(f, c.position, 0);
            EXPECT_EQ(bRead(f, dest, c.count), 1);
            SCOPED_TRACE(testing::Message() << "at " << c.position << ", " << c.count << " bytes, misaligned "
                                            << misaligned);
            EXPECT_EQ(std::memcmp(dest, &kPlayers[c.position], c.count), 0);
            EXPECT_EQ(f->Position, c.position + c.count);
            // Nothing around the destination is touched.
            EXPECT_EQ(dest[-1], 0xEE);
            EXPECT_EQ(dest[c.count], 0xEE);
        }
    }
    bClose(f);
}

// Where the pool puts a buffer must not change when its file arrives: a
// read into any destination is done after as many services of the file
// system as one into a destination on a 64-byte line.
TEST_F(DiscFilesTest, AReadTakesAsLongWhereverItsDestinationLies)
{
    UseDisc(StandardDisc());
    bFile* f = bOpen("fe/players.db");
    ASSERT_NE(f, nullptr);
    struct Case {
        int position;
        int count;
    } cases[] = {{0, 10000}, {100, 5000}, {2048, 4096}, {2000, 100}, {1, 9999}};
    alignas(64) static unsigned char storage[128 + 12288];
    for (const Case& c : cases) {
        // The first offset is 0, the aligned one, and its count becomes the measure for the
        // others.
        int aligned = -1;
        for (int offset : {0, 1, 16, 32, 48, 63}) {
            SCOPED_TRACE(testing::Message() << "at " << c.position << ", " << c.count << " bytes into +" << offset);
            unsigned char* dest = storage + 64 + offset;
            std::memset(storage, 0xEE, sizeof storage);
            bSeek(f, c.position, 0);
            // Carries out the seek first, so that its service is not counted as part of the read.
            Drain();
            bReadAsync(f, dest, c.count, nullptr, 0);
            int services = 0;
            while (f->NumPendingAsync != 0 && services < 100) {
                bServiceFileSystem();
                ++services;
            }
            ASSERT_EQ(f->NumPendingAsync, 0);
            EXPECT_EQ(std::memcmp(dest, &kPlayers[c.position], c.count), 0);
            if (aligned < 0)
                aligned = services;
            EXPECT_EQ(services, aligned);
        }
    }
    bClose(f);
}

TEST_F(DiscFilesTest, SeeksAreQueuedAndApplyTheirMode)
{
    UseDisc(StandardDisc());
    bFile* f = bOpen("fe/players.db");
    ASSERT_NE(f, nullptr);
    // Mode 0 sets the position, mode 2 adds to it, and mode 1 counts back from the end: 10000 - 10
    // = 9990. Any other mode, here 3, leaves the position at 500.
    struct Case {
        int start;
        int offset;
        int mode;
        int expect;
    } cases[] = {{0, 0, 1, 10000}, {0, 10, 1, 9990}, {500, 300, 0, 300}, {500, 300, 2, 800}, {500, -100, 2, 400},
                 {500, 7, 3, 500}};
    for (const Case& c : cases) {
        bSeek(f, c.start, 0);
        Drain();
        bSeek(f, c.offset, c.mode);
        EXPECT_EQ(f->Position, c.start) << "a seek waits in the queue";
        // Nothing else runs between the two position checks, so asking whether the file is done
        // also carries out the waiting seek.
        EXPECT_EQ(bIsAsyncDone(f), 1);
        EXPECT_EQ(f->Position, c.expect) << "mode " << c.mode << " offset " << c.offset;
    }
    bClose(f);
}

TEST_F(DiscFilesTest, ReadAtANegativePositionReadsNothing)
{
    UseDisc(StandardDisc());
    bFile* f = bOpen("fe/players.db");
    ASSERT_NE(f, nullptr);
    unsigned char buffer[16];
    std::memset(buffer, 0x5A, sizeof buffer);
    // Counting back from the end gives 9900, and the relative seek then asks for 9900 - 20000 =
    // -10100. The filler in the buffer must survive the read.
    bSeek(f, 100, 1);
    bSeek(f, -20000, 2);
    bRead(f, buffer, 16);
    for (unsigned char b : buffer)
        EXPECT_EQ(b, 0x5A);
    bClose(f);
}

TEST_F(DiscFilesTest, DirectoryFileListsTheArchivesFiles)
{
    // "DATA.BIN": three files, each starting on a sector.
    Bytes a = Pattern(100, 10);
    Bytes b = Pattern(3000, 11);
    Bytes c = Pattern(1, 12);
    // Four sectors: A in sector 0, B over sectors 1 and 2, C in sector 3, with zeros in the gaps.
    // The directory records below give the same sectors, and LOOSE.BIN is put on the disc without
    // a record.
    Bytes data(4 * 2048, 0);
    std::memcpy(&data[0], a.data(), a.size());
    std::memcpy(&data[2048], b.data(), b.size());
    std::memcpy(&data[3 * 2048], c.data(), c.size());
    Bytes dir;
    for (auto [name, sector, size] : {std::tuple{"A.BIN", 0u, 100u}, {"FE\\B.BIN", 1u, 3000u}, {"C.BIN", 3u, 1u}}) {
        PutU32(dir, bStringHash(name));
        PutU32(dir, sector);
        PutU32(dir, size);
    }
    ASSERT_EQ(dir.size(), 36u);
    UseDisc({{"KREXPRO/DIR.BIN", dir}, {"KREXPRO/DATA.BIN", data}, {"KREXPRO/LOOSE.BIN", kSmall}});

    bLoadDirectoryFile("KREXPRO\\DIR.BIN", "KREXPRO\\DATA.BIN");
    unsigned int lsn = 0;
    unsigned int size = 0;
    ASSERT_TRUE(cdvdFindFile("\\KREXPRO\\DATA.BIN", &lsn, &size));
    ASSERT_EQ(NumDirectoryEntries, 3);
    // The archive's first sector, plus 150 to make it a frame address, plus the record's own
    // offset of 0, 1 or 3.
    EXPECT_EQ(DirectoryTable[0].Fad, lsn + 150);
    EXPECT_EQ(DirectoryTable[1].Fad, lsn + 151);
    EXPECT_EQ(DirectoryTable[2].Fad, lsn + 153);
    EXPECT_EQ(EntireDirectoryLoaded, 1);

    ExpectFileReads("a.bin", a);
    ExpectFileReads("fe/b.bin", b);
    ExpectFileReads("C.BIN", c);
    // The table is the archive's whole directory now: loose files are gone.
    EXPECT_EQ(bOpen("KREXPRO\\LOOSE.BIN"), nullptr);
}

TEST_F(DiscFilesTest, MissingDirectoryFileLeavesTheTable)
{
    UseDisc(StandardDisc());
    // Also fills the table by walking the disc; without this there would be nothing for the failed
    // load to leave in place.
    ASSERT_EQ(bFileExists("KREXPRO\\SMALL.BIN"), 1);
    int before = NumDirectoryEntries;
    bLoadDirectoryFile("KREXPRO\\DIR.BIN", "KREXPRO\\DATA.BIN");
    EXPECT_EQ(NumDirectoryEntries, before);
    ExpectFileReads("small.bin", kSmall);
}

TEST_F(DiscFilesTest, MissingArchiveLeavesOffsetsFromTheDiscStart)
{
    Bytes dir;
    PutU32(dir, bStringHash("X.BIN"));
    PutU32(dir, 40);
    PutU32(dir, 7);
    // There is a directory but no DATA.BIN, so no start address to add: the record's 40 is kept as
    // it stands, without even the 150.
    UseDisc({{"KREXPRO/DIR.BIN", dir}});
    bLoadDirectoryFile("KREXPRO\\DIR.BIN", "KREXPRO\\DATA.BIN");
    ASSERT_EQ(NumDirectoryEntries, 1);
    EXPECT_EQ(DirectoryTable[0].Fad, 40u);
}

TEST_F(DiscFilesTest, NameMissingFromAPartlyLoadedDirectoryWalksTheDisc)
{
    UseDisc(StandardDisc());
    LoadDirectory(0, 0);  // the root folder's files only
    EXPECT_EQ(EntireDirectoryLoaded, 0);
    int fad = 0;
    int size = 0;
    EXPECT_EQ(bFindDirectoryEntry("README.TXT", &fad, &size), 1);
    // bFindDirectoryEntry looks only in the table. OpenCDFile, missing the same file there, walks
    // the whole disc because the table is marked as partial, and then finds it.
    EXPECT_EQ(bFindDirectoryEntry("KREXPRO\\SMALL.BIN", &fad, &size), 0);
    EXPECT_EQ(OpenCDFile(&fad, &size, "KREXPRO/SMALL.BIN"), 1);
    EXPECT_EQ(size, 100);
    EXPECT_EQ(EntireDirectoryLoaded, 1);
    ExpectFileReads("small.bin", kSmall);
}

TEST_F(DiscFilesTest, WalkFromAGivenFolderSector)
{
    Bytes image = filetest::MakeImage(StandardDisc());
    size_t krexpro = FindRecord(image, U32(image, kPvd + 158), U32(image, kPvd + 166), "KREXPRO");
    ASSERT_NE(krexpro, 0u);
    filetest::InsertImage(image);
    bFileInit();
    // Starts at the extent in KREXPRO's own record. Names are built from the starting folder, so
    // the file is entered as "SMALL.BIN" without the folder in front.
    LoadDirectory(0, static_cast<int>(U32(image, krexpro + 2)));
    int fad = 0;
    int size = 0;
    EXPECT_EQ(bFindDirectoryEntry("SMALL.BIN", &fad, &size), 1);
    EXPECT_EQ(size, 100);
    EXPECT_EQ(bFindDirectoryEntry("README.TXT", &fad, &size), 0);
}

TEST_F(DiscFilesTest, DamagedRecordsAreSkippedAndTheRestIsFound)
{
    // The two damaged files sit between two good ones: finding D shows that the walk goes on past
    // a bad record instead of stopping there.
    Bytes image = filetest::MakeImage(
        {{"KREXPRO/A.BIN", kSmall}, {"KREXPRO/B.BIN", kSmall}, {"KREXPRO/C.BIN", kSmall}, {"KREXPRO/D.BIN", kSmall}});
    uint32_t rootExtent = U32(image, kPvd + 158);
    size_t krexpro = FindRecord(image, rootExtent, U32(image, kPvd + 166), "KREXPRO");
    ASSERT_NE(krexpro, 0u);
    uint32_t folder = U32(image, krexpro + 2);
    uint32_t folderSize = U32(image, krexpro + 10);
    size_t b = FindRecord(image, folder, folderSize, "B.BIN;1");
    size_t c = FindRecord(image, folder, folderSize, "C.BIN;1");
    ASSERT_NE(b, 0u);
    ASSERT_NE(c, 0u);
    SetU32(image, b + 2, 0x00FFFFFF);  // extent far past the disc's end
    // As a signed number this size is -256, so a signed comparison with the disc's end would let
    // it pass.
    SetU32(image, c + 10, 0xFFFFFF00); // size far past the disc's end
    filetest::InsertImage(image);
    bFileInit();

    testing::internal::CaptureStderr();
    LoadDirectory(1, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("B.BIN;1 lies outside the disc"), std::string::npos) << err;
    EXPECT_NE(err.find("C.BIN;1 lies outside the disc"), std::string::npos) << err;
    int fad = 0;
    int size = 0;
    EXPECT_EQ(bFindDirectoryEntry("KREXPRO\\A.BIN", &fad, &size), 1);
    EXPECT_EQ(bFindDirectoryEntry("KREXPRO\\B.BIN", &fad, &size), 0);
    EXPECT_EQ(bFindDirectoryEntry("KREXPRO\\C.BIN", &fad, &size), 0);
    EXPECT_EQ(bFindDirectoryEntry("KREXPRO\\D.BIN", &fad, &size), 1);
}

TEST_F(DiscFilesTest, BadRecordLengthsEndTheirSector)
{
    Bytes image = filetest::MakeImage({{"KREXPRO/A.BIN", kSmall}, {"KREXPRO/B.BIN", kSmall}});
    uint32_t rootExtent = U32(image, kPvd + 158);
    size_t krexpro = FindRecord(image, rootExtent, U32(image, kPvd + 166), "KREXPRO");
    uint32_t folder = U32(image, krexpro + 2);
    uint32_t folderSize = U32(image, krexpro + 10);
    size_t b = FindRecord(image, folder, folderSize, "B.BIN;1");
    ASSERT_NE(b, 0u);
    // The fixed part of a record is 33 bytes, so a length of 20 cannot hold it. In the second case
    // 33 + 200 bytes are far more than a record made for the seven letters of "B.BIN;1" has.
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        const char* report;
    } cases[] = {{"record shorter than its fixed part", b, 20, "bad length"},
                 {"name longer than its record", b + 32, 200, "bad name length"}};
    for (const Case& c : cases) {
        Bytes damaged = image;
        damaged[c.at] = c.value;
        // Without the reset the entries of the case before would still be in the table and could
        // answer for this one.
        bFileSystemResetForTests();
        filetest::InsertImage(damaged);
        bFileInit();
        testing::internal::CaptureStderr();
        LoadDirectory(1, 0);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.report), std::string::npos) << c.what << ": " << err;
        int fad = 0;
        int size = 0;
        // A's record comes before the damage, so it is kept although the rest of the sector is
        // given up.
        EXPECT_EQ(bFindDirectoryEntry("KREXPRO\\A.BIN", &fad, &size), 1) << c.what;
        EXPECT_EQ(bFindDirectoryEntry("KREXPRO\\B.BIN", &fad, &size), 0) << c.what;
    }
}

// A folder record written from the format's table.
Bytes FolderRecord(const std::string& name, uint32_t extent, uint32_t size, bool folder)
{
    // The record's length is even: a pad byte follows an even-length name.
    Bytes r(33 + name.size() + (name.size() % 2 == 0 ? 1 : 0), 0);
    // "A.BIN;1" gives 33 + 7 = 40 bytes with no pad, "NOEXT.;1" gives 33 + 8 + 1 = 42.
    r[0] = static_cast<uint8_t>(r.size());
    // The extent and the size are each stored twice, low byte first and then high byte first: 0x12
    // becomes 12 00 00 00 00 00 00 12.
    SetU32(r, 2, extent);
    for (int i = 0; i < 4; ++i)
        r[6 + i] = static_cast<uint8_t>(extent >> (8 * (3 - i)));
    SetU32(r, 10, size);
    for (int i = 0; i < 4; ++i)
        r[14 + i] = static_cast<uint8_t>(size >> (8 * (3 - i)));
    // 2 is the flag bit that marks a folder; byte 28 is the low byte of the volume number, 1 for a
    // single disc.
    r[25] = folder ? 2 : 0;
    r[28] = 1;
    r[32] = static_cast<uint8_t>(name.size());
    for (size_t i = 0; i < name.size(); ++i)
        r[33 + i] = static_cast<uint8_t>(name[i]);
    return r;
}

TEST_F(DiscFilesTest, HandMadeFolderSectorWithARecordRunningOffItsSector)
{
    Bytes image = filetest::MakeImage({{"KREXPRO/A.BIN", kSmall}, {"KREXPRO/B.BIN", kReadme}});
    uint32_t rootExtent = U32(image, kPvd + 158);
    uint32_t rootSize = U32(image, kPvd + 166);
    size_t krexpro = FindRecord(image, rootExtent, rootSize, "KREXPRO");
    uint32_t folder = U32(image, krexpro + 2);
    uint32_t folderSize = U32(image, krexpro + 10);
    uint32_t a = U32(image, FindRecord(image, folder, folderSize, "A.BIN;1") + 2);
    uint32_t b = U32(image, FindRecord(image, folder, folderSize, "B.BIN;1") + 2);

    Bytes sector;
    // A folder opens with two records for itself and its parent, named by the single bytes 0 and
    // 1. The walk must neither list nor follow them.
    for (const Bytes& r : {FolderRecord(std::string(1, '\0'), folder, 2048, true),
                           FolderRecord(std::string(1, '\1'), rootExtent, rootSize, true),
                           FolderRecord("A.BIN;1", a, 100, false), FolderRecord("NOEXT.;1", a, 50, false)})
        sector.insert(sector.end(), r.begin(), r.end());
    // Fill the sector with good records, so that the walk reaches the last
    // one rather than a zero length byte.
    for (int i = 0; sector.size() < 2048 - 200; ++i) {
        Bytes r = FolderRecord("F" + std::to_string(100 + i) + ".BIN;1", a, 10, false);
        sector.insert(sector.end(), r.begin(), r.end());
    }
    const size_t lastAt = sector.size();
    Bytes last = FolderRecord("B.BIN;1", b, 3000, false);
    // 1866 + 255 = 2121 is past the sector's 2048 bytes, although the record's real 40 would have
    // fitted. Only the length byte is wrong.
    last[0] = 255;  // runs past the sector
    sector.insert(sector.end(), last.begin(), last.end());
    sector.resize(2048, 0);
    std::memcpy(&image[static_cast<size_t>(folder) * 2048], sector.data(), 2048);
    // Makes the folder's size cover exactly the sector written here.
    SetU32(image, krexpro + 10, 2048);
    filetest::InsertImage(image);
    bFileInit();

    testing::internal::CaptureStderr();
    LoadDirectory(1, 0);
    std::string err = testing::internal::GetCapturedStderr();
    std::string report = "record at byte " + std::to_string(lastAt) + " has a bad length (255)";
    EXPECT_NE(err.find(report), std::string::npos) << err;
    int fad = 0;
    int size = 0;
    ASSERT_EQ(bFindDirectoryEntry("KREXPRO\\A.BIN", &fad, &size), 1);
    EXPECT_EQ(fad, static_cast<int>(a + 150));
    EXPECT_EQ(size, 100);
    // A name without an extension drops the '.' with its version.
    EXPECT_EQ(bFindDirectoryEntry("KREXPRO\\NOEXT", &fad, &size), 1);
    EXPECT_EQ(size, 50);
    EXPECT_EQ(bFindDirectoryEntry("KREXPRO\\F100.BIN", &fad, &size), 1);
    // B's was the record with the bad length, so it is the one file lost.
    EXPECT_EQ(bFindDirectoryEntry("KREXPRO\\B.BIN", &fad, &size), 0);
}

// The walk names a file as the game does: the version (";" and whatever
// follows it) is cut, and with it the '.' that a name without an extension
// carries; a name without a version is kept whole. Cutting a fixed two
// characters instead would lose letters of such names.
TEST_F(DiscFilesTest, FileNamesLoseTheirVersionWhateverItsLength)
{
    Bytes image = filetest::MakeImage({{"KREXPRO/A.BIN", kSmall}});
    uint32_t rootExtent = U32(image, kPvd + 158);
    uint32_t rootSize = U32(image, kPvd + 166);
    size_t krexpro = FindRecord(image, rootExtent, rootSize, "KREXPRO");
    uint32_t folder = U32(image, krexpro + 2);
    uint32_t a = U32(image, FindRecord(image, folder, U32(image, krexpro + 10), "A.BIN;1") + 2);

    struct Case {
        const char* record;  // the name as the disc holds it
        const char* found;   // the name the game finds it by
        const char* lost;    // a name it must not be found by
        int size;
    };
    // All the records share A's extent, so the sizes 11 to 15 are what tells which record answered
    // a look-up. The lost names are what a wrong cut would leave: dropping two characters from
    // "NOVER.BIN" gives "NOVER.B", and from "LONG.BIN;12" it gives "LONG.BIN;".
    const Case cases[] = {
        {"A.BIN;1", "A.BIN", "A.BIN;1", 11},
        {"NOEXT.;1", "NOEXT", "NOEXT.", 12},
        {"NOVER.BIN", "NOVER.BIN", "NOVER.B", 13},
        {"LONG.BIN;12", "LONG.BIN", "LONG.BIN;", 14},
        {"X.;1", "X", "X.", 15},
    };
    Bytes sector;
    for (const Bytes& r : {FolderRecord(std::string(1, '\0'), folder, 2048, true),
                           FolderRecord(std::string(1, '\1'), rootExtent, rootSize, true)})
        sector.insert(sector.end(), r.begin(), r.end());
    for (const Case& c : cases) {
        Bytes r = FolderRecord(c.record, a, static_cast<uint32_t>(c.size), false);
        sector.insert(sector.end(), r.begin(), r.end());
    }
    sector.resize(2048, 0);
    std::memcpy(&image[static_cast<size_t>(folder) * 2048], sector.data(), 2048);
    SetU32(image, krexpro + 10, 2048);
    filetest::InsertImage(image);
    bFileInit();
    LoadDirectory(1, 0);

    for (const Case& c : cases) {
        int fad = 0;
        int size = 0;
        EXPECT_EQ(bFindDirectoryEntry((std::string("KREXPRO\\") + c.found).c_str(), &fad, &size), 1) << c.record;
        EXPECT_EQ(size, c.size) << c.record;
        EXPECT_EQ(bFindDirectoryEntry((std::string("KREXPRO\\") + c.lost).c_str(), &fad, &size), 0) << c.record;
    }
}

TEST_F(DiscFilesTest, FolderThatPointsBackIsWalkedOnce)
{
    Bytes image = filetest::MakeImage({{"KREXPRO/SUB/A.BIN", kSmall}, {"KREXPRO/B.BIN", kSmall}});
    uint32_t rootExtent = U32(image, kPvd + 158);
    uint32_t rootSize = U32(image, kPvd + 166);
    size_t krexpro = FindRecord(image, rootExtent, rootSize, "KREXPRO");
    uint32_t folder = U32(image, krexpro + 2);
    size_t sub = FindRecord(image, folder, U32(image, krexpro + 10), "SUB");
    ASSERT_NE(sub, 0u);
    // SUB now names the root folder: a loop.
    SetU32(image, sub + 2, rootExtent);
    // Following SUB now leads to the root, from there to KREXPRO and to SUB again.
    SetU32(image, sub + 10, rootSize);
    filetest::InsertImage(image);
    bFileInit();
    LoadDirectory(1, 0);
    int fad = 0;
    int size = 0;
    EXPECT_EQ(bFindDirectoryEntry("KREXPRO\\B.BIN", &fad, &size), 1);
    EXPECT_EQ(bFindDirectoryEntry("KREXPRO\\SUB\\A.BIN", &fad, &size), 0);
    // A walk that kept going round would enter B.BIN again and again under ever longer paths.
    EXPECT_LT(NumDirectoryEntries, 4);
}

TEST_F(DiscFilesTest, ReadFailuresAreRetriedAndTheFourthCallsTheHook)
{
    // Three failures are made good silently, and each one after that calls the hook once: 4 give 1
    // call, 5 give 2, 6 give 3. The cases at 100 go through a head and a tail as well, and the
    // count must come out the same.
    struct Case {
        int failures;
        int position;  // 100: a head, whole sectors and a tail; 0: whole sectors and a tail
        int misaligned;
        int expectHookCalls;
    } cases[] = {{3, 0, 0, 0}, {4, 0, 0, 1}, {5, 0, 0, 2}, {3, 100, 1, 0}, {4, 100, 1, 1}, {6, 100, 1, 3}};
    UseDisc(StandardDisc());
    bFatalCDErrorFunction = CountingHook;
    alignas(64) static unsigned char storage[8192 + 64];
    for (const Case& c : cases) {
        bFile* f = bOpen("fe/players.db");
        ASSERT_NE(f, nullptr);
        hookCalls = 0;
        lastHookError = 0;
        unsigned char* dest = storage + c.misaligned;
        std::memset(storage, 0, sizeof storage);
        bSeek(f, c.position, 0);
        // Set after the open, so that the failures fall on this read and not on any made while
        // finding the file.
        cdvdFailNextReads(c.failures, CDVD_ERR_READ);
        bRead(f, dest, 5000);
        SCOPED_TRACE(testing::Message() << c.failures << " failures at " << c.position);
        // The counting hook returns, and the read then has to go on until the data is right.
        EXPECT_EQ(std::memcmp(dest, &kPlayers[c.position], 5000), 0);
        EXPECT_EQ(hookCalls, c.expectHookCalls);
        if (c.expectHookCalls) {
            EXPECT_EQ(lastHookError, CDVD_ERR_READ);
        }
        bClose(f);
    }
}

bool ExitedWithFailure(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

TEST_F(DiscFilesTest, DefaultHookStopsTheProgramNamingTheErrorAndTheFile)
{
    // This style runs the statement in a newly started copy of the test program, so the disc is
    // inserted inside the statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Four failures are the fewest that reach the hook. The default one does not return but ends
    // the program, and the name in its message is spelled as it was given to bOpen.
    EXPECT_EXIT(
        {
            UseDisc(StandardDisc());
            bFile* f = bOpen("fe/players.db");
            unsigned char buffer[100];
            cdvdFailNextReads(4, CDVD_ERR_READ);
            bRead(f, buffer, 100);
        },
        ExitedWithFailure, "fatal disc error 48 \\(0x30\\) while reading fe/players.db");
}

} // namespace
