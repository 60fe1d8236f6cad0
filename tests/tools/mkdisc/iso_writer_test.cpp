// The test-disc writers: the ISO-9660 image (read back through the drive and
// checked byte by byte against the format's tables) and the disc builder's
// archive, directory file and folder tree.
#include <algorithm>
#include <cstring>

#include "bWare/inc/bBytes.h"
#include "bWare/inc/bStrings.h"
#include "tests/host/iop/HostTestSupport.h"
#include "tools/mkdisc/mkdisc.h"

namespace {

namespace fs = std::filesystem;
constexpr size_t kSector = 2048;

// The format stores many numbers twice, little-endian and then big-endian, so each width has a
// reader for either order and a test can check both copies.
uint32_t LE32(const Bytes& b, size_t at)
{
    return bLoad32(b.data() + at);
}
uint32_t BE32(const Bytes& b, size_t at)
{
    // The first byte is widened before its shift because a value of 0x80 or more moved up 24
    // places does not fit a signed int. The other shifts stay within int.
    return static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}
uint32_t LE16(const Bytes& b, size_t at) { return bLoad16(b.data() + at); }
uint32_t BE16(const Bytes& b, size_t at) { return b[at] << 8 | b[at + 1]; }
// Takes exactly n bytes, zeros included, so the caller must keep at + n inside the buffer.
std::string Text(const Bytes& b, size_t at, size_t n) { return std::string(b.begin() + at, b.begin() + at + n); }

class IsoWriterTest : public HostTest {};

TEST_F(IsoWriterTest, FilesReadBackThroughTheDrive)
{
    // The sizes sit around the sector boundary: 0 bytes need no sector, 1, 2047 and 2048 need one,
    // 2049 needs two and 5000 needs three. The paths add a file in the root, a deep folder chain
    // and a lower-case spelling of a folder that other entries write in capitals.
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"KREXPRO/EMPTY.BIN", {}},
        {"KREXPRO/ONE.BIN", Pattern(1, 1)},
        {"KREXPRO/SHORT.BIN", Pattern(2047, 2)},
        {"KREXPRO/EXACT.BIN", Pattern(2048, 3)},
        {"KREXPRO/OVER.BIN", Pattern(2049, 4)},
        {"krexpro/fe/lower.db", Pattern(5000, 5)},
        {"TOP.TXT", Pattern(7, 6)},
        {"KREXPRO/A/B/C/D/DEEP.DAT", Pattern(3, 7)},
    };
    Bytes image = MakeImage(files);
    ASSERT_EQ(image.size() % kSector, 0u);
    InsertImage(image);

    struct Extent {
        unsigned lsn, size;
    };
    std::vector<Extent> extents;
    for (const auto& f : files) {
        SCOPED_TRACE(f.first);
        // Turns the path into the drive's form, so KREXPRO/ONE.BIN becomes \KREXPRO\ONE.BIN;1. The
        // letters keep their case, so the lower-case entry must be found by its lower-case name.
        std::string name = "\\" + f.first + ";1";
        std::replace(name.begin(), name.end(), '/', '\\');
        sceCdlFILE file;
        ASSERT_EQ(sceCdSearchFile(&file, name.c_str()), 1);
        ASSERT_EQ(file.size, f.second.size());
        extents.push_back({file.lsn, file.size});
        // An empty file has nothing to read, but its extent is already recorded and still takes
        // part in the overlap check below.
        if (f.second.empty())
            continue;
        // Rounds up to whole sectors: 2048 + 2047 divides to 1, while 2049 + 2047 divides to 2.
        unsigned sectors = static_cast<unsigned>((f.second.size() + kSector - 1) / kSector);
        // The non-zero fill exposes bytes the read did not deliver; a zeroed buffer would let them
        // pass as padding.
        Bytes got(sectors * kSector, 0xEE);
        ASSERT_EQ(sceCdRead(file.lsn, sectors, got.data(), nullptr), 1);
        // The first poll must report the read as still running and the second as finished. Error
        // code and data are looked at only after that.
        EXPECT_EQ(sceCdSync(1), 1);
        EXPECT_EQ(sceCdSync(1), 0);
        ASSERT_EQ(sceCdGetError(), CDVD_ERR_NONE);
        EXPECT_TRUE(std::equal(f.second.begin(), f.second.end(), got.begin()));
        // The rest of a file's last sector is padding.
        EXPECT_TRUE(std::all_of(got.begin() + f.second.size(), got.end(), [](uint8_t v) { return v == 0; }));
    }
    // Files are contiguous runs of whole sectors and never share one.
    std::sort(extents.begin(), extents.end(), [](Extent a, Extent b) { return a.lsn < b.lsn; });
    for (size_t i = 0; i + 1 < extents.size(); ++i)
        EXPECT_LE(extents[i].lsn + (extents[i].size + kSector - 1) / kSector, extents[i + 1].lsn);
    // After the sort the last extent starts furthest into the disc, so its rounded-up end is the
    // one to hold against the image size.
    EXPECT_LE((extents.back().lsn + (extents.back().size + kSector - 1) / kSector) * kSector, image.size());
}

