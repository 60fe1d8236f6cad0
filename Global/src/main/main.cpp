#include "Global/src/main/main.h"

#include "Global/src/ai/AIScripts.h"
#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/Game.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/arenascript/StadiumAnimations.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/debug/MatchState.h"
#include "Global/src/debug/TextBox.h"
#include "Global/src/debug/Tweaker.h"
#include "Global/src/effects/EffectDirector.h"
#include "Global/src/effects/EffectManager.h"
#include "Global/src/effects/EffectSystem.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/PKOnlineLobby.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/gRender/SprayManager.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/jumbotron/JumboTron.h"
#include "Global/src/lights/LightManager.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/nis/AnimaticLoader.h"
#include "Global/src/nis/NisScripter.h"
#include "Global/src/nis/evmatchers/EventMatcherSystem.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/phobject/PuckCollision.h"
#include "Global/src/replay/ARDirector.h"
#include "Global/src/replay/AutoReplayManager.h"
#include "Global/src/replay/HighlightManager.h"
#include "Global/src/replay/LockedReplayManager.h"
#include "Global/src/replay/ReplayBuffer.h"
#include "Global/src/replay/ReplayInterface.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bDebug.h"
#include "bWare/inc/bEntryPoint.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bList.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPlatformFile.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bTask.h"
#include "host/ee/ee.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"
#include "psx2/src/demo/PSX2DemoParameters.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "psx2/src/platmain/Overlay.h"
#include "psx2/src/platmain/PlatMain.h"
#include "psx2/src/texture/tTextureManager.h"

tTask* pEventManagerTask = nullptr;
tTask* pServiceFileSystemTask = nullptr;
tTask* pGlobalPadManagerTask = nullptr;
tTask* pSoundUpdateTask = nullptr;
void* pReplayProfiler = nullptr;

namespace {

const char* gTrace[MAX_TRACE_STEPS];
int gTraceCount = 0;

// A match object is deleted only if it exists, and its pointer is cleared
// either way: nothing may reach a match manager between matches.
template <class T>
void DeleteAndClear(T*& object)
{
    if (object == nullptr)
        return;
    T* doomed = object;
    object = nullptr;
    delete doomed;
}

}  // namespace

void mainTraceStep(const char* step)
{
    if (gTraceCount < MAX_TRACE_STEPS)
        gTrace[gTraceCount++] = step;
}

int mainTraceCount()
{
    return gTraceCount;
}

const char* mainTraceAt(int index)
{
    return index >= 0 && index < gTraceCount ? gTrace[index] : nullptr;
}

void mainTraceClear()
{
    gTraceCount = 0;
}

void ServiceFileSystem(tTask*, float, float)
{
    bServiceFileSystem();
}

void bMonitorService()
{
    if (bPSX2PlatformType == 1)
        DoMonitorSyscall(0, 0, 0);
}

void fpsUpdate() {}

void mainINIT()
{
    mainTraceStep("platReboot");
    platReboot();
    mainTraceStep("bWareInit");
    bWareInit();
    mainTraceStep("bInitTasks");
    bInitTasks(100);
    bFileRoundRobin = 0;

    // With a disc whose archive is there, its directory file lists every
    // packed file; otherwise files are found through the disc's own tree.
    mainTraceStep("bLoadDirectoryFile");
    if (bIsThereACDInTheDrive()) {
        char directoryName[256];
        char archiveName[256];
        bSNPrintf(directoryName, sizeof directoryName, "%s%s", bGetFilePathRoot(), "DIR.BIN");
        bSNPrintf(archiveName, sizeof archiveName, "%s%s", bGetFilePathRoot(), "DATA.BIN");
        // The archive is read by sector through its directory, never as one
        // file: an archive of 2 GB or more, too large for a handle, is there.
        if (bFileExists(archiveName) || bLastOpenError() == BOPEN_TOO_LARGE)
            bLoadDirectoryFile(directoryName, archiveName);
    }

    mainTraceStep("bPListInit");
    bPListInit(5120);
    mainTraceStep("tTextureManager");
    bNEW(tTextureManager)();
    mainTraceStep("InstallStandardLoadHandlers");
    theInventory.InstallStandardLoadHandlers();
    mainTraceStep("platStartUp");
    platStartUp();

    // The task manager registers its own event handler, so the event
    // manager must exist first.
    mainTraceStep("tEventManager");
    bNEW(tEventManager)();
    mainTraceStep("tTaskManager");
    bNEW(tTaskManager)(nTS_FRONTEND);
    mainTraceStep("tGlobalPadManager");
    bNEW(tGlobalPadManager)();
    mainTraceStep("resident bus tasks");
    pGlobalPadManagerTask = pTaskManager->CreateTask(tGlobalPadManager::Update, "Update Pads", 3, -1);
    pEventManagerTask = pTaskManager->CreateTask(tEventManager::SendAllPostedEvents,
                                                 "Send all Posted Events", 52, -1);
    pServiceFileSystemTask = pTaskManager->CreateTask(ServiceFileSystem, "Service File System", 1, -1);

    mainTraceStep("debug managers");
    pTextBoxFactory = bNEW(cTextBoxFactory)();
    pTweaker = bNEW(cTweaker)();
    pReplayProfiler = bMalloc(1, 0x10);

    mainTraceStep("cReplayBuffer");
    pNewReplayBuffer = bNEW(cReplayBuffer)();
    pNewReplayBuffer->InitBuffer(nReplayBufferSize);
    mainTraceStep("cLockedReplayManager");
    pReplayLocker = bNEW(cLockedReplayManager)();
    pReplayLocker->Init();

    mainTraceStep("tSound");
    bNEW(tSound)();
    mainTraceStep("cDBManager");
    bNEW(cDBManager)();
    mainTraceStep("tReplayInterface");
    bNEW(tReplayInterface)();
    mainTraceStep("cFEManager");
    cFEManager::Create();
    mainTraceStep("tLightManager");
    bNEW(tLightManager)();
    mainTraceStep("tEffectDirector");
    bNEW(tEffectDirector)();

    mainTraceStep("mainStartUp");
    mainStartUp();
    mainTraceStep("tClockManager::Initialize");
    tClockManager::Initialize();
    mainTraceStep("Update Sound");
    pSoundUpdateTask = pTaskManager->CreateTask(tSound::Update, "Update Sound", 35, -1);
    mainTraceStep("tJumboTron::Initialize");
    tJumboTron::Initialize();
    mainTraceStep("tSound::Initialize");
    pSound->Initialize();
}

