// The shootout on the real rink: how each attempt is staged (the ice
// cleared, the shooter with the puck at centre facing the positive net, the
// other side's goalie out in front of it), the shooters in turn with their
// list wrapping after five, goals only in the positive net, and the rule
// that decides it with the match's statistics it leaves.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBSummary.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "tests/Global/ai/shootout_fixture.h"

namespace {

using aitest::Scene;

class ShootoutTest : public aitest::ShootoutFixture {
protected:
    void SetUp() override
    {
        ShootoutFixture::SetUp();
        BuildSides(1);
        for (int side = 0; side < 2; ++side)
            for (int slot = 0; slot < tTeam::MAX_ON_ICE; ++slot)
                onIceAtStart[side][slot] = Side(side).m_aNowPlaying[slot]->nRosterNumber;
    }
    void TearDown() override
    {
        for (int side = 0; side < 2; ++side) {
            delete Side(side).m_pPenaltyBox;
            Side(side).m_pPenaltyBox = nullptr;
        }
        ShootoutFixture::TearDown();
    }

    tTeam& Side(int side) { return scene->teams[side]; }
    // The defending goalie drawn aside, the shooter's shot from 18 m into
    // the positive net, and a half second for it to get there.
    void ShootPastTheGoalie(tPlayer& shooter)
    {
        const int defending = shooter.m_pTeam == &Side(0) ? 1 : 0;
        Scene::Place(*Side(defending).m_aNowPlaying[0], 6.0f, 20.0f, 0xC000, ANM_STAND);
        if (pPuck->pOwner != nullptr)
            pPuck->ClearOwner(RT_WRISTSHOT);
        pPuck->Teleport(bVector3(0.0f, 18.0f, tDrawablePuck::rHalfHeight));
        pPuck->m_pPrevOwner = &shooter;
        ASSERT_GT(pPuck->ShootAt(bVector3(0.6f, tNet::GOAL_LINE_Y + 0.5f, 0.3f), bVector3(0.0f, 0.0f, 0.0f), 25.0f),
                  0.0f);
        scene->Run(30);
    }
    void Deliver() { tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f); }

