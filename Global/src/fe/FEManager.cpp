/*
 * Drives the program from boot through menus, loading, match and post-game as a state machine that
 * a task steps once per call. RunState does the work of the current state and names the next one;
 * waiting states poll mbFinishedLoading, which GameContextEventHandler raises when sound loading
 * is reported done. The same handler follows the match in mGameContext. In the running state each
 * step services the pads, the screen packages and the screen engine, unless mDelay holds it.
 * Construct has to run before the first step, since it makes the engine and the singletons that
 * the states use.
 */
#include "Global/src/fe/FEManager.h"

#include <initializer_list>


#include "Global/src/FEng/FEngine.h"
#include "Global/src/ai/Game.h"
#include "Global/src/animation/Animation.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEInputs.h"
#include "Global/src/fe/FELocaleManager.h"
#include "Global/src/fe/FERender.h"
#include "Global/src/fe/FEng.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/Package.h"
#include "Global/src/fe/objects/OBTTFont.h"
#include "Global/src/fe/overlay/PKSaveSettings.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "Global/src/fe/overlays/OLManager.h"
#include "Global/src/fe/resources/FELoader.h"
#include "Global/src/fe/resources/ResMan.h"
#include "Global/src/fe/3DModels/FEGeoResourceHandler.h"
#include "Global/src/human/FaceLoaders.h"
#include "Global/src/human/FacialAnim.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "Global/src/main/main.h"
#include "Global/src/sound/MusicManager.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/taskman/TaskMan.h"
#include "bSound/src/Psx2/bDriverPS2.h"
#include "bSound/src/Psx2/bSound.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPlatformFile.h"
#include "bWare/inc/bVector.h"
#include "host/gs/libgraph.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/src/demo/PSX2DemoParameters.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "psx2/src/pad/PlatPad.h"
#include "psx2/src/texture/tTextureManager.h"

cFEManager* pFEManager = nullptr;
uint32_t gDebugPickupAndPlayMode = 0;

cDBGame* cFEManager::mDBGame = nullptr;
// Shared by all the loading stages, so a stage that starts a new load clears it, or the next wait
// would pass on the result of the last one.
uint8_t cFEManager::mbFinishedLoading = 0;
void (*cFEManager::mGameInit)() = gameINIT;
void (*cFEManager::mGameDestroy)() = gameDESTROY;

