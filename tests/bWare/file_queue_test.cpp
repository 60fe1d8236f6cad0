// The file queue: order of operations across files, callbacks, chunked
// background reads with their priorities and round robin, whole-file loads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "FileTestSupport.h"
#include "bWare/inc/bMemory.h"

namespace {

using filetest::FileSystemTest;
using filetest::Pattern;

// Drives the file queue against a disc built from three byte patterns and checks the order in
// which operations finish. Tests queue opens, seeks, reads and closes, then either drain the queue
// or step it one service call at a time. Callbacks append labels to a log, so the log's order is
// the completion order, while byte comparisons show that the data arrived. Plain reads receive a
// pointer to an Expect record, chunked ones a pointer to a ChunkDone. These records and the
// destination buffers must stay alive until the queue has passed them.
const Bytes kA = Pattern(10000, 21);
const Bytes kB = Pattern(5000, 22);
const Bytes kBig = Pattern(300000, 23);

class QueueTest : public FileSystemTest {
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        UseDisc({{"KREXPRO/A.BIN", kA}, {"KREXPRO/B.BIN", kB}, {"KREXPRO/BIG.BIN", kBig}});
        // Has to be set for each test, because gtest builds a new fixture object every time and
        // Logging reaches the log through this pointer.
        current = this;
    }

    // The queue takes a plain function pointer, so Logging is static and has no fixture object of
    // its own to write to.
    static QueueTest* current;
    std::vector<std::string> log;

    // A callback's record: what it expects to find when it runs.
    struct Expect {
        const char* label;
        const unsigned char* buffer;
        const unsigned char* bytes;
        int count;
    };

    // The param is the address of an Expect cast to an integer. The label is logged before the
    // bytes are compared, so a read with wrong data still shows its place in the order.
    static void Logging(bFile*, intptr_t param)
    {
        const Expect* e = reinterpret_cast<const Expect*>(param);
        current->log.push_back(e->label);
        // The read before the callback has landed in full.
        EXPECT_EQ(std::memcmp(e->buffer, e->bytes, e->count), 0) << e->label;
    }

    // Services the queue until it is empty, noting each chunk read (its
    // file and destination). The reads must be whole sectors into aligned
    // memory, so that each is one transfer whose destination stays put.
    std::vector<std::pair<bFile*, unsigned char*>> RunNotingReads()
    {
        std::vector<std::pair<bFile*, unsigned char*>> reads;
        // The iteration limit turns a queue that never empties into a failed comparison in the
        // caller instead of a hang.
        for (int i = 0; i < 1000000 && !AsyncEntryList.IsEmpty(); ++i) {
            AsyncEntry* head = static_cast<AsyncEntry*>(AsyncEntryList.GetHead());
            // The head is examined before it is serviced, since servicing may remove it. Entries
            // without a file, and those whose service function is not the file's read function,
            // are serviced but not noted.
            if (head->File && head->ServiceFunction == head->File->ReadFunction) {
                // One read can stay at the head over many service calls. Comparing with the last
                // noted pair keeps it to one record, while a file that returns later with another
                // destination is noted again.
                std::pair<bFile*, unsigned char*> r{head->File, head->ReadBuf};
                if (reads.empty() || reads.back() != r)
                    reads.push_back(r);
            }
            bServiceFileSystem();
        }
        return reads;
    }
};

QueueTest* QueueTest::current = nullptr;

