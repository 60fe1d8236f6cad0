// The disc drive: which images it takes, the file search, and reads that
// complete asynchronously the way the console's drive does.
#include <cstdio>
#include <cstring>
#include <functional>

#include "bWare/inc/bBytes.h"
#include "tests/host/ee/FifoSupport.h"
#include "tests/host/iop/HostTestSupport.h"

namespace {

// Exercises the disc drive from both sides: the host calls that insert, eject and inspect an
// image, and the sceCd calls that search it and read from it. A typical test builds an ISO 9660
// image in memory, inserts it, looks up a file's first sector, starts a read and polls sceCdSync
// until it returns 0; only then do the buffer and sceCdGetError hold the outcome. The drive is
// state shared by these calls, so a disc or a pending read left by one step changes what the next
// one sees. Other tests damage chosen bytes of an image and check how it is refused or searched.
constexpr size_t kSector = 2048;
// ISO 9660 keeps sectors 0 to 15 for the system, so the primary volume descriptor starts at byte
// 16 * 2048 = 32768. The descriptor fields damaged below are given as offsets from here.
constexpr size_t kPvd = 16 * kSector;

Bytes SmallDisc() { return MakeImage({{"KREXPRO/A.BIN", Pattern(100, 1)}}); }

// ISO 9660 stores such numbers twice, little-endian first and big-endian after. This changes only
// the four little-endian bytes: 0x00FFFFFF is written as FF FF FF 00.
void PutLE32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

class CdvdTest : public HostTest {};

TEST_F(CdvdTest, DamagedImagesAreRefusedWithAReason)
{
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* reason;  // words the message must hold
    };
    // Each case breaks one thing in a good image. The identifier CD001 starts at descriptor byte 1
    // and the version is at 6. The block size is at 128, where the bytes 0, 2 read as 0x0200 =
    // 512. The root's directory record starts at 156, with its length at +0, its extent at +2
    // (158), its size at +10 (166) and its flags at +25.
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, "too small"},
        {"only the system area", [](Bytes& b) { b.resize(kPvd); }, "too small"},
        {"a partial sector at the end", [](Bytes& b) { b.resize(b.size() + 100); }, "2048-byte sectors"},
        {"no standard identifier", [](Bytes& b) { b[kPvd + 1] = 'X'; }, "primary volume descriptor"},
        {"not a primary descriptor", [](Bytes& b) { b[kPvd] = 2; }, "primary volume descriptor"},
        {"another descriptor version", [](Bytes& b) { b[kPvd + 6] = 2; }, "primary volume descriptor"},
        {"512-byte blocks", [](Bytes& b) { b[kPvd + 128] = 0; b[kPvd + 129] = 2; }, "block size"},
        {"root beyond the end", [](Bytes& b) { PutLE32(b, kPvd + 158, 0x00FFFFFF); }, "root directory"},
        {"root larger than the image", [](Bytes& b) { PutLE32(b, kPvd + 166, 0x7FFFFFFF); }, "root directory"},
        {"root of no bytes", [](Bytes& b) { PutLE32(b, kPvd + 166, 0); }, "root directory"},
        {"root not a folder", [](Bytes& b) { b[kPvd + 156 + 25] = 0; }, "root directory"},
        {"root record too short", [](Bytes& b) { b[kPvd + 156] = 20; }, "root directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new image for each case, since the damage is done in place and would otherwise add up.
        Bytes image = SmallDisc();
        c.damage(image);
        // Starts as an empty string, so a refusal that wrote no message fails the reason check
        // instead of searching indeterminate bytes.
        char error[256] = "";
        EXPECT_FALSE(cdvdInsertImageMemory(image.data(), static_cast<long>(image.size()), error, sizeof error));
        EXPECT_NE(std::strstr(error, c.reason), nullptr) << error;
        EXPECT_EQ(sceCdGetDiskType(), CDVD_TYPE_NODISC);
        EXPECT_FALSE(cdvdHasImage());
    }
}

