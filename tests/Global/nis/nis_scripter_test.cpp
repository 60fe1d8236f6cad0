// The cinematic scripter: which script each stoppage starts, how its waits
// hold and pass and who may skip them, and a match that the scripts carry
// from set-up through faceoffs, goals, period ends and the intermission to
// the end of the game; the sides around a cinematic and a fight's start.
#include <gtest/gtest.h>

#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/ai/Brain.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/player.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/effects/EffectDirector.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "Global/src/gRender/BenchSystem.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/gRender/ScreenEffects.h"
#include "Global/src/jumbotron/JumboTron.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/nis/AnimaticLoader.h"
#include "Global/src/nis/AnimaticStream.h"
#include "Global/src/nis/NisScripter.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/replay/ARDirector.h"
#include "Global/src/replay/ReplayInterface.h"
#include "Global/src/sound/MusicManager.h"
#include "Global/src/sound/Sound.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "tests/Global/camera/CameraTestSupport.h"
#include "tests/Global/ai/SceneFixture.h"
#include "tests/Global/gRender/BipedPoseFixture.h"

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// A regular match of the match database's two sides, set up as gameINIT
// sets one up and run frame by frame in the frame's priorities: the clocks,
// the scripter, the match step and the event delivery.
class NisMatch : public BipedPoseTest {
protected:
    void SetUp() override
    {
        BipedPoseTest::SetUp();
        savedLockStep = cNetPadManager::m_bSendingEvents;
        savedConnected = cNetPadManager::m_bConnected;
        savedFrameTime = g_fDeterministicFrameTime;
        savedFE = pFEManager;
        savedGame = cDBGame::mDBGameInstance;
        cNetPadManager::m_bSendingEvents = true;
        g_fDeterministicFrameTime = FRAME;
        frontEnd.mFEArea = eFE_ARCADE;
        pFEManager = &frontEnd;

        // The league's tables, empty (no such file): every side takes its
        // first roster slot in goal. The match database hears the bus (it
        // counts the periods), so it comes after it.
        players = std::make_unique<cDBPlayers>("fe\\no_such_table.db");
        rosters = std::make_unique<cDBRosters>("fe\\no_such_table.db", players.get());
        db = std::make_unique<cDBGame>();
        settings().periodLength = 1;
        db->GetAdvancedSettings()->afterWhistleTime = 1.0f;
        data().period = 1;

        // The animatics stream from the disc as the match plays.
        fileTask = pTaskManager->CreateTask(ServiceFiles, "Service File System", 1, -1);
        clockTask = pTaskManager->CreateTask(tClockManager::Update, "Update Clocks", 2, -1);
        eventTask = pTaskManager->CreateTask(tEventManager::SendAllPostedEvents, "Send all Posted Events", 52, -1);
        recorder = events->AddEventHandler(Record, this, 1000, ED_ALL, 1);
        // What answers the scripts' requests on the bus: the sound system's
        // music and the arena's video board, as start-up makes them.
        savedMusic = g_pMusicManager;
        g_pMusicManager = &music;
        soundHandler = events->AddEventHandler(tSound::EventHandler, 1000, ED_SOUND, 1);
        board = std::make_unique<tJumboTron>();
        AnimaticLoader::Initialize();
        CreateGame();
        scripter = new tNisScripter;
    }

    void TearDown() override
    {
        DestroyGame();
        delete scripter;
        AnimaticLoader::Shutdown();
        board.reset();
        events->RemoveEventHandler(soundHandler);
        g_pMusicManager = savedMusic;
        cOLHud::gHud = nullptr;
        cNetPadManager::m_bConnected = savedConnected;
        cNetPadManager::m_nNISClearableEvent = 0;
        events->RemoveEventHandler(recorder);
        pTaskManager->DeleteTask(eventTask);
        pTaskManager->DeleteTask(clockTask);
        pTaskManager->DeleteTask(fileTask);
        db.reset();
        rosters.reset();
        players.reset();
        cDBGame::mDBGameInstance = savedGame;
        pFEManager = savedFE;
        cNetPadManager::m_bSendingEvents = savedLockStep;
        g_fDeterministicFrameTime = savedFrameTime;
        BipedPoseTest::TearDown();
    }

    tGameSettings& settings() { return *db->GetGameSettings(); }
    tGameData& data() { return *db->GetGameData(); }
    tNormalGame& game() { return *static_cast<tNormalGame*>(pTheGame); }

    void Frame()
    {
        pTaskManager->RunAllTasks();
        ++frames;
    }
    void Run(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Runs frames until the condition holds; false when it did not within
    // the limit.
    template <class F>
    bool RunUntil(F done, int limit)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }
    bool RunUntilSubState(tPlaySubState s, int limit)
    {
        return RunUntil([s] { return tGame::ePlaySubState == s; }, limit);
    }
    bool RunUntilScript(const Instruction* s, int limit)
    {
        return RunUntil([this, s] { return scripter->script == s && scripter->state != SS_DONE; }, limit);
    }
    // From set-up to live play after the intro.
    void ReachLivePlay()
    {
        ASSERT_TRUE(RunUntilSubState(PSS_GAME_PLAY, 20 * 60));
    }

    // The match blows the whistle for the reason, as its rules and events do.
    void Whistle(tFaceoffReason reason, int offender = 0)
    {
        game().eFaceoffReason = reason;
        game().nOffendingTeam = offender;
        tGame::ePlaySubState = PSS_BLOW_WHISTLE;
    }
    // A goal for the side, reported the way the match reports one.
    void Goal(int side)
    {
        tEvent* e = pEventManager->MakeEvent(ET_GOAL);
        e->Team = side;
        e->SubType = 0;
        for (int& p : e->Players)
            p = -1;
        tTeam* scorers = side == 0 ? pHome : pAway;
        e->Players[0] = scorers->m_aNowPlaying[0]->nRosterNumber;
        Whistle(FR_GOAL, side);
    }
    // The period clock with that many seconds left.
    void ClockAt(float left)
    {
        tGame::pGameClock->counter = left;
        tGame::pGameClock->CalcDisplayValues();
    }

    int Heard(tEventType type) const
    {
        int n = 0;
        for (tEventType t : heard)
            n += t == type;
        return n;
    }

    cFEManager frontEnd;
    std::unique_ptr<cDBPlayers> players;
    std::unique_ptr<cDBRosters> rosters;
    std::unique_ptr<cDBGame> db;
    tNisScripter* scripter = nullptr;
    cKrexMusicManager music;
    std::unique_ptr<tJumboTron> board;
    std::vector<tEventType> heard;
    int frames = 0;
    int jumbotronTeam = -2;  // the side of the last video-board animation asked for
    struct {
        int team, player, goals, level;
    } lastSave = {-1, -1, -1, -1};  // the last failed shootout attempt reported
    int puckDroppedFrame = -1;
    bVector3 puckDroppedAt{0.0f, 0.0f, 0.0f};

private:
    static void ServiceFiles(tTask*, float, float) { bServiceFileSystem(); }
    static int Record(void* self, tEvent* e)
    {
        NisMatch* m = static_cast<NisMatch*>(self);
        m->heard.push_back(e->m_type);
        if (e->m_type == ET_JUMBOTRON_LOAD_ANIM)
            m->jumbotronTeam = e->Team;
        if (e->m_type == ET_SHOOTOUT_SAVE)
            m->lastSave = {e->Team, e->Players[0], e->SubType, e->SubType2};
        if (e->m_type == ET_PUCKDROPPED) {
            m->puckDroppedFrame = m->frames;
            m->puckDroppedAt = e->v3Location;
        }
        return 0;
    }

    cFEManager* savedFE = nullptr;
    cDBGame* savedGame = nullptr;
    tTask* fileTask = nullptr;
    cKrexMusicManager* savedMusic = nullptr;
    tEventHandlerNode* soundHandler = nullptr;
    tTask* clockTask = nullptr;
    tTask* eventTask = nullptr;
    tEventHandlerNode* recorder = nullptr;
    bool savedLockStep = false;
    bool savedConnected = false;
    float savedFrameTime = 0.0f;
};

TEST_F(NisMatch, TheIntroCarriesTheMatchFromSetUpToLivePlay)
{
    ASSERT_TRUE(RunUntilScript(introScript, 10));
    EXPECT_EQ(tGame::ePlaySubState, PSS_NIS);
    // The scripter runs ahead of the match step: the frame that reads the
    // faceoff instruction also warps the sides to their spots.
    ASSERT_TRUE(RunUntil([this] { return scripter->state == SS_DONE; }, 10 * 60));
    EXPECT_EQ(tGame::ePlaySubState, PSS_DROP_PUCK);
    ReachLivePlay();
    EXPECT_EQ(scripter->state, SS_DONE);
    EXPECT_EQ(Heard(ET_NIS_DONE), 1);
    EXPECT_EQ(Heard(ET_FACEOFFLINEUP), 1);
    EXPECT_EQ(Heard(ET_PUCKDROPPED), 1);
    // The intro waited for its music to begin.
    EXPECT_EQ(Heard(ET_INTRO_MUSIC_STATUS), 1);
    EXPECT_EQ(Heard(ET_INTRO_MUSIC_BEGUN), 1);
    EXPECT_EQ(scripter->m_nWaitsTimedOut, 0);
    // The intro's faceoff cinematic gave the pads their players and the
    // sides their faceoff spots.
    for (tTeam* side : {pHome, pAway}) {
        ASSERT_GT(side->m_nNumOnIcePlayers, 0);
        for (int i = 0; i < side->m_nNumOnIcePlayers; ++i) {
            EXPECT_TRUE(side->m_aNowPlaying[i]->bVisible) << i;
            EXPECT_EQ(side->m_aNowPlaying[i]->m_eCurrentAction == A_WATCHNIS, false) << i;
        }
    }
}

TEST_F(NisMatch, OnlyAFaceoffCinematicMovesTheMatchWhenItPlays)
{
    ReachLivePlay();
    // A mark that a player made anew does not carry.
    pHome->m_aNowPlaying[0]->m_nStressLevel = 77;
    auto loaded = [] {
        return AnimaticLoader::pLoadQueue != nullptr && AnimaticLoader::pLoadQueue->currentState == ASS_READY_TO_PLAY;
    };
    auto ended = [] { return AnimaticLoader::currentStream < 0; };
    AnimaticLoader::LoadAnimatic(ANIMATIC_GOAL, ACM_DEFAULT);
    ASSERT_TRUE(RunUntil(loaded, 60));
    AnimaticLoader::PlayLoadedAnimatic();
    ASSERT_TRUE(RunUntil(ended, 5 * 60)) << "played to its end";
    EXPECT_EQ(pHome->m_aNowPlaying[0]->m_nStressLevel, 77);
    EXPECT_TRUE(pPuck->bVisible);

    // Two wait at most; a third load takes the second one's place.
    AnimaticLoader::LoadAnimatic(ANIMATIC_GENERIC_STOPPAGE, ACM_DEFAULT);
    AnimaticLoader::LoadAnimatic(ANIMATIC_STADIUM_INTRO, ACM_DEFAULT);
    AnimaticLoader::LoadAnimatic(ANIMATIC_FACEOFF, ACM_DEFAULT);
    EXPECT_EQ(AnimaticLoader::NumQueued(), 2);
    ASSERT_TRUE(RunUntil([] { return AnimaticLoader::stream[1]->currentState == ASS_READY_TO_PLAY; }, 60));
    AnimaticLoader::PlayLoadedAnimatic();
    EXPECT_EQ(AnimaticLoader::NumQueued(), 1);
    ASSERT_TRUE(RunUntil(ended, 5 * 60));
    EXPECT_EQ(pHome->m_aNowPlaying[0]->m_nStressLevel, 77);

    // The faceoff: the sides are lined up anew from their records, the puck
    // waits out of sight for the drop, and everybody is back in sight at
    // his spot.
    AnimaticLoader::PlayLoadedAnimatic();
    EXPECT_EQ(AnimaticLoader::NumQueued(), 0);
    EXPECT_EQ(pHome->m_aNowPlaying[0]->m_nStressLevel, 0);
    ASSERT_NE(pPuck, nullptr);
    EXPECT_FALSE(pPuck->bVisible);
    // Played mirrored, and the skates leave no scratches meanwhile.
    EXPECT_EQ(bAnimationMirroring, 1);
    EXPECT_FALSE(bTrackScratches);
    ASSERT_TRUE(RunUntil(ended, 5 * 60));
    EXPECT_FALSE(pPuck->bVisible);
    EXPECT_TRUE(bTrackScratches);
    for (tTeam* side : {pHome, pAway}) {
        const tPosition* live = side->GetFaceoffPositions(true);
        for (int i = 0; i < side->m_nNumOnIcePlayers; ++i) {
            const tPlayer* p = side->m_aNowPlaying[i];
            EXPECT_TRUE(p->bVisible) << i;
            EXPECT_EQ(p->m_eCurrentAction, A_NONE) << i;
            if (p->ObjectType != GOALIE) {
                EXPECT_EQ(p->m_ePosition, live[i]) << i;
            }
        }
    }
}