    // The roster number side's k-th shooter has.
    int ShooterNumber(int side, int k) const
    {
        return side == 0 ? game->m_nHomeShootoutRosterNumbers[k] : game->m_nAwayShootoutRosterNumbers[k];
    }
    static float EnergyOf(tPlayer* goalie)
    {
        EXPECT_EQ(goalie->ObjectType, GOALIE);
        return static_cast<tGoalie*>(goalie)->m_fFatigueMeter;
    }
    static bVector2 At(const tPlayer& p)
    {
        const bVector4& v = const_cast<tPlayer&>(p).Current().a.v4Position;
        return bVector2(v.x, v.y);
    }
    // The attempt under way: one player of each side on the ice, the
    // shooter of the shooting side and the goalie of the other, everybody
    // else off it and out of sight.
    void ExpectStaged(int shootingSide, int shooterNumber)
    {
        const int defending = shootingSide ^ 1;
        tTeam& s = Side(shootingSide);
        tTeam& d = Side(defending);
        ASSERT_EQ(s.m_nNumOnIcePlayers, 1);
        ASSERT_EQ(d.m_nNumOnIcePlayers, 1);
        EXPECT_EQ(s.m_nNumOnIceSkaters, 1);
        EXPECT_EQ(d.m_nNumOnIceSkaters, 0);
        EXPECT_EQ(s.m_nDirection, 1) << "every attempt goes at the positive net";
        EXPECT_EQ(d.m_nDirection, -1);

        tPlayer& shooter = *s.m_aNowPlaying[0];
        EXPECT_EQ(shooter.nRosterNumber, shooterNumber);
        EXPECT_EQ(shooter.ObjectType, SKATER);
        EXPECT_TRUE(shooter.bVisible);
        EXPECT_NEAR(At(shooter).x, 0.0f, 1e-4f);
        EXPECT_NEAR(At(shooter).y, -2.0f, 1e-4f);
        EXPECT_EQ(shooter.m_aCurrentBodyDirection, 0x4000);
        EXPECT_EQ(shooter.m_aDesiredDirection, 0x4000);
        EXPECT_EQ(shooter.m_aDesiredBodyDirection, 0x4000);
        EXPECT_EQ(shooter.m_eCurrentDesire, D_NONE);
        EXPECT_EQ(shooter.m_eCurrentAction, A_NONE);
        EXPECT_EQ(shooter.m_pShotDelayClock->eStatus, CLOCK_ON);
        EXPECT_FLOAT_EQ(shooter.m_pShotDelayClock->end, 0.5f);
        EXPECT_EQ(pPuck->pOwner, &shooter) << "the shooter starts with the puck";
        EXPECT_EQ(shooter.pMyPuck, pPuck);
        EXPECT_NEAR(pPuck->Current().v4Position.y, -2.0f, 1e-4f);
        EXPECT_EQ(pPuck->Current().v4Velocity.y, 0.0f);

        tPlayer& goalie = *d.m_aNowPlaying[0];
        EXPECT_EQ(goalie.ObjectType, GOALIE);
        EXPECT_TRUE(goalie.bVisible);
        EXPECT_NEAR(At(goalie).x, 0.0f, 1e-4f);
        EXPECT_NEAR(At(goalie).y, 13.0f, 1e-4f);
        EXPECT_EQ(goalie.m_aCurrentBodyDirection, 0xC000);
        EXPECT_EQ(goalie.m_eCurrentDesire, D_GOALIE_LOGIC);
        EXPECT_EQ(goalie.m_eCurrentAction, A_NONE);

        for (tTeam* t : {&s, &d})
            for (int slot = 1; slot < tTeam::MAX_ON_ICE; ++slot) {
                SCOPED_TRACE(testing::Message() << "side " << t->m_nTeamType << " slot " << slot);
                tPlayer* p = t->m_aNowPlaying[slot];
                ASSERT_NE(p, nullptr);
                EXPECT_FALSE(p->bVisible);
                EXPECT_EQ(p->m_eCurrentAction, A_OFFICE);
                EXPECT_EQ(p->m_nIndex, slot);
            }
        EXPECT_EQ(tGame::ePlaySubState, PSS_SHOOTOUT);
        EXPECT_EQ(tGame::pSubStateClock->eStatus, CLOCK_ON);
        EXPECT_FLOAT_EQ(tGame::pSubStateClock->end, 5.0f);
        EXPECT_FLOAT_EQ(tGame::pGameClock->counter, 59.0f) << "the period's length less a second";
    }

    int onIceAtStart[2][tTeam::MAX_ON_ICE] = {};
};

TEST_F(ShootoutTest, TheFirstAttemptTakesTheShootersAndClearsTheIceForTheFirstOfHome)
{
    // A penalty in the home box: nobody serves through the shootout.
    Side(0).m_pPenaltyBox = new tPenaltyBox(&Side(0));
    ASSERT_TRUE(Side(0).m_pPenaltyBox->AddPlayerToBox(Side(0).m_aNowPlaying[3], ePR_ROUGHING));
    scene->rosters[1][0].overall = 80;  // the away goalie's rating
    const unsigned seed = g_unGameRandomSeed;

    game->InitShootout();
    Deliver();
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(ShooterNumber(side, k), onIceAtStart[side][k]) << side << " " << k;
    EXPECT_EQ(Side(0).m_pPenaltyBox->nNumActivePenalties, 0);
    ExpectStaged(0, onIceAtStart[0][0]);
    // The goalie's energy: his rating less ten plus a whole draw of the
    // match's stream below ten, the same again from the same seed.
    const float energy = EnergyOf(Side(1).m_aNowPlaying[0]);
    EXPECT_GE(energy, 70.0f);
    EXPECT_LT(energy, 80.0f);
    EXPECT_EQ(energy, std::floor(energy));
    EXPECT_EQ(Heard(ET_TURNOFF_GOAL_LIGHTS), 1);
    g_unGameRandomSeed = seed;
    static_cast<tGoalie*>(Side(1).m_aNowPlaying[0])->m_fFatigueMeter = 0.0f;
    game->InitShootout();
    EXPECT_EQ(EnergyOf(Side(1).m_aNowPlaying[0]), energy);
}

