/*
 * Builds a speech database as two buffers, a header of tables and a data pack of recorded
 * elements, from a SpeechPack description. WriteSpeechFiles lays out the data pack first,
 * collecting the element and part records on the way, then appends the tables to the header and
 * notes where each one lies. The header record at the front is filled in last, once those
 * positions are known. The test pack of tones goes through the same writer, and AddSpeechFiles
 * puts the two resulting buffers on the disc.
 */
#include "tools/mkdisc/SpeechFiles.h"

#include <cstring>

#include "host/iop/sound/Adpcm.h"
#include "tools/mkdisc/SoundFiles.h"

namespace {

// Overwrites four existing bytes, lowest first, so 0x12345678 is stored as 78 56 34 12. The buffer
// must already reach to at + 4.
void Put32(Bytes& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Copies the record's bytes as they lie in memory, padding and byte order included, so T must be a
// plain struct or number whose layout is that of the file.
template <class T>
void Append(Bytes& out, const T& record)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
    out.insert(out.end(), p, p + sizeof(T));
}

// Adds nothing when the size is already a multiple: 18 bytes padded to 16 become 32, and 32 stay
// 32.
void Pad(Bytes& out, size_t multiple)
{
    while (out.size() % multiple)
        out.push_back(0);
}

// Starts a table: its offset in the header file.
uint32_t Here(const Bytes& out) { return static_cast<uint32_t>(out.size()); }

}  // namespace

