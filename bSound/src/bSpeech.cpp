/*
 * Opens a speech database, a header file of tables plus a data pack of recordings, and plays
 * sentences from it as chains of elements. cHeaderCheck tests the header image first; then its
 * tables are copied into one heap block, and later lookups follow the stored offsets without
 * testing them again. To speak, a caller puts element choices into a cPartIndex, has GetParts
 * resolve them to element records, sets the part count and calls Play, which queues the pieces on
 * one sample. SampleCallback brings loading and end notices back to the speaker.
 */
#include "bSound/src/bSpeech.h"

#include <cstring>

#include "bSound/src/Psx2/bSampleChain.h"
#include "bSound/src/Psx2/bSound.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"

tPartElement cPartIndex::DummyPartElement = {0, 0};

namespace {

constexpr int MAX_HEADER_FILE_SIZE = 8 * 1024 * 1024;

// Returns a zeroed block, of one element when count is 0, so the caller gets a real block to free.
// The zeros also make unset Part pointers null, which Play tests for.
template <class T>
T* AllocArray(uint32_t count)
{
    const int bytes = static_cast<int>(sizeof(T) * (count ? count : 1));
    T* p = static_cast<T*>(bMalloc(bytes, 0));
    std::memset(p, 0, static_cast<size_t>(bytes));
    return p;
}

// Where each table lies in one block of decoded tables; every table starts
// on an 8-byte boundary.
struct tTableLayout {
    // Byte offsets from the start of the block, not sizes; total alone is the size to allocate.
    size_t header, sentences, partIds, parts, elements, qlookups, qelements, cacheParts, cacheElements, hash,
        cacheLists[SPEECH_MAX_CACHE_LISTS], total;
};

// Rounds up to a multiple of 8: 13 gives 16, and 16 stays 16.
size_t Align8(size_t n) { return (n + 7) & ~static_cast<size_t>(7); }

// The checks of a header image against itself and against the data pack.
// The message names what is wrong; the caller names the file.
class cHeaderCheck {
public:
    cHeaderCheck(const uint8_t* data, size_t size, uint32_t dataPackSize)
        : m_pData(data), m_nSize(size), m_nDataPackSize(dataPackSize)
    {
    }

    // Returns null when the image is consistent, with h and layout both filled. On a fault it
    // returns the message; layout is then not filled, though h may already hold the header that
    // was refused.
    const char* Check(tSpeechHeader& h, tTableLayout& layout);

private:
    // A table of count records of recordSize bytes at offset, declared to
    // take tableSize bytes, inside the first limit bytes of the file.
    static bool TableFits(uint64_t offset, uint64_t count, uint64_t recordSize, uint64_t tableSize, uint64_t limit)
    {
        // Works in 64 bits so that sums of 32-bit header fields cannot wrap round and pass. The
        // records may take less than the declared size, but the whole declared size must lie below
        // limit.
        return count * recordSize <= tableSize && offset + tableSize <= limit;
    }
    template <class T>
    T Record(uint32_t tableOffset, uint64_t i) const
    {
        T r;
        // Copied out rather than read in place, because an offset taken from the file need not be
        // aligned for T.
        std::memcpy(&r, m_pData + tableOffset + i * sizeof(T), sizeof(T));
        return r;
    }

