#include "Global/src/nis/NisScripter.h"

#include <cstdint>
#include <initializer_list>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "Global/src/gRender/ScreenEffects.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/nis/AnimaticLoader.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/replay/ARDirector.h"
#include "Global/src/replay/HighlightManager.h"
#include "Global/src/replay/ReplayBuffer.h"
#include "Global/src/replay/ReplayInterface.h"
#include "Global/src/sound/SFXManager.h"
#include "Global/src/sound/BroadcastSpeech.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bStrings.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

tNisScripter* pScripter = nullptr;
bool bypassWasPressed = false;
bool gbDebugHighlights = false;
const char* const gIntroCameras[] = {"introcam01"};
const int gNumIntroCameras = 1;

namespace {

constexpr int SCRIPTER_STATES = nTS_INGAME | nTS_AUTOREPLAY;
// Every wait is given up after this long, so that a report that never comes
// cannot hold a stoppage for ever.
constexpr float WAIT_TIMEOUT = 90.0f;
constexpr float FIGHT_WAIT = 3.0f;
constexpr float HUNDREDTHS = 100.0f;

// The conditions both consoles of an online match see end, each in its own
// time: loads, animatics, replays, music, the video board and commentary.
// The pad exchange carries them in one byte.
constexpr unsigned SHARED_CONDITIONS = WAIT_ANIMATIC_LOADING | WAIT_ANIMATIC_PLAYING | WAIT_AUTO_REPLAY |
                                       WAIT_INTRO_MUSIC | WAIT_JUMBOTRON_LOADING | WAIT_COMMENTARY;
static_assert(SHARED_CONDITIONS <= 0xFF, "the pad exchange sends the shared conditions in a byte");

int GameType()
{
    return pTheGame != nullptr ? pTheGame->GetGameType() : -1;
}

bool ClockDone(const tClock* clock)
{
    return clock->eStatus == CLOCK_DONE;
}

// Without a broadcast announcer the commentary has nothing to say.
bool AnnouncerHasSomethingToSay()
{
    return g_pBroadcastAnnouncer != nullptr && g_pBroadcastAnnouncer->HasSomethingToSay != 0;
}

bool AnnouncerIsPlaying()
{
    return g_pBroadcastAnnouncer != nullptr && g_pBroadcastAnnouncer->IsPlaying();
}

// The director plays an automatic replay only from a script that the
// highlights built for it; it is handed none, so no replay starts.
bool DirectorHasScript()
{
    return pARDirector != nullptr && pARDirector->mpScript != nullptr;
}

void RequestTaskState(int state)
{
    if (pTaskManager != nullptr)
        pTaskManager->NewState(state, 0xFFFF, 0);
}

// Queues a reel; the number of highlights queued.
int QueueHighlights(int mask)
{
    return pHighlightManager != nullptr ? pHighlightManager->QueueHighlights(mask) : 0;
}

void RemoveHighlights()
{
    if (pHighlightManager != nullptr)
        pHighlightManager->RemoveHighlights();
}

// Online, an animatic that has played out holds its cast until both consoles
// have seen it end, and is finished here.
void FinishHeldAnimatic()
{
    AnimaticLoader::DoFinishCurrent();
}

// Selects the camera; true when it is an animated camera, which the camera
// manager reports when it ends. Other cameras run until replaced, and
// without a manager nothing runs at all.
bool SelectCamera(eCameraControllerType type, int a)
{
    if (pCameraManager == nullptr)
        return false;
    pCameraManager->SelectController(type, a, -1);
    return type == eCT_MAX || type == eCT_MAX_RANDOM || type == eCT_MAX_SPLIT;
}

}  // namespace

tNisScripter::tNisScripter()
{
    pScripter = this;
    waitClock = new tClock(0.0f, 0.0f, 1.0f, SCRIPTER_STATES, nullptr, false);
    timeoutClock = new tClock(0.0f, 0.0f, 1.0f, SCRIPTER_STATES, nullptr, false);
    if (pTaskManager != nullptr) {
        m_pTaskOwner = pTaskManager;
        UpdateTask = pTaskManager->CreateTask(Update, "nis scripter update.", 8, SCRIPTER_STATES);
        UpdateTask->lTaskParameter[0] = reinterpret_cast<uint64_t>(this);
    }
    if (pEventManager != nullptr)
        pEventHandler = pEventManager->AddEventHandler(EventHandler, this, 10, ED_NIS, 1);
    pDBGame = cDBGame::mDBGameInstance;
    pGameData = pDBGame != nullptr ? pDBGame->GetGameData() : nullptr;
}