TEST_F(IsoWriterTest, NamesADiscCannotHoldAreRefused)
{
    // In each list the last entry is the one at fault, because the loop expects its path in the
    // error. Covered are characters outside the allowed set, empty and ".." parts, a name that is
    // too long, a dotted folder, two paths differing only in case, and a file also used as a
    // folder.
    const std::vector<std::vector<std::pair<std::string, Bytes>>> bad = {
        {{"KREXPRO/BAD NAME.BIN", {}}},
        {{"KREXPRO/BAD-NAME.BIN", {}}},
        {{"KREXPRO//A.BIN", {}}},
        {{"KREXPRO/", {}}},
        {{"KREXPRO/../A.BIN", {}}},
        {{"KREXPRO/" + std::string(27, 'L') + ".BIN", {}}},  // 31 characters
        {{"KRE.XPRO/A.BIN", {}}},                          // a folder name with a '.'
        {{"KREXPRO/A.BIN", {}}, {"krexpro/a.bin", {}}},
        {{"KREXPRO/A.BIN", {}}, {"KREXPRO/A.BIN/X.BIN", {}}},
    };
    for (const auto& files : bad) {
        SCOPED_TRACE(files.back().first);
        Bytes image;
        std::string error;
        EXPECT_FALSE(BuildIsoImage(files, &image, &error));
        // The path must appear as the caller spelled it: for the pair that differs in case, the
        // message has to contain the lower-case krexpro/a.bin.
        EXPECT_NE(error.find(files.back().first), std::string::npos) << error;
    }
    Bytes image;
    std::string error;
    // The longest name that is accepted: 26 + 4 = 30 characters, one fewer than the refused one
    // above.
    EXPECT_TRUE(BuildIsoImage({{"KREXPRO/" + std::string(26, 'L') + ".BIN", {}}}, &image, &error)) << error;
}

TEST_F(IsoWriterTest, TheSameFilesMakeTheSameImage)
{
    std::vector<std::pair<std::string, Bytes>> files = {{"B/Y.BIN", Pattern(10, 1)}, {"A/X.BIN", Pattern(3000, 2)}};
    Bytes first = MakeImage(files);
    std::reverse(files.begin(), files.end());
    // Whole images are compared, so any field that followed the input order, such as a file's
    // sector number, would show up here.
    EXPECT_EQ(MakeImage(files), first) << "the order files are given in does not matter";
}

