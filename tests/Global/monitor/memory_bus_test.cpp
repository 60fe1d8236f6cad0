// The commentator's memory in a match: told of play by the match monitor as
// the bus delivers it, its clock and five-hole watch run by the monitor's
// frame, on the real rink with the disc's animations.
#include <gtest/gtest.h>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/monitor/GameMonitor.h"
#include "tests/Global/ai/shot_fixture.h"

namespace {

using shottest::kNetBodyY;
using shottest::ShotFixture;

class MemoryInPlay : public ShotFixture {
protected:
    void TearDown() override
    {
        cMemory::CurrentTime = 0.0f;
        ShotFixture::TearDown();
    }
    // The scene with its monitor, the period clock running with 50 s left.
    aitest::Scene& Watched()
    {
        aitest::Scene& s = Ice(2, 5);
        Situation(0);
        tGame::pGameClock->counter = 50.0f;
        tGame::pGameClock->Start();
        return s;
    }
    cColorCommentaryMemory& Memory() { return monitor->ColorCommentaryMemory; }
};

TEST_F(MemoryInPlay, AShotAndTheGoalItScoresAreRememberedAsTheyHappen)
{
    shottest::GoalsAllowed goals;
    aitest::Scene& s = Watched();
    EmptyNet(1);
    tSkater& me = Home();
    Put(me, 0.0f, kNetBodyY - 12.3f);
    Carry(me);
    Settle();
    me.InitiateWristShot();
    for (int i = 0; i < 120 && me.HasPuck(); ++i)
        s.Frame();
    ASSERT_FALSE(me.HasPuck());
    s.Run(2);  // the shot delivered, the monitor's frame after it

    EXPECT_EQ(Memory().GetEventsCount(0, ET_SHOT, 5.0f), 1);
    EXPECT_EQ(Memory().LastShooterTeam, 0);
    EXPECT_GT(Memory().LastShotPuckDir.y, 0.9f) << "straight up the ice";
    // The memory's clock is the period's: ten seconds gone, and a frame or so.
    EXPECT_GT(cMemory::CurrentTime, 10.0f);
    EXPECT_LT(cMemory::CurrentTime, 13.0f);

    Memory().bGoalieInPositionAtTimeOfGoal = 1;
    for (int i = 0; i < 120 && Heard(ET_GOAL) == 0; ++i)
        s.Frame();
    ASSERT_EQ(Heard(ET_GOAL), 1);
    s.Frame();
    // Nobody was in the net to be judged.
    EXPECT_EQ(Memory().bGoalieInPositionAtTimeOfGoal, 0);
    EXPECT_EQ(Memory().ReboundGoals[0], 0);
}

TEST_F(MemoryInPlay, ABreakawayOnTheBusIsRememberedForThreeSecondsOfPlay)
{
    aitest::Scene& s = Watched();
    tEvent* e = pEventManager->MakeEvent(ET_BREAKAWAY);
    e->Team = 1;
    e->SubType = e->SubType2 = 0;
    for (int& p : e->Players)
        p = -1;
    e->Players[0] = Away().nRosterNumber + 256;
    s.Frame();
    EXPECT_TRUE(Memory().Breakaway(1));
    EXPECT_FALSE(Memory().Breakaway(0));
    s.Run(170);
    EXPECT_TRUE(Memory().Breakaway(1));
    s.Run(20);
    EXPECT_FALSE(Memory().Breakaway(1)) << "three seconds of the period clock later";
}

TEST_F(MemoryInPlay, APuckSlippedThroughTheGoaliesLegsIsRememberedByTheMonitorsFrame)
{
    aitest::Scene& s = Watched();
    s.Run(10);  // the away goalie set in his stance at (0, 22.5)
    for (float y : {21.8f, 22.2f, 22.8f, 23.2f}) {
        pPuck->Teleport(bVector3(0.0f, y, 0.0126f));
        pPuck->Current().v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        s.Frame();
    }
    EXPECT_EQ(Memory().GetEventsCount(1, CC_GOAL_INTO_FIVEHOLE, 5.0f), 1);
    EXPECT_EQ(Memory().GetEventsCount(0, CC_GOAL_INTO_FIVEHOLE, 5.0f), 0);
}

}  // namespace