// A side a man short as the shootout starts still has five skaters to
// shoot: the one in the box comes out first, and shoots first.
TEST_F(ShootoutTest, APlayerSittingInTheBoxComesOutToShootFirst)
{
    Side(1).m_pPenaltyBox = new tPenaltyBox(&Side(1));
    tPlayer* offender = Side(1).m_aNowPlaying[3];
    ASSERT_TRUE(Side(1).m_pPenaltyBox->AddPlayerToBox(offender, ePR_ROUGHING));
    Side(1).m_pPenaltyBox->AddPenalizedPlayers();
    ASSERT_EQ(Side(1).m_nNumOnIcePlayers, 5);
    ASSERT_EQ(Side(1).m_aNowPlaying[4]->ObjectType, GOALIE);

    game->InitShootout();
    EXPECT_EQ(Side(1).m_pPenaltyBox->nNumActivePenalties, 0);
    EXPECT_EQ(offender->m_pPenaltyBoxEntry, nullptr);
    const int expected[5] = {onIceAtStart[1][3], onIceAtStart[1][0], onIceAtStart[1][1], onIceAtStart[1][2],
                             onIceAtStart[1][4]};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(ShooterNumber(1, k), expected[k]) << k;
    game->NextShootout();
    ExpectStaged(1, offender->nRosterNumber);
}

TEST_F(ShootoutTest, AGoaliesEnergyNeverPassesFull)
{
    scene->rosters[1][0].overall = 115;
    game->InitShootout();
    tPlayer* awayGoalie = Side(1).m_aNowPlaying[0];
    EXPECT_FLOAT_EQ(EnergyOf(awayGoalie), 100.0f);
    // Away shoots next: the home goalie's energy is drawn, the away
    // goalie's left as it was.
    scene->rosters[0][0].overall = 40;
    static_cast<tGoalie*>(awayGoalie)->m_fFatigueMeter = 55.0f;
    game->NextShootout();
    EXPECT_GE(EnergyOf(Side(0).m_aNowPlaying[0]), 30.0f);
    EXPECT_LT(EnergyOf(Side(0).m_aNowPlaying[0]), 40.0f);
    EXPECT_EQ(EnergyOf(awayGoalie), 55.0f);
}

TEST_F(ShootoutTest, TheSidesShootInTurnAndTheSixthLevelStartsTheListAgain)
{
    game->InitShootout();
    int shooters[2][5];
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 5; ++k)
            shooters[side][k] = ShooterNumber(side, k);
    for (int attempt = 1; attempt < 14; ++attempt) {
        SCOPED_TRACE(attempt);
        game->NextShootout();
        const int side = attempt % 2, level = attempt / 2;
        EXPECT_EQ(game->m_nShootoutTeamType, side);
        EXPECT_EQ(game->m_nShootoutLevel, level);
        EXPECT_EQ(game->m_nShootoutPlayerIndex, level % 5);
        ExpectStaged(side, shooters[side][level % 5]);
        if (HasFatalFailure())
            return;
    }
    // The lists were taken once, at the first attempt.
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(ShooterNumber(side, k), shooters[side][k]);
}

TEST_F(ShootoutTest, AShooterNoLongerOnTheSideLeavesThePuckLooseOnTheSpot)
{
    game->InitShootout();
    game->m_nAwayShootoutRosterNumbers[0] = 99;
    game->NextShootout();
    EXPECT_EQ(Side(1).m_nNumOnIcePlayers, 0);
    EXPECT_EQ(Side(0).m_nNumOnIcePlayers, 1) << "the home goalie is in";
    EXPECT_EQ(pPuck->pOwner, nullptr);
    EXPECT_NEAR(pPuck->Current().v4Position.y, -2.0f, 1e-4f);
    EXPECT_EQ(tGame::ePlaySubState, PSS_SHOOTOUT);
}