namespace {

const char* pkTKBLEGAL = "z_tkb_legal.fng";
const char* pkTITLE = "title.fng";
const char* pkMAINMENU = "main_menu.fng";
const char* pkSEASONCENTRAL = "season_central.fng";
const char* pkPLAYOFFCENTRAL = "playoffcentral.fng";
const char* pkVELMONTCUPCENTRAL = "velmontcupcentral.fng";
const char* pkTOURNEYCENTRAL = "tourneycentral.fng";
const char* pkDUNMARCUPCENTRAL = "dunmarcupcentral.fng";
const char* pkFRANCHISECENTRAL = "franchise_central.fng";
const char* pkONLINE_LOBBY = "online_lobby.fng";
const char* pkONLINE_NETCONFIG = "online_netconfig.fng";
const char* pkLINK_MATCH = "link_match.fng";
const char* pkDEMO = "demo.fng";
const char* pkREPLAY = "replay_overlay.fng";
const char* olBIO = "goal_penalty_overlay.fng";
const char* olFIGHT = "fight_hud_2.fng";

const char* const kFEAnimFile = "fe\\AnimsFE.pck";
const char* const kFEAnimInventory = "feanim";

// A read the drive never finishes must not hold the program in the wait
// for ever: after a minute of fields the disc layer's fatal error takes it.
constexpr int kDiscWaitFields = 60 * 60;

void EnterTaskState(int state)
{
    if (pTaskManager != nullptr)
        pTaskManager->NewState(state, 0xFFFF, 0);
}

void ClearPadAttributes()
{
    for (tSonyPad& pad : HardwarePads)
        pad.nAttribState = 0;
}

void PurgePeople()
{
    faceGeoLoader.PurgeItems();
    faceTextureLoader.PurgeItems();
    maskTextureLoader.PurgeItems();
    jerseyLoader.Purge();
}

void FreeScreens()
{
    if (cPKManager* pk = cPKManager::mpPKManagerInstance) {
        pk->FreeAllPackages();
        pk->ClosePackageFile();
    }
    if (cResMan* res = cResMan::mResManagerInstance) {
        res->ResetBundles();
        res->ResetAsynchBundles();
    }
}

void WaitForTheDisc()
{
    int fields = 0;
    // Blocks the caller, so sound and file system are serviced by hand here, once per vertical
    // sync. At 60 fields a second the limit of 3600 is one minute.
    while (!bIsAsyncDone(nullptr)) {
        if (bSnd != nullptr)
            bSnd->Update();
        bServiceFileSystem();
        sceGsSyncV(0);
        if (++fields == kDiscWaitFields) {
            bFatalCDErrorFunction(-1);
            // Counting starts again if the error call returns, so the error is raised once every
            // 3600 fields for as long as the read hangs.
            fields = 0;
        }
    }
}

// Opens the package file, loads each named package, and closes it again.
void LoadPackages(std::initializer_list<const char*> names)
{
    if (cResMan* res = cResMan::mResManagerInstance)
        res->SetAsynchBundles();
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    if (pk == nullptr)
        return;
    pk->OpenPackageFile();
    for (const char* name : names)
        pk->LoadPackage(name);
    pk->ClosePackageFile();
}

// An online match's settings last as long as its link: a link ended in
// the menus (left before the match, or lost) gives the player's own back.
void TakeBackSettingsOfALeftLink(const cFEManager* fe, cDBGame* db)
{
    // All of these must hold: settings on loan, link gone, menus showing and no game context.
    // After a match mGameContext is eFE_POST_GAME, so the loan lasts through the post-game screens
    // and LoadFrontEnd ends it.
    if (db != nullptr && db->SettingsLent() && !cNetPadManager::m_bConnected && fe->mContext == eFE_FRONT_END &&
        fe->mGameContext == eFE_NO_GAME)
        db->TakeBackOwnSettings();
}

void LoadPackage(const char* name)
{
    if (cPKManager* pk = cPKManager::mpPKManagerInstance)
        pk->LoadPackage(name);
}

// Loaded over the screen on top as if that one had pushed it: its child,
// holding the pads it held, so the screens below take no presses and back
// gives them back.
void LoadPackageAbove(const cFEManager* fe, const char* name)
{
    FEngine* engine = fe->mFEng;
    FEPackage* below = engine ? static_cast<FEPackage*>(engine->PackList.Packages.GetTail()) : nullptr;
    LoadPackage(name);
    FEPackage* above = engine ? static_cast<FEPackage*>(engine->PackList.Packages.GetTail()) : nullptr;
    // An unchanged tail means that no package was added; going on would make the screen its own
    // parent and then take its pads away.
    if (!below || !above || above == below)
        return;
    above->pParentPackage = below;
    // The pads are moved and not shared: if below held 0x01, above now holds 0x01 and below 0.
    above->Controllers = below->Controllers;
    below->Controllers = 0;
}

void PostArenaSelected(const cFEManager* fe)
{
    // PostEvent hands back the event, or null if there is none, so the arena is filled in after
    // the call.
    if (tEvent* e = PostEvent(ET_ARENA_SELECTED)) {
        e->d.TwoLongs[0] = static_cast<int>(fe->mArenaIndex);
        e->d.TwoLongs[1] = static_cast<int>(fe->mUseFantasyArena);
    }
}

void PostFrontEndEvent(const cFEManager* fe)
{
    // The event carries the state at the time of posting. Callers post before they switch to
    // eFE_RUNNING, so SubType tells where the front end was entered from, such as eFE_DEMO_RUNNING
    // or eFE_INIT_POSTGAME.
    if (tEvent* e = PostEvent(ET_ENTER_FRONTEND)) {
        e->SubType = fe->mState;
        e->SubType2 = fe->mFEArea;
    }
}

void FlushFEAnims()
{
    theInventory.FlushInventory(kFEAnimInventory);
}

void FlushEvents()
{
    if (pEventManager != nullptr)
        pEventManager->FlushEventQueue();
}

// The data tree of a kind (1 the playoffs, 0 the tournament), or null when
// the current tree is of the other kind or there is none.
cDBDataTree* DataTreeOfKind(int kind)
{
    cDBDataTree* tree = cDBDataTree::mDBDataTreeInstance;
    return tree != nullptr && static_cast<int>(cDBDataTree::mType) == kind ? tree : nullptr;
}

// The playoff or tourney hub: the cup's own once every user team is done,
// else the bracket's. Without a bracket of that kind there is nothing to
// be done with, so the bracket's hub shows.
void LoadCupArea(int kind, const char* cupHub, const char* hub)
{
    cResMan* res = cResMan::mResManagerInstance;
    cDBDataTree* tree = DataTreeOfKind(kind);
    // Only the matching kind of tree is asked, so a leftover tournament tree can't bring up the
    // playoff cup screen. The preload follows the same choice: cups for the cup's hub, logos for
    // the bracket's.
    if (tree != nullptr && tree->AreAllUserTeamsDone()) {
        LoadPackage(cupHub);
        if (res != nullptr)
            res->PreloadCups();
    } else {
        LoadPackage(hub);
        if (res != nullptr)
            res->PreloadLogos();
    }
}

void StartLogoModels()
{
    cResMan* res = cResMan::mResManagerInstance;
    if (res != nullptr && res->mpLogoHandler != nullptr)
        res->mpLogoHandler->StartLoad();
}

void SetJerseysFromMatch()
{
    // GetTeam is used only once mTeams exists. Side 0 and side 1 index the chosen jerseys and the
    // teams alike.
    cDBGame* db = cDBGame::mDBGameInstance;
    if (db == nullptr || db->mTeams == nullptr)
        return;
    for (int side = 0; side < 2; ++side)
        jerseyLoader.SetTeamJersey(side, static_cast<JerseyID>(db->mJerseys[side]), db->GetTeam(side));
}

void LoadHeads()
{
    jerseyLoader.LoadTeamHeads(0);
    jerseyLoader.LoadTeamHeads(1);
}

void RefreshOff()
{
    // The counterpart of the two calls in eFE_RUNNING that turn refreshing on again with the next
    // step that isn't held by mDelay.
    SetRefreshScreen(false);
    DadiDevice::m_RefreshBuffer = 0;
}

}  // namespace