TEST_F(NisMatch, TheLastGoalAndPenaltyAreKeptUntilTheScriptEnds)
{
    ReachLivePlay();
    tEvent* first = pEventManager->MakeEvent(ET_GOAL);
    first->Team = 0;
    Frame();
    EXPECT_EQ(scripter->pGoalEvent, first);
    // Held by the scripter and by the cinematic loader, which chooses by it.
    EXPECT_EQ(first->m_ReferenceCount, 2);
    // A newer one takes its place and the first is given back to the bus.
    tEvent* second = pEventManager->MakeEvent(ET_GOAL);
    second->Team = 1;
    tEvent* penalty = pEventManager->MakeEvent(ET_PENALTY);
    Frame();
    ASSERT_NE(second, first);
    EXPECT_EQ(scripter->pGoalEvent, second);
    EXPECT_EQ(first->m_ReferenceCount, 0);
    EXPECT_EQ(scripter->pPenaltyEvent, penalty);
    EXPECT_EQ(penalty->m_ReferenceCount, 2);

    // The scripter going with the match gives back what it kept; the loader
    // gives back its share at its next clean-up.
    delete scripter;
    scripter = nullptr;
    EXPECT_EQ(second->m_ReferenceCount, 1);
    EXPECT_EQ(penalty->m_ReferenceCount, 1);
    AnimaticLoader::ReleaseKeptEvents();
    EXPECT_EQ(second->m_ReferenceCount, 0);
    EXPECT_EQ(penalty->m_ReferenceCount, 0);
    EXPECT_EQ(pScripter, nullptr);
}

TEST_F(NisMatch, AGoalRunsTheGoalScriptBackToACentreFaceoff)
{
    ReachLivePlay();
    tGame::pGameClock->Start();
    Run(30);
    game().m_eFaceoffZone = FACEOFF_ZONE_4;
    Goal(1);
    ASSERT_TRUE(RunUntilScript(goalScript, 5));
    // The goal is kept for the script: the video board is asked for the
    // scoring side's animation.
    ASSERT_NE(scripter->pGoalEvent, nullptr);
    EXPECT_EQ(scripter->pGoalEvent->Team, 1);
    heard.clear();
    ReachLivePlay();
    EXPECT_EQ(jumbotronTeam, 1);
    EXPECT_EQ(scripter->state, SS_DONE);
    EXPECT_EQ(scripter->pGoalEvent, nullptr);
    EXPECT_EQ(Heard(ET_NIS_DONE), 1);
    EXPECT_EQ(game().m_eFaceoffZone, FACEOFF_ZONE_1);
    EXPECT_NEAR(puckDroppedAt.x, 0.0f, 0.5f);
    EXPECT_NEAR(puckDroppedAt.y, 0.0f, 0.5f);
}

