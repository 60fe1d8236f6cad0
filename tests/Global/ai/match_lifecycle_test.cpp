// The match object from set-up to tear-down: the tasks and the handler it
// registers, the skill of the computer side, the winner the cinematics show,
// pick-up-and-play's own rules given back at the end, the hockey school's
// music, the screens' pulled-goalie marks, the queues it owns, the replay
// packets of its step and the seed of its random stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/handling.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/Package.h"
#include "Global/src/gRender/BenchSystem.h"
#include "Global/src/replay/ReplayHandlers.h"
#include "Global/src/sound/MusicManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bDebug.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bMemory.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "tests/common/ReplayRecorder.h"

namespace {

// A match of the front end's area with its own database, task manager and
// event bus.
class MatchLifecycle : public ::testing::Test {
protected:
    // The globals are swapped for the fixture's own objects before any match exists, so CreateGame
    // finds this front end, database, event bus and task manager. The three rule globals are saved
    // too, because a pick-up-and-play match overwrites them.
    void SetUp() override
    {
        savedFE = pFEManager;
        pFEManager = &frontEnd;
        // The arcade is the starting area; a test that wants another sets it before CreateGame.
        frontEnd.mFEArea = eFE_ARCADE;
        savedDB = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &db;
        events = new tEventManager;
        tasks = new tTaskManager(nTS_INGAME);
        savedOffsides = g_nOffsides;
        savedIcing = g_nIcing;
        savedTwoLine = g_nTwoLinePass;
    }
    // The match goes first, while the task manager, the event bus and the database it registered
    // with are still there. Many tests have already destroyed their match by now, so DestroyGame
    // has to cope with being called when none is running.
    void TearDown() override
    {
        DestroyGame();
        delete tasks;
        // Cleared by hand after the delete, so that the global does not go on pointing at a freed
        // manager.
        pTaskManager = nullptr;
        delete events;
        cDBGame::mDBGameInstance = savedDB;
        pFEManager = savedFE;
        g_nOffsides = savedOffsides;
        g_nIcing = savedIcing;
        g_nTwoLinePass = savedTwoLine;
    }

    // A member of its own so that it can run once per area. A failed ASSERT returns from the
    // function it stands in, so a fatal failure ends one area's pass and the caller's loop still
    // tries the next.
    void TasksOfAMatch();
    // Goes straight to the fixture's database and not through mDBGameInstance, so it still reads
    // the same settings after a test has replaced or cleared the instance.
    tGameSettings& Settings() { return *db.GetGameSettings(); }
    tGameData& Data() { return *db.GetGameData(); }

    // The active tasks' names in the order they run.
    std::vector<std::string> RunOrder() const
    {
        // The names are copied into strings, so a list taken before DestroyGame stays usable after
        // the tasks are gone. The walk ends at the list's end marker, not at null.
        std::vector<std::string> names;
        for (bNode* n = tasks->ActiveList->GetHead(); n != tasks->ActiveList->EndOfList(); n = n->GetNext())
            names.push_back(static_cast<tTask*>(n)->szName);
        return names;
    }
    // Gives the first position of the name, or -1 when no active task has it; the tear-down check
    // relies on the -1.
    static int IndexOf(const std::vector<std::string>& names, const char* name)
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return static_cast<int>(i);
        return -1;
    }

    // The front end and the database are held by value, so they live until after TearDown has put
    // the saved globals back. The event bus and the task manager are made and deleted by hand,
    // because they have to go after the match but before the globals return.
    cFEManager frontEnd;
    cFEManager* savedFE = nullptr;
    cDBGame db;
    cDBGame* savedDB = nullptr;
    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;
    int savedOffsides = 0, savedIcing = 0, savedTwoLine = 0;
};

// The second pass also shows that a match can be made again on the same managers once the first
// has been taken down.
TEST_F(MatchLifecycle, TheMatchRunsItsTasksInTheirStatesAndListensToTheBus)
{
    // The hockey school is a match too and has the same tasks.
    for (eFE_AREAS area : {eFE_ARCADE, eFE_TUTORIAL}) {
        SCOPED_TRACE(testing::Message() << "area " << area);
        frontEnd.mFEArea = area;
        TasksOfAMatch();
    }
}

