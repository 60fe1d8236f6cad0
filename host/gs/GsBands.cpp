#include "host/gs/GsBands.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <pthread.h>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <type_traits>
#include <vector>

#include <sys/mman.h>

#include "host/gs/GsMemory.h"
#include "host/gs/GsRaster.h"

namespace {

// Stripes of 32 rows: a whole number of blocks (8 rows high in every
// format), so two stripes of one buffer never share a byte even where they
// share a 16-bit buffer's page (64 rows high), and fine enough that a frame
// whose players fill a few rows of the screen still gives every thread
// something to draw. Buffers are compared a page row at a time, which keeps
// two different buffers' stripes apart.
constexpr int kFineStripeShift = 5;
constexpr int kStripes = 2048 >> kFineStripeShift;
// One more queue after the stripes for work that touches memory in no
// stripe's shape: a host transfer's data, or a primitive that reads what it
// draws. Each of its entries waits behind a fence for everything queued
// before it and holds everything queued after it behind another, so that
// the kicking thread goes on in place of waiting for the drawing threads.
constexpr int kSerial = kStripes;
constexpr int kQueues = kStripes + 1;
// Queue sizes: a match frame kicks about 50 000 primitives and changes
// state about 1 500 times. Before a ring's slots are reused the kicking
// thread waits for the primitives that read them, kicked most of a frame
// ago and nearly always drawn by then: not for the whole queue.
constexpr uint64_t kCommands = 65536;
constexpr uint64_t kSnapshots = 2048;
// Where every stripe's queue stood at each multiple of this many commands:
// how "every command before this one is drawn" is told without a drain.
constexpr uint64_t kMarkEvery = 512;
constexpr uint64_t kMarks = kCommands / kMarkEvery;
static_assert(kCommands <= 65536, "stripes name commands by 16-bit slots");
// Copies of the CLUT buffer, one ring slot per change: a copy is only taken
// with a new register snapshot, so with as many slots as snapshots a slot
// comes round only after every snapshot that used it has come round too.
constexpr uint64_t kCluts = kSnapshots;
constexpr int kClutHalves = 512;
// Workers are told about new primitives in groups, not one at a time.
constexpr uint64_t kPublishEvery = 32;
// A batch of a few large primitives (a full-screen sprite that blends one
// buffer onto another) is handed over as soon as it covers the pixels of
// this many small ones per primitive of the shared batch size: drawing it
// whole on the kicking thread would keep it from the game for longer than
// waking the drawing threads takes.
constexpr uint64_t kPixelsPerPrimitive = 64;
// How long the kicking thread polls before it sleeps: long enough to
// bridge the gap between two groups of one model.
constexpr int kSpins = 2000;
// How long an idle drawing thread polls before it sleeps: long enough to
// bridge the gaps between the passes of a frame, so that the kicking thread
// seldom has to wake one (a call into the kernel and, in a virtual machine,
// a signal to another processor, each costing it microseconds), short
// enough that a drawing thread gives its core back soon after a frame's
// drawing. Timed, not counted: a pause takes 10 to 150 cycles by processor.
constexpr uint64_t kIdleSpinNanoseconds = 500000;
constexpr int kPausesPerClockLook = 64;
// The kicking thread writes this many slots ahead of itself into its cache,
// so that taking back lines the drawing threads have read does not stall it.
constexpr uint64_t kPrefetchAhead = 16;
// A match frame reads about a hundred textures between two waits.
constexpr int kMaxBuffers = 8, kMaxTextures = 192;
// Fences not yet known passed: a match frame makes one or two, and two for
// each piece of work in the serial queue. When all are in flight the next
// waits for the oldest.
constexpr uint64_t kFences = 128;
// A stripe's queue holds an entry for a fence only if it has commands after
// it, and an entry not yet passed means every later fence of that stripe is
// not passed either: at most kFences + 1 of them wait in one stripe.
constexpr uint64_t kStripeFences = 2 * kFences;
constexpr uint64_t kTme = 1 << 4, kCtxt = 1 << 9;
// The serial queue's host writes: a record each, their data copied into a
// ring. A piece of data larger than a quarter of the ring is written at
// once, after a wait.
constexpr uint64_t kSerialRecords = 512;
constexpr uint64_t kSerialData = uint64_t{4} << 20;
// Serial commands that run a host write, or load the CLUT into a copy of
// the buffer, in place of drawing a primitive.
constexpr int kQueuedWrite = -1, kQueuedClut = -2;

// Asks for a line in this core's cache, owned for writing, ahead of the
// write. A hint only: processors without it take it as a no-op.
inline void prefetchForWrite(const void* p)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p, 1);
#endif
}

inline void spinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

struct alignas(64) Command {
    GsVertex vertices[3];
    uint64_t prim;
    uint64_t snapshot;
    int type;
    int rowLo, rowHi;   // the rows it can draw, inside its scissor
    int stripeShift;    // its batch's
};

using Range = GsByteRange;
using Buffer = GsBandBuffer;

// What the kicking thread keeps of a batch behind a fence not yet known
// passed: where the stripes' queues stood, and the memory the batch writes
// and reads, so that the host waits for it only when it touches that memory.
struct FencedBatch {
    uint64_t at[kQueues];
    uint64_t written;   // commands before the fence
    int bufferCount, textureCount;
    Buffer buffers[kMaxBuffers];
    Range textures[kMaxTextures];
    // For a texture only queued CLUT loads read: the last one's serial
    // entry, plus one, which a write there need wait for alone (else 0).
    uint64_t textureSerial[kMaxTextures];
};

// What primitives drawn with one state touch.
struct Footprint {
    bool bandable = true;   // its buffers keep to their rows
    int stripeShift = kFineStripeShift;   // the finest stripes its buffers allow
    int buffers = 0;
    Buffer buffer[2];       // frame, depth
    bool textured = false;
    Range texture{};
};

constexpr uint64_t kMemoryBytes = GS_LOCAL_MEMORY_BYTES;

// With stripes of 1 << stripeShift rows.
Footprint footprintOf(const GsRegs& regs, uint64_t prim, int stripeShift)
{
    Footprint f;
    int ctx = (prim & kCtxt) ? 1 : 0;
    uint64_t frame = regs.r[GS_FRAME_1 + ctx], zbuf = regs.r[GS_ZBUF_1 + ctx], test = regs.r[GS_TEST_1 + ctx];
    uint64_t scissor = regs.r[GS_SCISSOR_1 + ctx];
    int scx1 = static_cast<int>(gsField(scissor, GS_SCISSOR_SCAX1));
    int scy0 = static_cast<int>(gsField(scissor, GS_SCISSOR_SCAY0)), scy1 = static_cast<int>(gsField(scissor, GS_SCISSOR_SCAY1));
    if (scy0 > scy1)
        return f;   // draws nothing
    uint32_t fbw = gsField(frame, GS_FRAME_FBW);
    // Pixels past the buffer's width land on later rows' pages.
    if (scx1 >= static_cast<int>(fbw) * 64) {
        f.bandable = false;
        return f;
    }
    auto addBuffer = [&](uint32_t pageField, int bits, int psm) {
        Buffer& b = f.buffer[f.buffers++];
        b.psm = psm;
        b.base = uint64_t{pageField} * GS_PAGE_BYTES;
        b.rowBytes = uint64_t{fbw} * GS_PAGE_BYTES;
        b.pageShift = bits == 16 ? 6 : 5;
        b.stripeShift = stripeShift;
        b.stripeLo = scy0 >> stripeShift;
        b.stripeHi = scy1 >> stripeShift;
        if (b.extent().end > kMemoryBytes)
            f.bandable = false;
    };
    int fpsm = static_cast<int>(gsField(frame, GS_FRAME_PSM));
    int fbBits = gsIsValidPsm(fpsm) && gsBitsPerPixel(fpsm) >= 16 ? gsBitsPerPixel(fpsm) : 32;
    addBuffer(gsField(frame, GS_FRAME_FBP), fbBits, fpsm);
    bool zte = gsField(test, GS_TEST_ZTE) != 0;
    bool zRead = zte && gsField(test, GS_TEST_ZTST) >= 2;
    if (zRead || gsField(zbuf, GS_ZBUF_ZMSK) == 0) {
        int zpsm = 0x30 | static_cast<int>(gsField(zbuf, GS_ZBUF_PSM));
        addBuffer(gsField(zbuf, GS_ZBUF_ZBP), gsIsValidPsm(zpsm) ? gsBitsPerPixel(zpsm) : 32, zpsm);
    }
    if (f.buffers == 2 && gsBandsCrossStripes(f.buffer[0], f.buffer[1]))
        f.bandable = false;

    if (prim & kTme) {
        // Texel coordinates end up in 0-1023 whatever the wrap mode: the
        // texture's size, or the region fields for the region modes.
        uint64_t tex0 = regs.r[GS_TEX0_1 + ctx], clamp = regs.r[GS_CLAMP_1 + ctx];
        int psm = static_cast<int>(gsField(tex0, GS_TEX0_PSM));
        uint32_t tbw = gsField(tex0, GS_TEX0_TBW);
        uint32_t tw = std::min<uint32_t>(gsField(tex0, GS_TEX0_TW), 10), th = std::min<uint32_t>(gsField(tex0, GS_TEX0_TH), 10);
        uint32_t maxU = gsField(clamp, GS_CLAMP_WMS) >= 2 ? 1023 : (1u << tw) - 1;
        uint32_t maxV = gsField(clamp, GS_CLAMP_WMT) >= 2 ? 1023 : (1u << th) - 1;
        const GsPageGrid g = gsPageGrid(psm, tbw);
        uint64_t lastPage = uint64_t{maxV >> g.yShift} * g.pagesPerRow + (maxU >> g.xShift);
        uint64_t begin = uint64_t{gsField(tex0, GS_TEX0_TBP0)} * GS_BLOCK_BYTES;
        f.textured = true;
        f.texture = {begin, begin + (lastPage + 1) * GS_PAGE_BYTES};
        // A texture that wraps round the end of memory may read any of it.
        if (f.texture.end > kMemoryBytes)
            f.texture = {0, kMemoryBytes};
    }
    return f;
}

// Whether a state may be drawn in bands on its own (a texture inside its own
// buffers needs the one-thread order of its pixels).
bool bandableAlone(const Footprint& f)
{
    if (!f.bandable)
        return false;
    for (int i = 0; i < f.buffers && f.textured; ++i)
        if (f.texture.overlaps(f.buffer[i].extent()))
            return false;
    return true;
}

