// Icing through the match step with the real puck: a dump from home's own
// end that crosses the far goal line is icing once away takes the puck, with
// the faceoff back in home's end; a touch by an away skater on the way calls
// it off; a side a man short may ice the puck.
#include <gtest/gtest.h>

#include "Global/src/ai/aipuck.h"
#include "tests/ai/rules_fixture.h"

namespace {

using aitest::RulesFixture;
using aitest::Scene;

class RulesIcingScene : public RulesFixture {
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

TEST_F(RulesIcingScene, ADumpOverTheFarGoalLineIsIcingWhenAwayTakesThePuck)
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

TEST_F(RulesIcingScene, AnAwayPlayerTouchingThePuckOnTheWayCallsTheIcingOff)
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

TEST_F(RulesIcingScene, ASideAManShortMayIceThePuck)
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

}  // namespace
