// The version-2 LZ format: hand-made streams from the format's description,
// round trips through the writer's encoder, and damaged streams.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Global/src/util/LZCompVersion2.h"
#include "tools/mkdisc/ArchiveWriter.h"

namespace {

using Buf = std::vector<uint8_t>;

constexpr size_t GUARD = 64;
constexpr uint8_t GUARD_BYTE = 0xA5;

struct Result {
    int count;
    Buf out;          // the first dstLen bytes of the destination
    bool guardIntact; // nothing written past dstLen
};

// Decodes into a destination of exactly dstLen bytes followed by guard bytes;
// the source sits in its own exactly-sized block.
Result Expand(const Buf& src, size_t dstLen)
{
    Buf input(src);
    Buf dst(dstLen + GUARD, GUARD_BYTE);
    int count = LZCompVersion2::Decompress(input.data(), static_cast<unsigned>(input.size()), dst.data(),
                                           static_cast<unsigned>(dstLen));
    Result r{count, Buf(dst.begin(), dst.begin() + dstLen), true};
    for (size_t i = dstLen; i < dst.size(); ++i)
        r.guardIntact = r.guardIntact && dst[i] == GUARD_BYTE;
    return r;
}

Buf Str(const std::string& s) { return Buf(s.begin(), s.end()); }

Buf Cat(std::initializer_list<Buf> parts)
{
    Buf out;
    for (const Buf& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Buf HEADER = {0, 0, 0, 0};

}  // namespace

TEST(LZVersion2, HandMadeStreams)
{
    struct Case {
        const char* what;
        Buf src;
        std::string expected;
    };
    const Case cases[] = {
        // Control 0xFFFE: a literal, then a match of length 3 at distance 1.
        {"literal then a repeating match", Cat({HEADER, {0xFE, 0xFF, 'A', 0x00, 0x01}}), "AAAA"},
        // Control 0x0004: two literals, then length 5 at distance 2.
        {"overlapping match", Cat({HEADER, {0x04, 0x00, 'a', 'b', 0x02, 0x02}}), "abababa"},
        // Length nibble 15: 18 bytes.
        {"longest match", Cat({HEADER, {0x02, 0x00, 'z', 0x0F, 0x01}}), std::string(19, 'z')},
        // The control word says match for the unused bits, but the input
        // ends after the literal.
        {"input ends inside a control word", Cat({HEADER, {0xFE, 0xFF, 'Q'}}), "Q"},
        {"header only", HEADER, ""},
        // Other header bytes carry nothing.
        {"other header bytes ignored", Cat({{0x00, 0x99, 0x42, 0x07}, {0x00, 0x00, 'o', 'k'}}), "ok"},
        // First byte 1: the payload as it is.
        {"stored", Cat({{0x01, 0x00, 0x00, 0x00}, Str("stored\x01\xFF")}), "stored\x01\xFF"},
        {"stored empty", {0x01, 0xEE, 0xEE, 0xEE}, ""},
    };
    for (const Case& c : cases) {
        Result r = Expand(c.src, c.expected.size());
        EXPECT_EQ(r.count, static_cast<int>(c.expected.size())) << c.what;
        EXPECT_EQ(std::string(r.out.begin(), r.out.end()), c.expected) << c.what;
        EXPECT_TRUE(r.guardIntact) << c.what;
    }
}

TEST(LZVersion2, SecondControlWordAndFarDistance)
{
    // Control 0x0000: 16 literals "0123456789ABCDEF"; next control 0x0001:
    // a match of length 4 at distance 0x00E (14 back from position 16: "2345").
    Buf src = Cat({HEADER, {0x00, 0x00}, Str("0123456789ABCDEF"), {0x01, 0x00, 0x01, 0x0E}});
    Result r = Expand(src, 20);
    EXPECT_EQ(r.count, 20);
    EXPECT_EQ(std::string(r.out.begin(), r.out.end()), "0123456789ABCDEF2345");

    // A 12-bit distance: 0x123 back needs the high nibble in b0's top bits.
    Buf prefix(0x130);
    for (size_t i = 0; i < prefix.size(); ++i)
        prefix[i] = static_cast<uint8_t>(i * 7 + 1);
    Buf stream = HEADER;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (i % 16 == 0) {
            stream.push_back(0);
            stream.push_back(0);
        }
        stream.push_back(prefix[i]);
    }
    // 0x130 literals fill 19 whole control words; the match starts a new one.
    stream.insert(stream.end(), {0x01, 0x00, 0x12, 0x23});
    r = Expand(stream, prefix.size() + 5);
    ASSERT_EQ(r.count, static_cast<int>(prefix.size() + 5));
    for (size_t k = 0; k < 5; ++k)
        EXPECT_EQ(r.out[prefix.size() + k], prefix[prefix.size() - 0x123 + k]) << k;
}

TEST(LZVersion2, DamagedStreamsAreRefused)
{
    struct Case {
        const char* what;
        Buf src;
        size_t dstLen;
    };
    const Case cases[] = {
        {"no header", {0x00, 0x00, 0x00}, 16},
        {"empty input", {}, 16},
        {"match before the start of the output", Cat({HEADER, {0x01, 0x00, 0x00, 0x01}}), 16},
        {"match reaching one byte too far back", Cat({HEADER, {0x02, 0x00, 'x', 0x00, 0x02}}), 16},
        {"distance 0", Cat({HEADER, {0x02, 0x00, 'x', 0x00, 0x00}}), 16},
        {"literal past the output", Cat({HEADER, {0x00, 0x00, 'a', 'b', 'c'}}), 2},
        {"match past the output", Cat({HEADER, {0xFE, 0xFF, 'A', 0x00, 0x01}}), 3},
        {"match cut off by the end of the input", Cat({HEADER, {0xFE, 0xFF, 'A', 0x00}}), 16},
        {"control word cut off", Cat({HEADER, {0x00, 0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 0x00}}), 32},
        {"stored payload larger than the output", Cat({{0x01, 0, 0, 0}, Str("abcdef")}), 5},
    };
    for (const Case& c : cases) {
        Result r = Expand(c.src, c.dstLen);
        EXPECT_EQ(r.count, LZCompVersion2::CORRUPT) << c.what;
        EXPECT_TRUE(r.guardIntact) << c.what;
    }
}

namespace {

Buf RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    Buf out(n);
    for (uint8_t& b : out)
        b = static_cast<uint8_t>(random());
    return out;
}

// Runs of a small alphabet with repeats both inside and beyond the window.
Buf Patterned(size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    Buf out;
    while (out.size() < n) {
        size_t choice = random() % 4;
        if (choice == 0 || out.size() < 10) {
            out.push_back(static_cast<uint8_t>('a' + random() % 4));
        } else {
            size_t back = 1 + random() % std::min<size_t>(out.size(), choice == 3 ? 9000 : 300);
            size_t len = 1 + random() % 40;
            for (size_t k = 0; k < len && out.size() < n; ++k)
                out.push_back(out[out.size() - back]);
        }
    }
    return out;
}

std::vector<std::pair<std::string, Buf>> RoundTripInputs()
{
    return {
        {"empty", {}},
        {"one byte", {0x5A}},
        {"two bytes", {0x00, 0xFF}},
        {"one run", Buf(5000, 'x')},
        {"random", RandomBytes(20000, 11)},
        {"patterned beyond the window", Patterned(30000, 12)},
        {"text", Str(std::string(3000, ' ') + "the puck is loose in the crease, the puck is loose")},
    };
}

}  // namespace