cFEManager* cFEManager::Create()
{
    cFEManager* manager = bNEW(cFEManager)();
    // Set before Construct, because the event handler and the task registered there reach the
    // manager only through this pointer and do nothing while it is null.
    pFEManager = manager;
    manager->Construct();
    return manager;
}

void cFEManager::Construct()
{
    // The first step of the state machine therefore runs the boot case.
    mState = eFE_BOOTING;
    mContext = eFE_FRONT_END;
    mGameContext = eFE_NO_GAME;
    mFEArea = eFE_NO_AREA;
    mInstantAction = 0;
    mDelay = 0;
    mElapsedSeconds = -1.0f;
    mPadInitElapsedSeconds = 0.0f;
    mUseFantasyArena = 0;

    // The engine's objects are matrices the vector unit reads: 32-byte blocks.
    mFEng = new (bMalloc(sizeof(FEngine), 16)) FEngine();
    mFEngInterface = bNEW(cFEng)();
    cFELoader::FELoaderInit();
    cFEInputs::Initialize();
    mpInputs = cFEInputs::mFEInputs;
    cPKManager::Initialize();
    mpPKMan = cPKManager::mpPKManagerInstance;
    mDBGame = cDBGame::mDBGameInstance;
    FELocaleManager::Initialize();
    cResMan::ResManagerInit();
    // The interface is attached before the engine is set up and allowed to execute.
    mFEng->pInterface = mFEngInterface;
    mFEng->SetNumJoyPads(8);
    mFEng->SetInitialState();
    mFEng->SetExecution(true);

    for (int pad = 0; pad < 8; ++pad) {
        mPadRemovalProcessing[pad] = 0;
        mRebootTimeout[pad] = 0.0f;
        bSoftResetPressed[pad] = 0;
    }
    // A starting value only: LoadFrontEnd resets it to 0, and SetArenaIndex replaces it with the
    // home team's stadium.
    mArenaIndex = mDBGame != nullptr ? mDBGame->mGameTeams[eHOME] : 0;

    if (pEventManager != nullptr)
        mGameContextEventHandler = pEventManager->AddEventHandler(GameContextEventHandler, 1, ED_ALL, 1);
    if (pTaskManager != nullptr)
        mStateMachineTask = pTaskManager->CreateTask(StateMachine, "FE StateMachine", 45, -1);
    mpOLManager = bNEW(cOLManager)(mFEng);
    mInEquipmentScreen = 0;
    // Relies on FELocaleManager::Initialize above. A failed load doesn't stop the start-up;
    // lookups then report that no language is loaded.
    if (FELocaleManager::mpFELocaleManager != nullptr)
        FELocaleManager::mpFELocaleManager->LoadLocaleFile(LOC_ENGLISH);
}

void cFEManager::StateMachine(tTask*, float, float deltaTime)
{
    if (pFEManager != nullptr)
        pFEManager->RunState(deltaTime);
}

void cFEManager::SetState(eFE_STATE state)
{
    mState = state;
    // States that tear something down switch refreshing off as soon as they are requested, one
    // step before their own case runs in RunState.
    switch (state) {
    case eFE_EXIT_BOOTING:
    case eFE_START_DEMO:
    case eFE_EXIT_FRONT:
    case eFE_EXIT_GAME:
    case eFE_EXIT_POSTGAME:
        RefreshOff();
        break;
    default:
        break;
    }
}

void cFEManager::SetContext(eFE_CONTEXT context)
{
    // While the demo flag is set, requests are dropped, so the states shared with a normal match
    // can't overwrite it. Code that sets or clears the flag writes mContext directly.
    if (mContext & eFE_DEMO_MODE)
        return;
    mContext = context;
}

void cFEManager::SetArenaIndex(unsigned arena)
{
    mArenaIndex = arena;
    // Indices from 81 up also mark a fantasy arena. A lower index leaves the flag alone; the
    // overload without an argument clears it.
    if (arena >= 81)
        mUseFantasyArena = 1;
}

