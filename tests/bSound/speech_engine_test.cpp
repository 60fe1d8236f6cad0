// The speech engine's base speaker: reading and checking a speech header,
// resolving the parts of a sentence, and playing them through the real
// library, driver and module as one gapless stream.
#include "bWare/inc/bBytes.h"
#include "speech_fixture.h"

#include <cstring>
#include <functional>

#include "bSound/src/Psx2/bSampleChain.h"
#include "bSound/src/Psx2/bVoiceMgr.h"

namespace {

using namespace speechtest;

// Stores v least significant byte first: 432 (0x1B0) becomes B0 01 00 00. The vector is not grown,
// so at + 4 must lie within its size.
void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Reads a field back so that a damage case can nudge the value already there, such as a count plus
// one, instead of hard-coding it.
uint32_t Get32(const Bytes& b, size_t at)
{
    return bLoad32(b.data() + at);
}

// Header fields by their byte offsets in the header record.
enum : size_t {
    // The fields begin where the 256 bytes of header text end. The last one sits at 368 and takes
    // four bytes, so the record is 372 bytes long; that is why the damage cases use 371 as one
    // byte too few.
    H_LOAD_SIZE = 256,
    H_SENTENCE_OFFSET = 260,
    H_NUM_SENTENCES = 264,
    H_SENTENCE_SIZE = 268,
    H_PARTID_OFFSET = 272,
    H_PARTID_SIZE = 276,
    H_PART_OFFSET = 280,
    H_NUM_PARTS = 284,
    H_PART_SIZE = 288,
    H_ELEMENT_OFFSET = 292,
    H_NUM_ELEMENTS = 296,
    H_ELEMENT_SIZE = 300,
    H_QLOOKUP_OFFSET = 304,
    H_NUM_QLOOKUPS = 308,
    H_QLOOKUP_SIZE = 312,
    H_QELEMENT_OFFSET = 316,
    H_NUM_QELEMENTS = 320,
    H_QELEMENT_SIZE = 324,
    H_CACHE_BLOCK_OFFSET = 328,
    H_CACHE_TABLE_OFFSET = 332,
    H_CACHE_TABLE_SIZE = 336,
    H_NUM_CACHE_PARTS = 340,
    H_CACHE_ELEMENT_OFFSET = 344,
    H_NUM_CACHE_ELEMENTS = 348,
    H_CACHE_ELEMENT_SIZE = 352,
    H_CACHE_BLOCK_SIZE = 356,
    H_USE_2K = 360,
    H_HASH_OFFSET = 364,
    H_HASH_SIZE = 368,
};

// A header made by hand from the record layouts: one sentence of two parts
// (part 1, then part 0), part 0 with one element, part 1 with two.
Bytes HandMadeHeader()
{
    // The tables lie back to back after the 372-byte record: one sentence of 12 bytes to 384,
    // three part ids to 390, two bytes of padding to 392, two parts of 8 bytes to 408, and three
    // elements of 8 bytes to 432. Moving one table means changing its offset field and the later
    // ones too.
    Bytes b(432, 0);
    std::memcpy(b.data(), "hand made", 9);
    Put32(b, H_LOAD_SIZE, 432);
    Put32(b, H_SENTENCE_OFFSET, 372);
    Put32(b, H_NUM_SENTENCES, 1);
    Put32(b, H_SENTENCE_SIZE, 12);
    Put32(b, H_PARTID_OFFSET, 384);
    Put32(b, H_PARTID_SIZE, 6);
    Put32(b, H_PART_OFFSET, 392);
    Put32(b, H_NUM_PARTS, 2);
    Put32(b, H_PART_SIZE, 16);
    Put32(b, H_ELEMENT_OFFSET, 408);
    Put32(b, H_NUM_ELEMENTS, 3);
    Put32(b, H_ELEMENT_SIZE, 24);
    // Tables that are not used point at the end of the header with their counts and sizes left at
    // zero, so each is an empty range that still lies inside the load size.
    for (size_t f : {H_QLOOKUP_OFFSET, H_QELEMENT_OFFSET, H_CACHE_BLOCK_OFFSET, H_CACHE_TABLE_OFFSET,
                     H_CACHE_ELEMENT_OFFSET, H_HASH_OFFSET})
        Put32(b, f, 432);
    // Sentence 0: part ids from byte 2 of the array, active 5, priority 7, usage 1, 2 parts.
    Put32(b, 372, 2);
    Put32(b, 376, 5);
    b[380] = 7;
    b[381] = 1;
    Put16(b, 382, 2);
    // The sentence's ids start at byte 2, past this entry. A reader that ignored the offset would
    // return -1 for the first part instead of 1.
    Put16(b, 384, 0xFFFF);  // an id no sentence uses
    Put16(b, 386, 1);
    Put16(b, 388, 0);
    // Part 0: element 0; part 1: elements 1 and 2.
    Put32(b, 392, 0);
    Put16(b, 396, 1);
    // A part finds its elements by a byte offset into the element table, not by a record number: 8
    // bytes skip one record, so with a count of 2 this part owns elements 1 and 2.
    Put32(b, 400, 8);
    Put16(b, 404, 2);
    // Elements: offset, size.
    Put32(b, 408, 2048);
    Put32(b, 412, 100);
    Put32(b, 416, 4096);
    Put32(b, 420, 200);
    Put32(b, 424, 8192);
    Put32(b, 428, 96);
    return b;
}

TEST(SpeechHeader, AHandMadeHeaderReadsAsItsTablesSay)
{
    const Bytes b = HandMadeHeader();
    cBaseSpeaker s;
    // The pack size is passed as a bare number because no pack exists here. The furthest element
    // ends at 8192 + 96 = 8288, so 9000 holds them.
    ASSERT_TRUE(s.OpenFromMemory(b.data(), b.size(), 9000, "hand.hdr"));
    EXPECT_STREQ(s.pSpeechHeader->HeaderInfo, "hand made");
    EXPECT_EQ(s.NumSentences(), 1u);
    EXPECT_EQ(s.GetNumParts(0), 2);
    EXPECT_EQ(s.GetPartId(0, 0), 1);
    EXPECT_EQ(s.GetPartId(0, 1), 0);
    EXPECT_EQ(s.GetNumPartElements(0), 1);
    EXPECT_EQ(s.GetNumPartElements(1), 2);
    ASSERT_NE(s.Sentence(0), nullptr);
    EXPECT_EQ(s.Sentence(0)->ActiveTime, 5u);
    EXPECT_EQ(s.Sentence(0)->Priority, 7);
    EXPECT_EQ(s.Sentence(0)->Usage, 1);
    ASSERT_NE(s.Element(1, 1), nullptr);
    EXPECT_EQ(s.Element(1, 1)->Offset, 8192u);
    EXPECT_EQ(s.Element(1, 1)->Size, 96u);

    // Slots of the index go by position in the sentence, not by part id. The sentence says part 1
    // first, so slot 0 chooses among part 1's elements and slot 1 among part 0's. The 77s show
    // that resolving sets the data offsets back to zero.
    cPartIndex index(4);
    index.Index[0] = 1;  // the second element of part 1
    index.Index[1] = 0;
    index.DataOffset[0] = index.DataOffset[1] = 77;
    ASSERT_EQ(s.GetParts(0, index), 0);
    EXPECT_EQ(index.Part[0]->Offset, 8192u);
    EXPECT_EQ(index.Part[1]->Offset, 2048u);
    EXPECT_EQ(index.Index[0], 1u);
    EXPECT_EQ(index.DataOffset[0], 0u);
    EXPECT_EQ(index.DataOffset[1], 0u);

    // Beyond the tables there is nothing, not a neighbour's record.
    EXPECT_EQ(s.GetNumParts(1), 0);
    // Out of range, an id comes back as -1 because 0 is a valid part id, while the counts come
    // back as 0 so that a loop over them does nothing.
    EXPECT_EQ(s.GetPartId(0, 2), -1);
    EXPECT_EQ(s.GetPartId(1, 0), -1);
    EXPECT_EQ(s.GetNumPartElements(2), 0);
    EXPECT_EQ(s.GetNumPartElements(-1), 0);
    EXPECT_EQ(s.Element(0, 1), nullptr);
    EXPECT_EQ(s.GetParts(1, index), -1);
}

// A pack with a cached part, Q-lookups, enhanced data and a cache block.
SpeechPack FullPack()
{
    // Parts 0 and 2 take element numbers directly. Part 1 is cached on list 0, so a caller asks
    // for its two elements by the numbers in that list, 5 and 9. The list must be as long as the
    // part has elements.
    SpeechPack p;
    p.parts.push_back(Part({Tone(30, 600), Tone(40, 600), Tone(50, 600)}));
    p.parts.push_back(Part({Tone(60, 600), Tone(70, 600)}, 0));
    p.parts.push_back(Part({Tone(80, 600)}));
    p.sentences = {Sentence({0, 1}), Sentence({2, 0, 1})};
    p.cacheLists = {{5, 9}};
    p.cacheBlock = Bytes(64, 0x5A);
    p.qlookups = {{1, 2, 3}};
    // Names part 0 and its last element, 2. The damage cases raise the part to 3 and then the
    // element to 3, each one past what the pack has.
    p.enhancedData = {tEnhancedDataHash{0xBEEF, 0, 2, 1}};
    return p;
}

TEST(SpeechHeader, DamagedHeadersAreRefusedAndTheSpeakerKeepsWhatItHad)
{
    const SpeechFiles good = WriteSpeechFiles(FullPack());
    const tSpeechHeader& r = good.record;
    // Kept apart from the header because the pack's size is an input of its own: elements are
    // checked against it, and one case shortens it while leaving the header alone.
    const uint32_t packSize = static_cast<uint32_t>(good.dataPack.size());
    {
        // The undamaged header has to open first, or the refusals below would prove nothing about
        // the damage.
        cBaseSpeaker s;
        ASSERT_TRUE(s.OpenFromMemory(good.header.data(), good.header.size(), packSize, "good.hdr"));
    }
    using Damage = std::function<void(Bytes&, uint32_t&)>;
    // Sentence 1 has three parts. Moving its ids to two bytes before the end of the array leaves
    // room for one id, so the check has to cover the whole run and not just its start.
    const uint32_t sentence1 = r.SentenceTableOffset + 12;
    const uint32_t part1 = r.PartTableOffset + 8;
    const uint32_t element0 = r.PartElementOffset;
    // Each case breaks one rule and leaves the rest valid. The wrapping cases are chosen to look
    // fine in 32-bit sums: a table of 24 bytes at 0xFFFFFFF0 would end at 8, and 0x40000000
    // sentences of 12 bytes would come to a size of 0. The checks must therefore not rely on such
    // a sum.
    const struct {
        const char* what;
        Damage damage;
    } cases[] = {
        {"shorter than the header record", [](Bytes& b, uint32_t&) { b.resize(371); }},
        {"header text unterminated", [](Bytes& b, uint32_t&) { std::memset(b.data(), 'A', 256); }},
        {"load size past the file", [](Bytes& b, uint32_t&) { Put32(b, H_LOAD_SIZE, uint32_t(b.size()) + 1); }},
        {"load size inside the header record", [](Bytes& b, uint32_t&) { Put32(b, H_LOAD_SIZE, 371); }},
        {"one sentence more than the table holds",
         [](Bytes& b, uint32_t&) { Put32(b, H_NUM_SENTENCES, Get32(b, H_NUM_SENTENCES) + 1); }},
        {"sentence table past the load size",
         [](Bytes& b, uint32_t&) { Put32(b, H_SENTENCE_OFFSET, Get32(b, H_LOAD_SIZE) - 8); }},
        {"sentence table offset that wraps", [](Bytes& b, uint32_t&) { Put32(b, H_SENTENCE_OFFSET, 0xFFFFFFF0u); }},
        {"sentence count that wraps the size", [](Bytes& b, uint32_t&) { Put32(b, H_NUM_SENTENCES, 0x40000000u); }},
        {"part ids past the array", [&](Bytes& b, uint32_t&) { Put32(b, sentence1, r.PartIdSize - 2); }},
        {"part ids at an odd byte", [&](Bytes& b, uint32_t&) { Put32(b, sentence1, 1); }},
        {"more parts than ids", [&](Bytes& b, uint32_t&) { Put16(b, sentence1 + 10, 40); }},
        {"negative part id", [&](Bytes& b, uint32_t&) { Put16(b, r.SentencePartIdOffset, 0xFFFF); }},
        {"part id past the part table", [&](Bytes& b, uint32_t&) { Put16(b, r.SentencePartIdOffset, 3); }},
        {"part elements past the table", [&](Bytes& b, uint32_t&) { Put16(b, r.PartTableOffset + 4, 7); }},
        {"negative element count", [&](Bytes& b, uint32_t&) { Put16(b, r.PartTableOffset + 4, 0x8000); }},
        {"part elements between records", [&](Bytes& b, uint32_t&) { Put32(b, r.PartTableOffset, 4); }},
        {"part table larger than its size", [](Bytes& b, uint32_t&) { Put32(b, H_NUM_PARTS, 4); }},
        {"element of 79 bytes", [&](Bytes& b, uint32_t&) { Put32(b, element0 + 4, 79); }},
        {"element past the data pack",
         [&](Bytes&, uint32_t& pack) { pack = good.elements[2][0].Offset + good.elements[2][0].Size - 1; }},
        {"element offset that wraps", [&](Bytes& b, uint32_t&) { Put32(b, element0, 0xFFFFFF00u); }},
        {"cached part on a list that is not there", [&](Bytes& b, uint32_t&) { Put16(b, part1 + 6, 1 << 10 | 1); }},
        {"cached part longer than its list", [&](Bytes& b, uint32_t&) { Put16(b, r.CacheTableOffset + 4, 1); }},
        {"more cache lists than there can be", [](Bytes& b, uint32_t&) { Put32(b, H_NUM_CACHE_PARTS, 17); }},
        {"cache elements past their table", [&](Bytes& b, uint32_t&) { Put32(b, r.CacheTableOffset, 8); }},
        {"cached element number past 16 bits", [&](Bytes& b, uint32_t&) { Put32(b, r.CacheElementOffset, 0x10000); }},
        {"cache block past the file",
         [](Bytes& b, uint32_t&) { Put32(b, H_CACHE_BLOCK_SIZE, Get32(b, H_CACHE_BLOCK_SIZE) + 1); }},
        {"Q-lookup past its elements", [&](Bytes& b, uint32_t&) { Put32(b, r.QLookupTableOffset + 4, 4); }},
        {"Q-lookup elements past the header", [](Bytes& b, uint32_t&) { Put32(b, H_QELEMENT_SIZE, 0x100000); }},
        {"enhanced data of a part that is not there",
         [&](Bytes& b, uint32_t&) { Put16(b, r.EnhancedDataHashOffset + 4, 3); }},
        {"enhanced data of an element that is not there",
         [&](Bytes& b, uint32_t&) { b[r.EnhancedDataHashOffset + 6] = 3; }},
        {"enhanced-data table past the header",
         [](Bytes& b, uint32_t&) { Put32(b, H_HASH_SIZE, Get32(b, H_HASH_SIZE) + 0x1000); }},
        {"2 KB data headers that do not fit the pack", [](Bytes& b, uint32_t&) { Put32(b, H_USE_2K, 1); }},
    };
    // Every round starts from a fresh copy of the header, the pack size and the speaker, so that
    // one case's damage cannot be what gets the next one refused.
    for (const auto& c : cases) {
        Bytes damaged = good.header;
        uint32_t pack = packSize;
        c.damage(damaged, pack);
        cBaseSpeaker s;
        // An open speaker that is refused a header keeps the one it had.
        ASSERT_TRUE(s.OpenFromMemory(good.header.data(), good.header.size(), packSize, "good.hdr"));
        EXPECT_FALSE(s.OpenFromMemory(damaged.data(), damaged.size(), pack, "damaged.hdr")) << c.what;
        EXPECT_TRUE(s.IsOpen()) << c.what;
        EXPECT_EQ(s.NumSentences(), 2u) << c.what;
        // One case writes 40 into this very count, so reading 3 shows that the speaker still uses
        // the earlier tables and not the refused ones.
        EXPECT_EQ(s.GetNumParts(1), 3) << c.what;
        EXPECT_STREQ(s.m_szHeaderFileName, "good.hdr") << c.what;
    }
}

TEST(SpeechHeader, ResolvingNeverReadsPastTheTablesOrTheIndex)
{
    const SpeechFiles good = WriteSpeechFiles(FullPack());
    cBaseSpeaker s;
    ASSERT_TRUE(s.OpenFromMemory(good.header.data(), good.header.size(), uint32_t(good.dataPack.size()), "t.hdr"));

    // Part 0 has three elements: a fourth is a part that cannot be said.
    cPartIndex index(4);
    // Valid numbers for part 0 are 0 to 2. The 9 in the next slot could be resolved through the
    // cache list, yet it becomes the dummy as well, because resolving gives up at the first part
    // that fails.
    index.Index[0] = 3;
    index.Index[1] = 9;
    EXPECT_EQ(s.GetParts(0, index), -1);
    EXPECT_EQ(index.Part[0], &cPartIndex::DummyPartElement);
    EXPECT_EQ(index.Part[1], &cPartIndex::DummyPartElement);

    // A sentence of three parts does not fit an index with room for two.
    cPartIndex small(2);
    small.Index[0] = small.Index[1] = 0;
    // The null pointers are markers: an index that is too small is refused before any slot is
    // written, so they are not even replaced by the dummy.
    small.Part[0] = small.Part[1] = nullptr;
    EXPECT_EQ(s.GetParts(1, small), -1);
    EXPECT_EQ(small.Part[0], nullptr);
    EXPECT_EQ(small.Part[1], nullptr);

    // Sentence ids past the table are refused.
    EXPECT_EQ(s.GetParts(2, index), -1);
    // The largest id matters on its own: times 12 bytes it wraps to -12 in 32 bits, which would
    // point at the record just before the table.
    EXPECT_EQ(s.GetParts(0xFFFFFFFFu, index), -1);
}

TEST(SpeechHeader, ACachedPartResolvesThroughItsListAndAMissLeavesTheRestOnTheDummy)
{
    const SpeechFiles good = WriteSpeechFiles(FullPack());
    cBaseSpeaker s;
    ASSERT_TRUE(s.OpenFromMemory(good.header.data(), good.header.size(), uint32_t(good.dataPack.size()), "t.hdr"));
    ASSERT_EQ(s.m_NumCachePartIndex, 1);
    EXPECT_EQ(s.m_CachePartIndex[0][0], 5);
    EXPECT_EQ(s.m_CachePartIndex[0][1], 9);
    ASSERT_NE(s.pCacheBlock, nullptr);
    // Byte 63 is the last of the block's 64, so this also shows that the block is there to its
    // end.
    EXPECT_EQ(static_cast<uint8_t*>(s.pCacheBlock)[63], 0x5A);

    // Sentence 0 is part 0 then the cached part 1, whose element 9 sits at
    // cached position 1.
    cPartIndex index(4);
    // Part 0 is not cached, so 2 is used as it stands, while the 9 for part 1 is looked up in the
    // list {5, 9}.
    index.Index[0] = 2;
    index.Index[1] = 9;
    ASSERT_EQ(s.GetParts(0, index), 0);
    // The position found replaces the number asked for. An index must therefore be given its
    // element numbers again before it is resolved another time: a second pass over this one would
    // look for 1 in the list and miss.
    EXPECT_EQ(index.Index[1], 1u);
    EXPECT_EQ(index.Alt[1], 0u);
    EXPECT_EQ(index.Part[1]->Offset, good.elements[1][1].Offset);
    EXPECT_EQ(index.Part[0]->Offset, good.elements[0][2].Offset);

    // Sentence 1 is part 2, part 0, then part 1 asking for element 6, which
    // was never cached: the miss and everything after it is the dummy; what
    // came before stays resolved.
    index.Index[0] = 0;
    index.Index[1] = 1;
    index.Index[2] = 6;
    // A value other than zero, to show that the slot that missed is reset too and does not carry
    // an old offset into playback.
    index.DataOffset[2] = 5;
    EXPECT_EQ(s.GetParts(1, index), -1);
    EXPECT_EQ(index.Part[0]->Offset, good.elements[2][0].Offset);
    EXPECT_EQ(index.Part[1]->Offset, good.elements[0][1].Offset);
    EXPECT_EQ(index.Part[2], &cPartIndex::DummyPartElement);
    EXPECT_EQ(index.Index[2], 0u);
    EXPECT_EQ(index.DataOffset[2], 0u);

    // A miss at the first cached part of sentence 0.
    index.Index[0] = 1;
    // Slot 1 still points at an element from the sentence resolved before. The dummy has to
    // overwrite it, or a stale sound could be played in place of the miss.
    index.Index[1] = 4;
    EXPECT_EQ(s.GetParts(0, index), -1);
    EXPECT_EQ(index.Part[0]->Offset, good.elements[0][1].Offset);
    EXPECT_EQ(index.Part[1], &cPartIndex::DummyPartElement);
}

TEST(SpeechHeader, AnElementOfSizeZeroStopsResolving)
{
    SpeechPack p;
    SpeechElement absent;
    // The part keeps a record for this element, but with a size of zero: the number is valid and
    // there is nothing to play.
    absent.absent = true;
    p.parts.push_back(Part({Tone(30, 600), absent}));
    p.parts.push_back(Part({Tone(40, 600)}));
    p.sentences = {Sentence({0, 1})};
    const SpeechFiles f = WriteSpeechFiles(p);
    cBaseSpeaker s;
    ASSERT_TRUE(s.OpenFromMemory(f.header.data(), f.header.size(), uint32_t(f.dataPack.size()), "t.hdr"));
    cPartIndex index(4);
    index.Index[0] = 1;
    index.Index[1] = 0;
    // Marks the slot so that the two kinds of failure can be told apart. A number out of range
    // fills the remaining slots with the dummy; an empty element ends resolving at once, with slot
    // 0 on the real record and this slot untouched.
    index.Part[1] = nullptr;
    EXPECT_EQ(s.GetParts(0, index), -1);
    EXPECT_EQ(index.Part[0]->Size, 0u);
    EXPECT_EQ(index.Part[1], nullptr) << "later parts keep what they had";
}

// ---- Playing through the library, driver and module ----

class SpeechPlayback : public SpeechTest {
protected:
    // The channel the speaker's sample plays on.
    int Channel() const
    {
        // Gives -1 while there is no sample or no voice, so tests check for that before using the
        // result to index the driver's voices.
        return speaker.m_pSample && speaker.m_pSample->m_pVoice ? speaker.m_pSample->m_pVoice->m_VoiceId : -1;
    }
    // Fields from the speaker's voice starting to sound until it goes
    // quiet (at most limit in all); -1 if it never starts or never ends.
    int FieldsUntilQuiet(int ch, int limit)
    {
        // The limit covers the wait for the stream's data as well as the sound itself. If the
        // voice is first seen on in round 3 and first seen off in round 15, the result is 12,
        // whatever the wait was.
        int started = -1;
        for (int i = 0; i < limit; ++i) {
            Frame();
            const bool on = sndVoiceState(ch).keyOn;
            if (on && started < 0)
                started = i;
            // A voice that is off before it has started is still waiting for its data; without the
            // second condition, that would count as the end.
            if (!on && started >= 0)
                return i - started;
        }
        return -1;
    }
};

// Capture is interleaved stereo, so the even entries are the left channel and an index into the
// result counts output samples at 48 kHz.
std::vector<int16_t> Left(const std::vector<int16_t>& capture)
{
    std::vector<int16_t> out;
    for (size_t i = 0; i < capture.size(); i += 2)
        out.push_back(capture[i]);
    return out;
}

// Counts changes of sign between neighbours, two for each period of a tone; zero counts as
// positive. The end must not exceed the vector's size.
int Crossings(const std::vector<int16_t>& s, size_t from, size_t to)
{
    int n = 0;
    for (size_t i = from + 1; i < to; ++i)
        n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}

TEST_F(SpeechPlayback, ASentenceOfOnePartPlaysThroughTheSampleAlone)
{
    SpeechPack p;
    p.parts.push_back(Part({Tone(30, 2205), Tone(60, 4410)}));
    p.sentences = {Sentence({0})};
    Install(p);
    speaker.m_nCategory = CT_BROADCASTANNOUNCER;

    cPartIndex index;
    // Play goes by this count, so the caller has to set it to match the sentence. Slot 0 then asks
    // for the second, longer tone of 4410 samples.
    index.Num = 1;
    index.Index[0] = 1;
    ASSERT_EQ(speaker.GetParts(0, index), 0);
    speaker.Play(index, 0.5f);
    EXPECT_EQ(speaker.Status, SPEECH_STATUS_PLAYING);
    EXPECT_TRUE(speaker.IsPlaying());
    EXPECT_FLOAT_EQ(speaker.m_nPlaySampleVolume, 0.5f);
    const int ch = Channel();
    ASSERT_GE(ch, 0);
    const SOUND_VOICE_INFO& v = bSndDrv.m_aVoice[ch];
    EXPECT_STREQ(v.Bank, "_STREAM") << "no chained piece";
    EXPECT_EQ(v.Pitch, SPEECH_SAMPLE_RATE);
    EXPECT_EQ(bSndDrv.m_lNumChainPatches, 0);
    EXPECT_EQ(speaker.m_pSample->m_Offset, PlayFrom(0, 1));
    EXPECT_EQ(speaker.m_pSample->m_Size, PlayLength(0, 1));
    EXPECT_EQ(speaker.m_pSample->m_Category, uint32_t(CT_BROADCASTANNOUNCER));
    EXPECT_STREQ(bSnd->m_szLoadPath, "sound\\") << "the load path is given back";
    // The speaker remembers the volume as it was asked for, 0.5, while the driver's voice gets
    // what the sample calculates from it.
    EXPECT_EQ(v.Volume, speaker.m_pSample->CalcVolume(0.5f));

    // A fifth of a second is 12 fields; the end notice stops the speaker.
    const int fields = FieldsUntilQuiet(ch, 100);
    EXPECT_GE(fields, 10);
    EXPECT_LE(fields, 20);
    // The voice going quiet and the speaker learning of it are separate steps: the end notice
    // still has to come back through the driver, which these fields leave time for.
    Frame(3);
    EXPECT_EQ(speaker.Status, SPEECH_STATUS_STOPPED);
    EXPECT_FALSE(speaker.IsPlaying());
}

TEST_F(SpeechPlayback, ASentenceOfSeveralPartsStreamsBackToBackWithoutAGap)
{
    // A high, a low and a high tone of a tenth of a second each.
    SpeechPack p;
    // The periods are 24 and 100 samples, so the high tone swings about 4.2 times as often as the
    // low one. That leaves room for the factor of 3 tested at the end.
    p.parts.push_back(Part({Tone(24, 2205)}));
    p.parts.push_back(Part({Tone(100, 2205), Tone(12, 100)}));
    p.sentences = {Sentence({0, 1, 0})};
    Install(p);

    cPartIndex index;
    index.Num = 3;
    index.Index[0] = 0;
    index.Index[1] = 0;
    index.Index[2] = 0;
    ASSERT_EQ(speaker.GetParts(0, index), 0);
    // Capture has to be on before Play, or the start of the first tone could be lost and the
    // measured length come out short.
    sndSetCapture(true);
    speaker.Play(index, 1.0f);
    const int ch = Channel();
    ASSERT_GE(ch, 0);
    EXPECT_STREQ(bSndDrv.m_aVoice[ch].Bank, "_CHAIN");
    const int fields = FieldsUntilQuiet(ch, 200);
    Frame(2);
    const std::vector<int16_t> left = Left(sndTakeCapture());
    sndSetCapture(false);
    ASSERT_GE(fields, 0);

    // Zero means that no loud sample has been found yet. The threshold of 200 keeps faint noise
    // before and after the sentence from widening the range.
    size_t first = 0, last = 0;
    for (size_t i = 0; i < left.size(); ++i) {
        if (left[i] > 200 || left[i] < -200) {
            if (!first)
                first = i;
            last = i;
        }
    }
    ASSERT_GT(last, first);
    // Three tenths of a second at 48 kHz, give or take an ADPCM frame each.
    EXPECT_NEAR(double(last - first), 14400.0, 400.0);
    // No stretch of silence inside the sentence.
    size_t quiet = 0, longestQuiet = 0;
    for (size_t i = first; i <= last; ++i) {
        // A tone passes through this band at each zero crossing, so short quiet runs are normal.
        // The limit of 24 samples, half a millisecond at 48 kHz, allows for those but not for a
        // pause between elements.
        quiet = (left[i] > 60 || left[i] < -60) ? 0 : quiet + 1;
        longestQuiet = std::max(longestQuiet, quiet);
    }
    EXPECT_LT(longestQuiet, 24u) << "a gap between elements";
    // In order: the first and last thirds are the high tone, the middle the low.
    const size_t third = (last - first) / 3;
    // Leaving out 200 samples at each end keeps the joins from being counted with the wrong tone.
    // About 4400 samples remain of each third: roughly 168 crossings for the high tone and 40 for
    // the low one.
    const int a = Crossings(left, first + 200, first + third - 200);
    const int b = Crossings(left, first + third + 200, first + 2 * third - 200);
    const int c = Crossings(left, first + 2 * third + 200, last - 200);
    EXPECT_GT(a, 3 * b);
    EXPECT_GT(c, 3 * b);
    EXPECT_GT(b, 0);
    Frame(2);
    EXPECT_EQ(speaker.Status, SPEECH_STATUS_STOPPED);
}

TEST_F(SpeechPlayback, AnUnresolvedOrDamagedIndexPlaysNothing)
{
    SpeechPack p;
    p.parts.push_back(Part({Tone(30, 600)}));
    p.sentences = {Sentence({0, 0}), Sentence({})};
    Install(p);

    cPartIndex index(2);
    index.Num = 2;
    // This is the state in which GetParts leaves an index it could not resolve. A caller that
    // ignores the -1 and plays anyway must get silence.
    index.Part[0] = index.Part[1] = &cPartIndex::DummyPartElement;
    speaker.Play(index, 1.0f);
    EXPECT_FALSE(speaker.IsPlaying());
    EXPECT_EQ(bSndDrv.m_lNumChainPatches, 0);

    // An element record moved past the data pack by its data offset.
    index.Index[0] = index.Index[1] = 0;
    ASSERT_EQ(speaker.GetParts(0, index), 0);
    // Set after GetParts, which would reset it to zero. The first element is still good here, so
    // the test shows that one bad element stops the whole sentence before any piece is queued on
    // the chain.
    index.DataOffset[1] = uint32_t(files.dataPack.size());
    speaker.Play(index, 1.0f);
    EXPECT_FALSE(speaker.IsPlaying());
    EXPECT_EQ(bSndDrv.m_lNumChainPatches, 0);

    // More parts than the index has room for.
    index.DataOffset[1] = 0;
    // The offset is put right first, so that the count, 3 in an index with room for 2, is the one
    // thing left to refuse.
    index.Num = 3;
    speaker.Play(index, 1.0f);
    EXPECT_FALSE(speaker.IsPlaying());

    // A sentence of no parts has nothing to wait for.
    index.Num = 0;
    ASSERT_EQ(speaker.GetParts(1, index), 0);
    speaker.Play(index, 1.0f);
    EXPECT_FALSE(speaker.IsPlaying());
}

TEST_F(SpeechPlayback, OpeningRefusesMissingAndDamagedFilesAndKeepsTheOpenOne)
{
    SpeechPack p;
    p.parts.push_back(Part({Tone(30, 600)}));
    p.sentences = {Sentence({0})};
    Install(p);
    Bytes damaged = files.header;
    // Four bytes into an element record is its size; 12 is below what the header check accepts.
    Put32(damaged, files.record.PartElementOffset + 4, 12);
    WriteFile("Bad.hdr", damaged);

    EXPECT_FALSE(speaker.Open("sound\\Bad.hdr", kDataPack));
    EXPECT_FALSE(speaker.Open("sound\\Missing.hdr", kDataPack));
    // The header is good this time and the pack is not there. Both names are checked below because
    // the speaker must not end up with the header of one pair and the data of another.
    EXPECT_FALSE(speaker.Open(kHeader, "sound\\Missing.dat"));
    EXPECT_TRUE(speaker.IsOpen());
    EXPECT_STREQ(speaker.m_szHeaderFileName, kHeader);
    EXPECT_STREQ(speaker.m_szDataPackFileName, kDataPack);

    // Being open is not enough: resolving and playing show that the tables, the data file and the
    // sample all outlived the refused attempts.
    cPartIndex index;
    index.Num = 1;
    index.Index[0] = 0;
    ASSERT_EQ(speaker.GetParts(0, index), 0);
    speaker.Play(index, 1.0f);
    EXPECT_TRUE(speaker.IsPlaying());
    speaker.Stop();
    EXPECT_EQ(speaker.Status, SPEECH_STATUS_STOPPED);

    speaker.Close();
    EXPECT_FALSE(speaker.IsOpen());
    EXPECT_EQ(speaker.m_pSample, nullptr);
    EXPECT_EQ(speaker.pDatFile, nullptr);
    EXPECT_EQ(speaker.m_NumCachePartIndex, 0);
}

TEST_F(SpeechPlayback, TheTestDiscPackDescribesItsToneElements)
{
    // The disc's own pack, written the same way, opens and every sentence
    // resolves to elements inside it.
    const SpeechFiles disc = WriteSpeechFiles(SpeechTestPack());
    cBaseSpeaker s;
    ASSERT_TRUE(s.OpenFromMemory(disc.header.data(), disc.header.size(), uint32_t(disc.dataPack.size()),
                                 kSpeechTestHeader));
    EXPECT_TRUE(s.pSpeechHeader->Use2kDataHeader);
    EXPECT_EQ(s.NumSentences(), 4u);
    EXPECT_EQ(s.GetNumPartElements(SPEECH_TEST_PART_NAME), 8);
    EXPECT_EQ(s.GetNumPartElements(SPEECH_TEST_PART_GOALCALL), 4);
    cPartIndex index;
    for (unsigned id = 0; id < s.NumSentences(); ++id) {
        // The numbers are written anew for every sentence because resolving may change them.
        // Element 2 means that each part used needs at least three elements, and four slots are
        // enough for the sentences as long as none has more parts.
        for (int i = 0; i < 4; ++i)
            index.Index[i] = 2;
        EXPECT_EQ(s.GetParts(id, index), 0) << id;
    }
}

}  // namespace