    const uint8_t* m_pData;
    size_t m_nSize;
    uint32_t m_nDataPackSize;
};

const char* cHeaderCheck::Check(tSpeechHeader& h, tTableLayout& layout)
{
    if (!ReadSpeechHeader(m_pData, m_nSize, &h))
        return "shorter than its header record";
    if (std::memchr(h.HeaderInfo, 0, sizeof h.HeaderInfo) == nullptr)
        return "header text not terminated";
    if (h.HeaderLoadSize < sizeof(tSpeechHeader) || h.HeaderLoadSize > m_nSize)
        return "header load size outside the file";
    // Tables must end within the header load size. The cache block is measured against the whole
    // file instead, so it may lie behind that part.
    const uint64_t limit = h.HeaderLoadSize;
    if (!TableFits(h.SentenceTableOffset, h.NumSentences, sizeof(tSentenceAttr), h.SentenceTableSize, limit))
        return "sentence table outside the header";
    // A count of 0 leaves only the declared size to test, since the number of ids is derived from
    // that size below.
    if (!TableFits(h.SentencePartIdOffset, 0, 1, h.PartIdSize, limit))
        return "part-id array outside the header";
    if (!TableFits(h.PartTableOffset, h.NumParts, sizeof(tPartAttr), h.PartTableSize, limit))
        return "part table outside the header";
    if (!TableFits(h.PartElementOffset, h.NumPartElements, sizeof(tPartElement), h.PartElementSize, limit))
        return "element table outside the header";
    if (!TableFits(h.QLookupTableOffset, h.NumQLookups, sizeof(tQLookup), h.QLookupTableSize, limit))
        return "Q-lookup table outside the header";
    if (!TableFits(h.QLookupElementOffset, h.NumQLookupElements, sizeof(uint16_t), h.QLookupElementSize, limit))
        return "Q-lookup elements outside the header";
    if (h.NumCacheParts > static_cast<uint32_t>(SPEECH_MAX_CACHE_LISTS))
        return "more cached parts than cache lists";
    if (!TableFits(h.CacheTableOffset, h.NumCacheParts, sizeof(tPartAttr), h.CacheTableSize, limit))
        return "cache table outside the header";
    if (!TableFits(h.CacheElementOffset, h.NumCacheElements, sizeof(tPartElement), h.CacheElementSize, limit))
        return "cache elements outside the header";
    if (!TableFits(h.EnhancedDataHashOffset, 0, 1, h.EnhancedDataHashSize, limit))
        return "enhanced-data table outside the header";
    if (static_cast<uint64_t>(h.CacheBlockOffset) + h.CacheBlockSize > m_nSize)
        return "cache block outside the file";

    const uint32_t numPartIds = h.PartIdSize / 2;
    for (uint32_t i = 0; i < h.NumSentences; ++i) {
        const tSentenceAttr s = Record<tSentenceAttr>(h.SentenceTableOffset, i);
        // PartIdOffset counts bytes while the ids are 16-bit: offset 6 with two parts means ids 3
        // and 4, so the array must hold at least five.
        if (s.PartIdOffset % 2 != 0 || static_cast<uint64_t>(s.PartIdOffset / 2) + s.NumParts > numPartIds)
            return "sentence part ids outside the part-id array";
        for (uint32_t p = 0; p < s.NumParts; ++p) {
            const int16_t id = Record<int16_t>(h.SentencePartIdOffset, s.PartIdOffset / 2 + p);
            // GetParts indexes the part table with these ids directly, so every id must be proved
            // here.
            if (id < 0 || static_cast<uint32_t>(id) >= h.NumParts)
                return "sentence names a part beyond the part table";
        }
    }

    // Lists beyond NumCacheParts keep length 0, so the layout loop at the end can run over all of
    // them.
    uint32_t listLength[SPEECH_MAX_CACHE_LISTS] = {};
    for (uint32_t k = 0; k < h.NumCacheParts; ++k) {
        const tPartAttr c = Record<tPartAttr>(h.CacheTableOffset, k);
        if (c.NumElement < 0 || c.PartElementOffset % sizeof(tPartElement) != 0 ||
            static_cast<uint64_t>(c.PartElementOffset / sizeof(tPartElement)) + c.NumElement > h.NumCacheElements)
            return "cached part outside the cache elements";
        for (int j = 0; j < c.NumElement; ++j) {
            const tPartElement e =
                Record<tPartElement>(h.CacheElementOffset, c.PartElementOffset / sizeof(tPartElement) + j);
            // In the cache table Offset holds an element number, not a place in the data pack. It
            // is stored as 16 bits when the lists are built, so a larger number would be cut to a
            // wrong one.
            if (e.Offset > 0xFFFF)
                return "cached element number beyond 16 bits";
        }
        listLength[k] = static_cast<uint32_t>(c.NumElement);
    }
    for (uint32_t i = 0; i < h.NumCacheElements; ++i) {
        if (Record<tPartElement>(h.CacheElementOffset, i).Size > h.CacheBlockSize)
            return "cached element larger than the cache block";
    }

    for (uint32_t i = 0; i < h.NumParts; ++i) {
        const tPartAttr p = Record<tPartAttr>(h.PartTableOffset, i);
        if (p.NumElement < 0 || p.PartElementOffset % sizeof(tPartElement) != 0 ||
            static_cast<uint64_t>(p.PartElementOffset / sizeof(tPartElement)) + p.NumElement > h.NumPartElements)
            return "part elements outside the element table";
        if (p.CacheSpec != 0) {
            // The list number begins at bit 10 of CacheSpec: a masked value of 0x0C00 selects list
            // 3. GetParts searches as many list entries as the part has elements, so the list must
            // be at least that long.
            const uint32_t k = static_cast<uint32_t>((p.CacheSpec & SPEECH_CACHE_LIST_MASK) >> 10);
            if (k >= h.NumCacheParts || static_cast<uint32_t>(p.NumElement) > listLength[k])
                return "cached part beyond its cache list";
        }
    }

    // When the database uses data headers, each element's recording lies this much further on,
    // which moves the end that must fit in the pack.
    const uint64_t dataHeader = h.Use2kDataHeader ? SPEECH_DATA_HEADER_SIZE : 0;
    for (uint32_t i = 0; i < h.NumPartElements; ++i) {
        const tPartElement e = Record<tPartElement>(h.PartElementOffset, i);
        // An element of size 0 is allowed and has no recording; GetParts fails when one is chosen.
        if (e.Size == 0)
            continue;
        if (e.Size < SPEECH_ELEMENT_OVERHEAD)
            return "element smaller than its header";
        if (e.Offset + dataHeader + e.Size > m_nDataPackSize)
            return "element outside the data pack";
    }

    for (uint32_t i = 0; i < h.NumQLookups; ++i) {
        const tQLookup q = Record<tQLookup>(h.QLookupTableOffset, i);
        // Another byte offset into 16-bit values, so it must be even and is halved before the
        // range test.
        if (q.Offset % 2 != 0 || static_cast<uint64_t>(q.Offset / 2) + q.Entries > h.NumQLookupElements)
            return "Q-lookup outside its elements";
    }

    const uint32_t numHash = h.EnhancedDataHashSize / sizeof(tEnhancedDataHash);
    for (uint32_t i = 0; i < numHash; ++i) {
        const tEnhancedDataHash e = Record<tEnhancedDataHash>(h.EnhancedDataHashOffset, i);
        if (e.PartId >= h.NumParts)
            return "enhanced data of a part beyond the part table";
        const tPartAttr p = Record<tPartAttr>(h.PartTableOffset, e.PartId);
        // The index is relative to the part, not to the whole element table, so the part's own
        // count is the bound.
        if (e.Index >= p.NumElement)
            return "enhanced data of an element beyond its part";
    }

    size_t at = 0;
    // Returns where the next table starts and moves on to the following 8-byte boundary. A 13-byte
    // table placed at 0 puts the next at 16; an empty one takes no room and shares its offset with
    // its successor.
    auto place = [&at](size_t bytes) {
        const size_t here = at;
        at = Align8(at + bytes);
        return here;
    };
    layout.header = place(sizeof(tSpeechHeader));
    layout.sentences = place(sizeof(tSentenceAttr) * h.NumSentences);
    layout.partIds = place(sizeof(int16_t) * numPartIds);
    layout.parts = place(sizeof(tPartAttr) * h.NumParts);
    layout.elements = place(sizeof(tPartElement) * h.NumPartElements);
    layout.qlookups = place(sizeof(tQLookup) * h.NumQLookups);
    layout.qelements = place(sizeof(uint16_t) * h.NumQLookupElements);
    layout.cacheParts = place(sizeof(tPartAttr) * h.NumCacheParts);
    layout.cacheElements = place(sizeof(tPartElement) * h.NumCacheElements);
    layout.hash = place(sizeof(tEnhancedDataHash) * numHash);
    for (uint32_t k = 0; k < SPEECH_MAX_CACHE_LISTS; ++k)
        layout.cacheLists[k] = place(sizeof(uint16_t) * listLength[k]);
    layout.total = at;
    return nullptr;
}

// The copy belongs to the caller, who releases it with bFree.
char* CopyString(const char* s)
{
    const size_t n = std::strlen(s) + 1;
    char* copy = static_cast<char*>(bMalloc(static_cast<int>(n), 0));
    std::memcpy(copy, s, n);
    return copy;
}

}  // namespace

