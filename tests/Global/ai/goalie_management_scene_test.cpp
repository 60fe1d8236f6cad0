// A computer side two goals down late in the third, through the real rink,
// match step and bus: with the puck deep in the other end it pulls its
// goalie, who skates to the bench door while a spare skater comes on; when
// the goalie is wanted back in net the computer skater nearest the bench
// door skates off and the goalie comes over the boards into his net.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/phobject/Rink.h"
#include "tests/Global/ai/goalie_management_fixture.h"

namespace {

using aitest::GoalieManagementTest;
using aitest::Scene;

constexpr float DOOR_X = RINK_HALF_WIDTH;
constexpr float DOOR_Y = -3.0f;  // home's bench door

class GoaliePullSceneTest : public GoalieManagementTest {
protected:
    GoaliePullSceneTest() { skatersPerSide = 5; }

    void SetUp() override
    {
        GoalieManagementTest::SetUp();
        Score(1, 3);
        TimeLeft(100.0f);  // inside twice the minute
        tGame::pGameClock->Start();
        home().m_nCurrentGoalieRosterIndex = goalie(0).nRosterNumber;
        spare = scene->AddSpare(0, 40);
        for (int side = 0; side < 2; ++side)
            goalie(side).m_eCurrentDesire |= D_GOALIE_LOGIC;
        // The home centre has the puck in the away end.
        carrier = scene->skaters[0][0];
        Scene::Place(*carrier, 0.0f, 12.0f, 0x4000, ANM_STAND);
        GivePuck(*carrier);
    }

    // Runs frames until `done` holds, at most `limit`; the frames it took,
    // or -1.
    template <class Done>
    int RunUntil(Done done, int limit)
    {
        for (int f = 1; f <= limit; ++f) {
            scene->Frame();
            if (done())
                return f;
        }
        return -1;
    }

    static float DistanceToDoor(tPlayer& p)
    {
        const bVector4& at = p.Current().a.v4Position;
        return std::hypot(at.x - DOOR_X, at.y - DOOR_Y);
    }

    tSkater* spare = nullptr;
    tSkater* carrier = nullptr;
};

TEST_F(GoaliePullSceneTest, TheGoalieGoesOffForAnExtraAttackerAndComesBackForTheSkaterNearestTheDoor)
{
    tTeam& h = home();
    tGoalie* g = &goalie(0);

    // Pulled at once: the goalie heads for the bench door.
    scene->Frame();
    EXPECT_EQ(h.m_eIsGoaliePulled, GPR_EXTRA_ATTACKER);
    EXPECT_EQ(away().m_eIsGoaliePulled, GPR_IN_NET);
    EXPECT_EQ(g->m_eCurrentAction, A_SKATE_TO_BENCH);

    // He reaches it and the spare comes on as a sixth skater.
    const int off = RunUntil([&] { return Heard(ET_EXTRA_ATTACKER_ON_ICE) > 0; }, 900);
    ASSERT_GT(off, 0) << "the goalie never reached the bench";
    EXPECT_EQ(h.GetGoalie(), nullptr);
    EXPECT_EQ(h.m_nNumOnIceSkaters, 6);
    EXPECT_LT(spare->m_nIndex, h.m_nNumOnIcePlayers);
    EXPECT_GE(g->m_nIndex, h.m_nNumOnIcePlayers);
    const auto* change = Last(ET_EXTRA_ATTACKER_ON_ICE);
    EXPECT_EQ(change->player0, spare->nRosterNumber);
    EXPECT_EQ(change->player1, g->nRosterNumber);
    scene->Run(60);
    EXPECT_EQ(h.m_eIsGoaliePulled, GPR_EXTRA_ATTACKER) << "out for the rest of the play";
    for (int i = 0; i < h.m_nNumOnIceSkaters; ++i)
        EXPECT_NE(h.m_aNowPlaying[i]->m_eCurrentAction, A_SKATE_TO_BENCH);

    // The puck lost to the other side, and the goalie wanted back in net
    // (as the team options do): the computer skater nearest the bench door
    // goes off, and only he.
    pPuck->ClearOwner(RT_KNOCKEDLOOSE);
    LayPuck(0.0f, -2.0f);
    pPuck->m_pTeamInControl = &away();
    h.m_eIsGoaliePulled = GPR_IN_NET;
    tPlayer* nearest = nullptr;
    for (int i = 0; i < h.m_nNumOnIceSkaters; ++i)
        if (nearest == nullptr || DistanceToDoor(*h.m_aNowPlaying[i]) < DistanceToDoor(*nearest))
            nearest = h.m_aNowPlaying[i];
    scene->Frame();
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->m_eCurrentAction, A_SKATE_TO_BENCH);
    EXPECT_FLOAT_EQ(nearest->m_v2ActionXY.x, DOOR_X);
    EXPECT_FLOAT_EQ(nearest->m_v2ActionXY.y, DOOR_Y);
    int leaving = 0;
    for (int i = 0; i < h.m_nNumOnIceSkaters; ++i)
        leaving += h.m_aNowPlaying[i]->m_eCurrentAction == A_SKATE_TO_BENCH;
    EXPECT_EQ(leaving, 1);

    // He reaches the door and the goalie comes over the boards for him.
    const int back = RunUntil([&] { return Heard(ET_GOALIE_RETURN_TO_NET) > 0; }, 900);
    ASSERT_GT(back, 0) << "the skater never reached the bench";
    EXPECT_EQ(h.GetGoalie(), g);
    EXPECT_EQ(h.m_nNumOnIceSkaters, 5);
    EXPECT_EQ(h.m_nNumOnIcePlayers, 6);
    EXPECT_GE(nearest->m_nIndex, h.m_nNumOnIcePlayers);
    EXPECT_EQ(h.m_nCurrentGoalieRosterIndex, g->nRosterNumber);
    const auto* ret = Last(ET_GOALIE_RETURN_TO_NET);
    EXPECT_EQ(ret->player0, g->nRosterNumber);
    EXPECT_EQ(ret->player1, nearest->nRosterNumber);

    // In net for good: nobody else is sent off.
    scene->Run(120);
    for (int i = 0; i < h.m_nNumOnIceSkaters; ++i)
        EXPECT_NE(h.m_aNowPlaying[i]->m_eCurrentAction, A_SKATE_TO_BENCH);
    EXPECT_EQ(Heard(ET_GOALIE_RETURN_TO_NET), 1);
}

TEST_F(GoaliePullSceneTest, ASideOnlyOneGoalDownWaitsForTheLastMinute)
{
    Score(2, 3);
    scene->Run(30);
    EXPECT_EQ(home().m_eIsGoaliePulled, GPR_IN_NET);
    EXPECT_EQ(home().GetGoalie(), &goalie(0));
    EXPECT_NE(goalie(0).m_eCurrentAction, A_SKATE_TO_BENCH);
    TimeLeft(59.0f);
    scene->Frame();
    EXPECT_EQ(home().m_eIsGoaliePulled, GPR_EXTRA_ATTACKER);
}

}  // namespace