TEST_F(ShootoutTest, OnlyThePositiveNetCounts)
{
    game->InitShootout();
    tPlayer& shooter = *Side(0).m_aNowPlaying[0];
    Deliver();
    heard.clear();

    // Back into the home side's own net, the negative one: nothing.
    pPuck->ClearOwner(RT_WRISTSHOT);
    pPuck->Teleport(bVector3(0.0f, -16.0f, tDrawablePuck::rHalfHeight));
    ASSERT_GT(pPuck->ShootAt(bVector3(0.6f, -tNet::GOAL_LINE_Y - 0.5f, 0.3f), bVector3(0.0f, 0.0f, 0.0f), 25.0f),
              0.0f);
    for (int frame = 0; frame < 60 && Heard(ET_PUCK_WENT_IN_NET) == 0; ++frame)
        scene->Frame();
    EXPECT_EQ(Heard(ET_PUCK_WENT_IN_NET), 1);
    EXPECT_EQ(Heard(ET_SHOOTOUT_GOAL), 0);
    EXPECT_EQ(game->m_nHomeShootoutGoals + game->m_nAwayShootoutGoals, 0);
    EXPECT_EQ(tGame::ePlaySubState, PSS_SHOOTOUT);

    // Past the goalie, who has been drawn aside, into the positive net:
    // the shooter's goal.
    ShootPastTheGoalie(shooter);
    ASSERT_EQ(Heard(ET_SHOOTOUT_GOAL), 1);
    const Posted* goal = Last(ET_SHOOTOUT_GOAL);
    EXPECT_EQ(goal->team, 0);
    EXPECT_EQ(goal->player0, shooter.nRosterNumber);
    EXPECT_EQ(goal->subType, 1);
    EXPECT_EQ(goal->subType2, 0);
    EXPECT_EQ(game->m_nHomeShootoutGoals, 1);
    EXPECT_EQ(game->eFaceoffReason, FR_SHOOTOUT_GOAL);
    EXPECT_EQ(Heard(ET_GOAL), 0) << "no goal of the match";
}

// The puck left in the net by a goal is the next shooter's again, and his
// goal counts as the first did.
TEST_F(ShootoutTest, AfterAGoalTheNextAttemptStartsWithThePuckOnTheShootersStick)
{
    game->InitShootout();
    ShootPastTheGoalie(*Side(0).m_aNowPlaying[0]);
    ASSERT_EQ(game->m_nHomeShootoutGoals, 1);
    game->NextShootout();
    game->NextShootout();
    ASSERT_EQ(game->m_nShootoutLevel, 1);
    tPlayer& second = *Side(0).m_aNowPlaying[0];
    ExpectStaged(0, ShooterNumber(0, 1));
    EXPECT_EQ(game->bGoalPending, 0);
    Deliver();
    posted.clear();
    ShootPastTheGoalie(second);
    EXPECT_EQ(game->m_nHomeShootoutGoals, 2);
    const Posted* goal = Last(ET_SHOOTOUT_GOAL);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->player0, second.nRosterNumber);
    EXPECT_EQ(goal->subType, 2);
    EXPECT_EQ(goal->subType2, 1);
}

// An attempt lasts five seconds unless the shooter lets the puck go: from
// then on a second and a half is left, late in the five or not. A shot
// wide is a save.
TEST_F(ShootoutTest, AShotWideEndsTheAttemptASecondAndAHalfAfterTheRelease)
{
    struct Case {
        int releaseFrame;  // -1: he never lets it go
        int endFrame;
    } cases[] = {{-1, 300}, {30, 120}, {240, 330}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.releaseFrame);
        game->InitShootout();
        tPlayer& shooter = *Side(0).m_aNowPlaying[0];
        Deliver();
        posted.clear();
        int frame = 0;
        while (tGame::ePlaySubState == PSS_SHOOTOUT && frame < 400) {
            if (frame == c.releaseFrame) {
                ASSERT_EQ(pPuck->pOwner, &shooter);
                pPuck->ClearOwner(RT_WRISTSHOT);
                ASSERT_GT(pPuck->ShootAt(bVector3(-6.0f, tNet::GOAL_LINE_Y + 0.5f, 0.3f), bVector3(0.0f, 0.0f, 0.0f),
                                         20.0f),
                          0.0f);
            }
            scene->Frame();
            ++frame;
        }
        EXPECT_NEAR(frame, c.endFrame, 2);
        EXPECT_EQ(game->eFaceoffReason, FR_SHOOTOUT_SAVE);
        ASSERT_NE(Last(ET_SHOOTOUT_SAVE), nullptr);
        EXPECT_EQ(Last(ET_SHOOTOUT_SAVE)->player0, shooter.nRosterNumber);
        // The next attempt is home's again, as a new shootout's first.
        game->m_nShootoutLevel = game->m_nShootoutTeamType = game->m_nShootoutPlayerIndex = 0;
    }
}