TEST_F(NisMatch, APuckShotIntoTheNetIsOneGoalACentreFaceoffAndTheFinal)
{
    ReachLivePlay();
    NisMatch::Run(60);
    ASSERT_EQ(tGame::ePlaySubState, PSS_GAME_PLAY);
    // Home attacks the +y end in the first period.
    ASSERT_EQ(pHome->m_nDirection, 1);
    // The draw's receiver may still be taking the puck in: he lets it go
    // and stops reaching, or he would take it back wherever it went.
    if (tPlayer* carrier = pPuck->pOwner)
        carrier->m_eCurrentAction = A_NONE;
    pPuck->ClearOwner(RT_NONE);
    // The away goalie has been drawn far out to the side: the net is empty.
    if (tPlayer* goalie = pAway->GetGoalie())
        goalie->Teleport(bVector3(8.0f, 18.0f, 0.0f));
    pPuck->Teleport(bVector3(0.0f, 17.0f, 0.0127f));
    pPuck->m_eReleaseType = RT_WRISTSHOT;
    pPuck->m_pReleaseTeam = pHome;
    pPuck->Shoot(bVector3(0.0f, 20.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
    heard.clear();
    ASSERT_TRUE(RunUntilScript(goalScript, 2 * 60));
    ReachLivePlay();
    EXPECT_EQ(Heard(ET_GOAL), 1);
    EXPECT_EQ(Heard(ET_WHISTLE_BLOWN), 1);
    EXPECT_EQ(data().score[0], 1);
    EXPECT_EQ(data().score[1], 0);
    EXPECT_EQ(game().m_eFaceoffZone, FACEOFF_ZONE_1);
    EXPECT_NEAR(puckDroppedAt.y, 0.0f, 0.5f);

    // The third period runs out on the lead: the end-game script ends it.
    data().period = 3;
    ClockAt(0.5f);
    ASSERT_TRUE(RunUntil([] { return tGame::eGeneralPlayState == GPS_POST_GAME; }, 60 * 60));
    EXPECT_EQ(scripter->script, endGameScript);
    EXPECT_EQ(Heard(ET_GAMEOVER), 1);
    EXPECT_EQ(data().score[0], 1);
    EXPECT_EQ(data().score[1], 0);
}

TEST_F(NisMatch, TheGoalReplayLoopsWhileAUserHoldsTheCamera)
{
    ReachLivePlay();
    tGame::pGameClock->Start();
    Run(30);
    Goal(0);
    ASSERT_TRUE(RunUntilScript(goalScript, 5));
    pEventManager->MakeEvent(ET_AUTO_REPLAY_START_USER_CONTROL);
    heard.clear();
    Run(10 * 60);
    // The loop goes back to the cameraman's start, half a second and a
    // frame a round.
    EXPECT_GE(Heard(ET_AUTO_REPLAY_ENABLE_BE_CAMERAMAN), 10);
    EXPECT_EQ(Heard(ET_AUTO_REPLAY_DISABLE_BE_CAMERAMAN), 0);
    EXPECT_EQ(scripter->bIsInReplayHighlightLoop, 1);
    EXPECT_EQ(tGame::ePlaySubState, PSS_NIS);

    pEventManager->MakeEvent(ET_AUTO_REPLAY_END_USER_CONTROL);
    ReachLivePlay();
    EXPECT_EQ(Heard(ET_AUTO_REPLAY_DISABLE_BE_CAMERAMAN), 1);
    EXPECT_EQ(scripter->bIsInReplayHighlightLoop, 0);
}

TEST_F(NisMatch, EachStoppageRunsItsScriptAndFacesOffAgain)
{
    const struct {
        tFaceoffReason reason;
        const Instruction* script;
    } cases[] = {
        {FR_OFFSIDE, genericFaceoffScript},  {FR_ICING, genericFaceoffScript},
        {FR_PUCK_ON_NET, genericFaceoffScript}, {FR_GOALIE_SMOTHER, genericFaceoffScript},
        {FR_OVER_GLASS, genericFaceoffScript}, {FR_INJURY, genericFaceoffScript},
        {FR_TWO_LINE_PASS, genericFaceoffScript}, {FR_PENALTY, penaltyScript},
    };
    ReachLivePlay();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        tGame::pGameClock->Start();
        Run(20);
        // The penalty is reported before its whistle, and kept for the
        // video board.
        if (c.reason == FR_PENALTY) {
            tEvent* e = pEventManager->MakeEvent(ET_PENALTY);
            e->Team = 1;
        }
        Whistle(c.reason, 1);
        ASSERT_TRUE(RunUntilScript(c.script, 5));
        jumbotronTeam = -2;
        heard.clear();
        ReachLivePlay();
        EXPECT_EQ(Heard(ET_NIS_DONE), 1);
        EXPECT_EQ(Heard(ET_PUCKDROPPED), 1);
        // The video board shows the penalised side, else a neutral one.
        EXPECT_EQ(jumbotronTeam, c.reason == FR_PENALTY ? 1 : 0);
        EXPECT_EQ(scripter->pPenaltyEvent, nullptr);
    }
}

TEST_F(NisMatch, APeriodEndGoesThroughTheIntermissionToTheNextPeriod)
{
    ReachLivePlay();
    const int homeDirection = pHome->m_nDirection;
    ClockAt(0.5f);
    tGame::pGameClock->Start();
    ASSERT_TRUE(RunUntilScript(endPeriodOddScript, 2 * 60));
    EXPECT_EQ(game().eFaceoffReason, FR_PERIOD_OVER);
    ASSERT_TRUE(RunUntilScript(startPeriodScript, 20 * 60));
    EXPECT_EQ(Heard(ET_INTERMISSION), 1);
    EXPECT_EQ(Heard(ET_ANNOUNCE_GAME_END), 0) << "a period's end is no game's end";
    EXPECT_EQ(data().period, 2);
    EXPECT_EQ(tGame::eGeneralPlayState, GPS_NORMAL);
    EXPECT_EQ(pHome->m_nDirection, -homeDirection);
    heard.clear();
    ReachLivePlay();
    EXPECT_EQ(Heard(ET_NIS_DONE), 1);
    EXPECT_EQ(Heard(ET_PUCKDROPPED), 1);
    EXPECT_FLOAT_EQ(tGame::pGameClock->counter, 60.0f);
}

TEST_F(NisMatch, EveryPeriodThatDoesNotEndTheGameLeadsToTheIntermission)
{
    ReachLivePlay();
    // A tied third period and a tied overtime of a match that is no season
    // match are no end: the game goes on into another period.
    for (int period : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(period);
        tEvent whistle;
        whistle.m_type = ET_WHISTLE_BLOWN;
        whistle.SubType = FR_PERIOD_OVER;
        whistle.SubType2 = 0;
        data().period = period;
        scripter->state = SS_DONE;
        scripter->SelectScript(&whistle);
        EXPECT_EQ(scripter->script, period % 2 == 1 ? endPeriodOddScript : endPeriodEvenScript);
        EXPECT_EQ(scripter->state, SS_PARSING);
        // Whichever it is, it hands the match to the intermission.
        int intermissions = 0;
        int postGames = 0;
        for (const Instruction* in = scripter->script; in->op != OP_END; ++in) {
            intermissions += in->op == OP_INTERMISSION;
            postGames += in->op == OP_POSTGAME;
        }
        EXPECT_EQ(intermissions, 1);
        EXPECT_EQ(postGames, 0);
    }
}

TEST_F(NisMatch, AStoppageTellsTheMatchsStoryOnceByItsKind)
{
    // The monitor keeps the window of the story lines as play goes on.
    auto monitor = std::make_unique<tGameMonitor>();
    ReachLivePlay();
    // Home three up, all scored in this first period, late in it.
    for (int k = 0; k < 3; ++k) {
        tGoalSummary g = {};
        g.team = 0;
        g.period = 1;
        g.goalPlayerIndex = static_cast<uint8_t>(pHome->m_aNowPlaying[0]->nRosterNumber);
        db->mSummary.AddGoal(g);
    }
    data().score[0] = 3;
    ClockAt(10.0f);
    Run(2);
    ASSERT_EQ(monitor->bStoryLineActive, 1);
    Whistle(FR_ICING, 1);
    ASSERT_TRUE(RunUntilScript(gameStoryTeamScript, 5));
    ASSERT_NE(monitor->mGameStory.pStory, nullptr);
    EXPECT_EQ(monitor->mGameStory.pStory->nId, 0);
    EXPECT_EQ(monitor->mGameStory.GetTeam(), pHome);
    ReachLivePlay();

    // One story is all the first period tells.
    Run(2);
    EXPECT_EQ(monitor->bStoryLineActive, 0);
    Whistle(FR_OFFSIDE, 1);
    ASSERT_TRUE(RunUntilScript(genericFaceoffScript, 5));
    EXPECT_EQ(monitor->mGameStory.pStory, nullptr);
    ReachLivePlay();
    monitor.reset();
}

TEST_F(NisMatch, EachStoppingEventStartsItsScript)
{
    const struct {
        const char* what;
        tEventType type;
        int reason;
        int overtime;
        eFE_AREAS area;
        eGAME_TYPE cup;
        bool fightPenalties;
        const Instruction* script;  // null: none starts
    } cases[] = {
        {"intro", ET_GAME_INTRO, 0, 0, eFE_ARCADE, eREGULAR_GAME, false, introScript},
        {"new period", ET_PERIOD_START, 0, 0, eFE_ARCADE, eREGULAR_GAME, false, startPeriodScript},
        {"punch", ET_FIGHT_PUNCH, 0, 0, eFE_ARCADE, eREGULAR_GAME, false, fightPunchScript},
        {"fight won, penalties", ET_FIGHT_WINNER, 0, 0, eFE_ARCADE, eREGULAR_GAME, true, endFightScript},
        {"fight won", ET_FIGHT_WINNER, 0, 0, eFE_ARCADE, eREGULAR_GAME, false, endFightNoPenaltiesScript},
        {"goal", ET_WHISTLE_BLOWN, FR_GOAL, 0, eFE_ARCADE, eREGULAR_GAME, false, goalScript},
        {"fight", ET_WHISTLE_BLOWN, FR_FIGHT, 0, eFE_ARCADE, eREGULAR_GAME, false, beginFightScript},
        {"penalty", ET_WHISTLE_BLOWN, FR_PENALTY, 0, eFE_ARCADE, eREGULAR_GAME, false, penaltyScript},
        {"icing", ET_WHISTLE_BLOWN, FR_ICING, 0, eFE_ARCADE, eREGULAR_GAME, false, genericFaceoffScript},
        {"icing, pick-up", ET_WHISTLE_BLOWN, FR_ICING, 0, eFE_PICKUP_AND_PLAY, eREGULAR_GAME, false,
         pickupAndPlayPostWhistleScript},
        {"game over", ET_WHISTLE_BLOWN, FR_GAME_OVER, 0, eFE_ARCADE, eREGULAR_GAME, false, endGameScript},
        {"overtime winner", ET_WHISTLE_BLOWN, FR_GAME_OVER, 1, eFE_ARCADE, eREGULAR_GAME, false, overtimeScript},
        {"game over, pick-up", ET_WHISTLE_BLOWN, FR_GAME_OVER, 0, eFE_PICKUP_AND_PLAY, eREGULAR_GAME, false,
         pickupandplayScript},
        {"league cup", ET_WHISTLE_BLOWN, FR_GAME_OVER, 0, eFE_PLAYOFF, eVELMONT_CUP_GAME, false,
         endGameVelmontCupScript},
        {"league cup in overtime", ET_WHISTLE_BLOWN, FR_GAME_OVER, 1, eFE_PLAYOFF, eVELMONT_CUP_GAME, false,
         overtimeVelmontCupScript},
        {"tourney cup", ET_WHISTLE_BLOWN, FR_GAME_OVER, 0, eFE_TOURNEY, eDUNMAR_CUP_GAME, false, endGameCupScript},
        {"tourney cup in overtime", ET_WHISTLE_BLOWN, FR_GAME_OVER, 1, eFE_TOURNEY, eDUNMAR_CUP_GAME, false,
         overtimeCupScript},
        {"no reason", ET_WHISTLE_BLOWN, FR_NONE, 0, eFE_ARCADE, eREGULAR_GAME, false, nullptr},
        {"shootout start", ET_SHOOTOUT_START, 0, 0, eFE_ARCADE, eREGULAR_GAME, false, shootoutScript},
        {"shootout goal", ET_WHISTLE_BLOWN, FR_SHOOTOUT_GOAL, 0, eFE_ARCADE, eREGULAR_GAME, false,
         nextShootoutScript},
        {"shootout save", ET_WHISTLE_BLOWN, FR_SHOOTOUT_SAVE, 0, eFE_ARCADE, eREGULAR_GAME, false,
         nextShootoutScript},
        {"shootout decided", ET_WHISTLE_BLOWN, FR_SHOOTOUT_GAME_OVER, 0, eFE_ARCADE, eREGULAR_GAME, false,
         endGameScript},
        {"some other event", ET_FACEOFF_OVER, 0, 0, eFE_ARCADE, eREGULAR_GAME, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frontEnd.mFEArea = c.area;
        data().gameType = c.cup;
        data().possibleWinner = 2;
        settings().penalties = 1;
        db->GetAdvancedSettings()->losingFightsPenalty = c.fightPenalties;
        scripter->state = SS_DONE;
        scripter->script = nullptr;
        tEvent e;
        e.m_type = c.type;
        e.SubType = c.reason;
        e.SubType2 = c.overtime;
        tNisScripter::EventHandler(scripter, &e);
        EXPECT_EQ(scripter->script, c.script);
        EXPECT_EQ(scripter->state, c.script != nullptr ? SS_PARSING : SS_DONE);
    }
}

TEST_F(NisMatch, TheEndOfTheGameRunsTheEndGameScriptToPostGame)
{
    ReachLivePlay();
    data().period = 3;
    data().score[0] = 2;
    data().score[1] = 1;
    ClockAt(0.5f);
    tGame::pGameClock->Start();
    ASSERT_TRUE(RunUntilScript(endGameScript, 2 * 60));
    EXPECT_EQ(game().eFaceoffReason, FR_GAME_OVER);
    ASSERT_TRUE(RunUntil([] { return tGame::eGeneralPlayState == GPS_POST_GAME; }, 30 * 60));
    EXPECT_EQ(jumbotronTeam, 0) << "the video board shows the side ahead";
    EXPECT_EQ(Heard(ET_GAMEOVER), 1);
    EXPECT_EQ(Heard(ET_INTERMISSION), 0);
    EXPECT_EQ(scripter->state, SS_DONE);
    // Nothing moves the match after the end.
    Run(120);
    EXPECT_EQ(tGame::eGeneralPlayState, GPS_POST_GAME);
    EXPECT_EQ(Heard(ET_GAMEOVER), 1);
}

TEST_F(NisMatch, AWinnerWhileTheClockRunsIsAnOvertimeWinner)
{
    ReachLivePlay();
    data().period = 4;
    data().score[0] = 0;
    data().score[1] = 1;
    tGame::pGameClock->Start();
    Run(10);
    Whistle(FR_GAME_OVER, 1);
    ASSERT_TRUE(RunUntilScript(overtimeScript, 5));
    ASSERT_TRUE(RunUntil([] { return tGame::eGeneralPlayState == GPS_POST_GAME; }, 30 * 60));
}

TEST_F(NisMatch, ASeasonMatchWithoutGoalsEndsTiedAfterItsOvertime)
{
    frontEnd.mFEArea = eFE_SEASON;
    // The computer sides play and would score: this match counts no goals.
    struct NoGoals {
        NoGoals() { gAllowGoals = 0; }
        ~NoGoals() { gAllowGoals = 1; }
    } noGoals;
    const struct {
        int period;
        const Instruction* script;  // after the period's clock ran out
    } expected[] = {
        {1, endPeriodOddScript}, {2, endPeriodEvenScript}, {3, endPeriodOddScript}, {4, endGameScript}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.period);
        ReachLivePlay();
        ASSERT_EQ(data().period, e.period);
        ASSERT_TRUE(RunUntil([this, &e] { return scripter->script == e.script && tGame::ePlaySubState == PSS_NIS; },
                             70 * 60));
    }
    ASSERT_TRUE(RunUntil([] { return tGame::eGeneralPlayState == GPS_POST_GAME; }, 30 * 60));
    EXPECT_EQ(Heard(ET_INTERMISSION), 3);
    EXPECT_EQ(Heard(ET_PERIOD_START), 3);
    EXPECT_EQ(Heard(ET_ANNOUNCE_GAME_END), 1) << "only the game's end is announced";
    EXPECT_EQ(Heard(ET_GAMEOVER), 1);
    EXPECT_EQ(jumbotronTeam, -1) << "neither side ahead";
    EXPECT_EQ(data().score[0], 0);
    EXPECT_EQ(data().score[1], 0);
    // Every wait of the match ended on what it waited for.
    EXPECT_EQ(scripter->m_nWaitsTimedOut, 0);
    // Every request of the board was answered (the board also answers the
    // loads it starts of its own accord).
    EXPECT_GE(Heard(ET_JUMBOTRON_ANIM_LOADED), Heard(ET_JUMBOTRON_LOAD_ANIM));
}

TEST_F(NisMatch, TheShootoutsStartReplacesTheScriptOfItsPeriodsStart)
{
    ReachLivePlay();
    data().period = 4;
    data().tieBreaker = 1;
    heard.clear();
    game().SetupPeriod();
    ASSERT_TRUE(RunUntil([this] { return scripter->script == shootoutScript; }, 5));
    EXPECT_EQ(Heard(ET_PERIOD_START), 1);
    EXPECT_EQ(Heard(ET_SHOOTOUT_START), 1);
    ASSERT_TRUE(RunUntil([this] { return scripter->state == SS_DONE; }, 5));
    EXPECT_EQ(scripter->script, shootoutScript);
    EXPECT_EQ(Heard(ET_NIS_DONE), 1);
    // Nothing of the period's start ran: no line changes, no faceoff. The
    // first attempt is on.
    EXPECT_EQ(Heard(ET_START_FACEOFF_LINECHANGES), 0);
    EXPECT_EQ(Heard(ET_PUCKDROPPED), 0);
    EXPECT_EQ(tGame::ePlaySubState, PSS_SHOOTOUT);
    EXPECT_EQ(game().m_nShootoutLevel, 0);
    EXPECT_EQ(game().m_nShootoutTeamType, 0);
}

TEST_F(NisMatch, TheShootoutsStartLeavesAnyOtherRunningScriptAlone)
{
    ReachLivePlay();
    tEvent start;
    start.m_type = ET_SHOOTOUT_START;
    start.SubType = start.SubType2 = 0;
    for (const Instruction* running : {goalScript, endPeriodEvenScript, penaltyScript}) {
        scripter->pc = scripter->script = running;
        scripter->state = SS_WAITING;
        tNisScripter::EventHandler(scripter, &start);
        EXPECT_EQ(scripter->script, running);
        EXPECT_EQ(scripter->state, SS_WAITING);
    }
    // While the period's start is still running, it is replaced.
    scripter->pc = scripter->script = startPeriodScript;
    scripter->state = SS_WAITING;
    tNisScripter::EventHandler(scripter, &start);
    EXPECT_EQ(scripter->script, shootoutScript);
    EXPECT_EQ(scripter->pc, shootoutScript);
    EXPECT_EQ(scripter->state, SS_PARSING);
}

TEST_F(NisMatch, AShootoutWhistleRunsItsScriptAndTheDecidingOneEndsTheGame)
{
    ReachLivePlay();
    data().period = 4;
    data().score[0] = 1;
    data().score[1] = 1;
    Whistle(FR_SHOOTOUT_SAVE);
    ASSERT_TRUE(RunUntil([this] { return scripter->script == nextShootoutScript; }, 5 * 60));
    ASSERT_TRUE(RunUntil([this] { return scripter->state == SS_DONE; }, 5));
    EXPECT_EQ(tGame::eGeneralPlayState, GPS_NORMAL);

    Whistle(FR_SHOOTOUT_GAME_OVER);
    ASSERT_TRUE(RunUntilScript(endGameScript, 5 * 60));
    ASSERT_TRUE(RunUntil([] { return tGame::eGeneralPlayState == GPS_POST_GAME; }, 30 * 60));
    EXPECT_EQ(Heard(ET_GAMEOVER), 1);
}

TEST_F(NisMatch, ATiedMatchGoesThroughItsShootoutToThePostGame)
{
    data().tieBreaker = 1;
    ReachLivePlay();
    data().period = 3;
    data().score[0] = data().score[1] = 1;
    ClockAt(0.5f);
    tGame::pGameClock->Start();
    ASSERT_TRUE(RunUntil([this] { return scripter->script == shootoutScript; }, 60 * 60));
    ASSERT_TRUE(RunUntilSubState(PSS_SHOOTOUT, 5));
    EXPECT_EQ(data().period, 4);
    // The shooters are the skaters who were on the ice as it starts (now
    // off it, but for home's first shooter facing the away goalie).
    for (int side = 0; side < 2; ++side) {
        const tTeam& team = side == 0 ? *pHome : *pAway;
        const int* shooters = side == 0 ? game().m_nHomeShootoutRosterNumbers : game().m_nAwayShootoutRosterNumbers;
        for (int k = 0; k < 5; ++k) {
            const tPlayer* p = team.GetPlayerFromRosterNumber(shooters[k]);
            ASSERT_NE(p, nullptr) << side << " " << k;
            EXPECT_EQ(p->ObjectType, SKATER);
            EXPECT_LT(p->m_nIndex, tTeam::MAX_ON_ICE);
            for (int j = 0; j < k; ++j)
                EXPECT_NE(shooters[j], shooters[k]);
        }
    }
    EXPECT_EQ(pHome->m_aNowPlaying[0]->nRosterNumber, game().m_nHomeShootoutRosterNumbers[0]);
    EXPECT_EQ(pAway->m_aNowPlaying[0]->ObjectType, GOALIE);

    // Home scores with each of its attempts; away's run out of time: its
    // shooters stand by, without the match's script brain, and never shoot.
    // After away's third miss home cannot be caught.
    struct BrainOff {
        tBrain* const saved = pBrain;
        BrainOff() { pBrain = nullptr; }
        ~BrainOff() { pBrain = saved; }
        BrainOff(const BrainOff&) = delete;
        BrainOff& operator=(const BrainOff&) = delete;
    };
    auto brainOff = std::make_unique<BrainOff>();
    std::vector<int> attemptFrames;
    heard.clear();
    for (int attempt = 0; attempt < 6; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(RunUntilSubState(PSS_SHOOTOUT, 10 * 60));
        EXPECT_EQ(game().m_nShootoutTeamType, attempt % 2);
        EXPECT_EQ(game().m_nShootoutLevel, attempt / 2);
        const int start = frames;
        if (attempt % 2 == 0) {
            Run(30);
            pEventManager->MakeEvent(ET_SHOOTOUT_GOAL)->Team = 0;
        }
        ASSERT_TRUE(RunUntil([] { return tGame::ePlaySubState != PSS_SHOOTOUT; }, 10 * 60));
        attemptFrames.push_back(frames - start);
    }
    brainOff.reset();
    ASSERT_TRUE(RunUntil([] { return tGame::eGeneralPlayState == GPS_POST_GAME; }, 60 * 60));
    // A miss is the attempt's five seconds.
    for (int attempt = 1; attempt < 6; attempt += 2) {
        EXPECT_GE(attemptFrames[attempt], 5 * 60) << attempt;
        EXPECT_LE(attemptFrames[attempt], 5 * 60 + 2) << attempt;
    }
    EXPECT_EQ(Heard(ET_SHOOTOUT_SAVE), 3);
    // Each attempt after the first starts with the goal lights off.
    EXPECT_EQ(Heard(ET_TURNOFF_GOAL_LIGHTS), 5);
    EXPECT_EQ(game().m_nHomeShootoutGoals, 3);
    EXPECT_EQ(game().m_nAwayShootoutGoals, 0);
    // The shootout's winner takes the match by a goal.
    EXPECT_EQ(data().score[0], 2);
    EXPECT_EQ(data().score[1], 1);
    EXPECT_EQ(scripter->script, endGameScript);
    EXPECT_EQ(Heard(ET_GAMEOVER), 1);
    EXPECT_EQ(scripter->m_nWaitsTimedOut, 0);
}

TEST_F(NisMatch, AnAttemptThatRunsOutOfTimeIsASaveThatMayDecideTheShootout)
{
    const struct {
        int level, shooter, home, away;  // goals so far
        bool decided;
        int winner;
    } cases[] = {
        {0, 1, 0, 0, false, -1},
        {2, 1, 3, 0, true, 0},   // away's miss leaves it 3 behind with 2 to shoot
        {2, 0, 0, 3, true, 1},   // home's miss: 3 behind with 2 left
        {2, 0, 3, 0, false, -1},
        {4, 0, 2, 3, true, 1},   // home has no attempt left
        {5, 1, 1, 0, true, 0},   // sudden death: a whole level decides
        {5, 0, 0, 1, false, -1}, // not before away has shot
        {5, 1, 0, 0, false, -1},
    };
    ReachLivePlay();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " shooter " << c.shooter);
        game().m_nShootoutLevel = c.level;
        game().m_nShootoutTeamType = c.shooter;
        game().m_nShootoutPlayerIndex = c.level % 5;
        game().m_nHomeShootoutGoals = c.home;
        game().m_nAwayShootoutGoals = c.away;
        for (int k = 0; k < 5; ++k)
            game().m_nHomeShootoutRosterNumbers[k] = game().m_nAwayShootoutRosterNumbers[k] = 10 + k;
        data().score[0] = data().score[1] = 2;
        lastSave = {-1, -1, -1, -1};
        game().InitShootout();
        ASSERT_EQ(tGame::ePlaySubState, PSS_SHOOTOUT);
        const int start = frames;
        ASSERT_TRUE(RunUntil([] { return tGame::ePlaySubState != PSS_SHOOTOUT; }, 6 * 60));
        EXPECT_NEAR(frames - start, 5 * 60, 2) << "five seconds to shoot";
        EXPECT_EQ(tGame::ePlaySubState, PSS_BLOW_WHISTLE);
        EXPECT_EQ(game().eFaceoffReason, c.decided ? FR_SHOOTOUT_GAME_OVER : FR_SHOOTOUT_SAVE);
        EXPECT_EQ(data().score[0], 2 + (c.winner == 0));
        EXPECT_EQ(data().score[1], 2 + (c.winner == 1));
        EXPECT_EQ(lastSave.team, c.shooter);
        EXPECT_EQ(lastSave.player, 10 + c.level % 5 + 256 * c.shooter);
        EXPECT_EQ(lastSave.goals, c.shooter == 0 ? c.home : c.away);
        EXPECT_EQ(lastSave.level, c.level);
    }
}