bool ReadSpeechHeader(const void* data, size_t size, tSpeechHeader* header)
{
    if (!data || size < sizeof(tSpeechHeader))
        return false;
    // The fields are little-endian, as the host keeps them.
    std::memcpy(header, data, sizeof(tSpeechHeader));
    return true;
}

void WriteSpeechHeader(const tSpeechHeader& header, void* out) { std::memcpy(out, &header, sizeof header); }

// The four arrays run in parallel: entry n of each describes part n of the sentence. Num starts at
// 0 and GetParts does not set it, so the caller must do so before Play.
cPartIndex::cPartIndex(uint32_t maxNum)
    : MaxNum(maxNum), Num(0), Index(AllocArray<uint32_t>(maxNum)), Alt(AllocArray<uint32_t>(maxNum)),
      DataOffset(AllocArray<uint32_t>(maxNum)), Part(AllocArray<tPartElement*>(maxNum))
{
}

cPartIndex::~cPartIndex()
{
    bFree(Index);
    bFree(Alt);
    bFree(DataOffset);
    bFree(Part);
}

int cBaseSentence::GetNumParts() { return pSpeaker ? pSpeaker->GetNumParts(Id) : 0; }

void cBaseSentence::Play(cPartIndex& index, float volume)
{
    if (!pSpeaker)
        return;
    pSpeaker->m_Position = m_Position;
    pSpeaker->Play(index, volume);
}