// One stripe's queue: the commands that reach it, in kick order, as slots of
// the command ring. Whoever holds `busy` draws it, so the stripe's memory is
// touched by one thread at a time and always in kick order; the next holder
// sees the last one's pixels through busy's release and acquire.
//
// A fence in the queue keeps the entries after it from being drawn until
// every stripe has drawn the entries queued before the fence: what comes
// after it reads or writes memory the earlier ones touch in other stripes.
struct alignas(64) Stripe {
    std::atomic<uint64_t> published{0};   // entries the drawing threads may draw
    // Written by the kicking thread: entry fenceAt[i] waits for fence
    // fenceSequence[i] (both i % kStripeFences).
    std::atomic<uint64_t> fencesWritten{0};
    std::atomic<uint64_t> fenceAt[kStripeFences];
    std::atomic<uint64_t> fenceSequence[kStripeFences];
    alignas(64) std::atomic<uint64_t> done{0};
    std::atomic<bool> busy{false};
    // The fence the last holder left the stripe at (0: none): a thread
    // that finds it not yet passed goes on without taking the stripe, so
    // that a stripe held up at a fence costs the threads looking for work
    // a read, not a write to a line every fence check reads.
    std::atomic<uint64_t> heldAt{0};
    std::atomic<uint64_t> drawNanoseconds{0};   // for measuring, by whoever holds busy
    uint64_t fencesDone = 0;                    // fences passed, by whoever holds busy
};

// A fence as the drawing threads see it: the entries each stripe must have
// drawn first. The kicking thread reuses a slot only once its fence has been
// passed, so a drawing thread that finds another fence's number in it, or 0
// (the slot being rewritten), goes on. The number is read again after the
// entries: one that read them as they were rewritten would wait for the
// later fence, which may wait for this very stripe.
struct FenceSlot {
    std::atomic<uint64_t> sequence{0};
    std::atomic<int> lo{0}, hi{-1};
    std::atomic<uint64_t> at[kQueues];
};

uint64_t nanosecondsNow()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The rings every kick writes into and the drawing threads read behind it,
// in pages of 2 MB where the system gives them: with pages of 4 KB the
// kicking thread meets a page it has no translation for every few dozen
// commands, and each look-up walks the guest's and the host's tables.
constexpr size_t kHugePage = size_t{2} << 20;

struct FreeRing {
    void operator()(void* ring) const { std::free(ring); }
};
template <typename T>
using Ring = std::unique_ptr<T[], FreeRing>;

// `count` elements of a type with nothing to construct, not yet touched.
template <typename T>
Ring<T> newRing(size_t count)
{
    static_assert(std::is_trivially_default_constructible_v<T>);
    size_t bytes = (count * sizeof(T) + kHugePage - 1) & ~(kHugePage - 1);
    void* ring = std::aligned_alloc(kHugePage, bytes);
    if (!ring)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(ring, bytes, MADV_HUGEPAGE);   // a hint: without it the ring works the same
#endif
    return Ring<T>(static_cast<T*>(ring));
}

// Commands before `before` whose rows lie in rowLo..rowHi.
struct Readers {
    uint64_t before = 0;
    int rowLo = 1 << 30, rowHi = -1;
};

// The queue and the drawing threads. The fields after the condition
// variables belong to whichever thread drives the GS (one at a time).
struct Pool {
    int threads = 0;
    Ring<Command> commands = newRing<Command>(kCommands);
    Ring<GsRegs> snapshots = newRing<GsRegs>(kSnapshots);
    uint32_t snapshotClut[kSnapshots] = {};   // the CLUT slot each snapshot draws with
    std::unique_ptr<uint16_t[]> cluts{new uint16_t[kCluts * kClutHalves]};
    uint32_t clutVersions[kCluts] = {};
    // A copy a queued CLUT load makes is ready once serial entry
    // clutNeed - 1 is done (0: made by the kicking thread); clutDone is
    // the last such entry done, plus one, written as it is done.
    uint64_t clutNeed[kCluts] = {};
    std::unique_ptr<std::atomic<uint64_t>[]> clutDone{new std::atomic<uint64_t>[kCluts]()};
    // kStripes rings of kCommands entries: a stripe never holds more than the
    // command ring, which drains whenever it comes round.
    Ring<uint16_t> bins = newRing<uint16_t>(kQueues * kCommands);
    std::unique_ptr<Stripe[]> stripes{new Stripe[kQueues]};
    std::vector<std::thread> workers;

    // Each line below is written by one side and read by the other: kept
    // apart, a drawing thread's write does not take from the kicking thread
    // a line it writes at every publication, nor the other way round.
    // Written by the kicking thread, read by every idle drawing thread.
    alignas(64) std::atomic<int> stripeLimit{0};      // stripes ever queued to: the ones to look at
    std::atomic<uint64_t> generation{0};  // publications so far
    std::atomic<bool> stop{false};
    // 1 while drawing thread w sleeps, or is about to: whoever wakes it sets 0.
    alignas(64) std::atomic<uint32_t> asleep[GS_MAX_DRAWING_THREADS] = {};
    alignas(64) std::atomic<bool> kickerWaiting{false};
    // Bumped, with a wake, when a thread that drew something finds another
    // waiting at a fence: what it drew may have been what the fence waited for.
    alignas(64) std::atomic<uint64_t> fenceGeneration{0};
    std::atomic<bool> fenceWaiting{false};
    // For measuring, each thread's own (the kicking thread's last), so
    // that counting is no write to a shared line.
    struct alignas(64) Counters {
        std::atomic<uint64_t> idleNanoseconds{0};   // drawing threads only
        // Of that, the time that began with entries published but none to
        // take: their stripe held by another thread, or at a fence or a
        // CLUT copy not yet reached. The rest began with nothing published.
        std::atomic<uint64_t> idleHeldNanoseconds{0}, idleFencedNanoseconds{0};
        std::atomic<uint64_t> fenceStops{0}, clutStops{0};
        void add(std::atomic<uint64_t>& counter, uint64_t n)
        {
            counter.store(counter.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
        }
    };
    Counters counters[GS_MAX_DRAWING_THREADS + 1];
    Counters& kickerCounters() { return counters[GS_MAX_DRAWING_THREADS]; }
    std::unique_ptr<FenceSlot[]> fenceSlots{new FenceSlot[kFences]};
    alignas(64) std::mutex mutex;
    std::condition_variable wakeKicker;

