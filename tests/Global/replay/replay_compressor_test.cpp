// The two packet coders: the run-length format byte for byte, the Huffman
// tree's shape where it matters, and both round-tripping any payload up to
// the largest a recorder may write.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <vector>

#include "Global/src/replay/ReplayBuffer.h"
#include "Global/src/replay/ReplayCompressor.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The coder's own return value is a length in bytes, so it can resize the output directly; the
// combined coder used further down returns bits instead.
Bytes Rle(const Bytes& in)
{
    cRLECompressor rle;
    // One byte beyond the worst case keeps the vector from being empty, so an empty input still
    // gets a real output pointer.
    Bytes out(cRLECompressor::WorstCaseBytes(static_cast<unsigned>(in.size())) + 1);
    out.resize(rle.CompressData(in.data(), out.data(), static_cast<unsigned>(in.size())));
    return out;
}

Bytes Repeat(unsigned char v, size_t n)
{
    // The parentheses choose the count-and-value constructor; braces would ask for a list of two
    // bytes.
    return Bytes(n, v);
}

class Huffman : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nodes are reset before the tree is built, and this runs anew for each test, so no test
        // sees links left by another.
        coder.ResetNodes();
        coder.BuildTree(cHuffmanCompressor::NUM_LEAVES);
    }
    // Counts the parent links from a leaf up to the root, which is the number of bits in that
    // byte's code. Leaves sit in pNodes at the index of their byte value, so the byte finds its
    // leaf directly.
    unsigned CodeLength(int byte) const
    {
        unsigned n = 0;
        for (const cHuffmanNode* node = &coder.pNodes[byte]; node->mpParent != nullptr; node = node->mpParent)
            ++n;
        return n;
    }
    cHuffmanCompressor coder;
};

// Payloads of every kind a recorder writes: random bytes, mostly zeros, runs
// of any length, nothing but escapes, and the rarest bytes of the table.
std::vector<Bytes> Payloads()
{
    // The fixed seed gives the same payloads on every run, so a failure can be repeated.
    std::mt19937 random(75);
    std::vector<Bytes> out;
    // 254, 255 and 256 lie around the longest run one triple holds, and 0 to 4 around the shortest
    // run worth a triple.
    const size_t sizes[] = {0, 1, 2, 3, 4, 7, 12, 63, 100, 254, 255, 256, 300, 511, 512};
    for (size_t n : sizes) {
        Bytes noise(n), sparse(n), runs(n);
        for (size_t i = 0; i < n; ++i) {
            noise[i] = static_cast<unsigned char>(random());
            sparse[i] = random() % 5 == 0 ? static_cast<unsigned char>(random()) : 0;
        }
        // The inner loop moves i, and the last run is cut at n. Lengths go up to 300, past the 254
        // of one triple, and about a third of the runs are escapes.
        for (size_t i = 0; i < n;) {
            const size_t len = 1 + random() % 300;
            const unsigned char v = random() % 3 == 0 ? cRLECompressor::ESCAPE : static_cast<unsigned char>(random());
            for (size_t k = 0; k < len && i < n; ++k)
                runs[i++] = v;
        }
        out.push_back(noise);
        out.push_back(sparse);
        out.push_back(runs);
        out.push_back(Repeat(cRLECompressor::ESCAPE, n));
        out.push_back(Repeat(82, n));  // among the rarest bytes
    }
    return out;
}

}  // namespace

TEST(ReplayRle, CodesRunsLiteralsAndEscapesByteForByte)
{
    // The expected bytes show three forms: a plain literal, an escape doubled, and escape, value,
    // count for a run. Escapes are doubled even in a run, so three of them take six bytes.
    const unsigned char c = cRLECompressor::ESCAPE;
    const struct {
        const char* name;
        Bytes in, coded;
    } cases[] = {
        {"three escapes and a letter", {c, c, c, 'x'}, {c, c, c, c, c, c, 'x'}},
        {"300 zeros: a run of 254 and one of 46", Repeat(0, 300), {c, 0, 254, c, 0, 46}},
        {"a run of two stays literal", {7, 7, 9}, {7, 7, 9}},
        {"a run of three is a triple", {7, 7, 7, 9}, {c, 7, 3, 9}},
        {"254 and one more", Repeat(5, 255), {c, 5, 254, 5}},
        {"nothing", {}, {}},
    };
    cRLECompressor rle;
    for (const auto& k : cases) {
        EXPECT_EQ(Rle(k.in), k.coded) << k.name;
        Bytes back(nReplayPacketBytes);
        back.resize(rle.UncompressData(k.coded.data(), back.data(), static_cast<unsigned>(k.coded.size()),
                                       nReplayPacketBytes));
        EXPECT_EQ(back, k.in) << k.name;
    }
}

TEST(ReplayRle, DecodingStopsAtTheStreamsEndAndAtTheOutputsSize)
{
    // All four streams end or expand in ways the encoder's expected output does not show, so the
    // coded bytes are written by hand.
    const unsigned char c = cRLECompressor::ESCAPE;
    cRLECompressor rle;
    const struct {
        const char* name;
        Bytes coded;
        unsigned capacity;
        Bytes out;
    } cases[] = {
        {"a count of 0 gives nothing", {1, c, 9, 0, 2}, 16, {1, 2}},
        {"a run cut at the output's end", {c, 9, 200}, 5, Repeat(9, 5)},
        {"an escape left open at the end", {1, c}, 16, {1}},
        {"a triple without its count", {1, c, 9}, 16, {1}},
    };
    for (const auto& k : cases) {
        // Eight guard bytes follow the capacity; the first must keep its 0xEE, which catches a
        // decoder that writes one byte too many.
        Bytes out(k.capacity + 8, 0xEE);
        const unsigned n = rle.UncompressData(k.coded.data(), out.data(), static_cast<unsigned>(k.coded.size()),
                                              k.capacity);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + n), k.out) << k.name;
        EXPECT_EQ(out[k.capacity], 0xEE) << k.name;
    }
}