TEST(LZVersion2, RoundTripsThroughTheEncoder)
{
    for (const auto& [what, data] : RoundTripInputs()) {
        Buf packed = LZVersion2Compress(data);
        EXPECT_NE(packed[0], LZCompVersion2::STORED) << what;
        Result r = Expand(packed, data.size());
        EXPECT_EQ(r.count, static_cast<int>(data.size())) << what;
        EXPECT_EQ(r.out, data) << what;
        EXPECT_TRUE(r.guardIntact) << what;

        Buf stored = LZVersion2Store(data);
        ASSERT_EQ(stored.size(), data.size() + 4) << what;
        r = Expand(stored, data.size());
        EXPECT_EQ(r.count, static_cast<int>(data.size())) << what;
        EXPECT_EQ(r.out, data) << what;
    }
    // Repeats do compress.
    EXPECT_LT(LZVersion2Compress(Buf(5000, 'x')).size(), 700u);
}

TEST(LZVersion2, TruncatedAndMangledStreamsStayInBounds)
{
    Buf data = Patterned(3000, 21);
    Buf packed = LZVersion2Compress(data);
    for (size_t cut = 0; cut < packed.size(); ++cut) {
        Buf src(packed.begin(), packed.begin() + cut);
        Result r = Expand(src, data.size());
        EXPECT_TRUE(r.guardIntact) << cut;
        if (r.count != LZCompVersion2::CORRUPT) {
            // What was decoded before the cut is right.
            ASSERT_LE(r.count, static_cast<int>(data.size()));
            EXPECT_TRUE(std::equal(r.out.begin(), r.out.begin() + r.count, data.begin())) << cut;
        }
    }
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        Buf src = packed;
        src[4 + random() % (src.size() - 4)] ^= static_cast<uint8_t>(1 + random() % 255);
        size_t dstLen = random() % (data.size() + 100);
        Result r = Expand(src, dstLen);
        EXPECT_TRUE(r.guardIntact) << round;
        EXPECT_LE(r.count, static_cast<int>(dstLen)) << round;
    }
}
