// The play flow of a regular match: faceoff spots after stoppages, the
// whistle's delays and spots by reason, the end of a period and of the game,
// the warp to the faceoff and the drop, new periods and the general states.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "tests/Global/ai/SceneFixture.h"

namespace {

using aitest::Scene;
using aitest::SceneFixture;

// The sign of y picks the end and the sign of x the side, with x = 0 counted as left. The end-zone
// rule falls back to FACEOFF_ZONE_1 for a point not past a blue line. The neutral-zone rule gives
// one of four spots for the same point and treats y = 0 like the -y end, so (0, 0) gives
// FACEOFF_ZONE_6.
TEST(PlayFlowZones, TheEndZoneAndNeutralZoneRules)
{
    struct Case {
        float x, y;
        tFaceoffZone endZone, neutral;
    } cases[] = {
        {-3.0f, 20.0f, FACEOFF_ZONE_4, FACEOFF_ZONE_8},  // frozen by the +y goalie, left of the net
        {3.0f, 20.0f, FACEOFF_ZONE_5, FACEOFF_ZONE_9},
        {-3.0f, -20.0f, FACEOFF_ZONE_2, FACEOFF_ZONE_6},
        {0.5f, -20.0f, FACEOFF_ZONE_3, FACEOFF_ZONE_7},
        {-3.0f, 5.0f, FACEOFF_ZONE_1, FACEOFF_ZONE_8},   // inside the blue lines: centre
        {0.0f, 7.37f, FACEOFF_ZONE_1, FACEOFF_ZONE_8},   // on the line is not beyond it
        {0.0f, 0.0f, FACEOFF_ZONE_1, FACEOFF_ZONE_6},    // offside at y = 0 with x <= 0
        {0.1f, 0.0f, FACEOFF_ZONE_1, FACEOFF_ZONE_7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(tNormalGame::GetEndZoneFaceoffZone(c.x, c.y), c.endZone);
        EXPECT_EQ(tNormalGame::GetNeutralZoneFaceoffZone(c.x, c.y), c.neutral);
    }
}

// A refused change returns false and leaves the state as it was, so a whistle during PSS_DROP_PUCK
// has no effect. The same request goes through once play is live.
TEST(PlayFlowStates, OnlyLivePlayCanBeWhistledDead)
{
    // The state is static and this test has no fixture to reset it, so the old value is put back
    // at the end. EXPECT failures don't return early, so that line is still reached.
    const tPlaySubState saved = tGame::ePlaySubState;
    // Written directly, because going through SetPlaySubState would make the starting point depend
    // on the rule under test.
    tGame::ePlaySubState = PSS_DROP_PUCK;
    EXPECT_FALSE(tGame::SetPlaySubState(PSS_BLOW_WHISTLE));
    EXPECT_EQ(tGame::ePlaySubState, PSS_DROP_PUCK);
    EXPECT_TRUE(tGame::SetPlaySubState(PSS_GAME_PLAY));
    EXPECT_TRUE(tGame::SetPlaySubState(PSS_BLOW_WHISTLE));
    EXPECT_EQ(tGame::ePlaySubState, PSS_BLOW_WHISTLE);
    EXPECT_TRUE(tGame::SetPlaySubState(PSS_NIS));
    tGame::ePlaySubState = saved;
}

// A regular match on the real rink with its database: 1-minute periods and
// 1.5 s after a whistle.
class PlayFlowTest : public SceneFixture {
protected:
    // The order matters: the fixture's database must be installed and filled in before Build,
    // because the match takes its period length from those settings while it is being made.
    // Clearing `heard` last keeps events from the build out of each test's counts.
    void SetUp() override
    {
        SceneFixture::SetUp();
        savedGame = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &db;
        settings().periodLength = 1;
        db.GetAdvancedSettings()->afterWhistleTime = 1.5f;
        data().period = 1;
        Build(2);
        // The cast is unchecked, so it holds only while Build leaves a tNormalGame in pTheGame.
        // The pointer is borrowed and is valid only after Build.
        game = static_cast<tNormalGame*>(pTheGame);
        heard.clear();
    }
    // The scene is torn down while the instance still points at this fixture's database. The old
    // pointer then goes back before `db` is destroyed, so the global never dangles.
    void TearDown() override
    {
        SceneFixture::TearDown();
        cDBGame::mDBGameInstance = savedGame;
    }
    tGameSettings& settings() { return *db.GetGameSettings(); }
    tGameData& data() { return *db.GetGameData(); }
    // Events posted by the game are queued, and Heard() counts them only once they have been sent.
    // A test that calls the game's methods directly has to call this before checking an event.
    void Deliver()
    {
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
    }
    // The period clock as it reads with `left` seconds to go.
    void ClockAt(float left)
    {
        tGame::pGameClock->counter = left;
        // The counter is set behind the clock's back, so its displayed figures must be recomputed
        // by hand. The end-of-period tests use 0.01 s, which already reads as zero.
        tGame::pGameClock->CalcDisplayValues();
    }

    // GoogleTest builds a new fixture object for each test, so each one starts with its own
    // database and no scores or settings carry over.
    cDBGame db;
    cDBGame* savedGame = nullptr;
    tNormalGame* game = nullptr;
};

TEST_F(PlayFlowTest, TheMatchMakesItsPeriodClockFromTheSettings)
{
    // (The scene sets the counter itself; the period's length stays.)
    ASSERT_NE(tGame::pGameClock, nullptr);
    EXPECT_FLOAT_EQ(tGame::pGameClock->fTimeScale, -1.0f);
    // One minute in the settings becomes 1 * 60 = 60 seconds.
    EXPECT_FLOAT_EQ(tGame::pGameClock->m_fPeriodLen, 60.0f);
    EXPECT_TRUE(tGame::pGameClock->m_bCountDown);
    // The clock is made stopped; it starts when the faceoff is over, as the drop test shows.
    EXPECT_NE(tGame::pGameClock->eStatus, CLOCK_ON);
    ASSERT_NE(tGame::pSubStateClock, nullptr);
}

// Time alone ends the game from the third period on, and then only if the scores differ, except
// that a season overtime may end tied. In overtime a lead ends it with time still on the clock.
// The mercy rule compares the goal difference: 6 - 1 = 5 reaches the limit of 5, while 5 - 1 = 4
// does not.
TEST_F(PlayFlowTest, TheGameIsOverInTheFirstCaseThatHolds)
{
    struct Case {
        const char* what;
        int period;
        int home, away;
        float left;  // seconds on the period clock
        bool mercy;
        bool season;
        bool over;
    } cases[] = {
        {"first period, clock out", 1, 2, 0, 0.0f, false, false, false},
        {"third period running", 3, 2, 0, 30.0f, false, false, false},
        {"third period out, scores differ", 3, 2, 1, 0.0f, false, false, true},
        {"third period out, tied", 3, 1, 1, 0.0f, false, false, false},
        {"overtime goal", 4, 2, 1, 40.0f, false, false, true},
        {"second overtime goal", 5, 1, 2, 40.0f, false, false, true},
        {"season overtime out, tied", 4, 1, 1, 0.0f, false, true, true},
        {"playoff overtime out, tied", 4, 1, 1, 0.0f, false, false, false},
        {"mercy at five", 2, 6, 1, 30.0f, true, false, true},
        {"mercy not yet", 2, 5, 1, 30.0f, true, false, false},
    };
    // The front-end area is global and decides which rules apply, so it is restored after the
    // loop.
    const eFE_AREAS savedArea = pFEManager->mFEArea;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data().period = c.period;
        data().score[0] = c.home;
        data().score[1] = c.away;
        settings().mercyRule = c.mercy ? 1 : 0;
        settings().mercyGoals = 5;
        // Any row that is not a season game runs as eFE_ARCADE, the playoff row included.
        pFEManager->mFEArea = c.season ? eFE_SEASON : eFE_ARCADE;
        ClockAt(c.left);
        EXPECT_EQ(game->GameIsOver(), c.over);
    }
    pFEManager->mFEArea = savedArea;
}

TEST_F(PlayFlowTest, PickUpAndPlayEndsAtTheGoalTargetAndNeverByTheClock)
{
    const eFE_AREAS savedArea = pFEManager->mFEArea;
    pFEManager->mFEArea = eFE_PICKUP_AND_PLAY;
    gPickUpAndPlaySettings.mi_goal = 4;
    data().period = 1;
    data().score[0] = 4;
    data().score[1] = 0;
    // A score equal to mi_goal plays on. The fifth goal, one past the setting of 4, ends the game.
    EXPECT_FALSE(game->GameIsOver());
    data().score[0] = 5;
    EXPECT_TRUE(game->GameIsOver());

    // The clock running out does not stop the play there.
    data().score[0] = 0;
    // The score is back at 0-0 here, so only the clock could stop play in this step.
    tGame::ePlaySubState = PSS_GAME_PLAY;
    ClockAt(0.0f);
    game->TimeGame();
    EXPECT_EQ(tGame::ePlaySubState, PSS_GAME_PLAY);
    pFEManager->mFEArea = savedArea;
    gPickUpAndPlaySettings.mi_goal = 2;
}

TEST_F(PlayFlowTest, ThePeriodEndsOrTheGameWithTheWinnerCelebrating)
{
    tGame::ePlaySubState = PSS_GAME_PLAY;
    data().period = 1;
    // A clock slightly above zero counts as run out, because what matters is the displayed time
    // and not the raw counter.
    ClockAt(0.01f);  // shows 0:00.0
    game->TimeGame();
    EXPECT_EQ(tGame::ePlaySubState, PSS_BLOW_WHISTLE);
    EXPECT_EQ(game->eFaceoffReason, FR_PERIOD_OVER);

    // The first TimeGame call blew the whistle, so live play has to be set again. The clock still
    // reads zero; period 3 with scores of 1 and 3 is what turns the same expiry into the end of
    // the game.
    tGame::ePlaySubState = PSS_GAME_PLAY;
    data().period = 3;
    data().score[0] = 1;
    data().score[1] = 3;
    game->TimeGame();
    EXPECT_EQ(game->eFaceoffReason, FR_GAME_OVER);
    // Away won: the away side celebrates.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(scene->skaters[1][i]->m_eCurrentDesire, D_CELEBRATE_GOAL);

    // With time left nothing stops.
    tGame::ePlaySubState = PSS_GAME_PLAY;
    ClockAt(20.0f);
    game->TimeGame();
    EXPECT_EQ(tGame::ePlaySubState, PSS_GAME_PLAY);
}

// A season game tied after overtime is over, and it is the away side that
// celebrates the tie: the game's own rule, kept as it plays.
TEST_F(PlayFlowTest, ATiedEndHasTheAwaySideCelebrating)
{
    const eFE_AREAS savedArea = pFEManager->mFEArea;
    pFEManager->mFEArea = eFE_SEASON;
    tGame::ePlaySubState = PSS_GAME_PLAY;
    data().period = 4;
    data().score[0] = 2;
    data().score[1] = 2;
    ClockAt(0.01f);
    game->TimeGame();
    // The area can be restored before the checks because they read only what TimeGame has already
    // set.
    pFEManager->mFEArea = savedArea;
    EXPECT_EQ(game->eFaceoffReason, FR_GAME_OVER);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(scene->skaters[1][i]->m_eCurrentDesire, D_CELEBRATE_GOAL) << i;
        EXPECT_NE(scene->skaters[0][i]->m_eCurrentDesire, D_CELEBRATE_GOAL) << i;
    }
}