TEST_F(CdvdTest, ARefusedImageLeavesTheDiscInTheDrive)
{
    InsertImage(SmallDisc());
    // Twenty sectors reach past the descriptor at sector 16, but all zeros carry no CD001
    // identifier.
    Bytes bad(20 * kSector, 0);
    char error[256];
    EXPECT_FALSE(cdvdInsertImageMemory(bad.data(), static_cast<long>(bad.size()), error, sizeof error));
    sceCdlFILE file;
    // The search has to be answered from the first disc's directory, which shows that the disc is
    // still usable and not merely reported as present.
    EXPECT_EQ(sceCdSearchFile(&file, "\\KREXPRO\\A.BIN;1"), 1);
    EXPECT_EQ(sceCdGetDiskType(), CDVD_TYPE_PS2_DVD);
}

TEST_F(CdvdTest, ImageFilesFromTheHost)
{
    ScratchFolder folder("cdvd_files");
    Bytes image = SmallDisc();
    folder.Write("disc.iso", image);
    // Ten sectors end before the descriptor's place at sector 16, so this file is whole sectors
    // but too small.
    folder.Write("damaged.iso", Bytes(image.begin(), image.begin() + 10 * kSector));

    char error[512] = "";
    ASSERT_TRUE(cdvdInsertImage((folder.path / "disc.iso").c_str(), error, sizeof error)) << error;
    unsigned lsn = 0;
    unsigned size = 0;
    ASSERT_TRUE(cdvdFindFile("KREXPRO/A.BIN", &lsn, &size));
    Bytes got(size);
    // The offset is in bytes, not sectors. The cast keeps the product in 64 bits even where size_t
    // has 32: sector 2097152 already lies at byte 2^32.
    ASSERT_TRUE(cdvdReadImageBytes(uint64_t(lsn) * kSector, got.data(), size));
    EXPECT_EQ(got, Pattern(100, 1));
    // A refused image leaves the present disc in place, so the drive must be emptied here for
    // cdvdHasImage to be false in the cases below.
    cdvdEjectImage();

    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {(folder.path / "missing.iso").string(), "No such file"},
        {folder.path.string(), "not a regular file"},
        {(folder.path / "damaged.iso").string(), "too small"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(cdvdInsertImage(c.path.c_str(), error, sizeof error));
        EXPECT_NE(std::strstr(error, c.path.c_str()), nullptr) << error;  // names the file
        EXPECT_NE(std::strstr(error, c.reason), nullptr) << error;
        EXPECT_FALSE(cdvdHasImage());
    }
}

TEST_F(CdvdTest, ADiscThatIsNotARegularFileIsRefusedWithoutWaiting)
{
    ScratchFolder folder("cdvd_kinds");
    folder.Write("disc.iso", SmallDisc());
    // Opening a FIFO for reading normally blocks until a writer appears, so an insert that opened
    // the path before looking at its kind could hang.
    const std::string fifo = (folder.path / "disc.fifo").string();
    ASSERT_TRUE(hosttest::MakeFifo(fifo));
    const std::string linkToFifo = (folder.path / "fifo.iso").string();
    // The link has an ordinary .iso name, so the kind has to be judged by what the link leads to,
    // not by the path.
    std::filesystem::create_symlink(fifo, linkToFifo);
    const std::string linkToDisc = (folder.path / "link.iso").string();
    std::filesystem::create_symlink(folder.path / "disc.iso", linkToDisc);

    struct Case {
        std::string path;
        bool taken;
    };
    const Case cases[] = {
        {fifo, false},
        {linkToFifo, false},
        {"/dev/null", false},  // a device
        {folder.path.string(), false},
        {linkToDisc, true},    // a link to an image is the image
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char error[512] = "";
        bool taken = false;
        // The insert runs inside the callback and leaves its result in taken and error, which are
        // checked after the helper returns.
        EXPECT_TRUE(hosttest::ReturnsWithoutWaitingOn(
            fifo, [&] { taken = cdvdInsertImage(c.path.c_str(), error, sizeof error); }));
        EXPECT_EQ(taken, c.taken) << error;
        EXPECT_EQ(cdvdHasImage(), c.taken);
        if (!c.taken) {
            EXPECT_NE(std::strstr(error, c.path.c_str()), nullptr) << error;
            EXPECT_NE(std::strstr(error, "not a regular file"), nullptr) << error;
        }
        // Empties the drive after every case, so that cdvdHasImage speaks for the current path
        // alone.
        cdvdEjectImage();
    }
}