// Starts in the closed state with every pointer null, so Close, and with it the destructor, has
// nothing to release on a speaker that was never opened.
cBaseSpeaker::cBaseSpeaker()
    : Status(SPEECH_STATUS_STOPPED), pSpeechHeader(nullptr), pHdrFile(nullptr), pDatFile(nullptr),
      m_szHeaderFileName(nullptr), m_pSample(nullptr), m_nPlaySampleVolume(1.0f), pCacheBlock(nullptr),
      CacheOursToFree(0), pStartSentence(nullptr), pStartPartId(nullptr), pStartPart(nullptr),
      pStartPartElement(nullptr), pStartQLookup(nullptr), pStartQLookupElement(nullptr), pStartCachePart(nullptr),
      pStartCachePartElement(nullptr), SampleType(0), m_CachePartIndex{}, m_NumCachePartIndex(0),
      m_pLoadCallback(nullptr), m_pEnhancedData(nullptr), m_pSlot(nullptr), m_bUseEffect(0), m_bUse3D(0),
      m_bUse2kHeader(0), m_nEffectMode(0), m_fEffectVolume(0.0f), m_nCategory(CT_SFX),
      m_Position(0.0f, 0.0f, 0.0f), m_EnhancedDataHash(nullptr), m_szDataPackFileName{}, m_nEnhancedDataSize(0),
      m_pTables(nullptr), m_nNumPartIds(0), m_nNumEnhancedDataHash(0), m_CachePartIndexLength{},
      m_nDataPackSize(0)
{
}

cBaseSpeaker::~cBaseSpeaker() { Close(); }

// Reads the header file into a temporary image, checks it against the size of the data pack and
// builds the speaker from it. On success the speaker owns the open data pack and the sample until
// Close; each failure path releases what it had acquired.
bool cBaseSpeaker::Open(const char* headerFileName, const char* dataPackFileName)
{
    if (!headerFileName || !dataPackFileName)
        return false;
    // Refusing an equal length keeps room for the terminator, which the strcpy at the end relies
    // on.
    if (std::strlen(dataPackFileName) >= sizeof m_szDataPackFileName) {
        bReportDataError(dataPackFileName, "speech data pack name too long");
        return false;
    }
    bFile* hdr = bOpen(headerFileName);
    if (!hdr) {
        bReportDataError(headerFileName, "speech header not found");
        return false;
    }
    const int size = bFileSize(hdr);
    // The whole header is read into the game's heap: one far larger than
    // any speech database is a damaged file, not a reason to run out.
    if (size > MAX_HEADER_FILE_SIZE) {
        bClose(hdr);
        bReportDataError(headerFileName, "speech header too large");
        return false;
    }
    // An empty file still gets a one-byte block; the check then refuses it as shorter than the
    // header record.
    uint8_t* image = static_cast<uint8_t*>(bMalloc(size > 0 ? size : 1, 0));
    if (size > 0)
        bRead(hdr, image, size);
    bClose(hdr);

    bFile* dat = bOpen(dataPackFileName);
    if (!dat) {
        bFree(image);
        bReportDataError(dataPackFileName, "speech data pack not found");
        return false;
    }
    const int datSize = bFileSize(dat);

    // A refused header leaves whatever the speaker had.
    tSpeechHeader h;
    tTableLayout layout;
    const char* fault = cHeaderCheck(image, static_cast<size_t>(size > 0 ? size : 0),
                                     static_cast<uint32_t>(datSize > 0 ? datSize : 0))
                            .Check(h, layout);
    // Made before the old database is closed, so that running out of samples also counts as a
    // refusal and costs the speaker nothing.
    bSampleChain* sample = fault ? nullptr : new bSampleChain;
    if (fault || !sample) {
        bFree(image);
        bClose(dat);
        bReportDataError(headerFileName, fault ? fault : "no sample free for the speech");
        return false;
    }

    Close();
    OpenFromMemory(image, static_cast<size_t>(size), static_cast<uint32_t>(datSize), headerFileName);
    bFree(image);
    // The file and the sample are stored only now, because OpenFromMemory calls Close itself and
    // would have released them.
    pDatFile = dat;
    m_pSample = sample;
    std::strcpy(m_szDataPackFileName, dataPackFileName);
    return true;
}

