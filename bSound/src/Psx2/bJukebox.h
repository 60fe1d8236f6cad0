// The music jukebox: long music and crowd recordings streamed from one
// cartridge file (".jbc") per purpose. A cartridge files named tunes under
// named categories; the player streams one tune at a time through one
// streaming sample, turns through the categories and tunes that are on,
// fades tunes in and out and tells its owner when a tune has begun.
//
// The cartridge, little-endian: a 32-byte header, then a directory of
// nDataOffset bytes holding nNumCategories blocks, each a 64-byte category
// entry followed by its nNumTunes 96-byte tune entries. A tune's data at
// nOffset is nSyncSize bytes of synchronisation data padded (see
// JukeboxSyncPad), a 48-byte sound-data header, then the nSize bytes that
// are streamed.
#pragma once

#include <cstdint>

class bFile;
class bSampleStream;
class bSlot;

struct tFormHeaderEntry {
    uint32_t nFormType;
    uint32_t nChannels;
    uint32_t nSampleRate;  // given to the stream sample
    uint32_t nNumCategories;
    uint32_t nDataOffset;  // bytes of directory after the header
    uint32_t nReserved1;
    uint32_t nReserved2;
    uint32_t nReserved3;
};
static_assert(sizeof(tFormHeaderEntry) == 32, "the cartridge header is 32 bytes");

constexpr int JUKEBOX_CATEGORY_NAME_SIZE = 60;
constexpr int JUKEBOX_TUNE_NAME_SIZE = 84;

struct tCategoryHeaderEntry {
    uint32_t nNumTunes;
    char szName[JUKEBOX_CATEGORY_NAME_SIZE];
};
static_assert(sizeof(tCategoryHeaderEntry) == 64, "a category entry is 64 bytes");

struct tTuneHeaderEntry {
    uint32_t nOffset;    // from the start of the file
    uint32_t nSize;      // bytes streamed
    uint32_t nSyncSize;  // synchronisation bytes at the start of the data
    char szName[JUKEBOX_TUNE_NAME_SIZE];
};
static_assert(sizeof(tTuneHeaderEntry) == 96, "a tune entry is 96 bytes");

constexpr int JUKEBOX_MAX_CATEGORIES = 16;
constexpr int JUKEBOX_MAX_TUNES = 128;  // in the table, and in one category
constexpr uint32_t JUKEBOX_SOUND_HEADER_SIZE = 48;
// The longest directory the tables can take: whatever a header claims beyond
// it cannot be indexed, so no more is read.
constexpr uint32_t JUKEBOX_MAX_DIRECTORY_SIZE = JUKEBOX_MAX_CATEGORIES * (64 + JUKEBOX_MAX_TUNES * 96);
constexpr uint32_t JUKEBOX_SYNC_ALIGN = 2048;
// The highest sample rate a cartridge may give: four times the sound unit's 48 kHz.
constexpr uint32_t JUKEBOX_MAX_SAMPLE_RATE = 4 * 48000;

// Bytes between a tune's nOffset and its sound-data header. The sync data
// is rounded down to a whole 2048 bytes and a further 2048 added, so a sync
// size already on a boundary gets a whole padding block.
inline uint32_t JukeboxSyncPad(uint32_t nSyncSize)
{
    return nSyncSize == 0 ? 0 : (nSyncSize & ~(JUKEBOX_SYNC_ALIGN - 1)) + JUKEBOX_SYNC_ALIGN;
}
// Where the streamed bytes of a tune start in the file.
inline uint64_t JukeboxStreamStart(uint32_t nOffset, uint32_t nSyncSize)
{
    return static_cast<uint64_t>(nOffset) + JukeboxSyncPad(nSyncSize) + JUKEBOX_SOUND_HEADER_SIZE;
}

struct tJukeboxTune {
    char* szName;
    uint32_t bUse;
    uint32_t nSize;
    uint32_t nOffset;
    uint32_t nSyncSize;
    uint32_t nID;
};

struct tJukeboxCategory {
    char* szName;
    uint32_t nNumTunes;
    uint32_t bUse;
    uint32_t nLastTunePlayed;
    uint32_t pTuneIndex[JUKEBOX_MAX_TUNES];
};

