// The replays the user has locked against being overwritten.
#pragma once

class cLockedReplayManager {
public:
    static constexpr int NUM_SLOTS = 7;

    // Every slot empty, slot n owning lock bit 2 << n.
    void Init();

    unsigned int m_aLockBits[NUM_SLOTS] = {};
    int m_abUsed[NUM_SLOTS] = {};
};

extern cLockedReplayManager* pReplayLocker;
