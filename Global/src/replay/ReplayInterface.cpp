#include "Global/src/replay/ReplayInterface.h"

#include "Global/src/animation/Animator.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/sound/SoundReplayHandler.h"
#include "bWare/inc/bMemory.h"

tReplayInterface* pReplay = nullptr;
tPropReplayHandler* pPropReplayHandler = nullptr;

tReplayInterface::tReplayInterface()
{
    pReplay = this;
    if (pPropReplayHandler == nullptr)
        pPropReplayHandler = bNEW(tPropReplayHandler)();
    if (pSoundReplayHandler == nullptr)
        pSoundReplayHandler = bNEW(cSoundReplayHandler)();
    m_pEventHandler = pEventManager->AddEventHandler(EventHandler, 2, ED_ALL, 1);
}

int tReplayInterface::EventHandler(tEvent* event)
{
    // A helmet flying off must be seen in the replay even between the
    // prop handler's usual packets.
    if (event->m_type == ET_HELMET_KNOCKED_OFF && pPropReplayHandler != nullptr)
        pPropReplayHandler->nForceStorePacket = 2;
    // A fight turns the mirroring of left-handers off; the next match must
    // not inherit that.
    if (event->m_type == ET_LEAVE_ARENA)
        bAnimationMirroring = 1;
    return 0;
}

void tReplayInterface::ExitReplay()
{
    m_bInReplay = 0;
}
