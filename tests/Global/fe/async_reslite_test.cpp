// Background item reads from an archive on a small disc: stored items
// straight into their destinations, compressed ones through the staging
// buffer, destinations given a new item while busy, and damaged items.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ArchiveTestSupport.h"
#include "Global/src/fe/AsyncResLiteFile.h"
#include "Global/src/nis/ResLite.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"
#include "tools/mkdisc/ArchiveWriter.h"

using namespace archivetest;

namespace {

// One entry of the test archive. The tests find an item by name and expect the expanded data back
// whatever the mode, so data holds the bytes before any compression.
struct Item {
    const char* name;
    Bytes data;
    ArchiveWriter::Mode mode;
};

// A stream that expands to "ABABA".
const Bytes ABABA_STREAM = {0x00, 0x04, 'A', 'B', 0x00, 0x00};

// The order counts: beta is expected at index 1, the second place in this list. Built on first use
// and kept for the whole run, so references into it stay valid.
const std::vector<Item>& Items()
{
    static const std::vector<Item> items = {
        {"alpha", Pattern(10000, 1), ArchiveWriter::STORED},
        {"beta", Pattern(3000, 2), ArchiveWriter::STORED},
        {"gamma", Patterned(50000, 3), ArchiveWriter::STREAM},
        {"delta", Pattern(20000, 4), ArchiveWriter::STREAM},
        // Noise grows by an eighth: about 599,600 compressed bytes, three
        // blocks of the staging buffer.
        {"huge", Pattern(533000, 5), ArchiveWriter::STREAM},
        {"empty", Bytes(), ArchiveWriter::STORED},
    };
    return items;
}

// Looks a name up in Items(). A name that is not there gives an empty block instead of a failure,
// so the damaged items "short" and "long" have no expected data here and their tests spell it out.
const Bytes& Data(const char* name)
{
    for (const Item& item : Items())
        if (std::strcmp(item.name, name) == 0)
            return item.data;
    static const Bytes none;
    return none;
}

unsigned H(const char* name) { return tAsyncBaseFile::BuildHash(name); }

// Must give the same bytes on each call: SetUp builds it for both archives on the disc, and
// IndexQueries builds it once more to compare its length with the opened file's size.
Bytes TestArchive()
{
    ArchiveWriter writer;
    for (const Item& item : Items())
        writer.Add(item.name, item.data, item.mode);
    // Damaged items: a stream that stops short of the size the table gives,
    // and one that runs past it.
    writer.AddRaw(H("short"), 50, ABABA_STREAM, true);
    // The table gives 3 bytes while the stream expands to 5, so expanding has to stop inside the
    // item.
    writer.AddRaw(H("long"), 3, ABABA_STREAM, true);
    return writer.Write();
}

// A destination and what its callbacks saw.
struct Slot {
    // The default size leaves room beyond the 533,000 bytes of "huge". The 0xEE fill shows which
    // bytes a read has left alone.
    explicit Slot(size_t size = 600000) : buffer(size, 0xEE) {}
    Bytes buffer;
    int calls = 0;
    Bytes seen;            // the destination when the callback ran
    bFile* file = nullptr;
    // Left null where a test does not care about Busy(); OnItem then skips the query.
    tAsyncResLiteFile* archive = nullptr;
    // Starts true so that a false can have come from nowhere but a callback that asked the
    // archive.
    bool busyAfter = true; // the archive's Busy() inside the callback
    // The slot's own address travels through the request as the callback's parameter, so a slot
    // must neither move nor go out of scope while its request is open.
    intptr_t Param() { return reinterpret_cast<intptr_t>(this); }
    Bytes Prefix(size_t n) const { return Bytes(buffer.begin(), buffer.begin() + n); }
    // Cut to what was seen: before any callback seen is empty, and the comparison fails cleanly
    // instead of reading past the end. Prefix has no such limit, so its n must fit the buffer.
    Bytes SeenPrefix(size_t n) const { return Bytes(seen.begin(), seen.begin() + std::min(n, seen.size())); }
};

// Slots in the order their callbacks came, across all the requests of a test. The pointers are to
// slots local to a test, so SetUp clears the list before the next one.
std::vector<Slot*> gOrder;

void OnItem(bFile* file, intptr_t param)
{
    Slot* slot = reinterpret_cast<Slot*>(param);
    ++slot->calls;
    // The whole buffer is copied at this moment. Comparing the destination later would also pass
    // if the item had been completed only after its callback.
    slot->seen = slot->buffer;
    slot->file = file;
    if (slot->archive != nullptr)
        slot->busyAfter = slot->archive->Busy();
    gOrder.push_back(slot);
}

// Another callback, to show that a replaced request keeps the first one's.
void OnOther(bFile*, intptr_t param)
{
    ++reinterpret_cast<Slot*>(param)->calls;
}

}  // namespace