void MatchLifecycle::TasksOfAMatch()
{
    CreateGame();
    struct Case {
        tTask* task;
        const char* name;
        int priority;
        int states;
    };
    // The task pointers are copied here, so the table has to be filled after CreateGame has set
    // them. Once DestroyGame has run the copies are stale, and the loop after it uses the names
    // alone.
    const Case cases[] = {
        {tGame::pMainDrawPlayerTask, "Draw Players", 27, 74},
        {tGame::pMainDrawPuckTask, "Draw Pucks", 25, 330},
        {tGame::pMainDrawNetsTask, "Draw Nets", 25, 330},
        {tGame::pMainLoopTask, "Call basic AI", 18, nTS_INGAME},
        {tGame::pAnimatePlayerTask, "Animate Players", 20, 66},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.task, nullptr) << c.name;
        EXPECT_STREQ(c.task->szName, c.name);
        EXPECT_EQ(c.task->nPriority, c.priority) << c.name;
        EXPECT_EQ(c.task->nValidStates, c.states) << c.name;
    }
    ASSERT_NE(tGame::pEventHandlerNode, nullptr);
    EXPECT_EQ(tGame::pEventHandlerNode->m_Priority, 10);
    EXPECT_EQ(tGame::pEventHandlerNode->m_DestMask, ED_AI);

    // The step thinks before anybody is posed, and the nets, made after the
    // puck's task at the same priority, are drawn before the puck.
    const std::vector<std::string> order = RunOrder();
    // The lower priority number runs first: 18 thinks, 20 poses, 25 draws nets and puck, 27 draws
    // the players. Between the two tasks at 25 the one made later goes ahead.
    EXPECT_LT(IndexOf(order, "Call basic AI"), IndexOf(order, "Animate Players"));
    EXPECT_LT(IndexOf(order, "Animate Players"), IndexOf(order, "Draw Nets"));
    EXPECT_LT(IndexOf(order, "Draw Nets"), IndexOf(order, "Draw Pucks"));
    EXPECT_LT(IndexOf(order, "Draw Pucks"), IndexOf(order, "Draw Players"));

    // Tear-down has two halves to check: the tasks leave the manager's active list, and the static
    // pointers return to null so that nobody reaches a deleted task through them.
    DestroyGame();
    for (const Case& c : cases)
        EXPECT_EQ(IndexOf(RunOrder(), c.name), -1) << c.name;
    EXPECT_EQ(tGame::pMainLoopTask, nullptr);
    EXPECT_EQ(tGame::pMainDrawPlayerTask, nullptr);
    EXPECT_EQ(tGame::pMainDrawPuckTask, nullptr);
    EXPECT_EQ(tGame::pMainDrawNetsTask, nullptr);
    EXPECT_EQ(tGame::pAnimatePlayerTask, nullptr);
    EXPECT_EQ(tGame::pEventHandlerNode, nullptr);
}

// In the mini games' area CreateGame makes nothing and returns the match that is there already:
// null when none is running, the running one otherwise. Both cases are tried, the second by
// changing the area under an arcade match.
TEST_F(MatchLifecycle, TheMiniGamesAreaLeavesWhateverRunsAsItIs)
{
    frontEnd.mFEArea = eFE_MINI_GAMES;
    const size_t idle = RunOrder().size();
    EXPECT_EQ(CreateGame(), nullptr);
    EXPECT_EQ(RunOrder().size(), idle);
    EXPECT_EQ(pPuck, nullptr);
    EXPECT_EQ(tGame::pEventHandlerNode, nullptr);

    frontEnd.mFEArea = eFE_ARCADE;
    tGame* running = CreateGame();
    // Snapshots of the task list, the puck and the step's task. Comparing the pointers as well as
    // the names shows that nothing was taken down and built again under the same name.
    const std::vector<std::string> tasksOfTheMatch = RunOrder();
    tPuck* const puck = pPuck;
    tTask* const step = tGame::pMainLoopTask;
    frontEnd.mFEArea = eFE_MINI_GAMES;
    EXPECT_EQ(CreateGame(), running);
    EXPECT_EQ(RunOrder(), tasksOfTheMatch);
    EXPECT_EQ(pPuck, puck);
    EXPECT_EQ(tGame::pMainLoopTask, step);
}

TEST_F(MatchLifecycle, TheMatchHasItsPuckOfficialsBenchesAndClocksAndTakesThemDown)
{
    // The cast reaches the members that tNormalGame adds, such as the queues and the delayed
    // offside clock. It holds because the arcade's match is a tNormalGame.
    tNormalGame* game = static_cast<tNormalGame*>(CreateGame());
    // The puck waits hidden at centre ice, already in the position table,
    // for the first drop.
    ASSERT_NE(pPuck, nullptr);
    EXPECT_EQ(pPuck->bVisible, 0);
    EXPECT_GE(pPuck->m_VThandle, 0);
    EXPECT_EQ(pPuck->Current().v4Position.x, 0.0f);
    EXPECT_EQ(pPuck->Current().v4Position.y, 0.0f);
    EXPECT_NE(pReferee, nullptr);
    EXPECT_NE(pHomeCoach, nullptr);
    EXPECT_NE(pAwayCoach, nullptr);
    EXPECT_NE(pPlayEngine, nullptr);
    EXPECT_EQ(bBenchInitialized, 1);
    EXPECT_EQ(bBenchVisible[0], 1);
    EXPECT_EQ(bBenchVisible[1], 1);
    ASSERT_NE(game->m_pDelayedOffsideClock, nullptr);
    EXPECT_EQ(game->m_pDelayedOffsideClock->end, 1.0f);
    EXPECT_EQ(game->m_eDelayedOffside, eDOF_NONE);
    // The match keeps pointers into the database that was current when it was made, not copies, so
    // changes to the settings or the score during play are seen through them.
    EXPECT_EQ(game->pDBGame, &db);
    EXPECT_EQ(game->pGameData, db.GetGameData());
    EXPECT_EQ(game->pGameSettings, db.GetGameSettings());
    EXPECT_TRUE(game->m_aPenaltyQueue.IsEmpty());
    EXPECT_TRUE(game->m_aInjuryQueue.IsEmpty());
    EXPECT_EQ(game->eFaceoffReason, FR_NONE);

    // From here on the globals alone are checked, since the game pointer is no longer valid.
    DestroyGame();
    EXPECT_EQ(pPuck, nullptr);
    EXPECT_EQ(pReferee, nullptr);
    EXPECT_EQ(pHomeCoach, nullptr);
    EXPECT_EQ(pAwayCoach, nullptr);
    EXPECT_EQ(pPlayEngine, nullptr);
    EXPECT_EQ(bBenchInitialized, 0);
}

