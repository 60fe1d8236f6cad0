#include "Global/src/ai/Game.h"
#include "Global/src/ai/handling.h"

#include "Global/src/ai/AIScripts.h"
#include "Global/src/ai/Coach.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Referee.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/PhysicsIce.h"
#include "Global/src/physics/PhysicsEngine.h"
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
tTask* tGame::pMainLoopTask = nullptr;

tGame* pTheGame = nullptr;
tPerson* pReferee = nullptr;
tPerson* pHomeCoach = nullptr;
tPerson* pAwayCoach = nullptr;

float gfElapsedTime = 0.0f;
float gfRealTime = 0.0f;
unsigned int g_unGameRandomSeed = 0;
int g_nFaceoffHomeUserID = 8;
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

const bVector3 v3FaceoffLocations[NUM_FACEOFF_ZONES] = {
    {0.0f, 0.0f, 0.0f},        {-5.938f, -18.375f, 0.0f}, {5.938f, -18.375f, 0.0f}, {-5.938f, 18.375f, 0.0f},
    {5.938f, 18.375f, 0.0f},   {-6.035f, -6.035f, 0.0f},  {6.035f, -6.035f, 0.0f},  {-6.035f, 6.035f, 0.0f},
    {6.035f, 6.035f, 0.0f},    {0.0f, 0.0f, 0.0f},        {0.0f, 0.0f, 0.0f},       {0.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f},
};

const tGameSettings* CurrentSettings()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr ? db->GetGameSettings() : nullptr;
}

}  // namespace

tGame::tGame()
{
    pGameSettings = cDBGame::mDBGameInstance != nullptr ? cDBGame::mDBGameInstance->GetGameSettings() : nullptr;
    tPhysicsEngine::Initialize();
    tCollisionEngine::Initialize();
    tCollisionEngine::gRinkType = RinkType_Default;
    InitStaticPhysicsObjects();
    eGeneralPlayState = GPS_SETUP_NORMAL;
    ePlaySubState = PSS_SETUP_PLAYER_INTRO;
    pVtab = bNEW(tPositionTable)();
    pBrain = bNEW(tBrain)();
    pSubStateClock = nullptr;
    if (pTaskManager != nullptr) {
        m_pTaskOwner = pTaskManager;
        pMainLoopTask = pTaskManager->CreateTask(MainGameLoop, "Call basic AI", 18, nTS_INGAME);
    }
    if (pGameSettings != nullptr) {
        const int skill = pGameSettings->skillLevel < 4 ? pGameSettings->skillLevel : 3;
        nDifficultyLevel = static_cast<unsigned int>(gDifficultyLevelBase[skill]);
    }
}

tGame::~tGame()
{
    // A task manager that went first took the task with it.
    if (pMainLoopTask != nullptr && pTaskManager != nullptr && pTaskManager == m_pTaskOwner)
        pTaskManager->DeleteTask(pMainLoopTask);
    pMainLoopTask = nullptr;
    delete pBrain;
    pBrain = nullptr;
    delete pVtab;
    pVtab = nullptr;
    CleanupStaticPhysicsObjects();
    tCollisionEngine::Shutdown();
    tPhysicsEngine::Shutdown();
}

namespace {
int NormalGameEvents(void* game, tEvent* event)
{
    return static_cast<tNormalGame*>(game)->GameEventHandler(event);
}
}  // namespace

