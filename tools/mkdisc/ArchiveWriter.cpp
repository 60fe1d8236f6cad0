#include "tools/mkdisc/ArchiveWriter.h"

#include <algorithm>
#include <cstddef>

#include "Global/src/fe/AsyncResLiteFile.h"
#include "Global/src/nis/LZDecomp.h"
#include "Global/src/nis/ResLite.h"
#include "Global/src/util/LZCompVersion2.h"

// The writer puts the fields in the order of the game's records.
static_assert(offsetof(RLFileHeader, hchunk) == 0 && offsetof(RLFileHeader, rsh) == 8, "archive header layout");
static_assert(offsetof(ResLiteHeader, numItems) == 0, "archive item count comes first");
static_assert(offsetof(ResLiteItem, hashID) == 0 && offsetof(ResLiteItem, offset) == 4 &&
                  offsetof(ResLiteItem, size) == 8 && offsetof(ResLiteItem, compSize) == 12,
              "archive item record layout");

namespace {

// Both formats share 3..18-byte matches and a 12-bit position field.
constexpr size_t MIN_MATCH = 3;
constexpr size_t MAX_MATCH = 18;
constexpr int HASH_BITS = 15;
// Bounds the search on long runs; the encoders need valid streams, not the
// best ratio.
constexpr int MAX_CHAIN = 256;

// Greedy longest-match search over the bytes before the cursor, a hash chain
// per 3-byte prefix.
class MatchFinder {
public:
    MatchFinder(const uint8_t* data, size_t size, size_t maxDistance)
        : data(data), size(size), maxDistance(maxDistance), head(size_t(1) << HASH_BITS, -1), prev(size, -1)
    {
    }

    // Longest match for position i (its length, 0 when under MIN_MATCH) and
    // the position it starts at.
    size_t Find(size_t i, size_t* from) const
    {
        if (i + MIN_MATCH > size)
            return 0;
        size_t limit = std::min(MAX_MATCH, size - i);
        size_t best = 0;
        int chain = 0;
        for (long j = head[Hash(i)]; j >= 0 && chain < MAX_CHAIN; j = prev[j], ++chain) {
            if (i - static_cast<size_t>(j) > maxDistance)
                break;
            size_t n = 0;
            while (n < limit && data[j + n] == data[i + n])
                ++n;
            if (n > best) {
                best = n;
                *from = static_cast<size_t>(j);
                if (n == limit)
                    break;
            }
        }
        return best >= MIN_MATCH ? best : 0;
    }

    // Enters positions [i, i + n) into the chains.
    void Insert(size_t i, size_t n)
    {
        for (size_t k = i; k < i + n; ++k) {
            if (k + MIN_MATCH > size)
                return;
            uint32_t h = Hash(k);
            prev[k] = head[h];
            head[h] = static_cast<long>(k);
        }
    }

private:
    uint32_t Hash(size_t i) const
    {
        uint32_t v = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16);
        return (v * 2654435761u) >> (32 - HASH_BITS);
    }

    const uint8_t* data;
    size_t size;
    size_t maxDistance;
    std::vector<long> head;
    std::vector<long> prev;
};

// Control words and their tokens, 16 tokens to a word, bit 0 first.
class TokenWriter {
public:
    explicit TokenWriter(Bytes& out, bool bigEndian) : out(out), bigEndian(bigEndian) {}
    ~TokenWriter() { Flush(); }

    void Literal(uint8_t c)
    {
        Token(false);
        out.push_back(c);
    }

    // value is the 12-bit position field (a distance or a window position).
    void Match(size_t length, uint32_t value)
    {
        Token(true);
        out.push_back(static_cast<uint8_t>(((value >> 8) & 0x0F) << 4 | (length - MIN_MATCH)));
        out.push_back(static_cast<uint8_t>(value & 0xFF));
    }

private:
    void Token(bool match)
    {
        if (count == 16)
            Flush();
        if (count == 0) {
            controlAt = out.size();
            out.push_back(0);
            out.push_back(0);
            control = 0;
        }
        if (match)
            control |= 1u << count;
        ++count;
    }

    void Flush()
    {
        if (count == 0)
            return;
        uint8_t lo = static_cast<uint8_t>(control), hi = static_cast<uint8_t>(control >> 8);
        out[controlAt] = bigEndian ? hi : lo;
        out[controlAt + 1] = bigEndian ? lo : hi;
        count = 0;
    }

    Bytes& out;
    bool bigEndian;
    size_t controlAt = 0;
    uint32_t control = 0;
    int count = 0;
};