tNisScripter::~tNisScripter()
{
    if (pEventHandler != nullptr && pEventManager != nullptr)
        pEventManager->RemoveEventHandler(pEventHandler);
    // A task manager that went first took the task with it.
    if (UpdateTask != nullptr && pTaskManager != nullptr && pTaskManager == m_pTaskOwner)
        pTaskManager->DeleteTask(UpdateTask);
    delete waitClock;
    delete timeoutClock;
    ReleaseKeptEvents();
    if (pScripter == this)
        pScripter = nullptr;
}

void tNisScripter::Update(tTask* task, float, float)
{
    reinterpret_cast<tNisScripter*>(task->lTaskParameter[0])->ParseScript();
}

int tNisScripter::EventHandler(void* object, tEvent* event)
{
    tNisScripter* s = static_cast<tNisScripter*>(object);
    const bool idle = s->state == SS_NO_SCRIPT || s->state == SS_DONE;
    switch (event->m_type) {
    case ET_FIGHT_PUNCH:
    case ET_FIGHT_WINNER:
    case ET_PERIOD_START:
    case ET_WHISTLE_BLOWN:
        if (idle)
            s->SelectScript(event);
        break;
    case ET_GAME_INTRO:
        if (idle && GameType() == GT_NORMAL)
            s->SelectScript(event);
        break;
    case ET_SHOOTOUT_START:
        // Comes right after the period's start, whose script it replaces.
        if (idle || s->script == startPeriodScript)
            s->SelectScript(event);
        break;
    case ET_GOAL:
        s->Keep(s->pGoalEvent, event);
        break;
    case ET_PENALTY:
        s->Keep(s->pPenaltyEvent, event);
        break;
    case ET_ANIMATIC_LOAD_FINISHED:
    case ET_FIGHT_LOAD_FINISHED:
        s->Clear(WAIT_ANIMATIC_LOADING);
        break;
    case ET_AUTO_REPLAY_END:
        s->Clear(WAIT_AUTO_REPLAY);
        break;
    case ET_AUTO_REPLAY_START_USER_CONTROL:
        s->Clear(WAIT_AUTO_REPLAY);
        s->bReplayHighlightLoopEnabled = true;
        break;
    case ET_AUTO_REPLAY_END_USER_CONTROL:
        s->Clear(WAIT_AUTO_REPLAY);
        s->bReplayHighlightLoopEnabled = false;
        break;
    case ET_INTRO_MUSIC_BEGUN:
        s->Clear(WAIT_INTRO_MUSIC);
        break;
    case ET_JUMBOTRON_ANIM_LOADED:
        s->Clear(WAIT_JUMBOTRON_LOADING);
        break;
    case ET_CAMERA_DONE:
        s->Clear(WAIT_CAMERA);
        break;
    case ET_ANIM_END_FIGHT:
        s->Clear(WAIT_FIGHT | WAIT_TIMER);
        tGame::SetPlaySubState(PSS_NIS);
        break;
    case ET_REFEREE_LOAD_COMPLETE:
        s->Clear(WAIT_REFEREE_LOADED);
        break;
    case ET_ANIMS_SWAPPED:
        s->Clear(WAIT_ANIMS_SWAPPED);
        break;
    case ET_END_FACEOFF_LINECHANGES:
        s->Clear(WAIT_LINECHANGES);
        break;
    default:
        break;
    }
    return 0;
}