TEST_F(Huffman, TheTreeHasEveryLeafUnderOneRootAndZeroShortest)
{
    ASSERT_EQ(coder.mpRoot, &coder.pNodes[cHuffmanCompressor::NUM_NODES - 1]);
    EXPECT_EQ(coder.mpRoot->mnFreq, 9879);
    const unsigned zero = CodeLength(0);
    for (int b = 1; b < cHuffmanCompressor::NUM_LEAVES; ++b)
        EXPECT_LE(zero, CodeLength(b)) << b;
    // The loop allows ties, which a tree with equal code lengths would also pass; this strict
    // comparison rules that out.
    EXPECT_LT(zero, CodeLength(1));
    // The reserve made for a packet knows the longest code.
    unsigned longest = 0;
    for (int b = 0; b < cHuffmanCompressor::NUM_LEAVES; ++b)
        longest = std::max(longest, CodeLength(b));
    EXPECT_EQ(coder.mnMaxCodeBits, longest);
    // Codes longer than 8 bits mean a payload of rare bytes grows, so a reserve of only the
    // input's size would be too small.
    EXPECT_GT(longest, 8u);
}

TEST_F(Huffman, OnlyTheCodedBitsAreDecodedNotThePadding)
{
    for (size_t n : {3u, 9u, 13u, 30u}) {
        const Bytes in(n, 0);
        Bytes coded(16, 0);
        const unsigned bits = coder.CompressData(in.data(), coded.data(), static_cast<unsigned>(n));
        ASSERT_EQ(bits, n * CodeLength(0));
        // A stream that ends on a byte boundary has no padding to spoil. Otherwise codes fill each
        // byte from the low bit: with 13 bits, 0xFF << 5 sets bits 5 to 7 of byte 1 and leaves its
        // five coded bits alone.
        if (bits % 8 == 0)
            continue;
        // Ones in the padding would decode as more bytes were the count ignored.
        coded[bits / 8] = static_cast<unsigned char>(coded[bits / 8] | (0xFFu << (bits % 8)));
        for (size_t i = bits / 8 + 1; i < coded.size(); ++i)
            coded[i] = 0xFF;
        Bytes out(64, 0xEE);
        EXPECT_EQ(coder.UncompressData(coded.data(), out.data(), bits, 64), n) << n;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(n)), in) << n;
        EXPECT_EQ(out[n], 0xEE) << n;
    }
}

TEST_F(Huffman, DecodingStopsAtTheOutputsSize)
{
    std::mt19937 random(9);
    Bytes in(200);
    for (unsigned char& b : in)
        b = static_cast<unsigned char>(random());
    Bytes coded(cHuffmanCompressor::NUM_LEAVES * 2, 0);
    const unsigned bits = coder.CompressData(in.data(), coded.data(), 200);
    // Each capacity is below the 200 bytes coded, so it is the output's size and not the bit count
    // that ends decoding. With 0 nothing may be written at all.
    for (unsigned capacity : {0u, 1u, 5u, 77u, 199u}) {
        Bytes out(capacity + 8, 0xEE);
        EXPECT_EQ(coder.UncompressData(coded.data(), out.data(), bits, capacity), capacity);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + capacity), Bytes(in.begin(), in.begin() + capacity));
        EXPECT_EQ(out[capacity], 0xEE) << capacity;
    }
}

TEST_F(Huffman, BothCodersRoundTripEveryPayloadWithinTheirWorstCase)
{
    cReplayCompressor both;
    // This object has a Huffman coder of its own, which needs its own tree; the fixture built only
    // the one in coder.
    both.mHuffman.ResetNodes();
    both.mHuffman.BuildTree(cHuffmanCompressor::NUM_LEAVES);
    for (const Bytes& in : Payloads()) {
        const unsigned n = static_cast<unsigned>(in.size());
        for (bool huffman : {false, true}) {
            const unsigned worst = both.WorstCaseBytes(huffman, n);
            Bytes coded(worst + 64, 0xEE);
            const unsigned bits = both.CompressData(huffman, in.data(), coded.data(), n);
            // The combined coder reports bits for both formats, so the size is rounded up: 13 bits
            // take 2 bytes.
            const unsigned bytes = (bits + 7) / 8;
            EXPECT_LE(bytes, worst) << n << (huffman ? " huffman" : " rle");
            for (unsigned i = worst; i < coded.size(); ++i)
                ASSERT_EQ(coded[i], 0xEE) << "written past the worst case, " << n;
            Bytes out(nReplayPacketBytes, 0);
            // The Huffman decoder needs the exact bit count to leave out the padding, while the
            // run-length decoder takes whole bytes.
            const unsigned got = huffman
                                     ? both.mHuffman.UncompressData(coded.data(), out.data(), bits, nReplayPacketBytes)
                                     : both.mRLE.UncompressData(coded.data(), out.data(), bytes, nReplayPacketBytes);
            out.resize(got);
            EXPECT_EQ(out, in) << n << (huffman ? " huffman" : " rle");
        }
    }
}