// Builds the tables from an image the caller keeps and may free afterwards. It sets neither a data
// file nor a sample; without a sample Play starts nothing and leaves the speaker stopped.
bool cBaseSpeaker::OpenFromMemory(const void* header, size_t headerSize, uint32_t dataPackSize,
                                  const char* headerFileName)
{
    const uint8_t* data = static_cast<const uint8_t*>(header);
    tSpeechHeader h;
    tTableLayout layout;
    if (const char* fault = cHeaderCheck(data, headerSize, dataPackSize).Check(h, layout)) {
        bReportDataError(headerFileName, fault);
        return false;
    }
    // Comes after the check, so a refused image leaves the present database open.
    Close();

    // One block holds the header and every table but the cache block, so the table pointers are
    // never freed one by one.
    uint8_t* block = static_cast<uint8_t*>(bMalloc(static_cast<int>(layout.total), 0));
    m_pTables = block;
    pSpeechHeader = reinterpret_cast<tSpeechHeader*>(block + layout.header);
    *pSpeechHeader = h;
    // Returns the place in the block even when there is nothing to copy, so an empty table still
    // has a non-null pointer.
    auto copy = [&](size_t to, uint32_t from, size_t bytes) {
        if (bytes)
            std::memcpy(block + to, data + from, bytes);
        return block + to;
    };
    m_nNumPartIds = h.PartIdSize / 2;
    m_nNumEnhancedDataHash = h.EnhancedDataHashSize / sizeof(tEnhancedDataHash);
    pStartSentence = reinterpret_cast<tSentenceAttr*>(
        copy(layout.sentences, h.SentenceTableOffset, sizeof(tSentenceAttr) * h.NumSentences));
    pStartPartId = reinterpret_cast<int16_t*>(copy(layout.partIds, h.SentencePartIdOffset, 2 * m_nNumPartIds));
    pStartPart = reinterpret_cast<tPartAttr*>(copy(layout.parts, h.PartTableOffset, sizeof(tPartAttr) * h.NumParts));
    pStartPartElement = reinterpret_cast<tPartElement*>(
        copy(layout.elements, h.PartElementOffset, sizeof(tPartElement) * h.NumPartElements));
    pStartQLookup =
        reinterpret_cast<tQLookup*>(copy(layout.qlookups, h.QLookupTableOffset, sizeof(tQLookup) * h.NumQLookups));
    pStartQLookupElement =
        reinterpret_cast<uint16_t*>(copy(layout.qelements, h.QLookupElementOffset, 2 * h.NumQLookupElements));
    pStartCachePart =
        reinterpret_cast<tPartAttr*>(copy(layout.cacheParts, h.CacheTableOffset, sizeof(tPartAttr) * h.NumCacheParts));
    pStartCachePartElement = reinterpret_cast<tPartElement*>(
        copy(layout.cacheElements, h.CacheElementOffset, sizeof(tPartElement) * h.NumCacheElements));
    // Null when there are no records, unlike the other tables, because Play takes a non-null
    // pointer to mean that the database has enhanced data.
    m_EnhancedDataHash = m_nNumEnhancedDataHash
                             ? reinterpret_cast<tEnhancedDataHash*>(copy(
                                   layout.hash, h.EnhancedDataHashOffset,
                                   sizeof(tEnhancedDataHash) * m_nNumEnhancedDataHash))
                             : nullptr;

    // Cache list k: the element of the part that each position of cached
    // storage holds, in the order the cache table gives them.
    m_NumCachePartIndex = static_cast<int16_t>(h.NumCacheParts);
    for (uint32_t k = 0; k < h.NumCacheParts; ++k) {
        const tPartAttr& c = pStartCachePart[k];
        uint16_t* list = reinterpret_cast<uint16_t*>(block + layout.cacheLists[k]);
        const tPartElement* e = pStartCachePartElement + c.PartElementOffset / sizeof(tPartElement);
        // If the cache table names elements 4, 9 and 12, the list is {4, 9, 12}, and finding 9 at
        // position 1 tells GetParts which element record to use.
        for (int j = 0; j < c.NumElement; ++j)
            list[j] = static_cast<uint16_t>(e[j].Offset);
        m_CachePartIndex[k] = list;
        m_CachePartIndexLength[k] = static_cast<uint16_t>(c.NumElement);
    }
    if (h.CacheBlockSize) {
        pCacheBlock = bMalloc(static_cast<int>(h.CacheBlockSize), 0);
        std::memcpy(pCacheBlock, data + h.CacheBlockOffset, h.CacheBlockSize);
        // Marks the block as allocated here; FreeTables frees it only when this is set.
        CacheOursToFree = 1;
    }

    m_bUse2kHeader = h.Use2kDataHeader ? 1 : 0;
    m_nDataPackSize = dataPackSize;
    m_szHeaderFileName = CopyString(headerFileName ? headerFileName : "");
    Status = SPEECH_STATUS_STOPPED;
    return true;
}

