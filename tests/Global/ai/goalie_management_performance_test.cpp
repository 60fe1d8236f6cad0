// How a goalie stands with his coach: hard and big saves raise him, goals
// in a streak, in quick succession, on a poor save ratio or soft ones lower
// him; a computer coach may then change him for the backup, once a match
// and never in the third, and the change waits for the overlay to announce
// it.
#include <gtest/gtest.h>

#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/intersct.h"
#include "Global/src/eventman/EventManager.h"
#include "tests/Global/ai/goalie_management_fixture.h"

namespace {

using aitest::GoalieManagementTest;

constexpr int GOAL = 1;
constexpr int SAVE = 2;
constexpr int HOME = 0;
constexpr int AWAY = 1;

// The home goalie under test, the away side shooting. His energy is 50, so
// a shot's chance counts against 151: 30 is an ordinary goal, 10 a soft one,
// 120 a hard save.
class GoaliePerformanceTest : public GoalieManagementTest {
protected:
    static constexpr float ORDINARY = 30.0f;
    static constexpr float SOFT = 10.0f;
    static constexpr float HARD = 120.0f;

    void SetUp() override
    {
        GoalieManagementTest::SetUp();
        data().period = 1;
        goalie(0).m_fFatigueMeter = 50.0f;
        pPuck->m_fLastShotScoringChancePct = ORDINARY;
        // Plenty of shots saved: the save ratio is no matter unless a test
        // says so.
        Stats().u.g.shotsAgainst = 100;
    }
    void TearDown() override
    {
        if (backup != nullptr) {
            home().m_aNowPlaying[tTeam::FIRST_BENCH_SLOT] = nullptr;
            delete backup;
        }
        GoalieManagementTest::TearDown();
    }

    tGoaliePerformance& record() { return home().mGoaliePerformance; }
    tPlayerGameStats& Stats() { return *db->GetPlayerGameStats(HOME, goalie(0).nRosterNumber); }

    // A goal against the home goalie at match time t.
    void GoalAgainst(float t, float chance = ORDINARY)
    {
        AtMatchTime(t);
        pPuck->m_fLastShotScoringChancePct = chance;
        home().UpdateGoaliePerformance(GOAL, AWAY);
    }
    // The backup goalie, rated `overall`, waiting on the bench.
    tGoalie* Backup(int overall)
    {
        backup = new tGoalie(HOME, 1, tTeam::FIRST_BENCH_SLOT);
        backupRecord.overall = static_cast<uint8_t>(overall);
        backup->pRosterEntry = &backupRecord;
        backup->nRosterNumber = 1;
        home().m_aNowPlaying[tTeam::FIRST_BENCH_SLOT] = backup;
        return backup;
    }
    void StarterRated(int overall) { scene->rosters[0][0].overall = static_cast<uint8_t>(overall); }
    // The next normal draw of the match's stream, leaving the stream as it was.
    static float PeekGaussian(float mean, float sigma)
    {
        const unsigned seed = g_unGameRandomSeed;
        const float z = GaussianRandom(mean, sigma);
        g_unGameRandomSeed = seed;
        return z;
    }

