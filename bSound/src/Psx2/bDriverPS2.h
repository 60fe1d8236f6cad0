// The console side of the sound library: the bSnd_ calls through which
// samples, speech and the jukebox start, steer and stop voices, load banks
// into sound memory and stream files. A voice is one sound on one or two
// consecutive voice channels (0..47), named by its first channel; it plays
// a patch of a loaded bank or a file streamed from disc. Every call turns
// into commands of the module protocol (bDriverLowPS2.h).
#pragma once

#include <cstdint>

#include "bSound/src/Psx2/bSoundBankHeader.h"

class bFile;

// Failures of calls that return a channel or a patch index.
constexpr uint16_t BSND_ERR_NO_PATCH_OR_CHANNEL = 0xFFFE;
constexpr uint16_t BSND_ERR_NO_STREAM = 0xFFFC;  // also: no run to lock, stereo past 47
constexpr uint16_t BSND_ERR_PATCH_NOT_FOUND = 0xFFFA;
constexpr uint16_t BSND_ERR_BANK_NOT_LOADED = 0xFFFB;
constexpr uint16_t BSND_ERR_BANK_LOAD = 0xFFFF;

constexpr uint16_t BSND_CHOOSE_CHANNEL = 48;  // channel argument: take free channels
constexpr uint16_t BSND_PATCH_VOLUME = 0xFFFF;  // volume argument: the patch's own
constexpr int BSND_PATCH_PITCH = -1;            // hertz argument: the patch's own rate
constexpr uint16_t BSND_NEXT_REGION = 0xFFFF;   // region argument of a bank load

constexpr uint32_t BSND_DEFAULT_ADSR = 0x1A00000A;
constexpr uint32_t BSND_SPU_STREAM_BASE = 0x5010;  // below: the module's own sound memory
constexpr uint32_t BSND_SPU_END = 0x1FFFFF;
constexpr uint32_t BSND_SPU_END_WITH_EFFECTS = 0x1BFFFF;
constexpr int BSND_MAX_BANK_QUEUE = 16;
constexpr int BSND_NAME_SIZE = 16;   // bank (region) names
constexpr int BSND_PATH_SIZE = 255;

enum tDriverMode {
    BSND_DRIVER_MODE_MONO = 0,
    BSND_DRIVER_MODE_STEREO = 1,
    BSND_DRIVER_MODE_PROLOGIC = 2,
};

// Voice record, one per voice channel; a two-channel voice fills two.
struct SOUND_VOICE_INFO {
    int8_t Pan;            // -127 left .. 127 right
    int8_t LoopChannel;    // bit 0 loop; bits 4-7 channels beyond the first
    int8_t StreamChannel;  // -1 unless streamed
    int8_t Paused;
    uint16_t Type;         // 0 free, 1 one-shot, 2 looping, 3 stream, 4 with a direction
    uint32_t Pitch;        // Hz
    uint16_t Volume;       // 0 to 0x3FFF
    int32_t ProVolL;       // last volumes sent
    int32_t ProVolR;
    uint16_t EffectVolume;
    uint16_t Azimuth;      // 0 ahead, 0x4000 right, 0x8000 behind, 0xC000 left
    uint32_t ADSR;
    char Bank[BSND_NAME_SIZE];
    char Patch[SOUND_PATCH_NAME_SIZE];
};

enum {
    BSND_VOICE_FREE = 0,
    BSND_VOICE_ONESHOT = 1,
    BSND_VOICE_LOOPING = 2,
    BSND_VOICE_STREAM = 3,
    BSND_VOICE_DIRECTED = 4,
};

struct SOUND_REGION_INFO {
    char Name[BSND_NAME_SIZE];
    uint16_t StartPatch;  // inclusive
    uint16_t EndPatch;
};
static_assert(sizeof(SOUND_REGION_INFO) == 20);