tNormalGame::tNormalGame()
{
    pSubStateClock = new tClock(0.0f, 0.0f, 1.0f, nTS_INGAME, nullptr, false);

    // The period clock: minutes of the settings counted down, or in
    // pick-up-and-play counted up without end (the score ends that game).
    const tGameSettings* settings = pGameSettings;
    const float length = 60.0f * static_cast<float>(settings != nullptr ? settings->periodLength : 0);
    if (IsPickUpAndPlay()) {
        pGameClock = new tGameClock(0.0f, 1e31f, 1.0f, nTS_INGAME, nullptr, true);
        pGameClock->m_bCountDown = 0;
    } else {
        pGameClock = new tGameClock(length, 0.0f, -1.0f, nTS_INGAME, nullptr, true);
        pGameClock->m_bCountDown = 1;
    }
    pGameClock->m_fDisplayRatio =
        settings != nullptr && settings->clockType == 1 && settings->periodLength != 0
            ? 20.0f / static_cast<float>(settings->periodLength)
            : 1.0f;
    pGameClock->m_fPeriodLen = length;
    pGameClock->m_fPrevClockCount = length;
    pGameClock->CalcDisplayValues();

    pReferee = new tReferee;
    pHomeCoach = new tCoach(0);
    pAwayCoach = new tCoach(1);

    PreviousGPS = GPS_SETUP_NORMAL;
    m_eFaceoffZone = FACEOFF_ZONE_1;
    m_fLastFaceOffTime = 0.0f;
    gfElapsedTime = 0.0f;
    gfRealTime = 0.0f;
    if (pEventManager != nullptr)
        m_pEventHandler = pEventManager->AddEventHandler(NormalGameEvents, this, 10, ED_AI, 1);
}

tNormalGame::~tNormalGame()
{
    // What the match made goes with it: the puck, its clocks, the sides
    // with their players, and the nets.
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
    if (m_pEventHandler != nullptr && pEventManager != nullptr)
        pEventManager->RemoveEventHandler(m_pEventHandler);
}

void tGame::BeginStep(float realTime, float elapsed)
{
    gfRealTime = realTime;
    gfElapsedTime = ClampMatchFrameTime(elapsed);
    ++tPositionTable::VectorCacheCycle;
}

void tNormalGame::MainLoopTask(tTask*, float realTime, float elapsed)
{
    BeginStep(realTime, elapsed);
    // Home always goes before away, so that both consoles of an online
    // match draw their random numbers in one order.
    MonitorGameFlow();
    // The flow may have made the sides on this step.
    tTeam* const sides[2] = {pHome, pAway};
    tPerson* const officials[3] = {pReferee, pHomeCoach, pAwayCoach};
    for (tTeam* side : sides)
        if (side != nullptr && side->m_pPenaltyBox != nullptr)
            side->m_pPenaltyBox->Update();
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
    for (tTeam* side : sides)
        if (side != nullptr)
            side->CheckOnFireConditions();
    for (tTeam* side : sides)
        if (side != nullptr)
            side->UpdateAnimations(gfElapsedTime);
    for (tPerson* official : officials)
        if (official != nullptr && official->bVisible)
            official->UpdateAnimLogic(gfElapsedTime);
    for (tTeam* side : sides)
        if (side != nullptr)
            side->ProcessMovementStates();
    for (tPerson* official : officials)
        if (official != nullptr)
            official->ProcessMovementState();
}

void tNormalGame::GetFaceoffXY(tFaceoffZone zone, bVector3& out)
{
    // An unknown zone drops the puck at centre ice rather than off the table.
    out = (zone >= FACEOFF_ZONE_1 && zone < NUM_FACEOFF_ZONES) ? v3FaceoffLocations[zone] : v3FaceoffLocations[0];
}

tFaceoffZone tNormalGame::GetIcingFaceoffZone(float x, float y)
{
    if (y <= 0.0f)
        return x <= 0.0f ? FACEOFF_ZONE_2 : FACEOFF_ZONE_3;
    return x <= 0.0f ? FACEOFF_ZONE_4 : FACEOFF_ZONE_5;
}

bool tNormalGame::IsLineChangesOff() const
{
    const tGameSettings* s = CurrentSettings();
    return s != nullptr && (s->lineChangeHome == 0 || s->lineChangeAway == 0);
}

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
    delete pTheGame;
    pTheGame = nullptr;
}

void MainGameLoop(tTask* task, float realTime, float elapsed)
{
    if (pTheGame != nullptr)
        pTheGame->MainLoopTask(task, realTime, elapsed);
}