// Two kinds of offset are used: those in the header record count from the start of the file, while
// those inside sentence, part and lookup records are byte offsets within the table they refer to.
SpeechFiles WriteSpeechFiles(const SpeechPack& pack)
{
    SpeechFiles files;
    tSpeechHeader& h = files.record;
    std::memset(&h, 0, sizeof h);
    std::strncpy(h.HeaderInfo, pack.info.c_str(), sizeof h.HeaderInfo - 1);
    h.Use2kDataHeader = pack.use2kDataHeader ? 1 : 0;

    // The data pack, part by part, element by element.
    Bytes& dat = files.dataPack;
    dat.assign(SPEECH_PACK_LEAD, 0);
    std::vector<tPartElement> elementTable;
    std::vector<tPartAttr> partTable;
    for (const SpeechPart& part : pack.parts) {
        tPartAttr record{};
        // The number of elements before this part, in bytes. In the test pack, part 0 has eight
        // elements, so part 1 starts at 8 * sizeof(tPartElement).
        record.PartElementOffset = static_cast<uint32_t>(elementTable.size() * sizeof(tPartElement));
        record.NumElement = static_cast<int16_t>(part.elements.size());
        // Bit 0 marks the part as cached, so list 0 gives 1 and differs from the 0 of an uncached
        // part; list 2 gives 2049. The 16-bit field holds lists 0 to 31 without going negative.
        record.CacheSpec = part.cacheList >= 0 ? static_cast<int16_t>(part.cacheList << 10 | 1) : 0;
        partTable.push_back(record);
        files.elements.emplace_back();
        files.enhancedBytes.emplace_back();
        for (const SpeechElement& e : part.elements) {
            // An absent element keeps this zero record, which still goes into the table so that
            // later elements keep their numbers.
            tPartElement written{0, 0};
            uint32_t enhanced = 0;
            if (!e.absent) {
                // Marks the start of whatever comes first, be it the data header, the enhanced
                // data or the element header. It is a multiple of 16, because the lead is and each
                // element is padded.
                written.Offset = static_cast<uint32_t>(dat.size());
                if (pack.use2kDataHeader) {
                    Bytes header = e.dataHeader;
                    // Brings the header to its fixed size: a shorter one is filled with zeros and
                    // a longer one is cut.
                    header.resize(SPEECH_DATA_HEADER_SIZE, 0);
                    dat.insert(dat.end(), header.begin(), header.end());
                } else if (!e.enhanced.empty()) {
                    dat.insert(dat.end(), e.enhanced.begin(), e.enhanced.end());
                    Pad(dat, 16);
                    // Includes the padding, so the element header lies at Offset + enhanced. For
                    // 20 bytes of enhanced data this is 32.
                    enhanced = static_cast<uint32_t>(dat.size()) - written.Offset;
                }
                dat.insert(dat.end(), SPEECH_ELEMENT_HEADER_SIZE, 0);
                dat.insert(dat.end(), e.sound.begin(), e.sound.end());
                dat.insert(dat.end(), SPEECH_ELEMENT_TRAILER_SIZE, 0);
                Pad(dat, 16);
                // Covers the element header, the sound and the trailer, but not the data header,
                // enhanced data or final padding.
                written.Size = static_cast<uint32_t>(e.sound.size()) + SPEECH_ELEMENT_OVERHEAD;
            }
            elementTable.push_back(written);
            files.elements.back().push_back(written);
            files.enhancedBytes.back().push_back(enhanced);
        }
    }

    Bytes& out = files.header;
    // Reserves room for the header record, so that Here gives true file offsets from the first
    // table on.
    out.assign(sizeof(tSpeechHeader), 0);

    h.SentenceTableOffset = Here(out);
    std::vector<int16_t> partIds;
    for (const SpeechSentence& s : pack.sentences) {
        tSentenceAttr record{};
        // All sentences share one list of part ids. The test pack's sentences have 1, 2, 2 and 3
        // parts, so their offsets are 0, 2, 6 and 10 bytes.
        record.PartIdOffset = static_cast<uint32_t>(partIds.size() * sizeof(int16_t));
        record.ActiveTime = s.activeTime;
        record.Priority = s.priority;
        record.Usage = s.usage;
        record.NumParts = static_cast<uint16_t>(s.parts.size());
        partIds.insert(partIds.end(), s.parts.begin(), s.parts.end());
        Append(out, record);
    }
    h.NumSentences = static_cast<uint32_t>(pack.sentences.size());
    h.SentenceTableSize = Here(out) - h.SentenceTableOffset;

    h.SentencePartIdOffset = Here(out);
    for (int16_t id : partIds)
        Append(out, id);
    // Measured before the padding, which only aligns the part table that follows.
    h.PartIdSize = Here(out) - h.SentencePartIdOffset;
    Pad(out, 4);

    h.PartTableOffset = Here(out);
    for (const tPartAttr& p : partTable)
        Append(out, p);
    h.NumParts = static_cast<uint32_t>(partTable.size());
    h.PartTableSize = Here(out) - h.PartTableOffset;

    h.PartElementOffset = Here(out);
    for (const tPartElement& e : elementTable)
        Append(out, e);
    h.NumPartElements = static_cast<uint32_t>(elementTable.size());
    h.PartElementSize = Here(out) - h.PartElementOffset;

    std::vector<uint16_t> qelements;
    h.QLookupTableOffset = Here(out);
    for (const std::vector<uint16_t>& q : pack.qlookups) {
        const tQLookup record{static_cast<uint32_t>(qelements.size() * sizeof(uint16_t)),
                              static_cast<uint32_t>(q.size())};
        Append(out, record);
        // The values are gathered while the lookup records are written, so the records stay
        // together and the values follow as one block.
        qelements.insert(qelements.end(), q.begin(), q.end());
    }
    h.NumQLookups = static_cast<uint32_t>(pack.qlookups.size());
    h.QLookupTableSize = Here(out) - h.QLookupTableOffset;
    h.QLookupElementOffset = Here(out);
    for (uint16_t v : qelements)
        Append(out, v);
    h.NumQLookupElements = static_cast<uint32_t>(qelements.size());
    h.QLookupElementSize = Here(out) - h.QLookupElementOffset;
    Pad(out, 4);

    // A cache list's records carry the element number each cached position
    // holds, and the size of that element.
    std::vector<tPartElement> cacheElements;
    h.CacheTableOffset = Here(out);
    for (const std::vector<uint16_t>& list : pack.cacheLists) {
        // The same record type as a part's, but its offset counts within the cache element table,
        // and the entries there hold element numbers instead of data pack positions.
        tPartAttr record{};
        record.PartElementOffset = static_cast<uint32_t>(cacheElements.size() * sizeof(tPartElement));
        record.NumElement = static_cast<int16_t>(list.size());
        Append(out, record);
        for (uint16_t element : list)
            cacheElements.push_back(tPartElement{element, 0});
    }
    h.NumCacheParts = static_cast<uint32_t>(pack.cacheLists.size());
    h.CacheTableSize = Here(out) - h.CacheTableOffset;
    h.CacheElementOffset = Here(out);
    for (const tPartElement& e : cacheElements)
        Append(out, e);
    h.NumCacheElements = static_cast<uint32_t>(cacheElements.size());
    h.CacheElementSize = Here(out) - h.CacheElementOffset;

    h.EnhancedDataHashOffset = Here(out);
    for (const tEnhancedDataHash& e : pack.enhancedData)
        Append(out, e);
    h.EnhancedDataHashSize = Here(out) - h.EnhancedDataHashOffset;

    // The tables stay in memory; the cache block follows them.
    h.HeaderLoadSize = Here(out);
    h.CacheBlockOffset = Here(out);
    out.insert(out.end(), pack.cacheBlock.begin(), pack.cacheBlock.end());
    h.CacheBlockSize = static_cast<uint32_t>(pack.cacheBlock.size());

    // Comes after the last insertion, since growing the buffer may move its bytes and the offsets
    // and sizes are complete only now.
    WriteSpeechHeader(h, out.data());
    return files;
}