// The level does not rise evenly with the setting: 0, 1 and 2 give 4, 8 and 12, but 3 gives 20. A
// setting of 9, past the others, still gives 20, the same figure as gDifficultyLevelMax.
TEST_F(MatchLifecycle, TheSkillOfTheComputerSideComesFromTheSettingsUpToTheCeiling)
{
    struct Case {
        int skillLevel;
        unsigned level;
    };
    const Case cases[] = {{0, 4}, {1, 8}, {2, 12}, {3, 20}, {9, 20}};
    for (const Case& c : cases) {
        Settings().skillLevel = static_cast<uint8_t>(c.skillLevel);
        EXPECT_EQ(CreateGame()->nDifficultyLevel, c.level) << "skill " << c.skillLevel;
        DestroyGame();
    }
    EXPECT_EQ(static_cast<unsigned>(gDifficultyLevelMax), 20u);

    // Without a match database the side plays at the middle level.
    cDBGame::mDBGameInstance = nullptr;
    // The fixture's settings still hold the 9 of the last case, which would give 20, so a level of
    // 10 shows that they were not consulted.
    EXPECT_EQ(CreateGame()->nDifficultyLevel, 10u);
    DestroyGame();
}

// GetGameWinner answers 0 for home and 1 for away. Home has to be strictly ahead, so the draws 0-0
// and 3-3 both count for the away side.
TEST_F(MatchLifecycle, TheCamerasAndTheWinnersCinematicsAskTheMatch)
{
    tGame* game = CreateGame();
    EXPECT_EQ(game->GetDefaultCamera(), 3);
    struct Case {
        int home, away, winner;
    };
    const Case cases[] = {{0, 0, 1}, {3, 3, 1}, {2, 1, 0}, {1, 2, 1}, {0, 5, 1}};
    for (const Case& c : cases) {
        // The scores change while the same match runs, so GetGameWinner has to read the current
        // score at each call. GetWinner is a separate question and answers 0 for all five scores.
        Data().score[0] = c.home;
        Data().score[1] = c.away;
        EXPECT_EQ(game->GetGameWinner(), c.winner) << c.home << "-" << c.away;
        EXPECT_EQ(game->GetWinner(), 0);
    }
    DestroyGame();

    frontEnd.mFEArea = eFE_TUTORIAL;
    Data().score[0] = 1;
    Data().score[1] = 3;
    game = CreateGame();
    EXPECT_EQ(game->GetDefaultCamera(), 0);
    // The score is 1-3, which would be an away win in the arcade; the hockey school's match
    // answers home whatever this score says.
    EXPECT_EQ(game->GetGameWinner(), 0);
}

// Each forced setting starts at a value other than the one the match forces, so both the forcing
// and the giving back can be seen.
TEST_F(MatchLifecycle, PickUpAndPlayGivesTheForcedSettingsBackAndKeepsTheOthers)
{
    frontEnd.mFEArea = eFE_PICKUP_AND_PLAY;
    tGameSettings& s = Settings();
    s.gameType = 1;
    s.ruleSet = 2;
    s.offsides = s.icing = s.twoLinesPass = 1;
    s.fighting = 1;
    s.penalties = 2;
    s.lineChangeHome = s.lineChangeAway = 1;
    s.fatigue = 1;
    s.advanced.puckOutOfPlay = 1;
    s.announcerVolume = 7;
    s.broadcastVolume = 9;
    s.broadcastSetting = 2;
    s.speed = 10;
    s.periodLength = 5;
    // A copy by value, taken before the match starts. The name s is a reference to the live
    // settings and changes under the test.
    const tGameSettings player = s;
    Data().score[0] = 4;

    CreateGame();
    EXPECT_EQ(s.gameType, 3);
    // A braced list in a range loop needs all its elements to be of one type, so these settings
    // have to share theirs.
    for (uint8_t forced : {s.ruleSet, s.offsides, s.icing, s.twoLinesPass, s.fighting, s.penalties,
                           s.lineChangeHome, s.lineChangeAway, s.fatigue, s.announcerVolume,
                           s.broadcastVolume, s.broadcastSetting})
        EXPECT_EQ(forced, 0);
    EXPECT_EQ(s.advanced.puckOutOfPlay, 0);
    EXPECT_EQ(g_nOffsides, 0);
    EXPECT_EQ(g_nIcing, 0);
    EXPECT_EQ(g_nTwoLinePass, 0);
    EXPECT_EQ(s.periodLength, 5) << "the period is not forced";
    // The player changes the speed and the period length during the match.
    s.speed = 14;
    s.periodLength = 3;

    DestroyGame();
    EXPECT_EQ(s.gameType, player.gameType);
    EXPECT_EQ(s.ruleSet, player.ruleSet);
    EXPECT_EQ(s.offsides, 1);
    EXPECT_EQ(s.icing, 1);
    EXPECT_EQ(s.twoLinesPass, 1);
    EXPECT_EQ(s.fighting, player.fighting);
    EXPECT_EQ(s.penalties, player.penalties);
    EXPECT_EQ(s.lineChangeHome, 1);
    EXPECT_EQ(s.lineChangeAway, 1);
    EXPECT_EQ(s.fatigue, 1);
    EXPECT_EQ(s.advanced.puckOutOfPlay, 1);
    EXPECT_EQ(s.announcerVolume, 7);
    EXPECT_EQ(s.broadcastVolume, 9);
    EXPECT_EQ(s.broadcastSetting, 2);
    // The rule globals follow the settings both ways: 0 while the match runs, and the player's 1
    // again once it has ended.
    EXPECT_EQ(g_nOffsides, 1);
    EXPECT_EQ(g_nIcing, 1);
    EXPECT_EQ(g_nTwoLinePass, 1);
    EXPECT_EQ(s.speed, 14);
    EXPECT_EQ(s.periodLength, 3);
    // The match's data starts afresh for the next one.
    EXPECT_EQ(Data().score[0], 0);
}

