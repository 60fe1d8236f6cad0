// The speech engine: sentences assembled at run time from recorded pieces.
// A speech database is a header file of tables (sentences, the parts each is
// made of, the recorded elements that can fill each part) and a data pack
// that holds the elements one after another. A speaker resolves the chosen
// element of every part to data-pack positions and streams them back to back
// through one sample, so a sentence plays without gaps and without being
// loaded into main memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bWare/inc/bVector.h"

class bFile;
class bSlot;
class bSampleChain;

// The header record at the start of a speech header file. All numbers are
// little-endian; offsets count from the start of the header file.
struct tSpeechHeader {
    char HeaderInfo[256];  // text, zero-terminated within the field
    uint32_t HeaderLoadSize;
    uint32_t SentenceTableOffset;
    uint32_t NumSentences;
    uint32_t SentenceTableSize;
    uint32_t SentencePartIdOffset;
    uint32_t PartIdSize;
    uint32_t PartTableOffset;
    uint32_t NumParts;
    uint32_t PartTableSize;
    uint32_t PartElementOffset;
    uint32_t NumPartElements;
    uint32_t PartElementSize;
    uint32_t QLookupTableOffset;
    uint32_t NumQLookups;
    uint32_t QLookupTableSize;
    uint32_t QLookupElementOffset;
    uint32_t NumQLookupElements;
    uint32_t QLookupElementSize;
    uint32_t CacheBlockOffset;
    uint32_t CacheTableOffset;
    uint32_t CacheTableSize;
    uint32_t NumCacheParts;
    uint32_t CacheElementOffset;
    uint32_t NumCacheElements;
    uint32_t CacheElementSize;
    uint32_t CacheBlockSize;
    uint32_t Use2kDataHeader;  // nonzero: a 2048-byte data header precedes every element
    uint32_t EnhancedDataHashOffset;
    uint32_t EnhancedDataHashSize;
};
static_assert(sizeof(tSpeechHeader) == 372);

// One sentence, indexed by sentence id.
struct tSentenceAttr {
    uint32_t PartIdOffset;  // bytes into the part-id array
    uint32_t ActiveTime;
    uint8_t Priority;
    uint8_t Usage;
    uint16_t NumParts;
};
static_assert(sizeof(tSentenceAttr) == 12);

// One part, indexed by part number (also the record of a cached part).
struct tPartAttr {
    uint32_t PartElementOffset;  // bytes into the element table
    int16_t NumElement;          // alternative elements
    int16_t CacheSpec;           // 0: played from the data pack; else bits 10-13 pick a cache list
};
static_assert(sizeof(tPartAttr) == 8);

// One recorded element: where it lies in the data pack and how many bytes it
// takes, its 48-byte element header included. Size 0 is never played.
struct tPartElement {
    uint32_t Offset;
    uint32_t Size;
};
static_assert(sizeof(tPartElement) == 8);

struct tQLookup {
    uint32_t Offset;   // bytes into the Q-lookup element array
    uint32_t Entries;  // 16-bit numbers from there
};
static_assert(sizeof(tQLookup) == 8);

struct tEnhancedDataHash {
    uint32_t Hash;
    uint16_t PartId;
    uint8_t Index;
    uint8_t SizeIn2kBlocks;
};
static_assert(sizeof(tEnhancedDataHash) == 8);

constexpr uint32_t SPEECH_ELEMENT_HEADER_SIZE = 48;
// The playable data of an element is its size less the element header and
// the 32 bytes that close it.
constexpr uint32_t SPEECH_ELEMENT_OVERHEAD = 80;
constexpr uint32_t SPEECH_DATA_HEADER_SIZE = 2048;  // when Use2kDataHeader is set
constexpr uint32_t SPEECH_SAMPLE_RATE = 22050;
constexpr int SPEECH_MAX_CACHE_LISTS = 16;  // bits 10-13 of CacheSpec
constexpr int16_t SPEECH_CACHE_LIST_MASK = 0x3C00;

// Speaker status.
enum {
    SPEECH_STATUS_PLAYING = 2,
    SPEECH_STATUS_STOPPED = 32,
};

// The working record of one play: the caller chooses the element of each
// part in Index; resolving turns it into the element's position in its table
// and points Part at the element record.
class cPartIndex {
public:
    static constexpr uint32_t DEFAULT_MAX_PARTS = 16;

    explicit cPartIndex(uint32_t maxNum = DEFAULT_MAX_PARTS);
    ~cPartIndex();
    cPartIndex(const cPartIndex&) = delete;
    cPartIndex& operator=(const cPartIndex&) = delete;

    uint32_t MaxNum;        // capacity of the arrays
    uint32_t Num;           // parts of the current sentence
    uint32_t* Index;
    uint32_t* Alt;          // always 0
    uint32_t* DataOffset;   // added to the element's data-pack position
    tPartElement** Part;    // the resolved element records

    // Stands in for parts that could not be resolved.
    static tPartElement DummyPartElement;
};

class cBaseSpeaker;

