// The archive index: a hand-made archive written byte by byte from the
// layout (not by the writer), look-ups, and damaged archives refused.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "tests/Global/fe/ArchiveTestSupport.h"
#include "Global/src/nis/LZDecomp.h"
#include "Global/src/nis/ResLite.h"

using namespace archivetest;

namespace {

// 32-byte header, four 16-byte records, then the data:
//   0x11111111 "ABCD" stored, 0x22222222 "xyz" stored,
//   0x11111111 again "QR" stored, 0x33333333 "ABABA" as a 6-byte stream.
Bytes HandMadeArchive()
{
    // The item count sits at byte 8, after two words, and the resize then fills bytes 12 to 31 so
    // that the table starts at 32. The order of the pushes is the file layout, so an extra byte
    // here shifts every later offset.
    Bytes b;
    Word(b, 0xDEADBEEF);  // chunk id and size: not looked at
    Word(b, 0x12345678);
    Word(b, 4);           // numItems
    b.resize(32, 0xCC);   // padding
    // Each record is hash, offset, size and compSize, with compSize 0 for a stored item. The data
    // starts at 32 + 4 * 16 = 96, and each offset is the previous one plus the stored bytes: 96 +
    // 4 = 100, 100 + 3 = 103, 103 + 2 = 105.
    Word(b, 0x11111111); Word(b, 96);  Word(b, 4); Word(b, 0);
    Word(b, 0x22222222); Word(b, 100); Word(b, 3); Word(b, 0);
    Word(b, 0x11111111); Word(b, 103); Word(b, 2); Word(b, 0);
    Word(b, 0x33333333); Word(b, 105); Word(b, 5); Word(b, 6);
    for (char c : std::string("ABCDxyzQR"))
        b.push_back(static_cast<uint8_t>(c));
    for (uint8_t c : {0x00, 0x04, 0x41, 0x42, 0x00, 0x00})  // 00 04 'A' 'B' 00 00
        b.push_back(c);
    return b;
}

// 32 header bytes, 64 of table and 4 + 3 + 2 + 6 of data. The damage cases below rely on this
// exact end.
constexpr size_t HAND_MADE_SIZE = 111;

// Overwrites four existing bytes, lowest first, and never grows the buffer, so at + 3 must lie
// inside it.
void Patch(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Record i's field f (0 hash, 1 offset, 2 size, 3 compSize).
size_t Field(int i, int f) { return 32 + 16 * i + 4 * f; }

}  // namespace

class ResLiteTest : public ArchiveDiscTest {};

TEST_F(ResLiteTest, ReadsAHandMadeArchive)
{
    Bytes archive = HandMadeArchive();
    ASSERT_EQ(archive.size(), HAND_MADE_SIZE);
    UseDisc({{"fe/hand.cmn", archive}});

    RLFile rl;
    rl.LoadResLiteFile("fe\\hand.cmn");
    ASSERT_NE(rl.bf, nullptr);
    ASSERT_EQ(rl.GetNumItems(), 4u);
    EXPECT_EQ(rl.resData->hchunk.ID, 0xDEADBEEFu);
    // The table is used where it lies, right behind the header in the same block.
    EXPECT_EQ(reinterpret_cast<char*>(rl.resItems), reinterpret_cast<char*>(rl.resData) + 32);

    // The first of two records with one hash, by table order.
    ResLiteItem* first = rl.FindItem(0x11111111);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->offset, 96u);
    EXPECT_EQ(first->size, 4u);
    EXPECT_EQ(rl.FindItemIndex(0x11111111), 0);
    EXPECT_EQ(rl.FindItemIndex(0x22222222), 1);
    // The repeated hash still takes up index 2, so this record is 3 and not 2.
    EXPECT_EQ(rl.FindItemIndex(0x33333333), 3);
    EXPECT_EQ(rl.FindItemIndex(0x44444444), -1);
    EXPECT_EQ(rl.FindItem(0x44444444), nullptr);
    // Hashes are 32-bit whatever the width of the argument.
    EXPECT_EQ(rl.FindItemIndex(0xFFFFFFFF00000000ul | 0x22222222ul), 1);

    // Only the index reaches the second 0x11111111 record, as the hash look-ups stop at the first.
    ResLiteItem* third = rl.FindItemByIndex(2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->offset, 103u);
    EXPECT_EQ(third->size, 2u);
    EXPECT_EQ(rl.FindItemByIndex(4), nullptr);
    // The largest expanded size counts, here the packed item's 5, not its 6 stored bytes.
    EXPECT_EQ(rl.GetLargestItemSize(), 5u);

