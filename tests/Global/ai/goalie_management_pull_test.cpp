// When a computer side pulls its goalie for an extra attacker: late in the
// third, a goal or two down, with the puck in hand deep in the other end or
// a faceoff out of its own end; the pull state it takes at a whistle; and
// who goes off so that the goalie can come back.
#include <gtest/gtest.h>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/control.h"
#include "tests/Global/ai/goalie_management_fixture.h"

namespace {

using aitest::GoalieManagementTest;
using aitest::Scene;

class GoaliePullTest : public GoalieManagementTest {
protected:
    // The side's puck, carried or just let go, at (0, y).
    void PuckAt(float y, tTeam* control)
    {
        LayPuck(0.0f, y);
        pPuck->m_pTeamInControl = control;
    }
};

TEST_F(GoaliePullTest, ATrailingComputerSidePullsOnlyLateInTheThirdAndByNoMoreThanItsDeficit)
{
    struct Case {
        const char* what;
        eFE_AREAS area;
        int period;
        int homeGoals, awayGoals;
        float timeLeft;
        bool pulls;
    } cases[] = {
        {"one down, inside the minute", eFE_ARCADE, 3, 1, 2, 59.0f, true},
        {"one down, a minute left", eFE_ARCADE, 3, 1, 2, 60.0f, false},
        {"two down, inside two minutes", eFE_ARCADE, 3, 0, 2, 119.0f, true},
        {"two down, two minutes left", eFE_ARCADE, 3, 0, 2, 120.0f, false},
        {"three down", eFE_ARCADE, 3, 0, 3, 10.0f, false},
        {"tied", eFE_ARCADE, 3, 2, 2, 10.0f, false},
        {"leading", eFE_ARCADE, 3, 3, 2, 10.0f, false},
        {"second period", eFE_ARCADE, 2, 1, 2, 10.0f, false},
        {"overtime", eFE_ARCADE, 4, 1, 2, 10.0f, false},
        {"season, one down", eFE_SEASON, 3, 1, 2, 59.0f, true},
        {"season, two down", eFE_SEASON, 3, 0, 2, 10.0f, false},
        {"playoffs, two down", eFE_PLAYOFF, 3, 0, 2, 119.0f, true},
    };
    PuckAt(10.0f, &home());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Area(c.area);
        data().period = c.period;
        Score(c.homeGoals, c.awayGoals);
        TimeLeft(c.timeLeft);
        EXPECT_EQ(home().ShouldPullGoalie(), c.pulls);
        // The leader never does.
        EXPECT_FALSE(away().ShouldPullGoalie());
    }
}

TEST_F(GoaliePullTest, InRunningPlayOnlyWithThePuckInHandBeyondTheBlueLineItAttacks)
{
    Score(1, 2);
    TimeLeft(30.0f);
    struct Case {
        const char* what;
        float y;
        int control;  // 0 home, 1 away, -1 nobody
        bool pulls;
    } cases[] = {
        {"deep in their end", 10.0f, 0, true},
        {"just over their blue line", 7.4f, 0, true},
        {"on their blue line", 7.37f, 0, false},
        {"in the neutral zone", 3.0f, 0, false},
        {"in its own end", -10.0f, 0, false},
        {"theirs deep in their end", 10.0f, 1, false},
        {"loose deep in their end", 10.0f, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PuckAt(c.y, c.control < 0 ? nullptr : &side(c.control));
        EXPECT_EQ(home().ShouldPullGoalie(), c.pulls);
    }
    // The away side attacks -y: its blue line is at -7.37.
    Score(2, 1);
    PuckAt(-10.0f, &away());
    EXPECT_TRUE(away().ShouldPullGoalie());
    PuckAt(10.0f, &away());
    EXPECT_FALSE(away().ShouldPullGoalie());
    // No puck, no pull.
    tPuck* puck = pPuck;
    pPuck = nullptr;
    EXPECT_FALSE(away().ShouldPullGoalie());
    pPuck = puck;
}

TEST_F(GoaliePullTest, OutOfPlayOnlyForAFaceoffOutOfItsOwnEnd)
{
    Score(1, 2);
    TimeLeft(30.0f);
    tGame::ePlaySubState = PSS_BLOW_WHISTLE;
    // Wherever the puck is: the faceoff spot decides.
    PuckAt(-20.0f, &away());
    struct Case {
        tFaceoffZone zone;
        bool homePulls;  // home attacks +y
        bool awayPulls;  // away attacks -y
    } cases[] = {
        {FACEOFF_ZONE_1, true, true},   // centre
        {FACEOFF_ZONE_2, false, true},  // home's end
        {FACEOFF_ZONE_3, false, true},
        {FACEOFF_ZONE_4, true, false},  // away's end
        {FACEOFF_ZONE_5, true, false},
        {FACEOFF_ZONE_6, true, true},  // neutral-zone spots on either side
        {FACEOFF_ZONE_9, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.zone));
        game->m_eFaceoffZone = c.zone;
        Score(1, 2);
        EXPECT_EQ(home().ShouldPullGoalie(), c.homePulls);
        Score(2, 1);
        EXPECT_EQ(away().ShouldPullGoalie(), c.awayPulls);
    }
}