TEST_F(QueueTest, OperationsOfSeveralFilesCompleteInQueueOrder)
{
    bFile* a = bOpen("a.bin");
    bFile* b = bOpen("b.bin");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::vector<unsigned char> a1(100), b1(200), a2(300), b2(4000);
    Expect ea1{"a1", a1.data(), &kA[0], 100};
    Expect eb1{"b1", b1.data(), &kB[0], 200};
    Expect ea2{"a2", a2.data(), &kA[5000], 300};
    Expect eb2{"b2", b2.data(), &kB[200], 4000};
    bReadAsync(a, a1.data(), 100, Logging, reinterpret_cast<intptr_t>(&ea1));
    EXPECT_TRUE(log.empty()) << "a disc read does not complete at once";
    bReadAsync(b, b1.data(), 200, Logging, reinterpret_cast<intptr_t>(&eb1));
    // The seek is queued while a's first read is still pending. It must take its turn: a1 is still
    // expected from offset 0, and only a2 from 5000.
    bSeek(a, 5000, 0);
    bReadAsync(a, a2.data(), 300, Logging, reinterpret_cast<intptr_t>(&ea2));
    bReadAsync(b, b2.data(), 4000, Logging, reinterpret_cast<intptr_t>(&eb2));
    EXPECT_EQ(bIsAsyncDone(a), 0);
    Drain();
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
    // Seek to 5000 plus 300 bytes read. For b there is no seek, so 200 + 4000 gives 4200, and b2
    // starts at offset 200.
    EXPECT_EQ(a->Position, 5300);
    EXPECT_EQ(b->Position, 4200);
    EXPECT_EQ(a->NumPendingAsync, 0);
    bClose(a);
    bClose(b);
    // With nothing left in the queue, both closes have taken effect by the time bClose returns.
    EXPECT_TRUE(bFileList.IsEmpty());
}

TEST_F(QueueTest, CallbackWaitsForItsReadAndEveryEarlierOperation)
{
    bFile* a = bOpen("a.bin");
    bFile* b = bOpen("b.bin");
    std::vector<unsigned char> big(10000), small(10);
    // b's callback is queued behind a's long read as well as its own: when
    // it runs, both have landed.
    static const std::vector<unsigned char>* earlier;
    static bool earlierComplete;
    earlier = &big;
    earlierComplete = false;
    // A local struct's member function cannot use the automatic variables of the enclosing test,
    // which is why the two values it shares with the test are static.
    struct Check {
        static void Run(bFile* file, intptr_t param)
        {
            earlierComplete = std::memcmp(earlier->data(), kA.data(), 10000) == 0;
            Logging(file, param);
        }
    };
    Expect eb{"b", small.data(), kB.data(), 10};
    // This read has no callback, so its completion can be observed only from b's callback.
    bReadAsync(a, big.data(), 10000, nullptr, 0);
    bReadAsync(b, small.data(), 10, Check::Run, reinterpret_cast<intptr_t>(&eb));
    EXPECT_TRUE(log.empty());
    Drain();
    EXPECT_EQ(log, std::vector<std::string>{"b"});
    EXPECT_TRUE(earlierComplete);
    bClose(a);
    bClose(b);
}

TEST_F(QueueTest, CloseWaitsBehindTheFilesReads)
{
    bFile* a = bOpen("a.bin");
    std::vector<unsigned char> buffer(3000);
    Expect e{"a", buffer.data(), kA.data(), 3000};
    bReadAsync(a, buffer.data(), 3000, Logging, reinterpret_cast<intptr_t>(&e));
    bClose(a);
    EXPECT_EQ(bFileList.CountElements(), 1) << "still open until its close is reached";
    // Services the queue through the read and the close behind it. The buffer and e are locals, so
    // this has to happen before the test returns.
    bBlockUntilAllFilesClosed();
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    EXPECT_TRUE(bFileList.IsEmpty());
}

