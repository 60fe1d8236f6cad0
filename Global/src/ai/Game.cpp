/*
 * Runs a match from construction to teardown. The base constructor brings up physics, the AI
 * helpers, the tasks and the event handler; the normal game then adds clocks, puck, officials and
 * coaches, and the destructors undo the two layers in reverse. While the match lives, free task
 * functions forward to it through pTheGame, and the main loop takes both sides through each stage
 * of a step together. The step's clamped time, the play states and the pointers to sides and
 * officials are globals or statics, so the code expects one match at a time. Settings that
 * pick-up-and-play overwrites are backed up at the start and copied back at the end.
 */
#include "Global/src/ai/Game.h"
#include "Global/src/ai/handling.h"

#include <initializer_list>

#include "Global/src/ai/Brain.h"
#include "Global/src/ai/Coach.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/Referee.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/Package.h"
#include "Global/src/gRender/BenchSystem.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/PhysicsIce.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/replay/ReplayHandlers.h"
#include "Global/src/sound/MusicManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "Global/src/tutorial/Tutorial.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bVector.h"

// Outside a match the play state is left as live play, so that code asking
// PlayOn without a match behaves as it does in play.
tGeneralPlayState tGame::eGeneralPlayState = GPS_SETUP_NORMAL;
tPlaySubState tGame::ePlaySubState = PSS_SETUP_PLAYER_INTRO;
tGameClock* tGame::pGameClock = nullptr;
tClock* tGame::pSubStateClock = nullptr;
// The task pointers and the handler node are static, so a second tGame made before the first is
// deleted would overwrite them and the first one's tasks could no longer be deleted.
tTask* tGame::pMainLoopTask = nullptr;
tTask* tGame::pMainDrawPlayerTask = nullptr;
tTask* tGame::pMainDrawPuckTask = nullptr;
tTask* tGame::pMainDrawNetsTask = nullptr;
tTask* tGame::pAnimatePlayerTask = nullptr;
tEventHandlerNode* tGame::pEventHandlerNode = nullptr;

tGame* pTheGame = nullptr;
tPerson* pReferee = nullptr;
tPerson* pHomeCoach = nullptr;
tPerson* pAwayCoach = nullptr;

// The step's time, clamped by BeginStep; gfRealTime beside it is stored just as the task receives
// it.
float gfElapsedTime = 0.0f;
float gfRealTime = 0.0f;
// Both GameRandomDebug overloads pass this one seed by address, so match code on two consoles has
// to make its draws in the same order to get the same numbers.
unsigned int g_unGameRandomSeed = 0;
int g_nFaceoffHomeUserID = 8;
int g_nOffsides = 1;
int g_nIcing = 1;
int g_nTwoLinePass = 1;
int g_nFaceoffAwayUserID = 8;

int GameRandomDebug(int range, const char*, int)
{
    return bRandom(range, &g_unGameRandomSeed);
}

float GameRandomDebug(float range, const char*, int)
{
    return bRandom(range, &g_unGameRandomSeed);
}

namespace {

// Indexed directly by zone, so the rows must stay in the enum's order. Entry 0 and entries 9 to 12
// are centre ice; entries 1 to 4 lie at y of 18.375 either way, entries 5 to 8 at 6.035.
const bVector3 v3FaceoffLocations[NUM_FACEOFF_ZONES] = {
    {0.0f, 0.0f, 0.0f},        {-5.938f, -18.375f, 0.0f}, {5.938f, -18.375f, 0.0f}, {-5.938f, 18.375f, 0.0f},
    {5.938f, 18.375f, 0.0f},   {-6.035f, -6.035f, 0.0f},  {6.035f, -6.035f, 0.0f},  {-6.035f, 6.035f, 0.0f},
    {6.035f, 6.035f, 0.0f},    {0.0f, 0.0f, 0.0f},        {0.0f, 0.0f, 0.0f},       {0.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f},
};

// Asks the database afresh on each call instead of using the match's stored pointer, and gives
// null when there is no database, so callers must test the result.
const tGameSettings* CurrentSettings()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr ? db->GetGameSettings() : nullptr;
}

