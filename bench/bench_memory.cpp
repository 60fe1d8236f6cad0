// The allocator against the system heap on the same mixed workload, and slot
// pools against the system heap for fixed-size objects.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bWare/inc/bMemory.h"
#include "bWare/inc/bSlotPool.h"

namespace {

constexpr int WINDOW = 256;   // live blocks at any time
constexpr int STEPS = 4096;   // requests per iteration

struct Request {
    int size;
    int flags;
};

// A fixed pseudo-random sequence: sizes 16..4096, default allocations mixed
// with low-end 32-byte and 128-byte aligned ones as the game asks for them.
const std::vector<Request>& Workload()
{
    // Built on the first call, which both benchmarks make before their timed loops, and shared, so
    // the two heaps get identical requests.
    static const std::vector<Request> requests = [] {
        std::vector<Request> r;
        r.reserve(STEPS);
        uint32_t seed = 12345;
        for (int i = 0; i < STEPS; ++i) {
            seed = seed * 1664525u + 1013904223u;
            int size = 16 + static_cast<int>((seed >> 8) % 4081);
            int pick = static_cast<int>((seed >> 4) % 8);
            // Of eight picks, five give 0x10, two 0x18 and one 0x40.
            int flags = pick < 5 ? 0x10 : pick < 7 ? 0x18 : 0x40;
            r.push_back({size, flags});
        }
        return r;
    }();
    return requests;
}

void BM_bMallocMixed(benchmark::State& state)
{
    const std::vector<Request>& requests = Workload();
    std::vector<void*> live(WINDOW, nullptr);
    for (auto _ : state) {
        for (int i = 0; i < STEPS; ++i) {
            // The slots form a ring: each request replaces the block made 256 requests earlier.
            // STEPS is 16 times WINDOW, so a slot is replaced 16 times per iteration, and the last
            // 256 blocks stay live into the next one. Only the first round finds null slots.
            void*& slot = live[static_cast<size_t>(i % WINDOW)];
            bFree(slot);
            slot = bMalloc(requests[static_cast<size_t>(i)].size, requests[static_cast<size_t>(i)].flags);
            benchmark::DoNotOptimize(slot);
        }
    }
    // The blocks still live after the last iteration are released outside the timing.
    for (void*& p : live) {
        bFree(p);
        p = nullptr;
    }
    state.SetItemsProcessed(state.iterations() * STEPS);
}
BENCHMARK(BM_bMallocMixed);

void BM_SystemMallocMixed(benchmark::State& state)
{
    const std::vector<Request>& requests = Workload();
    std::vector<void*> live(WINDOW, nullptr);
    for (auto _ : state) {
        for (int i = 0; i < STEPS; ++i) {
            void*& slot = live[static_cast<size_t>(i % WINDOW)];
            std::free(slot);
            const Request& r = requests[static_cast<size_t>(i)];
            // 0x40 asks for 128-byte alignment; 0x10 and 0x18 both get 32 here.
            size_t alignment = r.flags & 0x40 ? 128 : 32;
            // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes become 128
            // at either alignment, 130 become 160 at 32 and 256 at 128.
            size_t size = (static_cast<size_t>(r.size) + alignment - 1) / alignment * alignment;
            slot = std::aligned_alloc(alignment, size);
            benchmark::DoNotOptimize(slot);
        }
    }
    for (void*& p : live) {
        std::free(p);
        p = nullptr;
    }
    state.SetItemsProcessed(state.iterations() * STEPS);
}
BENCHMARK(BM_SystemMallocMixed);

constexpr int OBJECT_SIZE = 112;  // a collision contact
constexpr int OBJECTS = 200;

// Each iteration takes as many objects as the pool was created for, then gives them back in the
// order they were taken, so the pool swings between full and empty.
void BM_SlotPoolChurn(benchmark::State& state)
{
    SlotPool* pool = bNewSlotPool(OBJECT_SIZE, OBJECTS, "bench", 0x10);
    std::vector<void*> live(OBJECTS, nullptr);
    for (auto _ : state) {
        for (void*& p : live)
            p = bOMalloc(pool);
        benchmark::DoNotOptimize(live.data());
        for (void* p : live)
            bFree(pool, p);
    }
    // All slots are back in the pool by now, since every iteration ends by freeing what it took.
    bDeleteSlotPool(pool);
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
BENCHMARK(BM_SlotPoolChurn);

// The same fill and drain as the pool benchmark. calloc makes clearing the 112 bytes part of the
// measured cost.
void BM_SystemMallocChurn(benchmark::State& state)
{
    std::vector<void*> live(OBJECTS, nullptr);
    for (auto _ : state) {
        for (void*& p : live)
            p = std::calloc(1, OBJECT_SIZE);
        benchmark::DoNotOptimize(live.data());
        for (void* p : live)
            std::free(p);
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
BENCHMARK(BM_SystemMallocChurn);

} // namespace