void cFEManager::SetArenaIndex()
{
    mUseFantasyArena = 0;
    cDBGame* game = cDBGame::mDBGameInstance;
    // Without match data the index keeps its old value, while the fantasy flag is already cleared.
    if (game != nullptr && game->mTeams != nullptr)
        mArenaIndex = game->GetTeam(eHOME)->stadiumIndex;
}

int cFEManager::GameContextEventHandler(tEvent* event)
{
    cFEManager* fe = pFEManager;
    if (fe == nullptr || event == nullptr)
        return 0;
    switch (event->m_type) {
    case ET_FE_SOUND_LOADED:
    case ET_ARENA_SOUND_LOADED:
        mbFinishedLoading = 1;
        break;
    // The arena loads in two stages: its data being in only asks for its sound, and
    // mbFinishedLoading goes up when ET_ARENA_SOUND_LOADED arrives.
    case ET_ARENA_LOADED:
        PostEvent(ET_LOAD_ARENA_SOUND);
        break;
    case ET_READY_TO_ROCK:
        // Ends the hold that eFE_WAIT_GAME_3 puts on the running state, so input and drawing start
        // with the next step.
        fe->mDelay = 0;
        ClearPadAttributes();
        break;
    case ET_FIGHT_START:
    case ET_DROP_GLOVES:
        fe->mGameContext = eFE_FIGHTING;
        break;
    case ET_BREAKINPLAY:
        // Other breaks in play leave the context as it is; only a fight changes it.
        if (event->SubType == FR_FIGHT)
            fe->mGameContext = eFE_FIGHTING;
        break;
    // A decided fight leads back to normal play, which undoes eFE_FIGHTING.
    case ET_FIGHT_WINNER:
    case ET_PERIOD_START:
    case ET_FACEOFFLINEUP:
        fe->mGameContext = eFE_IN_PERIOD;
        break;
    case ET_INTERMISSION:
        fe->mGameContext = eFE_INTERMISSION;
        break;
    case ET_GAMEOVER:
        fe->mGameContext = eFE_POST_GAME;
        break;
    case ET_GAME_INTRO:
    case ET_ENTER_ARENA:
        fe->mGameContext = eFE_PRE_GAME;
        break;
    default:
        break;
    }
    return 0;
}