    alignas(64) uint64_t written = 0;        // commands queued so far
    uint64_t drained = 0;        // commands known drawn
    uint64_t binned = 0;         // commands put in their stripes' queues
    bool shared = false;         // the batch has been handed to the drawing threads
    bool wakeUnsure = false;     // the last publication may have missed a sleeper
    uint64_t batchPixels = 0;    // the batch's primitives' bounding boxes, in pixels
    uint64_t binWritten[kQueues] = {};
    uint64_t binPublished[kQueues] = {};     // binWritten as the stripes were last told it
    uint64_t stripeTimeSeen[kQueues] = {};   // each stripe's drawNanoseconds at the last drain
    // binWritten as it was at command m * kMarkEvery, for the last kMarks m.
    uint64_t marks[kMarks][kQueues] = {};
    uint64_t markBinned[kMarks] = {};   // commands before this one were in the stripes' queues
    uint64_t lastMark = 0;
    uint64_t snapshotStart[kSnapshots] = {};   // the first command kicked with each snapshot
    // Fences made so far, and of those the ones known passed; a stripe's
    // queue has an entry for fence stripeFence[s] and those before it.
    uint64_t fenceCount = 0, fencesPassed = 0;
    uint64_t fenceWritten = 0;   // commands queued before the last fence
    uint64_t stripeFence[kQueues] = {};
    // The fence stripe s must wait for before its next command: the last
    // one, or, behind a narrow fence, the one before it until a state
    // queued there touches what the narrow fence's batch touches.
    uint64_t stripeWant[kQueues] = {};
    // The last fence is narrow: made when a state could not join a batch of
    // drawing alone, it holds only the stripes whose new drawing reads or
    // writes that batch's memory across stripes; the others go on, behind
    // the fence before it, which is a whole one or passed.
    bool narrow = false;
    // Host writes and lone primitives queued in the serial queue so far, and
    // before the last fence: memory they write is not in a buffer's shape.
    uint64_t serialWrites = 0, serialWritesAtFence = 0;
    FencedBatch fenced[kFences];
    // The kicking thread's own drawing state for stripes it draws while it waits.
    std::unique_ptr<GsRegs> kickerRegs{new GsRegs()};
    uint64_t kickerSnapshot = ~0ull;
    int dirtyLo = kQueues, dirtyHi = -1;   // stripes queued to since the last publication
    int usedLo = kQueues, usedHi = -1;     // and since the last drain
    uint64_t snapshotCount = 0;  // snapshots taken so far
    uint64_t clutCount = 0;      // CLUT copies taken so far
    uint32_t copiedVersion = 0;  // the CLUT version of the last copy
    // Whether a register copy draws with the latest CLUT copy: one that none
    // does may take a queued load in place.
    bool clutSlotUsed = true;
    // A CLUT load queued and not yet known done: the live buffer lags behind
    // its copy, which every load after it goes into too, until it is taken
    // back.
    bool clutPending = false;
    uint64_t clutPendingEntry = 0;
    uint32_t clutPendingSlot = 0, clutPendingVersion = 0;
    GsBandsStats stats;
    bool stateChanged = true;
    uint64_t epoch = 0;          // drains and fences so far
    // The batch: what has been queued since the last drain or fence.
    Buffer buffers[kMaxBuffers];
    int bufferCount = 0;
    Range textures[kMaxTextures];
    // Which of the batch's commands may read texture k: a write into it
    // waits for them alone.
    Readers textureReaders[kMaxTextures] = {};
    // And which serial entry, plus one, is the last queued CLUT load that
    // reads it (0: none).
    uint64_t textureSerial[kMaxTextures] = {};
    int textureCount = 0;
    // The admission of the current state.
    uint64_t admittedKey = ~0ull, admittedSnapshot = ~0ull, admittedEpoch = ~0ull;
    bool alone = false;
    // The current state's footprint, when it is drawn alone: whether its
    // memory is known well enough for it to wait in the serial queue.
    Footprint aloneFootprint;
    bool aloneQueueable = false;
    // Host writes in the serial queue: record i for its entry i, their data
    // back to back in serialData from byte serialRecords[i].dataBegin; the
    // entries before serialRetired are known done.
    struct SerialRecord {
        GsBandsQueuedWrite run;
        GsBandsClutLoad clutLoad;   // a CLUT load's, into copy clutTo made from clutFrom
        uint32_t clutFrom, clutTo;
        uint64_t dataBegin, dataEnd;
        alignas(16) unsigned char state[GS_BANDS_QUEUED_STATE];
    };
    std::unique_ptr<SerialRecord[]> serialRecords{new SerialRecord[kSerialRecords]};
    Ring<uint8_t> serialData = newRing<uint8_t>(kSerialData);
    uint64_t serialBytes = 0;     // bytes ever put in serialData, with the gaps left at its end
    uint64_t serialRetired = 0;
    int admittedTexture = -1;   // the batch texture the current state reads
    // Serial entries queued since the last fence, with nothing else after
    // them: the fence that holds later drawing behind them waits for the
    // next thing queued that is not one, so that a run of uploads takes one
    // fence after it, not one after each. serialWritten: written after the last.
    bool serialOpen = false;
    uint64_t serialWritten = 0;
    int stripeShift = kFineStripeShift;   // the batch's stripes
    // The current state's offset and scissor, in pixels.
    struct Clip {
        int offsetX, offsetY;
        int columnLo, columnHi, rowLo, rowHi;
    } clip{};
};
using Clip = Pool::Clip;

// Read at every kick: away from what other threads write.
alignas(64) std::unique_ptr<Pool> gPool;
uint64_t gSharedBatch = GS_BANDS_SHARED_BATCH;
std::atomic<GsBandsFenceHook> gFenceHook{nullptr};

// Makes this thread decode palettes from the CLUT a snapshot was taken with.
void useClutOf(const Pool& p, uint64_t snapshot)
{
    uint32_t slot = p.snapshotClut[snapshot % kSnapshots];
    gsRasterDrawWithClut(&p.cluts[size_t{slot} * kClutHalves], p.clutVersions[slot]);
}

// Runs an entry of the serial queue: a host write, or a primitive drawn
// whole with the registers of its kick.
void runSerial(const Pool& p, const Command& c, const GsRegs& mine);

// Draws a command's part in stripe s.
void drawCommand(const Command& c, const GsRegs& snapshot, GsRegs& mine, int s)
{
    int ctx = (c.prim & kCtxt) ? 1 : 0;
    uint64_t scissor = snapshot.r[GS_SCISSOR_1 + ctx];
    // The scissor's rows inside the stripe, the same for every primitive of
    // a register copy: the primitive's own rows would make a new set of
    // registers for nearly every primitive, and each drawing thread decode
    // its state afresh. It draws no row outside its own either way.
    int rows = 1 << c.stripeShift;
    int y0 = std::max(static_cast<int>(gsField(scissor, GS_SCISSOR_SCAY0)), s * rows);
    int y1 = std::min(static_cast<int>(gsField(scissor, GS_SCISSOR_SCAY1)), s * rows + rows - 1);
    mine.r[GS_SCISSOR_1 + ctx] = (scissor & 0x07FF07FFull) | uint64_t(y0) << 32 | uint64_t(y1) << 48;
    gsDrawPrimitive(mine, c.prim, c.type, c.vertices);
    mine.r[GS_SCISSOR_1 + ctx] = scissor;
}

// Tells whoever draws a stripe from now on to wake the drawing threads. A
// flag found set needs no store: whoever clears it bumps fenceGeneration
// afterwards, which every thread that looks for work read before it
// looked, so the look that found it set is not slept through.
void flagFenceWaiting(Pool& p)
{
    if (!p.fenceWaiting.load())
        p.fenceWaiting.store(true);
}

// Whether every stripe has drawn what was queued before fence `sequence`;
// stripe s, which asks, has.
bool fenceReached(Pool& p, uint64_t sequence, int s)
{
    const FenceSlot& f = p.fenceSlots[sequence % kFences];
    if (f.sequence.load(std::memory_order_acquire) != sequence)
        return true;   // passed, and its slot taken by a later fence
    // Acquiring loads: one that reads a value of the slot's next fence makes
    // the second look at the number find it changed.
    int lo = f.lo.load(std::memory_order_acquire), hi = f.hi.load(std::memory_order_acquire);
    bool drawn = true;
    for (int t = lo; t <= hi && drawn; ++t)
        drawn = t == s || p.stripes[t].done.load() >= f.at[t].load(std::memory_order_acquire);
    return drawn || f.sequence.load(std::memory_order_acquire) != sequence;
}

// The same, for a thread about to leave the stripe for later: the flag tells
// whoever draws a stripe from now on to wake the drawing threads, so that
// one of them comes back once the fence is passed. Set before the last look,
// so that a stripe finished after it cannot go unnoticed.
bool fencePassed(Pool& p, uint64_t sequence, int s)
{
    if (fenceReached(p, sequence, s))
        return true;
    flagFenceWaiting(p);
    return fenceReached(p, sequence, s);
}

bool wakeIfAsleep(Pool& p, int w);

// Whether the CLUT copy a register copy draws with is ready; for a thread
// about to leave the stripe for later, flagged the way fencePassed does, so
// that the serial entry that makes it wakes the drawing threads.
bool clutReady(const Pool& p, uint64_t snapshot)
{
    const uint32_t slot = p.snapshotClut[snapshot % kSnapshots];
    const uint64_t need = p.clutNeed[slot];
    return need == 0 || p.clutDone[slot].load() >= need;
}

bool clutPassed(Pool& p, uint64_t snapshot)
{
    if (clutReady(p, snapshot))
        return true;
    flagFenceWaiting(p);
    return clutReady(p, snapshot);
}

// Wakes the first drawing thread found asleep, which wakes the others: each
// wake costs the waker microseconds in the kernel. True when one was.
bool wakeOne(Pool& p)
{
    for (int w = 0; w < p.threads; ++w)
        if (wakeIfAsleep(p, w))
            return true;
    return false;
}

void wakeKickerIfWaiting(Pool& p)
{
    if (p.kickerWaiting.load()) {
        // The kicking thread is waiting already, or sees the progress
        // before it waits, once the lock has been through our hands.
        { std::lock_guard<std::mutex> lock(p.mutex); }
        p.wakeKicker.notify_all();
    }
}

// After a thread drew part of a stripe: if some stripe waits at a fence,
// this may be what it waited for; the drawing threads look again.
void wakeFenceWaiters(Pool& p)
{
    if (!p.fenceWaiting.load() || !p.fenceWaiting.exchange(false))
        return;
    p.fenceGeneration.fetch_add(1);
    wakeOne(p);
    wakeKickerIfWaiting(p);
}

// Draws what is published of stripe s, up to entry `limit`, unless another
// thread holds it or it has nothing waiting; returns how many of its entries
// it drew.
uint64_t drawStripe(Pool& p, int s, GsRegs& mine, uint64_t& mineSnapshot, Pool::Counters& counters,
                    uint64_t limit = ~0ull)
{
    Stripe& st = p.stripes[s];
    if (st.done.load(std::memory_order_relaxed) >= std::min(limit, st.published.load(std::memory_order_relaxed)))
        return 0;
    // Left at a fence that still holds: nothing to draw there yet. Flagged
    // as its holder flagged it, so that the fence's passing is not missed.
    if (const uint64_t held = st.heldAt.load(std::memory_order_acquire); held != 0 && !fencePassed(p, held, s))
        return 0;
    if (st.busy.load(std::memory_order_relaxed) || st.busy.exchange(true, std::memory_order_acquire))
        return 0;
    gsRasterNewBatch();
    uint64_t start = nanosecondsNow();
    const uint64_t first = st.done.load(std::memory_order_relaxed);
    uint64_t next = first;
    uint64_t available = std::min(limit, st.published.load(std::memory_order_acquire));
    const uint64_t fences = st.fencesWritten.load(std::memory_order_acquire);
    const uint16_t* bin = &p.bins[static_cast<size_t>(s) * kCommands];
    uint64_t heldAt = 0;
    // Another thread may have drawn past `limit` since the look above.
    while (next < available) {
        uint64_t end = available;
        if (st.fencesDone < fences) {
            const size_t f = st.fencesDone % kStripeFences;
            const uint64_t at = st.fenceAt[f].load(std::memory_order_relaxed);
            if (at == next) {
                const uint64_t sequence = st.fenceSequence[f].load(std::memory_order_relaxed);
                if (!fencePassed(p, sequence, s)) {
                    heldAt = sequence;
                    counters.add(counters.fenceStops, 1);
                    if (GsBandsFenceHook hook = gFenceHook.load(std::memory_order_relaxed)) [[unlikely]]
                        hook(&mine == p.kickerRegs.get());
                    break;   // what is left waits for other stripes
                }
                ++st.fencesDone;
                gsRasterNewBatch();
                continue;
            }
            end = std::min(end, at);
        }
        bool held = false;
        for (; next < end; ++next) {
            const Command& c = p.commands[bin[next % kCommands]];
            const GsRegs& snapshot = p.snapshots[c.snapshot % kSnapshots];
            if (c.snapshot != mineSnapshot) {
                // Its CLUT copy still being loaded in the serial queue: what
                // is left waits for it, as at a fence.
                if (!clutPassed(p, c.snapshot)) [[unlikely]] {
                    counters.add(counters.clutStops, 1);
                    held = true;
                    break;
                }
                mine = snapshot;
                mineSnapshot = c.snapshot;
                useClutOf(p, c.snapshot);
            }
            if (s == kSerial) [[unlikely]] {
                runSerial(p, c, mine);
                if (c.type == kQueuedClut)
                    wakeFenceWaiters(p);
            } else {
                drawCommand(c, snapshot, mine, s);
            }
        }
        if (held)
            break;
    }
    st.drawNanoseconds.store(st.drawNanoseconds.load(std::memory_order_relaxed) + nanosecondsNow() - start,
                             std::memory_order_relaxed);
    // Ordered against the kicking thread's kickerWaiting: it must see either
    // this or that it has to be woken; and against fenceWaiting the same way.
    if (st.heldAt.load(std::memory_order_relaxed) != heldAt)
        st.heldAt.store(heldAt, std::memory_order_relaxed);
    st.done.store(next);
    st.busy.store(false, std::memory_order_release);
    if (next != first)
        wakeFenceWaiters(p);
    return next - first;
}

// One pass over the stripes: a worker's own ones (s mod threads) first, so
// that a stripe's memory mostly stays in one cache, then any other that
// waits, so that a thread whose stripes are empty takes on another's.
bool drawPending(Pool& p, int worker, GsRegs& mine, uint64_t& mineSnapshot)
{
    int limit = p.stripeLimit.load(std::memory_order_acquire);
    bool drew = false;
    Pool::Counters& counters = p.counters[worker];
    for (int s = worker; s < limit; s += p.threads)
        drew |= drawStripe(p, s, mine, mineSnapshot, counters) != 0;
    if (drew)
        return true;
    for (int s = 0; s < limit; ++s)
        drew |= drawStripe(p, s, mine, mineSnapshot, counters) != 0;
    return drew;
}

// Wakes drawing thread w if it sleeps; true when it did. Whoever takes the
// flag makes the one kernel call.
bool wakeIfAsleep(Pool& p, int w)
{
    std::atomic<uint32_t>& asleep = p.asleep[w];
    if (asleep.load() == 0 || asleep.exchange(0) == 0)
        return false;
    asleep.notify_one();
    return true;
}

// Why a drawing thread found nothing to draw, for measuring: nothing was
// published, or what was is held by another thread, or waits at a fence or
// for a CLUT copy (the stripe left with its fence noted).
enum class IdleCause { Empty, Held, Fenced };

IdleCause idleCause(const Pool& p)
{
    IdleCause cause = IdleCause::Empty;
    const int limit = p.stripeLimit.load(std::memory_order_relaxed);
    for (int s = 0; s < limit; ++s) {
        const Stripe& st = p.stripes[s];
        if (st.done.load(std::memory_order_relaxed) >= st.published.load(std::memory_order_relaxed))
            continue;
        if (st.heldAt.load(std::memory_order_relaxed) != 0 && !st.busy.load(std::memory_order_relaxed))
            return IdleCause::Fenced;
        cause = IdleCause::Held;
    }
    return cause;
}

void workerMain(Pool* pool, int worker)
{
    // Named for profilers and debuggers.
    char name[16];
    std::snprintf(name, sizeof name, "gs draw %d", worker);
    pthread_setname_np(pthread_self(), name);
    uint64_t mineSnapshot = ~0ull;
    auto mine = std::make_unique<GsRegs>();
    for (;;) {
        // Read before looking, so that a publication or a passed fence
        // during the pass is not slept through.
        uint64_t seen = pool->generation.load(), seenFences = pool->fenceGeneration.load();
        if (drawPending(*pool, worker, *mine, mineSnapshot)) {
            wakeKickerIfWaiting(*pool);
            continue;
        }
        auto news = [&](std::memory_order order) {
            return pool->generation.load(order) != seen || pool->fenceGeneration.load(order) != seenFences;
        };
        // For measuring: from here to the next look, nothing to draw.
        struct IdleClock {
            Pool::Counters& counters;
            uint64_t start;
            IdleCause cause;
            ~IdleClock()
            {
                const uint64_t spent = nanosecondsNow() - start;
                counters.add(counters.idleNanoseconds, spent);
                if (cause == IdleCause::Fenced)
                    counters.add(counters.idleFencedNanoseconds, spent);
                else if (cause == IdleCause::Held)
                    counters.add(counters.idleHeldNanoseconds, spent);
            }
        } idle{pool->counters[worker], nanosecondsNow(), idleCause(*pool)};
        for (int i = 1; !news(std::memory_order_relaxed) && !pool->stop.load(std::memory_order_relaxed); ++i) {
            spinPause();
            if (i % kPausesPerClockLook == 0) {
                if (nanosecondsNow() - idle.start >= kIdleSpinNanoseconds)
                    break;
                // The kicking thread, and the thread that feeds it, may
                // share this core and hold the frame up: they come first.
                std::this_thread::yield();
            }
        }
        if (news(std::memory_order_seq_cst))
            continue;
        // Flagged before the last look, so that a publication after it
        // finds this thread to wake.
        std::atomic<uint32_t>& asleep = pool->asleep[worker];
        asleep.store(1);
        if (pool->stop.load() || news(std::memory_order_seq_cst)) {
            asleep.store(0);
        } else {
            asleep.wait(1);
            // The kicking thread wakes one sleeper, which wakes the others:
            // each wake costs the waker microseconds in the kernel, time the
            // kicking thread, which holds the frame up, does not have. Only
            // a thread woken for news passes it on: one woken by another's
            // wake for news it has already seen would wake the others in
            // turn, and the threads would keep each other awake with nothing
            // to draw, a core or more kept busy while the game waits for
            // the blank.
            if (news(std::memory_order_seq_cst))
                for (int w = 0; w < pool->threads; ++w)
                    wakeIfAsleep(*pool, w);
        }
        if (pool->stop.load())
            return;   // stopped with nothing left
    }
}

// The latest fence goes in stripe s's queue ahead of its first command
// after it: the earlier ones are implied by it. Past fences need no entry.
[[gnu::noinline]] void queueFence(Pool& p, int s)
{
    const uint64_t want = p.stripeWant[s];
    p.stripeFence[s] = want;
    if (p.fencesPassed >= want)
        return;
    Stripe& st = p.stripes[s];
    uint64_t i = st.fencesWritten.load(std::memory_order_relaxed);
    st.fenceAt[i % kStripeFences].store(p.binWritten[s], std::memory_order_relaxed);
    st.fenceSequence[i % kStripeFences].store(want, std::memory_order_relaxed);
    st.fencesWritten.store(i + 1, std::memory_order_release);
}

// Puts a command in the queues of stripes first to last. Most of a frame's
// primitives are a few pixels high and reach one stripe.
inline void binCommand(Pool& p, uint64_t slot, int first, int last)
{
    uint16_t* bins = p.bins.get();
    for (int s = first; s <= last; ++s) {
        if (p.stripeFence[s] != p.stripeWant[s]) [[unlikely]]
            queueFence(p, s);
        bins[static_cast<size_t>(s) * kCommands + p.binWritten[s]++ % kCommands] = static_cast<uint16_t>(slot);
    }
    p.dirtyLo = std::min(p.dirtyLo, first);
    p.dirtyHi = std::max(p.dirtyHi, last);
}

// Puts the commands queued while the batch stayed on the kicking thread in
// their stripes' queues: once per command, so that each thread reads only
// those of the stripes it draws. A handed-over batch's commands are put
// there as they are kicked.
void bin(Pool& p)
{
    for (; p.binned != p.written; ++p.binned) {
        uint64_t slot = p.binned % kCommands;
        const Command& c = p.commands[slot];
        if (c.stripeShift < 0)
            binCommand(p, slot, kSerial, kSerial);
        else
            binCommand(p, slot, c.rowLo >> c.stripeShift, c.rowHi >> c.stripeShift);
    }
}

// How a publication finds the drawing threads asleep. Before a wait it must
// not miss one, so the generation's bump is ordered before the look at their
// flags: a locked instruction, which holds the kicking thread until all its
// stores (the commands' lines) have left for memory. Between kicks a thread
// that falls asleep as the publication is made can be missed: the next one,
// a few dozen kicks on, finds it, and one before a wait finds it even when
// it has nothing new to publish.
enum class Wake { Surely, Soon };

void publish(Pool& p, Wake wake = Wake::Surely)
{
    bin(p);
    if (p.dirtyHi < 0 && !(wake == Wake::Surely && p.wakeUnsure))
        return;
    if (p.dirtyHi >= 0) {
        if (p.dirtyHi >= p.stripeLimit.load(std::memory_order_relaxed))
            p.stripeLimit.store(p.dirtyHi + 1, std::memory_order_release);
        // A store to a stripe the drawing threads look at takes its line
        // from them: only those with new entries.
        for (int s = p.dirtyLo; s <= p.dirtyHi; ++s) {
            if (p.binPublished[s] != p.binWritten[s]) {
                p.binPublished[s] = p.binWritten[s];
                p.stripes[s].published.store(p.binWritten[s], std::memory_order_release);
            }
        }
        p.usedLo = std::min(p.usedLo, p.dirtyLo);
        p.usedHi = std::max(p.usedHi, p.dirtyHi);
        p.dirtyLo = kQueues;
        p.dirtyHi = -1;
    }
    p.wakeUnsure = wake == Wake::Soon;
    if (wake == Wake::Surely)
        p.generation.fetch_add(1);
    else
        p.generation.store(p.generation.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    if (wakeOne(p))
        ++p.stats.wakes;
}

// Whether every stripe's queue has been drawn up to `until`.
bool reached(Pool& p, const uint64_t* until)
{
    // Stripes outside the batch were drawn to the end at the last drain.
    for (int s = p.usedLo; s <= p.usedHi; ++s)
        if (p.stripes[s].done.load() < until[s])
            return false;
    return true;
}

// Draws, on the kicking thread, stripes that have not reached `until` and
// that no drawing thread holds: while it waits for them it is one more
// drawing thread, but one that stops at `until`, where its wait ends and it
// has its own work to go back to. True when it drew.
bool helpDraw(Pool& p, const uint64_t* until)
{
    uint64_t drew = 0, serial = 0;
    for (int s = p.usedLo; s <= p.usedHi; ++s)
        if (p.stripes[s].done.load(std::memory_order_relaxed) < until[s])
            (s == kSerial ? serial : drew) += drawStripe(p, s, *p.kickerRegs, p.kickerSnapshot, p.kickerCounters(), until[s]);
    p.stats.helpedParts += drew;
    return drew + serial != 0;
}

// Waits until every stripe's published queue is drawn up to `until`.
void waitUntil(Pool& p, const uint64_t* until)
{
    uint64_t start = nanosecondsNow();
    for (;;) {
        // Read before helping: a stripe this thread left at a fence may have
        // been let through while it still held it, by a thread that then
        // found the stripe taken.
        const uint64_t seenFences = p.fenceGeneration.load();
        auto news = [&] { return reached(p, until) || p.fenceGeneration.load() != seenFences; };
        uint64_t helpStart = nanosecondsNow();
        bool helped = false;
        while (helpDraw(p, until))
            helped = true;
        if (helped) {
            gsRasterDrawWithClut(nullptr, 0);
            p.kickerSnapshot = ~0ull;
            p.stats.helpNanoseconds += nanosecondsNow() - helpStart;
        }
        // What is left is held by drawing threads, or waits at a fence for
        // stripes they hold.
        for (int i = 0; i < kSpins && !news(); ++i)
            spinPause();
        if (!news()) {
            std::unique_lock<std::mutex> lock(p.mutex);
            p.kickerWaiting.store(true);
            p.wakeKicker.wait(lock, news);
            p.kickerWaiting.store(false);
        }
        if (reached(p, until))
            break;
    }
    p.stats.waitNanoseconds += nanosecondsNow() - start;
}

// Once a queued CLUT load is done: the live buffer takes its copy, unless
// the buffer has been reset since.
void takeClutBack(Pool& p)
{
    if (!p.clutPending)
        return;
    if (gsClutVersion() == p.clutPendingVersion)
        gsClutTake(&p.cluts[size_t{p.clutPendingSlot} * kClutHalves]);
    p.clutPending = false;
}

// Waits for everything queued. A batch not yet handed over is drawn here, in
// kick order and whole, as one thread draws it: waking the drawing threads
// and waiting for them costs more than they would save on it.
void drain(Pool& p, uint64_t GsBandsStats::*cause)
{
    if (p.drained == p.written)
        return;
    ++(p.stats.*cause);
    uint64_t start = nanosecondsNow();
    if (!p.shared) {
        gsRasterNewBatch();
        uint64_t current = ~0ull;
        for (uint64_t i = p.drained; i != p.written; ++i) {
            const Command& c = p.commands[i % kCommands];
            if (c.snapshot != current) {
                current = c.snapshot;
                useClutOf(p, current);
            }
            if (c.stripeShift < 0) [[unlikely]]
                runSerial(p, c, p.snapshots[c.snapshot % kSnapshots]);
            else
                gsDrawPrimitive(p.snapshots[c.snapshot % kSnapshots], c.prim, c.type, c.vertices);
        }
        gsRasterDrawWithClut(nullptr, 0);
        p.binned = p.written;
        p.stats.aloneNanoseconds += nanosecondsNow() - start;
    } else {
        ++p.stats.shared;
        publish(p);
        waitUntil(p, p.binWritten);
        uint64_t busiest = 0;
        for (int s = p.usedLo; s <= p.usedHi; ++s) {
            uint64_t total = p.stripes[s].drawNanoseconds.load(std::memory_order_relaxed);
            p.stats.drawNanoseconds += total - p.stripeTimeSeen[s];
            busiest = std::max(busiest, total - p.stripeTimeSeen[s]);
            p.stripeTimeSeen[s] = total;
        }
        p.stats.busiestStripeNanoseconds += busiest;
    }
    p.shared = false;
    p.serialOpen = false;
    p.batchPixels = 0;
    p.drained = p.written;
    p.usedLo = kQueues;
    p.usedHi = -1;
    p.bufferCount = 0;
    p.textureCount = 0;
    ++p.epoch;
    p.fencesPassed = p.fenceCount;
    p.serialRetired = p.binWritten[kSerial];
    std::fill(std::begin(p.stripeFence), std::end(p.stripeFence), p.fenceCount);
    std::fill(std::begin(p.stripeWant), std::end(p.stripeWant), p.fenceCount);
    p.narrow = false;
    takeClutBack(p);
}

// Returns once serial entry `entry` has been done.
void waitForSerial(Pool& p, uint64_t entry, uint64_t GsBandsStats::*cause = &GsBandsStats::rings)
{
    if (entry < p.serialRetired)
        return;
    uint64_t until[kQueues] = {};
    until[kSerial] = entry + 1;
    publish(p);
    if (!reached(p, until)) {
        ++(p.stats.*cause);
        waitUntil(p, until);
    }
    p.serialRetired = entry + 1;
}

// Whether serial entry `entry` is known done, without waiting.
bool serialDone(Pool& p, uint64_t entry)
{
    if (entry < p.serialRetired)
        return true;
    if (p.stripes[kSerial].done.load(std::memory_order_acquire) <= entry)
        return false;
    p.serialRetired = entry + 1;
    return true;
}

// Notes that every command before fence `sequence` has been drawn.
void passFence(Pool& p, uint64_t sequence)
{
    p.fencesPassed = sequence;
    p.drained = std::max(p.drained, p.fenced[sequence % kFences].written);
}

// Forgets the fences the stripes have passed, oldest first.
void retirePassed(Pool& p)
{
    while (p.fencesPassed != p.fenceCount && reached(p, p.fenced[(p.fencesPassed + 1) % kFences].at))
        passFence(p, p.fencesPassed + 1);
}

// Returns once fence `sequence` has been passed.
void waitForFence(Pool& p, uint64_t sequence, uint64_t GsBandsStats::*cause)
{
    if (sequence <= p.fencesPassed)
        return;
    const uint64_t* until = p.fenced[sequence % kFences].at;
    publish(p);
    if (!reached(p, until)) {
        ++(p.stats.*cause);
        waitUntil(p, until);
    }
    passFence(p, sequence);
}

// Ends a batch handed to the drawing threads without waiting for it: what
// is queued from now on is drawn in each stripe only once every stripe has
// drawn the batch. The next batch starts empty, so any state may join it.
// A narrow fence (see Pool::narrow) holds a stripe only once a state drawn
// there needs it (holdAtNarrowFence); it is made narrow only behind a whole
// fence or one passed, and for a batch of drawing alone, whose memory its
// buffers' stripes and textures tell.
void fence(Pool& p, bool narrow = false)
{
    retirePassed(p);
    if (p.fenceCount - p.fencesPassed == kFences)
        waitForFence(p, p.fencesPassed + 1, &GsBandsStats::rings);
    publish(p, Wake::Soon);
    uint64_t sequence = ++p.fenceCount;
    FencedBatch& b = p.fenced[sequence % kFences];
    std::memcpy(b.at, p.binWritten, sizeof b.at);
    b.written = p.written;
    p.fenceWritten = p.written;
    b.bufferCount = p.bufferCount;
    std::copy(p.buffers, p.buffers + p.bufferCount, b.buffers);
    // Memory only CLUT loads read, once they are done, is free again.
    b.textureCount = 0;
    for (int k = 0; k < p.textureCount; ++k) {
        const bool clutOnly = p.textureReaders[k].before == 0 && p.textureSerial[k] != 0;
        if (clutOnly && serialDone(p, p.textureSerial[k] - 1))
            continue;
        b.textureSerial[b.textureCount] = clutOnly ? p.textureSerial[k] : 0;
        b.textures[b.textureCount++] = p.textures[k];
    }
    FenceSlot& slot = p.fenceSlots[sequence % kFences];
    // Released, so that a drawing thread that reads 0 also sees what made
    // the slot's last fence passed, and one that reads any of the new values
    // then reads 0 or the new number.
    slot.sequence.store(0, std::memory_order_release);
    slot.lo.store(p.usedLo, std::memory_order_release);
    slot.hi.store(p.usedHi, std::memory_order_release);
    for (int s = p.usedLo; s <= p.usedHi; ++s)
        slot.at[s].store(p.binWritten[s], std::memory_order_release);
    slot.sequence.store(sequence, std::memory_order_release);
    ++p.stats.fences;
    narrow = narrow && (!p.narrow || p.fencesPassed + 1 >= sequence) && p.serialWrites == p.serialWritesAtFence;
    p.narrow = narrow;
    p.serialWritesAtFence = p.serialWrites;
    std::fill(std::begin(p.stripeWant), std::end(p.stripeWant), narrow ? sequence - 1 : sequence);
    p.stats.narrowFences += narrow ? 1 : 0;
    p.batchPixels = 0;
    p.bufferCount = 0;
    p.textureCount = 0;
    p.serialOpen = false;
    ++p.epoch;
}

// Makes the last fence, if narrow, hold every stripe from now on.
void widenFence(Pool& p)
{
    if (!p.narrow)
        return;
    p.narrow = false;
    std::fill(std::begin(p.stripeWant), std::end(p.stripeWant), p.fenceCount);
}

// Behind a narrow fence: the stripes in which a state with footprint f
// touches memory the fence's batch touches in other stripes, or reads what
// it wrote, wait for the fence from their next command on.
void holdAtNarrowFence(Pool& p, const Footprint& f)
{
    const FencedBatch& old = p.fenced[p.fenceCount % kFences];
    if (f.buffers == 0) {
        widenFence(p);
        return;
    }
    const uint64_t sequence = p.fenceCount;
    auto hold = [&](int lo, int hi) {
        for (int s = lo; s <= hi; ++s)
            p.stripeWant[s] = sequence;
    };
    // What it reads may have been drawn in any stripe.
    if (f.textured) {
        for (int k = 0; k < old.bufferCount; ++k) {
            if (f.texture.overlaps(old.buffers[k].extent())) {
                for (int i = 0; i < f.buffers; ++i)
                    hold(f.buffer[i].stripeLo, f.buffer[i].stripeHi);
                return;
            }
        }
    }
    for (int i = 0; i < f.buffers; ++i) {
        const Buffer& b = f.buffer[i];
        // Most states touch none of it: looked at for the whole buffer
        // first, stripe by stripe only where it does.
        const Range extent = b.extent();
        int textures[kMaxTextures], textureCount = 0;
        for (int k = 0; k < old.textureCount; ++k)
            if (extent.overlaps(old.textures[k]))
                textures[textureCount++] = k;
        int buffers[kMaxBuffers], bufferCount = 0;
        // The same layout puts a byte in one stripe of both, whose drawing
        // comes before in that stripe's queue.
        for (int k = 0; k < old.bufferCount; ++k)
            if (!old.buffers[k].sameLayout(b) && extent.overlaps(old.buffers[k].extent()))
                buffers[bufferCount++] = k;
        if (textureCount == 0 && bufferCount == 0)
            continue;
        for (int s = b.stripeLo; s <= b.stripeHi; ++s) {
            if (p.stripeWant[s] == sequence)
                continue;
            const Range mine = b.stripe(s);
            bool touches = false;
            // Texels the batch reads, from any stripe.
            for (int k = 0; k < textureCount && !touches; ++k)
                touches = mine.overlaps(old.textures[textures[k]]);
            // Pixels the batch draws in another stripe.
            for (int k = 0; k < bufferCount && !touches; ++k) {
                const Buffer& o = old.buffers[buffers[k]];
                for (int t = o.stripeLo; t <= o.stripeHi && !touches; ++t)
                    touches = t != s && mine.overlaps(o.stripe(t));
            }
            if (touches)
                p.stripeWant[s] = sequence;
        }
    }
}

// Makes the fence a run of serial entries still waits for, before anything
// else is queued or looked for in the queue.
void closeSerial(Pool& p)
{
    if (!p.serialOpen)
        return;
    fence(p);
    ++p.stats.serialFences;
}

// The batch's entry for a texture, or -1.
int batchTexture(const Pool& p, const Range& texture)
{
    for (int k = 0; k < p.textureCount; ++k)
        if (p.textures[k].begin == texture.begin && p.textures[k].end == texture.end)
            return k;
    return -1;
}

// Whether the batch's texture k is memory that only queued CLUT loads
// read, all of them done: drawing there disturbs nothing queued.
bool clutReadDone(Pool& p, int k)
{
    return p.textureReaders[k].before == 0 && p.textureSerial[k] != 0 && serialDone(p, p.textureSerial[k] - 1);
}

// Adds a state's buffers and texture to the batch if they cannot disturb
// what is queued (nor it them); false leaves the batch as it was.
bool joinBatch(Pool& p, const Footprint& f)
{
    // Most states of a frame draw into buffers and read a texture the batch
    // already holds, which were checked against everything else in it when
    // they joined (the checks go both ways).
    bool known = !f.textured || batchTexture(p, f.texture) >= 0;
    for (int i = 0; i < f.buffers && known; ++i) {
        const Buffer& b = f.buffer[i];
        known = false;
        for (int k = 0; k < p.bufferCount && !known; ++k)
            known = b.sameLayout(p.buffers[k]) && b.stripeLo >= p.buffers[k].stripeLo &&
                    b.stripeHi <= p.buffers[k].stripeHi;
    }
    if (known)
        return true;

    int added = 0;
    for (int i = 0; i < f.buffers; ++i) {
        const Buffer& b = f.buffer[i];
        bool known = false;
        for (int k = 0; k < p.bufferCount; ++k) {
            if (gsBandsCrossStripes(b, p.buffers[k]))
                return false;
            known = known || b.sameLayout(p.buffers[k]);
        }
        for (int k = 0; k < p.textureCount; ++k)
            if (b.extent().overlaps(p.textures[k]) && !clutReadDone(p, k))
                return false;
        added += known ? 0 : 1;
    }
    if (f.textured) {
        for (int k = 0; k < p.bufferCount; ++k)
            if (f.texture.overlaps(p.buffers[k].extent()))
                return false;
        if (p.textureCount == kMaxTextures)
            return false;
    }
    if (p.bufferCount + added > kMaxBuffers)
        return false;

    for (int i = 0; i < f.buffers; ++i) {
        const Buffer& b = f.buffer[i];
        int k = 0;
        while (k < p.bufferCount && !b.sameLayout(p.buffers[k]))
            ++k;
        if (k == p.bufferCount) {
            p.buffers[p.bufferCount++] = b;
            continue;
        }
        p.buffers[k].stripeLo = std::min(p.buffers[k].stripeLo, b.stripeLo);
        p.buffers[k].stripeHi = std::max(p.buffers[k].stripeHi, b.stripeHi);
    }
    if (f.textured && batchTexture(p, f.texture) < 0) {
        p.textureReaders[p.textureCount] = {};
        p.textureSerial[p.textureCount] = 0;
        p.textures[p.textureCount++] = f.texture;
    }
    return true;
}

// The batch's commands that may read the bytes of r (before 0: none).
Readers readersOf(const Pool& p, const Range& r)
{
    Readers all;
    for (int k = 0; k < p.textureCount; ++k) {
        if (r.overlaps(p.textures[k])) {
            const Readers& one = p.textureReaders[k];
            all = {std::max(all.before, one.before), std::min(all.rowLo, one.rowLo), std::max(all.rowHi, one.rowHi)};
        }
    }
    return all;
}

// The last serial entry, plus one, of the batch's CLUT loads that read the
// bytes of r (0: none).
uint64_t serialReaderOf(const Pool& p, const Range& r)
{
    uint64_t last = 0;
    for (int k = 0; k < p.textureCount; ++k)
        if (p.textureSerial[k] > last && r.overlaps(p.textures[k]))
            last = p.textureSerial[k];
    return last;
}

void waitForCommandsBefore(Pool& p, uint64_t index, uint64_t GsBandsStats::*cause, int rowLo = 0,
                           int rowHi = kStripes << kFineStripeShift);

// A state that draws into textures the batch reads (memory that held
// textures earlier in the frame, now a buffer for a pass over the picture)
// needs only their readers drawn, not the whole batch: once they are, the
// textures leave the batch. False when no texture stands in the way.
bool waitForReadersOfBuffers(Pool& p, const Footprint& f)
{
    uint64_t before = 0;
    for (int i = 0; i < f.buffers; ++i)
        before = std::max(before, readersOf(p, f.buffer[i].extent()).before);
    if (before == 0)
        return false;
    waitForCommandsBefore(p, before, &GsBandsStats::state);
    int kept = 0;
    for (int k = 0; k < p.textureCount; ++k) {
        if (p.textureReaders[k].before > before) {
            p.textures[kept] = p.textures[k];
            p.textureSerial[kept] = p.textureSerial[k];
            p.textureReaders[kept++] = p.textureReaders[k];
        }
    }
    p.textureCount = kept;
    return true;
}

// Decides, once per state and drain, whether its primitives can be queued.
void admit(Pool& p, const GsRegs& regs, uint64_t prim)
{
    // With nothing queued the stripes may change height: the finest the
    // state allows. A state that needs taller ones than the batch's waits
    // for the batch, like any other that cannot join it.
    if (p.drained == p.written) {
        p.bufferCount = 0;
        p.textureCount = 0;
        p.stripeShift = kFineStripeShift;
    }
    Footprint f = footprintOf(regs, prim, p.stripeShift);
    if (f.stripeShift > p.stripeShift) {
        drain(p, &GsBandsStats::state);
        p.bufferCount = 0;
        p.textureCount = 0;
        p.stripeShift = f.stripeShift;
        f = footprintOf(regs, prim, p.stripeShift);
    }
    p.alone = !bandableAlone(f);
    p.aloneFootprint = f;
    p.aloneQueueable = p.alone && f.bandable && f.buffers > 0;
    if (!p.alone && !joinBatch(p, f)) {
        // A batch the drawing threads have is fenced off: they wait for it,
        // and the kicking thread goes on.
        if (p.shared) {
            fence(p, true);
            joinBatch(p, f);
        } else if (!(waitForReadersOfBuffers(p, f) && joinBatch(p, f))) {
            drain(p, &GsBandsStats::state);
            joinBatch(p, f);
        }
    }
    if (p.narrow) {
        if (p.alone)
            widenFence(p);
        else
            holdAtNarrowFence(p, f);
    }
    p.admittedTexture = f.textured && !p.alone ? batchTexture(p, f.texture) : -1;
    p.admittedKey = prim & (kTme | kCtxt);
    p.admittedSnapshot = p.snapshotCount;
    p.admittedEpoch = p.epoch;
}

// Returns once every command before `index` that reaches rows rowLo..rowHi
// has been drawn.
// Where each queue must stand for every command before `index` that
// reaches rows rowLo..rowHi to have been drawn; a wait for every row takes
// in the serial queue too, whose entries read their commands and register
// copies. False when the marks cannot tell: a batch still on the kicking
// thread is drawn by it, whole; commands past the last mark, or that waited
// on the kicking thread when it was taken, are only known drawn once
// everything is.
bool markedUntil(const Pool& p, uint64_t index, int rowLo, int rowHi, uint64_t* until)
{
    uint64_t m = (index + kMarkEvery - 1) / kMarkEvery;
    if (!p.shared || m > p.lastMark || m + kMarks <= p.lastMark || index > p.markBinned[m % kMarks])
        return false;
    // The stripes outside those rows need not have reached the mark.
    const uint64_t* mark = p.marks[m % kMarks];
    int lo = rowLo >> p.stripeShift, hi = rowHi >> p.stripeShift;
    const bool everything = rowLo <= 0 && rowHi >= (kStripes << kFineStripeShift);
    for (int s = p.usedLo; s <= p.usedHi; ++s)
        until[s] = (s >= lo && s <= hi) || (s == kSerial && everything) ? mark[s] : 0;
    return true;
}

void waitForCommandsBefore(Pool& p, uint64_t index, uint64_t GsBandsStats::*cause, int rowLo, int rowHi)
{
    if (index <= p.drained)
        return;
    uint64_t until[kQueues];
    if (!markedUntil(p, index, rowLo, rowHi, until)) {
        drain(p, cause);
        return;
    }
    publish(p);
    if (reached(p, until))
        return;
    ++(p.stats.*cause);
    waitUntil(p, until);
}

// At each multiple of kMarkEvery commands: makes room in the command ring
// for the next ones, and marks where the stripes' queues stand.
void markQueues(Pool& p)
{
    if (p.written >= kCommands)
        waitForCommandsBefore(p, p.written - kCommands + kMarkEvery, &GsBandsStats::rings);
    // A batch the kicking thread keeps stays out of the stripes' queues: it
    // draws it whole.
    if (p.shared)
        bin(p);
    p.lastMark = p.written / kMarkEvery;
    std::memcpy(p.marks[p.lastMark % kMarks], p.binWritten, sizeof p.binWritten);
    p.markBinned[p.lastMark % kMarks] = p.binned;
}

void stopWorkers()
{
    if (!gPool)
        return;
    drain(*gPool, &GsBandsStats::asked);
    gPool->stop.store(true);
    for (int w = 0; w < gPool->threads; ++w)
        wakeIfAsleep(*gPool, w);
    for (std::thread& worker : gPool->workers)
        worker.join();
    gPool.reset();
}

// Joins the workers when the program ends.
struct PoolOwner {
    ~PoolOwner() { stopWorkers(); }
} gPoolOwner;

} // namespace

void gsBandsSetThreads(int threads)
{
    threads = std::clamp(threads, 1, GS_MAX_DRAWING_THREADS);
    if (threads == gsBandsThreads())
        return;
    stopWorkers();
    if (threads == 1)
        return;
    gPool = std::make_unique<Pool>();
    Pool& p = *gPool;
    p.threads = threads;
    for (int i = 0; i < threads; ++i)
        p.workers.emplace_back(workerMain, &p, i);
}

int gsBandsThreads() { return gPool ? gPool->threads : 1; }

GsDrawFunction gsBandsDrawFunction() { return gPool ? gsBandsDraw : gsDrawPrimitive; }

void gsBandsStateChanged()
{
    if (gPool)
        gPool->stateChanged = true;
}

namespace {

std::atomic<GsBandsFeederSync> gFeederSync{nullptr};

inline void feederSync()
{
    if (GsBandsFeederSync sync = gFeederSync.load(std::memory_order_relaxed))
        sync();
}

} // namespace

void gsBandsSetFeederSync(GsBandsFeederSync sync) { gFeederSync.store(sync, std::memory_order_relaxed); }

void gsBandsFlush()
{
    feederSync();
    if (gPool)
        drain(*gPool, &GsBandsStats::asked);
}

namespace {

// Whether the batch may write, or read, the bytes of r.
bool batchWrites(const Pool& p, const Range& r)
{
    for (int k = 0; k < p.bufferCount; ++k)
        if (r.overlaps(p.buffers[k].extent()))
            return true;
    return false;
}

// The latest fence in flight whose batch writes the bytes of r (or, with
// `reads`, reads them); 0 for none.
uint64_t fenceTouching(Pool& p, const Range& r, bool reads)
{
    retirePassed(p);
    for (uint64_t q = p.fenceCount; q > p.fencesPassed; --q) {
        const FencedBatch& b = p.fenced[q % kFences];
        for (int k = 0; k < b.bufferCount; ++k)
            if (r.overlaps(b.buffers[k].extent()))
                return q;
        for (int k = 0; k < b.textureCount && reads; ++k)
            if (r.overlaps(b.textures[k]) && !(b.textureSerial[k] && serialDone(p, b.textureSerial[k] - 1)))
                return q;
    }
    return 0;
}

} // namespace

void gsBandsFlushIfDrawn(uint64_t begin, uint64_t end)
{
    feederSync();
    Range r{begin, end};
    if (!gPool || gPool->drained == gPool->written)
        return;
    closeSerial(*gPool);
    if (batchWrites(*gPool, r))
        drain(*gPool, &GsBandsStats::memory);
    else if (uint64_t q = fenceTouching(*gPool, r, false))
        waitForFence(*gPool, q, &GsBandsStats::memory);
}

void gsBandsFlushIfTouched(uint64_t begin, uint64_t end)
{
    feederSync();
    Range r{begin, end};
    if (!gPool || gPool->drained == gPool->written)
        return;
    closeSerial(*gPool);
    if (batchWrites(*gPool, r)) {
        drain(*gPool, &GsBandsStats::memory);
        return;
    }
    // A CLUT queued to be loaded from there.
    if (uint64_t serial = serialReaderOf(*gPool, r))
        waitForSerial(*gPool, serial - 1, &GsBandsStats::memory);
    // A new texture loaded where an old one was read: only the primitives
    // that read it need to be drawn, which are often far back in the queue.
    if (Readers readers = readersOf(*gPool, r); readers.before)
        waitForCommandsBefore(*gPool, readers.before, &GsBandsStats::memory, readers.rowLo, readers.rowHi);
    if (uint64_t q = fenceTouching(*gPool, r, true))
        waitForFence(*gPool, q, &GsBandsStats::memory);
}

bool gsBandsCrossStripes(const GsBandBuffer& a, const GsBandBuffer& b)
{
    // Most pairs a frame's states meet lie apart: no stripe to walk.
    if (a.sameLayout(b) || !a.extent().overlaps(b.extent()))
        return false;
    // Both buffers' stripes lie in address order, so the stripes of b that
    // meet stripe s of a form a run that only moves on as s grows: walk it
    // along instead of comparing every pair. Stripes of b before `from` end
    // before stripe s of a begins, and so before every later one.
    int from = b.stripeLo;
    for (int s = a.stripeLo; s <= a.stripeHi; ++s) {
        GsByteRange ra = a.stripe(s);
        while (from <= b.stripeHi && b.stripe(from).end <= ra.begin)
            ++from;
        // At most two looks: stripe s itself, then one past it.
        for (int t = from; t <= b.stripeHi && b.stripe(t).begin < ra.end; ++t)
            if (t != s)
                return true;
    }
    return false;
}

GsBandsStats gsBandsStats()
{
    feederSync();
    if (!gPool)
        return {};
    GsBandsStats stats = gPool->stats;
    // Drawing since the last drain, which a frame that never waits for
    // everything would otherwise not count.
    for (int s = 0; s < kQueues; ++s)
        stats.drawNanoseconds += gPool->stripes[s].drawNanoseconds.load(std::memory_order_relaxed) - gPool->stripeTimeSeen[s];
    for (const Pool::Counters& counters : gPool->counters) {
        stats.idleNanoseconds += counters.idleNanoseconds.load(std::memory_order_relaxed);
        stats.idleHeldNanoseconds += counters.idleHeldNanoseconds.load(std::memory_order_relaxed);
        stats.idleFencedNanoseconds += counters.idleFencedNanoseconds.load(std::memory_order_relaxed);
        stats.fenceStops += counters.fenceStops.load(std::memory_order_relaxed);
        stats.clutStops += counters.clutStops.load(std::memory_order_relaxed);
    }
    stats.primitives = gPool->written;
    for (int s = 0; s < kStripes; ++s)
        stats.queuedParts += gPool->binWritten[s];
    stats.serial = gPool->binWritten[kSerial];
    return stats;
}

namespace {

// Copies the registers (and the CLUT buffer, when it changed) for the
// primitives kicked from now on.
void takeSnapshot(Pool& p, const GsRegs& regs)
{
    // Half the ring at a time: the slots about to be reused may still be
    // read by queued primitives. CLUT slots come round later than the
    // snapshots that use them.
    uint64_t next = p.snapshotCount + 1;
    if (next % (kSnapshots / 2) == 0 && next >= kSnapshots)
        waitForCommandsBefore(p, p.snapshotStart[(next - kSnapshots / 2) % kSnapshots], &GsBandsStats::rings);
    p.snapshotCount = next;
    p.snapshotStart[next % kSnapshots] = p.written;
    p.snapshots[p.snapshotCount % kSnapshots] = regs;
    uint32_t version = gsClutVersion();
    if (version != p.copiedVersion) {
        ++p.clutCount;
        uint64_t slot = p.clutCount % kCluts;
        std::memcpy(&p.cluts[slot * kClutHalves], gsClutBuffer(), sizeof(uint16_t) * kClutHalves);
        p.clutVersions[slot] = version;
        p.clutNeed[slot] = 0;
        p.copiedVersion = version;
    }
    p.snapshotClut[p.snapshotCount % kSnapshots] = static_cast<uint32_t>(p.clutCount % kCluts);
    p.clutSlotUsed = true;
    p.stateChanged = false;
    // The next copy goes where the drawing threads read one a ring ago: its
    // lines are taken back now, while the kicks in between go on, not when
    // the copy stalls on them.
    const char* ahead = reinterpret_cast<const char*>(&p.snapshots[(next + 1) % kSnapshots]);
    for (size_t offset = 0; offset < sizeof(GsRegs); offset += 64)
        prefetchForWrite(ahead + offset);
    prefetchForWrite(ahead + sizeof(GsRegs) - 1);
}

bool admitted(const Pool& p, uint64_t prim)
{
    return p.admittedKey == (prim & (kTme | kCtxt)) && p.admittedSnapshot == p.snapshotCount &&
           p.admittedEpoch == p.epoch;
}

// What a kick does only now and then: a register copy after a state write,
// a mark every kMarkEvery commands, a new state's admission. Out of line,
// so that the kick of most primitives stays short.
[[gnu::noinline]] void prepareKick(Pool& p, const GsRegs& regs, uint64_t prim)
{
    closeSerial(p);
    if (p.stateChanged)
        takeSnapshot(p, regs);
    if (p.written % kMarkEvery == 0 && p.written / kMarkEvery != p.lastMark)
        markQueues(p);
    if (!admitted(p, prim))
        admit(p, regs, prim);
    // The admitted context's clip, read by every kick until the next admission.
    int ctx = (prim & kCtxt) ? 1 : 0;
    uint64_t scissor = regs.r[GS_SCISSOR_1 + ctx], offset = regs.r[GS_XYOFFSET_1 + ctx];
    p.clip = {static_cast<int>(gsField(offset, GS_XYOFFSET_OFX)), static_cast<int>(gsField(offset, GS_XYOFFSET_OFY)),
              static_cast<int>(gsField(scissor, GS_SCISSOR_SCAX0)), static_cast<int>(gsField(scissor, GS_SCISSOR_SCAX1)),
              static_cast<int>(gsField(scissor, GS_SCISSOR_SCAY0)), static_cast<int>(gsField(scissor, GS_SCISSOR_SCAY1))};
}

[[gnu::noinline]] void drawAlone(Pool& p, const GsRegs& regs, uint64_t prim, int type, const GsVertex* vertices)
{
    drain(p, &GsBandsStats::alone);
    uint64_t start = nanosecondsNow();
    gsRasterNewBatch();
    gsDrawPrimitive(regs, prim, type, vertices);
    p.stats.aloneNanoseconds += nanosecondsNow() - start;
}

// Whether every command before `index` that reaches rows rowLo..rowHi has
// been drawn, as far as the marks tell without waiting.
bool commandsDrawn(Pool& p, uint64_t index, int rowLo, int rowHi)
{
    uint64_t until[kQueues];
    return index <= p.drained || (markedUntil(p, index, rowLo, rowHi, until) && reached(p, until));
}

// Whether writing the bytes of r now would have to wait for queued work
// that reads or writes them.
bool writeWaits(Pool& p, const Range& r)
{
    if (batchWrites(p, r))
        return true;
    if (uint64_t serial = serialReaderOf(p, r); serial && !serialDone(p, serial - 1))
        return true;
    if (Readers readers = readersOf(p, r); readers.before && !commandsDrawn(p, readers.before, readers.rowLo, readers.rowHi))
        return true;
    uint64_t q = fenceTouching(p, r, true);
    return q != 0 && !reached(p, p.fenced[q % kFences].at);
}

// A buffer whose one stripe is the bytes of r: how a host write's memory
// is kept with a fence's batch.
Buffer rangeBuffer(const Range& r)
{
    Buffer b{};
    b.base = r.begin;
    b.rowBytes = std::max<uint64_t>(r.end - r.begin, 1);
    return b;
}

// Queues c in the serial queue: behind a fence for what was queued before
// it, unless nothing was since the last one, and ahead of another for
// what comes after; `touched` is the memory it reads and writes, which the
// host's reads and writes wait for while it is queued.
void queueSerial(Pool& p, Command c, const Footprint& touched, const Range* written)
{
    // Host work waits for everything before it.
    widenFence(p);
    ++p.serialWrites;
    // Right behind another serial entry, it joins that one's run: the fence
    // before the run already holds it behind everything drawn before. The
    // pieces of one transfer all write the transfer's bytes: kept once.
    bool writtenKept = false;
    for (int k = 0; k < p.bufferCount && written && p.serialOpen; ++k) {
        const Range kept = p.buffers[k].extent();
        writtenKept = writtenKept || (kept.begin <= written->begin && written->end <= kept.end);
    }
    const bool joins = p.serialOpen && p.written == p.serialWritten &&
                       p.bufferCount + touched.buffers + (written && !writtenKept ? 1 : 0) <= kMaxBuffers &&
                       p.textureCount + (touched.textured ? 1 : 0) <= kMaxTextures;
    if (!joins && (p.written != p.fenceWritten || p.bufferCount != 0 || p.textureCount != 0)) {
        fence(p);
        ++p.stats.serialFences;
    }
    if (p.written % kMarkEvery == 0 && p.written / kMarkEvery != p.lastMark)
        markQueues(p);
    uint64_t slot = p.written % kCommands;
    c.snapshot = p.snapshotCount;
    c.stripeShift = -1;
    p.commands[slot] = c;
    ++p.written;
    binCommand(p, slot, kSerial, kSerial);
    p.binned = p.written;
    if (!p.serialOpen) {
        p.bufferCount = 0;
        p.textureCount = 0;
    }
    for (int i = 0; i < touched.buffers; ++i)
        p.buffers[p.bufferCount++] = touched.buffer[i];
    if (written && !(joins && writtenKept))
        p.buffers[p.bufferCount++] = rangeBuffer(*written);
    if (touched.textured) {
        p.textureReaders[p.textureCount] = {};
        p.textureSerial[p.textureCount] = 0;
        p.textures[p.textureCount++] = touched.texture;
    }
    p.serialOpen = true;
    p.serialWritten = p.written;
    publish(p, Wake::Soon);
}

// A primitive that reads what it draws, with work queued before it: drawn
// whole by a drawing thread once that work is done.
[[gnu::noinline]] void queueAlone(Pool& p, uint64_t prim, int type, const GsVertex* vertices)
{
    Command c{};
    const size_t count = type == GS_TRIANGLE ? 3 : type == GS_POINT ? 1 : 2;
    std::memcpy(c.vertices, vertices, sizeof(GsVertex) * count);
    c.prim = prim;
    c.type = type;
    queueSerial(p, c, p.aloneFootprint, nullptr);
    ++p.stats.queuedAlone;
}

// The least and greatest of a primitive's vertex coordinates on one axis
// (12.4 fixed point, before the offset).
struct Extent {
    int lo, hi;
};

template <int N>
inline void extentsOf(const GsVertex* v, Extent& x, Extent& y)
{
    x = {v[0].x, v[0].x};
    y = {v[0].y, v[0].y};
    for (int i = 1; i < N; ++i) {
        x = {std::min<int>(x.lo, v[i].x), std::max<int>(x.hi, v[i].x)};
        y = {std::min<int>(y.lo, v[i].y), std::max<int>(y.hi, v[i].y)};
    }
}

} // namespace

void gsBandsDraw(const GsRegs& regs, uint64_t primAttributes, int primType, const GsVertex* vertices)
{
    Pool* pool = gPool.get();
    if (!pool) {
        gsDrawPrimitive(regs, primAttributes, primType, vertices);
        return;
    }
    Pool& p = *pool;
    if (p.stateChanged || p.written % kMarkEvery == 0 || !admitted(p, primAttributes) || p.serialOpen)
        prepareKick(p, regs, primAttributes);
    if (p.alone) {
        if (p.shared && p.aloneQueueable)
            queueAlone(p, primAttributes, primType, vertices);
        else
            drawAlone(p, regs, primAttributes, primType, vertices);
        return;
    }

    uint64_t slot = p.written % kCommands;
    Command& c = p.commands[slot];
    const Command& ahead = p.commands[(slot + kPrefetchAhead) % kCommands];
    prefetchForWrite(&ahead);
    prefetchForWrite(reinterpret_cast<const char*>(&ahead) + 64);
    // Copies of a fixed size: a variable one costs more than the copy.
    Extent x, y;
    if (primType == GS_TRIANGLE) {
        extentsOf<3>(vertices, x, y);
        std::memcpy(c.vertices, vertices, sizeof(GsVertex) * 3);
    } else if (primType == GS_POINT) {
        extentsOf<1>(vertices, x, y);
        c.vertices[0] = vertices[0];
    } else {
        extentsOf<2>(vertices, x, y);
        std::memcpy(c.vertices, vertices, sizeof(GsVertex) * 2);
    }
    // Every rule (sample points, rounding to nearest) keeps a primitive's
    // pixels between the rows of its highest and lowest vertices.
    const Clip& clip = p.clip;
    int rowLo = std::max((y.lo - clip.offsetY) >> 4, clip.rowLo);
    int rowHi = std::min((y.hi - clip.offsetY + 15) >> 4, clip.rowHi);
    if (rowLo > rowHi)
        return;
    c.prim = primAttributes;
    c.snapshot = p.snapshotCount;
    c.type = primType;
    c.rowLo = rowLo;
    c.rowHi = rowHi;
    c.stripeShift = p.stripeShift;
    ++p.written;
    if (p.admittedTexture >= 0) {
        Readers& readers = p.textureReaders[p.admittedTexture];
        readers = {p.written, std::min(readers.rowLo, rowLo), std::max(readers.rowHi, rowHi)};
    }
    if (p.shared) {
        binCommand(p, slot, rowLo >> p.stripeShift, rowHi >> p.stripeShift);
        p.binned = p.written;
        if (p.written % kPublishEvery == 0)
            publish(p, Wake::Soon);
        return;
    }
    // The same for columns, only to weigh a batch not yet handed over.
    int columnLo = std::max((x.lo - clip.offsetX) >> 4, clip.columnLo);
    int columnHi = std::min((x.hi - clip.offsetX + 15) >> 4, clip.columnHi);
    p.batchPixels += static_cast<uint64_t>(std::max(columnHi - columnLo + 1, 0)) * static_cast<uint64_t>(rowHi - rowLo + 1);
    if (p.written - p.drained >= gSharedBatch || p.batchPixels >= gSharedBatch * kPixelsPerPrimitive) {
        p.shared = true;
        publish(p, Wake::Soon);
    }
}

void gsBandsSetSharedBatch(int primitives) { gSharedBatch = static_cast<uint64_t>(std::max(primitives, 1)); }

void gsBandsSetFenceHook(GsBandsFenceHook hook) { gFenceHook.store(hook); }

namespace {

void runSerial(const Pool& p, const Command& c, const GsRegs& mine)
{
    if (c.type != kQueuedWrite && c.type != kQueuedClut) {
        gsDrawPrimitive(mine, c.prim, c.type, c.vertices);
        return;
    }
    const Pool::SerialRecord& r = p.serialRecords[c.prim % kSerialRecords];
    if (c.type == kQueuedClut) {
        uint16_t* to = &p.cluts[size_t{r.clutTo} * kClutHalves];
        if (r.clutFrom != r.clutTo)
            std::memcpy(to, &p.cluts[size_t{r.clutFrom} * kClutHalves], sizeof(uint16_t) * kClutHalves);
        r.clutLoad(r.state, to);
        p.clutDone[r.clutTo].store(c.prim + 1);
        return;
    }
    r.run(r.state, &p.serialData[r.dataBegin % kSerialData], static_cast<size_t>(r.dataEnd - r.dataBegin));
}

} // namespace

bool gsBandsQueueWrite(uint64_t begin, uint64_t end, GsBandsQueuedWrite run, const void* state, size_t stateBytes,
                       const uint8_t* data, size_t bytes)
{
    if (!gPool || gPool->drained == gPool->written)
        return false;
    Pool& p = *gPool;
    Range r{begin, end};
    // A batch still on this thread is drawn here whole before the write, as
    // it always was; a write too large for the ring waits too.
    if (!p.shared || stateBytes > GS_BANDS_QUEUED_STATE || bytes > kSerialData / 4) {
        gsBandsFlushIfTouched(begin, end);
        return false;
    }
    if (!writeWaits(p, r))
        return false;
    // Room for the record and the data, which never wraps round the ring:
    // serial entries are done in order, so waiting for the last one whose
    // bytes the new data would overwrite is enough.
    const uint64_t entry = p.binWritten[kSerial];
    if (entry >= kSerialRecords)
        waitForSerial(p, entry - kSerialRecords);
    uint64_t at = p.serialBytes;
    if (at % kSerialData + bytes > kSerialData)
        at += kSerialData - at % kSerialData;
    while (p.serialRetired < entry &&
           p.serialRecords[p.serialRetired % kSerialRecords].dataBegin + kSerialData < at + bytes)
        waitForSerial(p, p.serialRetired);
    Pool::SerialRecord& record = p.serialRecords[entry % kSerialRecords];
    record.run = run;
    record.clutLoad = nullptr;
    record.dataBegin = at;
    record.dataEnd = at + bytes;
    std::memcpy(record.state, state, stateBytes);
    if (bytes)
        std::memcpy(&p.serialData[at % kSerialData], data, bytes);
    p.serialBytes = at + bytes;
    Command c{};
    c.type = kQueuedWrite;
    c.prim = entry;
    queueSerial(p, c, Footprint{}, &r);
    ++p.stats.queuedWrites;
    return true;
}

namespace {

// Whether reading the bytes of r now would have to wait for queued work
// that writes them.
bool readWaits(Pool& p, const Range& r)
{
    if (p.drained == p.written)
        return false;
    if (batchWrites(p, r))
        return true;
    uint64_t q = fenceTouching(p, r, false);
    return q != 0 && !reached(p, p.fenced[q % kFences].at);
}

} // namespace

bool gsBandsQueueClutLoad(uint64_t begin, uint64_t end, GsBandsClutLoad run, const void* state, size_t stateBytes,
                          uint32_t version)
{
    if (!gPool)
        return false;
    Pool& p = *gPool;
    closeSerial(p);
    // The next primitive draws with the buffer as the load leaves it.
    p.stateChanged = true;
    if (p.clutPending) {
        if (stateBytes > GS_BANDS_QUEUED_STATE)
            waitForSerial(p, p.clutPendingEntry);
        if (serialDone(p, p.clutPendingEntry))
            takeClutBack(p);
    }
    const Range r{begin, end};
    const bool waits = p.shared && readWaits(p, r);
    // With no load in the queue the live buffer is up to date: a load that
    // need not wait is made into it at once, and one with a batch still on
    // this thread waits as it always did.
    if (!p.clutPending && (!p.shared || stateBytes > GS_BANDS_QUEUED_STATE || !waits)) {
        gsBandsFlushIfDrawn(begin, end);
        return false;
    }
    // The batch's own drawing into that memory, or a batch too full to
    // hold the load's memory, is fenced off first; drawing the batch
    // handed over before is behind a fence already, which the serial queue
    // waits for.
    if (batchWrites(p, r) || (batchTexture(p, r) < 0 && p.textureCount == kMaxTextures)) {
        fence(p);
        ++p.stats.serialFences;
    }
    // What it reads may be drawn behind the last fence in any stripe.
    if (waits)
        p.stripeWant[kSerial] = p.fenceCount;
    const uint64_t entry = p.binWritten[kSerial];
    if (entry >= kSerialRecords)
        waitForSerial(p, entry - kSerialRecords);
    // The copy the load goes into: the latest one, when no register copy
    // draws with it yet, else a new one. It starts as the buffer before the
    // load: the live one, or the copy of the load queued before it (made
    // there on the drawing side, in queue order).
    const bool chained = p.clutPending;
    const uint32_t from = chained ? p.clutPendingSlot : 0;
    if (p.clutSlotUsed) {
        ++p.clutCount;
        p.clutSlotUsed = false;
    }
    const uint32_t to = static_cast<uint32_t>(p.clutCount % kCluts);
    if (!chained)
        std::memcpy(&p.cluts[size_t{to} * kClutHalves], gsClutBuffer(), sizeof(uint16_t) * kClutHalves);
    p.clutVersions[to] = version;
    p.clutNeed[to] = entry + 1;
    p.copiedVersion = version;
    Pool::SerialRecord& record = p.serialRecords[entry % kSerialRecords];
    record.run = nullptr;
    record.clutLoad = run;
    record.clutFrom = chained ? from : to;
    record.clutTo = to;
    record.dataBegin = record.dataEnd = p.serialBytes;
    std::memcpy(record.state, state, stateBytes);
    // No fence after it: only the primitives that draw with its copy wait
    // for it, and drawing into its memory joins no batch it is in.
    if (p.written % kMarkEvery == 0 && p.written / kMarkEvery != p.lastMark)
        markQueues(p);
    const uint64_t slot = p.written % kCommands;
    Command& c = p.commands[slot];
    c = Command{};
    c.type = kQueuedClut;
    c.prim = entry;
    c.snapshot = p.snapshotCount;
    c.stripeShift = -1;
    ++p.written;
    if (waits) {
        binCommand(p, slot, kSerial, kSerial);
    } else {
        // Behind the load before it only, not behind the fences since: it
        // reads nothing queued work still writes.
        p.bins[static_cast<size_t>(kSerial) * kCommands + p.binWritten[kSerial]++ % kCommands] =
            static_cast<uint16_t>(slot);
        p.dirtyLo = std::min(p.dirtyLo, kSerial);
        p.dirtyHi = kSerial;
    }
    p.binned = p.written;
    int k = batchTexture(p, r);
    if (k < 0) {
        k = p.textureCount++;
        p.textures[k] = r;
        p.textureReaders[k] = {};
    }
    p.textureSerial[k] = entry + 1;
    publish(p, Wake::Soon);
    p.clutPending = true;
    p.clutPendingEntry = entry;
    p.clutPendingSlot = to;
    p.clutPendingVersion = version;
    ++p.stats.queuedCluts;
    return true;
}
