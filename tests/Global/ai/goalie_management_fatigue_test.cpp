// How fast each side's goalie tires, by the skill level and which sides
// have players at the pads, scaled by the home goalie's handicap; and the
// time before the end at which goalies are pulled, drawn at each claim of
// the pads.
#include <gtest/gtest.h>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/intersct.h"
#include "Global/src/eventman/EventManager.h"
#include "tests/Global/ai/goalie_management_fixture.h"

namespace {

using aitest::GoalieManagementTest;

// Adds shorthands for what the multipliers depend on: who is at the pads, the starting
// multipliers, and a call for each side. Handicap, pull time and match settings come from the base
// fixture, which puts the globals back afterwards.
class GoalieFatigueTest : public GoalieManagementTest {
protected:
    // Both sides claim their pads, home first, as the match does.
    void BothAsk()
    {
        home().UpdateGoalieFatigueMultiplier();
        away().UpdateGoalieFatigueMultiplier();
    }
    // Counts of pads per side; 0 makes a side computer-driven.
    void Humans(int homePads, int awayPads)
    {
        home().m_nNumberControllers = homePads;
        away().m_nNumberControllers = awayPads;
    }
    // Base and working multiplier start equal, so a case that changes neither still reads the
    // number given here.
    void Bases(float homeBase, float awayBase)
    {
        home().m_fBaseFatigueMultiplier = home().m_fFatigueMultiplier = homeBase;
        away().m_fBaseFatigueMultiplier = away().m_fFatigueMultiplier = awayBase;
    }
    void TearDown() override
    {
        // Must come before the base teardown, which drops the scene that home() and away() reach
        // into.
        Humans(0, 0);
        GoalieManagementTest::TearDown();
    }
};

// At levels 0 and 1 a side's rate depends on whether it has a player, and with nobody at any pads
// both keep what they had. Levels 2 and 3 give both sides one rate whoever plays.
TEST_F(GoalieFatigueTest, TheSkillLevelAndTheHumanSidesSetBothMultipliers)
{
    struct Case {
        const char* what;
        int level;
        bool homeHuman, awayHuman;
        float home, away;
    } cases[] = {
        {"rookie, home at the pads", 1, true, false, 1.25f, 1.1f},
        {"rookie, away at the pads", 1, false, true, 1.1f, 1.25f},
        {"rookie, both", 1, true, true, 1.25f, 1.25f},
        {"rookie, neither: as they were", 1, false, false, 2.0f, 0.5f},
        {"pro", 2, true, false, 1.1f, 1.1f},
        {"pro, neither", 2, false, false, 1.1f, 1.1f},
        {"all-star", 3, false, true, 0.9f, 0.9f},
        {"beginner, home at the pads", 0, true, false, 3.0f, 0.9f},
        {"beginner, away at the pads", 0, false, true, 0.9f, 3.0f},
        {"beginner, both", 0, true, true, 3.0f, 3.0f},
        {"beginner, neither: as they were", 0, false, false, 2.0f, 0.5f},
        {"an unknown level plays as the beginner's", 9, true, false, 3.0f, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings().skillLevel = static_cast<uint8_t>(c.level);
        // The away side gets two pads, so a count above one has to work like a single player.
        Humans(c.homeHuman ? 1 : 0, c.awayHuman ? 2 : 0);
        // Set anew for each case, or a row expecting the old values would read the previous row's.
        // 2.0 and 0.5 are no level's rate, so an untouched multiplier stands out.
        Bases(2.0f, 0.5f);
        BothAsk();
        EXPECT_FLOAT_EQ(home().m_fFatigueMultiplier, c.home);
        EXPECT_FLOAT_EQ(away().m_fFatigueMultiplier, c.away);
        // In either order.
        Bases(2.0f, 0.5f);
        away().UpdateGoalieFatigueMultiplier();
        home().UpdateGoalieFatigueMultiplier();
        EXPECT_FLOAT_EQ(home().m_fFatigueMultiplier, c.home);
        EXPECT_FLOAT_EQ(away().m_fFatigueMultiplier, c.away);
    }
}

TEST_F(GoalieFatigueTest, OneSideAskingSetsTheOtherToo)
{
    settings().skillLevel = 0;
    Humans(1, 0);
    Bases(2.0f, 0.5f);
    home().UpdateGoalieFatigueMultiplier();
    EXPECT_FLOAT_EQ(home().m_fFatigueMultiplier, 3.0f);
    EXPECT_FLOAT_EQ(away().m_fFatigueMultiplier, 0.9f);

    // The home side still has its player from above, so this time the away side's call has to give
    // home the 1.25.
    settings().skillLevel = 1;
    Bases(2.0f, 0.5f);
    away().UpdateGoalieFatigueMultiplier();
    EXPECT_FLOAT_EQ(home().m_fFatigueMultiplier, 1.25f);
    EXPECT_FLOAT_EQ(away().m_fFatigueMultiplier, 1.1f);
}

TEST_F(GoalieFatigueTest, TheHomeHandicapScalesHomeByItAndAwayByItsOpposite)
{
    // This level ignores who is at the pads, so whatever departs from 1.1 comes from the handicap.
    settings().skillLevel = 2;  // 1.1 for both sides
    struct Case {
        int handicap;
        float home, away;
    } cases[] = {
        {0, 1.0f, 1.0f},
        {-10, 0.25f, 3.25f},
        {10, 3.25f, 0.25f},
        {5, 1.9375f, 0.4375f},   // 0.25 + 3 x 1.5^2 / 4, and 0.25 + 3 x 0.5^2 / 4
        {30, 3.25f, 0.25f},      // beyond the greatest handicap: the greatest
        {-25, 0.25f, 3.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handicap);
        gHomeGoalieHandicap = c.handicap;
        BothAsk();
        EXPECT_FLOAT_EQ(home().m_fFatigueMultiplier, 1.1f * c.home);
        EXPECT_FLOAT_EQ(away().m_fFatigueMultiplier, 1.1f * c.away);
    }
    // A handicap other than 0, so that a scale would show if one were applied.
    gHomeGoalieHandicap = 7;
    gMaxHandicap = 0;
    BothAsk();
    EXPECT_FLOAT_EQ(home().m_fFatigueMultiplier, 1.1f) << "no scale without a greatest handicap";
}

// With nobody at the pads the base stays 2.0, so home must read 2.0 x 1.9375 = 3.875 however often
// it is asked; scaling the scaled value would give about 7.51 the second time.
TEST_F(GoalieFatigueTest, AskingAgainNeverScalesTwice)
{
    gHomeGoalieHandicap = 5;
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        settings().skillLevel = static_cast<uint8_t>(level);
        Bases(2.0f, 0.5f);
        for (int k = 0; k < 4; ++k)
            BothAsk();
        EXPECT_FLOAT_EQ(home().m_fFatigueMultiplier, 2.0f * 1.9375f);
        EXPECT_FLOAT_EQ(away().m_fFatigueMultiplier, 0.5f * 0.4375f);
        // A side whose multiplier another set keeps its own scale.
        Humans(1, 0);
        for (int k = 0; k < 3; ++k)
            BothAsk();
        const float homeBase = level == 0 ? 3.0f : 1.25f, awayBase = level == 0 ? 0.9f : 1.1f;
        EXPECT_FLOAT_EQ(home().m_fFatigueMultiplier, homeBase * 1.9375f);
        EXPECT_FLOAT_EQ(away().m_fFatigueMultiplier, awayBase * 0.4375f);
        // The next level has to start with nobody at the pads again, or its 2.0 and 0.5 would be
        // replaced at once.
        Humans(0, 0);
    }
}

TEST_F(GoalieFatigueTest, ThePullTimeFallsWithGameSpeedAndShotAccuracy)
{
    struct Case {
        int speed;
        float accuracy;
        // The rows fit 60 - 42 x (speed + 20 x (accuracy - 1)) / 90, with speed held to at most 20
        // and accuracy to 1 through 5. Speed 10 and accuracy 2.5 give 10 + 30 = 40, so a mean of
        // about 41.3 seconds.
        float mean;
    } cases[] = {
        {0, 1.0f, 60.0f},
        {20, 5.0f, 60.0f - 42.0f * 100.0f / 90.0f},
        {10, 2.5f, 60.0f - 42.0f * 40.0f / 90.0f},
        {255, 9.0f, 60.0f - 42.0f * 100.0f / 90.0f},  // a damaged save plays as the fastest and most accurate
        {5, -3.0f, 60.0f - 42.0f * 5.0f / 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        settings().speed = static_cast<uint8_t>(c.speed);
        settings().advanced.shotAccuracy = c.accuracy;
        // The expected time is drawn first and the seed put back, so the side's own draw starts
        // from the same point in the stream and must give the same number.
        const unsigned seed = g_unGameRandomSeed;
        const float expected = GaussianRandom(c.mean, c.mean / 8.0f);
        g_unGameRandomSeed = seed;
        home().UpdateGoalieFatigueMultiplier();
        EXPECT_NEAR(gfTimeToPullGoalieStdDev, c.mean / 8.0f, 1e-4f);
        EXPECT_NEAR(gfTimeToPullGoalie, expected, 1e-3f);
        // Half the mean lies four standard deviations below it, as the deviation is an eighth of
        // the mean.
        EXPECT_GE(gfTimeToPullGoalie, c.mean / 2.0f);
        EXPECT_NE(g_unGameRandomSeed, seed) << "one draw of the match's stream";
    }
}

TEST_F(GoalieFatigueTest, WithoutTheMatchSettingsNothingIsDrawn)
{
    cDBGame::mDBGameInstance = nullptr;
    gfTimeToPullGoalie = 33.0f;
    const unsigned seed = g_unGameRandomSeed;
    // A player at the home pads makes the level visible: with nobody there, levels 0 and 1 would
    // leave the multiplier alone.
    Humans(1, 0);
    home().UpdateGoalieFatigueMultiplier();
    cDBGame::mDBGameInstance = db;
    EXPECT_FLOAT_EQ(gfTimeToPullGoalie, 33.0f);
    EXPECT_EQ(g_unGameRandomSeed, seed);
    // The level of a match without settings is the beginner's.
    EXPECT_FLOAT_EQ(home().m_fFatigueMultiplier, 3.0f);
}

TEST_F(GoalieFatigueTest, EveryClaimOfThePadsAsksAgain)
{
    // Speed 0 and accuracy 1 put the mean pull time at 60, so the bound of 30 below is half of it;
    // the -1 set beforehand shows that a new time was drawn.
    settings().skillLevel = 3;
    settings().speed = 0;
    settings().advanced.shotAccuracy = 1.0f;
    Bases(2.0f, 2.0f);
    gfTimeToPullGoalie = -1.0f;
    home().ClaimControllers();
    EXPECT_FLOAT_EQ(home().m_fFatigueMultiplier, 0.9f);
    EXPECT_GT(gfTimeToPullGoalie, 30.0f);
}

TEST_F(GoalieFatigueTest, TheGameResumingAsksForBothSidesThroughTheBus)
{
    settings().skillLevel = 0;
    Humans(0, 1);
    Bases(2.0f, 2.0f);
    gfTimeToPullGoalie = -1.0f;
    ASSERT_NE(pEventManager->MakeEvent(ET_GAME_RESUMED), nullptr);
    // Neither side is asked directly here: the multipliers may change only through the event, once
    // a frame has run.
    scene->Frame();
    EXPECT_EQ(Heard(ET_GAME_RESUMED), 1);
    EXPECT_FLOAT_EQ(home().m_fFatigueMultiplier, 0.9f);
    EXPECT_FLOAT_EQ(away().m_fFatigueMultiplier, 3.0f);
    EXPECT_GT(gfTimeToPullGoalie, 0.0f);
}

}  // namespace
