// A console unit's zeroed memory: zeros at start and after a clear, and
// resident only where it was written.
#include <gtest/gtest.h>

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "host/ee/HostZeroMemory.h"

namespace {

// How many of the block's pages the system holds in memory.
size_t residentPages(const HostZeroMemory& m)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((m.size() + page - 1) / page);
    if (mincore(m.data(), m.size(), in.data()) != 0)
        return SIZE_MAX;
    size_t n = 0;
    for (unsigned char c : in)
        n += c & 1;
    return n;
}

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

} // namespace