TEST_F(MatchLifecycle, PickUpAndPlaySilencesTheAnnouncersAndGivesThemTheirVolumesBack)
{
    struct Volume {
        int subType;
        float intensity;
    };
    // Static because the handler below is a lambda without captures, which can use a static but
    // not an ordinary local. It outlives the test body, so it is emptied before use in case the
    // test is repeated.
    static std::vector<Volume> heard;
    heard.clear();
    tEventHandlerNode* listener = events->AddEventHandler(
        [](tEvent* e) {
            if (e->m_type == ET_SET_VOLUME && (e->SubType == 4 || e->SubType == 5))
                heard.push_back({e->SubType, e->Intensity});
            return 0;
        },
        1000, ED_ALL, 1);
    // Takes the last volume heard for the kind, since later events override earlier ones. The -1
    // means that none was heard, and it cannot be mistaken for the silent 0.
    auto volumeOf = [](int subType) {
        float last = -1.0f;
        for (const Volume& v : heard)
            if (v.subType == subType)
                last = v.intensity;
        return last;
    };
    frontEnd.mFEArea = eFE_PICKUP_AND_PLAY;
    // The settings run on a scale where 20 is full volume: 10 comes back as 10 / 20 = 0.5 and 15
    // as 15 / 20 = 0.75.
    Settings().announcerVolume = 10;
    Settings().broadcastVolume = 15;

    CreateGame();
    // The volume events are posted, not delivered at once, so the queue has to be sent after
    // CreateGame and again after DestroyGame before the listener has anything to compare.
    tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
    EXPECT_EQ(volumeOf(4), 0.0f) << "the rink announcer";
    EXPECT_EQ(volumeOf(5), 0.0f) << "the broadcast";
    DestroyGame();
    tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
    EXPECT_EQ(volumeOf(4), 0.5f);
    EXPECT_EQ(volumeOf(5), 0.75f);
    // Taken off while the event manager is still alive; TearDown deletes the manager.
    events->RemoveEventHandler(listener);
}

// The counterpart of pick-up-and-play: the same kinds of settings stay put both during and after
// the match, and the score of 2 is not wiped at the end either.
TEST_F(MatchLifecycle, OtherAreasPlayByThePlayersOwnSettings)
{
    tGameSettings& s = Settings();
    s.gameType = 1;
    s.offsides = s.icing = 1;
    s.fighting = 1;
    s.announcerVolume = 7;
    Data().score[1] = 2;
    // Captures the settings by reference, so each call looks at their present values and the one
    // lambda serves during the match and after it.
    auto unchanged = [&s]() {
        return s.gameType == 1 && s.offsides == 1 && s.icing == 1 && s.fighting == 1 && s.announcerVolume == 7;
    };
    for (eFE_AREAS area : {eFE_ARCADE, eFE_SEASON, eFE_TUTORIAL}) {
        frontEnd.mFEArea = area;
        CreateGame();
        EXPECT_TRUE(unchanged()) << "area " << area;
        DestroyGame();
        EXPECT_TRUE(unchanged()) << "area " << area;
        EXPECT_EQ(Data().score[1], 2) << "area " << area;
    }
}

TEST_F(MatchLifecycle, AMatchNotStartedInPickUpAndPlayGivesNothingBack)
{
    // The area changed under a running match: there is no player's copy to
    // give back, so the settings stay as they are.
    Settings().offsides = 1;
    Settings().gameType = 2;
    CreateGame();
    // Changed just before the tear-down, so DestroyGame sees the pick-up-and-play area without
    // CreateGame having saved anything. The area alone must therefore not decide whether settings
    // are given back.
    frontEnd.mFEArea = eFE_PICKUP_AND_PLAY;
    DestroyGame();
    EXPECT_EQ(Settings().offsides, 1);
    EXPECT_EQ(Settings().gameType, 2);
}

