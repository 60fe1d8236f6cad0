/*
 * Turns changes of game state into replay playback by driving one shared list of packet handlers.
 * Once the handlers have entered a replay, the update task begins their frame and has the replay
 * buffer send its packets, and the draw tasks then show what those packets posed. The user replay
 * moves mHandle from the pad, while the automatic replay leaves its position to pARDirector. The
 * state is static, so a second interface would share and overwrite it. Entering a replay saves the
 * animation mirroring and leaving puts it back, so the two have to be paired.
 */
#include "Global/src/replay/ReplayInterface.h"

#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/Game.h"
#include "Global/src/camera/ReplayCameraController.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/replay/ARDirector.h"
#include "Global/src/arenascript/AnimationData.h"
#include "Global/src/replay/ReplayHandlers.h"
#include "Global/src/effects/EffectDirector.h"
#include "Global/src/effects/EffectManager.h"
#include "Global/src/sound/SoundReplayHandler.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMemory.h"
#include "psx2/src/platmain/PlatMain.h"
#include "psx2/src/texture/tTextureManager.h"

tReplayInterface* pReplay = nullptr;
tPropReplayHandler* pPropReplayHandler = nullptr;


tReplayPacketHandler* tReplayInterface::PacketHandlers[MAX_HANDLERS] = {};
int tReplayInterface::nNumPacketHandlers = 0;
cReplayHandle tReplayInterface::mHandle;
bool tReplayInterface::bInReplay = false;
int tReplayInterface::bSavedAnimationMirroring = 1;
tTask* tReplayInterface::pUserReplayUpdateTask = nullptr;
tTask* tReplayInterface::pAutoReplayUpdateTask = nullptr;
tTask* tReplayInterface::pDrawTask = nullptr;
tTask* tReplayInterface::pDrawEffectsTask = nullptr;
tEventHandlerNode* tReplayInterface::pEventHandler = nullptr;
tClock* tReplayInterface::pStartRecordingClock = nullptr;
tClock* tReplayInterface::pStopRecordingClock = nullptr;
float tReplayInterface::fUserReplaySpeedScale = 1.0f;
float tReplayInterface::tkSlowMoPlayBackTimeScale = 0.14f;
float tReplayInterface::fStartTime = 0.0f;
float tReplayInterface::fEndTime = 0.0f;
float tReplayInterface::fAutoReplayTimeScale = 0.5f;

namespace {

// The user replay opens on the live recording and starts this far before its
// newest frame.
constexpr int kUserReplayLockId = 1;
constexpr float kUserReplayLatest = 1000.0f;
constexpr float kUserReplayLead = -5.0f;
// A replay is worth offering once this many frames are kept.
constexpr unsigned int kMinFramesForPlayback = 3;
// The stop clock runs at twice the normal rate, so StopRecording(3.0f) switches recording off
// after 1.5 seconds.
constexpr float kStopClockScale = 2.0f;

// The task carries pReplay in its first parameter, so pReplay must be set before this is called.
// Without a task manager no task is made and the result is null.
tTask* MakeTask(tTaskFunction func, const char* name, int priority, int states)
{
    if (pTaskManager == nullptr)
        return nullptr;
    tTask* task = pTaskManager->CreateTask(func, name, priority, states);
    if (task != nullptr)
        task->lTaskParameter[0] = reinterpret_cast<uintptr_t>(pReplay);
    return task;
}

// Takes the pointer by reference so that it ends up null in either case; without a task manager it
// is only cleared.
void DeleteTask(tTask*& task)
{
    if (task != nullptr && pTaskManager != nullptr)
        pTaskManager->DeleteTask(task);
    task = nullptr;
}

// The handler leaves the list before it is deleted, so no loop over PacketHandlers can reach a
// dead object. The caller's own pointer is cleared too, but other copies of it are not.
template <class T>
void DeleteHandler(T*& handler)
{
    if (handler == nullptr)
        return;
    tReplayInterface::UnlinkHandler(handler);
    delete handler;
    handler = nullptr;
}

bool RequestedInGame()
{
    return pTaskManager != nullptr && pTaskManager->nPendingState == nTS_INGAME;
}

}  // namespace