void gameINIT()
{
    pPadManager->DisableDemoExit();
    LoadInGameOverlays();
    bMarkMemory();
    AnimatorEnsureGameplayAnimsLoaded();
    HumanHelper::InitializeGameElements();
    RenderGameINIT();
    if (pFEManager->mFEArea != eFE_TUTORIAL)
        AnimaticLoader::Initialize();

    DeleteAndClear(pEffectManager);
    pEffectManager = bNEW(tEffectManager)(2, 0, 0);
    gEffectsSystem.Effects_UnLoadRegion(0);
    char effectsFile[] = "Stadii\\Global.sfx";
    gEffectsSystem.Effects_LoadRegion(effectsFile);

    bNEW(tSprayManager)();
    CreateGame();
    pNewReplayBuffer->ResetRecordingState();

    bNEW(tFightManager)();
    bNEW(tGameMonitor)();
    bNEW(tNisScripter)();
    bNEW(cAutoReplayManager)();
    pAutoReplayManager->Init();
    bNEW(cEventMatcherSystem)();
    pEventMatcher->Init();
    bNEW(cARDirector)();
    bNEW(cHighlightManager)();
    pHighlightManager->Init(8);

    tCameraManager::Init();
    gAnimController.SetupAnimList("anims", true);
    if (cDBGame::mDBGameInstance != nullptr)
        cDBGame::mDBGameInstance->InitGame();
}

void gameDESTROY()
{
    pPadManager->DisableDemoExit();
    if (pLightManager != nullptr)
        pLightManager->DumpInventory();
    gEffectsSystem.Effects_UnLoadRegion(0);

    DeleteAndClear(pEffectManager);
    DeleteAndClear(pSprayManager);
    DeleteAndClear(pFightManager);
    DeleteAndClear(pGameMonitor);
    DeleteAndClear(pAutoReplayManager);
    DeleteAndClear(pEventMatcher);
    DeleteAndClear(pARDirector);
    DeleteAndClear(pHighlightManager);

    StadiumAnimationsManager_Delete();
    pSound->CleanupAfterGame();
    DestroyGame();
    DeleteAndClear(pScripter);
    if (pFEManager->mFEArea != eFE_TUTORIAL)
        AnimaticLoader::Shutdown();

    tCameraManager::Shutdown();
    RenderGameDESTROY();
    pNewReplayBuffer->ResetRecordingState();
    tCameraManager::FrontEndHack();
    bBlockUntilAllFilesClosed();
    pReplay->ExitReplay();

    // The pads are rebuilt after every match: the match's pad objects go,
    // and remapped action tables start again from the defaults.
    DeleteAndClear(pPadManager);
    bCheckMarkedMemory();
    UnloadInGameOverlays();
    bNEW(tGlobalPadManager)();
}

void GlobalInitialLoad()
{
    LoadAIScripts();
}