TEST_F(NisMatch, TheNextAttemptAlternatesTheSidesAndWrapsTheShooters)
{
    ReachLivePlay();
    const struct {
        int level, side, index;  // before
        int nextLevel, nextSide, nextIndex;
    } cases[] = {
        {0, 0, 0, 0, 1, 0},
        {0, 1, 0, 1, 0, 1},
        {4, 1, 4, 5, 0, 0},  // the sixth level starts again with the first shooter
        {5, 0, 0, 5, 1, 0},
    };
    for (const auto& c : cases) {
        game().m_nShootoutLevel = c.level;
        game().m_nShootoutTeamType = c.side;
        game().m_nShootoutPlayerIndex = c.index;
        game().NextShootout();
        EXPECT_EQ(game().m_nShootoutLevel, c.nextLevel);
        EXPECT_EQ(game().m_nShootoutTeamType, c.nextSide);
        EXPECT_EQ(game().m_nShootoutPlayerIndex, c.nextIndex);
        EXPECT_EQ(tGame::ePlaySubState, PSS_SHOOTOUT);
    }
}

TEST_F(NisMatch, AWhistleDuringAScriptStartsNothingUntilItsEnd)
{
    ASSERT_TRUE(RunUntilScript(introScript, 10));
    Frame();
    ASSERT_EQ(scripter->state, SS_WAITING);
    tEvent whistle;
    whistle.m_type = ET_WHISTLE_BLOWN;
    whistle.SubType = FR_GOAL;
    tNisScripter::EventHandler(scripter, &whistle);
    EXPECT_EQ(scripter->script, introScript);
    ReachLivePlay();
    ASSERT_EQ(scripter->state, SS_DONE);
    tNisScripter::EventHandler(scripter, &whistle);
    EXPECT_EQ(scripter->script, goalScript);
}

// Scripts of a few instructions run from a whistle-free stoppage.
class NisWaits : public NisMatch {
protected:
    void SetUp() override
    {
        NisMatch::SetUp();
        live = false;
    }
    // From live play (reached once) into a stoppage that runs the code.
    void Run(const Instruction* code, int limit = 20 * 60)
    {
        if (!live) {
            ReachLivePlay();
            live = true;
        }
        tGame::ePlaySubState = PSS_NIS;
        scripter->pc = scripter->script = code;
        scripter->state = SS_PARSING;
        scripter->waitState = scripter->waitable = 0;
        heard.clear();
        doneFrame = -1;
        startFrame = frames;
        for (int i = 0; i < limit && doneFrame < 0; ++i) {
            Frame();
            if (Heard(ET_NIS_DONE) > 0)
                doneFrame = frames - startFrame;
        }
    }
    int startFrame = 0;
    int doneFrame = -1;  // frames the script took
    bool live = false;
};

TEST_F(NisWaits, AWaitHoldsForItsHundredthsOfASecond)
{
    const struct {
        int hundredths;
        int frames;  // of 1/60 s
    } cases[] = {{150, 90}, {50, 30}, {280, 168}, {1, 1}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hundredths);
        const Instruction code[] = {{OP_WAIT, c.hundredths, 0}, {OP_END, 0, 0}};
        TearDown();
        SetUp();
        Run(code);
        // The frame that reads the wait, then the wait itself; the clock
        // sums frame times, so it may need one frame more to reach its end.
        const int held = doneFrame - 1;
        EXPECT_GE(held, c.frames) << doneFrame;
        EXPECT_LE(held, c.frames + 1) << doneFrame;
    }
}