eFE_AREAS CurrentArea()
{
    return pFEManager != nullptr ? pFEManager->mFEArea : eFE_NO_AREA;
}

// The screens mark a side whose goalie they pulled; a match starts and
// ends with both goalies in net.
void ClearGoaliePulledMarks()
{
    cPackage::mScratchData.mGoaliePulled[0] = 0;
    cPackage::mScratchData.mGoaliePulled[1] = 0;
}

// The settings pick-up-and-play plays by; the same list goes back to the
// player's own values when the match ends.
void CopyPickUpAndPlaySettings(tGameSettings& to, const tGameSettings& from)
{
    // Forcing the rules and restoring them both go through this list. A setting that
    // pick-up-and-play comes to override must be added here, or the player's own value is not put
    // back from the backup.
    to.gameType = from.gameType;
    to.offsides = from.offsides;
    to.icing = from.icing;
    to.twoLinesPass = from.twoLinesPass;
    to.ruleSet = from.ruleSet;
    to.penalties = from.penalties;
    to.fighting = from.fighting;
    to.lineChangeHome = from.lineChangeHome;
    to.lineChangeAway = from.lineChangeAway;
    to.fatigue = from.fatigue;
    to.advanced.puckOutOfPlay = from.advanced.puckOutOfPlay;
    to.announcerVolume = from.announcerVolume;
    to.broadcastVolume = from.broadcastVolume;
    to.broadcastSetting = from.broadcastSetting;
}

// The rule switches the puck and the players read without the settings.
void SetRuleSwitches(const tGameSettings& s)
{
    // Exactly 1 means on; any other value turns the switch off, as in the IsRule methods below.
    g_nOffsides = s.offsides == 1 ? 1 : 0;
    g_nIcing = s.icing == 1 ? 1 : 0;
    g_nTwoLinePass = s.twoLinesPass == 1 ? 1 : 0;
}

bool HockeySchoolSoundtrack(const tGameSettings* s)
{
    // The music manager is tested last and is part of the answer, so a caller that gets true may
    // use g_pMusicManager without its own null check.
    return CurrentArea() == eFE_TUTORIAL && s != nullptr && s->musicSetting == 1 && g_pMusicManager != nullptr;
}

}  // namespace