class AsyncResLiteTest : public ArchiveDiscTest {
protected:
    void SetUp() override
    {
        ArchiveDiscTest::SetUp();
        gOrder.clear();
        // Two archives with equal contents under different names, so that one test can have both
        // expanding at once and still compare with the same data.
        UseDisc({{"fe/test.cmn", TestArchive()}, {"fe/copy.cmn", TestArchive()}});
        archive = Open("fe\\test.cmn");
    }

    // The archive is null here when the test has closed it itself. Otherwise open reads are
    // finished first; the slots are gone by now, so a test must see its requests through before it
    // returns.
    void TearDown() override
    {
        if (archive != nullptr) {
            Drain();
            Close(archive);
        }
        ArchiveDiscTest::TearDown();
    }

    // Placement new into memory from bMalloc, so the object must go through Close, which pairs the
    // destructor with bFree; a plain delete would hand the memory to the wrong allocator.
    static tAsyncResLiteFile* Open(const char* name)
    {
        return new (bMalloc(sizeof(tAsyncResLiteFile), 0x10)) tAsyncResLiteFile(name, 0);
    }

    static void Close(tAsyncResLiteFile* file)
    {
        file->~tAsyncResLiteFile();
        bFree(file);
    }

    // Services the file system until the slots have been called back.
    static void PumpUntilCalled(std::initializer_list<Slot*> slots)
    {
        // Done once each slot has had at least one callback. A second callback would not be
        // noticed here, which is why the tests drain afterwards and then check the counts.
        auto done = [&] {
            for (Slot* s : slots)
                if (s->calls == 0)
                    return false;
            return true;
        };
        // The limit turns a callback that is lost into a failed test instead of an endless loop.
        for (int i = 0; i < 100000 && !done(); ++i)
            bServiceFileSystem();
        // A fatal assertion leaves just this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(done());
    }

    tAsyncResLiteFile* archive = nullptr;
};

// Absent items have a different answer per query: false, index -1, size 0 and offset -1. Sizes are
// those after expanding, so gamma counts as 50000 and the largest is 533000, although "huge" takes
// more room than that in the archive.
TEST_F(AsyncResLiteTest, IndexQueries)
{
    ASSERT_NE(archive->file, nullptr);
    EXPECT_EQ(archive->type, tAsyncBaseFile::TYPE_RESLITE);
    EXPECT_STREQ(archive->fileName, "fe\\test.cmn");
    EXPECT_EQ(archive->fileSize, static_cast<int>(TestArchive().size()));
    EXPECT_TRUE(archive->IsItemInFile(H("gamma")));
    EXPECT_FALSE(archive->IsItemInFile(H("zeta")));
    EXPECT_EQ(archive->GetItemIndex(H("beta")), 1);
    EXPECT_EQ(archive->GetItemIndex(H("zeta")), -1);
    EXPECT_EQ(archive->GetItemSize(H("gamma")), 50000);
    EXPECT_EQ(archive->GetItemSize(H("zeta")), 0);
    EXPECT_EQ(archive->GetItemOffset(H("zeta")), -1);
    EXPECT_EQ(archive->GetItemOffset(H("alpha")),
              static_cast<int>(archive->pResLiteFile->FindItem(H("alpha"))->offset));
    EXPECT_EQ(archive->GetLargestItemSize(), 533000);
    EXPECT_FALSE(archive->Busy());
}

