// A console unit's zeroed memory: zeros at start and after a clear, and
// resident only where it was written.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "host/ee/HostZeroMemory.h"
#include "host/ee/ee.h"

namespace {

// How many of the pages from `p` (page-aligned) the system holds in memory.
size_t residentPages(const void* p, size_t bytes)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((bytes + page - 1) / page);
    if (mincore(const_cast<void*>(p), bytes, in.data()) != 0)
        return SIZE_MAX;
    size_t n = 0;
    for (unsigned char c : in)
        n += c & 1;
    return n;
}

size_t residentPages(const HostZeroMemory& m) { return residentPages(m.data(), m.size()); }

bool allZero(const HostZeroMemory& m)
{
    for (size_t i = 0; i < m.size(); ++i)
        if (m.data()[i] != 0)
            return false;
    return true;
}

TEST(HostZeroMemory, ReadsAsZerosAndIsResidentOnlyWhereWritten)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    HostZeroMemory m(2u * 1024u * 1024u, "no memory for the test");
    ASSERT_NE(m.data(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m.data()) % page, 0u) << "page-aligned, as the I/O processor's must be";
    EXPECT_EQ(residentPages(m), 0u) << "nothing written, nothing resident";

    // Three pages written: the first byte, one in the middle, the last.
    m.data()[0] = 1;
    m.data()[m.size() / 2] = 2;
    m.data()[m.size() - 1] = 3;
    EXPECT_EQ(residentPages(m), 3u);
    EXPECT_EQ(m.data()[m.size() / 2], 2);

    m.clear();
    EXPECT_EQ(residentPages(m), 0u) << "a clear gives the pages back";
    EXPECT_TRUE(allZero(m));
    // Reading them back in touched no page for good: still zeros, and
    // written again they hold what is written.
    m.data()[page] = 7;
    EXPECT_EQ(m.data()[page], 7);
    m.clear();
    EXPECT_EQ(m.data()[page], 0);
}

// An overlay slot's kind of memory: a fixed array of the program's
// zero-initialised data.
alignas(4096) unsigned char sFixedArray[1 << 20];

// What eeZeroMemory leaves: zeros from `from` for `bytes`, the fill around.
void expectZeroedWithin(const unsigned char* base, size_t size, size_t from, size_t bytes, unsigned char fill)
{
    size_t wrong = 0, first = SIZE_MAX;
    for (size_t i = 0; i < size; ++i) {
        const unsigned char want = i >= from && i < from + bytes ? 0 : fill;
        if (base[i] != want && wrong++ == 0)
            first = i;
    }
    EXPECT_EQ(wrong, 0u) << "first wrong byte at " << first;
}

TEST(ZeroMemory, ClearsExactlyTheBytesAskedAndGivesBackTheWholePagesBetween)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t size = sizeof sFixedArray;
    // Ranges on and off page edges, a small one, and the whole array.
    const struct {
        size_t from, bytes;
    } cases[] = {{100, size - 300}, {page, size - 2 * page}, {3, 40}, {page - 1, 2}, {0, size}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " +" + std::to_string(c.bytes));
        std::memset(sFixedArray, 0xAB, size);
        eeZeroMemory(sFixedArray + c.from, c.bytes);
        // Residency first: reading the array back maps pages in again.
        if (c.bytes == size) {
            EXPECT_EQ(residentPages(sFixedArray, size), 0u);
        }
        if (c.from == 100) {
            EXPECT_LE(residentPages(sFixedArray, size), 2u) << "only the two edge pages stay";
        }
        expectZeroedWithin(sFixedArray, size, c.from, c.bytes, 0xAB);
    }
    // The heap's memory too.
    std::vector<unsigned char> heap(size + 7, 0x5C);
    eeZeroMemory(heap.data() + 5, size);
    expectZeroedWithin(heap.data(), heap.size(), 5, size, 0x5C);
}

// A private mapping of a file, its pages written: handing them back would
// show the file's bytes again, so they are written with zeros instead.
TEST(ZeroMemory, APrivateFileMappingReadsZerosNotTheFile)
{
    const size_t size = 64 * 4096;
    char name[] = "/tmp/krexpro-zero-memory-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    std::vector<unsigned char> contents(size, 0x77);
    ASSERT_EQ(write(fd, contents.data(), size), static_cast<ssize_t>(size));
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    close(fd);
    unlink(name);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(mapped);
    std::memset(bytes, 0x11, size);
    eeZeroMemory(bytes + 10, size - 20);
    expectZeroedWithin(bytes, size, 10, size - 20, 0x11);
    munmap(mapped, size);
}

} // namespace