    ResLiteItem* packed = rl.FindItem(0x33333333);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->compSize, 6u);
    // StoredSize is compSize for a packed item and size when compSize is 0, which gives 6 here and
    // 4 for the first item.
    EXPECT_EQ(packed->StoredSize(), 6u);
    EXPECT_EQ(first->StoredSize(), 4u);

    // The items' bytes from the archive's own file.
    uint8_t stored[4];
    // Record offsets count from the start of the archive, so they serve as seek positions
    // unchanged.
    bSeek(rl.bf, static_cast<int>(first->offset), 0);
    bRead(rl.bf, stored, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stored), 4), "ABCD");
    uint8_t stream[6];
    bSeek(rl.bf, static_cast<int>(packed->offset), 0);
    bRead(rl.bf, stream, 6);
    auto lz = std::make_unique<LZDecomp>();
    uint8_t out[5];
    // Goes in as the room in out and must be 5 afterwards, the record's size, while Submit returns
    // the 6 stream bytes it used.
    unsigned count = 5;
    EXPECT_EQ(lz->Submit(stream, 6, out, &count), 6u);
    ASSERT_EQ(count, 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), "ABABA");
}

// Without a file each look-up gives its own "nothing" value: null, -1 or 0. None of them may touch
// a table that was never loaded.
TEST_F(ResLiteTest, MissingFileGivesAnEmptyIndex)
{
    UseDisc({{"fe/hand.cmn", HandMadeArchive()}});
    RLFile rl;
    rl.LoadResLiteFile("fe\\absent.cmn");
    EXPECT_EQ(rl.bf, nullptr);
    EXPECT_EQ(rl.GetNumItems(), 0u);
    EXPECT_EQ(rl.FindItem(0x11111111), nullptr);
    EXPECT_EQ(rl.FindItemIndex(0x11111111), -1);
    EXPECT_EQ(rl.FindItemByIndex(0), nullptr);
    EXPECT_EQ(rl.GetLargestItemSize(), 0u);

    RLFile none;
    // The cast picks the bFile* overload, since a bare nullptr would fit the file name overload
    // just as well.
    none.LoadResLiteFile(static_cast<bFile*>(nullptr));
    EXPECT_EQ(none.GetNumItems(), 0u);
}

TEST_F(ResLiteTest, DamagedArchivesAreRefused)
{
    struct Case {
        const char* what;
        Bytes file;
    };
    std::vector<Case> cases;
    const Bytes good = HandMadeArchive();
    // Each variant starts from a fresh copy of the good archive and changes one word, so a refusal
    // can only come from that word.
    auto variant = [&](const char* what, size_t at, uint32_t v) {
        Bytes b = good;
        Patch(b, at, v);
        cases.push_back({what, b});
    };
    cases.push_back({"shorter than its header", Bytes(good.begin(), good.begin() + 20)});
    cases.push_back({"empty file", Bytes()});
    // Five records need 32 + 5 * 16 = 112 bytes, one more than the 111 there are.
    variant("table one record too long", 8, 5);
    // In 32 bits 0xFFFFFFFF * 16 + 32 wraps to 16, which would seem to fit, so the check has to
    // work in a wider type.
    variant("table count near 2^32", 8, 0xFFFFFFFF);
    variant("stored item starting past the end", Field(1, 1), 111);
    // 103 + 9 = 112, one past the end at 111. The next case reaches the same 112 from 105 + 7,
    // through compSize.
    variant("stored item ending one byte past the end", Field(2, 2), 9);
    variant("compressed item ending one byte past the end", Field(3, 3), 7);
    variant("offset that wraps in 32 bits", Field(0, 1), 0xFFFFFFF0);
    variant("compressed item claiming more than nine times its bytes", Field(3, 2), 55);

    ArchiveFiles files;
    for (size_t i = 0; i < cases.size(); ++i)
        files.emplace_back("bad/" + std::to_string(i) + ".cmn", cases[i].file);
    UseDisc(files);
    for (size_t i = 0; i < cases.size(); ++i) {
        RLFile rl;
        std::string name = "bad\\" + std::to_string(i) + ".cmn";
        // The capture encloses the load alone, so the text found belongs to this case. The warning
        // must repeat the name as it was passed, backslash included.
        testing::internal::CaptureStderr();
        rl.LoadResLiteFile(name.c_str());
        std::string warning = testing::internal::GetCapturedStderr();
        EXPECT_NE(warning.find("damaged file " + name), std::string::npos) << cases[i].what << ": " << warning;
        // Unlike a missing file, a damaged one leaves bf set, and only the index is emptied.
        EXPECT_NE(rl.bf, nullptr) << cases[i].what;
        EXPECT_EQ(rl.GetNumItems(), 0u) << cases[i].what;
        EXPECT_EQ(rl.FindItem(0x11111111), nullptr) << cases[i].what;
        EXPECT_EQ(rl.GetLargestItemSize(), 0u) << cases[i].what;
    }
}