// The object is built even when the file cannot be opened: file stays null, queries find nothing,
// a request returns null, and closing works as usual.
TEST_F(AsyncResLiteTest, MissingArchiveHasNoItems)
{
    tAsyncResLiteFile* missing = Open("fe\\absent.cmn");
    EXPECT_EQ(missing->file, nullptr);
    EXPECT_FALSE(missing->IsItemInFile(H("alpha")));
    Slot slot(16);
    EXPECT_EQ(missing->GetItemTo(H("alpha"), slot.buffer.data(), OnItem, slot.Param()), nullptr);
    EXPECT_FALSE(missing->Busy());
    Close(missing);
}

// GetItemTo returns the destination when it accepts a request. Each callback must find its own
// item complete, whichever of the two reads ends first.
TEST_F(AsyncResLiteTest, TwoStoredRequestsCompleteIndependently)
{
    Slot a, b;
    a.archive = b.archive = archive;
    EXPECT_EQ(archive->GetItemTo(H("alpha"), a.buffer.data(), OnItem, a.Param()), a.buffer.data());
    EXPECT_EQ(archive->GetItemTo(H("beta"), b.buffer.data(), OnItem, b.Param()), b.buffer.data());
    PumpUntilCalled({&a, &b});
    Drain();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(a.SeenPrefix(10000), Data("alpha"));
    EXPECT_EQ(b.SeenPrefix(3000), Data("beta"));
    EXPECT_EQ(a.file, archive->file);
    // Nothing beyond the item is touched.
    EXPECT_EQ(b.buffer[3000], 0xEE);
}

// A null return means no request was made, so the caller must not wait for a callback.
TEST_F(AsyncResLiteTest, MissingItemStartsNothing)
{
    Slot a;
    EXPECT_EQ(archive->GetItemTo(H("zeta"), a.buffer.data(), OnItem, a.Param()), nullptr);
    EXPECT_FALSE(archive->Busy());
    Drain();
    EXPECT_EQ(a.calls, 0);
}

// With no bytes to read the callback must still come, or a caller waiting for it would wait for
// ever. All eight bytes of the slot stay at 0xEE.
TEST_F(AsyncResLiteTest, EmptyStoredItemCompletes)
{
    Slot a(8);
    archive->GetItemTo(H("empty"), a.buffer.data(), OnItem, a.Param());
    PumpUntilCalled({&a});
    Drain();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.buffer, Bytes(8, 0xEE));
}

// A second request for a busy destination replaces the item but keeps the first request's callback
// and parameter. With alpha then beta, OnItem runs once and finds beta, and OnOther does not run.
// The cases cross stored and compressed items both ways because the two are read along different
// paths.
TEST_F(AsyncResLiteTest, BusyDestinationGetsOnlyTheNewItem)
{
    struct Case {
        const char* what;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"stored to stored", "alpha", "beta"},
        {"stored to compressed", "alpha", "gamma"},
        {"compressed to stored", "gamma", "alpha"},
        {"compressed to compressed", "delta", "gamma"},
        {"compressed to the large compressed", "gamma", "huge"},
        {"large compressed to stored", "huge", "beta"},
    };
    for (const Case& c : cases) {
        // New slots for each case, so no bytes of an earlier item can pass for this one's. The
        // second slot is no destination; it counts calls of the callback that should have been
        // dropped.
        Slot slot, other(16);
        slot.archive = archive;
        archive->GetItemTo(H(c.first), slot.buffer.data(), OnItem, slot.Param());
        archive->GetItemTo(H(c.second), slot.buffer.data(), OnOther, other.Param());
        PumpUntilCalled({&slot});
        Drain();
        const Bytes& want = Data(c.second);
        EXPECT_EQ(slot.calls, 1) << c.what;
        EXPECT_EQ(other.calls, 0) << c.what;
        // Already right when the callback ran.
        EXPECT_EQ(slot.SeenPrefix(want.size()), want) << c.what;
        EXPECT_FALSE(archive->Busy()) << c.what;
    }
}