void cFEManager::RunState(float deltaTime)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    cResMan* res = cResMan::mResManagerInstance;
    cPKManager* pk = cPKManager::mpPKManagerInstance;

    // The state is read once per call, so a SetState inside a case takes effect on the next call.
    // Each case is therefore one step, and long loads are split over several.
    switch (mState) {
    case eFE_RESTART:
        SetState(eFE_RUNNING);
        SetContext(eFE_BOOTING_MODE);
        break;

    case eFE_BOOTING: {
        LoadBarEnd();
        // The player's settings from the card are in place before the title.
        LoadSettingsAtBoot();
        EnterTaskState(nTS_FRONTEND);
        SetState(eFE_RUNNING);
        SetContext(eFE_BOOTING_MODE);
        LoadPackages({pkTKBLEGAL});
        bMatrix4x4 identity;
        bIdentityMatrix(&identity);
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, identity);
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, identity);
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_PROJECTION, identity);
        // Comes after the three transforms so that it works from all of them.
        DadiMatrixSystem::RebuildCTM(0);
        break;
    }

    case eFE_EXIT_BOOTING:
        if (pk != nullptr)
            pk->FreeAllPackages();
        if (res != nullptr)
            res->ResetAsynchBundles();
        SetState(eFE_INIT_FRONT);
        break;

    case eFE_START_DEMO:
        if (db != nullptr && db->mGameData != nullptr)
            for (int pad = 0; pad < 8; ++pad)
                db->mGameData->padSides[pad] = eNO_SIDES;
        // Added to the context by hand. From here SetContext is ignored, so eFE_INIT_GAME's
        // request for eFE_IN_GAME has no effect, until eFE_EXIT_GAME strips the flag.
        mContext = static_cast<eFE_CONTEXT>(mContext | eFE_DEMO_MODE);
        if (db != nullptr) {
            // The backup has to precede the default settings, or the player's own would be lost;
            // eFE_EXIT_GAME calls Restore once the demo is over.
            db->Backup();
            db->SetDefaultGameSettings(true);
        }
        if (pSound != nullptr)
            pSound->BeginLoadScreen();
        // Cleared so that eFE_WAIT_GAME_1 really waits for a load to finish.
        mbFinishedLoading = 0;
        PostEvent(ET_LEAVE_FRONTEND);
        FlushFEAnims();
        SetState(eFE_INIT_GAME);
        FreeScreens();
        SetArenaIndex();
        break;

    case eFE_RELOAD_FESOUND_AFTER_DEMO:
        // Waits for the menu sound that eFE_EXIT_GAME asked for.
        if (mbFinishedLoading)
            SetState(eFE_DEMO_RUNNING);
        break;

    case eFE_DEMO_RUNNING:
        ClearPadAttributes();
        mDelay = 0;
        EnterTaskState(nTS_FRONTEND);
        // Posted before the state changes, so the event names eFE_DEMO_RUNNING as its origin.
        PostFrontEndEvent(this);
        SetState(eFE_RUNNING);
        SetContext(eFE_BOOTING_MODE);
        LoadPackages({pkTITLE});
        LoadBarEnd();
        break;

    case eFE_INIT_FRONT:
        mInstantAction = 0;
        ClearPadAttributes();
        mDelay = 0;
        theInventory.LoadFile(kFEAnimFile, kFEAnimInventory, 16);
        // Raised by hand, not by an event, so eFE_LOAD_FRONT goes on at the next step. The first
        // real wait is eFE_WAIT_LOAD_FRONT.
        mbFinishedLoading = 1;
        SetState(eFE_LOAD_FRONT);
        if (db != nullptr && db->GetGameSettings()->musicSetting == 1 && g_pMusicManager != nullptr) {
            g_pMusicManager->PlayFrontEndSoundtrack();
            g_pMusicManager->SetMusicMode(eMM_SOUNDTRACK);
        }
        break;

    case eFE_LOAD_FRONT:
        if (mbFinishedLoading) {
            PostEvent(ET_LOAD_FE_SOUND);
            mbFinishedLoading = 0;
            SetState(eFE_WAIT_LOAD_FRONT);
        }
        break;

    case eFE_WAIT_LOAD_FRONT:
        if (mbFinishedLoading)
            LoadFrontEnd();
        break;

    case eFE_EXIT_FRONT:
        if (pSound != nullptr)
            pSound->BeginLoadScreen();
        // Still raised from the menus' own loading; left so, eFE_WAIT_GAME_1 would pass at once.
        mbFinishedLoading = 0;
        FlushFEAnims();
        PurgePeople();
        PostEvent(ET_LEAVE_FRONTEND);
        PostEvent(ET_FE_ANNOUNCE_GAME_MATCHUP);
        SetState(eFE_INIT_LOADING);
        FreeScreens();
        break;

    case eFE_INIT_LOADING:
        SetState(eFE_EXIT_LOADING);
        break;

    case eFE_EXIT_LOADING:
        // The demo is tested first, so it wins over the area; of the rest, only the tutorial has a
        // start of its own.
        if (IsDemoMode())
            SetState(eFE_DEMO_RUNNING);
        else if (mFEArea == eFE_TUTORIAL)
            SetState(eFE_INIT_TUTORIAL);
        else
            SetState(eFE_INIT_GAME);
        break;

    case eFE_INIT_GAME:
        LoadingDISPLAY(224, 265, 64, 64, 2);
        PurgePeople();
        // Outstanding reads are finished before the match's packages are opened and loaded.
        WaitForTheDisc();
        SetContext(eFE_IN_GAME);
        mGameContext = eFE_PRE_GAME;
        if (IsDemoMode())
            LoadPackages({pkDEMO});
        else
            LoadPackages({olHUD, olBIO, olFIGHT, pkPAUSEGAME, pkREPLAY});
        if (res != nullptr)
            res->WaitAndClose();
        LoadIndicatorFonts();
        PostEvent(ET_INIT_LOADING);
        // The state moves on before mGameInit runs, so a state requested during the game's
        // start-up would not be overwritten here.
        SetState(eFE_WAIT_GAME_1);
        mGameInit();
        // Registered only for a franchise match; ExitGame removes the handler under the same test,
        // before the game is destroyed.
        if (mFEArea == eFE_FRANCHISE && db != nullptr && db->mTaskTracker != nullptr)
            db->mTaskTracker->RegisterEventHandler();
        break;

    case eFE_WAIT_GAME_1:
        if (mbFinishedLoading) {
            PostArenaSelected(this);
            // The flag stays raised on purpose of the next test: eFE_WAIT_GAME_2 is held up by the
            // jerseys and the sound, not by a new event.
            SetState(eFE_WAIT_GAME_2);
            SetJerseysFromMatch();
            LoadHeads();
        }
        break;

    case eFE_WAIT_GAME_2:
        if (mbFinishedLoading && !jerseyLoader.IsLoading() && (pSound == nullptr || !pSound->IsLoading())) {
            // The backs are built only once the jersey loader is idle, since they depend on what
            // it has loaded.
            jerseyLoader.BuildActiveBacks();
            // Lowered before the arena is requested, so that eFE_WAIT_GAME_3 waits for the arena
            // and then its sound.
            mbFinishedLoading = 0;
            PostEvent(ET_PARSE_ARENA);
            PostEvent(ET_ARENA_LOADCOMMON);
            SetState(eFE_WAIT_GAME_3);
        }
        break;

    case eFE_WAIT_GAME_3:
        if (mbFinishedLoading) {
            PostEvent(ET_ENTER_ARENA);
            // Holds eFE_RUNNING without input or drawing until ET_READY_TO_ROCK arrives.
            mDelay = 1;
            RefreshOff();
            SetState(eFE_RUNNING);
            EnterTaskState(nTS_INGAME);
            if (mFEArea == eFE_TUTORIAL)
                mGameContext = eFE_PRE_GAME;
        }
        break;

    // Nothing happens in these states; they last until something else calls SetState.
    case eFE_WAIT_GAME_4:
    case eFE_WAIT_TUTORIAL_2:
    case eFE_IDLE:
        break;

    case eFE_EXIT_GAME:
        ExitGame();
        if (IsDemoMode()) {
            if (db != nullptr)
                db->RandomizeTeams();
            PostEvent(ET_LOAD_FE_SOUND);
            mbFinishedLoading = 0;
            SetState(eFE_RELOAD_FESOUND_AFTER_DEMO);
            // Written directly because SetContext refuses while the flag is set. From here
            // eFE_DEMO_RUNNING and eFE_INIT_POSTGAME can set their own contexts.
            mContext = static_cast<eFE_CONTEXT>(mContext & ~eFE_DEMO_MODE);
            if (db != nullptr)
                db->Restore(true);
            // A demo-disc run goes to the post-game screens (and from them
            // back to the launcher) instead of the title; the last of these
            // requests is the one that counts.
            if (DemoParams.mEndReason != DEMO_END_NONE)
                SetState(eFE_INIT_POSTGAME);
            if (DemoParams.mStartInDemoMode)
                SetState(eFE_INIT_POSTGAME);
        } else {
            SetState(eFE_INIT_POSTGAME);
        }
        break;

    case eFE_INIT_TUTORIAL:
        LoadingDISPLAY(224, 265, 64, 64, 2);
        PurgePeople();
        // Set before eFE_WAIT_TUTORIAL_1 posts the arena selection, which sends this index.
        mArenaIndex = 80;
        WaitForTheDisc();
        LoadPackages({pkPAUSEGAME});
        PostEvent(ET_INIT_LOADING);
        SetState(eFE_WAIT_TUTORIAL_1);
        mGameInit();
        break;

    case eFE_WAIT_TUTORIAL_1:
        if (mbFinishedLoading) {
            PostArenaSelected(this);
            // Joins the normal match path here, so jerseys, arena and the start of play are
            // handled by the same two waits. Only the jerseys are requested differently, through
            // LoadBothTeams.
            SetState(eFE_WAIT_GAME_2);
            jerseyLoader.LoadBothTeams();
            LoadHeads();
        }
        break;

    case eFE_EXIT_TUTORIAL:
        WaitForTheDisc();
        PurgePeople();
        // The queue is flushed before the leaving events are posted; the other way round, the
        // flush would throw them away too.
        FlushEvents();
        PostEvent(ET_LEAVE_ARENA);
        PostEvent(ET_END_ARENA_SOUND);
        EnterTaskState(nTS_FRONTEND);
        PostEvent(ET_FREE_ALL_TEXTURES);
        FreeScreens();
        mGameDestroy();
        // Goes straight to the menus, without the post-game screens.
        SetState(eFE_INIT_FRONT);
        break;

    case eFE_INIT_POSTGAME:
        ClearPadAttributes();
        mDelay = 0;
        EnterTaskState(nTS_FRONTEND);
        PostFrontEndEvent(this);
        SetState(eFE_RUNNING);
        SetContext(eFE_FRONT_END);
        // Not eFE_NO_GAME, so settings lent by an online match stay in force on these screens.
        mGameContext = eFE_POST_GAME;
        if (res != nullptr) {
            res->SetBundles();
            res->SetAsynchBundles();
        }
        // Opened by hand, as the packages here are loaded one at a time; it stays open until the
        // last of them is in.
        if (pk != nullptr)
            pk->OpenPackageFile();
        LoadPackage(pkBG);
        // The hockey school has no result to show: back to the main menu.
        if (mFEArea == eFE_PICKUP_AND_PLAY || mFEArea == eFE_TUTORIAL) {
            LoadPackage(pkMAINMENU);
            // Replaces the eFE_RUNNING set above, so the next step already leaves post-game and
            // goes on to eFE_INIT_FRONT.
            SetState(eFE_EXIT_POSTGAME);
        } else {
            LoadPackage(pkEXIT_DEMO);
        }
        if (pk != nullptr)
            pk->ClosePackageFile();
        if (res != nullptr)
            res->PreloadMemCards();
        // Preloads what the area's next screen shows, by the same choice LoadFrontEnd makes: cups
        // when all user teams are done, otherwise logos, and icons for the main menu.
        switch (mFEArea) {
        case eFE_SEASON:
            if (res != nullptr)
                res->PreloadLogos();
            break;
        case eFE_PLAYOFF:
        case eFE_TOURNEY: {
            cDBDataTree* tree = DataTreeOfKind(mFEArea == eFE_PLAYOFF ? 1 : 0);
            if (res != nullptr) {
                if (tree != nullptr && tree->AreAllUserTeamsDone())
                    res->PreloadCups();
                else
                    res->PreloadLogos();
            }
            break;
        }
        case eFE_FRANCHISE:
            break;
        default:
            if (res != nullptr)
                res->PreloadIcons();
            StartLogoModels();
            break;
        }
        break;

    case eFE_EXIT_POSTGAME:
        FlushEvents();
        PostEvent(ET_FREE_ALL_TEXTURES);
        SetState(IsDemoMode() ? eFE_DEMO_RUNNING : eFE_INIT_FRONT);
        if (pk != nullptr) {
            pk->FreeAllPackages();
            pk->ClosePackageFile();
        }
        break;

    // Starts a cycle of matches without menus: random teams, two waits, eFE_RUNNING, then
    // eFE_EXIT_INFINITE_LOOP, which leads back here.
    case eFE_INIT_INFINITE_LOOP:
        if (db != nullptr)
            db->RandomizeTeams();
        SetArenaIndex();
        mbFinishedLoading = 0;
        PostArenaSelected(this);
        SetState(eFE_WAIT_INFINITE_LOOP_1);
        mGameInit();
        break;

    case eFE_WAIT_INFINITE_LOOP_1:
        if (mbFinishedLoading) {
            SetState(eFE_WAIT_INFINITE_LOOP_2);
            // The last match's jerseys are dropped before the new teams' are requested.
            jerseyLoader.Purge();
            jerseyLoader.LoadBothTeams();
            LoadHeads();
        }
        break;

    case eFE_WAIT_INFINITE_LOOP_2:
        if (mbFinishedLoading && !jerseyLoader.IsLoading()) {
            jerseyLoader.BuildActiveBacks();
            mbFinishedLoading = 0;
            PostEvent(ET_PARSE_ARENA);
            PostEvent(ET_ENTER_ARENA);
            SetState(eFE_RUNNING);
            SetContext(eFE_IN_GAME);
            mGameContext = eFE_PRE_GAME;
            // There is no third wait for the arena as in a normal match; the running state is
            // entered now and mDelay holds it until ET_READY_TO_ROCK.
            mDelay = 1;
            RefreshOff();
            EnterTaskState(nTS_INGAME);
        }
        break;

    case eFE_EXIT_INFINITE_LOOP:
        FlushEvents();
        PostEvent(ET_LEAVE_ARENA);
        PostEvent(ET_END_ARENA_SOUND);
        EnterTaskState(nTS_FRONTEND);
        mGameDestroy();
        jerseyLoader.Purge();
        SetState(eFE_INIT_INFINITE_LOOP);
        break;

    case eFE_SHUTDOWN:
        FlushFEAnims();
        PurgePeople();
        // eFE_IDLE does nothing, so the clean-up runs once.
        SetState(eFE_IDLE);
        FreeScreens();
        if (g_pMusicManager != nullptr) {
            g_pMusicManager->StopSoundtrack();
            bSnd_Flush(true);
        }
        DemoParams.Fini();
        break;

    case eFE_RUNNING: {
        // While held, nothing is serviced or drawn, and refreshing stays off as RefreshOff left
        // it.
        if (mDelay) {
            DadiDevice::ResetFrameDelay(true);
            break;
        }
        DadiDevice::m_RefreshBuffer = 1;
        SetRefreshScreen(true);
        DadiDevice::ResetFrameDelay(false);
        TakeBackSettingsOfALeftLink(this, db);
        // Pads are read before the packages and the engine run, so both see this step's buttons.
        cFEInputs::Service(deltaTime);
        if (pk != nullptr)
            pk->Service(deltaTime);
        // In this screenshot mode the engine is neither updated nor drawn, but pads and packages
        // are still serviced and EndFrame still runs.
        if (nScreenShotMode != SSM_NO_FRONT_END) {
            cFERender* render = cFERender::mFERenderInstance;
            if (render != nullptr) {
                render->PlatDrawBegin();
                render->DrawBegin();
            }
            if (res != nullptr)
                res->Update();
            if (mFEng != nullptr) {
                // The engine counts 1200 units a second in whole numbers: a step of 1/60 s gives
                // 20, and a fraction is cut off.
                mFEng->Update(static_cast<int>(1200.0f * deltaTime));
                mFEng->Render();
            }
            if (render != nullptr) {
                render->DrawEnd();
                render->PlatDrawEnd();
            }
        }
        if (pk != nullptr)
            pk->EndFrame();
        break;
    }
    }
}