TEST_F(PlayFlowTest, GoalCreditsAgeEverySixteenLivePlaySteps)
{
    tGame::ePlaySubState = PSS_GAME_PLAY;
    ClockAt(50.0f);
    tTeam& home = scene->teams[0];
    // This clock lives on the stack and the team only borrows it, so the pointer must be cleared
    // before the test returns; otherwise teardown would run with a dangling pointer.
    tClock credit(0.0f, 0.0f, 1.0f, -1, nullptr, false);
    home.m_pCreditClock = &credit;
    home.m_aGoalCredits = {{5, 6, 7}, {8, 8, 8}};
    std::vector<int> dropsAt;
    // Forty steps leave room for a third drop, which at 16-step spacing would come at 34. Its
    // absence shows that the credits had run out.
    for (int step = 1; step <= 40; ++step) {
        credit.eStatus = CLOCK_DONE;  // the credit clock is always out
        // Only the entries at 1 and 2 are watched, so a change to entry 0 would not be recorded.
        const int before = home.m_aGoalCredits.rosternum[2] + home.m_aGoalCredits.rosternum[1];
        game->TimeGame();
        if (home.m_aGoalCredits.rosternum[2] + home.m_aGoalCredits.rosternum[1] != before)
            dropsAt.push_back(game->nCycle);
    }
    home.m_pCreditClock = nullptr;
    EXPECT_EQ(dropsAt, (std::vector<int>{2, 18}));  // then nothing is left to drop
}