void tNisScripter::SelectScript(tEvent* event)
{
    const Instruction* chosen = nullptr;
    switch (event->m_type) {
    case ET_FIGHT_PUNCH:
        chosen = fightPunchScript;
        break;
    case ET_FIGHT_WINNER:
        if (GameType() == GT_NORMAL) {
            const bool penalties = pDBGame != nullptr && pDBGame->GetGameSettings() != nullptr &&
                                   pDBGame->GetGameSettings()->penalties != 0 &&
                                   pDBGame->GetAdvancedSettings()->losingFightsPenalty != 0;
            chosen = penalties ? endFightScript : endFightNoPenaltiesScript;
        }
        break;
    case ET_PERIOD_START:
        chosen = startPeriodScript;
        break;
    case ET_GAME_INTRO:
        if (GameType() == GT_NORMAL)
            chosen = introScript;
        break;
    case ET_SHOOTOUT_START:
        chosen = shootoutScript;
        break;
    case ET_WHISTLE_BLOWN:
        chosen = WhistleScript(event);
        break;
    default:
        break;
    }
    if (chosen != nullptr)
        Start(chosen);
}

const Instruction* tNisScripter::WhistleScript(const tEvent* event) const
{
    switch (event->SubType) {
    case FR_OVER_GLASS:
    case FR_PUCK_ON_NET:
    case FR_GOALIE_SMOTHER:
    case FR_INJURY:
    case FR_OFFSIDE:
    case FR_ICING:
    case FR_TWO_LINE_PASS:
        return StoppageScript();
    case FR_GOAL:
        return goalScript;
    case FR_PERIOD_OVER:
        // Both lead to the intermission and the next period, overtime
        // included; the end of the game comes with its own whistle.
        return pGameData != nullptr && pGameData->period % 2 == 1 ? endPeriodOddScript : endPeriodEvenScript;
    case FR_GAME_OVER:
        return GameOverScript(event->SubType2 == 1);
    case FR_FIGHT:
        return beginFightScript;
    case FR_PENALTY:
        return penaltyScript;
    case FR_SHOOTOUT_GOAL:
    case FR_SHOOTOUT_SAVE:
        return nextShootoutScript;
    case FR_SHOOTOUT_GAME_OVER:
        return endGameScript;
    default:
        return nullptr;
    }
}

const Instruction* tNisScripter::StoppageScript() const
{
    const tGameStory* story = pGameMonitor != nullptr ? pGameMonitor->CheckForGameStory() : nullptr;
    if (tNormalGame::IsPickUpAndPlay())
        return pickupAndPlayPostWhistleScript;
    switch (story != nullptr && story->pStory != nullptr ? story->pStory->nType : 0) {
    case 3:
        return gameStoryTeamScript;
    case 2:
        return gameStoryGoalieScript;
    case 1:
        return gameStorySkaterScript;
    default:
        return genericFaceoffScript;
    }
}

const Instruction* tNisScripter::GameOverScript(bool overtime) const
{
    if (pDBGame != nullptr && pDBGame->IsVelmontCupWon())
        return overtime ? overtimeVelmontCupScript : endGameVelmontCupScript;
    if (pDBGame != nullptr && (pDBGame->IsDunmarCupWon() || pDBGame->IsFranchiseCupWon()))
        return overtime ? overtimeCupScript : endGameCupScript;
    if (tNormalGame::IsPickUpAndPlay())
        return pickupandplayScript;
    return overtime ? overtimeScript : endGameScript;
}

void tNisScripter::Start(const Instruction* chosen)
{
    pc = script = chosen;
    state = SS_PARSING;
    buttonThroughEnable = false;
    waitState = waitable = 0;
    m_nLocalWaitClearable = m_nRemoteWaitClearable = m_nOutstandingWaitClearable = 0;
    bIsInReplayHighlightLoop = 0;
    bReplayHighlightLoopEnabled = false;
}

void tNisScripter::ParseScript()
{
    const tPlaySubState s = tGame::ePlaySubState;
    if (s != PSS_GAME_NIS && s != PSS_NIS && s != PSS_FIGHT)
        return;
    if ((state == SS_PARSING || state == SS_WAITING) && buttonThroughEnable && IsBypassPressed())
        Skip();
    TakeAgreedClears();
    if (state == SS_WAITING) {
        if ((waitable & WAIT_TIMER) && ClockDone(waitClock))
            waitable &= ~(WAIT_TIMER | WAIT_FIGHT);
        if ((waitable & WAIT_COMMENTARY) && !AnnouncerHasSomethingToSay())
            Clear(WAIT_COMMENTARY);
        waitState &= waitable;
        if (waitState == 0) {
            state = SS_PARSING;
        } else if (ClockDone(timeoutClock)) {
            // Given up: what it waited for no longer holds the next wait.
            waitState = 0;
            state = SS_PARSING;
            ++m_nWaitsTimedOut;
        }
    }
    while (state == SS_PARSING) {
        const Instruction& in = *pc++;
        if (in.op >= 0 && in.op < NUM_OPCODES)
            Execute(in);
    }
}

