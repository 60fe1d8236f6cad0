// The goalie's energy over a stoppage: kept at the whistle (fresh after a
// goal or with the net empty), given back before the faceoff with a rest
// for the long stoppages and without one for the short.
#include <gtest/gtest.h>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "tests/Global/ai/goalie_management_fixture.h"

namespace {

using aitest::GoalieManagementTest;

using GoalieEnergyTest = GoalieManagementTest;

TEST_F(GoalieEnergyTest, TheWhistleKeepsHisEnergyUnlessAGoalWasScoredOrTheNetIsEmpty)
{
    struct Case {
        const char* what;
        tFaceoffReason reason;
        bool inNet;
        float kept;
    } cases[] = {
        {"offside", FR_OFFSIDE, true, 42.0f},
        {"smothered", FR_GOALIE_SMOTHER, true, 42.0f},
        {"over the glass", FR_OVER_GLASS, true, 42.0f},
        {"a goal", FR_GOAL, true, 100.0f},
        {"the net empty", FR_OFFSIDE, false, 100.0f},
    };
    tGoalie& g = goalie(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->eFaceoffReason = c.reason;
        g.m_fFatigueMeter = 42.0f;
        // The goalie's slot is the last on the ice: off it, the side has none.
        home().m_nNumOnIcePlayers = c.inNet ? home().m_nNumOnIceSkaters + 1 : home().m_nNumOnIceSkaters;
        gfGoalieFatigue[0] = -1.0f;
        gfGoalieFatigue[1] = -1.0f;
        tGame::ePlaySubState = PSS_POST_WHISTLE;
        home().WhistleBlown();
        EXPECT_FLOAT_EQ(gfGoalieFatigue[0], c.kept);
        EXPECT_FLOAT_EQ(gfGoalieFatigue[1], -1.0f) << "the other side's is its own";
    }
    home().m_nNumOnIcePlayers = home().m_nNumOnIceSkaters + 1;

    // Outside a regular match there is nothing to keep.
    tGame* match = pTheGame;
    pTheGame = nullptr;
    game->eFaceoffReason = FR_OFFSIDE;
    home().SaveGoalieEnergy();
    EXPECT_FLOAT_EQ(gfGoalieFatigue[0], 100.0f);
    pTheGame = match;
}

TEST_F(GoalieEnergyTest, BeforeTheFaceoffALongStoppageRestsHimAndAShortOneGivesBackWhatHeHad)
{
    struct Case {
        tFaceoffReason reason;
        float saved;
        float energy;
    } cases[] = {
        {FR_OFFSIDE, 40.0f, 78.0f},         // 30 + 1.2 x 40
        {FR_ICING, 0.0f, 30.0f},            // even an exhausted goalie gets the floor
        {FR_GOALIE_SMOTHER, 40.0f, 78.0f},
        {FR_GOAL, 100.0f, 150.0f},          // fresh after a goal, more than full
        {FR_PERIOD_OVER, 60.0f, 102.0f},
        {FR_OVER_GLASS, 40.0f, 40.0f},
        {FR_PUCK_ON_NET, 40.0f, 40.0f},
        {FR_FIGHT, 40.0f, 40.0f},
    };
    tGoalie& g = goalie(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reason));
        game->eFaceoffReason = c.reason;
        gfGoalieFatigue[1] = c.saved;
        // The line-up made him anew, fresh.
        g.m_fFatigueMeter = 100.0f;
        away().PrepareForFaceoff();
        EXPECT_FLOAT_EQ(g.m_fFatigueMeter, c.energy);
    }
}

TEST_F(GoalieEnergyTest, AGoalieRestedPastFullIsFullAgainOnceHeThinks)
{
    game->eFaceoffReason = FR_GOAL;
    gfGoalieFatigue[0] = 100.0f;
    home().PrepareForFaceoff();
    ASSERT_FLOAT_EQ(goalie(0).m_fFatigueMeter, 150.0f);
    goalie(0).PreThink();
    EXPECT_FLOAT_EQ(goalie(0).m_fFatigueMeter, 100.0f);
}

TEST_F(GoalieEnergyTest, HisEnergyLastsOverTheLineUpThatMakesHimAnewAfterAWhistleOrAFight)
{
    struct Case {
        tFaceoffReason reason;
        float energy;
    } cases[] = {
        {FR_GOALIE_SMOTHER, 30.0f + 1.2f * 55.0f},
        // No rest, but not the new man's full energy either.
        {FR_OVER_GLASS, 55.0f},
        // A fight's stoppage comes to the side without a whistle.
        {FR_FIGHT, 55.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reason));
        gfGoalieFatigue[0] = 100.0f;
        goalie(0).m_fFatigueMeter = 55.0f;
        game->eFaceoffReason = c.reason;
        tGame::ePlaySubState = PSS_POST_WHISTLE;
        if (c.reason == FR_FIGHT)
            home().FightStarting();
        else
            home().WhistleBlown();
        // The line-up makes him anew, fresh.
        goalie(0).m_fFatigueMeter = 100.0f;
        home().PrepareForFaceoff();
        EXPECT_FLOAT_EQ(goalie(0).m_fFatigueMeter, c.energy);
    }
}

TEST_F(GoalieEnergyTest, ASideWithoutItsGoalieOnTheIceHasNobodyToRest)
{
    game->eFaceoffReason = FR_OFFSIDE;
    gfGoalieFatigue[0] = 40.0f;
    goalie(0).m_fFatigueMeter = 12.0f;
    home().m_nNumOnIcePlayers = home().m_nNumOnIceSkaters;
    home().RestoreGoalieEnergy();
    EXPECT_FLOAT_EQ(goalie(0).m_fFatigueMeter, 12.0f);
    home().m_nNumOnIcePlayers = home().m_nNumOnIceSkaters + 1;
}

}  // namespace