// Most stoppages use the afterWhistleTime setting of 1.5 s, while a goal, the game's end, a fight,
// a shootout save and FR_NONE have fixed delays. Spots follow the puck: a smother at (3, -20) goes
// by the end-zone rule to FACEOFF_ZONE_3, and an offside at (0, 0) by the neutral-zone rule to
// FACEOFF_ZONE_6.
TEST_F(PlayFlowTest, TheWhistleSetsTheDelayAndTheSpotByReason)
{
    tPuck& puck = *scene->puck;
    struct Case {
        tFaceoffReason reason;
        float x, y;
        float delay;
        tFaceoffZone zone;  // NUM_FACEOFF_ZONES: unchanged
    } cases[] = {
        {FR_NONE, 3.0f, 20.0f, 1.0f, NUM_FACEOFF_ZONES},
        {FR_PUCK_ON_NET, -3.0f, 20.0f, 1.5f, FACEOFF_ZONE_4},
        {FR_GOALIE_SMOTHER, 3.0f, -20.0f, 1.5f, FACEOFF_ZONE_3},
        {FR_GOAL, 3.0f, 20.0f, 0.5f, FACEOFF_ZONE_1},
        {FR_PERIOD_OVER, 3.0f, 20.0f, 1.5f, FACEOFF_ZONE_1},
        {FR_GAME_OVER, 3.0f, 20.0f, 2.0f, NUM_FACEOFF_ZONES},
        {FR_FIGHT, -2.0f, -10.0f, 0.0f, FACEOFF_ZONE_2},
        {FR_PENALTY, 2.0f, 3.0f, 1.5f, FACEOFF_ZONE_1},
        {FR_OFFSIDE, 0.0f, 0.0f, 1.5f, FACEOFF_ZONE_6},
        {FR_ICING, 3.0f, 20.0f, 1.5f, NUM_FACEOFF_ZONES},
        {FR_SHOOTOUT_SAVE, 3.0f, 20.0f, 0.0f, NUM_FACEOFF_ZONES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reason " << c.reason);
        // No row expects this zone, so finding it afterwards proves that the whistle left the spot
        // alone.
        game->m_eFaceoffZone = FACEOFF_ZONE_13;
        game->eFaceoffReason = c.reason;
        game->nOffendingTeam = 1;
        puck.Teleport(bVector3(c.x, c.y, 0.0f));
        // The flags, the delayed offside and the running clock are all set to something the
        // whistle must undo; starting from cleared values would prove nothing.
        puck.m_eIcingFlag = eIF_ICING_HOME;
        puck.m_nTwoLinePassFlag = 0;
        puck.m_bGiveAndGo = true;
        game->m_eDelayedOffside = eDOF_AWAY;
        // The previous row ended in PSS_POST_WHISTLE, so the state is put back for each row.
        tGame::ePlaySubState = PSS_BLOW_WHISTLE;
        tGame::pGameClock->Start();
        heard.clear();
        game->PSS_BlowWhistle();
        Deliver();

        EXPECT_EQ(tGame::ePlaySubState, PSS_POST_WHISTLE);
        EXPECT_FLOAT_EQ(tGame::pSubStateClock->end, c.delay);
        EXPECT_EQ(tGame::pSubStateClock->eStatus, CLOCK_ON);
        EXPECT_EQ(game->m_eFaceoffZone, c.zone == NUM_FACEOFF_ZONES ? FACEOFF_ZONE_13 : c.zone);
        EXPECT_NE(tGame::pGameClock->eStatus, CLOCK_ON);
        EXPECT_EQ(puck.m_eIcingFlag, eIF_NONE);
        EXPECT_EQ(puck.m_nTwoLinePassFlag, -1);
        EXPECT_FALSE(puck.m_bGiveAndGo);
        EXPECT_EQ(game->m_eDelayedOffside, eDOF_NONE);
        EXPECT_EQ(Heard(ET_WHISTLE_BLOWN), 1);
    }
}

// Home attacks +y and away -y. A release between the blue lines uses the neutral-zone rule, and
// one beyond them normally uses the end-zone rule. The exception is an untouched wrist or slap
// shot by the side attacking that end, which comes out to the neutral zone: home from (-2, 15)
// gives FACEOFF_ZONE_8, but FACEOFF_ZONE_4 once touched.
TEST_F(PlayFlowTest, APuckOverTheGlassComesBackOutOfTheEndUnlessItsShooterAttackedThatEnd)
{
    tPuck& puck = *scene->puck;
    struct Case {
        const char* what;
        float x, y;
        tReleaseType release;
        int touched;
        int releaserSide;  // -1 none
        tFaceoffZone zone;
    } cases[] = {
        {"from the neutral zone", -2.0f, 3.0f, RT_WRISTSHOT, 0, 0, FACEOFF_ZONE_8},
        {"a home clearance from its own end", -2.0f, -15.0f, RT_WRISTSHOT, 0, 0, FACEOFF_ZONE_2},
        {"a home shot in its attacking end", -2.0f, 15.0f, RT_SLAPSHOT, 0, 0, FACEOFF_ZONE_8},
        {"that shot touched on the way", -2.0f, 15.0f, RT_SLAPSHOT, 1, 0, FACEOFF_ZONE_4},
        {"a pass in the attacking end", -2.0f, 15.0f, RT_PASS, 0, 0, FACEOFF_ZONE_4},
        {"no releasing side", 2.0f, 15.0f, RT_DUMP, 0, -1, FACEOFF_ZONE_5},
        {"an away shot in its attacking end", 2.0f, -15.0f, RT_WRISTSHOT, 0, 1, FACEOFF_ZONE_7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The spot is judged from where the puck was released, so its current position is not set
        // here.
        puck.m_v2ReleaseXY = bVector2(c.x, c.y);
        puck.m_eReleaseType = c.release;
        puck.m_nCollidedSinceRelease = c.touched;
        puck.m_pReleaseTeam = c.releaserSide < 0 ? nullptr : &scene->teams[c.releaserSide];
        game->eFaceoffReason = FR_OVER_GLASS;
        tGame::ePlaySubState = PSS_BLOW_WHISTLE;
        game->PSS_BlowWhistle();
        EXPECT_EQ(game->m_eFaceoffZone, c.zone);
    }
    puck.m_pReleaseTeam = nullptr;
}

TEST_F(PlayFlowTest, TheWarpHidesThePuckAtCentreAndTheRefereeDropsItOnTheSpot)
{
    tPuck& puck = *scene->puck;
    tGame::ePlaySubState = PSS_WARP_TO_FACEOFF;
    game->m_eFaceoffZone = FACEOFF_ZONE_4;
    game->PlayController();
    Deliver();
    EXPECT_EQ(tGame::ePlaySubState, PSS_DROP_PUCK);
    EXPECT_FLOAT_EQ(tGame::pSubStateClock->end, 1.5f);
    EXPECT_EQ(Heard(ET_FACEOFFLINEUP), 1);
    EXPECT_FALSE(puck.bVisible);
    EXPECT_FLOAT_EQ(puck.Current().v4Position.x, 0.0f);
    EXPECT_FLOAT_EQ(puck.Current().v4Position.y, 0.0f);
    // Half the puck's height puts its underside level with z = 0.
    EXPECT_FLOAT_EQ(puck.Current().v4Position.z, tDrawablePuck::rHalfHeight);
    EXPECT_EQ(g_nFaceoffHomeUserID, 8);
    EXPECT_EQ(g_nFaceoffAwayUserID, 8);

    // Called directly, so the test need not wait out the 1.5 s lineup delay.
    game->DropPuck();
    Deliver();
    EXPECT_TRUE(puck.bVisible);
    // This is the spot for FACEOFF_ZONE_4, on the left (-x) side of the +y end, matching the zone
    // table.
    EXPECT_NEAR(puck.Current().v4Position.x, -5.938f, 1e-3f);
    EXPECT_NEAR(puck.Current().v4Position.y, 18.375f, 1e-3f);
    EXPECT_EQ(tGame::ePlaySubState, PSS_DOING_FACEOFF);
    EXPECT_FLOAT_EQ(tGame::pSubStateClock->end, 0.75f);
    EXPECT_EQ(Heard(ET_PUCKDROPPED), 1);

    // Nobody wins the draw: after 0.75 s play is live and the clock runs.
    for (int i = 0; i < 50 && tGame::ePlaySubState == PSS_DOING_FACEOFF; ++i) {
        // The clocks advance before the controller runs, so it can act on the expiry in the same
        // step.
        tClockManager::Update(nullptr, 0.0f, 1.0f / 60.0f);
        game->PlayController();
    }
    EXPECT_EQ(tGame::ePlaySubState, PSS_GAME_PLAY);
    EXPECT_EQ(tGame::pGameClock->eStatus, CLOCK_ON);
    EXPECT_EQ(Heard(ET_FACEOFF_OVER), 0);  // posted, not yet delivered
    Deliver();
    EXPECT_EQ(Heard(ET_FACEOFF_OVER), 2);  // one a side
}

TEST_F(PlayFlowTest, ANewPeriodSwapsEndsExceptInSeasonOvertime)
{
    tTeam& home = scene->teams[0];
    tTeam& away = scene->teams[1];
    home.m_fHotSpotX = 2.0f;
    home.m_fHotSpotY = 3.0f;
    const eFE_AREAS savedArea = pFEManager->mFEArea;

    // The swap flips both directions and mirrors the hot spot through centre, so (2, 3) becomes
    // (-2, -3) and still means the same place relative to the team's attack.
    data().period = 2;
    game->SetupPeriod();
    Deliver();
    EXPECT_EQ(home.m_nDirection, -1);
    EXPECT_EQ(away.m_nDirection, 1);
    EXPECT_FLOAT_EQ(home.m_fHotSpotX, -2.0f);
    EXPECT_FLOAT_EQ(home.m_fHotSpotY, -3.0f);
    EXPECT_FLOAT_EQ(tGame::pGameClock->counter, 60.0f);
    EXPECT_EQ(tGame::eGeneralPlayState, GPS_NORMAL);
    EXPECT_EQ(tGame::ePlaySubState, PSS_NIS);
    EXPECT_EQ(Heard(ET_PERIOD_START), 1);
    EXPECT_EQ(Heard(ET_SHOOTOUT_START), 0);

    // In the season overtime with tieBreaker at 1 the teams keep their ends, the clock gets 15 s
    // instead of the period length, and the shootout event is sent.
    pFEManager->mFEArea = eFE_SEASON;
    data().period = 4;
    data().tieBreaker = 1;
    heard.clear();
    game->SetupPeriod();
    Deliver();
    EXPECT_EQ(home.m_nDirection, -1);  // the same ends
    EXPECT_FLOAT_EQ(tGame::pGameClock->counter, 15.0f);
    EXPECT_EQ(Heard(ET_SHOOTOUT_START), 1);
    pFEManager->mFEArea = savedArea;
    home.m_nDirection = 1;
    away.m_nDirection = -1;
}

// Each MonitorGameFlow call moves at most one state on, and PreviousGPS keeps the state just left.
// GPS_POST_GAME is a resting state: a further call leaves it unchanged.
TEST_F(PlayFlowTest, TheGeneralStatesStepThroughIntermissionAndPostGame)
{
    data().period = 2;
    tGame::eGeneralPlayState = GPS_INTERMISSION;
    game->MonitorGameFlow();
    Deliver();
    EXPECT_EQ(tGame::eGeneralPlayState, GPS_PERIOD_START);
    EXPECT_EQ(PreviousGPS, GPS_INTERMISSION);
    EXPECT_EQ(Heard(ET_INTERMISSION), 1);

    tGame::eGeneralPlayState = GPS_SETUP_POST_GAME;
    game->MonitorGameFlow();
    Deliver();
    EXPECT_EQ(tGame::eGeneralPlayState, GPS_POST_GAME);
    EXPECT_EQ(Heard(ET_GAMEOVER), 1);
    game->MonitorGameFlow();
    EXPECT_EQ(tGame::eGeneralPlayState, GPS_POST_GAME);
    // The general state is static, so it is returned to normal for whatever test runs next.
    tGame::eGeneralPlayState = GPS_NORMAL;
}

}  // namespace

namespace {

// The match step runs the flow: a goal's whistle leads through half a
// second of post-whistle to the cinematic state, frame by frame.
TEST_F(PlayFlowTest, TheMatchStepRunsTheFlowFrameByFrame)
{
    // The reason must be in place before the frame runs, because the whistle picks both the delay
    // and the spot from it.
    game->eFaceoffReason = FR_GOAL;
    tGame::ePlaySubState = PSS_BLOW_WHISTLE;
    scene->Frame();
    EXPECT_EQ(tGame::ePlaySubState, PSS_POST_WHISTLE);
    EXPECT_EQ(game->m_eFaceoffZone, FACEOFF_ZONE_1);
    // No Deliver call is needed here, because the frame itself sends the posted events.
    EXPECT_EQ(Heard(ET_WHISTLE_BLOWN), 1);
    // Counts the whistle frame that has already run.
    int frames = 1;
    // The limit of 120 frames turns a stuck state into a failed check instead of an endless loop.
    while (tGame::ePlaySubState == PSS_POST_WHISTLE && frames < 120) {
        scene->Frame();
        ++frames;
    }
    EXPECT_EQ(tGame::ePlaySubState, PSS_NIS);
    // 30 frames of delay plus the whistle frame make 31; the tolerance absorbs rounding in the
    // clock.
    EXPECT_NEAR(frames, 31, 2);  // 0.5 s at 60 frames a second
    // A match with its sides in place and no cinematic moves no further.
    scene->Run(30);
    EXPECT_EQ(tGame::ePlaySubState, PSS_NIS);
    EXPECT_EQ(tGame::eGeneralPlayState, GPS_NORMAL);
}

}  // namespace