tReplayInterface::tReplayInterface()
{
    // Must come first: MakeTask reads pReplay to fill in the task parameter.
    pReplay = this;
    // The states are bits in a mask: each update task belongs to one kind of replay, while drawing
    // and effects serve both.
    const int replayStates = nTS_USERREPLAY | nTS_AUTOREPLAY;
    pUserReplayUpdateTask = MakeTask(UserReplayUpdate, " tReplayInterface::Update ", 23, nTS_USERREPLAY);
    pAutoReplayUpdateTask = MakeTask(AutoReplayUpdate, " tReplayInterface::Update ", 23, nTS_AUTOREPLAY);
    pDrawTask = MakeTask(Draw, " tReplayInterface::Draw ", 26, replayStates);
    pDrawEffectsTask = MakeTask(DrawEffects, " tReplayInterface::DrawEffects ", 37, replayStates);
    pEventHandler = pEventManager->AddEventHandler(EventHandler, 2, ED_ALL, 1);
    fAutoReplayTimeScale = 0.5f;
    bInReplay = false;

    // Each links at the head, so the last made is called first.
    tBipedReplayHandler* biped = bNEW(tBipedReplayHandler)();
    pBipedReplayHandler = biped;
    LinkHandler(biped);
    tPuckReplayHandler* puck = bNEW(tPuckReplayHandler)();
    pPuckReplayHandler = puck;
    LinkHandler(puck);
    tNetReplayHandler* net = bNEW(tNetReplayHandler)();
    pNetReplayHandler = net;
    LinkHandler(net);
    // A prop handler that already exists is kept and only linked. The sound handler below is
    // treated the same way.
    if (pPropReplayHandler == nullptr)
        pPropReplayHandler = bNEW(tPropReplayHandler)();
    LinkHandler(pPropReplayHandler);
    // The glass and game-state handlers register their packet types while being constructed, and
    // only when there is a replay buffer, so the buffer has to exist before this interface is
    // made.
    if (cGlassReplayHandler* glass = bNEW(cGlassReplayHandler)()) {
        pGlassReplayHandler = glass;
        LinkHandler(glass);
    }
    if (pSoundReplayHandler == nullptr)
        pSoundReplayHandler = bNEW(cSoundReplayHandler)();
    LinkHandler(pSoundReplayHandler);
    if (cGamestateReplayHandler* state = bNEW(cGamestateReplayHandler)()) {
        pGamestateReplayHandler = state;
        LinkHandler(state);
    }
    pEffectReplayHandler = bNEW(EffectReplayHandler)();
    LinkHandler(pEffectReplayHandler);
    pGlassBreakReplayHandler = bNEW(tGlassBreakReplayHandler)();
    LinkHandler(pGlassBreakReplayHandler);
    AllocateStaduimAnimReplayHandler();

    // A state mask of -1 has every bit set, so these clocks are not tied to one game state. They
    // are made with no time to run and wait for StartRecording or StopRecording to arm them.
    pStartRecordingClock = bNEW(tClock)(0.0f, 0.0f, 1.0f, -1, MyStartRecording, false);
    pStopRecordingClock = bNEW(tClock)(0.0f, 0.0f, 1.0f, -1, MyStopRecording, false);
}

tReplayInterface::~tReplayInterface()
{
    DeleteTask(pUserReplayUpdateTask);
    DeleteTask(pAutoReplayUpdateTask);
    DeleteTask(pDrawTask);
    DeleteTask(pDrawEffectsTask);
    if (pEventHandler != nullptr && pEventManager != nullptr)
        pEventManager->RemoveEventHandler(pEventHandler);
    pEventHandler = nullptr;
    tBipedReplayHandler* biped = static_cast<tBipedReplayHandler*>(pBipedReplayHandler);
    tPuckReplayHandler* puck = static_cast<tPuckReplayHandler*>(pPuckReplayHandler);
    tNetReplayHandler* net = static_cast<tNetReplayHandler*>(pNetReplayHandler);
    DeleteHandler(biped);
    DeleteHandler(puck);
    DeleteHandler(net);
    // DeleteHandler cleared only the three typed local copies, so the shared pointers are cleared
    // here by hand.
    pBipedReplayHandler = pPuckReplayHandler = pNetReplayHandler = nullptr;
    DeleteHandler(pPropReplayHandler);
    DeleteHandler(pGlassReplayHandler);
    DeleteHandler(pSoundReplayHandler);
    DeleteHandler(pGamestateReplayHandler);
    DeleteHandler(pEffectReplayHandler);
    DeleteHandler(pGlassBreakReplayHandler);
    DeleteStaduimAnimReplayHandler();
    nNumPacketHandlers = 0;
    if (pStartRecordingClock != nullptr)
        delete pStartRecordingClock;
    if (pStopRecordingClock != nullptr)
        delete pStopRecordingClock;
    pStartRecordingClock = pStopRecordingClock = nullptr;
    // A newer interface may have put itself in pReplay since, and its pointer must survive this
    // one's end.
    if (pReplay == this)
        pReplay = nullptr;
}

void tReplayInterface::LinkHandler(tReplayPacketHandler* handler)
{
    if (handler == nullptr || nNumPacketHandlers >= MAX_HANDLERS)
        return;
    // Moves entries up from the end so that none is overwritten before it is copied. Linking
    // biped, puck and net in turn gives net, puck, biped. The check above keeps the highest index
    // written at MAX_HANDLERS - 1.
    for (int i = nNumPacketHandlers; i > 0; --i)
        PacketHandlers[i] = PacketHandlers[i - 1];
    PacketHandlers[0] = handler;
    ++nNumPacketHandlers;
}

