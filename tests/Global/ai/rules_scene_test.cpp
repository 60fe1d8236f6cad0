// Icing and the two-line pass through the match step with the real puck: a
// dump from home's own end that crosses the far goal line is icing once away
// takes the puck, with the faceoff back in home's end; a touch by an away
// skater on the way calls it off; a side a man short may ice the puck. A pass
// from behind home's blue line over the red line to a forward already past
// it is whistled when he takes it.
#include <gtest/gtest.h>

#include "Global/src/ai/aipuck.h"
#include "tests/Global/ai/rules_fixture.h"

namespace {

using aitest::RulesFixture;
using aitest::Scene;

class RulesScene : public RulesFixture {
protected:
    // Home's first skater, deep in his own end on the right, dumps the puck
    // up the boards lane towards away's end.
    void DumpFromHomesEnd()
    {
        Stand(skater(0, 0), 6.0f, -15.0f);
        GivePuck(skater(0, 0));
        pPuck->ClearOwner(RT_DUMP);
        skater(0, 0).pMyPuck = nullptr;
        pPuck->Teleport(bVector3(6.0f, -14.0f, 0.0127f));
        pPuck->Shoot(bVector3(0.0f, 28.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
        Forget();
    }
    // Frames until the puck's flag is `flag` or `frames` have passed.
    bool RunUntilFlag(tIcingFlag flag, int frames)
    {
        for (int i = 0; i < frames && pPuck->m_eIcingFlag != flag; ++i)
            scene->Frame();
        return pPuck->m_eIcingFlag == flag;
    }
};

TEST_F(RulesScene, ADumpOverTheFarGoalLineIsIcingWhenAwayTakesThePuck)
{
    // Nobody of away stands in the lane.
    Stand(skater(1, 0), -8.0f, 26.0f);
    DumpFromHomesEnd();
    ASSERT_EQ(pPuck->m_eIcingFlag, eIF_RELEASED_HOME);
    ASSERT_TRUE(RunUntilFlag(eIF_ICING_HOME, 180));
    EXPECT_GT(pPuck->Current().v4Position.y, 23.831f);
    scene->Frame();
    EXPECT_EQ(hud->currentMiniMessage, MiniBM_ICINGPOTENTIAL);
    EXPECT_EQ(Last(ET_WHISTLE_BLOWN), nullptr) << "nothing is whistled until away plays the puck";

    // Away's skater goes behind his net and picks it up.
    const bVector4 at = pPuck->Current().v4Position;
    Stand(skater(1, 0), at.x, at.y - 0.8f);
    pPuck->SetOwner(&skater(1, 0));
    scene->Run(2);

    const Posted* whistle = Last(ET_WHISTLE_BLOWN);
    ASSERT_NE(whistle, nullptr);
    EXPECT_EQ(whistle->subType, FR_ICING);
    // Back to the dot in home's end on the side it was dumped from.
    EXPECT_EQ(game->m_eFaceoffZone, FACEOFF_ZONE_3);
    EXPECT_EQ(hud->currentMainMessage, MainBM_ICING);
    EXPECT_EQ(hud->currentMiniMessage, MiniBM_none);
}

TEST_F(RulesScene, AnAwayPlayerTouchingThePuckOnTheWayCallsTheIcingOff)
{
    // Away's skater stands in the lane at centre ice.
    Stand(skater(1, 0), 6.0f, 2.0f);
    DumpFromHomesEnd();
    ASSERT_EQ(pPuck->m_eIcingFlag, eIF_RELEASED_HOME);
    for (int i = 0; i < 120 && Heard(ET_PUCKHITPLAYER) == 0; ++i)
        scene->Frame();
    ASSERT_GT(Heard(ET_PUCKHITPLAYER), 0) << "the puck reached him";
    scene->Frame();
    EXPECT_EQ(pPuck->m_eIcingFlag, eIF_NONE);

    // Wherever it goes now, it is no icing.
    LayPuck(6.0f, 25.0f);
    pPuck->m_v3PrevPosition = bVector3(6.0f, 23.0f, 0.0f);
    scene->Run(2);
    EXPECT_EQ(pPuck->m_eIcingFlag, eIF_NONE);
    Stand(skater(1, 1), 6.0f, 24.2f);
    pPuck->SetOwner(&skater(1, 1));
    scene->Run(2);
    EXPECT_EQ(Last(ET_WHISTLE_BLOWN), nullptr);
}

TEST_F(RulesScene, ASideAManShortMayIceThePuck)
{
    Stand(skater(1, 0), -8.0f, 26.0f);
    // Home is killing a penalty: two on the ice against three.
    home().m_nNumOnIcePlayers = 2;
    DumpFromHomesEnd();
    EXPECT_FALSE(RunUntilFlag(eIF_ICING_HOME, 180));
    const bVector4 at = pPuck->Current().v4Position;
    Stand(skater(1, 0), at.x, at.y - 0.8f);
    pPuck->SetOwner(&skater(1, 0));
    scene->Run(2);
    EXPECT_EQ(Last(ET_WHISTLE_BLOWN), nullptr);
    home().m_nNumOnIcePlayers = 3;
}

TEST_F(RulesScene, APassFromBehindTheBlueLineToAForwardPastTheRedLineIsWhistled)
{
    for (int on = 1; on >= 0; --on) {
        SCOPED_TRACE(on ? "rule on" : "rule off");
        settings().twoLinesPass = static_cast<uint8_t>(on);
        tGame::ePlaySubState = PSS_GAME_PLAY;
        skater(0, 1).m_bTwoLinePassFlag = false;
        // The forward waits well past centre, out of the offside's way.
        Stand(skater(0, 1), -6.0f, 4.0f);
        Stand(skater(0, 0), -6.0f, -10.0f);
        GivePuck(skater(0, 0));
        pPuck->ClearOwner(RT_PASS);
        skater(0, 0).pMyPuck = nullptr;
        pPuck->Teleport(bVector3(-6.0f, -9.0f, 0.0127f));
        pPuck->Shoot(bVector3(0.0f, 16.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
        Forget();
        for (int i = 0; i < 90 && pPuck->Current().v4Position.y < 1.0f; ++i)
            scene->Frame();
        ASSERT_GE(pPuck->Current().v4Position.y, 1.0f) << "the pass crossed the red line";
        EXPECT_EQ(skater(0, 1).m_bTwoLinePassFlag, on == 1);

        pPuck->SetOwner(&skater(0, 1));
        scene->Run(2);
        const Posted* whistle = Last(ET_WHISTLE_BLOWN);
        if (on == 0) {
            EXPECT_EQ(whistle, nullptr);
            continue;
        }
        ASSERT_NE(whistle, nullptr);
        EXPECT_EQ(whistle->subType, FR_TWO_LINE_PASS);
        EXPECT_EQ(game->m_eFaceoffZone, FACEOFF_ZONE_2) << "in home's end, on the side it was passed from";
        EXPECT_EQ(hud->currentMainMessage, MainBM_TWO_LINE_PASS);
        pPuck->ClearOwner(RT_NONE);
        skater(0, 1).pMyPuck = nullptr;
        hud->currentMainMessage = MainBM_none;
    }
}

}  // namespace
