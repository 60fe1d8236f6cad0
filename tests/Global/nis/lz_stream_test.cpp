// The streaming LZ format: hand-made streams from the format's description,
// input split anywhere, too little room, round trips through the writer's
// encoder, and damaged streams.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Global/src/nis/LZDecomp.h"
#include "tools/mkdisc/ArchiveWriter.h"

namespace {

using Buf = std::vector<uint8_t>;

Buf Str(const std::string& s) { return Buf(s.begin(), s.end()); }

Buf Cat(std::initializer_list<Buf> parts)
{
    Buf out;
    for (const Buf& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Feeds the input in pieces of the given sizes (the last piece repeats), with
// room for at most `room` bytes of output per call, until everything is
// taken and the decoder stops producing. Returns everything written.
Buf Decode(LZDecomp& lz, const Buf& input, std::vector<size_t> pieces, size_t room, size_t limit)
{
    Buf out;
    size_t at = 0, piece = 0;
    int idle = 0;
    while (idle < 3 && out.size() < limit) {
        size_t n = std::min(pieces[std::min(piece, pieces.size() - 1)], input.size() - at);
        ++piece;
        Buf chunk(input.begin() + at, input.begin() + at + n);  // exactly sized
        size_t chunkAt = 0;
        do {
            unsigned count = static_cast<unsigned>(std::min(room, limit - out.size()));
            Buf dst(count + 16, 0xEE);
            unsigned taken = lz.Submit(chunk.data() + chunkAt, static_cast<unsigned>(chunk.size() - chunkAt),
                                       dst.data(), &count);
            EXPECT_LE(count, std::min(room, limit - out.size()));
            for (size_t g = count; g < dst.size(); ++g)
                EXPECT_EQ(dst[g], 0xEE) << "wrote past its room";
            out.insert(out.end(), dst.begin(), dst.begin() + count);
            chunkAt += taken;
            idle = (count == 0 && taken == 0) ? idle + 1 : 0;
        } while (chunkAt < chunk.size() && idle < 3);
        at += n;
    }
    return out;
}

Buf DecodeAll(const Buf& input, size_t limit)
{
    auto lz = std::make_unique<LZDecomp>();
    return Decode(*lz, input, {input.size() + 1}, limit + 1, limit);
}

std::string AsString(const Buf& b) { return std::string(b.begin(), b.end()); }

}  // namespace

TEST(LZStream, HandMadeStreams)
{
    struct Case {
        const char* what;
        Buf src;
        std::string expected;
    };
    const Case cases[] = {
        // Control 0x0004, big-endian: literal, literal, then a match of
        // length 3 from window position 0, overlapping what it writes.
        {"overlapping match from position 0", {0x00, 0x04, 'A', 'B', 0x00, 0x00}, "ABABA"},
        // The same bytes with the control word's bytes swapped: bit 10, so
        // four literals.
        {"control word is big-endian", {0x04, 0x00, 'A', 'B', 0x00, 0x00}, std::string("AB\0\0", 4)},
        // Absolute positions: 16 literals, then control 0x0001 with a match
        // of length 4 at position 5 (not 5 back).
        {"match addresses an absolute position",
         Cat({{0x00, 0x00}, Str("0123456789abcdef"), {0x00, 0x01, 0x01, 0x05}}),
         "0123456789abcdef5678"},
        // Length nibble 15: 18 bytes.
        {"longest match", {0x00, 0x02, 'z', 0x0F, 0x00}, std::string(19, 'z')},
        // Unused control bits after the last token change nothing.
        {"input ends inside a control word", {0xFF, 0xFE, 'Q'}, "Q"},
        {"empty stream", {}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AsString(DecodeAll(c.src, 64)), c.expected) << c.what;
    }
}

TEST(LZStream, WindowWrapsAndIsAddressedAbsolutely)
{
    // 4,100 literals, then a match of length 4 at position 4094: positions
    // 4094 and 4095 still hold literals 4094 and 4095, positions 0 and 1 by
    // now hold literals 4096 and 4097.
    std::mt19937 random(3);
    Buf lits(4100);
    for (uint8_t& b : lits)
        b = static_cast<uint8_t>(random());
    Buf stream;
    size_t tokens = 0;
    auto control = [&](uint16_t word) {
        stream.push_back(static_cast<uint8_t>(word >> 8));
        stream.push_back(static_cast<uint8_t>(word));
    };
    for (uint8_t b : lits) {
        if (tokens++ % 16 == 0)
            control(0);
        stream.push_back(b);
    }
    // 4100 = 256 * 16 + 4: the control word in use has 12 tokens left.
    // Patch it so that token 4 (the next) is a match.
    size_t lastControl = stream.size() - 4 - 2;
    stream[lastControl] = 0x00;
    stream[lastControl + 1] = 0x10;
    stream.push_back(0xF1);  // length 4, position 0xFFE
    stream.push_back(0xFE);
    // Then a match at position 4104 & 4095 = 8, which HistPos has reached:
    // the slot is read before it is written, so it repeats the byte 4,096 back.
    stream[lastControl + 1] |= 0x20;
    stream.push_back(0x00);
    stream.push_back(0x08);

    Buf out = DecodeAll(stream, 4100 + 4 + 3);
    ASSERT_EQ(out.size(), 4107u);
    EXPECT_TRUE(std::equal(lits.begin(), lits.end(), out.begin()));
    const uint8_t expectedWrap[4] = {lits[4094], lits[4095], lits[4096], lits[4097]};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(out[4100 + k], expectedWrap[k]) << k;
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(out[4104 + k], out[4104 + k - 4096]) << k;
}

TEST(LZStream, PreparePacketBufferTopsUpOnlyWhenNearlyEmpty)
{
    auto lz = std::make_unique<LZDecomp>();
    Buf src(600, 0x11);
    EXPECT_EQ(lz->PreparePacketBuffer(src.data(), 0), 0u);
    EXPECT_EQ(lz->PreparePacketBuffer(src.data(), 3), 3u);
    EXPECT_EQ(lz->PacketBytes, 3u);
    // Fewer than 5 waiting: fills the ring up to 256.
    EXPECT_EQ(lz->PreparePacketBuffer(src.data(), 600), 253u);
    EXPECT_EQ(lz->PacketBytes, 256u);
    EXPECT_EQ(lz->PreparePacketBuffer(src.data(), 600), 0u);
    lz->Reset();
    EXPECT_EQ(lz->PacketBytes, 0u);
    EXPECT_EQ(lz->Control, 1u);
    EXPECT_EQ(lz->HistPos, 0u);
}

TEST(LZStream, SubmitOnAnEmptyRingTakesNothing)
{
    auto lz = std::make_unique<LZDecomp>();
    uint8_t dst[4];
    unsigned count = 4;
    EXPECT_EQ(lz->Submit(nullptr, 0, dst, &count), 0u);
    EXPECT_EQ(count, 0u);
}

TEST(LZStream, TooLittleRoomKeepsTheMatchPending)
{
    auto lz = std::make_unique<LZDecomp>();
    const Buf src = {0x00, 0x04, 'A', 'B', 0x00, 0x00};
    uint8_t dst[8] = {};
    unsigned count = 4;  // the two literals fit, the 3-byte match does not
    EXPECT_EQ(lz->Submit(src.data(), static_cast<unsigned>(src.size()), dst, &count), src.size());
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(lz->PacketBytes, 2u);  // the match's two bytes wait
    count = 8;
    EXPECT_EQ(lz->Submit(nullptr, 0, dst + 2, &count), 0u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(dst), 5), "ABABA");
}

TEST(LZStream, HalfTokensWaitForTheirBytes)
{
    auto lz = std::make_unique<LZDecomp>();
    uint8_t dst[8] = {};
    // A control word alone is not taken apart without a byte behind it.
    const Buf first = {0x00, 0x04};
    unsigned count = 8;
    EXPECT_EQ(lz->Submit(first.data(), 2, dst, &count), 2u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(lz->Control, 1u);
    // Then the literals and one byte of the match.
    const Buf second = {'A', 'B', 0x00};
    count = 8;
    EXPECT_EQ(lz->Submit(second.data(), 3, dst, &count), 3u);
    EXPECT_EQ(count, 2u);
    const Buf third = {0x00};
    count = 6;
    EXPECT_EQ(lz->Submit(third.data(), 1, dst + 2, &count), 1u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(dst), 5), "ABABA");
}

namespace {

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

Buf RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    Buf out(n);
    for (uint8_t& b : out)
        b = static_cast<uint8_t>(random());
    return out;
}

}  // namespace

