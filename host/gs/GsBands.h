// Drawing on several threads in screen bands.
//
// The window is cut into stripes of 32 rows. A drawing kick queues the
// primitive with the register state at the kick, in the queue of every
// stripe it reaches. One thread at a time draws
// a stripe's queue, in kick order, each primitive clipped to the stripe by
// narrowing the scissor: with N drawing threads, thread t looks at stripes
// t mod N first and takes on any other stripe that waits when its own have
// nothing. Rows are rasterised independently of each other, so a clipped
// primitive draws exactly the pixels of the whole one in its stripe, and the
// picture is the one a single thread draws.
//
// That holds only while no two stripes touch the same memory, which the
// queue checks for every state it admits: the frame and depth buffers must
// not wrap around local memory or run past their width onto other rows,
// stripe s of one buffer must not share a byte with stripe t != s of
// another, and no texture a queued primitive reads may lie in memory a
// queued primitive writes. A state that breaks a rule starts a new batch:
// once the batch before it has been handed to the drawing threads, behind a
// fence in the stripes' queues, which holds each stripe's later primitives
// until every stripe has drawn the earlier ones; the kicking thread goes on
// queueing. A batch still on the kicking thread is drawn there first (only
// the primitives that read textures a state draws into, if that is all
// that stands in the way). A state that breaks a rule on its own (a texture
// inside its own frame) is drawn whole on the kicking thread.
//
// What would otherwise make the kicking thread wait for the drawing
// threads goes into one more queue after the stripes' once the batch is
// theirs: a state that reads its own frame, drawn whole, and host data for
// memory queued drawing reads or writes, stored from a copy. An entry there
// waits behind a fence for everything queued before it, and everything
// queued after it waits behind another for it, so the picture is still the
// one a single thread draws; the host's own reads and writes of its memory
// wait for its fence like any other.
//
// Every queued primitive keeps a copy of the CLUT buffer as it was at its
// kick (taken with its copy of the registers, when the buffer changed since
// the last one), so that loading the CLUT waits only for primitives that
// draw into the memory it is loaded from, and host data on its way there.
// Once the batch is the drawing threads', such a load does not wait at all:
// it goes into the serial queue, behind what writes its memory, and is made
// there into the copy the primitives kicked after it draw with; a stripe
// stops at the first of them until it is made, as at a fence, and nothing
// else waits for it. Until the live buffer has caught up, later loads go
// the same way, each into its copy in queue order.
//
// Everything outside drawing that reads or writes local memory first waits
// for the queued primitives that write it (or, for a write, read it): for
// a batch behind a fence, until that fence is passed; and
// what reports drawing as done calls gsBandsFlush first. While the kicking
// thread waits for the drawing threads it draws stripes none of them holds,
// by the same rule. The queue's rings coming round wait only for the
// primitives kicked a ring ago, not for everything queued.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/gs/GsState.h"

constexpr int GS_MAX_DRAWING_THREADS = 16;

// 1 draws every primitive at its kick on the caller's thread (no workers).
void gsBandsSetThreads(int threads);
int gsBandsThreads();

// The drawing kick: draws now with one thread, queues with more.
void gsBandsDraw(const GsRegs& regs, uint64_t primAttributes, int primType, const GsVertex* vertices);

// What a run of kicks may call in place of gsBandsDraw: with one thread the
// rasteriser itself, which is all gsBandsDraw would call.
using GsDrawFunction = void (*)(const GsRegs& regs, uint64_t primAttributes, int primType, const GsVertex* vertices);
GsDrawFunction gsBandsDrawFunction();

// A register the drawing state is decoded from has been written since the
// last kick: the next queued primitive takes a fresh copy of the registers.
void gsBandsStateChanged();

// Set by the GS when another thread feeds it: called first by every
// function here that waits for queued drawing (and by gsBandsStats), so that
// the work handed to that thread has been queued before it waits. It must
// return at once on the feeding thread itself. Null (the default) calls
// nothing.
using GsBandsFeederSync = void (*)();
void gsBandsSetFeederSync(GsBandsFeederSync sync);

// Returns once everything queued has been drawn.
void gsBandsFlush();

// Before reading bytes [begin, end) of local memory: returns once every
// queued primitive that may write there has been drawn.
void gsBandsFlushIfDrawn(uint64_t begin, uint64_t end);
// Before writing them: the same for queued primitives that may read or
// write there.
void gsBandsFlushIfTouched(uint64_t begin, uint64_t end);

// A host write of bytes [begin, end) of local memory, run later: `state`
// is a copy of the caller's (at most GS_BANDS_QUEUED_STATE bytes) and `data`
// a copy of its data.
constexpr size_t GS_BANDS_QUEUED_STATE = 192;
using GsBandsQueuedWrite = void (*)(const void* state, const uint8_t* data, size_t bytes);
// Before writing bytes [begin, end): when queued work that reads or writes
// them has not been drawn yet, queues the write behind it (run(state, data,
// bytes) on a drawing thread, everything queued later held behind it) and
// returns true, so that the caller goes on without waiting. Otherwise
// returns false, once the caller may write them itself (as after
// gsBandsFlushIfTouched).
bool gsBandsQueueWrite(uint64_t begin, uint64_t end, GsBandsQueuedWrite run, const void* state, size_t stateBytes,
                       const uint8_t* data, size_t bytes);

// A CLUT load that reads bytes [begin, end) into the CLUT buffer. Queued
// primitives keep a copy of the buffer as they were kicked with it, so the
// load waits only for those that draw into that memory, and host data on
// its way there. When such work has not been drawn yet, the load is queued
// behind it instead (run(state, clut) on a drawing thread, into the copy
// the primitives kicked from now on draw with, whose version is `version`;
// the live buffer takes that copy once the queue has reached it) and this
// returns true; the caller then counts the buffer as changed to `version`.
// Otherwise returns false, once the caller may load it itself.
using GsBandsClutLoad = void (*)(const void* state, uint16_t* clut);
bool gsBandsQueueClutLoad(uint64_t begin, uint64_t end, GsBandsClutLoad run, const void* state, size_t stateBytes,
                          uint32_t version);