struct SOUND_EFFECT_INFO {
    uint8_t Type;
    int8_t Pan;
    uint16_t Volume;
    uint8_t Delay;
    uint8_t Feedback;
};
static_assert(sizeof(SOUND_EFFECT_INFO) == 6);

struct SOUND_BANK_INFO {
    char FilePath[BSND_PATH_SIZE];  // the body file
    char Name[BSND_NAME_SIZE];
    uint8_t FileID;    // the loading stream
    uint8_t State;     // 1 while loading
    uint8_t StrmChan;
    uint16_t RegionNum;
    uint16_t StartPatch;
    uint16_t EndPatch;
    uint32_t RemainSize;
    uint32_t XferSize;
    uint32_t IOPAddr;
    uint8_t Blocking;
};

// One file slot the module knows by number.
struct SOUND_FILE_EXT_INFO {
    char Name[256];  // full name with device prefix
    bFile* File;     // null when the slot has no open file
    int32_t source;  // 0 host file, 1 disc file
    uint32_t lsn;
    uint32_t size;
};

// The data request being served.
struct SOUND_EXTERNAL_ASYC_LOAD_INFO {
    uint32_t sizeReq;    // bytes still to deliver; 0 when none is served
    bFile* file;
    uint32_t seekStart;
    uint8_t* addr;       // where the next piece goes
    uint32_t fSize;
    int32_t currentFile;
    uint8_t* reqAddr;    // where the first piece went
    uint32_t iopCounter;  // the request's check value
};

// Configuration (set by bSnd_Initialize; start-up values are the driver's
// built-in defaults).
extern uint16_t BSND_MAX_PATCHES;
extern uint8_t BSND_MAX_REGIONS;
extern uint8_t BSND_MAX_EFFECT_PATCHES;
extern uint8_t BSND_MAX_STREAMS_MONO;
extern uint8_t BSND_MAX_STREAMS_STEREO;
extern uint32_t BSND_STREAM_BUFFER_SIZE;
extern uint8_t BSND_MAX_STREAMS;
extern uint32_t BSND_BWARE_EE_BUFFER_SIZE;
extern uint8_t BSND_EFFECT_FREE;
extern int8_t BWARE_LOADING;
constexpr int32_t BSND_SMOOTH = 1;
extern int PrintLowLevelSoundDebugging;

// Driver state (one driver).
struct bSndDriver {
    uint8_t m_nChannels;
    uint8_t m_State;  // 1 once initialised
    SOUND_VOICE_INFO m_aVoice[48];
    uint8_t m_aLockedChannels[48];
    SOUND_PATCH_INFO m_aChain[8];
    int32_t m_lNumChainPatches;
    uint8_t m_streamQueue;
    // Banks.
    SOUND_REGION_INFO* m_aRegion;
    SOUND_PATCH_INFO* m_aPatch;
    SOUND_EFFECT_INFO* m_aEffect;
    uint16_t m_lNumRegionsLoaded;
    uint16_t m_lNumPatchesLoaded;
    int16_t m_MostPatchesLoadedYet;
    SOUND_BANK_INFO m_Bank;
    SOUND_BANK_INFO m_BankLoadQueue[BSND_MAX_BANK_QUEUE];
    uint16_t m_lBankQueueSize;
    uint32_t m_pTempSPUAddr;
    uint32_t m_lBaseSFXSPUMem;
    // Files and data requests.
    SOUND_FILE_EXT_INFO* m_OpenFileList;
    int16_t m_NumOpenFiles;
    char m_DefaultLoadPath[BSND_PATH_SIZE];
    char m_LoadPath[BSND_PATH_SIZE];
    char m_TempPath[BSND_PATH_SIZE];
    SOUND_EXTERNAL_ASYC_LOAD_INFO m_ExtLoad;
    int32_t EXTERNAL_NewRequestCheck;
    volatile uint8_t m_bDoneLoad;
    uint8_t* m_bWareEEBuffer;
    void* m_pBlock;  // the one allocation the tables are carved from
};
extern bSndDriver bSndDrv;

