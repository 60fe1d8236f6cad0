#include "host/ee/HostZeroMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "host/ee/ee.h"

HostZeroMemory::HostZeroMemory(size_t bytes, const char* what) : bytes_(bytes)
{
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        eeFatalMemory(what);
    data_ = static_cast<uint8_t*>(pages);
}

HostZeroMemory::~HostZeroMemory() { munmap(data_, bytes_); }

void HostZeroMemory::clear()
{
    // A private anonymous mapping's pages, once given back, read as zeros
    // when next touched.
    if (madvise(data_, bytes_, MADV_DONTNEED) != 0)
        std::memset(data_, 0, bytes_);
}

namespace {

// The private anonymous mappings (the heap, the program's zero-initialised
// data past its file, the host's own blocks): their pages, given back, read
// as zeros. A private file mapping's would read as the file again.
std::vector<std::pair<uintptr_t, uintptr_t>> anonymousMappings()
{
    std::vector<std::pair<uintptr_t, uintptr_t>> ranges;
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return ranges;
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long start = 0, end = 0, offset = 0, inode = 0;
        char perms[8] = {};
        char device[16] = {};
        int used = 0;
        if (std::sscanf(line, "%lx-%lx %7s %lx %15s %lu %n", &start, &end, perms, &offset, device, &inode, &used) < 6)
            continue;
        const char* name = line + used;
        if (inode != 0 || std::strncmp(perms, "rw-p", 4) != 0)
            continue;
        // Named anonymous mappings other than the heap (the stack, the
        // kernel's pages) are left alone.
        if (*name && *name != '\n' && std::strncmp(name, "[heap]", 6) != 0)
            continue;
        ranges.emplace_back(start, end);
    }
    std::fclose(maps);
    return ranges;
}

} // namespace

void eeZeroMemory(void* p, size_t bytes)
{
    uint8_t* start = static_cast<uint8_t*>(p);
    uint8_t* end = start + bytes;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + page - 1) / page * page;
    const uintptr_t last = reinterpret_cast<uintptr_t>(end) / page * page;
    // Fewer than a few pages are simply written.
    if (last <= first || last - first < 16 * page) {
        std::memset(p, 0, bytes);
        return;
    }
    // The list of mappings is the host's, not the game's: its memory must
    // not move the game's blocks.
    eeHostHeap hostHeap;
    // Every byte not given back is written: the edges, and whatever lies
    // outside an anonymous mapping or is refused.
    uintptr_t written = reinterpret_cast<uintptr_t>(start);
    for (const auto& [mapStart, mapEnd] : anonymousMappings()) {
        const uintptr_t from = std::max(first, mapStart);
        const uintptr_t to = std::min(last, mapEnd);
        if (from >= to || from < written)
            continue;
        if (madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) != 0)
            continue;
        std::memset(reinterpret_cast<void*>(written), 0, from - written);
        written = to;
    }
    std::memset(reinterpret_cast<void*>(written), 0, reinterpret_cast<uintptr_t>(end) - written);
}