TEST_F(NisWaits, WaitsOnConditionsThatNothingStartedDoNotWait)
{
    const struct {
        const char* what;
        Instruction start;  // OP_END: nothing started first
        eOPCODE wait;
    } cases[] = {
        {"load with nothing loading", {OP_END, 0, 0}, OP_WAIT_LOAD},
        {"animatic with nothing played", {OP_END, 0, 0}, OP_WAIT_ANIMATIC},
        {"music never asked for", {OP_END, 0, 0}, OP_WAIT_SOUND_SYNC},
        {"video board never asked", {OP_END, 0, 0}, OP_WAIT_JT_ANIM},
        {"replay without a director script", {OP_PLAY_AIR, 0, 0}, OP_WAIT_AIR},
        {"camera without a camera manager", {OP_PLAY_CAMERA, eCT_MAX, 0}, OP_WAIT_CAMERA},
        {"intro camera without a camera manager", {OP_PLAY_INTRO_CAMERA, 0, 0}, OP_WAIT_CAMERA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Instruction code[] = {c.start.op == OP_END ? Instruction{OP_WAIT_CYCLE, 0, 0} : c.start,
                                    {c.wait, 0, 0},
                                    {OP_END, 0, 0}};
        Run(code);
        // The cycle stands in for a start: one frame either way.
        EXPECT_EQ(doneFrame, c.start.op == OP_END ? 2 : 1);
        EXPECT_EQ(scripter->waitable, 0u);
    }
}

// The requests a script makes of the music and the video board, the wait
// that follows each, and the answer that ends it.
const struct {
    const char* what;
    Instruction request;
    eOPCODE wait;
    unsigned bit;
    tEventType answer;
    // The frame the wait ends in: the music answers in the script's own
    // frame's delivery, the board once its loader has the clip in.
    int doneFrame;
} kAnsweredRequests[] = {
    {"intro music", {OP_START_INTRO_MUSIC, 0, 0}, OP_WAIT_SOUND_SYNC, WAIT_INTRO_MUSIC, ET_INTRO_MUSIC_BEGUN, 2},
    {"end-of-game board animation", {OP_LOAD_JT_ANIM, 3, 0}, OP_WAIT_JT_ANIM, WAIT_JUMBOTRON_LOADING,
     ET_JUMBOTRON_ANIM_LOADED, 3},
    {"generic board animation", {OP_LOAD_JT_ANIM, 0, 0}, OP_WAIT_JT_ANIM, WAIT_JUMBOTRON_LOADING,
     ET_JUMBOTRON_ANIM_LOADED, 3},
    {"goal board animation", {OP_LOAD_JT_ANIM, 1, 0}, OP_WAIT_JT_ANIM, WAIT_JUMBOTRON_LOADING,
     ET_JUMBOTRON_ANIM_LOADED, 3},
};

TEST_F(NisWaits, TheMusicAndTheVideoBoardAnswerTheirRequestsOnTheBus)
{
    for (const auto& c : kAnsweredRequests) {
        SCOPED_TRACE(c.what);
        const Instruction code[] = {c.request, {c.wait, 0, 0}, {OP_END, 0, 0}};
        Run(code);
        EXPECT_EQ(doneFrame, c.doneFrame);
        EXPECT_EQ(Heard(c.answer), 1);
        EXPECT_EQ(scripter->waitable, 0u);
        EXPECT_EQ(scripter->m_nWaitsTimedOut, 0);
    }
    // A loaded goal animation (the last asked) runs when the arena says so.
    EXPECT_FALSE(board->m_bRunDynamicAnim);
    pEventManager->MakeEvent(ET_ANIM_JUMBOTRON_BEGIN);
    Frame();
    EXPECT_TRUE(board->m_bRunDynamicAnim);
}

TEST_F(NisWaits, AnUnansweredRequestHoldsItsWaitUntilTheAnswerComes)
{
    // Once the match is under way nobody answers: no music manager, no
    // video board.
    const Instruction nothing[] = {{OP_END, 0, 0}};
    Run(nothing);
    g_pMusicManager = nullptr;
    board.reset();
    for (const auto& c : kAnsweredRequests) {
        SCOPED_TRACE(c.what);
        const Instruction code[] = {c.request, {c.wait, 0, 0}, {OP_END, 0, 0}};
        Run(code, 5 * 60);
        EXPECT_LT(doneFrame, 0);
        EXPECT_EQ(scripter->state, SS_WAITING);
        EXPECT_EQ(scripter->waitState, c.bit);
        pEventManager->MakeEvent(c.answer);
        Frame();
        Frame();
        EXPECT_EQ(scripter->state, SS_DONE);
        EXPECT_EQ(scripter->m_nWaitsTimedOut, 0);
    }
}

// The camera manager of start-up over the match's view, with the intro
// camera loaded; gone with the test.
struct CameraManagerOnTheBus {
    explicit CameraManagerOnTheBus(int introKeys)
    {
        manager = new tCameraManager;
        tCameraManager::RegisterView(&view);
        // Keys a frame of 1/30 s apart.
        camtest::LoadCameras("maxcam", {{160.0f, gIntroCameras[0], camtest::Track(introKeys, 0.0f, 0.1f)}});
    }
    ~CameraManagerOnTheBus()
    {
        tCameraManager::Shutdown();
        tCameraManager::activeView = nullptr;
        delete manager;
        pCameraManager = nullptr;
        camtest::FlushCameraGroups();
    }
    DadiView view;
    tCameraManager* manager = nullptr;
};

TEST_F(NisWaits, AnAnimatedCameraIsWaitedForUntilTheCameraManagerReportsItsEnd)
{
    const Instruction nothing[] = {{OP_END, 0, 0}};
    Run(nothing);
    CameraManagerOnTheBus cameras(61);  // two seconds
    const struct {
        const char* what;
        Instruction start;
        int minFrames, maxFrames;  // of 1/60 s
    } cases[] = {
        {"the intro camera", {OP_PLAY_INTRO_CAMERA, 0, 0}, 2 * 60, 2 * 60 + 4},
        {"a camera no animation is found for", {OP_PLAY_CAMERA, eCT_MAX, 0}, 1, 3},
        {"a gameplay camera, which never ends", {OP_PLAY_CAMERA, eCT_GAMEPLAY, 0}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Instruction code[] = {c.start, {OP_WAIT_CAMERA, 0, 0}, {OP_END, 0, 0}};
        Run(code, 5 * 60);
        EXPECT_GE(doneFrame, c.minFrames);
        EXPECT_LE(doneFrame, c.maxFrames);
        EXPECT_EQ(Heard(ET_CAMERA_DONE), c.maxFrames > 1 ? 1 : 0);
        EXPECT_EQ(scripter->m_nWaitsTimedOut, 0);
    }
}

TEST_F(NisWaits, TheSoundSystemPlaysTheIntroOnlyForTheRequestsDataWord)
{
    for (int word : {0, 1}) {
        SCOPED_TRACE(word);
        heard.clear();
        tEvent* status = pEventManager->MakeEvent(ET_INTRO_MUSIC_STATUS);
        status->d.TwoLongs[0] = word;
        Frame();
        EXPECT_EQ(Heard(ET_INTRO_MUSIC_BEGUN), word == 0 ? 1 : 0);
    }
}

TEST_F(NisWaits, ALoadSkippedInAReplayLoopHoldsNothing)
{
    const Instruction first[] = {{OP_END, 0, 0}};
    Run(first);
    const int queuedBefore = AnimaticLoader::NumQueued();
    const Instruction loop[] = {
        {OP_LOAD_ANIMATIC, ANIMATIC_GENERIC_STOPPAGE, ACM_NEXT_ANIMATIC},
        {OP_WAIT_LOAD, 0, 0},
        {OP_WAIT_CYCLE, 0, 0},
        {OP_REPLAY_HIGHLIGHTS, -3, 0},
        {OP_END, 0, 0},
    };
    scripter->bReplayHighlightLoopEnabled = true;
    Run(loop, 60);
    EXPECT_LT(doneFrame, 0);
    EXPECT_EQ(scripter->bIsInReplayHighlightLoop, 1);
    // Issued on the way in only, and the rounds wait on nothing but a frame.
    EXPECT_LE(AnimaticLoader::NumQueued(), queuedBefore + 1);
    EXPECT_EQ(scripter->waitable, 0u);
    EXPECT_EQ(scripter->waitState & WAIT_ANIMATIC_LOADING, 0u);
    scripter->bReplayHighlightLoopEnabled = false;
    Frame();
    Frame();
    EXPECT_EQ(scripter->state, SS_DONE);
    EXPECT_EQ(Heard(ET_NIS_DONE), 1);
}

TEST_F(NisWaits, AnAnimaticIsWaitedForWhileItLoadsAndWhileItPlays)
{
    const Instruction code[] = {
        {OP_LOAD_ANIMATIC, ANIMATIC_GENERIC_STOPPAGE, ACM_DEFAULT},
        {OP_WAIT_LOAD, 0, 0},
        {OP_PLAY_ANIMATIC, 0, 0},
        {OP_WAIT_ANIMATIC, 0, 0},
        {OP_END, 0, 0},
    };
    Run(code);
    // The load arrives in the next frames and the disc's stoppage animatic
    // plays for a second; nothing waits for the time-out.
    EXPECT_GT(doneFrame, 60);
    EXPECT_LT(doneFrame, 3 * 60);
    EXPECT_EQ(Heard(ET_ANIMATIC_LOAD_FINISHED), 1);
    EXPECT_EQ(Heard(ET_ANIMATIC_ENDED), 1);
    EXPECT_EQ(scripter->waitable, 0u);
}

TEST_F(NisWaits, ACycleATransitionAndTheCommentaryEachTakeAFrame)
{
    const Instruction code[] = {
        {OP_WAIT_CYCLE, 0, 0},
        {OP_WAIT_TRANSITION, 0, 0},
        {OP_WAIT_COMMENTARY, 0, 0},
        {OP_END, 0, 0},
    };
    Run(code);
    EXPECT_EQ(doneFrame, 4);
}

TEST_F(NisWaits, LineChangesAreWaitedForUntilTheyEnd)
{
    const Instruction code[] = {
        {OP_WAIT_LINECHANGES, 0, 0},
        {OP_END, 0, 0},
    };
    Run(code, 10 * 60);
    EXPECT_LT(doneFrame, 0);
    EXPECT_EQ(scripter->state, SS_WAITING);
    pEventManager->MakeEvent(ET_END_FACEOFF_LINECHANGES);
    Frame();
    Frame();
    EXPECT_EQ(scripter->state, SS_DONE);
}

TEST_F(NisWaits, AFightIsWaitedForAtMostThreeSeconds)
{
    const Instruction code[] = {{OP_WAIT_FIGHT, 0, 0}, {OP_END, 0, 0}};
    Run(code);
    EXPECT_GE(doneFrame - 1, 3 * 60);
    EXPECT_LE(doneFrame - 1, 3 * 60 + 1);

    // The fight's end animation ends it sooner and brings the match back
    // from the fight to the cinematic.
    Run(code, 30);
    ASSERT_LT(doneFrame, 0);
    tGame::ePlaySubState = PSS_FIGHT;
    pEventManager->MakeEvent(ET_ANIM_END_FIGHT);
    Frame();
    EXPECT_EQ(tGame::ePlaySubState, PSS_NIS);
    Frame();
    EXPECT_EQ(scripter->state, SS_DONE);
}

TEST_F(NisWaits, AWaitIsGivenUpAfterNinetySeconds)
{
    const Instruction code[] = {
        {OP_WAIT_BUTTON, 0, 0},
        {OP_END, 0, 0},
    };
    Run(code, 100 * 60);
    EXPECT_NEAR(doneFrame, 90 * 60, 1) << doneFrame;
    EXPECT_EQ(scripter->m_nWaitsTimedOut, 1);
}

TEST_F(NisWaits, TheIntroCameraIsChosenWithTheMatchsOwnDraw)
{
    const Instruction code[] = {{OP_PLAY_INTRO_CAMERA, 0, 0}, {OP_END, 0, 0}};
    ReachLivePlay();
    tGame::ePlaySubState = PSS_NIS;
    scripter->pc = scripter->script = code;
    scripter->state = SS_PARSING;
    const unsigned before = g_unGameRandomSeed;
    scripter->ParseScript();
    ASSERT_EQ(scripter->state, SS_DONE);
    const unsigned after = g_unGameRandomSeed;
    g_unGameRandomSeed = before;
    GameRandomDebug(gNumIntroCameras, __FILE__, __LINE__);
    EXPECT_EQ(after, g_unGameRandomSeed) << "one draw of the match's stream";
    EXPECT_NE(after, before);
}

TEST_F(NisWaits, ATransitionCutsToTheNextSceneOverItsLength)
{
    const struct {
        int kind;
        float length;  // 0: none starts
    } cases[] = {{0, 0.5f}, {1, 0.25f}, {3, 0.5f}, {7, 0.0f}};
    ReachLivePlay();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Transit.StartTransition(TS_None, 0.0f);
        const Instruction code[] = {{OP_PLAY_TRANSITION, c.kind, 0}, {OP_END, 0, 0}};
        tGame::ePlaySubState = PSS_NIS;
        scripter->pc = scripter->script = code;
        scripter->state = SS_PARSING;
        scripter->ParseScript();
        EXPECT_EQ(Transit.m_bInTransition, c.length > 0.0f);
        if (c.length > 0.0f) {
            EXPECT_EQ(Transit.m_tStyle, TS_Fade);
            EXPECT_FLOAT_EQ(Transit.m_fLength, c.length);
        }
    }
    Transit.StartTransition(TS_None, 0.0f);
}

TEST_F(NisWaits, ScriptsRunOnlyInTheCinematicSubStates)
{
    const Instruction code[] = {{OP_END, 0, 0}};
    ReachLivePlay();
    const tPlaySubState cases[] = {PSS_GAME_PLAY, PSS_DROP_PUCK, PSS_POST_WHISTLE, PSS_GAME_NIS, PSS_NIS, PSS_FIGHT};
    for (tPlaySubState s : cases) {
        SCOPED_TRACE(s);
        scripter->pc = scripter->script = code;
        scripter->state = SS_PARSING;
        tGame::ePlaySubState = s;
        scripter->ParseScript();
        const bool runs = s == PSS_GAME_NIS || s == PSS_NIS || s == PSS_FIGHT;
        EXPECT_EQ(scripter->state, runs ? SS_DONE : SS_PARSING);
    }
}

// The replay instructions call the director and the replay front: a
// replay with a script is played in the automatic-replay state and waited
// for until its end, then killed back to the match.
TEST_F(NisWaits, AReplayWithAScriptIsPlayedWaitedForAndKilled)
{
    cARDirector director;
    gDirScript.Begin();
    gDirScript.WriteEnd(1.0f);
    director.mpScript = &gDirScript;
    const Instruction code[] = {{OP_AIR_TIME, 150, 425},   {OP_AIR_PLAYBACK_SPEED, 40, 0}, {OP_PLAY_AIR, 0, 0},
                                {OP_WAIT_AIR, 0, 0},       {OP_KILL_AIR, 0, 0},            {OP_WAIT_CYCLE, 0, 0},
                                {OP_END, 0, 0}};
    Run(code, 30);
    EXPECT_LT(doneFrame, 0) << "waiting for the replay";
    EXPECT_EQ(pTaskManager->nPendingState, nTS_AUTOREPLAY);
    EXPECT_NE(scripter->waitable & WAIT_AUTO_REPLAY, 0u);
    EXPECT_FLOAT_EQ(tReplayInterface::fStartTime, 1.5f);
    EXPECT_FLOAT_EQ(tReplayInterface::fEndTime, 4.25f);
    EXPECT_FLOAT_EQ(tReplayInterface::fAutoReplayTimeScale, 0.4f);

    pEventManager->MakeEvent(ET_AUTO_REPLAY_END);
    for (int i = 0; i < 10 && Heard(ET_NIS_DONE) == 0; ++i)
        Frame();
    EXPECT_EQ(Heard(ET_NIS_DONE), 1);
    EXPECT_EQ(director.mpScript, nullptr) << "killed";
    EXPECT_EQ(pTaskManager->nPendingState, nTS_INGAME);
    tReplayInterface::SetAutoReplayPlaybackSpeed(0.5f);
}

// An online match: the lock-step pad exchange as the scripter sees it. Each
// frame, ahead of the scripter, this console's record (with the cinematic
// waits it saw end) goes out, and the records of both consoles of a frame
// some frames back come in and fill the scripter's two clearing words.
class NisOnline : public NisWaits {
protected:
    static constexpr int DELAY = 7;  // frames a record takes to come back

    void SetUp() override
    {
        NisWaits::SetUp();
        exchange = pTaskManager->CreateTask(Exchange, "Online update", 5, -1);
        exchange->lTaskParameter[0] = reinterpret_cast<uint64_t>(this);
        // Into live play offline; then both consoles are linked.
        const Instruction nothing[] = {{OP_END, 0, 0}};
        Run(nothing);
        cNetPadManager::m_bConnected = true;
        cNetPadManager::m_nNISClearableEvent = 0;
    }
    void TearDown() override
    {
        pTaskManager->DeleteTask(exchange);
        NisWaits::TearDown();
    }
    // Starts the code online and runs no frame.
    void Begin(const Instruction* code)
    {
        tGame::ePlaySubState = PSS_NIS;
        scripter->pc = scripter->script = code;
        scripter->state = SS_PARSING;
        scripter->waitState = scripter->waitable = 0;
        heard.clear();
        records.clear();
        sentLocal.clear();
        remoteNext = 0;
        agreedFrame = -1;
        startFrame = frames;
    }
    int Since() const { return frames - startFrame; }
    bool Done() const { return Heard(ET_NIS_DONE) > 0; }
    // The other console saw these end: it says so in its next record.
    void RemoteReports(unsigned bits) { remoteNext |= bits; }
    // Records that carried the bit out of this console.
    int TimesSent(unsigned bit) const
    {
        int n = 0;
        for (unsigned sent : sentLocal)
            n += (sent & bit) != 0;
        return n;
    }

    std::deque<std::pair<unsigned, unsigned>> records;  // local, remote
    std::vector<unsigned> sentLocal;
    unsigned remoteNext = 0;
    unsigned watched = 0;  // the bit whose agreement is noted
    int agreedFrame = -1;  // when both words first held it

private:
    static void Exchange(tTask* task, float, float)
    {
        NisOnline* t = reinterpret_cast<NisOnline*>(task->lTaskParameter[0]);
        if (!cNetPadManager::m_bConnected)
            return;
        const unsigned local = cNetPadManager::m_nNISClearableEvent;
        cNetPadManager::m_nNISClearableEvent = 0;
        t->sentLocal.push_back(local);
        t->records.emplace_back(local, t->remoteNext);
        t->remoteNext = 0;
        if (static_cast<int>(t->records.size()) <= DELAY)
            return;
        const auto due = t->records.front();
        t->records.pop_front();
        t->scripter->m_nLocalWaitClearable |= due.first;
        t->scripter->m_nRemoteWaitClearable |= due.second;
        if (t->agreedFrame < 0 &&
            (t->scripter->m_nLocalWaitClearable & t->scripter->m_nRemoteWaitClearable & t->watched))
            t->agreedFrame = t->frames + 1 - t->startFrame;
    }
    tTask* exchange = nullptr;
};

TEST_F(NisOnline, ASharedWaitEndsOnlyWhenBothConsolesHaveSeenItEnd)
{
    const Instruction code[] = {{OP_LOAD_JT_ANIM, 0, 0}, {OP_WAIT_JT_ANIM, 0, 0}, {OP_END, 0, 0}};
    const struct {
        int local;   // frame this console's board answers
        int remote;  // frame the other console reports its answer
    } cases[] = {{2, 30}, {30, 2}, {12, 12}};
    board.reset();  // answered by hand, when the case says
    watched = WAIT_JUMBOTRON_LOADING;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "local " << c.local << " remote " << c.remote);
        Begin(code);
        while (!Done() && Since() < 5 * 60) {
            if (Since() == c.local)
                pEventManager->MakeEvent(ET_JUMBOTRON_ANIM_LOADED);
            if (Since() == c.remote)
                RemoteReports(WAIT_JUMBOTRON_LOADING);
            Frame();
            if (!Done()) {
                EXPECT_EQ(scripter->state, SS_WAITING) << Since();
            }
        }
        ASSERT_TRUE(Done());
        // Both reports went round the exchange; the wait ended in the frame
        // their records came in, and this console reported once.
        ASSERT_GT(agreedFrame, 0);
        EXPECT_GE(agreedFrame, std::max(c.local, c.remote) + DELAY);
        EXPECT_EQ(Since(), agreedFrame);
        EXPECT_EQ(TimesSent(WAIT_JUMBOTRON_LOADING), 1);
        EXPECT_EQ(scripter->m_nLocalWaitClearable, 0u);
        EXPECT_EQ(scripter->m_nRemoteWaitClearable, 0u);
        EXPECT_EQ(scripter->m_nOutstandingWaitClearable, 0u);
        EXPECT_EQ(scripter->m_nWaitsTimedOut, 0);
    }
}