TEST_F(GoaliePullTest, NeverAHumanSideNorOutsideARegularMatchNorOnAClockWithoutAnEnd)
{
    Score(1, 2);
    TimeLeft(30.0f);
    PuckAt(10.0f, &home());
    ASSERT_TRUE(home().ShouldPullGoalie());

    home().m_nNumberControllers = 1;
    EXPECT_FALSE(home().ShouldPullGoalie());
    home().Think();
    EXPECT_EQ(home().m_eIsGoaliePulled, GPR_IN_NET);
    home().m_nNumberControllers = 0;

    // Pick-up-and-play's clock counts up: there is no time left to run out.
    tGame::pGameClock->m_bCountDown = 0;
    EXPECT_FALSE(home().ShouldPullGoalie());
    tGame::pGameClock->m_bCountDown = 1;

    // Outside a regular match.
    tGame* match = pTheGame;
    pTheGame = nullptr;
    EXPECT_FALSE(home().ShouldPullGoalie());
    pTheGame = match;

    // Without the match's data nobody knows the score.
    cDBGame::mDBGameInstance = nullptr;
    EXPECT_FALSE(home().ShouldPullGoalie());
    cDBGame::mDBGameInstance = db;
    EXPECT_TRUE(home().ShouldPullGoalie());
}

TEST_F(GoaliePullTest, ThePullTimeIsPerGoalDown)
{
    PuckAt(10.0f, &home());
    gfTimeToPullGoalie = 25.0f;
    Score(1, 2);
    TimeLeft(24.9f);
    EXPECT_TRUE(home().ShouldPullGoalie());
    TimeLeft(25.0f);
    EXPECT_FALSE(home().ShouldPullGoalie());
    Score(0, 2);
    EXPECT_TRUE(home().ShouldPullGoalie());
    TimeLeft(50.0f);
    EXPECT_FALSE(home().ShouldPullGoalie());
}

TEST_F(GoaliePullTest, TheSideThinksItsGoalieOutInRunningPlayAndNeverBackIn)
{
    Score(1, 2);
    TimeLeft(30.0f);
    PuckAt(10.0f, &home());
    home().Think();
    EXPECT_EQ(home().m_eIsGoaliePulled, GPR_EXTRA_ATTACKER);
    // The puck lost: he stays out until the whistle.
    PuckAt(-10.0f, &away());
    home().Think();
    EXPECT_EQ(home().m_eIsGoaliePulled, GPR_EXTRA_ATTACKER);

    // Out of running play the side's thinking does not pull him.
    home().m_eIsGoaliePulled = GPR_IN_NET;
    PuckAt(10.0f, &home());
    tGame::ePlaySubState = PSS_POST_WHISTLE;
    home().Think();
    EXPECT_EQ(home().m_eIsGoaliePulled, GPR_IN_NET);
}