TEST_F(QueueTest, NullHandlesQueueNothing)
{
    unsigned char buffer[4];
    bSeek(nullptr, 0, 0);
    bReadAsync(nullptr, buffer, 4, Logging, 0);
    // This overload takes offset, buffer, count, chunk size and priority, and returns a record for
    // the pending read. With no file there is no record, and the callback is not run either.
    EXPECT_EQ(bReadAsync(nullptr, 0, buffer, 4, 4, 9, Logging, 0), nullptr);
    EXPECT_TRUE(AsyncEntryList.IsEmpty());
    EXPECT_TRUE(AsyncChunkPriList.IsEmpty());
    EXPECT_EQ(bRead(nullptr, buffer, 4), 1);
    bClose(nullptr);
    EXPECT_EQ(bIsAsyncDone(nullptr), 1);
    // The cast picks the overload for an open file; bFileSize also accepts a name, so a bare
    // nullptr would be ambiguous.
    EXPECT_EQ(bFileSize(static_cast<bFile*>(nullptr)), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(QueueTest, GetFileLoadsTheWholeFileAndAMissingOneGivesAnEmptyBlock)
{
    // Starting from -1 shows that the size is really written, also when the result is 0.
    int size = -1;
    void* data = bGetFile("b.bin", &size, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 5000);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 128, 0u);
    EXPECT_EQ(std::memcmp(data, kB.data(), 5000), 0);
    bFree(data);

    size = -1;
    // The result for a missing file is not null, so callers must tell by the size, and the block
    // still has to be freed.
    void* missing = bGetFile("nothing.bin", &size, 0);
    EXPECT_NE(missing, nullptr);
    EXPECT_EQ(size, 0);
    bFree(missing);
    bFree(bGetFile("nothing.bin", nullptr, 0));
    EXPECT_TRUE(bFileList.IsEmpty());
    EXPECT_TRUE(AsyncEntryList.IsEmpty());
}

TEST_F(QueueTest, NamesOfTwoHundredCharactersAreRefused)
{
    // The length excludes the terminator, so this name is one character longer than the longest
    // that fits.
    std::string name(BFILE_MAX_NAME, 'a');
    EXPECT_EQ(bOpen(name.c_str()), nullptr);
    EXPECT_EQ(bOpen(nullptr), nullptr);
}

// Carries its own pointer to the log, because ChunkedDone is a free function outside the fixture.
struct ChunkDone {
    const char* label;
    std::vector<std::string>* log;
};

void ChunkedDone(bFile*, intptr_t param)
{
    const ChunkDone* d = reinterpret_cast<const ChunkDone*>(param);
    d->log->push_back(d->label);
}

TEST_F(QueueTest, UrgentChunkedReadOvertakesBetweenChunks)
{
    const int chunk = 64 * 1024;
    bFile* fx = bOpen("big.bin");
    bFile* fy = bOpen("big.bin");
    bFile* fz = bOpen("big.bin");
    // Static because half a megabyte is too much to put on the stack, and aligned as
    // RunNotingReads requires.
    alignas(64) static unsigned char x[300000], y[100000], z[100000];
    ChunkDone dx{"x", &log}, dy{"y", &log}, dz{"z", &log};
    // x starts at once and is in its first chunk when y and z arrive.
    ASSERT_NE(bReadAsync(fx, 0, x, 300000, chunk, 8, ChunkedDone, reinterpret_cast<intptr_t>(&dx)), nullptr);
    // A larger number is more urgent: 9 goes ahead of 8. The chunk of 65536 bytes is 32 sectors,
    // and the offsets 0, 2048 and 4096 keep every chunk starting on a sector boundary.
    ASSERT_NE(bReadAsync(fy, 2048, y, 100000, chunk, 9, ChunkedDone, reinterpret_cast<intptr_t>(&dy)), nullptr);
    ASSERT_NE(bReadAsync(fz, 4096, z, 100000, chunk, 8, ChunkedDone, reinterpret_cast<intptr_t>(&dz)), nullptr);
    EXPECT_EQ(bIsAsyncDone(fz), 0) << "a chunked read not yet started is pending";

    auto reads = RunNotingReads();
    // x needs five chunks (4 * 65536 = 262144, then 37856) and y and z two each. The chunk of x
    // under way is not interrupted; y then runs to its end, x resumes at its second chunk, and z,
    // equal to x in priority but queued later, waits for x to finish.
    std::vector<std::pair<bFile*, unsigned char*>> expected = {
        {fx, x},         {fy, y},         {fy, y + chunk},     {fx, x + chunk}, {fx, x + 2 * chunk},
        {fx, x + 3 * chunk}, {fx, x + 4 * chunk}, {fz, z}, {fz, z + chunk}};
    EXPECT_EQ(reads, expected);
    EXPECT_EQ(log, (std::vector<std::string>{"y", "x", "z"}));
    EXPECT_EQ(std::memcmp(x, &kBig[0], 300000), 0);
    EXPECT_EQ(std::memcmp(y, &kBig[2048], 100000), 0);
    EXPECT_EQ(std::memcmp(z, &kBig[4096], 100000), 0);
    EXPECT_TRUE(AsyncChunkPriList.IsEmpty());
    for (bFile* f : {fx, fy, fz}) {
        EXPECT_EQ(f->NumPendingAsync, 0);
        bClose(f);
    }
}

TEST_F(QueueTest, EqualPrioritiesTakeTurnsWithRoundRobin)
{
    const int chunk = 32 * 1024;
    struct Case {
        unsigned char roundRobin;
        std::vector<int> order;  // 0 = p, 1 = q, by chunk
        // With turns, q's second chunk is fifth and p's fourth is sixth, so the shorter read
        // finishes first. Without them p completes all four chunks before q begins.
        std::vector<std::string> done;
    } cases[] = {{0, {0, 0, 0, 0, 1, 1}, {"p", "q"}}, {1, {0, 0, 1, 0, 1, 0}, {"q", "p"}}};
    alignas(64) static unsigned char p[4 * 32 * 1024], q[2 * 32 * 1024];
    for (const Case& c : cases) {
        // Both cases run inside one test and share the fixture's log, so the first case's labels
        // must go.
        log.clear();
        bFileRoundRobin = c.roundRobin;
        bFile* fp = bOpen("big.bin");
        bFile* fq = bOpen("big.bin");
        ChunkDone dp{"p", &log}, dq{"q", &log};
        bReadAsync(fp, 0, p, sizeof p, chunk, 8, ChunkedDone, reinterpret_cast<intptr_t>(&dp));
        bReadAsync(fq, 4096, q, sizeof q, chunk, 8, ChunkedDone, reinterpret_cast<intptr_t>(&dq));
        auto reads = RunNotingReads();
        std::vector<int> order;
        for (auto& r : reads)
            order.push_back(r.first == fp ? 0 : 1);
        EXPECT_EQ(order, c.order) << "round robin " << int(c.roundRobin);
        EXPECT_EQ(log, c.done);
        EXPECT_EQ(std::memcmp(p, &kBig[0], sizeof p), 0);
        EXPECT_EQ(std::memcmp(q, &kBig[4096], sizeof q), 0);
        bClose(fp);
        bClose(fq);
    }
}

TEST_F(QueueTest, ChunkedReadFromTheCurrentPosition)
{
    bFile* f = bOpen("big.bin");
    bSeek(f, 4096, 0);
    alignas(64) static unsigned char buffer[10000];
    ChunkDone d{"r", &log};
    // An offset of -1 means the file's position when the read is reached, here 4096 from the
    // queued seek. The 10000 bytes go as 4096, 4096 and 1808, with one callback after the last.
    bReadAsync(f, -1, buffer, 10000, 4096, 5, ChunkedDone, reinterpret_cast<intptr_t>(&d));
    Drain();
    EXPECT_EQ(log, std::vector<std::string>{"r"});
    EXPECT_EQ(std::memcmp(buffer, &kBig[4096], 10000), 0);
    EXPECT_EQ(f->Position, 4096 + 10000);
    bClose(f);
}

TEST_F(QueueTest, ChunkedReadOfNothingCallsBackOnce)
{
    bFile* f = bOpen("a.bin");
    ChunkDone d{"empty", &log};
    unsigned char buffer[1];
    // A null result is therefore no sign of failure here: unlike with a null file, the callback
    // does run. The drain afterwards must not run it a second time.
    EXPECT_EQ(bReadAsync(f, 0, buffer, 0, 1024, 3, ChunkedDone, reinterpret_cast<intptr_t>(&d)), nullptr)
        << "finished inside the call: no record to hand back";
    Drain();
    EXPECT_EQ(log, std::vector<std::string>{"empty"});
    EXPECT_TRUE(AsyncChunkPriList.IsEmpty());
    EXPECT_EQ(f->NumPendingAsync, 0);
    bClose(f);
}

} // namespace