namespace {

constexpr int kNames = 8;
constexpr int kReadings = 3;
constexpr int kGoalCalls = 4;
constexpr int kTonePeak = 6000;

int ElementsOfTestPart(int part)
{
    switch (part) {
    case SPEECH_TEST_PART_NAME:
        return kNames;
    case SPEECH_TEST_PART_GOALCALL:
        return kGoalCalls;
    default:
        return kReadings;
    }
}

// A delivery block of one facial animation for speaker 1: two keys of one
// track, the mouth opening over the goal call's first 300 ms.
Bytes GoalCallFaces()
{
    // Two leading words, the second being 8, the length of both and so the position where the
    // animation's bytes begin. The block is short; WriteSpeechFiles fills it up to the data
    // header's size.
    Bytes b(8, 0);
    Put32(b, 0, 1);
    Put32(b, 4, 8);
    const uint8_t anim[] = {'V', 'F', 'S', 1, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0x2C, 0x01, 100};
    b.insert(b.end(), anim, anim + sizeof anim);
    return b;
}

}  // namespace

// Distinct for each element as long as a part has at most ten: part 0, element 0 gives 20, and
// part 1, element 2 gives 20 + 6 * 12 = 92.
uint32_t SpeechTestTonePeriod(int part, int element) { return 20u + 6u * static_cast<uint32_t>(part * 10 + element); }

SpeechPack SpeechTestPack()
{
    SpeechPack pack;
    pack.info = "krexpro test speech (English)";
    pack.use2kDataHeader = true;
    // The loop index becomes the part's position in the pack, which is the id the sentences use,
    // so it must follow the SPEECH_TEST_PART values.
    for (int part = 0; part < 4; ++part) {
        SpeechPart p;
        for (int e = 0; e < ElementsOfTestPart(part); ++e) {
            // A tenth to a fifth of a second each, so a sentence is short.
            const uint32_t samples = 2205u + 441u * static_cast<uint32_t>(e % 3);
            const std::vector<int16_t> tone = SoundTestTone(SpeechTestTonePeriod(part, e), samples, kTonePeak);
            SpeechElement element;
            element.sound = adpcmEncode(tone.data(), tone.size(), AdpcmLoop{});
            // The other parts leave the data header empty and get one of zeros, since the whole
            // pack uses data headers.
            if (part == SPEECH_TEST_PART_GOALCALL)
                element.dataHeader = GoalCallFaces();
            p.elements.push_back(std::move(element));
        }
        pack.parts.push_back(std::move(p));
    }
    // Each row gives the parts in order, then active time, priority and usage.
    pack.sentences = {
        {{SPEECH_TEST_PART_GOALCALL}, 2, 14, 0},
        {{SPEECH_TEST_PART_NAME, SPEECH_TEST_PART_SHOT}, 2, 8, 0},
        {{SPEECH_TEST_PART_NAME, SPEECH_TEST_PART_GOAL}, 2, 10, 0},
        {{SPEECH_TEST_PART_SHOT, SPEECH_TEST_PART_NAME, SPEECH_TEST_PART_GOAL}, 3, 10, 0},
    };
    return pack;
}

void AddSpeechFiles(DiscBuilder& disc)
{
    // Both files must come from the same call, because the header's offsets describe this very
    // data pack.
    const SpeechFiles files = WriteSpeechFiles(SpeechTestPack());
    disc.Add("sound/BaSpeech.hdr", files.header);
    disc.Add("sound/BaSpeech.dat", files.dataPack);
}