TEST_F(GoaliePullTest, AtTheWhistleAComputerSideDecidesAgainAndAHumanOneKeepsOnlyItsOwnPull)
{
    Score(1, 2);
    TimeLeft(30.0f);
    struct Case {
        const char* what;
        int controllers;
        eGoaliePullReason before;
        tFaceoffZone zone;
        eGoaliePullReason after;
    } cases[] = {
        {"computer, centre faceoff", 0, GPR_IN_NET, FACEOFF_ZONE_1, GPR_EXTRA_ATTACKER},
        {"computer, faceoff in its own end", 0, GPR_EXTRA_ATTACKER, FACEOFF_ZONE_2, GPR_IN_NET},
        {"computer, after a delayed penalty", 0, GPR_DELAYED_PENALTY, FACEOFF_ZONE_2, GPR_IN_NET},
        {"human, pulled by its player", 1, GPR_USER_PULL, FACEOFF_ZONE_2, GPR_USER_PULL},
        {"human, after a delayed penalty", 1, GPR_DELAYED_PENALTY, FACEOFF_ZONE_1, GPR_IN_NET},
        {"human, in net", 1, GPR_IN_NET, FACEOFF_ZONE_1, GPR_IN_NET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tGame::ePlaySubState = PSS_GAME_PLAY;
        game->eFaceoffReason = FR_OFFSIDE;
        home().m_nNumberControllers = c.controllers;
        home().m_eIsGoaliePulled = c.before;
        tGame::ePlaySubState = PSS_POST_WHISTLE;
        game->m_eFaceoffZone = c.zone;
        home().WhistleBlown();
        EXPECT_EQ(home().m_eIsGoaliePulled, c.after);
    }
    home().m_nNumberControllers = 0;
}

class GoalieReturnTest : public GoalieManagementTest {
protected:
    GoalieReturnTest() { skatersPerSide = 5; }

    void SetUp() override
    {
        GoalieManagementTest::SetUp();
        // The goalie went to the bench for a fourth skater.
        tTeam& h = home();
        tGoalie* g = &goalie(0);
        h.m_nCurrentGoalieRosterIndex = g->nRosterNumber;
        h.MovePlayerOffIce(g->m_nIndex, -1);
        h.AddPlayerToBench(g);
        extra = scene->AddSpare(0, 40);
        h.RemovePlayerFromBench(extra);
        h.MovePlayerOnIce(extra->m_nIndex, h.m_nNumOnIceSkaters);
        Scene::Place(*extra, 5.0f, 5.0f, 0x4000, ANM_STAND);
        // Skater 0 nearest the home bench door at (11.658, -3), skater 1
        // next, the rest far off.
        Scene::Place(*scene->skaters[0][0], 9.0f, -3.0f, 0x4000, ANM_STAND);
        Scene::Place(*scene->skaters[0][1], 8.0f, -2.0f, 0x4000, ANM_STAND);
        for (int i = 2; i < 5; ++i)
            Scene::Place(*scene->skaters[0][i], -8.0f, 4.0f * static_cast<float>(i), 0x4000, ANM_STAND);
        LayPuck(0.0f, 15.0f);
        h.m_eIsGoaliePulled = GPR_IN_NET;
    }
    tSkater* extra = nullptr;
};

TEST_F(GoalieReturnTest, TheComputerSkaterNearestTheBenchDoorGoesOffForTheGoalie)
{
    tSkater* nearest = scene->skaters[0][0];
    home().CallGoalieBack();
    EXPECT_EQ(nearest->m_eCurrentAction, A_SKATE_TO_BENCH);
    EXPECT_FLOAT_EQ(nearest->m_v2ActionXY.x, 11.658f);
    EXPECT_FLOAT_EQ(nearest->m_v2ActionXY.y, -3.0f);
    for (int i = 1; i < 5; ++i)
        EXPECT_NE(scene->skaters[0][i]->m_eCurrentAction, A_SKATE_TO_BENCH);
    EXPECT_NE(extra->m_eCurrentAction, A_SKATE_TO_BENCH);

    // One at a time: nobody else while he is on his way.
    home().CallGoalieBack();
    EXPECT_NE(scene->skaters[0][1]->m_eCurrentAction, A_SKATE_TO_BENCH);
}

TEST_F(GoalieReturnTest, AHumanSkaterOrTheCarrierIsPassedOverForTheNextNearest)
{
    tSkater* nearest = scene->skaters[0][0];
    tSkater* next = scene->skaters[0][1];
    tController pad(0);
    nearest->m_pController = &pad;
    home().CallGoalieBack();
    EXPECT_NE(nearest->m_eCurrentAction, A_SKATE_TO_BENCH);
    EXPECT_EQ(next->m_eCurrentAction, A_SKATE_TO_BENCH);
    nearest->m_pController = nullptr;

    next->m_eCurrentAction = A_NONE;
    GivePuck(*nearest);
    home().CallGoalieBack();
    EXPECT_NE(nearest->m_eCurrentAction, A_SKATE_TO_BENCH);
    EXPECT_EQ(next->m_eCurrentAction, A_SKATE_TO_BENCH);
    pPuck->pOwner = nullptr;
    nearest->pMyPuck = nullptr;
}

TEST_F(GoalieReturnTest, NobodyGoesOffUnlessTheGoalieIsWantedAndWaitingInRunningPlay)
{
    tTeam& h = home();
    auto anyoneOff = [&] {
        for (int i = 0; i < h.m_nNumOnIceSkaters; ++i)
            if (h.m_aNowPlaying[i]->m_eCurrentAction == A_SKATE_TO_BENCH)
                return true;
        return false;
    };
    for (eGoaliePullReason pulled : {GPR_EXTRA_ATTACKER, GPR_DELAYED_PENALTY, GPR_USER_PULL}) {
        h.m_eIsGoaliePulled = pulled;
        h.CallGoalieBack();
        EXPECT_FALSE(anyoneOff()) << pulled;
    }
    h.m_eIsGoaliePulled = GPR_IN_NET;

    tGame::ePlaySubState = PSS_POST_WHISTLE;
    h.CallGoalieBack();
    EXPECT_FALSE(anyoneOff());
    tGame::ePlaySubState = PSS_GAME_PLAY;

    // Somebody already hopping over the boards.
    extra->m_eCurrentAction = A_HOP_OVER_BOARDS;
    h.CallGoalieBack();
    EXPECT_FALSE(anyoneOff());
    extra->m_eCurrentAction = A_NONE;

    // No goalie of the side on the bench to come on: nobody leaves the side
    // a man short.
    const int goalieNumber = h.m_nCurrentGoalieRosterIndex;
    h.m_nCurrentGoalieRosterIndex = 77;
    h.CallGoalieBack();
    EXPECT_FALSE(anyoneOff());
    h.m_nCurrentGoalieRosterIndex = goalieNumber;

    h.CallGoalieBack();
    EXPECT_TRUE(anyoneOff());
}

TEST_F(GoalieReturnTest, TheWhistleDecidesThePullBeforeTheSixSkatersTakeTheirPositions)
{
    tTeam& h = home();
    ASSERT_EQ(h.m_nNumOnIceSkaters, 6);
    Score(1, 2);
    TimeLeft(30.0f);
    tGame::ePlaySubState = PSS_POST_WHISTLE;
    struct Case {
        tFaceoffZone zone;
        eGoaliePullReason state;
        tPosition sixth;
    } cases[] = {
        {FACEOFF_ZONE_1, GPR_EXTRA_ATTACKER, pExtraSkater},  // still pulled: the extra skater's place
        {FACEOFF_ZONE_2, GPR_IN_NET, pGoal},                 // in its own end: the goalie's place, his again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.zone));
        h.m_eIsGoaliePulled = c.state == GPR_IN_NET ? GPR_EXTRA_ATTACKER : GPR_IN_NET;
        game->m_eFaceoffZone = c.zone;
        h.WhistleBlown();
        EXPECT_EQ(h.m_eIsGoaliePulled, c.state);
        EXPECT_EQ(extra->m_ePosition, c.sixth);
    }
}

TEST_F(GoalieReturnTest, ASideWithItsGoalieInNetSendsNobody)
{
    tTeam& h = away();
    h.m_eIsGoaliePulled = GPR_IN_NET;
    ASSERT_NE(h.GetGoalie(), nullptr);
    h.CallGoalieBack();
    for (int i = 0; i < h.m_nNumOnIceSkaters; ++i)
        EXPECT_NE(h.m_aNowPlaying[i]->m_eCurrentAction, A_SKATE_TO_BENCH);
}

}  // namespace