// Why the queue was waited for, for measuring: counts since the threads were
// last set.
struct GsBandsStats {
    uint64_t asked = 0;       // gsBandsFlush: a read of everything, a register, the display
    uint64_t memory = 0;      // gsBandsFlushIfDrawn/Touched and CLUT loads that met queued drawing
    uint64_t state = 0;       // a state whose buffers or texture could not join the batch
    uint64_t alone = 0;       // a state drawn whole on the kicking thread
    // Work queued behind fences in place of a wait: host writes, primitives
    // that read what they draw, and both together.
    uint64_t queuedWrites = 0, queuedAlone = 0, serial = 0;
    uint64_t queuedCluts = 0;   // CLUT loads from memory queued work writes, queued behind it
    uint64_t serialFences = 0;   // of the fences, those made around that work
    // Of the fences, those that held only the stripes whose drawing needed them.
    uint64_t narrowFences = 0;
    uint64_t rings = 0;       // a ring of commands, register copies or CLUT copies came round
    uint64_t shared = 0;      // of all the waits, those for a batch the drawing threads drew
    // A state that could not join a batch the drawing threads had, ended it
    // with a fence instead of a wait: the drawing threads wait for it.
    uint64_t fences = 0;
    uint64_t primitives = 0;  // primitives queued
    uint64_t wakes = 0;       // publications that had to wake sleeping drawing threads
    // Primitives handed to the drawing threads are drawn in parts, one for
    // each stripe they reach: those queued, and those the kicking thread drew
    // while it waited for them.
    uint64_t queuedParts = 0;
    uint64_t helpedParts = 0;
    uint64_t waitNanoseconds = 0;   // the kicking thread's time waiting for the drawing threads, helping included
    // Where the drawing time goes, for finding what holds a frame up.
    uint64_t aloneNanoseconds = 0;    // the kicking thread drawing small batches and lone states
    uint64_t helpNanoseconds = 0;     // the kicking thread drawing stripes of a batch it waits for
    uint64_t drawNanoseconds = 0;     // stripes being drawn, every thread together (helping included)
    // Over the batches handed over, the sum of each one's longest stripe:
    // the least time their drawing takes with any number of threads.
    uint64_t busiestStripeNanoseconds = 0;
    // The drawing threads' time with nothing they could draw, spinning or
    // asleep, every thread together.
    uint64_t idleNanoseconds = 0;
    // Of that, the stretches that began with entries published but held: by
    // another thread drawing their stripe, or at a fence or CLUT copy.
    uint64_t idleHeldNanoseconds = 0, idleFencedNanoseconds = 0;
    // Times a thread left a stripe with entries published: at a fence the
    // other stripes had not reached yet, or before a primitive whose CLUT
    // copy the serial queue had not made yet.
    uint64_t fenceStops = 0, clutStops = 0;
};
GsBandsStats gsBandsStats();

// A batch (the primitives queued between two waits) is handed to the
// drawing threads once it holds this many primitives, or once their bounding
// boxes cover 64 pixels for each of them; a smaller one is drawn on the
// kicking thread when it is waited for. 1 hands over every primitive.
constexpr int GS_BANDS_SHARED_BATCH = 256;
void gsBandsSetSharedBatch(int primitives);

// For tests: called by a thread that leaves a stripe at a fence not yet
// passed, while it still holds the stripe; `kicking` is true on the thread
// that drives the GS, helping while it waits. Null (the default) calls
// nothing.
using GsBandsFenceHook = void (*)(bool kicking);
void gsBandsSetFenceHook(GsBandsFenceHook hook);

// Bytes [begin, end) of local memory.
struct GsByteRange {
    uint64_t begin, end;
    bool overlaps(const GsByteRange& o) const { return begin < o.end && o.begin < end; }
};

// A frame or depth buffer as band drawing reaches it: rows of pages from
// base, over the stripes its scissor covers.
struct GsBandBuffer {
    uint64_t base;
    uint64_t rowBytes;      // one row of pages (FBW pages), never 0
    int pageShift;          // log2 of the page height in rows
    int psm;                // how pixels are laid out in a page
    int stripeShift;        // log2 of the stripe height in rows
    int stripeLo, stripeHi;

    // The page rows stripe s reaches; both ends only grow with s.
    GsByteRange stripe(int s) const
    {
        int rows = 1 << stripeShift;
        uint64_t first = static_cast<uint64_t>((s * rows) >> pageShift);
        uint64_t last = static_cast<uint64_t>((s * rows + rows - 1) >> pageShift);
        return {base + first * rowBytes, base + (last + 1) * rowBytes};
    }
    GsByteRange extent() const { return {stripe(stripeLo).begin, stripe(stripeHi).end}; }
    // The same pixel at the same address: then stripe s of one is stripe s
    // of the other. Two 16-bit formats whose blocks lie differently in
    // their 64-row pages put one's rows 0-31 where the other keeps rows
    // 32-63, so a page row shared by two stripes tells them apart.
    bool sameLayout(const GsBandBuffer& o) const
    {
        return base == o.base && rowBytes == o.rowBytes && pageShift == o.pageShift && stripeShift == o.stripeShift &&
               psm == o.psm;
    }
};

// True when stripe s of a and stripe t != s of b share a byte: then the two
// cannot be drawn in the same batch of stripes.
bool gsBandsCrossStripes(const GsBandBuffer& a, const GsBandBuffer& b);