TEST_F(CdvdTest, DiscTypeAndReadiness)
{
    EXPECT_EQ(sceCdGetDiskType(), CDVD_TYPE_NODISC);
    EXPECT_EQ(sceCdDiskReady(0), CDVD_NOT_READY);
    InsertImage(SmallDisc());
    EXPECT_EQ(sceCdGetDiskType(), CDVD_TYPE_PS2_DVD);
    EXPECT_EQ(sceCdDiskReady(0), CDVD_READY);
    Bytes buffer(kSector);
    // Sector 16 holds the volume descriptor, so it can be read on any image the drive accepts.
    ASSERT_EQ(sceCdRead(16, 1, buffer.data(), nullptr), 1);
    // A disc is in, but the pending read alone makes the drive not ready.
    EXPECT_EQ(sceCdDiskReady(0), CDVD_NOT_READY);
    // Finishes the read before the eject, which would otherwise abort it.
    sceCdSync(0);
    cdvdEjectImage();
    EXPECT_EQ(sceCdGetDiskType(), CDVD_TYPE_NODISC);
}

TEST_F(CdvdTest, SearchWalksFoldersInAnyCase)
{
    const Bytes dir = Pattern(36, 2);
    // 3000 bytes take two sectors, 2048 + 952, so the read further down has to cross a sector
    // boundary.
    const Bytes deep = Pattern(3000, 3);
    InsertImage(MakeImage({{"KREXPRO/DIR.BIN", dir},
                           {"KREXPRO/IRX/PADMAN.IRX", Pattern(64, 4)},
                           {"KREXPRO/FE/SUB/DEEP.DAT", deep},
                           {"README.TXT", Pattern(10, 5)},
                           {"NOEXT", Pattern(5, 6)}}));
    struct Case {
        const char* name;
        bool found;
        unsigned size;
    };
    // The leading separator, the version suffix and the letter case are optional, and both slashes
    // work. Each part of the path must still match whole: DIR.BI and DIR.BINX both miss DIR.BIN.
    const Case cases[] = {
        {"\\KREXPRO\\DIR.BIN;1", true, 36},
        {"\\krexpro\\dir.bin;1", true, 36},
        {"\\KREXPRO\\DIR.BIN", true, 36},
        {"KREXPRO\\DIR.BIN;1", true, 36},
        {"/KrexPro/Fe/Sub/Deep.Dat;1", true, 3000},
        {"\\README.TXT;1", true, 10},
        {"\\NOEXT;1", true, 5},
        {"\\KREXPRO", false, 0},            // a folder is not a file
        {"\\KREXPRO\\FE;1", false, 0},
        {"\\KREXPRO\\MISSING.BIN;1", false, 0},
        {"\\NOPE\\DIR.BIN;1", false, 0},
        {"\\KREXPRO\\DIR.BIN\\X;1", false, 0},  // a file is not a folder
        {"\\KREXPRO\\DIR.BI;1", false, 0},
        {"\\KREXPRO\\DIR.BINX;1", false, 0},
        {"", false, 0},
        {"\\", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sceCdlFILE file;
        std::memset(&file, 0, sizeof file);
        ASSERT_EQ(sceCdSearchFile(&file, c.name), c.found ? 1 : 0);
        if (c.found) {
            EXPECT_EQ(file.size, c.size);
        }
    }
    sceCdlFILE file;
    ASSERT_EQ(sceCdSearchFile(&file, "\\KREXPRO\\FE\\SUB\\DEEP.DAT;1"), 1);
    EXPECT_STREQ(file.name, "DEEP.DAT");
    Bytes got(2 * kSector);
    ASSERT_EQ(sceCdRead(file.lsn, 2, got.data(), nullptr), 1);
    sceCdSync(0);
    ASSERT_EQ(sceCdGetError(), CDVD_ERR_NONE);
    // Reads deliver whole sectors, so 4096 bytes arrive; only the file's own 3000 are compared.
    EXPECT_TRUE(std::equal(deep.begin(), deep.end(), got.begin()));
    EXPECT_EQ(sceCdSearchFile(nullptr, "\\README.TXT;1"), 0);
    cdvdEjectImage();
    EXPECT_EQ(sceCdSearchFile(&file, "\\README.TXT;1"), 0);
}

TEST_F(CdvdTest, SearchFindsEntriesInEveryDirectorySector)
{
    // Enough names that the folder's records run over several sectors.
    std::vector<std::pair<std::string, Bytes>> files;
    // Each file has its own size and its own pattern, so a search that returned a neighbouring
    // entry would show up in both checks.
    for (int i = 0; i < 150; ++i)
        files.push_back({"KREXPRO/MANY/FILE" + std::to_string(i) + ".DAT", Pattern(10 + i, 100 + i)});
    InsertImage(MakeImage(files));
    for (int i : {0, 63, 64, 149}) {
        SCOPED_TRACE(i);
        sceCdlFILE file;
        ASSERT_EQ(sceCdSearchFile(&file, ("\\KREXPRO\\MANY\\FILE" + std::to_string(i) + ".DAT;1").c_str()), 1);
        EXPECT_EQ(file.size, 10u + i);
        // The largest file has 10 + 149 = 159 bytes, so one sector is room enough for any of them;
        // the buffer is cut to the file's size before the comparison.
        Bytes got(kSector);
        ASSERT_TRUE(cdvdReadImageBytes(uint64_t(file.lsn) * kSector, got.data(), file.size));
        got.resize(file.size);
        EXPECT_EQ(got, Pattern(10 + i, 100 + i));
    }
}

// Where the record of a name lies in the image: the folder is one of the
// root's, the name as recorded with its version.
size_t RecordOffset(const Bytes& image, const std::string& folder, const std::string& name)
{
    auto le32 = [&](size_t at) {
        return bLoad32(image.data() + at);
    };
    // Takes the offset of a folder's directory record, follows its extent (+2) and size (+10) to
    // the folder's contents and walks the records there. Returns the offset of the record with the
    // wanted name. The same walk serves the root and the folder below it.
    auto find = [&](size_t extentAt, const std::string& wanted) -> size_t {
        size_t start = size_t(le32(extentAt + 2)) * kSector;
        size_t size = le32(extentAt + 10);
        for (size_t p = start; p < start + size;) {
            unsigned length = image[p];
            // A record never crosses a sector boundary, so a length of 0 marks the unused rest of
            // a sector. The walk goes on at the next one: from byte 2030, (0 + 1) * 2048 = 2048.
            // Without this step p would never advance.
            if (length == 0) {
                p = (p / kSector + 1) * kSector;
                continue;
            }
            // Byte 32 of a record holds the length of the name, which starts at byte 33.
            if (std::string(reinterpret_cast<const char*>(&image[p + 33]), image[p + 32]) == wanted)
                return p;
            p += length;
        }
        // 0 can stand for "not found" because byte 0 lies in the system area, where no directory
        // record can be.
        return 0;
    };
    // The root's own record is embedded in the volume descriptor at byte 156, so the walk can
    // start from it like from any other folder record.
    size_t folderRecord = find(kPvd + 156, folder);
    EXPECT_NE(folderRecord, 0u) << folder;
    // With the folder missing, a second walk from offset 0 would take system-area bytes for a
    // record, so it is left out.
    size_t record = folderRecord ? find(folderRecord, name) : 0;
    EXPECT_NE(record, 0u) << name;
    return record;
}

TEST_F(CdvdTest, ADamagedRecordIsSkippedAndTheFolderSearchedOn)
{
    // Names numbered so that the folder's order is theirs; the folder runs
    // over four sectors, so FILE100 lies in a later sector than FILE001.
    std::vector<std::pair<std::string, Bytes>> files;
    char name[32];
    for (int i = 0; i < 150; ++i) {
        // Three digits make the names equally long and their text order the numeric one. Each
        // record then takes 33 + 13 = 46 bytes for a name such as FILE001.DAT;1, so at most 44 fit
        // in a sector and FILE100 cannot be in the first.
        std::snprintf(name, sizeof name, "MANY/FILE%03d.DAT", i);
        files.push_back({name, Pattern(10 + i, 200 + i)});
    }
    const Bytes good = MakeImage(files);
    // Measured once in the undamaged image; each case damages a copy with the same layout, so the
    // offset holds for all of them.
    const size_t damaged = RecordOffset(good, "MANY", "FILE001.DAT;1");
    ASSERT_LT(damaged % kSector + 2 * 46, kSector);  // FILE002 shares FILE001's sector
    ASSERT_NE(damaged, 0u);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* wanted;    // found all the same, with its own size
        unsigned wantedSize;
        const char* lost;      // the damaged record's own name, no longer found
    };
    // The expected sizes follow from 10 + i: 12 bytes for FILE002, 110 for FILE100. A name length
    // of 250 cannot fit a 46-byte record, but the record's own length is intact, so the search can
    // step over it to FILE002. With a length of 20, below the 33 fixed bytes, there is no reliable
    // step, so the wanted file is one from a later sector.
    const Case cases[] = {
        {"a name longer than its record", [&](Bytes& b) { b[damaged + 32] = 250; }, "FILE002.DAT", 12,
         "FILE001.DAT"},
        {"a record shorter than its fixed part: the rest of its sector goes with it",
         [&](Bytes& b) { b[damaged] = 20; }, "FILE100.DAT", 110, "FILE001.DAT"},
        {"the wanted name with an extent outside the image, before the real record",
         [&](Bytes& b) {
             // The name starts at byte 33 and its seventh character is the last digit. The folder
             // now has two FILE002 entries, and the search must pass the first, whose extent is
             // impossible, and return the real one with 12 bytes.
             b[damaged + 33 + 6] = '2';  // FILE001 -> FILE002
             PutLE32(b, damaged + 2, 0x00FFFFFF);
         },
         "FILE002.DAT", 12, "FILE001.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes image = good;
        c.damage(image);
        InsertImage(image);
        // Capturing spans all three searches below. Each passes the damaged record, so a warning
        // given per search would appear more than once.
        testing::internal::CaptureStderr();
        sceCdlFILE file;
        ASSERT_EQ(sceCdSearchFile(&file, (std::string("\\MANY\\") + c.wanted + ";1").c_str()), 1);
        EXPECT_EQ(file.size, c.wantedSize);
        EXPECT_EQ(sceCdSearchFile(&file, (std::string("\\MANY\\") + c.lost + ";1").c_str()), 0);
        EXPECT_EQ(sceCdSearchFile(&file, "\\MANY\\FILE149.DAT;1"), 1);
        std::string warnings = testing::internal::GetCapturedStderr();
        // Said once, with the offset of the record, however often the folder
        // is searched.
        const std::string said = "damaged directory record at byte " + std::to_string(damaged);
        size_t first = warnings.find(said);
        EXPECT_NE(first, std::string::npos) << warnings;
        // Looks for a second copy beyond the first. If there was none at all, first + 1 wraps to 0
        // and this check passes, leaving the failure to the one above.
        EXPECT_EQ(warnings.find(said, first + 1), std::string::npos) << warnings;
        cdvdEjectImage();
    }
}

TEST_F(CdvdTest, AReadIsBusyAtTheFirstPollAndLandsAtTheNext)
{
    const Bytes data = Pattern(5 * kSector, 7);
    InsertImage(MakeImage({{"KREXPRO/A.BIN", data}}));
    unsigned lsn = 0;
    ASSERT_TRUE(cdvdFindFile("\\KREXPRO\\A.BIN;1", &lsn, nullptr));

    Bytes buffer(2 * kSector, 0xEE);
    const Bytes untouched = buffer;
    // A return of 1 means only that the read was taken. It covers the file's second and third
    // sectors; the data must not be in the buffer yet.
    ASSERT_EQ(sceCdRead(lsn + 1, 2, buffer.data(), nullptr), 1);
    EXPECT_EQ(buffer, untouched);
    Bytes other(kSector);
    EXPECT_EQ(sceCdRead(lsn, 1, other.data(), nullptr), 0) << "a busy drive takes no command";
    // Mode 1 polls without waiting. The first poll answers 1, busy, and the second completes the
    // read and answers 0, so a caller sees the drive busy at least once.
    EXPECT_EQ(sceCdSync(1), 1);
    EXPECT_EQ(buffer, untouched);
    EXPECT_EQ(sceCdSync(1), 0);
    EXPECT_EQ(sceCdGetError(), CDVD_ERR_NONE);
    // The read began at lsn + 1, hence the comparison starts one sector into the file.
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), data.begin() + kSector));
    EXPECT_EQ(sceCdSync(1), 0);  // idle from then on

    // Waiting completes at once.
    ASSERT_EQ(sceCdRead(lsn + 4, 1, other.data(), nullptr), 1);
    // Mode 0 finishes the pending read within the call, so no busy poll comes first.
    EXPECT_EQ(sceCdSync(0), 0);
    EXPECT_TRUE(std::equal(other.begin(), other.end(), data.begin() + 4 * kSector));
    EXPECT_EQ(sceCdSync(1), 0);
}

