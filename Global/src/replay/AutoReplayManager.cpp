#include "Global/src/replay/AutoReplayManager.h"

cAutoReplayManager* pAutoReplayManager = nullptr;

cAutoReplayManager::cAutoReplayManager()
{
    pAutoReplayManager = this;
}

cAutoReplayManager::~cAutoReplayManager()
{
    if (pAutoReplayManager == this)
        pAutoReplayManager = nullptr;
}