    tGoalie* backup = nullptr;
    tFEPlayer backupRecord = {};
};

TEST_F(GoaliePerformanceTest, AHardSaveAndABigSaveEachRaiseHisStanding)
{
    struct Case {
        float chance;
        bool big;
        float gain;
    } cases[] = {
        {HARD, false, 10.0f},
        {100.0f, false, 0.0f},  // 100 / 151 is under 0.7
        {100.0f, true, 10.0f},
        {HARD, true, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chance);
        record().m_fOverallScore = 100.0f;
        pPuck->m_fLastShotScoringChancePct = c.chance;
        tSaveAnimData::bIsBigSave = c.big ? 1 : 0;
        home().UpdateGoaliePerformance(SAVE, AWAY);
        EXPECT_FLOAT_EQ(record().m_fOverallScore, 100.0f + c.gain);
    }
    // The away goalie's record hears nothing of the home goalie's saves.
    EXPECT_FLOAT_EQ(away().mGoaliePerformance.m_fOverallScore, 100.0f);
}

TEST_F(GoaliePerformanceTest, ThreeGoalsInARowCostEightyWhenTheFirstWasRecentOrInThisPeriod)
{
    struct Case {
        const char* what;
        float times[3];
        float standing;
    } cases[] = {
        {"all in one period, minutes apart", {100.0f, 400.0f, 1000.0f}, 20.0f},
        {"the third within two minutes of the first, over a period's end", {1150.0f, 1210.0f, 1260.0f}, 20.0f},
        {"the first too long ago and in an earlier period", {1000.0f, 1210.0f, 1300.0f}, 100.0f},
        {"the last two within thirty seconds too", {100.0f, 180.0f, 205.0f}, -10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        home().ResetGoaliePerformance();
        for (float t : c.times)
            GoalAgainst(t);
        EXPECT_EQ(record().m_nGoals, 3);
        EXPECT_EQ(record().m_nGoalsInARow, 3);
        EXPECT_FLOAT_EQ(record().m_fTimeOfLastGoal, c.times[2]);
        EXPECT_FLOAT_EQ(record().m_fOverallScore, c.standing);
    }
}

TEST_F(GoaliePerformanceTest, ASideScoringEndsTheStreakEvenWithItsGoalieOnTheBench)
{
    GoalAgainst(100.0f);
    GoalAgainst(200.0f);
    // The home side scores with its net empty.
    home().m_nNumOnIcePlayers = home().m_nNumOnIceSkaters;
    home().UpdateGoaliePerformance(GOAL, HOME);
    home().m_nNumOnIcePlayers = home().m_nNumOnIceSkaters + 1;
    EXPECT_EQ(record().m_nGoalsInARow, 0);
    EXPECT_EQ(record().m_nGoals, 2);
    GoalAgainst(300.0f);
    EXPECT_EQ(record().m_nGoalsInARow, 1);
    EXPECT_FLOAT_EQ(record().m_fOverallScore, 100.0f);
}

TEST_F(GoaliePerformanceTest, AQuickSecondGoalAndASoftGoalCostThirtyEach)
{
    GoalAgainst(100.0f);
    EXPECT_FLOAT_EQ(record().m_fOverallScore, 100.0f);
    // The very first goal has nobody before it to be quick after.
    home().ResetGoaliePerformance();
    GoalAgainst(10.0f);
    EXPECT_FLOAT_EQ(record().m_fOverallScore, 100.0f);
    GoalAgainst(39.0f);
    EXPECT_FLOAT_EQ(record().m_fOverallScore, 70.0f);
    home().UpdateGoaliePerformance(GOAL, HOME);
    GoalAgainst(100.0f, SOFT);
    EXPECT_FLOAT_EQ(record().m_fOverallScore, 40.0f);
}

TEST_F(GoaliePerformanceTest, FromTheFifthGoalAPoorSaveRatioCostsSeventy)
{
    struct Case {
        int shots, goals;
        float cost;
    } cases[] = {
        {20, 5, 70.0f},   // 0.75
        {40, 5, 0.0f},    // 0.875
        {0, 0, 70.0f},    // no shots counted: a ratio of 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shots);
        home().ResetGoaliePerformance();
        Stats().u.g.shotsAgainst = static_cast<uint16_t>(c.shots);
        Stats().u.g.goalsAgainst = static_cast<uint16_t>(c.goals);
        // Four goals far apart, the streak broken after each.
        for (int k = 0; k < 4; ++k) {
            GoalAgainst(300.0f * static_cast<float>(k + 1));
            home().UpdateGoaliePerformance(GOAL, HOME);
        }
        ASSERT_FLOAT_EQ(record().m_fOverallScore, 100.0f);
        GoalAgainst(1500.0f);
        EXPECT_EQ(record().m_nGoals, 5);
        EXPECT_FLOAT_EQ(record().m_fOverallScore, 100.0f - c.cost);
    }
}

TEST_F(GoaliePerformanceTest, TheStreakIsReadInsideTheRingLongAfterTenGoalsInARow)
{
    // Twelve goals in a row already: the next is written at ring entry 2,
    // and the first of the last three is ring entry 0, not past the ring.
    struct Case {
        float firstOfThree;
        float standing;
    } cases[] = {
        {2400.0f + 100.0f, 20.0f},  // earlier in this, the third, period
        {100.0f, 100.0f},           // long ago, in the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstOfThree);
        home().ResetGoaliePerformance();
        record().m_nGoals = 1;
        record().m_nGoalsInARow = 12;
        for (float& t : record().m_fTimeOfGoal)
            t = 2400.0f + 550.0f;  // any other entry would count
        record().m_fTimeOfGoal[0] = c.firstOfThree;
        GoalAgainst(2400.0f + 600.0f);
        EXPECT_EQ(record().m_nGoalsInARow, 13);
        EXPECT_FLOAT_EQ(record().m_fTimeOfGoal[2], 3000.0f);
        EXPECT_FLOAT_EQ(record().m_fOverallScore, c.standing);
    }
}

TEST_F(GoaliePerformanceTest, NothingCountsWithoutHisGoalieOnTheIceOrInPickUpAndPlay)
{
    home().m_nNumOnIcePlayers = home().m_nNumOnIceSkaters;
    GoalAgainst(100.0f, SOFT);
    home().UpdateGoaliePerformance(SAVE, AWAY);
    home().m_nNumOnIcePlayers = home().m_nNumOnIceSkaters + 1;
    EXPECT_EQ(record().m_nGoals, 0);

    Area(eFE_PICKUP_AND_PLAY);
    GoalAgainst(200.0f, SOFT);
    pPuck->m_fLastShotScoringChancePct = HARD;
    home().UpdateGoaliePerformance(SAVE, AWAY);
    Area(eFE_ARCADE);
    EXPECT_EQ(record().m_nGoals, 0);
    EXPECT_FLOAT_EQ(record().m_fOverallScore, 100.0f);

    // A goal by nobody's side is no goal; a save is his whoever shot.
    home().UpdateGoaliePerformance(GOAL, 3);
    EXPECT_EQ(record().m_nGoals, 0);
    home().UpdateGoaliePerformance(SAVE, -1);
    EXPECT_FLOAT_EQ(record().m_fOverallScore, 110.0f);
}

TEST_F(GoaliePerformanceTest, TheCoachChangesWhenTheDrawBeatsStandingRatingEdgeAndSituation)
{
    struct Case {
        const char* what;
        int starter, backupRating;
        float adjust;
        float edgeWorth;  // what the starter's rating adds
    } cases[] = {
        {"a better starter counts five times his edge", 70, 66, 0.0f, 20.0f},
        {"a weaker starter loses only what he lacks", 60, 66, 0.0f, -6.0f},
        {"equals", 66, 66, 7.5f, 0.0f},
    };
    Backup(0);
    for (const Case& c : cases) {
        for (bool changes : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (changes ? ", changed" : ", kept"));
            home().ResetGoaliePerformance();
            home().m_nCurrentGoalieRosterIndex = goalie(0).nRosterNumber;
            StarterRated(c.starter);
            backupRecord.overall = static_cast<uint8_t>(c.backupRating);
            record().m_fScoreAdjustForGameSituation = c.adjust;
            // An ordinary first goal costs nothing: the standing is as set.
            const float draw = PeekGaussian(0.0f, 20.0f);
            record().m_fOverallScore = draw - c.edgeWorth - c.adjust + (changes ? -0.25f : 0.25f);
            GoalAgainst(100.0f);
            EXPECT_EQ(tTeam::IsGoalieChangePending(), changes);
            EXPECT_EQ(record().m_nNumGoalieChanges, changes ? 1 : 0);
            EXPECT_EQ(home().m_nCurrentGoalieRosterIndex, changes ? backup->nRosterNumber : goalie(0).nRosterNumber);
        }
    }
}

TEST_F(GoaliePerformanceTest, AChangeRestartsTheRecordAndWaitsForTheOverlay)
{
    Backup(60);
    StarterRated(60);
    home().m_nCurrentGoalieRosterIndex = goalie(0).nRosterNumber;
    record().m_fScoreAdjustForGameSituation = 4.0f;
    record().m_fOverallScore = -200.0f;  // beyond any draw
    g_unGameRandomSeed = 1234;
    const unsigned seed = g_unGameRandomSeed;
    GaussianRandom(0.0f, 20.0f);
    const float adjust = 4.0f + GaussianRandom(20.0f, 20.0f);
    g_unGameRandomSeed = seed;
    GoalAgainst(100.0f);

    ASSERT_TRUE(tTeam::IsGoalieChangePending());
    EXPECT_EQ(tGoaliePerformance::s_nNewGoalieRosterNumber, 1);
    EXPECT_EQ(tGoaliePerformance::s_nOldGoalieRosterNumber, goalie(0).nRosterNumber);
    EXPECT_EQ(tGoaliePerformance::s_nTeamType, HOME);
    EXPECT_EQ(home().m_nCurrentGoalieRosterIndex, 1);
    EXPECT_FLOAT_EQ(record().m_fOverallScore, 100.0f);
    EXPECT_EQ(record().m_nGoals, 0);
    EXPECT_EQ(record().m_nGoalsInARow, 0);
    EXPECT_FLOAT_EQ(record().m_fTimeOfLastGoal, 0.0f);
    for (float t : record().m_fTimeOfGoal)
        EXPECT_FLOAT_EQ(t, 0.0f);
    EXPECT_EQ(record().m_nNumGoalieChanges, 1);
    EXPECT_FLOAT_EQ(record().m_fScoreAdjustForGameSituation, adjust);

    // Still pending whatever else happens, until the overlay fills its event.
    GoalAgainst(200.0f, SOFT);
    home().UpdateGoaliePerformance(SAVE, AWAY);
    EXPECT_TRUE(tTeam::IsGoalieChangePending());
    tTeam::SetupGoalieChangeEventData(nullptr);
    tEvent* none = nullptr;
    tTeam::SetupGoalieChangeEventData(&none);
    EXPECT_TRUE(tTeam::IsGoalieChangePending());

    tEvent* e = pEventManager->MakeEvent(ET_CHANGE_GOALIE);
    ASSERT_NE(e, nullptr);
    tTeam::SetupGoalieChangeEventData(&e);
    EXPECT_EQ(e->Players[0], 1);
    EXPECT_EQ(e->Players[1], goalie(0).nRosterNumber);
    EXPECT_EQ(e->Team, HOME);
    EXPECT_EQ(e->d.EightBytes[0], 8);
    EXPECT_FALSE(tTeam::IsGoalieChangePending());
    EXPECT_EQ(tGoaliePerformance::s_nNewGoalieRosterNumber, 0xFFFF);
    EXPECT_EQ(tGoaliePerformance::s_nOldGoalieRosterNumber, 0xFFFF);
    EXPECT_EQ(tGoaliePerformance::s_nTeamType, 3);
}

TEST_F(GoaliePerformanceTest, AtMostOneChangeAMatch)
{
    Backup(60);
    StarterRated(60);
    g_unGameRandomSeed = 99;
    record().m_fOverallScore = -200.0f;
    GoalAgainst(100.0f);
    ASSERT_EQ(record().m_nNumGoalieChanges, 1);
    tTeam::SetupGoalieChangeEventData(nullptr);
    tEvent* e = pEventManager->MakeEvent(ET_CHANGE_GOALIE);
    tTeam::SetupGoalieChangeEventData(&e);

    // However badly the new man does, and without a draw for it.
    const unsigned seed = g_unGameRandomSeed;
    for (int k = 0; k < 6; ++k)
        GoalAgainst(200.0f + 10.0f * static_cast<float>(k), SOFT);
    EXPECT_LT(record().m_fOverallScore, -200.0f);
    EXPECT_EQ(record().m_nNumGoalieChanges, 1);
    EXPECT_FALSE(tTeam::IsGoalieChangePending());
    EXPECT_EQ(g_unGameRandomSeed, seed);
}

TEST_F(GoaliePerformanceTest, NoChangeForAHumanSideInTheThirdOrWithoutABackup)
{
    record().m_fOverallScore = -200.0f;
    struct Case {
        const char* what;
        int controllers;
        int period;
        bool withBackup;
    } cases[] = {
        {"no backup goalie on the bench", 0, 1, false},
        {"a human side", 1, 1, true},
        {"the third period", 0, 3, true},
        {"overtime", 0, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.withBackup && backup == nullptr)
            Backup(60);
        home().m_nNumberControllers = c.controllers;
        const unsigned seed = g_unGameRandomSeed;
        record().m_fOverallScore = -200.0f;
        data().period = c.period;
        TimeLeft(600.0f);
        pPuck->m_fLastShotScoringChancePct = SOFT;
        home().UpdateGoaliePerformance(GOAL, AWAY);
        EXPECT_FALSE(tTeam::IsGoalieChangePending());
        EXPECT_EQ(record().m_nNumGoalieChanges, 0);
        EXPECT_EQ(g_unGameRandomSeed, seed) << "no draw";
    }
    home().m_nNumberControllers = 0;
}

TEST(GoalieRecordAtCreation, ASideStartsItsRecordAfreshAndForgetsAnUnannouncedChange)
{
    tEventManager events;
    tTaskManager tasks(nTS_INGAME);
    tGoaliePerformance::s_bGoalieChangePending = true;
    tGoaliePerformance::s_nNewGoalieRosterNumber = 1;
    tGoaliePerformance::s_nOldGoalieRosterNumber = 0;
    tGoaliePerformance::s_nTeamType = 1;
    tTeam side(0);
    EXPECT_FALSE(tTeam::IsGoalieChangePending());
    EXPECT_EQ(tGoaliePerformance::s_nNewGoalieRosterNumber, 0xFFFF);
    EXPECT_EQ(tGoaliePerformance::s_nOldGoalieRosterNumber, 0xFFFF);
    EXPECT_EQ(tGoaliePerformance::s_nTeamType, 3);
    const tGoaliePerformance& r = side.mGoaliePerformance;
    EXPECT_FLOAT_EQ(r.m_fOverallScore, 100.0f);
    EXPECT_EQ(r.m_nGoals, 0);
    EXPECT_EQ(r.m_nGoalsInARow, 0);
    EXPECT_EQ(r.m_nNumGoalieChanges, 0);
    EXPECT_FLOAT_EQ(r.m_fScoreAdjustForGameSituation, 0.0f);
}

}  // namespace