class cBaseSentence {
public:
    void SetId(unsigned id) { Id = id; }
    // The speaker's part count of this sentence.
    int GetNumParts();
    // Speaks from where the sentence is.
    void Play(cPartIndex& index, float volume);

    cBaseSpeaker* pSpeaker = nullptr;  // null in catalogue entries
    uint32_t Id = 0;                   // index into the speech header's sentence table
    bVector3 m_Position{0.0f, 0.0f, 0.0f};
};

typedef void (*tSpeechLoadCallback)();

// One voice. Open it over a header file and a data pack, resolve and play
// sentences, Close it when done (the destructor closes too).
class cBaseSpeaker {
public:
    cBaseSpeaker();
    virtual ~cBaseSpeaker();
    cBaseSpeaker(const cBaseSpeaker&) = delete;
    cBaseSpeaker& operator=(const cBaseSpeaker&) = delete;

    // Reads and checks the header file, opens the data pack and makes the
    // sample and the cache lists. A header that does not hold together (any
    // table, offset, count or size outside the file or its table, or an
    // element outside the data pack) is refused with a message naming the
    // file: false, and the speaker is left as it was. The data pack name is
    // what the sound driver streams (no sound folder is put in front).
    bool Open(const char* headerFileName, const char* dataPackFileName);
    // The checks and table set-up of Open over a header already in memory,
    // against a data pack of dataPackSize bytes; no file is opened and no
    // sample is made. False for a refused header.
    bool OpenFromMemory(const void* header, size_t headerSize, uint32_t dataPackSize, const char* headerFileName);
    bool IsOpen() const { return pSpeechHeader != nullptr; }

    // 0 for a sentence id beyond the table.
    int GetNumParts(unsigned sentenceId);
    // -1 for a position beyond the sentence.
    int GetPartId(unsigned sentenceId, unsigned position);
    // 0 for a part number beyond the table.
    int GetNumPartElements(int partId);
    // 0, or -1 when a part cannot be resolved.
    int GetParts(unsigned sentenceId, cPartIndex& index);
    void Play(cPartIndex& index, float volume);
    virtual void Stop();
    virtual bool IsPlaying() { return Status == SPEECH_STATUS_PLAYING; }
    void Close();
    void SetLoadCallback(tSpeechLoadCallback callback) { m_pLoadCallback = callback; }

    // The sample's notification function; privateData is the speaker.
    static void SampleCallback(uint32_t message, uintptr_t sampleId, uintptr_t speaker);

    // The sentence, part and element records, or null beyond their tables.
    const tSentenceAttr* Sentence(unsigned sentenceId) const;
    const tPartAttr* PartRecord(int partId) const;
    const tPartElement* Element(int partId, unsigned elementIndex) const;
    uint32_t NumSentences() const { return pSpeechHeader ? pSpeechHeader->NumSentences : 0; }
    // Bytes of the data pack the header was checked against.
    uint32_t DataPackSize() const { return m_nDataPackSize; }

    int32_t Status;
    tSpeechHeader* pSpeechHeader;
    bFile* pHdrFile;
    bFile* pDatFile;
    char* m_szHeaderFileName;
    bSampleChain* m_pSample;
    float m_nPlaySampleVolume;
    void* pCacheBlock;
    int32_t CacheOursToFree;
    tSentenceAttr* pStartSentence;
    int16_t* pStartPartId;
    tPartAttr* pStartPart;
    tPartElement* pStartPartElement;
    tQLookup* pStartQLookup;
    uint16_t* pStartQLookupElement;
    tPartAttr* pStartCachePart;
    tPartElement* pStartCachePartElement;
    int32_t SampleType;
    uint16_t* m_CachePartIndex[SPEECH_MAX_CACHE_LISTS];
    int16_t m_NumCachePartIndex;
    tSpeechLoadCallback m_pLoadCallback;
    void* m_pEnhancedData;
    bSlot* m_pSlot;
    uint8_t m_bUseEffect;
    uint8_t m_bUse3D;
    uint8_t m_bUse2kHeader;
    uint32_t m_nEffectMode;
    float m_fEffectVolume;
    uint32_t m_nCategory;
    bVector3 m_Position;
    tEnhancedDataHash* m_EnhancedDataHash;
    char m_szDataPackFileName[64];

    // Bytes of the enhanced data block now held (what the load callback may
    // read of m_pEnhancedData).
    uint32_t m_nEnhancedDataSize;

private:
    void FreeTables();
    void FreeEnhancedData();
    void WaitForEnhancedDataRead();

    void* m_pTables;               // one block holding the header record and every table
    uint32_t m_nNumPartIds;
    uint32_t m_nNumEnhancedDataHash;
    uint16_t m_CachePartIndexLength[SPEECH_MAX_CACHE_LISTS];
    uint32_t m_nDataPackSize;
};

// Reads a header file image into the record (false when shorter than the
// record), and writes the record as the file stores it.
bool ReadSpeechHeader(const void* data, size_t size, tSpeechHeader* header);
void WriteSpeechHeader(const tSpeechHeader& header, void* out);