namespace {

// The same sentence against the stand-in module, whose command blocks show
// what the driver was asked to chain.
class SpeechChainCommands : public SpeechTest {
protected:
    void StartModule() override { FakeSoundModule::Get().Install(); }
    void StopModule() override {}
};

// The driver sends a 32-bit value as two 16-bit operands, high half first: 0x0001 and 0x0800 make
// 0x10800. It reads two entries, hence the checks on the operand count before it is used.
uint32_t Long(const std::vector<uint16_t>& ops, size_t at) { return uint32_t(ops[at]) << 16 | ops[at + 1]; }

TEST_F(SpeechChainCommands, AllButTheLastElementGoThroughTheChainInOrder)
{
    SpeechPack p;
    p.parts.push_back(Part({Tone(24, 1000), Tone(30, 1200)}));
    p.parts.push_back(Part({Tone(100, 1400), Tone(40, 1600), Tone(50, 1800)}));
    // Part 1 comes twice with different elements, 2 and then 0, so mixing up position and part id
    // would show in the offsets.
    p.sentences = {Sentence({1, 0, 1})};
    Install(p);

    cPartIndex index;
    index.Num = 3;
    index.Index[0] = 2;
    index.Index[1] = 1;
    index.Index[2] = 0;
    ASSERT_EQ(speaker.GetParts(0, index), 0);
    // Opening the speaker may already have sent commands; dropping them leaves those that Play
    // causes.
    FakeSoundModule::Get().blocks.clear();
    speaker.Play(index, 1.0f);
    EXPECT_EQ(speaker.Status, SPEECH_STATUS_PLAYING);
    EXPECT_EQ(bSndDrv.m_lNumChainPatches, 0) << "the chain was started and emptied";

    bool sawFirst = false, sawChain = false;
    for (const SoundCommand& c : FakeSoundModule::Get().AllCommands()) {
        if (c.id == SOUND_CMD_SET_FILE_OFFSET_AND_PLAYSIZE) {  // the first element
            ASSERT_EQ(c.ops.size(), 5u);
            EXPECT_EQ(Long(c.ops, 1), PlayFrom(1, 2));
            EXPECT_EQ(Long(c.ops, 3), PlayLength(1, 2));
            sawFirst = true;
        }
        // After the count in operand 1, each piece takes five operands: its file slot, then its
        // length, then its start. The first piece fills 2 to 6 and the second 7 to 11, which makes
        // the 12 required. Length comes before start here, the reverse of the command for the
        // first element.
        if (c.id == SOUND_CMD_CHAIN_STREAMS) {
            ASSERT_GE(c.ops.size(), 12u);
            EXPECT_EQ(c.ops[1], 2) << "two more after the first";
            EXPECT_EQ(Long(c.ops, 3), PlayLength(0, 1));
            EXPECT_EQ(Long(c.ops, 5), PlayFrom(0, 1));
            EXPECT_EQ(Long(c.ops, 8), PlayLength(1, 0));
            EXPECT_EQ(Long(c.ops, 10), PlayFrom(1, 0));
            EXPECT_EQ(c.ops[7], c.ops[2] + 1) << "consecutive file slots";
            sawChain = true;
        }
    }
    EXPECT_TRUE(sawFirst);
    EXPECT_TRUE(sawChain);
    // Every slot of the chain names the data pack, from the drive's root.
    const int slot = 2 * BSND_MAX_STREAMS_STEREO + BSND_MAX_STREAMS_MONO;
    // The chain's slots follow those of the ordinary streams, which take two for each stereo
    // stream and one for each mono stream. Three are checked, as many as the sentence has
    // elements.
    for (int k = 0; k < 3; ++k)
        EXPECT_NE(std::strstr(bSndDrv.m_OpenFileList[slot + k].Name, "sound\\Test.dat"), nullptr) << k;
    // Naming the pack from the drive's root must not leave the library's own load path changed,
    // since later loads depend on it.
    EXPECT_STREQ(bSnd->m_szLoadPath, "sound\\");
}

}  // namespace