// Null when no database is open or the id is out of range; GetNumParts, GetPartId and GetParts
// rely on it for both cases.
const tSentenceAttr* cBaseSpeaker::Sentence(unsigned sentenceId) const
{
    if (!pSpeechHeader || sentenceId >= pSpeechHeader->NumSentences)
        return nullptr;
    return &pStartSentence[sentenceId];
}

const tPartAttr* cBaseSpeaker::PartRecord(int partId) const
{
    if (!pSpeechHeader || partId < 0 || static_cast<uint32_t>(partId) >= pSpeechHeader->NumParts)
        return nullptr;
    return &pStartPart[partId];
}

const tPartElement* cBaseSpeaker::Element(int partId, unsigned elementIndex) const
{
    const tPartAttr* part = PartRecord(partId);
    if (!part || elementIndex >= static_cast<unsigned>(part->NumElement))
        return nullptr;
    // PartElementOffset is in bytes, so it is divided into a record number first: an offset of
    // three records and index 2 give record 5.
    return &pStartPartElement[part->PartElementOffset / sizeof(tPartElement) + elementIndex];
}

int cBaseSpeaker::GetNumParts(unsigned sentenceId)
{
    const tSentenceAttr* s = Sentence(sentenceId);
    return s ? s->NumParts : 0;
}

int cBaseSpeaker::GetPartId(unsigned sentenceId, unsigned position)
{
    const tSentenceAttr* s = Sentence(sentenceId);
    // The -1 cannot be mistaken for a part, since the header check refuses negative ids.
    if (!s || position >= s->NumParts)
        return -1;
    return pStartPartId[s->PartIdOffset / 2 + position];
}

int cBaseSpeaker::GetNumPartElements(int partId)
{
    const tPartAttr* part = PartRecord(partId);
    return part ? part->NumElement : 0;
}

// Takes the wanted element of each part from index.Index and fills in the matching element
// records. Returns 0 when every part was found or the sentence has none, otherwise -1. For cached
// parts Index is overwritten with the position in the cache list, so it must be set afresh before
// another call.
int cBaseSpeaker::GetParts(unsigned sentenceId, cPartIndex& index)
{
    const tSentenceAttr* s = Sentence(sentenceId);
    if (!s) {
        bSnd->Printf("bSpeech Error: No sentence %d ***\n", sentenceId);
        return -1;
    }
    const uint32_t num = s->NumParts;
    if (num == 0)
        return 0;
    // The index's arrays have room for MaxNum parts and no more.
    if (num > index.MaxNum) {
        bSnd->Printf("bSpeech Error: Sentence %d has %d parts, room for %d ***\n", sentenceId, num, index.MaxNum);
        return -1;
    }
    for (uint32_t pos = 0; pos < num; ++pos) {
        const int partId = pStartPartId[s->PartIdOffset / 2 + pos];
        const tPartAttr& part = pStartPart[partId];
        tPartElement* elements = pStartPartElement + part.PartElementOffset / sizeof(tPartElement);
        const uint32_t wanted = index.Index[pos];
        bool found = true;
        if (part.CacheSpec != 0) {
            const int k = (part.CacheSpec & SPEECH_CACHE_LIST_MASK) >> 10;
            const uint16_t* list = m_CachePartIndex[k];
            found = false;
            for (int j = 0; j < part.NumElement; ++j) {
                // With the list {4, 9, 12} a wanted 9 turns Index into 1, and the part's second
                // element record is used.
                if (list[j] == wanted) {
                    index.Index[pos] = static_cast<uint32_t>(j);
                    index.Alt[pos] = 0;
                    found = true;
                    break;
                }
            }
            if (!found)
                bSnd->Printf("bSpeech Warning: *** Trying to reference a part that was not cached (PartNum %d - "
                             "Index %d) ***\n",
                             pos, wanted);
        } else if (wanted >= static_cast<uint32_t>(part.NumElement)) {
            // A choice beyond the part's elements is a part we cannot say.
            bSnd->Printf("bSpeech Warning: *** Element %d beyond the %d of part %d ***\n", wanted, part.NumElement,
                         pos);
            found = false;
        }
        if (!found) {
            // Blanks this part and all later ones, while the parts before it keep their records.
            // The dummy has size 0, which Play refuses as smaller than an element's overhead.
            for (uint32_t later = pos; later < num; ++later) {
                index.Part[later] = &cPartIndex::DummyPartElement;
                index.DataOffset[later] = 0;
                index.Index[later] = 0;
                index.Alt[later] = 0;
            }
            return -1;
        }
        index.Part[pos] = &elements[index.Index[pos]];
        // Cleared on every call, so an offset of the caller's own has to be set between GetParts
        // and Play.
        index.DataOffset[pos] = 0;
        bSnd->Printf("bSpeech Info: Setting offsets (Index %d - pPartElement 0x%X (0x%X))...\n", index.Index[pos],
                     index.Part[pos]->Offset, index.Part[pos]->Size);
        if (index.Part[pos]->Size == 0)
            return -1;
    }
    return 0;
}