// Runs before the tNormalGame constructor body, so the settings are backed up and the physics and
// AI helpers exist before the puck or the officials are made.
tGame::tGame()
{
    fRunningOutOfTime = 11.0f;
    pDBGame = cDBGame::mDBGameInstance;
    pGameData = pDBGame != nullptr ? pDBGame->GetGameData() : nullptr;
    pGameSettings = pDBGame != nullptr ? pDBGame->GetGameSettings() : nullptr;
    // Stands only when there are no settings; otherwise the table lookup further down replaces it.
    nDifficultyLevel = 10;
    // The copy has to be taken here, because the derived constructor then writes the
    // pick-up-and-play rules straight into these settings. The flag tells the destructor that the
    // copy is real.
    if (CurrentArea() == eFE_PICKUP_AND_PLAY && pGameSettings != nullptr) {
        mGameSettingsBackup = *pGameSettings;
        m_bSettingsBackedUp = true;
    }

    tPhysicsEngine::Initialize();
    tCollisionEngine::Initialize();
    InitStaticPhysicsObjects();
    tCollisionEngine::gRinkType = RinkType_Default;
    eGeneralPlayState = GPS_SETUP_NORMAL;
    ePlaySubState = PSS_SETUP_PLAYER_INTRO;

    pVtab = bNEW(tPositionTable)();
    pBrain = bNEW(tBrain)();
    pPlayEngine = bNEW(tPlayEngine)();
    pSubStateClock = nullptr;

    // Remembered so that the destructor can tell whether the manager and the bus in place at the
    // end are the ones that hold this match's tasks and handler.
    m_pTaskOwner = pTaskManager;
    m_pEventOwner = pEventManager;
    if (pTaskManager != nullptr) {
        // The draw tasks also carry the user pause state, so the picture stays up while the main
        // loop, which has nTS_INGAME alone, stands still. Puck and nets carry the intermission
        // state as well; the players do not.
        pMainDrawPlayerTask = pTaskManager->CreateTask(MainDrawPlayersTask, "Draw Players", 27,
                                                       nTS_INGAME | nTS_USERPAUSE | nTS_DEBUG);
        pMainDrawPuckTask = pTaskManager->CreateTask(MainDrawPuckTask, "Draw Pucks", 25,
                                                     nTS_INGAME | nTS_USERPAUSE | nTS_DEBUG | nTS_INTERMISSION);
        pMainDrawNetsTask = pTaskManager->CreateTask(MainDrawNetsTask, "Draw Nets", 25,
                                                     nTS_INGAME | nTS_USERPAUSE | nTS_DEBUG | nTS_INTERMISSION);
        pMainLoopTask = pTaskManager->CreateTask(MainGameLoop, "Call basic AI", 18, nTS_INGAME);
    }
    if (pEventManager != nullptr)
        pEventHandlerNode = pEventManager->AddEventHandler(GameEventHandlerShim, 10, ED_AI, 1);
    if (pTaskManager != nullptr)
        pAnimatePlayerTask = pTaskManager->CreateTask(MainAnimatePlayersTask, "Animate Players", 20,
                                                      nTS_INGAME | nTS_DEBUG);

    if (pGameSettings != nullptr) {
        // A skill past the table plays as the hardest.
        const int skill = pGameSettings->skillLevel < 4 ? pGameSettings->skillLevel : 3;
        // Two caps apply: a skill of 6 reads entry 3 of the table, and an entry above
        // gDifficultyLevelMax is then cut down to that maximum.
        const int level = gDifficultyLevelBase[skill];
        nDifficultyLevel = static_cast<unsigned int>(level > gDifficultyLevelMax ? gDifficultyLevelMax : level);
    }

    // Paired with UnBoostImpactPlayersAttributes in the destructor, which is skipped when the
    // awards have already undone the boost.
    BoostImpactPlayersAttributes();
    ClearGoaliePulledMarks();
    // The hockey school plays without the player's soundtrack; it comes
    // back when the school ends.
    if (HockeySchoolSoundtrack(pGameSettings)) {
        g_pMusicManager->StopSoundtrack();
        g_pMusicManager->SetMusicMode(eMM_NORMAL);
    }
}

// The derived destructor has already run by now, so puck, sides and officials are gone before the
// brain, the position table and the engines they may use.
tGame::~tGame()
{
    // A task manager or event bus that went first took the tasks or the
    // handler with it.
    tTask** const tasks[] = {&pMainLoopTask, &pMainDrawPlayerTask, &pMainDrawPuckTask, &pMainDrawNetsTask,
                             &pAnimatePlayerTask};
    // Each pointer is cleared whether or not its task was deleted here, so no static is left
    // naming a task of a past match.
    for (tTask** task : tasks) {
        if (*task != nullptr && pTaskManager != nullptr && pTaskManager == m_pTaskOwner)
            pTaskManager->DeleteTask(*task);
        *task = nullptr;
    }
    if (pEventHandlerNode != nullptr && pEventManager != nullptr && pEventManager == m_pEventOwner)
        pEventManager->RemoveEventHandler(pEventHandlerNode);
    pEventHandlerNode = nullptr;

    delete pBrain;
    pBrain = nullptr;
    delete pPlayEngine;
    pPlayEngine = nullptr;
    delete pVtab;
    pVtab = nullptr;
    CleanupStaticPhysicsObjects();
    tPhysicsEngine::Shutdown();
    tCollisionEngine::Shutdown();

    // The awards after a match have given the impact players their own
    // attributes back already; the arcade's impact players last one match.
    const eFE_AREAS area = CurrentArea();
    // With no front end manager this is false, so the boost is taken back below.
    const bool leftFromPostGame = pFEManager != nullptr && pFEManager->mGameContext == eFE_POST_GAME;
    // The arcade takes the boost back even from the post-game, and does so before its impact
    // players are purged.
    if (area == eFE_ARCADE || !leftFromPostGame)
        UnBoostImpactPlayersAttributes();
    if (area == eFE_ARCADE)
        PurgeImpactPlayers();
    ClearGoaliePulledMarks();

    // Only the database the match was made with takes the settings back.
    cDBGame* db = cDBGame::mDBGameInstance;
    // pGameSettings was fetched from pDBGame, so it is used only while that same database is still
    // the current one. Otherwise settings is null, and both the restore and the return of the
    // soundtrack mode are skipped.
    tGameSettings* settings = db != nullptr && db == pDBGame ? pGameSettings : nullptr;
    if (area == eFE_PICKUP_AND_PLAY && m_bSettingsBackedUp && settings != nullptr) {
        // The settings go back first, because the rule switches are worked out from them.
        CopyPickUpAndPlaySettings(*settings, mGameSettingsBackup);
        SetRuleSwitches(*settings);
        db->InitSoundSettings();
        db->ResetGameData();
    }
    if (HockeySchoolSoundtrack(settings))
        g_pMusicManager->SetMusicMode(eMM_SOUNDTRACK);
    if (g_pMusicManager != nullptr && g_pMusicManager->IsSoundtrackPlaying())
        g_pMusicManager->StopSoundtrack();
}