class cJukeboxCartridge {
public:
    cJukeboxCartridge();

    // The tune's index, or -1 for a new name when the table is full (or the
    // table has no room, or the category is full or cannot be made).
    int32_t AddTune(const char* categoryName, const char* tuneName, uint32_t offset, uint32_t size,
                    uint32_t syncSize, uint32_t id);
    const char* GetTuneName(uint32_t category, uint32_t position);

    // Builds the tables from a cartridge's header and directory. The whole
    // cartridge is refused (false, nothing kept, the file named in the
    // report) when its directory does not hold what its counts say, when it
    // has more categories or a category more tunes than the tables hold, or
    // when a tune's data runs past the end of the file.
    bool IndexDirectory(const tFormHeaderEntry& header, const uint8_t* directory, uint32_t fileSize,
                        const char* fileName);
    // Frees every table.
    void FreeTables();

    uint32_t m_nNumCategories;
    tJukeboxCategory* m_pCategory[JUKEBOX_MAX_CATEGORIES];
    uint32_t m_nNumTunes;
    tJukeboxTune* m_pTune;
    uint32_t m_nTuneCapacity;  // entries the tune table was made for
};

// Reasons of the sync callback and of the stream sample's callback.
enum {
    JUKEBOX_SYNC_TUNE_BEGUN = 64,
};

// Play states.
enum {
    JUKEBOX_IDLE = 0,
    JUKEBOX_PLAYING = 2,
    JUKEBOX_TUNE_ENDED = 4,
    JUKEBOX_FADING_OUT = 5,
    JUKEBOX_FADED_OUT = 6,
};

// What follows the end of a tune.
enum {
    JUKEBOX_KEEP_NOTHING = 0,
    JUKEBOX_KEEP_NEXT = 1,
    JUKEBOX_KEEP_SAME = 2,
};

typedef void (*tJukeboxSyncCallback)(uint32_t reason, uintptr_t player);

class cJukeboxPlayer : public cJukeboxCartridge {
public:
    cJukeboxPlayer();

    void LoadCartridge(const char* fileName, bool unused);
    void Close();
    void Start(uint32_t keep);
    void Start(uint32_t category, uint32_t position, uint32_t keep);
    void StartPlaying(uint32_t category, uint32_t position);
    void Stop();
    void FadeOut(unsigned milliseconds);
    void Pause(bool pause);
    void SetOn(bool on);
    void Update();
    bool PickNextTune(uint32_t& category, uint32_t& position);
    void SetCategory(uint32_t category);
    void SetVolume(float volume, unsigned fadeTime);
    void SetCategoryOn(uint32_t category);
    void SetCategoryOff(uint32_t category);
    void SetTuneOn(uint32_t category, uint32_t position);
    void SetTuneOff(uint32_t category, uint32_t position);
    uint32_t GetTuneOn(uint32_t category, uint32_t position);
    static void SampleCallback(uint32_t reason, uintptr_t sample, uintptr_t player);

    bFile* m_pFile;
    bFile* m_pUserFile;
    tFormHeaderEntry m_FormHeader;
    bSampleStream* m_pPlayingSample;
    uint32_t m_StatePlay;
    uint32_t m_KeepPlaying;
    bSlot* m_pSlot;
    tJukeboxSyncCallback m_pSyncCallback;
    uint32_t m_nCurCatNum;
    uint32_t m_nCurTuneNum;
    uint8_t m_bOn;
    uint32_t m_nCategory;
    float m_fVolume;
    uint32_t m_nFadeTime;
    uint8_t m_bCallbackTriggerPlaySample;
    uint8_t m_bPauseBeforePlay;
    uint32_t m_nLastCategory;

private:
    bool HasCartridge();
    bool IsPlaying();
    bool IsFading();
    // Stops what plays or fades; the keep setting is left alone.
    void StopCurrent();
    void ReleaseStream();
    tJukeboxTune* Tune(uint32_t category, uint32_t position);
    char m_szFileName[256];
};