// Checks every part, starts reading the enhanced data that goes with the first, then queues the
// parts on the sample. A failed check returns before Status or the sample is touched.
void cBaseSpeaker::Play(cPartIndex& index, float volume)
{
    if (!pSpeechHeader || index.Num > index.MaxNum)
        return;
    const uint32_t h = pSpeechHeader->Use2kDataHeader ? SPEECH_DATA_HEADER_SIZE : 0;
    const uint32_t num = index.Num;

    // Every element must lie whole in the data pack before anything is
    // handed to the driver: a chain half built would stay behind in it.
    for (uint32_t pos = 0; pos < num; ++pos) {
        const tPartElement* e = index.Part[pos];
        // Without a data header, an element at 1000 with data offset 64 and size 500 ends at 1564,
        // which must not exceed the pack size. The size test also keeps the length computed below
        // from wrapping under zero.
        if (!e || e->Size < SPEECH_ELEMENT_OVERHEAD ||
            static_cast<uint64_t>(e->Offset) + h + index.DataOffset[pos] + e->Size > m_nDataPackSize) {
            bSnd->Printf("bSpeech Error: Part %d outside the data pack - skipping play!\n", pos);
            return;
        }
    }

    // Enhanced data is read only for a client with a load callback, and only for the first part.
    if (num > 0 && m_pLoadCallback && (pSpeechHeader->Use2kDataHeader || m_EnhancedDataHash)) {
        uint32_t readSize = 0;
        if (pSpeechHeader->Use2kDataHeader) {
            // The data header has a fixed size, so its buffer is allocated once and reused by
            // later plays.
            readSize = SPEECH_DATA_HEADER_SIZE;
            if (!m_pEnhancedData)
                m_pEnhancedData = bMalloc(static_cast<int>(SPEECH_DATA_HEADER_SIZE), 0);
        } else {
            // Here the size changes with each sentence, so the old buffer goes first; freeing it
            // also waits for a read that is still filling it.
            FreeEnhancedData();
            if (index.DataOffset[0]) {
                readSize = index.DataOffset[0];
                m_pEnhancedData = bMalloc(static_cast<int>(readSize), 0);
            }
        }
        m_nEnhancedDataSize = readSize;
        if (readSize && pDatFile) {
            // The enhanced data lies at the element's own offset, in front of the sound, which is
            // why the sound's start below is moved on by the same amount.
            bSeek(pDatFile, static_cast<int>(index.Part[0]->Offset), 0);
            // The read goes on after Play returns, so the buffer must stay allocated until it is
            // done.
            bReadAsync(pDatFile, m_pEnhancedData, static_cast<int>(readSize), nullptr, 0);
        }
    }

    bVoice* voice = nullptr;
    if (m_pSample && num > 0) {
        // Passes the speaker as private data, which SampleCallback casts back to find whom a
        // message is for.
        m_pSample->Initialize(&cBaseSpeaker::SampleCallback, reinterpret_cast<uintptr_t>(this));
        m_pSample->m_SampleRate = SPEECH_SAMPLE_RATE;
        // The sentence sounds at its own volume in the speaker's category
        // from its first element on.
        m_pSample->SetCategory(m_nCategory);
        m_pSample->m_fCurrentVolume = volume;

        char loadPath[sizeof bSnd->m_szLoadPath];
        // Saved because the path is emptied while the parts are queued. The pack is named exactly
        // as Open was given it, so the library's path must not apply, and other loads need it back
        // afterwards.
        std::memcpy(loadPath, bSnd->m_szLoadPath, sizeof loadPath);
        bSnd->SetPath("");
        for (uint32_t pos = 0; pos < num; ++pos) {
            const tPartElement* e = index.Part[pos];
            // The sound starts behind the data header, the enhanced data and the element's own
            // header; its length leaves out the element's overhead.
            const uint32_t p = h + e->Offset + index.DataOffset[pos] + SPEECH_ELEMENT_HEADER_SIZE;
            const uint32_t length = e->Size - SPEECH_ELEMENT_OVERHEAD;
            // All parts but the last are only chained, and the last one starts the whole: three
            // parts give Chain, Chain, Play, and a single part just Play.
            if (pos + 1 < num)
                m_pSample->Chain(m_szDataPackFileName, p, length);
            else
                voice = m_pSample->Play(m_szDataPackFileName, p, length);
        }
        // Without a voice the parts already chained would stay queued, so they are dropped.
        if (!voice)
            m_pSample->DropChain();
        bSnd->SetPath(loadPath);
    }
    if (m_pSample)
        m_pSample->SetCategory(m_nCategory);
    m_nPlaySampleVolume = volume;
    // Nothing started (no parts, or no voice free): the speaker is not
    // playing, or it would wait for an end notice that never comes.
    Status = voice ? SPEECH_STATUS_PLAYING : SPEECH_STATUS_STOPPED;
}