TEST_F(AsyncResLiteTest, RedirectWhileALargeItemIsHalfExpanded)
{
    for (const char* second : {"beta", "gamma"}) {
        Slot slot;
        archive->GetItemTo(H("huge"), slot.buffer.data(), OnItem, slot.Param());
        // Wait until the first block has been expanded.
        tAsyncPendingItem* record = nullptr;
        // Stops at the first service that shows progress, so exactly one block has been taken in.
        // "huge" is the sole request, which makes the head of the pending list its record.
        for (int i = 0; i < 100000; ++i) {
            bServiceFileSystem();
            record = bPList<tAsyncPendingItem>::ObjectOf(archive->pending.GetHead());
            if (record->compRead > 0)
                break;
        }
        ASSERT_EQ(record->compRead, ASYNC_FILE_CHUNK_SIZE);
        // Part of "huge" already lies in the destination, so the new item has to be written over
        // it from the start and no later block of "huge" may follow.
        ASSERT_GT(record->written, 0);
        archive->GetItemTo(H(second), slot.buffer.data(), OnItem, slot.Param());
        PumpUntilCalled({&slot});
        Drain();
        EXPECT_EQ(slot.calls, 1) << second;
        EXPECT_EQ(slot.SeenPrefix(Data(second).size()), Data(second)) << second;
    }
}

TEST_F(AsyncResLiteTest, WaitingCompressedRequestTakesItsNewItem)
{
    // The second destination waits behind "huge" in the compressed queue
    // when it is given a stored item, then a compressed one again.
    Slot first, second, third;
    // The three-block item goes first to keep the compressed queue occupied while the other
    // requests are made and changed.
    archive->GetItemTo(H("huge"), first.buffer.data(), OnItem, first.Param());
    archive->GetItemTo(H("gamma"), second.buffer.data(), OnItem, second.Param());
    archive->GetItemTo(H("delta"), third.buffer.data(), OnItem, third.Param());
    // Redirects a request from the middle of the queue. Delta behind it must still get its turn,
    // and the total of three callbacks shows that gamma's old place yields no extra one.
    archive->GetItemTo(H("alpha"), second.buffer.data(), OnItem, second.Param());
    PumpUntilCalled({&first, &second, &third});
    Drain();
    EXPECT_EQ(first.SeenPrefix(533000), Data("huge"));
    EXPECT_EQ(second.SeenPrefix(10000), Data("alpha"));
    EXPECT_EQ(third.SeenPrefix(20000), Data("delta"));
    EXPECT_EQ(first.calls + second.calls + third.calls, 3);
}

TEST_F(AsyncResLiteTest, LargeCompressedItemArrivesInThreeBlocks)
{
    // Guards the test's own premise: the compressed size, about 533000 * 9 / 8 = 599,625, must lie
    // above two blocks and within three, or the expected progress below would be wrong.
    int compSize = static_cast<int>(archive->pResLiteFile->FindItem(H("huge"))->compSize);
    ASSERT_GT(compSize, 2 * ASYNC_FILE_CHUNK_SIZE);
    ASSERT_LE(compSize, 3 * ASYNC_FILE_CHUNK_SIZE);

    Slot slot;
    archive->GetItemTo(H("huge"), slot.buffer.data(), OnItem, slot.Param());
    // The record's progress between services of the queue: whole blocks,
    // each expanded in order before the next is read.
    std::vector<int> progress;
    for (int i = 0; i < 100000 && slot.calls == 0; ++i) {
        bServiceFileSystem();
        if (!archive->pending.IsEmpty()) {
            tAsyncPendingItem* record = bPList<tAsyncPendingItem>::ObjectOf(archive->pending.GetHead());
            // Many services pass while one block is being read, so a value is noted only when it
            // differs from the last one.
            if (progress.empty() || progress.back() != record->compRead) {
                progress.push_back(record->compRead);
                // Everything read so far is expanded: the prefix is right.
                EXPECT_TRUE(std::equal(slot.buffer.begin(), slot.buffer.begin() + record->written,
                                       Data("huge").begin()));
            }
        }
    }
    ASSERT_EQ(slot.calls, 1);
    // The third block does not show up: its arrival completes the item, the callback ends the
    // loop, and the last progress noted is two blocks.
    const std::vector<int> blocks = {0, ASYNC_FILE_CHUNK_SIZE, 2 * ASYNC_FILE_CHUNK_SIZE};
    EXPECT_EQ(progress, blocks);
    EXPECT_EQ(slot.SeenPrefix(533000), Data("huge"));
}