extern const uint16_t bSnd_nArraydBPanTable[256];

// Set-up and per frame.
int bSnd_Initialize(int maxPatches, int maxRegions, int maxEffects, int numMonoStreams, int numStereoStreams,
                    uint32_t streamBufSize);
int bSnd_DriverUpdate();  // 1 while a data request or a bank load is in progress
int bSnd_Flush(bool blocking);
void bSnd_SetStereo();

// Voices. Results are the first channel, or BSND_ERR_* codes.
uint16_t bSnd_VoicePlay(const char* bank, const char* patch, int hertz, uint16_t volume, uint16_t azimuth,
                        uint32_t offset, uint32_t size, uint16_t channel);
uint16_t bSnd_VoicePlay(const char* bank, const char* patch, int hertz, uint16_t volume, int8_t pan,
                        uint32_t offset, uint32_t size, uint16_t channel);
uint16_t bSnd_VoicePlay(const char* bank, const char* patch, int hertz, uint16_t volume, int8_t pan,
                        uint32_t offset, uint32_t size);
// As the azimuth form of bSnd_VoicePlay; a stream is loaded but not started.
uint16_t bSnd_VoiceQueue(const char* bank, const char* patch, int hertz, uint16_t volume, uint16_t azimuth,
                         uint32_t offset, uint32_t size, uint16_t channel);
void bSnd_VoiceStop(uint16_t voiceID);
void bSnd_VoicePause(uint16_t voiceID);
void bSnd_VoiceResume(uint16_t voiceID);
void bSnd_SetVoicePitch(uint16_t voice, int hertz);
void bSnd_SetVoiceVolume(uint16_t voice, uint16_t volume);
uint16_t bSnd_GetVoiceVolume(uint16_t voice);
void bSnd_SetVoiceAzimuth(uint16_t voice, uint16_t azimuth);
int bSnd_GetIsChannelBusy(int channel);
int bSnd_GetIsVoiceQueued(uint16_t voiceID);
uint16_t bSnd_LockChannels(int numChannels);
void bSnd_UnlockChannels(uint16_t channel, int numChannels);
// The pan-form argument as a direction.
uint16_t bSnd_PanToAzimuth(int8_t pan);
int bSnd_AzimuthToPan(uint16_t azimuth);

// Banks in sound memory.
uint16_t bSnd_BankLoad(const char* bank, const char* path, uint16_t regionNum, bool blocking);
uint16_t bSnd_BankLoad(const char* bank, uint16_t regionNum, bool blocking);
int bSnd_BankUnload(const char* bank);  // 0, 1 not loaded, 2 not the last region
uint16_t bSnd_GetPatchID(const char* region, const char* patch);
uint16_t bSnd_GetPatchChannels(const char* region, const char* patch);
uint16_t bSnd_GetPatchVolume(const char* region, const char* patch);
uint16_t bSnd_GetPatchPitch(const char* region, const char* patch);
uint16_t bSnd_BankNumber(const char* bank);
int bSnd_GetIsBankLoaded(const char* bank);
int bSnd_GetNumberOfPatches(int bankNum);
const char* bSnd_PatchName(int bankNum, int patchNum);  // null when there is none

// Stream files.
void bSnd_SetLoadPath(const char* path);
int CreateMultistreamFileInfo(int id, const char* fname, uint32_t offset);

// Bounded copies into fixed name fields: at most size - 1 characters, the
// rest of the field zeros.
void bSnd_CopyName(char* dst, const char* src, int size);

// Silent debugging output.
void bSnd_Low_Level_Printf(const char* fmt, ...);
void bSnd_Debug_PrintVoiceAlloc();
void bSnd_Debug_PrintMemoryMap();

// Tests only: frees the driver's block, closes its files and returns it to
// the start-up state.
void bSnd_ResetForTests();