void cBaseSpeaker::WaitForEnhancedDataRead()
{
    // A read still on its way must not land in a freed block.
    if (pDatFile && m_pEnhancedData)
        while (!bIsAsyncDone(pDatFile)) {
        }
}

// Leaves a null pointer and size 0, so calling it again does nothing.
void cBaseSpeaker::FreeEnhancedData()
{
    WaitForEnhancedDataRead();
    if (m_pEnhancedData)
        bFree(m_pEnhancedData);
    m_pEnhancedData = nullptr;
    m_nEnhancedDataSize = 0;
}

void cBaseSpeaker::Stop()
{
    // A data header's buffer is kept, because Play reuses it at its fixed size; any other is freed
    // here.
    if (!pSpeechHeader || !pSpeechHeader->Use2kDataHeader)
        FreeEnhancedData();
    if (m_pSample)
        m_pSample->Stop();
    Status = SPEECH_STATUS_STOPPED;
}

// Returns the speaker to its closed state and may be called repeatedly. The enhanced data goes
// first, because waiting for its read needs the data file still open.
void cBaseSpeaker::Close()
{
    FreeEnhancedData();
    if (m_pSample) {
        delete m_pSample;
        m_pSample = nullptr;
    }
    // The lists lie inside the table block, so they are only forgotten here; FreeTables releases
    // the memory.
    for (uint16_t*& list : m_CachePartIndex)
        list = nullptr;
    for (uint16_t& length : m_CachePartIndexLength)
        length = 0;
    m_NumCachePartIndex = 0;
    if (pDatFile) {
        bClose(pDatFile);
        pDatFile = nullptr;
    }
    FreeTables();
    Status = SPEECH_STATUS_STOPPED;
}

// Frees the three blocks that OpenFromMemory allocates: the cache block, the tables and the header
// name. The other pointers lead into the table block and are cleared so that lookups see a closed
// speaker.
void cBaseSpeaker::FreeTables()
{
    if (pCacheBlock && CacheOursToFree)
        bFree(pCacheBlock);
    pCacheBlock = nullptr;
    CacheOursToFree = 0;
    if (m_pTables)
        bFree(m_pTables);
    m_pTables = nullptr;
    if (m_szHeaderFileName)
        bFree(m_szHeaderFileName);
    m_szHeaderFileName = nullptr;
    pSpeechHeader = nullptr;
    pStartSentence = nullptr;
    pStartPartId = nullptr;
    pStartPart = nullptr;
    pStartPartElement = nullptr;
    pStartQLookup = nullptr;
    pStartQLookupElement = nullptr;
    pStartCachePart = nullptr;
    pStartCachePartElement = nullptr;
    m_EnhancedDataHash = nullptr;
    m_nNumPartIds = 0;
    m_nNumEnhancedDataHash = 0;
    m_nDataPackSize = 0;
    m_bUse2kHeader = 0;
}

// The sample reports here. An end notice sets Status to stopped, which is how a caller can see
// that the sentence is over; a ready notice is passed on to the load callback if one is set.
void cBaseSpeaker::SampleCallback(uint32_t message, uintptr_t sampleId, uintptr_t speaker)
{
    cBaseSpeaker* self = reinterpret_cast<cBaseSpeaker*>(speaker);
    if (!self)
        return;
    if (message == BSAMPLE_CALLBACK_STOPPED) {
        bSnd->Printf("bSpeech Info: Sample 0x%X ended\n", static_cast<unsigned>(sampleId));
        self->Status = SPEECH_STATUS_STOPPED;
    } else if (message == BSAMPLE_CALLBACK_READY) {
        bSnd->Printf("bSpeech Info: Sample 0x%X loaded\n", static_cast<unsigned>(sampleId));
        if (self->m_pLoadCallback)
            self->m_pLoadCallback();
    }
}