TEST_F(AsyncResLiteTest, CompressedRequestsCompleteInRequestOrder)
{
    Slot a, b, c, d;
    archive->GetItemTo(H("huge"), a.buffer.data(), OnItem, a.Param());
    archive->GetItemTo(H("delta"), b.buffer.data(), OnItem, b.Param());
    archive->GetItemTo(H("gamma"), c.buffer.data(), OnItem, c.Param());
    // A stored request meanwhile is not held up behind them.
    archive->GetItemTo(H("beta"), d.buffer.data(), OnItem, d.Param());
    PumpUntilCalled({&a, &b, &c, &d});
    Drain();
    ASSERT_EQ(gOrder.size(), 4u);
    // Beta was asked for last but arrives first. Stored items do not use the staging buffer, so
    // its read needs to wait for one block of "huge" at most, not for the whole queue.
    EXPECT_EQ(gOrder[0], &d);
    EXPECT_EQ(gOrder[1], &a);
    EXPECT_EQ(gOrder[2], &b);
    EXPECT_EQ(gOrder[3], &c);
    EXPECT_EQ(a.SeenPrefix(533000), Data("huge"));
    EXPECT_EQ(b.SeenPrefix(20000), Data("delta"));
    EXPECT_EQ(c.SeenPrefix(50000), Data("gamma"));
    EXPECT_EQ(d.SeenPrefix(3000), Data("beta"));
}

TEST_F(AsyncResLiteTest, BusyFromFirstRequestToLastCallback)
{
    EXPECT_FALSE(archive->Busy());
    Slot a, b, c;
    a.archive = b.archive = c.archive = archive;
    archive->GetItemTo(H("gamma"), a.buffer.data(), OnItem, a.Param());
    // Busy from the request itself, before the file system has been serviced even once.
    EXPECT_TRUE(archive->Busy());
    archive->GetItemTo(H("alpha"), b.buffer.data(), OnItem, b.Param());
    archive->GetItemTo(H("delta"), c.buffer.data(), OnItem, c.Param());
    for (int i = 0; i < 100000 && gOrder.size() < 3; ++i) {
        bServiceFileSystem();
        // Checked after each service, so there may be no gap between one item's end and the next
        // one's start in which the archive looks idle.
        EXPECT_EQ(archive->Busy(), gOrder.size() < 3);
    }
    ASSERT_EQ(gOrder.size(), 3u);
    // Inside the callbacks: busy while another item is still to come.
    EXPECT_TRUE(gOrder[0]->busyAfter);
    EXPECT_TRUE(gOrder[1]->busyAfter);
    // The last request is already off the books when its callback runs, so a callback can use
    // Busy() to tell that everything has arrived.
    EXPECT_FALSE(gOrder[2]->busyAfter);
    EXPECT_FALSE(archive->Busy());
}