TEST(LZStream, SplitAtEveryByteBoundaryEqualsOneCall)
{
    Buf data = Patterned(700, 4);
    Buf packed = LZStreamCompress(data);
    Buf whole = DecodeAll(packed, data.size());
    ASSERT_EQ(whole, data);
    for (size_t cut = 0; cut <= packed.size(); ++cut) {
        auto lz = std::make_unique<LZDecomp>();
        Buf out = Decode(*lz, packed, {cut == 0 ? packed.size() + 1 : cut, packed.size() + 1}, data.size() + 1,
                         data.size());
        EXPECT_EQ(out, whole) << "split at " << cut;
    }
    // And in pieces of every small size, with little room per call (a match
    // needs room for all of its up to 18 bytes at once).
    for (size_t piece = 1; piece <= 9; ++piece) {
        for (size_t room : {18u, 19u, 35u, 1000u}) {
            auto lz = std::make_unique<LZDecomp>();
            EXPECT_EQ(Decode(*lz, packed, {piece}, room, data.size()), whole) << piece << " " << room;
        }
    }
}

TEST(LZStream, RoundTripsThroughTheEncoder)
{
    const std::vector<std::pair<std::string, Buf>> inputs = {
        {"empty", {}},
        {"one byte", {0x5A}},
        {"one run", Buf(5000, 'x')},
        {"random", RandomBytes(20000, 11)},
        {"patterned beyond the window", Patterned(40000, 12)},
        {"period of the window", [] {
             Buf b = RandomBytes(4096, 13);
             Buf out;
             for (int i = 0; i < 4; ++i)
                 out.insert(out.end(), b.begin(), b.end());
             return out;
         }()},
    };
    // One decoder for all items, each started with Reset: a stream must not
    // lean on what the previous item left in the window.
    auto lz = std::make_unique<LZDecomp>();
    for (const auto& [what, data] : inputs) {
        Buf packed = LZStreamCompress(data);
        lz->Reset();
        EXPECT_EQ(Decode(*lz, packed, {1000}, 5000, data.size()), data) << what;
    }
    EXPECT_LT(LZStreamCompress(Buf(5000, 'x')).size(), 700u);
    // A period of exactly the window is found at the slot about to be
    // overwritten: the three repeats cost about 1,500 bytes, against 13,824
    // as literals.
    EXPECT_LT(LZStreamCompress(inputs.back().second).size(), 4608u + 3000u);
}

TEST(LZStream, DamagedStreamsStayInBounds)
{
    std::mt19937 random(9);
    Buf data = Patterned(3000, 22);
    Buf packed = LZStreamCompress(data);
    for (int round = 0; round < 300; ++round) {
        Buf src = round < 100 ? RandomBytes(1 + random() % 600, 100 + round) : packed;
        if (round >= 100)
            src[random() % src.size()] ^= static_cast<uint8_t>(1 + random() % 255);
        size_t limit = random() % 4000;
        auto lz = std::make_unique<LZDecomp>();
        // Decode checks the room and the guard bytes on every call.
        Buf out = Decode(*lz, src, {1 + random() % 300}, 1 + random() % 50, limit);
        EXPECT_LE(out.size(), limit);
        EXPECT_LE(lz->PacketBytes, LZDecomp::PACKET_SIZE);
        EXPECT_LT(lz->HistPos, LZDecomp::HISTORY_SIZE);
    }
}
