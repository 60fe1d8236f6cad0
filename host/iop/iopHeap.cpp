/*
 * Hands out address ranges from a fixed window by bookkeeping alone: one mutex-guarded map holds
 * the live blocks, and no heap memory is touched.
 */
#include "host/iop/iopHeap.h"

#include <map>
#include <mutex>

namespace {

// Below the sound module's stream buffers, above the processor's own.
constexpr unsigned int kHeapStart = 0x40000;
constexpr unsigned int kHeapEnd = 0x80000;

std::mutex gLock;
std::map<unsigned int, unsigned int> gBlocks;  // start -> bytes

} // namespace

int sceSifInitIopHeap() { return 0; }

unsigned int sceSifAllocIopHeap(int bytes)
{
    if (bytes <= 0 || bytes > static_cast<int>(kHeapEnd - kHeapStart))
        return 0;
    // Rounding sizes up keeps later block starts 64-byte aligned: 100 bytes take 128.
    const unsigned int size = (static_cast<unsigned int>(bytes) + 63u) & ~63u;
    std::lock_guard<std::mutex> lock(gLock);
    // First fit in address order.
    unsigned int at = kHeapStart;
    for (const auto& [start, length] : gBlocks) {
        // Blocks are sorted and never overlap, so start is at least at and the unsigned gap cannot
        // wrap.
        if (start - at >= size)
            break;
        at = start + length;
    }
    if (kHeapEnd - at < size)
        return 0;
    gBlocks[at] = size;
    return at;
}

int sceSifFreeIopHeap(unsigned int address)
{
    std::lock_guard<std::mutex> lock(gLock);
    return gBlocks.erase(address) ? 0 : -1;
}

// The total spans separate gaps, so a single allocation of that size may still fail.
int iopHeapFreeBytes()
{
    std::lock_guard<std::mutex> lock(gLock);
    unsigned int used = 0;
    for (const auto& block : gBlocks)
        used += block.second;
    return static_cast<int>(kHeapEnd - kHeapStart - used);
}