void tNisScripter::Skip()
{
    // An animatic being waited for is cut short and the wait ends with it;
    // anything else skips the rest of the skippable stretch.
    if (state == SS_WAITING && (waitState & WAIT_ANIMATIC_PLAYING)) {
        AnimaticLoader::ForceAnimaticToFinish();
        return;
    }
    while (pc->op != OP_END_BYPASS && pc->op != OP_END)
        ++pc;
    waitState = 0;
    state = SS_PARSING;
}

namespace {

// The side a pad plays for may skip: a side without human pads cannot
// object, and a pad of the side itself may. Without a side to favour,
// anyone may.
bool PadMaySkipFor(const tGlobalPad& pad, const tTeam* favoured)
{
    return favoured == nullptr || favoured->m_nNumberControllers == 0 || pad.m_nWhichTeam == favoured->m_nTeamType;
}

// No heads-up display shows no line changes.
bool LineChangesHidden()
{
    return cOLHud::gHud == nullptr || cOLHud::gHud->mIsLineChangesHidden;
}

}  // namespace

bool tNisScripter::IsBypassPressed()
{
    if (pPadManager == nullptr)
        return false;
    for (tGlobalPad* pad : pPadManager->m_aPads) {
        if (pad == nullptr || pad->m_nWhichTeam < 0)
            continue;
        bool may = false;
        switch (bypassRights) {
        case BR_EVERYONE:
            may = true;
            break;
        case BR_LINECHANGE:
            // Select chooses lines while their display is up.
            may = LineChangesHidden();
            break;
        case BR_LINECHANGE_FIGHT_WIN:
            if (!LineChangesHidden())
                break;
            // The line changes are done: from now on only the fight's
            // winner decides.
            bypassRights = BR_FIGHT_WINNING_TEAM;
            return false;
        case BR_SCORING_TEAM:
            may = PadMaySkipFor(*pad, pGoalEvent != nullptr ? SideOf(pGoalEvent->Team) : nullptr);
            break;
        case BR_FIGHT_WINNING_TEAM:
            // No fight is staged, so there is no winner to favour.
            may = PadMaySkipFor(*pad, nullptr);
            break;
        case BR_WINNING_TEAM: {
            const bool homeLeads = pGameData != nullptr && pGameData->score[0] > pGameData->score[1];
            may = PadMaySkipFor(*pad, homeLeads ? pHome : pAway);
            break;
        }
        }
        if (may && pad->JustPressed(PAD_SELECT, 1)) {
            bypassWasPressed = true;
            return true;
        }
    }
    return false;
}

void tNisScripter::Raise(unsigned bits)
{
    waitable |= bits;
}

void tNisScripter::Clear(unsigned bits)
{
    // Offline a condition is cleared as soon as it is reported; there is
    // no second console to agree with.
    const unsigned shared = cNetPadManager::m_bConnected ? bits & SHARED_CONDITIONS : 0u;
    waitable &= ~(bits & ~shared);
    // The first report of a condition still outstanding goes to the other
    // console; later ones add nothing.
    const unsigned report = shared & waitable & ~m_nOutstandingWaitClearable;
    cNetPadManager::m_nNISClearableEvent |= static_cast<unsigned char>(report);
    m_nOutstandingWaitClearable |= report;
}

void tNisScripter::TakeAgreedClears()
{
    const unsigned agreed = m_nLocalWaitClearable & m_nRemoteWaitClearable;
    if (agreed == 0)
        return;
    m_nLocalWaitClearable &= ~agreed;
    m_nRemoteWaitClearable &= ~agreed;
    m_nOutstandingWaitClearable &= ~agreed;
    EndConditions(agreed);
}