void tReplayInterface::UnlinkHandler(tReplayPacketHandler* handler)
{
    // Closes the gaps in place and keeps the order of the rest: removing B from A, B, C leaves A,
    // C and a null in the freed slot. A handler that is not in the list changes nothing.
    int kept = 0;
    for (int i = 0; i < nNumPacketHandlers; ++i)
        if (PacketHandlers[i] != handler)
            PacketHandlers[kept++] = PacketHandlers[i];
    for (int i = kept; i < nNumPacketHandlers; ++i)
        PacketHandlers[i] = nullptr;
    nNumPacketHandlers = kept;
}

void tReplayInterface::StartRecording(float delay)
{
    if (pStartRecordingClock == nullptr)
        return;
    // Calling again before the delay is over starts the wait afresh. The stop clock is left alone,
    // so a stop that is already pending still takes effect.
    pStartRecordingClock->Reset(0.0f, delay, 1.0f);
    pStartRecordingClock->Start();
}

void tReplayInterface::StopRecording(float delay)
{
    if (pStopRecordingClock == nullptr)
        return;
    pStopRecordingClock->Reset(0.0f, delay, kStopClockScale);
    pStopRecordingClock->Start();
}

void tReplayInterface::MyStartRecording(unsigned long, unsigned long)
{
    if (pNewReplayBuffer != nullptr)
        pNewReplayBuffer->mbRecording = 1;
}

void tReplayInterface::MyStopRecording(unsigned long, unsigned long)
{
    if (pNewReplayBuffer != nullptr)
        pNewReplayBuffer->mbRecording = 0;
}

bool tReplayInterface::IsPlaybackPossible()
{
    if (pNewReplayBuffer == nullptr || pNewReplayBuffer->mnFramenum < kMinFramesForPlayback)
        return false;
    if (tGame::ePlaySubState == PSS_FIGHT)
        return false;
    if (pFightManager != nullptr && pFightManager->IsFightInProgress())
        return false;
    const tGameClock* clock = tGame::pGameClock;
    // Before any play the counter still equals the full period length, so equality means there is
    // nothing of this period to show. A missing clock also counts as no.
    return clock != nullptr && clock->counter != clock->m_fPeriodLen;
}

void tReplayInterface::GetCameraTargets(bList* targets)
{
    for (int i = 0; i < nNumPacketHandlers; ++i)
        PacketHandlers[i]->GetCameraTarget(targets);
}

void tReplayInterface::StartAutoreplay()
{
    for (int i = 0; i < nNumPacketHandlers; ++i)
        PacketHandlers[i]->EnterReplay();
    // Saved before it is overwritten. Entering twice without leaving would save the forced 1 in
    // place of the live value. During a fight the current mirroring is kept, so the replay shows
    // the fighters as they were.
    bSavedAnimationMirroring = bAnimationMirroring;
    if (tGame::ePlaySubState != PSS_FIGHT)
        bAnimationMirroring = 1;
    bInReplay = true;
}

void tReplayInterface::ResumeAutoreplay()
{
    // Does nothing while a replay is already running, which keeps the saved mirroring from being
    // overwritten.
    if (pReplay != nullptr && !bInReplay)
        pReplay->StartAutoreplay();
}

void tReplayInterface::LeaveReplay()
{
    bInReplay = false;
    for (int i = 0; i < nNumPacketHandlers; ++i)
        PacketHandlers[i]->ExitReplay();
    bAnimationMirroring = bSavedAnimationMirroring;
}

void tReplayInterface::ExitReplay()
{
    if (bInReplay)
        LeaveReplay();
}

void tReplayInterface::EnterUserReplay()
{
    // The handlers enter first because the update at the end of this method already sends them
    // packets.
    for (int i = 0; i < nNumPacketHandlers; ++i)
        PacketHandlers[i]->EnterReplay();
    bSavedAnimationMirroring = bAnimationMirroring;
    if (tGame::ePlaySubState != PSS_FIGHT)
        bAnimationMirroring = 1;
    mHandle.OpenLocked(pNewReplayBuffer, kUserReplayLockId);
    // The order of the two seeks matters: the second is relative and steps back 5 from wherever
    // the absolute one landed.
    mHandle.Seek(eRS_SeekAbs, kUserReplayLatest, true);
    mHandle.Seek(eRS_SeekCur, kUserReplayLead, false);
    // The first frame is posed at once, before the replay's tasks first run.
    UserReplayUpdate(nullptr, 0.0f, 0.0f);
    bInReplay = true;
}