TEST_F(ResLiteTest, ItemsEndingExactlyAtTheEndAreAccepted)
{
    Bytes atNine = HandMadeArchive();
    // Only the claimed size changes. The 6 stored bytes still end at 105 + 6 = 111, so the ratio
    // limit is tested on its own.
    Patch(atNine, Field(3, 2), 54);  // nine times its 6 bytes
    UseDisc({{"a.cmn", HandMadeArchive()}, {"b.cmn", atNine}});
    for (const char* name : {"a.cmn", "b.cmn"}) {
        RLFile rl;
        rl.LoadResLiteFile(name);
        EXPECT_EQ(rl.GetNumItems(), 4u) << name;
    }
}

TEST(ResLiteImage, ChecksAnArchiveInMemory)
{
    const Bytes good = HandMadeArchive();
    RLFile rl;
    rl.LoadResLiteImage(good.data(), static_cast<int>(good.size()), "hand.cmn");
    EXPECT_EQ(rl.bf, nullptr);
    ASSERT_EQ(rl.GetNumItems(), 4u);
    EXPECT_EQ(rl.FindItem(0x22222222)->offset, 100u);

    // The next two loads are meant to fail, so their warnings are silenced until the end of the
    // test.
    eeSetWarningsQuiet(true);
    // One byte short of its last item.
    rl.LoadResLiteImage(good.data(), static_cast<int>(good.size() - 1), "hand.cmn");
    // The same object held 4 items a moment ago, so a refused load must also drop the earlier
    // index.
    EXPECT_EQ(rl.GetNumItems(), 0u);
    rl.LoadResLiteImage(nullptr, 100, "none.cmn");
    EXPECT_EQ(rl.GetNumItems(), 0u);
    eeSetWarningsQuiet(false);
}

TEST(ResLiteChecks, ItemCountAgainstFileSize)
{
    // A null result means sound. The limits are 32 bytes for an empty table and 32 + 16 = 48 for
    // one record.
    EXPECT_NE(RLFile::CheckItemCount(0, 31), nullptr);
    EXPECT_EQ(RLFile::CheckItemCount(0, 32), nullptr);
    EXPECT_NE(RLFile::CheckItemCount(1, 47), nullptr);
    EXPECT_EQ(RLFile::CheckItemCount(1, 48), nullptr);
    EXPECT_NE(RLFile::CheckItemCount(0xFFFFFFFF, INT_MAX), nullptr);
    // A negative size must not pass as a huge unsigned one.
    EXPECT_NE(RLFile::CheckItemCount(0, -1), nullptr);
}

TEST(ResLiteChecks, ItemsAgainstFileSize)
{
    struct Case {
        ResLiteItem item;
        int64_t fileSize;
        bool sound;
    };
    // The limit cases come in pairs: 100 + 20 = 120 fits and 100 + 21 does not, 180 is 9 * 20 and
    // 181 is over. In the last row the ratio is only 8 and the stored bytes fit, so the size alone
    // decides.
    const Case cases[] = {
        {{1, 100, 20, 0}, 120, true},
        {{1, 100, 21, 0}, 120, false},
        {{1, 100, 150, 20}, 120, true},        // the stored bytes count, not the expanded
        {{1, 100, 180, 20}, 120, true},
        {{1, 100, 181, 20}, 120, false},       // more than 18 bytes per 2
        {{1, 100, 10, 21}, 120, false},
        {{1, 0, 0, 0}, 32, true},
        {{1, 0xFFFFFFFF, 1, 0}, INT_MAX, false},
        {{1, 0, 0x80000000u, 0x10000000u}, INT_MAX, false},  // larger than an int
    };
    for (const Case& c : cases)
        EXPECT_EQ(RLFile::CheckItems(&c.item, 1, c.fileSize) == nullptr, c.sound)
            << c.item.offset << " " << c.item.size << " " << c.item.compSize << " in " << c.fileSize;
}

TEST_F(ResLiteTest, ClosesOnlyTheFileItOpened)
{
    UseDisc({{"fe/hand.cmn", HandMadeArchive()}});
    // A baseline, so that the checks measure only what this test opens.
    int before = bFileList.CountElements();
    {
        RLFile rl;
        rl.LoadResLiteFile("fe\\hand.cmn");
        EXPECT_EQ(bFileList.CountElements(), before + 1);
    }
    Drain();
    EXPECT_EQ(bFileList.CountElements(), before);

    bFile* file = bOpen("fe\\hand.cmn");
    ASSERT_NE(file, nullptr);
    {
        RLFile rl;
        rl.LoadResLiteFile(file);
        EXPECT_EQ(rl.GetNumItems(), 4u);
    }
    Drain();
    // The caller opened this file, so destroying the RLFile must leave it in the list, and the
    // test closes it itself.
    EXPECT_EQ(bFileList.CountElements(), before + 1);
    bClose(file);
    Drain();
}