TEST_F(NisOnline, EachSharedConditionIsReportedAndAgreedOn)
{
    const struct {
        const char* what;
        Instruction start;
        eOPCODE wait;
        unsigned bit;
    } cases[] = {
        {"intro music", {OP_START_INTRO_MUSIC, 0, 0}, OP_WAIT_SOUND_SYNC, WAIT_INTRO_MUSIC},
        {"animatic", {OP_PLAY_ANIMATIC, 0, 0}, OP_WAIT_ANIMATIC, WAIT_ANIMATIC_PLAYING},
        {"commentary", {OP_WAIT_CYCLE, 0, 0}, OP_WAIT_COMMENTARY, WAIT_COMMENTARY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Instruction code[] = {c.start, {c.wait, 0, 0}, {OP_END, 0, 0}};
        watched = c.bit;
        Begin(code);
        for (int i = 0; i < 60; ++i)
            Frame();
        // Seen to end here, and held for the other console.
        EXPECT_FALSE(Done());
        EXPECT_EQ(scripter->waitState, c.bit);
        EXPECT_EQ(scripter->m_nOutstandingWaitClearable, c.bit);
        EXPECT_EQ(TimesSent(c.bit), 1);
        RemoteReports(c.bit);
        for (int i = 0; i < 2 * DELAY && !Done(); ++i)
            Frame();
        EXPECT_TRUE(Done());
        EXPECT_EQ(Since(), agreedFrame);
    }
}

TEST_F(NisOnline, WaitsOnlyThisConsoleKeepsEndAtOnce)
{
    const Instruction timer[] = {{OP_WAIT, 50, 0}, {OP_END, 0, 0}};
    Begin(timer);
    for (int i = 0; i < 40 && !Done(); ++i)
        Frame();
    EXPECT_TRUE(Done());
    EXPECT_LE(Since(), 32);

    const Instruction lines[] = {{OP_WAIT_LINECHANGES, 0, 0}, {OP_END, 0, 0}};
    Begin(lines);
    NisMatch::Run(5);
    EXPECT_FALSE(Done());
    pEventManager->MakeEvent(ET_END_FACEOFF_LINECHANGES);
    Frame();
    Frame();
    EXPECT_TRUE(Done());
    for (unsigned sent : sentLocal)
        EXPECT_EQ(sent, 0u);
}

TEST_F(NisOnline, AnEndNothingWaitsForIsNotReported)
{
    const Instruction code[] = {{OP_WAIT, 100, 0}, {OP_END, 0, 0}};
    Begin(code);
    for (tEventType answer : {ET_JUMBOTRON_ANIM_LOADED, ET_INTRO_MUSIC_BEGUN, ET_AUTO_REPLAY_END})
        pEventManager->MakeEvent(answer);
    scripter->SignalNISFinished();
    for (int i = 0; i < 2 * 60 && !Done(); ++i)
        Frame();
    EXPECT_TRUE(Done());
    for (unsigned sent : sentLocal)
        EXPECT_EQ(sent, 0u);
    EXPECT_EQ(scripter->m_nOutstandingWaitClearable, 0u);
}

TEST_F(NisOnline, WhenTheLinkGoesWhatThisConsoleSawEndHasEnded)
{
    // The music begins here; the board never answers here.
    const Instruction code[] = {{OP_START_INTRO_MUSIC, 0, 0},
                                {OP_LOAD_JT_ANIM, 0, 0},
                                {OP_WAIT_SOUND_SYNC, 0, 0},
                                {OP_WAIT_JT_ANIM, 0, 0},
                                {OP_END, 0, 0}};
    board.reset();
    Begin(code);
    NisMatch::Run(60);
    ASSERT_EQ(scripter->waitState, WAIT_INTRO_MUSIC);
    ASSERT_EQ(scripter->waitable, WAIT_INTRO_MUSIC | WAIT_JUMBOTRON_LOADING);
    // The other console's record with the music in it is on its way when
    // the link drops: nothing received counts any more.
    RemoteReports(WAIT_JUMBOTRON_LOADING);
    NisMatch::Run(DELAY + 2);
    EXPECT_EQ(scripter->m_nRemoteWaitClearable, WAIT_JUMBOTRON_LOADING);
    cNetPadManager::m_bConnected = false;
    scripter->ClearOutstandingWaitables();
    EXPECT_EQ(scripter->m_nLocalWaitClearable, 0u);
    EXPECT_EQ(scripter->m_nRemoteWaitClearable, 0u);
    EXPECT_EQ(scripter->m_nOutstandingWaitClearable, 0u);
    Frame();
    // The music's wait is over; the board is waited for next, and its
    // answer, offline now, ends the wait at once.
    EXPECT_EQ(scripter->waitState, WAIT_JUMBOTRON_LOADING);
    EXPECT_FALSE(Done());
    pEventManager->MakeEvent(ET_JUMBOTRON_ANIM_LOADED);
    Frame();
    Frame();
    EXPECT_TRUE(Done());
}

TEST_F(NisOnline, ANewScriptStartsWithNothingReported)
{
    scripter->m_nLocalWaitClearable = WAIT_INTRO_MUSIC;
    scripter->m_nRemoteWaitClearable = WAIT_ANIMATIC_PLAYING;
    scripter->m_nOutstandingWaitClearable = WAIT_INTRO_MUSIC;
    scripter->state = SS_DONE;
    tEvent whistle;
    whistle.m_type = ET_WHISTLE_BLOWN;
    whistle.SubType = FR_ICING;
    tNisScripter::EventHandler(scripter, &whistle);
    ASSERT_EQ(scripter->state, SS_PARSING);
    EXPECT_EQ(scripter->m_nLocalWaitClearable, 0u);
    EXPECT_EQ(scripter->m_nRemoteWaitClearable, 0u);
    EXPECT_EQ(scripter->m_nOutstandingWaitClearable, 0u);
}

// A pad whose select button the test presses for one frame.
class SelectPad : public tGlobalPad {
public:
    explicit SelectPad(int n) : tGlobalPad(n) {}
    int IsValid() override { return 1; }
    int JustPressed(int action, int) override { return pressed && action == PAD_SELECT; }
    bool pressed = false;
};

// Two pads, the first playing for home and the second for away, over a
// script whose middle stretch may be skipped with the rights under test.
class NisSkipping : public NisWaits {
protected:
    void SetUp() override
    {
        NisWaits::SetUp();
        pads = std::make_unique<tGlobalPadManager>();
        for (int i = 0; i < tGlobalPadManager::NUM_PADS; ++i) {
            delete pads->m_aPads[i];
            hand[i] = new SelectPad(i);
            pads->m_aPads[i] = hand[i];
        }
        // The match hands the pads the sides of its data when it sets its
        // sides up.
        tGameData* data = cDBGame::mDBGameInstance->GetGameData();
        for (int i = 0; i < tGlobalPadManager::NUM_PADS; ++i)
            data->padSides[i] = i < 2 ? i : eNO_SIDES;
        hand[0]->m_nWhichTeam = 0;
        hand[1]->m_nWhichTeam = 1;
        bypassWasPressed = false;
    }
    void TearDown() override
    {
        pads.reset();
        NisWaits::TearDown();
    }
    // Runs the skippable script to its long wait, presses select on the pad
    // for a frame and reports whether the stretch was skipped.
    bool SkipWith(eBypassRights rights, int pad)
    {
        code[0] = {OP_BEGIN_BYPASS, rights, 0};
        Run(code, 10);
        if (scripter->state != SS_WAITING)
            return false;
        if (pad >= 0)
            hand[pad]->pressed = true;
        Frame();
        if (pad >= 0)
            hand[pad]->pressed = false;
        Frame();
        return scripter->state == SS_DONE;
    }

    Instruction code[6] = {
        {OP_BEGIN_BYPASS, BR_EVERYONE, 0},
        {OP_WAIT, 1000, 0},
        {OP_GENERIC_ACTION, ET_SHOW_BIO_OVERLAY, 0},  // skipped with the wait
        {OP_END_BYPASS, 0, 0},
        {OP_GENERIC_ACTION, ET_NIS_HUD_SHOW, 0},
        {OP_END, 0, 0},
    };
    std::unique_ptr<tGlobalPadManager> pads;
    SelectPad* hand[tGlobalPadManager::NUM_PADS] = {};
};

TEST_F(NisSkipping, SelectSkipsToTheEndOfTheSkippableStretch)
{
    ASSERT_TRUE(SkipWith(BR_EVERYONE, 1));
    EXPECT_TRUE(bypassWasPressed);
    EXPECT_EQ(Heard(ET_SHOW_BIO_OVERLAY), 0);
    EXPECT_EQ(Heard(ET_NIS_HUD_SHOW), 1);
    EXPECT_EQ(Heard(ET_NIS_DONE), 1);
}

TEST_F(NisSkipping, OnlyAPadWithASideAndThePressOfTheFrameSkip)
{
    hand[1]->m_nWhichTeam = -1;
    cDBGame::mDBGameInstance->GetGameData()->padSides[1] = eNO_SIDES;
    EXPECT_FALSE(SkipWith(BR_EVERYONE, 1));
    EXPECT_FALSE(bypassWasPressed);
    // Outside the stretch select does nothing.
    code[0] = {OP_END_BYPASS, 0, 0};
    Run(code, 10);
    hand[0]->pressed = true;
    Frame();
    hand[0]->pressed = false;
    EXPECT_EQ(scripter->state, SS_WAITING);
}

TEST_F(NisSkipping, AfterAGoalOnlyTheScoringSideMaySkipWhenItHasPads)
{
    const struct {
        int scorer;
        int scorerPads;  // human controllers of the scoring side
        int pad;
        bool skips;
    } cases[] = {
        {0, 1, 1, false},  // the other side's pad
        {0, 1, 0, true},
        {0, 0, 1, true},   // a scoring side without pads cannot object
        {1, 1, 1, true},
        {1, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scorer " << c.scorer << " pad " << c.pad);
        NisSkipping::TearDown();
        NisSkipping::SetUp();
        ReachLivePlay();
        live = true;
        tEvent* goal = pEventManager->MakeEvent(ET_GOAL);
        goal->Team = c.scorer;
        Frame();
        ASSERT_EQ(scripter->pGoalEvent, goal);
        tTeam* scorers = c.scorer == 0 ? pHome : pAway;
        const int savedPads = scorers->m_nNumberControllers;
        scorers->m_nNumberControllers = c.scorerPads;
        EXPECT_EQ(SkipWith(BR_SCORING_TEAM, c.pad), c.skips);
        scorers->m_nNumberControllers = savedPads;
    }
}

TEST_F(NisSkipping, TheWinningSideDecidesAtTheEndOfTheGame)
{
    ReachLivePlay();
    data().score[0] = 1;
    data().score[1] = 3;
    pAway->m_nNumberControllers = 1;
    EXPECT_FALSE(SkipWith(BR_WINNING_TEAM, 0));
    pAway->m_nNumberControllers = 0;
    EXPECT_TRUE(SkipWith(BR_WINNING_TEAM, 0));
}

TEST_F(NisSkipping, AfterTheLineChangesOfAFightOnlyItsWinnerMaySkip)
{
    // With no line-change display the changes are over at once: the first
    // frame of the stretch hands the rights to the fight's winner and lets
    // nobody skip, whoever presses.
    code[0] = {OP_BEGIN_BYPASS, BR_LINECHANGE_FIGHT_WIN, 0};
    hand[0]->pressed = true;
    Run(code, 2);
    EXPECT_EQ(scripter->state, SS_WAITING);
    EXPECT_EQ(scripter->bypassRights, BR_FIGHT_WINNING_TEAM);
    Frame();
    EXPECT_EQ(scripter->state, SS_DONE);
}

TEST_F(NisSkipping, EveryRightDecidesWhichPadsMaySkip)
{
    enum Hud { NO_HUD, LINES_SHOWN, LINES_HIDDEN };
    const struct {
        const char* what;
        eBypassRights rights;
        Hud hud;
        int scorer;     // side of the kept goal, -1 none
        int padsHome;   // human controllers of each side
        int padsAway;
        int home, away;  // the score
        int pad;         // 0 plays for home, 1 for away
        bool skips;
    } cases[] = {
        {"everyone, lines shown", BR_EVERYONE, LINES_SHOWN, -1, 1, 1, 0, 0, 1, true},
        {"line change, no display", BR_LINECHANGE, NO_HUD, -1, 1, 1, 0, 0, 0, true},
        {"line change, lines shown", BR_LINECHANGE, LINES_SHOWN, -1, 1, 1, 0, 0, 0, false},
        {"line change, lines hidden", BR_LINECHANGE, LINES_HIDDEN, -1, 1, 1, 0, 0, 1, true},
        {"scorer's pad", BR_SCORING_TEAM, NO_HUD, 0, 1, 1, 0, 0, 0, true},
        {"other side's pad", BR_SCORING_TEAM, NO_HUD, 0, 1, 1, 0, 0, 1, false},
        {"scorer without pads", BR_SCORING_TEAM, NO_HUD, 0, 0, 1, 0, 0, 1, true},
        {"no goal kept", BR_SCORING_TEAM, NO_HUD, -1, 1, 1, 0, 0, 1, true},
        {"fight winner: no fight staged", BR_FIGHT_WINNING_TEAM, NO_HUD, -1, 1, 1, 0, 0, 1, true},
        {"home leads, away pad", BR_WINNING_TEAM, NO_HUD, -1, 1, 1, 2, 1, 1, false},
        {"home leads, home pad", BR_WINNING_TEAM, NO_HUD, -1, 1, 1, 2, 1, 0, true},
        {"tied: away is favoured", BR_WINNING_TEAM, NO_HUD, -1, 1, 1, 1, 1, 0, false},
        {"tied, away pad", BR_WINNING_TEAM, NO_HUD, -1, 1, 1, 1, 1, 1, true},
        {"leader without pads", BR_WINNING_TEAM, NO_HUD, -1, 0, 1, 3, 0, 1, true},
        {"after a fight, lines shown", BR_LINECHANGE_FIGHT_WIN, LINES_SHOWN, -1, 1, 1, 0, 0, 0, false},
    };
    cOLHud hud(olHUD);
    ReachLivePlay();
    live = true;
    const int savedHome = pHome->m_nNumberControllers;
    const int savedAway = pAway->m_nNumberControllers;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hud.mIsLineChangesHidden = c.hud == LINES_HIDDEN;
        cOLHud::gHud = c.hud == NO_HUD ? nullptr : &hud;
        if (c.scorer >= 0) {
            pEventManager->MakeEvent(ET_GOAL)->Team = c.scorer;
            Frame();
            ASSERT_NE(scripter->pGoalEvent, nullptr);
        }
        pHome->m_nNumberControllers = c.padsHome;
        pAway->m_nNumberControllers = c.padsAway;
        data().score[0] = c.home;
        data().score[1] = c.away;
        bypassWasPressed = false;
        EXPECT_EQ(SkipWith(c.rights, c.pad), c.skips);
        EXPECT_EQ(bypassWasPressed, c.skips);
        // A script that ran to its end gives back the goal it kept.
        if (!c.skips) {
            code[0] = {OP_END, 0, 0};
            Run(code, 2);
        }
        EXPECT_EQ(scripter->pGoalEvent, nullptr);
    }
    pHome->m_nNumberControllers = savedHome;
    pAway->m_nNumberControllers = savedAway;
}

TEST_F(NisSkipping, AfterAFightTheRightsPassToTheWinnerOnceTheLinesAreChosen)
{
    cOLHud hud(olHUD);
    hud.mIsLineChangesHidden = false;
    cOLHud::gHud = &hud;
    code[0] = {OP_BEGIN_BYPASS, BR_LINECHANGE_FIGHT_WIN, 0};
    Run(code, 10);
    ASSERT_EQ(scripter->state, SS_WAITING);
    // While the lines are being chosen select is theirs.
    hand[0]->pressed = true;
    Frame();
    EXPECT_EQ(scripter->state, SS_WAITING);
    EXPECT_EQ(scripter->bypassRights, BR_LINECHANGE_FIGHT_WIN);
    // The display goes: the rights pass on, and that frame nobody skips.
    hud.mIsLineChangesHidden = true;
    Frame();
    EXPECT_EQ(scripter->state, SS_WAITING);
    EXPECT_EQ(scripter->bypassRights, BR_FIGHT_WINNING_TEAM);
    Frame();
    hand[0]->pressed = false;
    Frame();
    EXPECT_EQ(scripter->state, SS_DONE);
    EXPECT_EQ(Heard(ET_SHOW_BIO_OVERLAY), 0);
}

TEST_F(NisSkipping, SelectDuringAnAnimaticCutsItShortInsteadOfSkippingOn)
{
    const Instruction skippable[] = {
        {OP_BEGIN_BYPASS, BR_EVERYONE, 0},
        {OP_WAIT_ANIMATIC, 0, 0},
        {OP_GENERIC_ACTION, ET_SHOW_BIO_OVERLAY, 0},
        {OP_END_BYPASS, 0, 0},
        {OP_END, 0, 0},
    };
    ReachLivePlay();
    tGame::ePlaySubState = PSS_NIS;
    scripter->pc = scripter->script = skippable;
    scripter->state = SS_PARSING;
    // An animatic is playing.
    scripter->waitable = WAIT_ANIMATIC_PLAYING;
    heard.clear();
    Frame();
    ASSERT_EQ(scripter->state, SS_WAITING);
    hand[0]->pressed = true;
    Frame();
    hand[0]->pressed = false;
    EXPECT_TRUE(bypassWasPressed);
    EXPECT_EQ(scripter->pc, skippable + 2) << "not moved on";
    // The animatic ends as it was cut: the script goes on where it was.
    scripter->SignalNISFinished();
    Frame();
    Frame();
    EXPECT_EQ(scripter->state, SS_DONE);
    EXPECT_EQ(Heard(ET_SHOW_BIO_OVERLAY), 1);
}

// The scripts as laid out: their lengths, one OP_END closing each, and
// replay loops that jump back within the script over a wait that takes at
// least a frame, so that a loop cannot spin within one frame.
TEST(NisScripts, TheBuiltInScriptsAreLaidOutAsListed)
{
    const struct {
        const char* name;
        int length;
    } listed[] = {
        {"introScript", 24},           {"goalScript", 54},
        {"endPeriodOddScript", 28},    {"endPeriodEvenScript", 31},
        {"startPeriodScript", 23},     {"genericFaceoffScript", 34},
        {"gameStorySkaterScript", 26}, {"pickupAndPlayPostWhistleScript", 23},
        {"gameStoryGoalieScript", 26}, {"gameStoryTeamScript", 26},
        {"endGameScript", 40},         {"overtimeScript", 54},
        {"pickupandplayScript", 31},   {"endGameCupScript", 28},
        {"overtimeCupScript", 49},     {"endGameVelmontCupScript", 32},
        {"overtimeVelmontCupScript", 53}, {"beginFightScript", 16},
        {"endFightScript", 25},        {"endFightNoPenaltiesScript", 24},
        {"fightPunchScript", 5},       {"penaltyScript", 44},
        {"shootoutScript", 2},         {"nextShootoutScript", 2},
    };
    ASSERT_EQ(gNumBuiltInScripts, static_cast<int>(std::size(listed)));
    for (int i = 0; i < gNumBuiltInScripts; ++i) {
        const tBuiltInScript& s = gBuiltInScripts[i];
        SCOPED_TRACE(s.name);
        EXPECT_STREQ(s.name, listed[i].name);
        EXPECT_EQ(s.length, listed[i].length);
        for (int k = 0; k < s.length; ++k) {
            const Instruction& in = s.code[k];
            EXPECT_EQ(in.op == OP_END, k == s.length - 1) << k;
            if (in.op != OP_REPLAY_HIGHLIGHTS && in.op != OP_REPLAY_GOALOFGAME && in.op != OP_JUMP)
                continue;
            const int target = k + in.param;
            ASSERT_GE(target, 0) << k;
            ASSERT_LT(target, k) << k;
            bool waits = false;
            for (int j = target; j < k; ++j)
                waits = waits || s.code[j].op == OP_WAIT || s.code[j].op == OP_WAIT_CYCLE;
            EXPECT_TRUE(waits) << k;
        }
    }
}

// Where each replay loop starts again.
TEST(NisScripts, TheReplayLoopsGoBackToTheirStart)
{
    auto landing = [](const Instruction* code, eOPCODE jump, int nth) {
        for (const Instruction* in = code; in->op != OP_END; ++in)
            if (in->op == jump && nth-- == 0)
                return (in + in->param)->op;
        return NUM_OPCODES;
    };
    const struct {
        const char* what;
        const Instruction* code;
        eOPCODE jump;
        eOPCODE start;
    } cases[] = {
        {"goal", goalScript, OP_REPLAY_HIGHLIGHTS, OP_ENABLE_BE_CAMERAMAN},
        {"stoppage", genericFaceoffScript, OP_REPLAY_HIGHLIGHTS, OP_QUEUE_HIGHLIGHTS},
        {"penalty", penaltyScript, OP_REPLAY_HIGHLIGHTS, OP_BEGIN_BYPASS},
        // The goal of the game and then the highlights, from one start.
        {"game's end, goal of the game", endGameScript, OP_REPLAY_GOALOFGAME, OP_QUEUE_HIGHLIGHTS},
        {"game's end, highlights", endGameScript, OP_REPLAY_HIGHLIGHTS, OP_QUEUE_HIGHLIGHTS},
    };
    for (const auto& c : cases)
        EXPECT_EQ(landing(c.code, c.jump, 0), c.start) << c.what;
    // The penalty script replays penalties only.
    for (const Instruction* in = penaltyScript; in->op != OP_END; ++in) {
        if (in->op == OP_QUEUE_HIGHLIGHTS) {
            EXPECT_EQ(in->param, 16);
        }
    }
}

TEST(NisScripts, TheScriptsThatEndAStoppageHandTheMatchOnOnce)
{
    // What each script leaves the match to: a faceoff, the intermission, the
    // end of the game, or the fight.
    const struct {
        const Instruction* code;
        eOPCODE handOver;
    } cases[] = {
        {introScript, OP_FACEOFF},           {goalScript, OP_FACEOFF},
        {endPeriodOddScript, OP_INTERMISSION},   {endPeriodEvenScript, OP_INTERMISSION},
        {startPeriodScript, OP_FACEOFF},     {genericFaceoffScript, OP_FACEOFF},
        {endGameScript, OP_POSTGAME},        {overtimeScript, OP_POSTGAME},
        {penaltyScript, OP_FACEOFF},         {beginFightScript, OP_FIGHT},
        {endFightScript, OP_FACEOFF},        {endFightNoPenaltiesScript, OP_FACEOFF},
    };
    const eOPCODE handOvers[] = {OP_FACEOFF, OP_INTERMISSION, OP_POSTGAME, OP_FIGHT, OP_BACK_TO_GAME};
    for (const auto& c : cases) {
        for (eOPCODE op : handOvers) {
            int n = 0;
            for (const Instruction* in = c.code; in->op != OP_END; ++in)
                n += in->op == op;
            EXPECT_EQ(n, op == c.handOver ? 1 : 0) << c.handOver << " " << op;
        }
    }
}


// The sides around a cinematic: who is hidden and held, and how they come
// back. A side of three skaters and a goalie, a spare on its bench.
class SideCinematics : public aitest::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Build(3);
        spare = scene->AddSpare(0, 40);
        home = &scene->teams[0];
    }
    void TearDown() override
    {
        tEffectDirector::ShowIndicators = true;
        SceneFixture::TearDown();
    }
    static bool Collides(const tPlayer& p)
    {
        return p.bCanCollideWithBipeds && p.bCanCollideWithPuck && p.bCanCollideWithBoards;
    }
    static bool Plays(const tPerson& p, int anim)
    {
        return p.pAnimations[0]->pAnimInfo == gAnimController.pAnimList[anim];
    }
    static bool PlaysFaceoffIdle(const tPerson& p)
    {
        for (int anim = ANM_FACE_IDLE_01; anim <= ANM_FACE_IDLE_05; ++anim)
            if (Plays(p, anim))
                return true;
        return false;
    }
    tSkater* spare = nullptr;
    tTeam* home = nullptr;
};