int tReplayInterface::EventHandler(tEvent* event)
{
    switch (event->m_type) {
    case ET_LEAVE_ARENA:
        if (pNewReplayBuffer != nullptr)
            pNewReplayBuffer->ResetRecordingState();
        // A fight turns the mirroring of left-handers off; the next match
        // must not inherit that.
        bAnimationMirroring = 1;
        break;
    case ET_NEW_STATE:
        // SubType is the state being entered and SubType2 the one being left. Pausing an automatic
        // replay reaches the last branch and leaves it, which clears bInReplay; coming back then
        // passes the check in ResumeAutoreplay. The resume test must stay ahead of the director's
        // start, or every return from the pause would begin the script again.
        if (event->SubType == nTS_USERREPLAY)
            EnterUserReplay();
        else if (event->SubType == nTS_AUTOREPLAY && event->SubType2 == nTS_USERPAUSE)
            // Back from the pause the replay goes on where it stopped.
            ResumeAutoreplay();
        else if (event->SubType == nTS_AUTOREPLAY && pARDirector != nullptr)
            pARDirector->Start();
        else if (event->SubType != nTS_AUTOREPLAY && bInReplay)
            LeaveReplay();
        break;
    case ET_HELMET_KNOCKED_OFF:
        // A helmet flying off must be seen in the replay even between the
        // prop handler's usual packets.
        if (pPropReplayHandler != nullptr)
            pPropReplayHandler->nForceStorePacket = 2;
        break;
    default:
        break;
    }
    return 0;
}

void tReplayInterface::UserReplayUpdate(tTask*, float time, float dt)
{
    // With no pad or no held action the speed stays 0 and the picture stands still.
    float speed = 0.0f;
    tGlobalPad* pad = nullptr;
    const int index = tReplayCameraController::nReplayPadIndex;
    if (pPadManager != nullptr && index >= 0 && index < tGlobalPadManager::NUM_PADS)
        pad = pPadManager->m_aPads[index];
    // Each held action overrides the one before: forward wins over backward.
    if (pad != nullptr) {
        // With a speed scale of 0.5 the slow actions give 0.14 * 0.5 = 0.07 of normal speed.
        // Holding full backward and slow forward together ends at +0.07, since the later test
        // wins.
        if (pad->IsPressed(PAD_REPLAY_BACKWARD, 1))
            speed = -1.0f;
        if (pad->IsPressed(PAD_REPLAY_BACKWARD_SLOW, 1))
            speed = -tkSlowMoPlayBackTimeScale * fUserReplaySpeedScale;
        if (pad->IsPressed(PAD_REPLAY_FORWARD, 1))
            speed = 1.0f;
        if (pad->IsPressed(PAD_REPLAY_FORWARD_SLOW, 1))
            speed = tkSlowMoPlayBackTimeScale * fUserReplaySpeedScale;
    }
    mHandle.SetPlaySpeed(speed);
    // The handle moves first so that the packets sent below belong to the new position. Handlers
    // begin their frame before any packet arrives, because HandlePacket marks what is used in that
    // frame.
    mHandle.Update(time, dt, false);
    for (int i = 0; i < nNumPacketHandlers; ++i)
        PacketHandlers[i]->BeginFrame();
    if (pNewReplayBuffer != nullptr)
        pNewReplayBuffer->SendThePackets();
}

void tReplayInterface::AutoReplayUpdate(tTask*, float, float)
{
    // Runs even when no packets follow, so that nothing stays marked from the frame before.
    for (int i = 0; i < nNumPacketHandlers; ++i)
        PacketHandlers[i]->BeginFrame();
    // The automatic replay's director opens its own handle and runs its
    // script; until it has one there is nothing to hand out.
    if (pNewReplayBuffer != nullptr && pNewReplayBuffer->mnOpenHandle && pARDirector != nullptr &&
        pARDirector->mpScript != nullptr)
        pNewReplayBuffer->SendThePackets();
}

void tReplayInterface::Draw(tTask*, float, float)
{
    // Once live play has been requested, no further replay frame is drawn, even though this task
    // may still run before the switch.
    if (RequestedInGame())
        return;
    AnimatorRenderStart();
    for (int i = 0; i < nNumPacketHandlers; ++i)
        PacketHandlers[i]->Draw();
    AnimatorRenderEnd();
}

void tReplayInterface::DrawEffects(tTask*, float, float)
{
    if (RequestedInGame())
        return;
    // The shadow texture is uploaded ahead of the loop so that it is ready when the handlers draw
    // their effects.
    if (pTextureManager != nullptr && pPuckShadowTexture != nullptr)
        pTextureManager->CachedUploadTexture(pPuckShadowTexture, true);
    for (int i = 0; i < nNumPacketHandlers; ++i)
        PacketHandlers[i]->DrawEffects();
}
