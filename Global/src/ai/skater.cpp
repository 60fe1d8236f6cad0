#include "Global/src/ai/skater.h"

#include "Global/src/ai/control.h"
#include "Global/src/ai/Game.h"
#include "Global/src/clock/Clock.h"

tSkater::tSkater(int side, int rosterIndex, int index) : tPlayer(SKATER, side, rosterIndex, index)
{
    m_ePosition = pNoPosition;
}

tSkater::~tSkater() = default;

void tSkater::PreThink()
{
    tPlayer::PreThink();
    bStopping = 0;
    // A human's recent actions fade whether or not he is on the ice.
    if (m_pController != nullptr)
        m_pController->UpdateActionMemory(gfElapsedTime);
    // The reactive decisions are asked on a tick, not every frame: a man
    // takes a moment to see a thing coming.
    m_bCheckReactions = m_pReactionClock->eStatus != CLOCK_ON;
    if (m_bCheckReactions) {
        RestartClock(m_pReactionClock, gfReactionTime);
    }
}