// The parse both formats share: at each byte the longest match the window
// holds, else a literal. offset(i, from) is the match's field in the
// format's terms.
template <typename Offset>
void GreedyParse(const uint8_t* data, size_t size, MatchFinder& finder, TokenWriter& tokens, Offset offset)
{
    size_t i = 0;
    while (i < size) {
        size_t from = 0;
        size_t length = finder.Find(i, &from);
        if (length == 0) {
            tokens.Literal(data[i]);
            length = 1;
        } else {
            tokens.Match(length, offset(i, from));
        }
        finder.Insert(i, length);
        i += length;
    }
}

uint32_t Align(uint32_t v, uint32_t alignment)
{
    return alignment <= 1 ? v : (v + alignment - 1) / alignment * alignment;
}

}  // namespace

Bytes LZStreamCompress(const uint8_t* data, size_t size)
{
    Bytes out;
    // The window holds the last 4,096 bytes; a match may start at the very
    // slot about to be overwritten, since each byte is read before it is
    // written.
    MatchFinder finder(data, size, LZDecomp::HISTORY_SIZE);
    {
        TokenWriter tokens(out, true);
        GreedyParse(data, size, finder, tokens,
                    [](size_t, size_t from) { return static_cast<uint32_t>(from % LZDecomp::HISTORY_SIZE); });
    }
    return out;
}

Bytes LZVersion2Compress(const uint8_t* data, size_t size)
{
    Bytes out = {0, 0, 0, 0};
    MatchFinder finder(data, size, LZCompVersion2::MAX_DISTANCE);
    {
        TokenWriter tokens(out, false);
        GreedyParse(data, size, finder, tokens, [](size_t i, size_t from) { return static_cast<uint32_t>(i - from); });
    }
    return out;
}

Bytes LZVersion2Store(const uint8_t* data, size_t size)
{
    Bytes out(LZCompVersion2::HEADER_SIZE + size, 0);
    out[0] = LZCompVersion2::STORED;
    std::copy(data, data + size, out.begin() + LZCompVersion2::HEADER_SIZE);
    return out;
}

void ArchiveWriter::AddRaw(uint32_t hash, uint32_t size, const Bytes& stored, bool compressed)
{
    items.push_back({hash, size, compressed ? static_cast<uint32_t>(stored.size()) : 0u, stored});
}

void ArchiveWriter::Add(uint32_t hash, const Bytes& data, Mode mode)
{
    switch (mode) {
    case STORED:
        AddRaw(hash, static_cast<uint32_t>(data.size()), data, false);
        break;
    case STREAM: {
        // An empty item has an empty stream, which the table can only give
        // as a stored item of 0 bytes.
        Bytes packed = LZStreamCompress(data);
        AddRaw(hash, static_cast<uint32_t>(data.size()), packed, !packed.empty());
        break;
    }
    case VERSION2: {
        Bytes packed = LZVersion2Compress(data);
        AddRaw(hash, static_cast<uint32_t>(packed.size()), packed, false);
        break;
    }
    case VERSION2_STORED: {
        Bytes packed = LZVersion2Store(data);
        AddRaw(hash, static_cast<uint32_t>(packed.size()), packed, false);
        break;
    }
    }
}

void ArchiveWriter::Add(const std::string& name, const Bytes& data, Mode mode)
{
    Add(tAsyncBaseFile::BuildHash(name.c_str()), data, mode);
}

Bytes ArchiveWriter::Write() const
{
    uint32_t offset = static_cast<uint32_t>(sizeof(RLFileHeader) + sizeof(ResLiteItem) * items.size());
    std::vector<uint32_t> offsets;
    for (const Item& item : items) {
        offset = Align(offset, alignment);
        offsets.push_back(offset);
        offset += static_cast<uint32_t>(item.stored.size());
    }

    Bytes out;
    // Made once at its full length: a pack of large items would otherwise
    // be copied as it grows, in a pool that must also hold the whole disc.
    out.reserve(offset);
    // The chunk header is not read back: id 0, spanning the rest of the file.
    PutU32(out, 0);
    PutU32(out, offset - 8);
    PutU32(out, static_cast<uint32_t>(items.size()));
    out.resize(sizeof(RLFileHeader), 0);
    for (size_t i = 0; i < items.size(); ++i) {
        PutU32(out, items[i].hash);
        PutU32(out, offsets[i]);
        PutU32(out, items[i].size);
        PutU32(out, items[i].compSize);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        out.resize(offsets[i], 0);
        PutBytes(out, items[i].stored.data(), items[i].stored.size());
    }
    return out;
}