void cFEManager::LoadFrontEnd()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    cResMan* res = cResMan::mResManagerInstance;

    mbFinishedLoading = 0;
    gAnimController.SetupAnimList(kFEAnimInventory, false);

    if (db != nullptr) {
        // The first 32-bit word of each user's statistics must outlive ResetGameData, so it is set
        // aside for all eight users and written back afterwards.
        uint32_t kept[8];
        for (int user = 0; user < 8; ++user)
            kept[user] = *reinterpret_cast<uint32_t*>(db->GetUserGameStats(user));
        db->ResetGameData();
        for (int user = 0; user < 8; ++user)
            *reinterpret_cast<uint32_t*>(db->GetUserGameStats(user)) = kept[user];
    }

    mArenaWeather = 0;
    mArenaIndex = 0;
    // Whatever settings an online match was played with, the player's own
    // are back for the menus.
    if (db != nullptr)
        db->TakeBackOwnSettings();

    EnterTaskState(nTS_FRONTEND);
    // mState is still eFE_WAIT_LOAD_FRONT here, and that is what the event reports.
    PostFrontEndEvent(this);

    SetState(eFE_RUNNING);
    SetContext(eFE_FRONT_END);
    mGameContext = eFE_NO_GAME;

    if (res != nullptr) {
        res->SetBundles();
        res->SetAsynchBundles();
    }
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    if (pk != nullptr)
        pk->OpenPackageFile();
    // Loaded before the hub, which so comes after it in the engine's package list.
    LoadPackage(pkBG);

    switch (mFEArea) {
    case eFE_SEASON:
        LoadPackage(pkSEASONCENTRAL);
        if (res != nullptr)
            res->PreloadLogos();
        break;
    case eFE_PLAYOFF:
        LoadCupArea(1, pkVELMONTCUPCENTRAL, pkPLAYOFFCENTRAL);
        break;
    case eFE_TOURNEY:
        LoadCupArea(0, pkDUNMARCUPCENTRAL, pkTOURNEYCENTRAL);
        break;
    case eFE_FRANCHISE:
        LoadPackage(pkFRANCHISECENTRAL);
        break;
    case eFE_ONLINE_EXHIBITION:
    case eFE_ONLINE_TOURNAMENT:
        LoadPackage(pkONLINE_LOBBY);
        break;
    default:
        if (res != nullptr)
            res->PreloadIcons();
        LoadPackage(pkMAINMENU);
        StartLogoModels();
        // Both consoles of a match linked by hand meet again where they
        // made the link, as long as online play still runs.
        if (mbBackToLinkScreen && cDunmarNetInterface::m_bRunning) {
            // The order matters: the first call moves the pads from the main menu to the net
            // configuration, the second from there to the link screen, which ends up on top with
            // the pads.
            LoadPackageAbove(this, pkONLINE_NETCONFIG);
            LoadPackageAbove(this, pkLINK_MATCH);
        }
        break;
    }
    // Cleared whichever area was loaded, so the request counts for one return only.
    mbBackToLinkScreen = 0;

    if (res != nullptr)
        res->PreloadMemCards();
    if (pk != nullptr)
        pk->ClosePackageFile();
    // The loading bar ends last, once the screens are in place.
    LoadBarEnd();
}