TEST_F(AsyncResLiteTest, CallbackMayAskForTheNextItemIntoTheSameDestination)
{
    struct Chain {
        Slot slot;
        tAsyncResLiteFile* archive;
        int step = 0;
    };
    // The callbacks have to be plain function pointers, so they cannot capture the local chain and
    // reach it through this static instead.
    static Chain* chain;
    Chain c{Slot(), archive};
    chain = &c;
    auto next = [](bFile*, intptr_t) {
        Chain& ch = *chain;
        ++ch.step;
        if (ch.step == 1) {
            // Gamma is checked before the next request is made, because beta will overwrite its
            // first 3000 bytes.
            EXPECT_EQ(ch.slot.Prefix(50000), Data("gamma"));
            ch.archive->GetItemTo(H("beta"), ch.slot.buffer.data(), +[](bFile*, intptr_t) { ++chain->step; }, 0);
        }
    };
    archive->GetItemTo(H("gamma"), c.slot.buffer.data(), next, 0);
    for (int i = 0; i < 100000 && c.step < 2; ++i)
        bServiceFileSystem();
    Drain();
    EXPECT_EQ(c.step, 2);
    EXPECT_EQ(c.slot.Prefix(3000), Data("beta"));
}

TEST_F(AsyncResLiteTest, DamagedCompressedItemsStillCallBack)
{
    // Both items make the archive print a damage warning, which is expected here; the next test
    // checks its text.
    eeSetWarningsQuiet(true);
    // 64 bytes for items of 50 and 3, so the byte just past each item can be checked.
    Slot shortSlot(64), longSlot(64);
    archive->GetItemTo(H("short"), shortSlot.buffer.data(), OnItem, shortSlot.Param());
    archive->GetItemTo(H("long"), longSlot.buffer.data(), OnItem, longSlot.Param());
    PumpUntilCalled({&shortSlot, &longSlot});
    Drain();
    EXPECT_EQ(shortSlot.calls, 1);
    EXPECT_EQ(longSlot.calls, 1);
    // What the stream gave, the rest of the item cleared, nothing beyond it.
    Bytes wantShort(50, 0);
    std::memcpy(wantShort.data(), "ABABA", 5);
    EXPECT_EQ(shortSlot.SeenPrefix(50), wantShort);
    EXPECT_EQ(shortSlot.buffer[50], 0xEE);
    // The stream's third letter would be another A, but the third byte is expected to be cleared:
    // the piece that would run past the item is not written in part.
    const Bytes wantLong = {'A', 'B', 0};
    EXPECT_EQ(longSlot.SeenPrefix(3), wantLong);
    EXPECT_EQ(longSlot.buffer[3], 0xEE);
    // The archive goes on: a good item after them.
    eeSetWarningsQuiet(false);
    // A full-size item afterwards shows that the damaged ones left neither the queue nor the
    // staging buffer in a bad state.
    Slot good;
    archive->GetItemTo(H("gamma"), good.buffer.data(), OnItem, good.Param());
    PumpUntilCalled({&good});
    EXPECT_EQ(good.SeenPrefix(50000), Data("gamma"));
}

TEST_F(AsyncResLiteTest, DamagedCompressedItemIsReported)
{
    Slot slot(64);
    // Capturing starts before the request and lasts through the pumping, since the damage is found
    // while the file system is being serviced.
    testing::internal::CaptureStderr();
    archive->GetItemTo(H("short"), slot.buffer.data(), OnItem, slot.Param());
    PumpUntilCalled({&slot});
    std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("damaged file fe\\test.cmn"), std::string::npos) << warning;
}

TEST_F(AsyncResLiteTest, TwoArchivesExpandAtTheSameTime)
{
    tAsyncResLiteFile* copy = Open("fe\\copy.cmn");
    Slot a, b, c, d;
    archive->GetItemTo(H("huge"), a.buffer.data(), OnItem, a.Param());
    copy->GetItemTo(H("gamma"), b.buffer.data(), OnItem, b.Param());
    copy->GetItemTo(H("huge"), c.buffer.data(), OnItem, c.Param());
    archive->GetItemTo(H("delta"), d.buffer.data(), OnItem, d.Param());
    PumpUntilCalled({&a, &b, &c, &d});
    Drain();
    // Each archive has a staging buffer of its own. With a shared one, blocks of the two "huge"
    // items would overwrite each other before being expanded.
    EXPECT_NE(archive->dataBuf, copy->dataBuf);
    EXPECT_EQ(a.SeenPrefix(533000), Data("huge"));
    EXPECT_EQ(b.SeenPrefix(50000), Data("gamma"));
    EXPECT_EQ(c.SeenPrefix(533000), Data("huge"));
    EXPECT_EQ(d.SeenPrefix(20000), Data("delta"));
    // TearDown closes the fixture's archive alone, so the second one is closed here.
    Close(copy);
}