void tNisScripter::EndConditions(unsigned bits)
{
    waitable &= ~bits;
    if (bits & WAIT_ANIMATIC_PLAYING)
        FinishHeldAnimatic();
}

void tNisScripter::Wait(unsigned bits, bool withTimeout)
{
    if (bits != 0 && (bits & waitable) == 0)
        return;
    waitState |= bits;
    state = SS_WAITING;
    if (withTimeout)
        RestartClock(timeoutClock, WAIT_TIMEOUT);
}

void tNisScripter::SignalNISFinished()
{
    Clear(WAIT_ANIMATIC_PLAYING);
}

void tNisScripter::ClearOutstandingWaitables()
{
    // The other console's reports will not come: what this one saw end has
    // ended, an animatic held for the agreement included, and nothing sent
    // or received still counts.
    const unsigned ended = m_nOutstandingWaitClearable;
    m_nOutstandingWaitClearable = m_nLocalWaitClearable = m_nRemoteWaitClearable = 0;
    EndConditions(ended);
}

void tNisScripter::Keep(tEvent*& held, tEvent* event)
{
    // A newer event replaces the one kept, which is given back.
    if (held != nullptr && held != event && pEventManager != nullptr)
        held->UnlockEvent();
    if (held != event) {
        held = event;
        ++event->m_ReferenceCount;
    }
}

void tNisScripter::ReleaseKeptEvents()
{
    // Kept events belong to the bus; with the bus gone they are gone too.
    for (tEvent** held : {&pGoalEvent, &pPenaltyEvent}) {
        if (*held != nullptr && pEventManager != nullptr)
            (*held)->UnlockEvent();
        *held = nullptr;
    }
}

void tNisScripter::ReplayHighlights(const Instruction& in, bool loop)
{
    if (loop) {
        pc = &in + in.param;
        SelectCamera(eCT_EMERGENCY, 0);
        bIsInReplayHighlightLoop = 1;
        return;
    }
    if (bIsInReplayHighlightLoop) {
        SelectCamera(eCT_EMERGENCY, 0);
        bIsInReplayHighlightLoop = 0;
    }
}

