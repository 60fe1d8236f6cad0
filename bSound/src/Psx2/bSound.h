// The sound library's entry object: starts the driver, keeps the loaded
// regions and the sound groups, plays what belongs to a sound event, holds
// the volume of each category and the listener, and tells one client how
// loading goes. There is one, theSound, reached through bSnd.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bSound/src/Psx2/bSoundData.h"

class bGroup;
class bRegion;
class bListener;
class bMixer;
class bSample;
class bFile;
struct bVector3;

// Messages to the client (first argument of its callback).
enum {
    BSOUND_MSG_GROUPS_READ = 1,   // object: the bSound
    BSOUND_MSG_REGION_READY = 2,  // object: the region
    BSOUND_MSG_SAMPLE_READY = 4,  // object: the sample
    BSOUND_MSG_SAMPLE_STOPPED = 8,
};

// Object and private data are pointer-sized: they carry objects.
typedef void (*bSoundClientCallback)(uint32_t message, uintptr_t object, uintptr_t privateData);

constexpr int BSOUND_MAX_REGIONS = 64;
constexpr int BSOUND_NUM_SAMPLE_SLOTS = 255;
constexpr int BSOUND_NUM_REGION_SLOTS = 32;
constexpr uint32_t BSOUND_PRINTF_OFF = 0xFFFFFFFF;
constexpr int BSOUND_MAX_GROUP_FILE_SIZE = 4096 * static_cast<int>(sizeof(BSOUND_GROUP_DATA));

class bSound {
public:
    bSound();
    ~bSound();
    bSound(const bSound&) = delete;
    bSound& operator=(const bSound&) = delete;

    void Initialize(bSoundClientCallback clientCallback, uintptr_t clientCallbackPrivateData,
                    int maxPatches, int maxRegions, int maxEffects, int numMonoStreams,
                    int numStereoStreams, int streamBufSize);
    // Once a frame, and in every loop that waits for a load.
    void Update();
    int GetStatus() const { return m_nStatus; }
    void SetPath(const char* szPathName);

    // Reads the group file; the client hears message 1 when it has arrived.
    void BeginLoad(char* unused1, char* unused2, const char* szGroupName);
    void LoadGroupAll();
    void PlayGroupEvent(uint32_t nEvent, uint32_t nIntensity, bVector3* pPosition);
    void PlaySampleEvent(uint32_t nEvent, uint32_t nIntensity, bVector3* pPosition);

    // 1 when the bank load started. One region loads at a time; a request
    // while one is pending returns 0 and must be repeated.
    int LoadRegion(const char* regionName, int regionNum);
    void UnloadRegion(const char* regionName);
    bRegion* Region(const char* regionName);

    float GetCategoryVolume(uint32_t nCategory) const;
    void SetCategoryVolume(uint32_t nCategory, float fVolume);

    void Printf(const char* szFormat, ...);
    void DisablePrintf() { m_nChannel = BSOUND_PRINTF_OFF; }
    void notifyClient(uint32_t message, uintptr_t object);
    bMixer* Mixer() { return m_pMixer; }

    // Tests only: unloads every region, drops the groups and returns to the
    // state of a new object (the driver is reset on its own).
    void ResetForTests();

    // A sample that goes away is forgotten by every group.
    void ForgetSampleInGroups(bSample* sample);

    uint8_t m_bLoadExtraInfo;
    bGroup** m_arryGroup;
    uint32_t m_uGroupCount;
    uint32_t m_nGroupBufferSize;
    BSOUND_GROUP_DATA* m_pGroupBuffer;
    char m_szGroupFile[64] = {};  // its file's name, for naming damage in it
    uint32_t m_nChannel;
    bRegion* m_pCommonRegion;
    int32_t m_nStatus;
    float m_fCategoryVolumes[BSOUND_NUM_CATEGORIES];
    bSoundClientCallback _clientCallback;
    uintptr_t _clientCallbackPrivateData;
    char _pendingRegionName[256];
    int32_t _pendingRegionsCount;
    int32_t m_nNumLoadedRegions;
    bRegion* regions[BSOUND_MAX_REGIONS];
    uint8_t m_bLoading;
    char m_szLoadPath[64];
    bMixer* m_pMixer;
    bListener* m_pListener;

private:
    void FinishPendingRegionLoad();
    void FreeGroups();
    static void GroupFileLoaded(bFile* file, intptr_t sound);
};

extern bSound theSound;
extern bSound* bSnd;

// Names the game's reserved region numbers; holds nothing.
class bSlot {
public:
    bSlot(char*, unsigned int) {}
};