TEST_F(SideCinematics, AFaceoffCinematicHoldsThePlayersOutOfSightAndLinesThemUp)
{
    tPlayer* skater = home->m_aNowPlaying[1];
    aitest::Scene::SkateOff(*skater, 5.0f, 0x4000);
    skater->m_eCurrentDesire = D_FACEOFF;
    home->m_aNowPlaying[2]->m_eCurrentDesire = D_BENCH_GUY;
    // One player is cast in the scene.
    tPlayer* cast = home->m_aNowPlaying[0];
    cast->m_eCurrentAction = A_NISCONTROL;

    spare->Show();
    home->NISStart(ANIMATIC_FACEOFF_1, false);
    EXPECT_TRUE(tEffectDirector::ShowIndicators);
    EXPECT_FALSE(skater->bVisible);
    EXPECT_EQ(skater->m_eCurrentAction, A_WATCHNIS);
    EXPECT_EQ(skater->m_fDesiredSpeed, 0.0f);
    EXPECT_FALSE(Collides(*skater));
    EXPECT_TRUE(cast->bVisible);
    EXPECT_EQ(cast->m_eCurrentAction, A_NISCONTROL);
    EXPECT_FALSE(Collides(*cast));
    EXPECT_TRUE(spare->bVisible) << "the bench stays unless asked";

    home->NISEnd(ANIMATIC_FACEOFF_1);
    const tPosition* live = home->GetFaceoffPositions(true);
    for (int i = 0; i < home->m_nNumOnIcePlayers; ++i) {
        SCOPED_TRACE(i);
        tPlayer* p = home->m_aNowPlaying[i];
        EXPECT_TRUE(p->bVisible);
        EXPECT_EQ(p->m_eCurrentAction, A_NONE);
        // Kept apart until the puck is dropped.
        EXPECT_FALSE(Collides(*p));
        if (p->ObjectType == GOALIE)
            continue;
        EXPECT_EQ(p->m_ePosition, live[i]);
        EXPECT_TRUE(PlaysFaceoffIdle(*p));
    }
    EXPECT_EQ(skater->m_eCurrentDesire, D_NONE);
    EXPECT_EQ(home->m_aNowPlaying[2]->m_eCurrentDesire, D_BENCH_GUY);
    EXPECT_FALSE(spare->bVisible) << "spares sit out of sight";
}