void cFEManager::ExitGame()
{
    cDBGame* db = cDBGame::mDBGameInstance;

    // No read may still be under way when the textures, models and screens below are released.
    WaitForTheDisc();
    if (mFEArea == eFE_FRANCHISE && db != nullptr && db->mTaskTracker != nullptr)
        db->mTaskTracker->UnregisterEventHandler();
    if (pTextureManager != nullptr)
        pTextureManager->FlushTextureCache(true);
    PurgePeople();
    // Flushed before the two leaving events are posted, so leftovers of the match are dropped but
    // these are kept.
    FlushEvents();
    PostEvent(ET_LEAVE_ARENA);
    PostEvent(ET_END_ARENA_SOUND);
    EnterTaskState(nTS_FRONTEND);
    PurgeUnassignedFacialAnims();
    FreeIndicatorFonts();
    PostEvent(ET_FREE_ALL_TEXTURES);
    FreeScreens();
    // Comes last, after the textures and screens that were loaded for the match are released.
    mGameDestroy();
}

const char* FEStateName(eFE_STATE state)
{
    // Indexed by the state's value, so the names must keep the order of eFE_STATE. A new state
    // without a name would leave a null at the end of the table.
    static const char* const kNames[eFE_NUM_STATES] = {
        "restart",          "booting",        "exit booting",   "start demo",     "reload fe sound after demo",
        "demo running",     "init front",     "exit front",     "init loading",   "exit loading",
        "init game",        "exit game",      "init tutorial",  "exit tutorial",  "init postgame",
        "exit postgame",    "init infinite loop", "exit infinite loop", "running", "idle",
        "load front",       "wait load front", "wait game 1",   "wait game 2",    "wait game 3",
        "wait game 4",      "wait infinite loop 1", "wait infinite loop 2", "wait tutorial 1", "wait tutorial 2",
        "shutdown",
    };
    const int n = static_cast<int>(state);
    // Values outside the table are caught here: -1 gives "unknown", 0 gives "restart".
    return n >= 0 && n < eFE_NUM_STATES ? kNames[n] : "unknown";
}