const char* GameStateSummary()
{
    static char summary[1536];
    const char* state = "none";
    if (pTaskManager != nullptr) {
        switch (pTaskManager->GetState()) {
        case nTS_FRONTEND: state = "FRONTEND"; break;
        case nTS_INGAME: state = "INGAME"; break;
        case nTS_LIMBO: state = "LIMBO"; break;
        case nTS_USERPAUSE: state = "USERPAUSE"; break;
        case nTS_USERREPLAY: state = "USERREPLAY"; break;
        case nTS_AUTOREPLAY: state = "AUTOREPLAY"; break;
        case nTS_DEBUG: state = "DEBUG"; break;
        case nTS_VIEWER: state = "VIEWER"; break;
        case nTS_INTERMISSION: state = "INTERMISSION"; break;
        case nTS_MOVIEPLAYER: state = "MOVIEPLAYER"; break;
        case nTS_CD_ERROR: state = "CD_ERROR"; break;
        default: state = "unknown"; break;
        }
    }
    const char* front = pFEManager != nullptr ? FEStateName(pFEManager->mState) : "none";
    // In the menus, and in a match stopped for the pause or intermission
    // screens, the screen on top says where a player would be.
    char screen[80] = "";
    const int taskState = pTaskManager != nullptr ? pTaskManager->GetState() : 0;
    if ((taskState == nTS_FRONTEND || taskState == nTS_USERPAUSE || taskState == nTS_INTERMISSION) &&
        pFEManager != nullptr && pFEManager->mFEng != nullptr) {
        // The list runs by priority: the last package is the one on top.
        const FENode* top = pFEManager->mFEng->PackList.Packages.GetTail();
        if (top != nullptr && top->GetName() != nullptr)
            bSNPrintf(screen, sizeof screen, ", screen %s", top->GetName());
    }
    char match[160];
    MatchStateSummary(match, sizeof match);
    // Once a start-up of the network was asked for: its state and address.
    char network[96] = "";
    if (cNetRuntime::m_bStartupRequested) {
        const char* status = cPlatform::GetStatusString();
        const char* address = cPlatform::GetLocalAddressString();
        bSNPrintf(network, sizeof network, ", network %s %s", status && *status ? status : cNetRuntime::StateName(),
                  address ? address : "-");
    }
    // After a link: how far the two consoles went together and how it ended.
    char lockstep[96] = "";
    if (cNetPadManager::m_bEverLinked)
        bSNPrintf(lockstep, sizeof lockstep, ", lockstep %u frames, seed %08X, desyncs %u, end %s",
                  cNetPadManager::m_uiFramesConsumed, static_cast<unsigned>(cNetPadManager::m_uiLastAgreedSeed),
                  cNetPadManager::m_uiDesyncs, cNetPadManager::EndName());
    // The online user: who is logged in, or the code of the failed login.
    char user[160] = "";
    if (const cUser* local = cUser::GetLocalUser()) {
        // Logged in through the online interface, the record it keeps: the
        // player page's counters with this console's last match folded in.
        const cAppUser& record = cDunmarNetInterface::m_LocalUser;
        const bool recorded = record.m_uProfileId != 0 && record.m_uProfileId == local->m_profile.m_profileID;
        if (local->GetState() == kUserConnected && recorded)
            bSNPrintf(user, sizeof user, ", user %s profile %u, record %d-%d-%d, goals %d-%d",
                      local->m_profile.GetName(), local->m_profile.m_profileID, record.GetNumWins(),
                      record.GetNumLosses(), record.CurrentStats().m_nNumTies, record.GetNumGoalsFor(),
                      record.GetNumGoalsAgainst());
        else if (local->GetState() == kUserConnected)
            bSNPrintf(user, sizeof user, ", user %s profile %u", local->m_profile.GetName(),
                      local->m_profile.m_profileID);
        else if (local->GetState() == kUserConnectFailure || local->GetState() == kNewUserConnectFailure)
            bSNPrintf(user, sizeof user, ", login %d", local->m_lastError);
    }
    bSNPrintf(summary, sizeof summary, "task state %s, front-end state %s%s, %s%s%s%s%s", state, front, screen, match,
              network, lockstep, user, cPKOnlineLobby::RoomSummary());
    return summary;
}

int GameMain(int argc, char** argv)
{
    DemoParams.Init(argc, argv);
    // Every data file is named relative to this root.
    bSetFilePathRoot("KREXPRO\\");
    mainINIT();
    for (;;) {
        bMonitorService();
        fpsUpdate();
        pTaskManager->RunAllTasks();
        if (eeMainLoopShouldExit())
            break;
    }
    // The reads still queued finish while the disc answers: the loaders
    // that close their archives as the program ends would otherwise service
    // the queue, and start those reads, after the host's drive is gone.
    bBlockUntilAllFilesClosed();
    return 0;
}