// The match remembers which database it changed. With another one current at the end, both the
// giving back and the fresh start of the match data are left out, so the new database keeps its
// offsides, its game type and its score of 3.
TEST_F(MatchLifecycle, OnlyTheDatabaseTheMatchWasMadeWithTakesTheSettingsBack)
{
    frontEnd.mFEArea = eFE_PICKUP_AND_PLAY;
    Settings().offsides = 1;
    CreateGame();
    // The match database was replaced under the match: the new one keeps
    // its own settings, and the old one is not touched.
    cDBGame other;
    other.GetGameSettings()->offsides = 1;
    other.GetGameSettings()->gameType = 2;
    other.GetGameData()->score[0] = 3;
    cDBGame::mDBGameInstance = &other;
    DestroyGame();
    EXPECT_EQ(other.GetGameSettings()->offsides, 1);
    EXPECT_EQ(other.GetGameSettings()->gameType, 2);
    EXPECT_EQ(other.GetGameData()->score[0], 3);
    EXPECT_EQ(Settings().offsides, 0) << "still the match's rules";
    // The replacement is a local of this test, so the global has to leave it before the body ends
    // and TearDown runs.
    cDBGame::mDBGameInstance = &db;
}

// The school changes the music mode only when the music setting is on; with the setting at 0, or
// in the arcade, the soundtrack plays throughout.
TEST_F(MatchLifecycle, TheHockeySchoolPlaysItsOwnMusicAndGivesTheSoundtrackBack)
{
    cKrexMusicManager music;
    cKrexMusicManager* const saved = g_pMusicManager;
    g_pMusicManager = &music;
    struct Case {
        eFE_AREAS area;
        int musicSetting;
        eMUSIC_MODE during, after;
    };
    const Case cases[] = {
        {eFE_TUTORIAL, 1, eMM_NORMAL, eMM_SOUNDTRACK},
        {eFE_TUTORIAL, 0, eMM_SOUNDTRACK, eMM_SOUNDTRACK},
        {eFE_ARCADE, 1, eMM_SOUNDTRACK, eMM_SOUNDTRACK},
    };
    for (const Case& c : cases) {
        frontEnd.mFEArea = c.area;
        Settings().musicSetting = static_cast<uint8_t>(c.musicSetting);
        // Each case starts from the soundtrack, so a mode left behind by the case before cannot
        // decide the result.
        music.SetMusicMode(eMM_SOUNDTRACK);
        CreateGame();
        EXPECT_EQ(music.GetMusicMode(), c.during) << "area " << c.area << " setting " << c.musicSetting;
        DestroyGame();
        EXPECT_EQ(music.GetMusicMode(), c.after) << "area " << c.area << " setting " << c.musicSetting;
    }
    // Put back before the local manager goes out of scope.
    g_pMusicManager = saved;

    // Without a music manager nothing is asked of one.
    frontEnd.mFEArea = eFE_TUTORIAL;
    Settings().musicSetting = 1;
    CreateGame();
    DestroyGame();
}

// A boost adds 10 to a rating and stops at 99: speed goes from 50 to 60, shooting from 95 to 99
// and not 105. Whether DestroyGame undoes it depends on the area and on the point at which the
// match was left.
TEST_F(MatchLifecycle, ImpactPlayersPlayBoostedAndGetTheirOwnRatingsBackUnlessTheAwardsDidIt)
{
    // The table named here does not exist; the one player needed is made by CreatePlayer from a
    // zeroed record with two ratings filled in.
    cDBPlayers players("fe\\no_such_table.db");
    tFEPlayer record = {};
    record.speed[0] = 50;
    record.shooting[0] = 95;
    const int index = players.CreatePlayer(&record, false);
    tFEPlayer* star = players.GetPlayer(index);
    ASSERT_NE(star, nullptr);
    tFEImpactPlayer home;

    struct Case {
        eFE_AREAS area;
        eFE_GAME_CONTEXT leftFrom;
        int speedAfter;
        bool listKept;
    };
    const Case cases[] = {
        {eFE_ARCADE, eFE_IN_PERIOD, 50, false},
        {eFE_ARCADE, eFE_POST_GAME, 50, false},  // the arcade's last one match
        {eFE_SEASON, eFE_IN_PERIOD, 50, true},   // a season match quit half-way
        {eFE_SEASON, eFE_POST_GAME, 60, true},   // the awards give them back
        {eFE_PLAYOFF, eFE_POST_GAME, 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "area " << c.area << " left from " << c.leftFrom);
        // The ratings are set again for each case, because a season or playoff match left after
        // its end keeps the 60, and the next boost would start from there.
        star->speed[0] = 50;
        star->shooting[0] = 95;
        home.ResetTeamImpactPlayers();
        home.AddImpactPlayer(star);
        // Set in each case, since the arcade cases end with this pointer cleared.
        gHomeImpactPlayerList = &home;
        frontEnd.mFEArea = c.area;
        frontEnd.mGameContext = eFE_PRE_GAME;
        CreateGame();
        EXPECT_EQ(star->speed[0], 60);
        EXPECT_EQ(star->shooting[0], 99) << "a rating tops out at 99";
        frontEnd.mGameContext = c.leftFrom;
        DestroyGame();
        EXPECT_EQ(star->speed[0], c.speedAfter);
        EXPECT_EQ(gHomeImpactPlayerList != nullptr, c.listKept);
    }
    // The list is a local, and the last case leaves the global pointing at it, so it is cleared
    // here before the list is gone.
    gHomeImpactPlayerList = nullptr;
    frontEnd.mGameContext = eFE_NO_GAME;
}

