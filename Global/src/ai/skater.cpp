#include "Global/src/ai/skater.h"

#include "Global/src/ai/control.h"
#include "Global/src/ai/Game.h"

tSkater::tSkater(int side, int rosterIndex, int index) : tPlayer(SKATER, side, rosterIndex, index)
{
    m_ePosition = pNoPosition;
}

tSkater::~tSkater() = default;

void tSkater::PreThink()
{
    tPlayer::PreThink();
    // A human's recent actions fade whether or not he is on the ice.
    if (m_pController != nullptr)
        m_pController->UpdateActionMemory(gfElapsedTime);
    m_bCheckReactions = true;
}