// Each attempt from a state the shootout can reach, ending in a goal (the
// event handler's ShootoutGoal) or in time running out. A decided shootout
// gives its winner one goal in the team's statistics and the score; only
// the time-out path also counts it among the period's goals.
TEST_F(ShootoutTest, TheRuleDecidesAfterTheAttemptThatLeavesTheSideBehindNoWayBack)
{
    struct Case {
        const char* what;
        int level, shooter;
        int home, away;  // shootout goals before the attempt
        bool scores;
        tFaceoffReason reason;
        int winner;  // -1 none
    } cases[] = {
        {"first attempt scores", 0, 0, 0, 0, true, FR_SHOOTOUT_GOAL, -1},
        {"3-0 after home's goal at level 2 goes on", 2, 0, 2, 0, true, FR_SHOOTOUT_GOAL, -1},
        {"away's miss at level 2 at 3-0 ends it", 2, 1, 3, 0, false, FR_SHOOTOUT_GAME_OVER, 0},
        {"home's miss at level 4 at 2-3 ends it", 4, 0, 2, 3, false, FR_SHOOTOUT_GAME_OVER, 1},
        {"away's goal at level 3 to 1-3 ends it", 3, 1, 1, 2, true, FR_SHOOTOUT_GAME_OVER, 1},
        {"away's miss at level 3 at 2-2 goes on", 3, 1, 2, 2, false, FR_SHOOTOUT_SAVE, -1},
        {"sudden death: home's goal waits for away", 5, 0, 3, 3, true, FR_SHOOTOUT_GOAL, -1},
        {"sudden death: away misses after it", 5, 1, 4, 3, false, FR_SHOOTOUT_GAME_OVER, 0},
        {"sudden death: away answers", 5, 1, 4, 3, true, FR_SHOOTOUT_GOAL, -1},
        {"sudden death: both miss", 6, 1, 4, 4, false, FR_SHOOTOUT_SAVE, -1},
        {"sudden death: away scores after home's miss", 6, 1, 4, 4, true, FR_SHOOTOUT_GAME_OVER, 1},
    };
    game->InitShootout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->m_nShootoutLevel = c.level;
        game->m_nShootoutTeamType = c.shooter;
        game->m_nShootoutPlayerIndex = c.level % 5;
        game->m_nHomeShootoutGoals = c.home;
        game->m_nAwayShootoutGoals = c.away;
        game->InitShootout();
        tPlayer& shooter = *Side(c.shooter).m_aNowPlaying[0];
        tGameData& data = *db.GetGameData();
        data.score[0] = data.score[1] = 2;
        for (int side = 0; side < 2; ++side)
            db.GetTeamGameStats(side)->goals = db.GetTeamPeriodStats(side)->goals = 0;
        Deliver();
        posted.clear();

        if (c.scores) {
            game->ShootoutGoal(c.shooter);
        } else {
            tGame::pSubStateClock->eStatus = CLOCK_DONE;
            game->PSS_Shootout();
        }
        Deliver();
        EXPECT_EQ(tGame::ePlaySubState, PSS_BLOW_WHISTLE);
        EXPECT_EQ(game->eFaceoffReason, c.reason);
        EXPECT_EQ(game->m_nHomeShootoutGoals, c.home + (c.scores && c.shooter == 0));
        EXPECT_EQ(game->m_nAwayShootoutGoals, c.away + (c.scores && c.shooter == 1));
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side);
            const bool won = side == c.winner;
            EXPECT_EQ(data.score[side], 2 + won);
            EXPECT_EQ(db.GetTeamGameStats(side)->goals, won ? 1 : 0);
            EXPECT_EQ(db.GetTeamPeriodStats(side)->goals, won && !c.scores ? 1 : 0);
        }
        if (c.scores) {
            EXPECT_NE(shooter.m_eCurrentDesire & D_CELEBRATE_GOAL, 0);
            EXPECT_EQ(game->bGoalPending, 0);
            EXPECT_EQ(Last(ET_SHOOTOUT_SAVE), nullptr);
        } else {
            const Posted* save = Last(ET_SHOOTOUT_SAVE);
            ASSERT_NE(save, nullptr);
            EXPECT_EQ(save->team, c.shooter);
            EXPECT_EQ(save->player0, shooter.nRosterNumber + 256 * c.shooter);
            EXPECT_EQ(save->subType, c.shooter == 0 ? c.home : c.away);
            EXPECT_EQ(save->subType2, c.level);
        }
    }
}

}  // namespace
