// How a disc read is cut into sector transfers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bWare/inc/bPlatformFile.h"

namespace {

// Checks how BuildReadChain splits a byte range into at most three transfers: a partial first
// sector through the front buffer, whole sectors straight into the destination, and a partial last
// sector through the rear buffer. Each case lists the expected tags, and one parameterized test
// walks them beside the real ones, moving an expected destination pointer along to prove that the
// pieces join without gap or overlap.
struct ExpectedTag {
    int position;
    int sectorOffset;  // from the file's first sector
    int bytes;
    int where;         // 0 front buffer, 1 straight into the destination, 2 rear buffer
    int copyOffset;    // of the wanted bytes inside the transfer buffer
};

// The name becomes part of the gtest test name, so it may hold only letters, digits and
// underscores; free text belongs in what.
struct ChainCase {
    const char* name;
    const char* what;
    int position;
    int count;
    std::vector<ExpectedTag> tags;
};

class ReadChainTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ReadChainTest, TagsCoverTheReadOnce)
{
    const ChainCase& c = GetParam();
    const int fad = 1000;
    // Holds 10240 bytes, more than the largest case, 2047 + 4096 = 6143.
    alignas(64) static unsigned char dest[3 * 2048 + 4096];
    ReadChainTag tags[3];
    int n = BuildReadChain(fad, c.position, c.count, dest, tags);
    // Must be fatal, since the loop below indexes c.tags by n.
    ASSERT_EQ(n, static_cast<int>(c.tags.size())) << c.what;

    unsigned char* expectDest = dest;
    for (int i = 0; i < n; ++i) {
        const ExpectedTag& e = c.tags[i];
        const ReadChainTag& t = tags[i];
        SCOPED_TRACE(testing::Message() << c.what << ", tag " << i);
        EXPECT_EQ(t.Position, e.position);
        EXPECT_EQ(t.Fad, fad + e.sectorOffset);
        EXPECT_EQ(t.NumBytes, e.bytes);
        switch (e.where) {
        case 0:
            EXPECT_EQ(t.pTransferBuf, MisalignedSectorFront);
            EXPECT_EQ(t.pDestBuf, expectDest);
            break;
        case 1:
            // Whole sectors land in place: no copy.
            EXPECT_EQ(t.pTransferBuf, expectDest);
            EXPECT_EQ(t.pDestBuf, nullptr);
            break;
        default:
            EXPECT_EQ(t.pTransferBuf, MisalignedSectorRear);
            EXPECT_EQ(t.pDestBuf, expectDest);
            break;
        }
        // The wanted bytes start at the position's remainder within its sector: position 4196 is
        // sector 2, offset 4196 - 4096 = 100.
        EXPECT_EQ(t.pCopyBuf, t.pTransferBuf + e.copyOffset);
        expectDest += t.NumBytes;
    }
}

// In the first case 1948 bytes reach the boundary at 2048, one whole sector follows, and 1004
// remain, 5000 in all. A piece that starts off a boundary uses the front buffer even if it ends in
// the same sector; one that starts on a boundary but falls short of a full sector uses the rear
// buffer.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadChainTest,
    ::testing::Values(
        ChainCase{"HeadMiddleTail", "100 bytes on from 5000: head, middle and tail", 100, 5000,
                  {{100, 0, 1948, 0, 100}, {2048, 1, 2048, 1, 0}, {4096, 2, 1004, 2, 0}}},
        ChainCase{"WholeSectors", "whole sectors from a boundary: one tag", 2048, 4096, {{2048, 1, 4096, 1, 0}}},
        ChainCase{"InsideOneSector", "inside one sector", 4196, 50, {{4196, 2, 50, 0, 100}}},
        ChainCase{"HeadToBoundary", "head that ends on a boundary", 3 * 2048 - 10, 10, {{3 * 2048 - 10, 2, 10, 0, 2038}}},
        ChainCase{"TailOnly", "a few bytes from a boundary", 0, 100, {{0, 0, 100, 2, 0}}},
        ChainCase{"HeadAndTail", "head and tail, no whole sector", 2000, 100, {{2000, 0, 48, 0, 2000}, {2048, 1, 52, 2, 0}}},
        ChainCase{"HeadAndWholeSectors", "head then whole sectors", 1, 2047 + 4096, {{1, 0, 2047, 0, 1}, {2048, 1, 4096, 1, 0}}},
        ChainCase{"Empty", "nothing to read", 300, 0, {}}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

} // namespace