TEST_F(MatchLifecycle, BothGoaliesStartAndEndInTheirNets)
{
    // Both marks are set before the match to show that CreateGame clears them; one is set again
    // during it to show that DestroyGame does so too. The neighbouring flag is there to catch a
    // reset of the whole scratch data.
    cPackage::mScratchData.mGoaliePulled[0] = 1;
    cPackage::mScratchData.mGoaliePulled[1] = 1;
    cPackage::mScratchData.resetSidesFlag = 1;
    CreateGame();
    EXPECT_EQ(cPackage::mScratchData.mGoaliePulled[0], 0);
    EXPECT_EQ(cPackage::mScratchData.mGoaliePulled[1], 0);
    cPackage::mScratchData.mGoaliePulled[1] = 1;
    DestroyGame();
    EXPECT_EQ(cPackage::mScratchData.mGoaliePulled[1], 0);
    EXPECT_EQ(cPackage::mScratchData.resetSidesFlag, 1) << "only the two marks are the match's";
    // The scratch data is static and outlives the fixture, so the flag is lowered by hand.
    cPackage::mScratchData.resetSidesFlag = 0;
}

TEST_F(MatchLifecycle, CallsAndInjuriesNeverDealtWithAreFreedWithTheMatch)
{
    // One match first, with a call queued, so that what lasts between
    // matches (the list nodes' pool) is made already.
    static_cast<tNormalGame*>(CreateGame())->m_aPenaltyQueue.AddTail(bNEW(tPenalty)());
    DestroyGame();
    // Measured after the first match has come and gone. The later comparison is exact, so a single
    // call, injury or list node left behind by the second match would show.
    const int before = bCountFreeMemory(0);

    tNormalGame* game = static_cast<tNormalGame*>(CreateGame());
    for (int i = 0; i < 3; ++i) {
        // Whoever queues a call allocates it and hands it over; from then on the match owns it.
        // The test never deletes the three calls and two injuries itself.
        tPenalty* p = bNEW(tPenalty)();
        p->nTeam = i & 1;
        p->nRosterNumber = 10 + i;
        p->nUser = 8;
        game->m_aPenaltyQueue.AddTail(p);
    }
    for (int i = 0; i < 2; ++i) {
        tInjury* injury = bNEW(tInjury)();
        injury->nTeam = i;
        injury->nRosterNumber = 20 + i;
        game->m_aInjuryQueue.AddTail(injury);
    }
    DestroyGame();
    EXPECT_EQ(bCountFreeMemory(0), before);
}

TEST_F(MatchLifecycle, AQueuedInjuryStopsLivePlay)
{
    tNormalGame* game = static_cast<tNormalGame*>(CreateGame());
    tGame::pGameClock->Reset(1200.0f, 0.0f, -1.0f);
    tGame::eGeneralPlayState = GPS_NORMAL;
    tGame::ePlaySubState = PSS_GAME_PLAY;
    // A step with the injury queue empty comes first and leaves play running, so the whistle after
    // the next step can be put down to the injury alone.
    MainGameLoop(nullptr, 1.0f, 1.0f / 60.0f);
    EXPECT_EQ(tGame::ePlaySubState, PSS_GAME_PLAY);

    tInjury* injury = bNEW(tInjury)();
    injury->nTeam = 1;
    injury->nRosterNumber = 7;
    game->m_aInjuryQueue.AddTail(injury);
    MainGameLoop(nullptr, 1.1f, 1.0f / 60.0f);
    EXPECT_EQ(tGame::ePlaySubState, PSS_BLOW_WHISTLE);
    EXPECT_EQ(game->eFaceoffReason, FR_INJURY);
}

