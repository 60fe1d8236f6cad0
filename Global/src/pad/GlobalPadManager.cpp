/*
 * Creates eight pads, updates them and decides when a demo ends. Update forwards to UpdatePads,
 * which first refreshes the pads, then looks for a reason to leave the demo, and last restarts the
 * inactivity clock when a connected pad shows activity. The search for a reason runs only after
 * EnableDemoExit, until DisableDemoExit or the first exit. A timeout of zero in DemoParams stops
 * the matching clock instead of starting it.
 */
#include "Global/src/pad/GlobalPadManager.h"

#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/pad/GlobalPad.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/src/demo/PSX2DemoParameters.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "psx2/src/pad/PlatPad.h"

tGlobalPadManager* pPadManager = nullptr;

namespace {

// A stick this far from its centre is a player's hand, not drift.
constexpr int kStickActivity = 101;
constexpr int kStickCentre = 128;

// True from 229 upward and from 27 downward, as 128 + 101 = 229 and 128 - 101 = 27.
bool StickMoved(int value)
{
    int d = value - kStickCentre;
    return d >= kStickActivity || d <= -kStickActivity;
}

} // namespace

tGlobalPadManager::tGlobalPadManager()
{
    for (int i = 0; i < NUM_PADS; ++i)
        m_aPads[i] = new tPlatPad(i);
    pPadManager = this;
    m_bCanExitDemo = 0;
    m_bUseRemapping = 1;
    m_pInputCheckClock = new tClock(0.0f, 0.0f, 1.0f, -1, nullptr, true);
    m_pDemoTimeoutClock = new tClock(0.0f, 0.0f, 1.0f, -1, nullptr, true);
    if (DemoParams.mGameplayTimeout != 0) {
        RestartClock(m_pDemoTimeoutClock, static_cast<float>(DemoParams.mGameplayTimeout));
    } else {
        m_pDemoTimeoutClock->Stop();
    }
}

tGlobalPadManager::~tGlobalPadManager()
{
    // Deletes whatever the slots hold at this moment, so a pad put in place of a console pad
    // belongs to the manager from then on.
    for (int i = 0; i < NUM_PADS; ++i) {
        delete m_aPads[i];
        m_aPads[i] = nullptr;
    }
    delete m_pInputCheckClock;
    delete m_pDemoTimeoutClock;
    m_pInputCheckClock = nullptr;
    m_pDemoTimeoutClock = nullptr;
    // A manager created later has already replaced the pointer and must not be unhooked.
    if (pPadManager == this)
        pPadManager = nullptr;
}

void tGlobalPadManager::RestartInputCheckClock()
{
    if (DemoParams.mInactiveTimeout != 0) {
        RestartClock(m_pInputCheckClock, static_cast<float>(DemoParams.mInactiveTimeout));
    } else {
        m_pInputCheckClock->Stop();
    }
}

void tGlobalPadManager::EnableDemoExit()
{
    m_bCanExitDemo = 1;
    RestartInputCheckClock();
}

void tGlobalPadManager::DisableDemoExit()
{
    m_bCanExitDemo = 0;
    m_pInputCheckClock->Stop();
}

void tGlobalPadManager::initPadData()
{
    cDBGame* game = cDBGame::mDBGameInstance;
    if (!game || !game->mGameData)
        return;
    for (int i = 0; i < NUM_PADS; ++i) {
        int side = game->mGameData->padSides[i];
        m_aPads[i]->m_nWhichTeam = (side == 0 || side == 1) ? side : -1;
        m_aPads[i]->m_Locked = game->mGameData->padLocked[i];
    }
}

int tGlobalPadManager::RemapPadIndex(int n)
{
    // Offline, and online in role 1, numbers stay as they are. Otherwise pad 2 becomes 6 and pad 6
    // becomes 2, so applying the swap twice gives n back.
    if (!cNetPadManager::m_bConnected || cSession::m_role == 1)
        return n;
    if (n >= 0 && n < 4)
        return n + 4;
    if (n >= 4 && n < 8)
        return n - 4;
    return n;
}

void tGlobalPadManager::Update(tTask*, float, float)
{
    if (pPadManager)
        pPadManager->UpdatePads();
}

void tGlobalPadManager::UpdatePads()
{
    for (int i = 0; i < NUM_PADS; ++i)
        m_aPads[i]->Update();

    if (m_bCanExitDemo) {
        DemoEndReason reason = DEMO_END_NONE;
        // The clocks are read before this frame's activity is looked at below, so a press in the
        // frame the time runs out comes too late.
        if (m_pInputCheckClock->eStatus == CLOCK_DONE) {
            reason = DEMO_INACTIVITY_TIMEOUT;
        } else if (m_pDemoTimeoutClock->eStatus == CLOCK_DONE) {
            reason = DEMO_GAMEPLAY_TIMEOUT;
        } else {
            for (int i = 0; i < NUM_PADS; ++i) {
                tGlobalPad* pad = m_aPads[i];
                if (pad->IsConnected() && pad->JustPressed(PAD_FE_REBOOT_BACK, 1)) {
                    reason = DEMO_QUIT;
                    break;
                }
            }
        }
        if (reason != DEMO_END_NONE) {
            if (pEventManager) {
                tEvent* event = pEventManager->MakeEvent(ET_EXIT_DEMO);
                event->SubType = reason;
            }
            DemoParams.mEndReason = reason;
            // Limits each enabling to one exit event; a clock that stays done would otherwise send
            // one on every update.
            m_bCanExitDemo = 0;
        }
    }

    for (int i = 0; i < NUM_PADS; ++i) {
        tGlobalPad* pad = m_aPads[i];
        // The base pad's sticks read 0, which StickMoved would take as a push of -128, so
        // disconnected pads must be skipped.
        if (!pad->IsConnected())
            continue;
        if (pad->AnyButtonPressed(1) || StickMoved(pad->Analog1x()) || StickMoved(pad->Analog1y()) ||
            StickMoved(pad->Analog2x()) || StickMoved(pad->Analog2y())) {
            RestartInputCheckClock();
            break;
        }
    }
}
