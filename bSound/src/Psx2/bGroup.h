// One record of the group file: when its event fires, the group picks one
// of the samples whose records name it and plays it.
#pragma once

#include <cstdint>

#include "bSound/src/Psx2/bSoundData.h"

class bSample;
struct bVector3;

class bGroup {
public:
    bGroup(const BSOUND_GROUP_DATA* groupData, uint32_t indexPos);

    void Play(uint32_t nIntensity, bVector3* pPosition);
    // The member this group would play for that intensity (and remembers
    // as played), or null; Play plays it.
    bSample* PickSample(uint32_t nIntensity);
    // A sample that goes away must not be compared with later.
    void RemoveSampleFromLastTrigger(bSample* sample);

    char m_szName[64];
    uint32_t m_nID;
    const BSOUND_GROUP_DATA* m_pGroupData;
    bSample* m_pSample;  // played last; null for none

    // Shared by every group: the rotating pick's position.
    static uint8_t nRandSamp;

private:
    bool Admits(uint32_t nIntensity) const;
    bSample* PickRotating();
    bSample* PickInOrder(bool regionsBackwards);
};
