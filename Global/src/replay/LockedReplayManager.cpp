#include "Global/src/replay/LockedReplayManager.h"

cLockedReplayManager* pReplayLocker = nullptr;

void cLockedReplayManager::Init()
{
    for (int n = 0; n < NUM_SLOTS; ++n) {
        m_aLockBits[n] = 2u << n;
        m_abUsed[n] = 0;
    }
}