TEST_F(CdvdTest, ChainedReadsFillEveryTagAtCompletion)
{
    const Bytes data = Pattern(6 * kSector, 8);
    InsertImage(MakeImage({{"KREXPRO/A.BIN", data}}));
    unsigned lsn = 0;
    ASSERT_TRUE(cdvdFindFile("\\KREXPRO\\A.BIN;1", &lsn, nullptr));

    Bytes head(kSector, 0xEE);
    Bytes middle(3 * kSector, 0xEE);
    Bytes tail(kSector, 0xEE);
    // Each tag gives a first sector, a sector count and a buffer; a first sector of 0xFFFFFFFF
    // ends the chain. The file's fifth sector, lsn + 4, is skipped on purpose, so the tags must be
    // placed by their own sector numbers and not read as one run.
    sceCdRChain chain[] = {{lsn, 1, head.data()},
                           {lsn + 1, 3, middle.data()},
                           {lsn + 5, 1, tail.data()},
                           {0xFFFFFFFFu, 0xFFFFFFFFu, nullptr}};
    ASSERT_EQ(sceCdReadChain(chain, nullptr), 1);
    EXPECT_EQ(sceCdSync(1), 1);
    // Not even the first tag's data may land before the whole chain completes.
    EXPECT_EQ(head, Bytes(kSector, 0xEE));
    EXPECT_EQ(sceCdSync(1), 0);
    EXPECT_EQ(sceCdGetError(), CDVD_ERR_NONE);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), data.begin()));
    EXPECT_TRUE(std::equal(middle.begin(), middle.end(), data.begin() + kSector));
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), data.begin() + 5 * kSector));
}