// Every field checked here was placed by hand from the format's tables; the
// writer's own code is not used to find anything.
TEST_F(IsoWriterTest, LayoutMatchesTheFormatByteForByte)
{
    Bytes image = MakeImage({{"KREXPRO/A.BIN", {'a', 'b', 'c'}}, {"TOP.TXT", {'t'}}});
    // The first 16 sectors, 32768 bytes, are the system area and stay zero. The primary volume
    // descriptor comes next, and offsets written as pvd + n count from its start.
    const size_t pvd = 16 * kSector;

    EXPECT_TRUE(std::all_of(image.begin(), image.begin() + pvd, [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(image[pvd], 1);
    EXPECT_EQ(Text(image, pvd + 1, 5), "CD001");
    EXPECT_EQ(image[pvd + 6], 1);
    EXPECT_EQ(Text(image, pvd + 40, 7), "KREXPRO");
    EXPECT_EQ(LE32(image, pvd + 80), image.size() / kSector);  // volume space size, both byte orders
    EXPECT_EQ(BE32(image, pvd + 84), image.size() / kSector);
    EXPECT_EQ(LE16(image, pvd + 128), 2048u);  // logical block size
    EXPECT_EQ(BE16(image, pvd + 130), 2048u);
    EXPECT_EQ(image[pvd + 881], 1);  // file structure version
    // The creation time is 16 digits, year down to hundredths of a second. It must be this
    // constant; a clock value would make two builds of the same files differ.
    EXPECT_EQ(Text(image, pvd + 813, 16), "2004010100000000");

    // The root's record inside the descriptor.
    const size_t root = pvd + 156;
    // A directory record is 33 fixed bytes plus the name, padded to an even length. The root's
    // name is a single zero byte, hence 34. Within a record, the sector is at 2, the size at 10,
    // the flags at 25 (2 marks a folder) and the name length at 32.
    EXPECT_EQ(image[root], 34);
    const uint32_t rootLsn = LE32(image, root + 2);
    EXPECT_EQ(BE32(image, root + 6), rootLsn);
    EXPECT_EQ(LE32(image, root + 10), 2048u);
    EXPECT_EQ(BE32(image, root + 14), 2048u);
    EXPECT_EQ(image[root + 25], 2);
    EXPECT_EQ(image[root + 32], 1);
    EXPECT_EQ(image[root + 33], 0);

    // The set terminator follows.
    EXPECT_EQ(image[17 * kSector], 255);
    EXPECT_EQ(Text(image, 17 * kSector + 1, 5), "CD001");

    // Path tables: the root (10 bytes) and KREXPRO (8 + 7 + 1 pad = 16).
    EXPECT_EQ(LE32(image, pvd + 132), 26u);
    // Each table's position is stored in one byte order only: the little-endian table's at 140,
    // the big-endian table's at 148.
    const size_t lTable = LE32(image, pvd + 140) * kSector;
    const size_t mTable = BE32(image, pvd + 148) * kSector;
    EXPECT_EQ(lTable, 18 * kSector);
    EXPECT_EQ(image[lTable], 1);
    EXPECT_EQ(LE32(image, lTable + 2), rootLsn);
    // Folders are numbered from 1 in table order, and a record names its parent by that number.
    // The root is number 1 and its own parent, so KREXPRO's parent below is 1 as well.
    EXPECT_EQ(LE16(image, lTable + 6), 1u);
    EXPECT_EQ(image[lTable + 10], 7);
    EXPECT_EQ(LE16(image, lTable + 16), 1u);
    EXPECT_EQ(Text(image, lTable + 18, 7), "KREXPRO");
    const uint32_t folderLsn = LE32(image, lTable + 12);
    // The second table has the same records at the same offsets, with its numbers big-endian.
    EXPECT_EQ(BE32(image, mTable + 2), rootLsn);
    EXPECT_EQ(BE16(image, mTable + 6), 1u);
    EXPECT_EQ(BE32(image, mTable + 12), folderLsn);
    EXPECT_EQ(BE16(image, mTable + 16), 1u);

    // The root folder: ".", "..", then the names in order.
    const size_t dir = rootLsn * kSector;
    // The first two records carry one-byte names, 0 for the folder itself and 1 for its parent. At
    // 34 bytes each, they put the first real entry at offset 68.
    EXPECT_EQ(image[dir], 34);
    EXPECT_EQ(image[dir + 32], 1);
    EXPECT_EQ(image[dir + 33], 0);
    EXPECT_EQ(LE32(image, dir + 2), rootLsn);
    EXPECT_EQ(image[dir + 34], 34);
    EXPECT_EQ(image[dir + 34 + 33], 1);
    EXPECT_EQ(LE32(image, dir + 34 + 2), rootLsn);  // the root is its own parent
    const size_t folder = dir + 68;
    EXPECT_EQ(image[folder], 40);  // 33 + 7, odd name: no pad byte
    EXPECT_EQ(image[folder + 25], 2);
    EXPECT_EQ(image[folder + 32], 7);
    EXPECT_EQ(Text(image, folder + 33, 7), "KREXPRO");
    EXPECT_EQ(LE32(image, folder + 2), folderLsn);
    EXPECT_EQ(LE16(image, folder + 28), 1u);  // volume sequence number
    const size_t top = folder + 40;
    EXPECT_EQ(image[top], 42);  // 33 + 9, odd
    EXPECT_EQ(image[top + 25], 0);
    EXPECT_EQ(image[top + 32], 9);
    EXPECT_EQ(Text(image, top + 33, 9), "TOP.TXT;1");
    EXPECT_EQ(LE32(image, top + 10), 1u);
    EXPECT_EQ(BE32(image, top + 14), 1u);
    EXPECT_EQ(image[top + 18], 104);  // recorded 2004
    // A zero where the next record's length would be ends the records in a sector.
    EXPECT_EQ(image[top + 42], 0) << "nothing after the last record";
    EXPECT_EQ(image[LE32(image, top + 2) * kSector], 't');

    // KREXPRO holds A.BIN;1.
    const size_t sub = folderLsn * kSector;
    EXPECT_EQ(LE32(image, sub + 2), folderLsn);
    EXPECT_EQ(LE32(image, sub + 34 + 2), rootLsn);
    EXPECT_EQ(image[sub + 68], 40);
    EXPECT_EQ(Text(image, sub + 68 + 33, 7), "A.BIN;1");
    EXPECT_EQ(LE32(image, sub + 68 + 10), 3u);
    EXPECT_EQ(Text(image, LE32(image, sub + 68 + 2) * kSector, 3), "abc");
}

TEST_F(IsoWriterTest, LongFoldersKeepRecordsInsideSectors)
{
    std::vector<std::pair<std::string, Bytes>> files;
    // Starting at 1000 keeps every name the same length. With ";1" a name is 22 characters, so its
    // record takes 33 + 22 + 1 = 56 bytes. The first sector has room for the two 34-byte records
    // and 35 files, ending at 2028; the next record would cross the boundary and must start a new
    // sector.
    for (int i = 0; i < 100; ++i)
        files.push_back({"MANY/FILE_NUMBER_" + std::to_string(1000 + i) + ".DAT", Pattern(1, i)});
    Bytes image = MakeImage(files);
    InsertImage(image);
    sceCdlFILE file;
    ASSERT_EQ(sceCdSearchFile(&file, "\\MANY\\FILE_NUMBER_1099.DAT"), 1);
    // Find the folder through the path table and walk its records by hand.
    const size_t lTable = LE32(image, 16 * kSector + 140) * kSector;
    // The root's path table record is 10 bytes long, so the next one belongs to MANY, with its
    // sector number 2 bytes in.
    const size_t folder = LE32(image, lTable + 10 + 2) * kSector;
    // The folder's own "." record holds its full size, which must exceed one sector or the walk
    // below would meet no boundary.
    const uint32_t folderSize = LE32(image, folder + 10);
    EXPECT_GT(folderSize, kSector);
    EXPECT_EQ(folderSize % kSector, 0u);
    int names = 0;
    for (size_t sector = 0; sector < folderSize; sector += kSector) {
        size_t p = 0;
        // A zero length ends this sector only; the outer loop carries on with the next one. The
        // bound on p covers a sector filled to its last byte.
        while (p < kSector && image[folder + sector + p] != 0) {
            size_t length = image[folder + sector + p];
            EXPECT_LE(p + length, kSector) << "a record crosses a sector boundary";
            ++names;
            p += length;
        }
    }
    EXPECT_EQ(names, 102);  // ".", ".." and the files
}

class DiscBuilderTest : public HostTest {
protected:
    // Leaves three packed files and one loose file, since paths that differ only in case count as
    // the same file.
    void SetUp() override
    {
        disc.Add("fe/b.db", Pattern(3000, 1));
        disc.Add("FE/A.DB", Pattern(10, 2));
        disc.Add("x.bin", Pattern(2048, 3));
        disc.Add("fe/B.DB", Pattern(5, 4));  // replaces fe/b.db
        disc.AddLoose("irx/m.irx", Pattern(16, 5));
    }
    DiscBuilder disc;
};

TEST_F(DiscBuilderTest, PacksFilesOnSectorsAndListsThemInDirBin)
{
    Bytes directory;
    Bytes archive;
    std::string error;
    ASSERT_TRUE(disc.Pack(&directory, &archive, &error)) << error;
    struct Expected {
        const char* key;  // the name the game looks up
        uint32_t sector;
        Bytes data;
    };
    const Expected expected[] = {
        {"FE\\A.DB", 0, Pattern(10, 2)},
        {"FE\\B.DB", 1, Pattern(5, 4)},
        {"X.BIN", 2, Pattern(2048, 3)},
    };
    // Each entry is 12 bytes: the name's hash, the starting sector within the archive and the size
    // in bytes. The loose file gets no entry.
    ASSERT_EQ(directory.size(), 3 * 12u);
    // Files of 10, 5 and 2048 bytes take one sector each; the exact fit adds no extra sector.
    EXPECT_EQ(archive.size(), 3 * kSector);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(LE32(directory, i * 12), bStringHash(expected[i].key));
        EXPECT_EQ(LE32(directory, i * 12 + 4), expected[i].sector);
        EXPECT_EQ(LE32(directory, i * 12 + 8), expected[i].data.size());
        EXPECT_TRUE(std::equal(expected[i].data.begin(), expected[i].data.end(),
                               archive.begin() + expected[i].sector * kSector));
    }
    Bytes again;
    Bytes againArchive;
    // Packing a second time must give the same bytes, so Pack may not leave the builder changed in
    // a way that shows.
    ASSERT_TRUE(disc.Pack(&again, &againArchive, &error));
    EXPECT_EQ(again, directory);
    EXPECT_EQ(againArchive, archive);
}

TEST_F(DiscBuilderTest, PathsADiscCannotHoldFailTheBuild)
{
    // DIR.BIN and data.bin are refused, in either case, because the builder writes its own
    // directory and archive under those names.
    for (const char* path : {"../evil.bin", "/abs.bin", "a//b.bin", "DIR.BIN", "data.bin", "a/./b.bin", ""}) {
        SCOPED_TRACE(path);
        DiscBuilder bad;
        bad.Add("fine.bin", {});
        bad.Add(path, {1});
        Bytes directory;
        Bytes archive;
        std::string error;
        EXPECT_FALSE(bad.Pack(&directory, &archive, &error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        ScratchFolder folder("builder_bad");
        EXPECT_FALSE(bad.WriteTree(folder.path.string(), &error));
        // Files go under KREXPRO in the tree, so "../evil.bin" would land here, directly in the
        // scratch folder.
        EXPECT_FALSE(fs::exists(folder.path / "evil.bin"));
    }
}

TEST_F(DiscBuilderTest, TheTreeHoldsEveryFile)
{
    ScratchFolder folder("builder_tree");
    folder.Write("KREXPRO/STALE.TXT", {1});
    std::string error;
    ASSERT_TRUE(disc.WriteTree(folder.path.string(), &error)) << error;
    Bytes directory;
    Bytes archive;
    ASSERT_TRUE(disc.Pack(&directory, &archive, &error));
    EXPECT_EQ(folder.Read("KREXPRO/DIR.BIN"), directory);
    EXPECT_EQ(folder.Read("KREXPRO/DATA.BIN"), archive);
    // Unlike the image, the tree also holds the packed files singly, under upper-case paths.
    EXPECT_EQ(folder.Read("KREXPRO/FE/A.DB"), Pattern(10, 2));
    EXPECT_EQ(folder.Read("KREXPRO/FE/B.DB"), Pattern(5, 4));
    EXPECT_EQ(folder.Read("KREXPRO/X.BIN"), Pattern(2048, 3));
    EXPECT_EQ(folder.Read("KREXPRO/IRX/M.IRX"), Pattern(16, 5));
    EXPECT_FALSE(fs::exists(folder.path / "KREXPRO/STALE.TXT")) << "an older tree is replaced";
}

TEST_F(DiscBuilderTest, TheImageHoldsTheArchiveAndTheLooseFiles)
{
    Bytes image;
    std::string error;
    ASSERT_TRUE(disc.BuildImage(&image, &error)) << error;
    InsertImage(image);
    sceCdlFILE dir, data, loose, packed;
    ASSERT_EQ(sceCdSearchFile(&dir, "\\KREXPRO\\DIR.BIN;1"), 1);
    ASSERT_EQ(sceCdSearchFile(&data, "\\KREXPRO\\DATA.BIN;1"), 1);
    ASSERT_EQ(sceCdSearchFile(&loose, "\\KREXPRO\\IRX\\M.IRX;1"), 1);
    EXPECT_EQ(sceCdSearchFile(&packed, "\\KREXPRO\\FE\\A.DB;1"), 0) << "packed files live in the archive only";
    EXPECT_EQ(dir.size, 36u);
    EXPECT_EQ(data.size, 3 * kSector);
    // B.DB through its directory record: the archive's first sector plus its offset.
    Bytes records(kSector);
    ASSERT_TRUE(cdvdReadImageBytes(uint64_t(dir.lsn) * kSector, records.data(), kSector));
    // B.DB is the second 12-byte record, so its sector is at 12 + 4 and its size at 12 + 8. Its
    // sector is 1, which puts its five bytes one sector after the start of DATA.BIN.
    Bytes got(LE32(records, 12 + 8));
    ASSERT_TRUE(cdvdReadImageBytes((uint64_t(data.lsn) + LE32(records, 12 + 4)) * kSector, got.data(), got.size()));
    EXPECT_EQ(got, Pattern(5, 4));

    ScratchFolder folder("builder_iso");
    const std::string path = (folder.path / "disc.iso").string();
    ASSERT_TRUE(disc.WriteImage(path, &error)) << error;
    // WriteImage must put the same bytes on disk that BuildImage returns in memory, and leave no
    // ".part" file beside them.
    EXPECT_EQ(folder.Read("disc.iso"), image);
    EXPECT_FALSE(fs::exists(path + ".part"));
    char message[256];
    EXPECT_TRUE(cdvdInsertImage(path.c_str(), message, sizeof message)) << message;
}

} // namespace