// Makes everything but the two sides, which may first appear during a later step's
// MonitorGameFlow; that is why the loop and the draw methods test pHome and pAway for null.
tNormalGame::tNormalGame()
{
    // The penalty and injury queues start empty.
    pSubStateClock = new tClock(0.0f, 0.0f, 1.0f, nTS_INGAME, nullptr, false);
    if (IsPickUpAndPlay())
        ForcePickUpAndPlaySettings();

    // The period clock: minutes of the settings counted down, or in
    // pick-up-and-play counted up without end (the score ends that game).
    const tGameSettings* settings = pGameSettings;
    // Seconds from minutes: a periodLength of 5 gives 300. Without settings the length is 0.
    const float length = 60.0f * static_cast<float>(settings != nullptr ? settings->periodLength : 0);
    if (IsPickUpAndPlay()) {
        // Starts at 0 and runs up towards a limit far beyond any playing time, where the other
        // branch starts at the full length and runs down to 0.
        pGameClock = new tGameClock(0.0f, 1e31f, 1.0f, nTS_INGAME, nullptr, true);
        pGameClock->m_bCountDown = 0;
    } else {
        pGameClock = new tGameClock(length, 0.0f, -1.0f, nTS_INGAME, nullptr, true);
        pGameClock->m_bCountDown = 1;
    }
    // Scales a shortened period to a twenty-minute one when clockType is 1: a periodLength of 5
    // gives 20 / 5 = 4. The test for a zero length guards the division, and the ratio is then 1.
    pGameClock->m_fDisplayRatio =
        settings != nullptr && settings->clockType == 1 && settings->periodLength != 0
            ? 20.0f / static_cast<float>(settings->periodLength)
            : 1.0f;
    pGameClock->m_fPeriodLen = length;
    pGameClock->m_fPrevClockCount = length;
    // Comes after the ratio and the period length are set, so that the first displayed values are
    // worked out from them.
    pGameClock->CalcDisplayValues();

    eGeneralPlayState = GPS_SETUP_NORMAL;
    PreviousGPS = GPS_SETUP_NORMAL;
    ePlaySubState = PSS_SETUP_PLAYER_INTRO;
    m_eFaceoffZone = FACEOFF_ZONE_1;
    m_fLastFaceOffTime = 0.0f;

    pPuck = new tPuck;
    bGoalPending = 0;
    bDelayedPenalty = 0;
    bOffside = 0;
    nCycle = 0;
    gfElapsedTime = 0.0f;
    gfRealTime = 0.0f;

    pReferee = new tReferee;
    m_nHomeShootoutGoals = m_nAwayShootoutGoals = 0;
    m_nShootoutLevel = 0;
    m_nShootoutTeamType = 0;
    m_nShootoutPlayerIndex = 0;
    m_eDelayedOffside = eDOF_NONE;
    m_pDelayedOffsideClock = new tClock(0.0f, 1.0f, 1.0f, nTS_INGAME, nullptr, false);

    pHomeCoach = new tCoach(0);
    pAwayCoach = new tCoach(1);
    BenchSystem::Initialize();

    eFaceoffReason = FR_NONE;
    nOffendingTeam = 0;
}