TEST_F(CdvdTest, BadRequestsAreNotTaken)
{
    InsertImage(SmallDisc());
    Bytes buffer(kSector);
    EXPECT_EQ(sceCdRead(16, 1, nullptr, nullptr), 0);
    EXPECT_EQ(sceCdRead(16, 0, buffer.data(), nullptr), 0);
    EXPECT_EQ(sceCdReadChain(nullptr, nullptr), 0);
    // An end tag with nothing before it asks for no data and is refused like a count of 0.
    sceCdRChain empty[] = {{0xFFFFFFFFu, 0, nullptr}};
    EXPECT_EQ(sceCdReadChain(empty, nullptr), 0);
    // One tag without a buffer is enough to refuse the chain at the call, before any read starts.
    sceCdRChain noBuffer[] = {{16, 1, nullptr}, {0xFFFFFFFFu, 0, nullptr}};
    EXPECT_EQ(sceCdReadChain(noBuffer, nullptr), 0);
    // A chain whose end tag is not within the drive's limit.
    std::vector<sceCdRChain> endless(CDVD_MAX_CHAIN_TAGS + 1, sceCdRChain{16, 1, buffer.data()});
    endless.push_back({0xFFFFFFFFu, 0, nullptr});
    EXPECT_EQ(sceCdReadChain(endless.data(), nullptr), 0);
    EXPECT_EQ(sceCdSync(1), 0) << "nothing was started";
    // The longest chain the drive takes is still taken.
    std::vector<sceCdRChain> longest(CDVD_MAX_CHAIN_TAGS, sceCdRChain{16, 1, buffer.data()});
    longest.push_back({0xFFFFFFFFu, 0, nullptr});
    EXPECT_EQ(sceCdReadChain(longest.data(), nullptr), 1);
    sceCdSync(0);
    EXPECT_EQ(sceCdGetError(), CDVD_ERR_NONE);
}