TEST_F(AsyncResLiteTest, PlainReadsOfStoredItems)
{
    Slot a;
    archive->GetItem(H("alpha"), a.buffer.data(), OnItem, a.Param());
    PumpUntilCalled({&a});
    EXPECT_EQ(a.SeenPrefix(10000), Data("alpha"));

    // Absent: nothing is read and nothing calls back.
    Slot none(16);
    archive->GetItem(H("zeta"), none.buffer.data(), OnItem, none.Param());
    Drain();
    EXPECT_EQ(none.calls, 0);

    // Starts at -1 so that both results show as written: 3000 for an item that exists, 0 for an
    // absent one.
    int size = -1;
    void* loaded = archive->LoadItem(H("beta"), &size, 0x40);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(size, 3000);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(loaded) % 128, 0u);
    EXPECT_EQ(Bytes(static_cast<uint8_t*>(loaded), static_cast<uint8_t*>(loaded) + 3000), Data("beta"));
    bFree(loaded);
    EXPECT_EQ(archive->LoadItem(H("zeta"), &size, 0), nullptr);
    EXPECT_EQ(size, 0);

    void* room = archive->AllocateItem(H("gamma"), 0x20);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(room) % 64, 0u);
    bFree(room);
    // An empty item gets no memory, so null from AllocateItem does not by itself mean that the
    // item is absent.
    EXPECT_EQ(archive->AllocateItem(H("empty"), 0), nullptr);
    EXPECT_EQ(archive->AllocateItem(H("zeta"), 0), nullptr);
}

TEST_F(AsyncResLiteTest, DeletingWithReadsInFlightCallsNothingBack)
{
    Slot a, b, c;
    archive->GetItemTo(H("alpha"), a.buffer.data(), OnItem, a.Param());
    archive->GetItemTo(H("huge"), b.buffer.data(), OnItem, b.Param());
    archive->GetItemTo(H("gamma"), c.buffer.data(), OnItem, c.Param());
    // Counted before closing. The file stays in the list while its reads are in flight, and the
    // count drops by one after the drain. The slots outlive the drain because those reads may
    // still write to them.
    int openFiles = bFileList.CountElements();
    Close(archive);
    // Keeps TearDown from closing the archive a second time.
    archive = nullptr;
    Drain();
    EXPECT_EQ(a.calls + b.calls + c.calls, 0);
    // The file closed once its reads had finished.
    EXPECT_EQ(bFileList.CountElements(), openFiles - 1);
}

TEST(AsyncBaseFile, BuildHash)
{
    EXPECT_EQ(tAsyncBaseFile::BuildHash(""), 0xFFFFFFFFu);
    // The hash starts at 0xFFFFFFFF and each character makes it hash * 33 + character, modulo
    // 2^32. For "a" that is -33 + 97 = 64.
    EXPECT_EQ(tAsyncBaseFile::BuildHash("a"), 0xFFFFFFFFu * 33u + 'a');
    for (const char* name : {"a", "logo_nyr", "fe\\packages.cmn", "DEFAULT", "~!@#$%^&*()_+"})
        EXPECT_EQ(tAsyncBaseFile::BuildHash(name), bStringHash(name)) << name;
    // Bytes above 127 count as negative.
    EXPECT_EQ(tAsyncBaseFile::BuildHash("\xE9"), 0xFFFFFFFFu * 33u + static_cast<unsigned>(-23));
    // For this byte BuildHash gives -33 - 23 = -56, which is 0xFFFFFFC8, and bStringHash gives
    // something else. The two hashes can stand in for each other only for names of plain ASCII.
    EXPECT_NE(tAsyncBaseFile::BuildHash("\xE9"), bStringHash("\xE9"));
}