// The replay recorders the match step feeds, with a recording buffer.
class MatchReplay : public MatchLifecycle {
protected:
    // The handlers are put into their globals before CreateGame and the first step, so the match
    // finds them from its start. The state is set last, over whatever CreateGame left there.
    void SetUp() override
    {
        MatchLifecycle::SetUp();
        recorder = new tReplayRecorder;
        state = new cGamestateReplayHandler;
        glass = new cGlassReplayHandler;
        savedState = pGamestateReplayHandler;
        savedGlass = pGlassReplayHandler;
        pGamestateReplayHandler = state;
        pGlassReplayHandler = glass;
        CreateGame();
        tGame::pGameClock->Reset(1200.0f, 0.0f, -1.0f);
        tGame::eGeneralPlayState = GPS_POST_GAME;
    }
    // The reverse of SetUp: the match goes while its handlers still exist, the globals are put
    // back before the handlers are deleted, and the recorder outlives both. The base class then
    // calls DestroyGame a second time.
    void TearDown() override
    {
        DestroyGame();
        pGamestateReplayHandler = savedState;
        pGlassReplayHandler = savedGlass;
        delete glass;
        delete state;
        delete recorder;
        MatchLifecycle::TearDown();
    }
    int Count(unsigned int type) const
    {
        int n = 0;
        for (const tReplayRecorder::Packet& p : recorder->packets)
            n += p.type == type;
        return n;
    }
    // Searches from the newest packet backwards and returns null when the kind was never stored.
    // The pointer leads into the recorder's own list, so it should be used before another step
    // stores more packets.
    const tReplayRecorder::Packet* Last(unsigned int type) const
    {
        for (auto p = recorder->packets.rbegin(); p != recorder->packets.rend(); ++p)
            if (p->type == type)
                return &*p;
        return nullptr;
    }
    // The clock carries on from one call to the next, so several calls in a test make one unbroken
    // run of time.
    void Steps(int n, float elapsed)
    {
        for (int i = 0; i < n; ++i) {
            now += elapsed;
            MainGameLoop(nullptr, now, elapsed);
        }
    }

    tReplayRecorder* recorder = nullptr;
    cGamestateReplayHandler* state = nullptr;
    cGlassReplayHandler* glass = nullptr;
    cGamestateReplayHandler* savedState = nullptr;
    cGlassReplayHandler* savedGlass = nullptr;
    float now = 0.0f;
};