TEST_F(CdvdTest, InjectedFailuresEndReadsWithoutData)
{
    const Bytes data = Pattern(2 * kSector, 9);
    InsertImage(MakeImage({{"KREXPRO/A.BIN", data}}));
    unsigned lsn = 0;
    ASSERT_TRUE(cdvdFindFile("\\KREXPRO\\A.BIN;1", &lsn, nullptr));
    // Arms two failures: the single read uses up the first, the chain the second, and the third
    // read then succeeds.
    cdvdFailNextReads(2, 0x31);

    Bytes buffer(kSector, 0xEE);
    // The failing read is still taken and still busy for one poll; the error shows only at
    // completion.
    ASSERT_EQ(sceCdRead(lsn, 1, buffer.data(), nullptr), 1);
    EXPECT_EQ(sceCdSync(1), 1);
    EXPECT_EQ(sceCdSync(1), 0);
    EXPECT_EQ(sceCdGetError(), 0x31);
    EXPECT_EQ(buffer, Bytes(kSector, 0xEE));

    // A chain counts as one read.
    Bytes second(kSector, 0xEE);
    sceCdRChain chain[] = {{lsn, 1, buffer.data()}, {lsn + 1, 1, second.data()}, {0xFFFFFFFFu, 0, nullptr}};
    ASSERT_EQ(sceCdReadChain(chain, nullptr), 1);
    sceCdSync(0);
    EXPECT_EQ(sceCdGetError(), 0x31);
    EXPECT_EQ(buffer, Bytes(kSector, 0xEE));
    // The second tag must stay unfilled as well, since the failure covers the chain and not just
    // its first tag.
    EXPECT_EQ(second, Bytes(kSector, 0xEE));

    ASSERT_EQ(sceCdRead(lsn, 1, buffer.data(), nullptr), 1);
    sceCdSync(0);
    EXPECT_EQ(sceCdGetError(), CDVD_ERR_NONE);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), data.begin()));

    // An injected error of 0 would look like success; the drive reports a read error instead.
    cdvdFailNextReads(1, 0);
    ASSERT_EQ(sceCdRead(lsn, 1, buffer.data(), nullptr), 1);
    sceCdSync(0);
    EXPECT_EQ(sceCdGetError(), CDVD_ERR_READ);
}

