/*
 * Takes the screen into and out of a user's replay, driven from two sides. EventHandler receives
 * bus events and starts the replay when its state arrives, or ends it when the online connection
 * is lost or out of step; NotificationMessage answers the pad's quit and help messages.
 * StartReplay and LeaveReplay are a pair: the first saves the cameraman mode and hides the match
 * display, the second restores both. The help flag is static, so instances share it and each
 * constructor resets it.
 */
#include "Global/src/fe/overlays/PKReplay.h"

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/camera/ReplayCameraController.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/overlays/PKPauseMenuNew.h"
#include "Global/src/fe/overlays/PKStatsSupport.h"
#include "Global/src/replay/ARDirector.h"
#include "Global/src/taskman/TaskMan.h"

int cPKReplay::mReplayHelpOpen = 0;

namespace {

bool ReplayPending()
{
    return pTaskManager != nullptr && pTaskManager->nPendingState == nTS_USERREPLAY;
}

}  // namespace

cPKReplay::cPKReplay(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), mReplayHelp(UnsafeFindObject(packageName, "HELP GROUP")),
      mEventHandler(nullptr), mWasCameraMan(0), mEventOwner(nullptr)
{
    mReplayHelpOpen = 0;
    if (pEventManager != nullptr) {
        mEventOwner = pEventManager;
        mEventHandler = pEventManager->AddEventHandler(EventHandler, this, 2, ED_ALL, 0);
    }
}

cPKReplay::~cPKReplay()
{
    // The node goes back only to the bus that issued it; if the manager has gone or been replaced
    // meanwhile, the removal is skipped.
    if (mEventHandler != nullptr && pEventManager != nullptr && pEventManager == mEventOwner)
        pEventManager->RemoveEventHandler(mEventHandler);
}

int cPKReplay::EventHandler(void* object, tEvent* event)
{
    auto* screen = static_cast<cPKReplay*>(object);
    if (screen == nullptr || event == nullptr)
        return 0;
    switch (event->m_type) {
    case ET_ONLINE_CONNECTION_LOST:
    case ET_ONLINE_DESYNC:
        if (ReplayPending())
            screen->LeaveReplay();
        break;
    case ET_CONTROLLER_STATUS_CHANGED:
        if (ReplayPending() && !cPKPauseMenuNew::AllActiveControllersConnected(true))
            screen->PressStart();
        break;
    case ET_NEW_STATE:
        if (event->SubType == nTS_USERREPLAY)
            screen->StartReplay();
        break;
    default:
        break;
    }
    return 0;
}

void cPKReplay::StartReplay()
{
    if (pARDirector != nullptr) {
        mWasCameraMan = pARDirector->mbIsBeCameraman;
        pARDirector->mbIsBeCameraman = 0;
    }
    EnableInputs(false);
    // The help counts as open from the start, so the first TOGGLE plays "LEAVE" and the second
    // "APPEAR".
    mReplayHelpOpen = 1;
    statsui::Queue("HUD HIDE");
}

void cPKReplay::LeaveReplay()
{
    if (mReplayHelpOpen) {
        mReplayHelpOpen = 0;
        statsui::PlayScript(mReplayHelp, "LEAVE");
    }
    DisableInputs(false);
    if (pTaskManager != nullptr)
        pTaskManager->NewState(nTS_USERPAUSE, 0xFFFF, 0);
    statsui::Queue("HUD SHOW");
    if (pARDirector != nullptr)
        pARDirector->mbIsBeCameraman = mWasCameraMan;
}

void cPKReplay::PressStart()
{
    FEngine* engine = statsui::Engine();
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    FEPackage* own = pk != nullptr ? pk->FindFEPackage(GetName()) : nullptr;
    // All bits of the pad mask are set, so the message counts as coming from whichever pad the
    // replay uses.
    if (engine != nullptr && own != nullptr)
        engine->QueueMessage(FEHashUpper("Pad_Start"), nullptr, own, FEMsgTarget(FE_MsgPackage), 0xFFFFFFFFu);
}

void cPKReplay::NotificationMessage(unsigned Message, FEObject*, unsigned Param1, FEPackage*)
{
    const int pad = tReplayCameraController::nReplayPadIndex;
    // Param1 is a mask with one bit per pad: pad index 2 tests the bit of value 4. The range check
    // comes first because a shift by a negative count, or by 32 or more, is undefined. In an
    // online area a message from another pad passes too.
    const bool fromReplayPad = pad >= 0 && pad < 32 && (Param1 & (1u << pad)) != 0;
    if (!fromReplayPad && !FEInOnlineArea())
        return;
    const int state = pTaskManager != nullptr ? pTaskManager->GetState() : nTS_FRONTEND;
    if (Message == FEHashUpper("Quit Replay")) {
        if (state == nTS_USERREPLAY)
            LeaveReplay();
    } else if (Message == FEHashUpper("TOGGLE")) {
        if (mReplayHelp == nullptr)
            return;
        // Opening the help requires the replay state, while an open panel can be closed in any
        // state.
        if (!mReplayHelpOpen && state == nTS_USERREPLAY) {
            mReplayHelpOpen = 1;
            statsui::PlayScript(mReplayHelp, "APPEAR");
        } else if (mReplayHelpOpen) {
            mReplayHelpOpen = 0;
            statsui::PlayScript(mReplayHelp, "LEAVE");
        }
    }
}