// Overwrites the player's settings in place, so it relies on the base constructor having made its
// backup. Only gameType is given a value here; the other copied fields take what an empty
// tGameSettings holds.
void tNormalGame::ForcePickUpAndPlaySettings()
{
    if (pGameSettings == nullptr)
        return;
    tGameSettings rules = {};
    rules.gameType = 3;
    CopyPickUpAndPlaySettings(*pGameSettings, rules);
    SetRuleSwitches(*pGameSettings);
    if (pDBGame != nullptr)
        pDBGame->InitSoundSettings();
}

// Runs before the base destructor, so all of this is deleted while the physics engines, the brain
// and the position table still exist. The globals are set to null because the task functions and
// the draw methods test them.
tNormalGame::~tNormalGame()
{
    // What the match made goes with it: the puck, its clocks, the sides
    // with their players, the nets and the officials. A loose prop belongs
    // to the person it came off and goes with him.
    delete pPuck;
    pPuck = nullptr;
    delete pSubStateClock;
    pSubStateClock = nullptr;
    delete pGameClock;
    pGameClock = nullptr;
    delete pHome;
    pHome = nullptr;
    delete pAway;
    pAway = nullptr;
    DestroyNets();
    delete pReferee;
    pReferee = nullptr;
    delete pHomeCoach;
    pHomeCoach = nullptr;
    delete pAwayCoach;
    pAwayCoach = nullptr;
    delete m_pDelayedOffsideClock;
    m_pDelayedOffsideClock = nullptr;
    BenchSystem::Destroy();
    // Calls and injuries never dealt with: their records are the match's.
    while (!m_aPenaltyQueue.IsEmpty())
        delete m_aPenaltyQueue.RemoveHead();
    // The queue holds pointers that the match owns, so each record is taken off the queue and
    // deleted.
    while (!m_aInjuryQueue.IsEmpty())
        delete m_aInjuryQueue.RemoveHead();
}

// Gives the winning side, 0 for home and 1 for away: 3 to 2 gives 0, 2 to 3 gives 1. A level score
// also gives 1, as does missing game data, which counts as 0 to 0.
int tNormalGame::GetGameWinner() const
{
    const int home = pGameData != nullptr ? pGameData->score[0] : 0;
    const int away = pGameData != nullptr ? pGameData->score[1] : 0;
    return away >= home ? 1 : 0;
}

void tNormalGame::DrawTask()
{
    // All animated people are drawn between this call and AnimatorRenderEnd, so a new kind of
    // person belongs inside the pair.
    AnimatorRenderStart();
    if (pHome != nullptr)
        pHome->DrawTeam();
    if (pAway != nullptr)
        pAway->DrawTeam();
    for (tPerson* official : {pReferee, pHomeCoach, pAwayCoach})
        if (official != nullptr)
            official->Draw();
    AnimatorRenderEnd();
}

void tNormalGame::DrawPuck()
{
    if (pPuck != nullptr)
        pPuck->Draw();
}

void tNormalGame::DrawNets()
{
    if (pPositiveNet != nullptr)
        pPositiveNet->Draw();
    if (pNegativeNet != nullptr)
        pNegativeNet->Draw();
}

// Must come first in a step, since the stages after it read gfElapsedTime. Only the elapsed time
// is clamped.
void tGame::BeginStep(float realTime, float elapsed)
{
    gfRealTime = realTime;
    gfElapsedTime = ClampMatchFrameTime(elapsed);
    ++tPositionTable::VectorCacheCycle;
}