TEST_F(CdvdTest, ReadsPastTheEndFailWithoutData)
{
    Bytes image = SmallDisc();
    const unsigned sectors = static_cast<unsigned>(image.size() / kSector);
    InsertImage(image);
    struct Case {
        const char* what;
        unsigned lbn;
        unsigned count;
        bool ok;
    };
    // The wrapping case has 1 + 0xFFFFFFFF = 0 in 32 bits, so a range check that adds the two in
    // 32 bits would let it through. The far case ends at 0xFFFFFFF8 without wrapping and tests a
    // large start by itself.
    const Case cases[] = {
        {"the last sector", sectors - 1, 1, true},
        {"one sector over", sectors - 1, 2, false},
        {"just past the end", sectors, 1, false},
        {"far past the end", 0xFFFFFFF0u, 8, false},
        {"a count that wraps", 1, 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer is smaller than the larger counts ask for: a read that
        // fails must not have written anything.
        Bytes buffer(2 * kSector, 0xEE);
        // The range is not judged at the call: every case is taken with 1 and goes through the
        // usual busy poll, and the result is reported at completion.
        ASSERT_EQ(sceCdRead(c.lbn, c.count, buffer.data(), nullptr), 1);
        EXPECT_EQ(sceCdSync(1), 1);
        EXPECT_EQ(sceCdSync(1), 0);
        if (c.ok) {
            EXPECT_EQ(sceCdGetError(), CDVD_ERR_NONE);
            EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + kSector, image.end() - kSector));
        } else {
            EXPECT_EQ(sceCdGetError(), CDVD_ERR_READ);
            EXPECT_EQ(buffer, Bytes(2 * kSector, 0xEE));
        }
    }
    // In a chain, one bad tag fails the whole read.
    Bytes good(kSector, 0xEE);
    Bytes bad(kSector, 0xEE);
    // The good tag comes first, so its buffer stays untouched only if no tag is copied before all
    // of them are known to be in range.
    sceCdRChain chain[] = {{16, 1, good.data()}, {sectors, 1, bad.data()}, {0xFFFFFFFFu, 0, nullptr}};
    ASSERT_EQ(sceCdReadChain(chain, nullptr), 1);
    sceCdSync(0);
    EXPECT_EQ(sceCdGetError(), CDVD_ERR_READ);
    EXPECT_EQ(good, Bytes(kSector, 0xEE));
}