void tNisScripter::Execute(const Instruction& in)
{
    switch (in.op) {
    case OP_WAIT:
        RestartClock(waitClock, static_cast<float>(in.param) / HUNDREDTHS);
        Raise(WAIT_TIMER);
        Wait(WAIT_TIMER, true);
        break;
    case OP_WAIT_FIGHT:
        RestartClock(waitClock, FIGHT_WAIT);
        Raise(WAIT_FIGHT | WAIT_TIMER);
        Wait(WAIT_FIGHT | WAIT_TIMER, true);
        break;
    case OP_WAIT_CYCLE:
        Wait(0, false);
        break;
    case OP_WAIT_TRANSITION:
        // Never outstanding: the wait lasts the one frame.
        waitState |= WAIT_TRANSITION;
        state = SS_WAITING;
        break;
    case OP_WAIT_LOAD:
        Wait(WAIT_ANIMATIC_LOADING, true);
        break;
    case OP_WAIT_ANIMATIC:
        Wait(WAIT_ANIMATIC_PLAYING, true);
        break;
    case OP_WAIT_AIR:
        Wait(WAIT_AUTO_REPLAY, true);
        break;
    case OP_WAIT_SOUND_SYNC:
        Wait(WAIT_INTRO_MUSIC, true);
        break;
    case OP_WAIT_JT_ANIM:
        Wait(WAIT_JUMBOTRON_LOADING, true);
        break;
    case OP_WAIT_CAMERA:
        Wait(WAIT_CAMERA, true);
        break;
    case OP_WAIT_COMMENTARY:
        Raise(WAIT_COMMENTARY);
        Wait(WAIT_COMMENTARY, true);
        break;
    case OP_WAIT_BUTTON:
        Raise(WAIT_BUTTON);
        Wait(WAIT_BUTTON, true);
        break;
    case OP_WAIT_LINECHANGES:
        if (pFEManager != nullptr && pFEManager->IsDemoMode())
            break;
        Raise(WAIT_LINECHANGES);
        Wait(WAIT_LINECHANGES, false);
        break;

    case OP_LOAD_ANIMATIC:
        // A replay loop comes back over its loads: each is issued once.
        if (bIsInReplayHighlightLoop)
            break;
        AnimaticLoader::LoadAnimatic(static_cast<eAnimaticType>(in.param),
                                     static_cast<eAnimaticCleanupMode>(in.param2));
        Raise(WAIT_ANIMATIC_LOADING);
        break;
    case OP_PLAY_ANIMATIC:
        // Raised first: the animatic may finish as it starts.
        Raise(WAIT_ANIMATIC_PLAYING);
        AnimaticLoader::PlayLoadedAnimatic();
        break;
    case OP_FORCE_ANIMATIC_END:
        AnimaticLoader::ForceAnimaticToFinish();
        break;

    case OP_REPLAY_HIGHLIGHTS:
        ReplayHighlights(in, bReplayHighlightLoopEnabled || gbDebugHighlights);
        break;
    case OP_REPLAY_GOALOFGAME:
        ReplayHighlights(in, AnnouncerIsPlaying() && !bypassWasPressed);
        break;
    case OP_KILL_HIGHLIGHTS:
        RemoveHighlights();
        MakeClearedEvent(ET_OVERLAY_HIGHLIGHTS);
        break;
    case OP_ENABLE_BE_CAMERAMAN:
        MakeClearedEvent(ET_AUTO_REPLAY_ENABLE_BE_CAMERAMAN);
        break;
    case OP_DISABLE_BE_CAMERAMAN:
        MakeClearedEvent(ET_AUTO_REPLAY_DISABLE_BE_CAMERAMAN);
        break;
    case OP_PLAY_TRANSITION:
        StartGlobalTransition(in.param);
        break;
    case OP_PLAY_CAMERA:
        // Only a camera that ends is waited for.
        if (SelectCamera(static_cast<eCameraControllerType>(in.param), 6))
            Raise(WAIT_CAMERA);
        break;
    case OP_PLAY_INTRO_CAMERA: {
        // The match's stream: both consoles of an online match film alike.
        const int pick = GameRandomDebug(gNumIntroCameras, __FILE__, __LINE__);
        if (SelectCamera(eCT_MAX, static_cast<int>(bStringHash(gIntroCameras[pick]))))
            Raise(WAIT_CAMERA);
        break;
    }
    case OP_DROP_BARS:
        MakeClearedEvent(ET_LETTERBOX_START);
        break;
    case OP_LIFT_BARS:
        MakeClearedEvent(ET_LETTERBOX_STOP);
        break;
    case OP_HIDE_PLAYERS:
        if (pHome != nullptr)
            pHome->HidePlayers();
        if (pAway != nullptr)
            pAway->HidePlayers();
        break;
    case OP_SHOW_PLAYERS:
        if (pHome != nullptr)
            pHome->ShowPlayers();
        if (pAway != nullptr)
            pAway->ShowPlayers();
        break;
    case OP_FACEOFF_LINECHANGES:
        MakeClearedEvent(ET_START_FACEOFF_LINECHANGES);
        break;
    case OP_END_LINECHANGES:
        MakeClearedEvent(ET_END_FACEOFF_LINECHANGES);
        break;
    case OP_START_INTRO_MUSIC:
        Raise(WAIT_INTRO_MUSIC);
        MakeClearedEvent(ET_INTRO_MUSIC_STATUS);
        break;
    case OP_LOAD_JT_ANIM:
        Raise(WAIT_JUMBOTRON_LOADING);
        if (tEvent* e = MakeClearedEvent(ET_JUMBOTRON_LOAD_ANIM)) {
            e->SubType = in.param;
            e->Team = JumbotronTeam(in.param);
        }
        break;
    case OP_GENERIC_ACTION:
        // The script names the event: a number no event has posts nothing.
        if (in.param >= 0 && in.param < _ET_NUMBER_OF_EVENTS_)
            MakeClearedEvent(static_cast<tEventType>(in.param));
        break;
    case OP_FIGHT:
        MakeClearedEvent(ET_FIGHT_START);
        break;
    case OP_OPEN_DOOR:
    case OP_CLOSE_DOOR:
        if (tEvent* e = MakeClearedEvent(in.op == OP_OPEN_DOOR ? ET_OPENDOOR : ET_CLOSEDOOR))
            e->d.TwoLongs[0] = in.param;
        break;
    case OP_SHOOTOUT:
    case OP_NEXT_SHOOTOUT:
        if (pTheGame != nullptr && GameType() == GT_NORMAL) {
            tNormalGame* game = static_cast<tNormalGame*>(pTheGame);
            if (in.op == OP_SHOOTOUT)
                game->InitShootout();
            else
                game->NextShootout();
        }
        break;
    case OP_PLAY_AIR:
        // A replay that does not start is not waited for.
        if (DirectorHasScript()) {
            LogoConfigure(eTransit_LogoEnter);
            if (pSndFX != nullptr)
                pSndFX->PlaySoundEffect(ET_SE_MENU_SEA_ROSTER_DISAPPEAR, bVector3(0.0f, 0.0f, 0.0f), 0, -1, -1);
            Transit.StartTransition(TS_Logo, LogoGetDuration());
            RequestTaskState(nTS_AUTOREPLAY);
            Raise(WAIT_AUTO_REPLAY);
        }
        break;
    case OP_KILL_AIR:
        if (pARDirector != nullptr)
            pARDirector->Kill();
        RequestTaskState(nTS_INGAME);
        break;
    case OP_AIR_TIME:
        tReplayInterface::SetAutoReplayTimeParameters(static_cast<float>(in.param) / HUNDREDTHS,
                                                      static_cast<float>(in.param2) / HUNDREDTHS);
        break;
    case OP_AIR_PLAYBACK_SPEED:
        tReplayInterface::SetAutoReplayPlaybackSpeed(static_cast<float>(in.param) / HUNDREDTHS);
        break;
    case OP_QUEUE_HIGHLIGHTS:
        // At a stoppage the penalties come first.
        if (in.param == 110) {
            if (QueueHighlights(16) == 0)
                QueueHighlights(110);
        } else {
            QueueHighlights(in.param);
        }
        break;
    case OP_NEWPERIOD:
        RemoveHighlights();
        break;
    case OP_SPLIT_SCREEN:
        if (in.param != 1)
            MakeClearedEvent(ET_SPLIT_HIDE);
        break;

    case OP_FACEOFF:
        if (pNewReplayBuffer != nullptr)
            pNewReplayBuffer->MarkFaceoff();
        tGame::SetPlaySubState(PSS_WARP_TO_FACEOFF);
        break;
    case OP_BACK_TO_GAME:
    case OP_START_TUTORIAL:
        tGame::SetPlaySubState(PSS_GAME_PLAY);
        break;
    case OP_INTERMISSION:
        tGame::eGeneralPlayState = GPS_INTERMISSION;
        break;
    case OP_POSTGAME:
        tGame::eGeneralPlayState = GPS_SETUP_POST_GAME;
        break;
    case OP_BEGIN_BYPASS:
        buttonThroughEnable = true;
        bypassRights = static_cast<eBypassRights>(in.param);
        bypassWasPressed = false;
        break;
    case OP_END_BYPASS:
        buttonThroughEnable = false;
        break;
    case OP_JUMP:
        pc = &in + in.param;
        break;
    case OP_END:
        state = SS_DONE;
        ReleaseKeptEvents();
        MakeClearedEvent(ET_NIS_DONE);
        break;
    default:
        // The rest load heads, skills, sound and the referee's and fight
        // animations, none of which the scripts wait on here.
        break;
    }
}

int tNisScripter::JumbotronTeam(int kind) const
{
    switch (kind) {
    case 1:
        return pGoalEvent != nullptr ? pGoalEvent->Team : 0;
    case 2:
        return pPenaltyEvent != nullptr ? pPenaltyEvent->Team : 0;
    case 3: {
        if (pGameData == nullptr || pGameData->score[0] == pGameData->score[1])
            return -1;
        return pGameData->score[0] > pGameData->score[1] ? 0 : 1;
    }
    default:
        return 0;
    }
}