// Each stage finishes for both sides before the next begins, so a side that thinks does so after
// both have done PreThink and set their movement states. Merging the loops into one per side would
// let home act on an away side that is a stage behind.
void tNormalGame::MainLoopTask(tTask*, float realTime, float elapsed)
{
    BeginStep(realTime, elapsed);
    // Home always goes before away, so that both consoles of an online
    // match draw their random numbers in one order.
    MonitorGameFlow();
    // The flow may have made the sides on this step.
    tTeam* const sides[2] = {pHome, pAway};
    // The array holds copies of pHome and pAway taken after the flow ran. The later stages use
    // these copies, so a side must not be deleted or replaced before the step ends.
    for (tTeam* side : sides)
        if (side != nullptr && side->m_pPenaltyBox != nullptr)
            side->m_pPenaltyBox->Update();
    // Read after MonitorGameFlow, so a change of substate made on this step already counts.
    if (ePlaySubState == PSS_GAME_PLAY)
        for (tTeam* side : sides)
            if (side != nullptr)
                side->UpdateInfractionMeter(gfElapsedTime);
    if (pPuck != nullptr)
        pPuck->Update();
    for (tTeam* side : sides)
        if (side != nullptr)
            side->PreThink();
    for (tTeam* side : sides)
        if (side != nullptr)
            side->SetMovementStates();
    for (tTeam* side : sides)
        if (side != nullptr)
            side->Think();
    if (pReferee != nullptr)
        pReferee->Think();
    BenchSystem::Think();
    for (tTeam* side : sides)
        if (side != nullptr)
            side->CheckOnFireConditions();
    // Placed between thinking and movement: the animations advance on what was just decided, and
    // ProcessMovementStates runs after they have moved on.
    DoAnimationUpdate();
    for (tTeam* side : sides)
        if (side != nullptr)
            side->ProcessMovementStates();
    // Officials are moved even when invisible, unlike in the animation functions below, which skip
    // them.
    for (tPerson* official : {pReferee, pHomeCoach, pAwayCoach})
        if (official != nullptr)
            official->ProcessMovementState();
    for (tTeam* side : sides)
        if (side != nullptr)
            side->CheckCoachingControls();

    // The replay keeps the time the viewer saw, not the step's clamped one.
    StoreGamestatePacket(elapsed);
    if (pGlassReplayHandler != nullptr)
        pGlassReplayHandler->StoreReplayPacket(elapsed);
}

// Called on each step, but writes only when the handler's timer says an update is due, so the
// timer must be given every step's time.
void tNormalGame::StoreGamestatePacket(float elapsed) const
{
    cGamestateReplayHandler* handler = pGamestateReplayHandler;
    if (handler == nullptr || !handler->mUTimer.TestForUpdate(elapsed))
        return;
    // A null result means there is no room to write to, and this packet is dropped without being
    // closed.
    uint8_t* out = OpenReplayPacket(handler->uReplayTypeUID, handler->uReplayUID, 0.0f);
    if (out == nullptr)
        return;
    // Starts as zeros, so without game data the packet records a 0 to 0 score and period 0.
    tGamestateReplayPacket packet = {};
    if (pGameData != nullptr) {
        packet.score[0] = pGameData->score[0];
        packet.score[1] = pGameData->score[1];
        packet.period = pGameData->period;
    }
    WriteGamestatePacket(packet, out);
    // The size given here is fixed, so it has to agree with what WriteGamestatePacket puts out if
    // the packet gains a field.
    pNewReplayBuffer->ClosePacket(nGamestatePacketBytes);
}

void tNormalGame::GetFaceoffXY(tFaceoffZone zone, bVector3& out)
{
    // An unknown zone drops the puck at centre ice rather than off the table.
    out = (zone >= FACEOFF_ZONE_1 && zone < NUM_FACEOFF_ZONES) ? v3FaceoffLocations[zone] : v3FaceoffLocations[0];
}

// Picks the zone from the signs of the position alone: x 3, y -10 gives FACEOFF_ZONE_3. Zero
// counts as negative on both axes, so the exact centre gives FACEOFF_ZONE_2.
tFaceoffZone tNormalGame::GetIcingFaceoffZone(float x, float y)
{
    if (y <= 0.0f)
        return x <= 0.0f ? FACEOFF_ZONE_2 : FACEOFF_ZONE_3;
    return x <= 0.0f ? FACEOFF_ZONE_4 : FACEOFF_ZONE_5;
}