TEST_F(SideCinematics, ThePadsLetGoForACinematicAndTakeTheirPlayersForTheFaceoff)
{
    tGlobalPadManager pads;
    delete pads.m_aPads[0];
    SelectPad* pad = new SelectPad(0);
    pads.m_aPads[0] = pad;
    pad->m_nWhichTeam = 0;
    home->ClaimControllers();
    home->AssignFreeControllers();
    ASSERT_EQ(home->m_nNumberControllers, 1);
    tController* controller = home->m_aControllers[0];
    ASSERT_NE(controller->pPlayer, nullptr);

    home->NISStart(ANIMATIC_GOAL, false);
    EXPECT_EQ(controller->pPlayer, nullptr);
    home->NISEnd(ANIMATIC_GOAL);
    EXPECT_EQ(controller->pPlayer, nullptr) << "held until the faceoff";
    // A punch leaves the pads with their fighters.
    home->AssignFreeControllers();
    home->NISStart(ANIMATIC_HOME_FIGHT_PUNCH_1, false);
    EXPECT_NE(controller->pPlayer, nullptr);

    home->NISStart(ANIMATIC_GOAL, false);
    home->NISStart(ANIMATIC_FACEOFF_5, false);
    ASSERT_NE(home->m_aControllers[0], nullptr);
    tPlayer* driven = home->m_aControllers[0]->pPlayer;
    ASSERT_NE(driven, nullptr);
    EXPECT_EQ(driven->m_pController, home->m_aControllers[0]);

    home->FreeAllControllers();
    for (tController*& c : home->m_aControllers) {
        delete c;
        c = nullptr;
    }
    home->m_nNumberControllers = 0;
}

TEST_F(SideCinematics, OtherCinematicsTakeThePadsAwayAndEndStanding)
{
    tPlayer* skater = home->m_aNowPlaying[1];
    skater->SetScaleOff();
    spare->Show();
    bBenchVisible[0] = bBenchVisible[1] = 1;
    home->NISStart(ANIMATIC_GOAL, true);
    EXPECT_FALSE(tEffectDirector::ShowIndicators);
    // The bench scenery of the side goes with its spares; the other side's stays.
    EXPECT_EQ(bBenchVisible[0], 0);
    EXPECT_EQ(bBenchVisible[1], 1);
    EXPECT_FALSE(spare->bVisible);
    EXPECT_FALSE(skater->bVisible);

    home->NISEnd(ANIMATIC_GOAL);
    EXPECT_TRUE(tEffectDirector::ShowIndicators);
    EXPECT_EQ(bBenchVisible[0], 1);
    EXPECT_TRUE(skater->bVisible);
    EXPECT_TRUE(Collides(*skater));
    EXPECT_TRUE(Plays(*skater, ANM_STAND));
    EXPECT_EQ(skater->uDrawAttributes & (1u << 13), 0u) << "scaled again";
    // The period's end leaves them apart.
    home->NISStart(ANIMATIC_END_PERIOD_HOME_WINNER, false);
    home->NISEnd(ANIMATIC_END_PERIOD_HOME_WINNER);
    EXPECT_FALSE(Collides(*skater));
}

TEST_F(SideCinematics, TrophyAndFightScenesSetTheirOwnRules)
{
    // A trophy scene keeps the players clear of the props on the ice.
    home->NISStart(ANIMATIC_END_GAME_VELMONT, false);
    for (int i = 0; i < home->m_nNumOnIcePlayers; ++i)
        EXPECT_FALSE(home->m_aNowPlaying[i]->bCanCollideWithProps) << i;
    EXPECT_FALSE(spare->bCanCollideWithProps);
    home->NISEnd(ANIMATIC_END_GAME_VELMONT);

    // A fight's start takes the pad markers off everybody but the side's
    // fighter (with no fight staged there is none); other attributes stay.
    for (int i = 0; i < home->m_nNumOnIcePlayers; ++i)
        home->m_aNowPlaying[i]->uDrawAttributes = 0x880FFu | 0x1000u;
    home->NISStart(ANIMATIC_AWAY_BEGIN_FIGHT, false);
    for (int i = 0; i < home->m_nNumOnIcePlayers; ++i)
        EXPECT_EQ(home->m_aNowPlaying[i]->uDrawAttributes, 0x1000u) << i;
    // The pads keep their players through a fight's scenes.
    EXPECT_TRUE(tEffectDirector::ShowIndicators);
}

TEST_F(SideCinematics, APlayerInTheBoxGoesBackToHisPenaltyAfterACinematic)
{
    // The side plays a man short: slot 3 holds the penalised skater.
    tPlayer* boxed = home->m_aNowPlaying[2];
    home->m_aNowPlaying[2] = home->m_aNowPlaying[3];  // the goalie moves up
    home->m_aNowPlaying[3] = boxed;
    home->m_nNumOnIcePlayers = 3;
    home->m_nNumOnIceSkaters = 2;
    home->NISStart(ANIMATIC_FACEOFF, false);
    home->NISEnd(ANIMATIC_FACEOFF);
    EXPECT_EQ(boxed->m_eCurrentAction, A_INCIDENTALANIM);
    EXPECT_TRUE(Plays(*boxed, ANM_BNCH_SIT_ON_BENCH));
    EXPECT_TRUE(boxed->bVisible);
}

TEST_F(SideCinematics, AfterAFightCinematicTheFightersSquareUpAtTheFightSpot)
{
    tTeam* away = &scene->teams[1];
    tPlayer* homeFighter = home->m_aNowPlaying[1];
    tPlayer* awayFighter = away->m_aNowPlaying[2];
    homeFighter->m_eCurrentDesire = D_FIGHT;
    awayFighter->m_eCurrentDesire = D_FIGHT;
    homeFighter->m_nStressLevel = 40;
    home->m_aNowPlaying[0]->m_nStressLevel = 10;

    home->NISStart(ANIMATIC_HOME_BEGIN_FIGHT, false);
    away->NISStart(ANIMATIC_HOME_BEGIN_FIGHT, false);
    home->NISEnd(ANIMATIC_HOME_BEGIN_FIGHT);
    away->NISEnd(ANIMATIC_HOME_BEGIN_FIGHT);

    const struct {
        tPlayer* fighter;
        float y;
        unsigned short facing;
    } cases[] = {{homeFighter, -0.55f, 0x4000}, {awayFighter, 0.55f, 0xC000}};
    for (const auto& c : cases) {
        const bVector4 at = c.fighter->Current().a.v4Position;
        EXPECT_NEAR(at.x, 0.0f, 1e-5f);
        EXPECT_NEAR(at.y, c.y, 1e-5f);
        EXPECT_EQ(c.fighter->m_aCurrentBodyDirection, c.facing);
        EXPECT_EQ(c.fighter->m_aDesiredDirection, c.facing);
        EXPECT_TRUE(Plays(*c.fighter, ANM_MED_FIGHT_IDLE));
        EXPECT_NE(c.fighter->m_eCurrentDesire & D_FIGHT, 0);
    }
    EXPECT_EQ(homeFighter->m_nStressLevel, 15);
    EXPECT_EQ(home->m_aNowPlaying[0]->m_nStressLevel, 0);
    EXPECT_NE(home->m_aNowPlaying[0]->m_eCurrentDesire & D_WATCH_FIGHT, 0);
}

TEST_F(SideCinematics, TheOthersWatchAFightOutOfSight)
{
    tPlayer* fighter = home->m_aNowPlaying[1];
    fighter->m_eCurrentDesire = D_FIGHT;
    home->FightStarting();
    for (int i = 0; i < home->m_nNumOnIcePlayers; ++i) {
        tPlayer* p = home->m_aNowPlaying[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(p->m_eCurrentAction, A_NONE);
        EXPECT_EQ(p->bVisible != 0, p == fighter);
        EXPECT_EQ((p->m_eCurrentDesire & D_WATCH_FIGHT) != 0, p != fighter);
    }
}

}  // namespace