TEST_F(CdvdTest, WithoutADiscReadsFailAndEjectingAbortsARead)
{
    Bytes buffer(kSector, 0xEE);
    // An empty drive takes the command too; the missing disc is reported through sceCdGetError
    // after completion.
    ASSERT_EQ(sceCdRead(16, 1, buffer.data(), nullptr), 1);
    sceCdSync(0);
    EXPECT_EQ(sceCdGetError(), CDVD_ERR_NO_DISC);

    InsertImage(SmallDisc());
    ASSERT_EQ(sceCdRead(16, 1, buffer.data(), nullptr), 1);
    cdvdEjectImage();
    // The first poll after a read normally answers 1. Here it answers 0 at once, because the eject
    // has already ended the read.
    EXPECT_EQ(sceCdSync(1), 0);
    EXPECT_EQ(sceCdGetError(), CDVD_ERR_ABORT);
    EXPECT_EQ(buffer, Bytes(kSector, 0xEE));
}

// Each half of the byte is one decimal digit: 0x34 gives 3 * 10 + 4 = 34.
int Bcd(unsigned char v) { return (v >> 4) * 10 + (v & 15); }

TEST_F(CdvdTest, ClockDatesAreBcdFromTheStartOf2004)
{
    struct Case {
        double seconds;
        int year, month, day, hour, minute, second;
    };
    // Years count from 2000. January's 31 days and 28 of February make 59, so day 59 is 29
    // February and day 60 is 1 March. 3723 s = 3600 + 2 * 60 + 3 is 01:02:03, and 45296 s = 12 *
    // 3600 + 34 * 60 + 56 is 12:34:56. Fractions are dropped, and a negative time gives the start
    // of 2004.
    const Case cases[] = {
        {0, 4, 1, 1, 0, 0, 0},
        {59.9, 4, 1, 1, 0, 0, 59},
        {59 * 86400.0, 4, 2, 29, 0, 0, 0},          // 2004 is a leap year
        {60 * 86400.0 + 3723, 4, 3, 1, 1, 2, 3},
        {366 * 86400.0 + 45296, 5, 1, 1, 12, 34, 56},
        {-5, 4, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        sceCdCLOCK clock;
        // Fills the struct with 0xFF so that a field left unwritten is noticed: Bcd(0xFF) = 165
        // matches no expected value.
        std::memset(&clock, 0xFF, sizeof clock);
        cdvdClockFromSeconds(c.seconds, &clock);
        EXPECT_EQ(clock.stat, 0);
        EXPECT_EQ(Bcd(clock.year), c.year);
        EXPECT_EQ(Bcd(clock.month), c.month);
        EXPECT_EQ(Bcd(clock.day), c.day);
        EXPECT_EQ(Bcd(clock.hour), c.hour);
        EXPECT_EQ(Bcd(clock.minute), c.minute);
        EXPECT_EQ(Bcd(clock.second), c.second);
    }
    sceCdCLOCK clock;
    cdvdClockFromSeconds(45296, &clock);
    EXPECT_EQ(clock.hour, 0x12);  // digits, not binary
    EXPECT_EQ(clock.minute, 0x34);
    EXPECT_EQ(clock.second, 0x56);
}

TEST_F(CdvdTest, HeadlessClockFollowsConsoleTime)
{
    ASSERT_TRUE(eeGetConfig().headless);
    // Leaves the date out, so the difference of two readings is right only when both fall on the
    // same day.
    auto secondsOfDay = [](const sceCdCLOCK& c) {
        return Bcd(c.hour) * 3600 + Bcd(c.minute) * 60 + Bcd(c.second);
    };
    sceCdCLOCK before;
    ASSERT_EQ(sceCdReadClock(&before), 1);
    double start = eeConsoleSeconds();
    // About twenty seconds of fields.
    for (int i = 0; i < 1200; ++i)
        eeWaitVBlank();
    sceCdCLOCK after;
    ASSERT_EQ(sceCdReadClock(&after), 1);
    // Each time is cut to whole seconds before subtracting, as the clock itself shows whole
    // seconds. From 0.9 to 21.0 the clock moves on by 21, while cutting the difference of 20.1
    // would give 20.
    int expected = static_cast<int>(eeConsoleSeconds()) - static_cast<int>(start);
    EXPECT_GE(expected, 20);
    EXPECT_EQ(secondsOfDay(after) - secondsOfDay(before), expected);
    EXPECT_EQ(Bcd(after.year), 4);
}

} // namespace