// True as soon as either side has line changes at 0, not just when both do. Without settings the
// answer is false.
bool tNormalGame::IsLineChangesOff() const
{
    const tGameSettings* s = CurrentSettings();
    return s != nullptr && (s->lineChangeHome == 0 || s->lineChangeAway == 0);
}

// This and the two rule methods below read the settings themselves, not the g_n switches, and a
// match without settings has the rule off.
bool tNormalGame::IsRuleOffsidesOn() const
{
    const tGameSettings* s = CurrentSettings();
    return s != nullptr && s->offsides == 1;
}

bool tNormalGame::IsRuleIcingOn() const
{
    const tGameSettings* s = CurrentSettings();
    return s != nullptr && s->icing == 1;
}

bool tNormalGame::IsRuleTwoLinePassOn() const
{
    const tGameSettings* s = CurrentSettings();
    return s != nullptr && s->twoLinesPass == 1;
}

// Replaces pTheGame without deleting what it named, so DestroyGame must come first if a match
// exists. For the mini games nothing is made and the present pointer, which may be null, is
// returned.
tGame* CreateGame()
{
    const eFE_AREAS area = pFEManager != nullptr ? pFEManager->mFEArea : eFE_NO_AREA;
    if (area == eFE_MINI_GAMES)
        return pTheGame;
    if (area == eFE_TUTORIAL)
        pTheGame = bNEW(tTutorial)();
    else
        pTheGame = bNEW(tNormalGame)();
    return pTheGame;
}

void DestroyGame()
{
    if (pTheGame == nullptr)
        return;
    // pTheGame is cleared only after the destructors finish, so code they call still finds it
    // naming the match being torn down.
    delete pTheGame;
    pTheGame = nullptr;
}

void MainGameLoop(tTask* task, float realTime, float elapsed)
{
    // The tasks are created inside the constructor, before CreateGame has stored the new match in
    // pTheGame, so each of these task functions must cope with null.
    if (pTheGame != nullptr)
        pTheGame->MainLoopTask(task, realTime, elapsed);
}

void MainDrawPlayersTask(tTask*, float, float)
{
    if (pTheGame != nullptr)
        pTheGame->DrawTask();
}

void MainDrawPuckTask(tTask*, float, float)
{
    if (pTheGame != nullptr)
        pTheGame->DrawPuck();
}

void MainDrawNetsTask(tTask*, float, float)
{
    if (pTheGame != nullptr)
        pTheGame->DrawNets();
}

void MainAnimatePlayersTask(tTask*, float, float)
{
    // Goes to the sides and officials directly, without pTheGame, so the null checks on these
    // globals are its sole guard before the sides exist or after they are deleted.
    if (pHome != nullptr)
        pHome->AnimateTeam();
    if (pAway != nullptr)
        pAway->AnimateTeam();
    for (tPerson* official : {pReferee, pHomeCoach, pAwayCoach})
        if (official != nullptr && official->bVisible)
            official->Animate();
}

// Advances by the clamped step time, so BeginStep must have run. An invisible official is passed
// over, and his animation logic stands still until he is shown again.
void DoAnimationUpdate()
{
    if (pHome != nullptr)
        pHome->UpdateAnimations(gfElapsedTime);
    if (pAway != nullptr)
        pAway->UpdateAnimations(gfElapsedTime);
    for (tPerson* official : {pReferee, pHomeCoach, pAwayCoach})
        if (official != nullptr && official->bVisible)
            official->UpdateAnimLogic(gfElapsedTime);
    BenchSystem::UpdateAnimLogic(gfElapsedTime);
}

int GameEventHandlerShim(tEvent* event)
{
    // An event that arrives while pTheGame is null, such as during construction of the first
    // match, is answered with 0.
    return pTheGame != nullptr ? pTheGame->GameEventHandler(event) : 0;
}