// A frame of 0.25 s reaches the game as 1/60 s, but the packet timers still count 0.25. The score
// needs more than a full second: 4 x 0.25 = 1.0 is not enough, the fifth frame is. The glass needs
// a fifth of a second, which each frame exceeds.
TEST_F(MatchReplay, ALongFrameStepsAsOneSixtiethWhileThePacketsFollowTheRealTime)
{
    Data().score[0] = 2;
    Data().score[1] = 5;
    Data().period = 3;
    // Four quarter-second frames make exactly the second the score waits
    // for, not more than it; the fifth passes it.
    Steps(4, 0.25f);
    EXPECT_EQ(gfElapsedTime, 1.0f / 60.0f);
    EXPECT_EQ(Count(state->uReplayTypeUID), 0);
    EXPECT_EQ(Count(glass->uReplayTypeUID), 4) << "a fifth of a second is up every frame";
    Steps(1, 0.25f);
    ASSERT_EQ(Count(state->uReplayTypeUID), 1);
    // In the frame that stores both, the score goes before the glass.
    ASSERT_GE(recorder->packets.size(), 2u);
    EXPECT_EQ(recorder->packets[recorder->packets.size() - 2].type, state->uReplayTypeUID);
    EXPECT_EQ(recorder->packets.back().type, glass->uReplayTypeUID);
    const tReplayRecorder::Packet* score = Last(state->uReplayTypeUID);
    EXPECT_EQ(score->ordinal, state->uReplayUID);
    EXPECT_EQ(score->time, 0.0f);
    // Three 32-bit numbers, low byte first: home 2, away 5, period 3.
    const std::vector<uint8_t> bytes = {2, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(score->data, bytes);
    const tReplayRecorder::Packet* panes = Last(glass->uReplayTypeUID);
    // One frame's length, which is the gap since the glass packet of the frame before.
    EXPECT_EQ(panes->time, 0.25f);
    // A 16-bit count of broken panes, here zero, with no pane numbers after it.
    EXPECT_EQ(panes->data, (std::vector<uint8_t>{0, 0}));
}

TEST_F(MatchReplay, ShortFramesPaceThePacketsByTheirOwnLength)
{
    // Sixteen frames of a sixteenth of a second make the second exactly.
    Steps(16, 0.0625f);
    EXPECT_EQ(gfElapsedTime, 0.0625f);
    EXPECT_EQ(Count(state->uReplayTypeUID), 0);
    Steps(1, 0.0625f);
    EXPECT_EQ(Count(state->uReplayTypeUID), 1);
    // The glass waits a fifth of a second between packets: the first frame,
    // then every fourth.
    EXPECT_EQ(Count(glass->uReplayTypeUID), 5);

    // A broken pane is stored at the next step, whatever the interval.
    glass->BreakGlass(12);
    Steps(1, 0.02f);
    // At 0.02 s since the last packet the interval is far from up, so this one comes from the
    // break. It reads as a count of 1 and then pane 12, each in 16 bits, low byte first.
    EXPECT_EQ(Last(glass->uReplayTypeUID)->data, (std::vector<uint8_t>{1, 0, 12, 0}));
}

// The list has five places and does not look for duplicates: 3, 8, 3, 40, 7 fill it and 9 is
// dropped. Mending pane 3 removes both its entries and closes the gaps in order, leaving 8, 40, 7.
TEST(GlassReplay, FivePanesAreRecordedAndMendedPanesLeaveTheList)
{
    cGlassReplayHandler glass;
    for (int pane : {3, 8, 3, 40, 7, 9})
        glass.BreakGlass(pane);
    ASSERT_EQ(glass.nNumBrokenPanes, 5);
    EXPECT_EQ(glass.nBrokenPanes[4], 7) << "the sixth break is not recorded";
    glass.MakeGlass(3);
    ASSERT_EQ(glass.nNumBrokenPanes, 3);
    EXPECT_EQ(glass.nBrokenPanes[0], 8);
    EXPECT_EQ(glass.nBrokenPanes[1], 40);
    EXPECT_EQ(glass.nBrokenPanes[2], 7);
    // A timer at zero makes the next packet due at once, so a change to the panes does not wait
    // for the interval.
    EXPECT_EQ(glass.fTimeToSave, 0.0f);
}

// Playback takes the earlier packet whole and does not blend: at 0.9 of the way to a 2-4 score it
// still shows 1-4.
TEST(GamestateReplay, PlaybackShowsTheRecordedScoreAndPeriod)
{
    cGamestateReplayHandler handler;
    tPacketBuffer earlier = {}, later = {};
    WriteGamestatePacket({{1, 4}, 2}, earlier.aData);
    // The size has to be set by hand, since the handler checks it before reading the payload.
    earlier.uSize = nGamestatePacketBytes;
    WriteGamestatePacket({{2, 4}, 2}, later.aData);
    later.uSize = nGamestatePacketBytes;
    handler.HandlePacket(0, &earlier, &later, 0.9f);
    EXPECT_EQ(gGamestateReplayPacket.score[0], 1);
    EXPECT_EQ(gGamestateReplayPacket.score[1], 4);
    EXPECT_EQ(gGamestateReplayPacket.period, 2);
    // A short payload is not read.
    earlier.uSize = 8;
    WriteGamestatePacket({{9, 9}, 9}, earlier.aData);
    handler.HandlePacket(0, &earlier, &later, 0.0f);
    EXPECT_EQ(gGamestateReplayPacket.score[0], 1);
}

// The intro of a match seeds its random stream.
class MatchSeed : public MatchLifecycle {
protected:
    // The connection flag and both seeds are globals that these tests overwrite, so they are saved
    // here and put back in TearDown.
    void SetUp() override
    {
        MatchLifecycle::SetUp();
        savedConnected = cNetPadManager::m_bConnected;
        savedSeed = g_unGameRandomSeed;
        savedDefault = bDefaultSeed;
    }
    void TearDown() override
    {
        cNetPadManager::m_bConnected = savedConnected;
        g_unGameRandomSeed = savedSeed;
        bDefaultSeed = savedDefault;
        MatchLifecycle::TearDown();
    }
    // The match's seed after its intro, from the program's default stream
    // at `start`.
    unsigned int SeedAfterIntro(unsigned int start)
    {
        // Puts a new match at the intro and runs the controller once. The stream is set after
        // CreateGame, so anything drawn while the match is made cannot shift it. The marker
        // 0xDEADBEEF comes back unchanged if the intro does not write a seed.
        tNormalGame* game = static_cast<tNormalGame*>(CreateGame());
        tGame::eGeneralPlayState = GPS_NORMAL;
        tGame::ePlaySubState = PSS_SETUP_PLAYER_INTRO;
        bDefaultSeed = start;
        g_unGameRandomSeed = 0xDEADBEEFu;
        game->PlayController();
        EXPECT_EQ(tGame::ePlaySubState, PSS_NIS);
        // Read before the match is destroyed, so the tear-down cannot affect the answer.
        const unsigned int seed = g_unGameRandomSeed;
        DestroyGame();
        return seed;
    }

    bool savedConnected = false;
    unsigned int savedSeed = 0, savedDefault = 0;
};

TEST_F(MatchSeed, TheSameRunGivesTheSameMatch)
{
    // Headless, the ticker is the console's virtual time: a run that
    // reaches the intro at the same frame seeds alike.
    cNetPadManager::m_bConnected = false;
    const unsigned int first = SeedAfterIntro(0x2468ACE1u);
    EXPECT_NE(first, 0xDEADBEEFu);
    EXPECT_EQ(SeedAfterIntro(0x2468ACE1u), first);
    // Repeats the draw on a private copy of the stream, with the ticker as bRandom's first
    // argument. Getting the same seed shows how it is made, and the same end state shows that the
    // intro took exactly one draw.
    unsigned int stream = 0x2468ACE1u;
    EXPECT_EQ(first, static_cast<unsigned int>(bRandom(static_cast<int>(bGetTicker()), &stream)));
    EXPECT_EQ(bDefaultSeed, stream) << "the draw advances the program's stream";
}

TEST_F(MatchSeed, OnlineTheSeedIsTheOneBothConsolesAgreedOn)
{
    cNetPadManager::m_bConnected = true;
    // The marker stands for the agreed seed. It has to survive the intro, and the program's stream
    // must not move either, so no draw is made at all while connected.
    EXPECT_EQ(SeedAfterIntro(0x2468ACE1u), 0xDEADBEEFu);
    EXPECT_EQ(bDefaultSeed, 0x2468ACE1u);
}

}  // namespace
