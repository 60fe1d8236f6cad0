// The arena crowd heard: loops that follow five emotions, cheers and groans,
// and the crowd's streams from its cartridge.
#pragma once

class bSlot;
class tEvent;

// tCategoryType: the library's volume categories.
#include "bSound/src/Psx2/bSoundData.h"

class tCrowdSound {
public:
    tCrowdSound();
    ~tCrowdSound();
    tCrowdSound(const tCrowdSound&) = delete;
    tCrowdSound& operator=(const tCrowdSound&) = delete;

    void InitializeTKBCrowd(const char* cartridge, const char* region, bSlot* slot);
    void InitializePondCrowd(const char* cartridge, const char* region, bSlot* slot, bSlot* altSlot);
    void InitializeParkCrowd(const char* cartridge, const char* region, bSlot* slot, bSlot* altSlot);
    void InitializeRollerCrowd(const char* cartridge, const char* region, bSlot* slot, bSlot* altSlot);

    void Update(float dt);
    void ResetFrequencyTimers();
    void Pause(bool pause);
    void Stop();
    void Close();
    void SetOn(bool on);
    void SetCrowdVolume(float volume);
    void SetCrowdCategory(tCategoryType category);

    static int EventHandler(tEvent* event);

    // The crowd that exists, null when none.
    static tCrowdSound* m_pCrowdInstance;
    static bool m_bCrowdOn;
};
