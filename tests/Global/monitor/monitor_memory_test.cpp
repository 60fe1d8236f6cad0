// The monitor with what it remembers and whom it tells: the colour-
// commentary memory it feeds decides the hit comments after a draw and in a
// run of hits, the pressure comment and the breakaway the crowd asks about;
// goals and saves reach the coaches' record of their goalies.
#include <gtest/gtest.h>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/clock/Clock.h"
#include "tests/Global/monitor/MonitorFixture.h"

namespace {

using aitest::MonitorFixture;
using aitest::Scene;

// Drives the monitor by posting raw events, moving the game clock and polling, then checks both
// what its memory has kept and which comments it posts in answer. Events are only queued when
// made, so a test may still change one until it is delivered. Memory fades with the game clock, so
// the tables age the previous case away by a hundred seconds and forget the recorded posts before
// the next comment is looked for.
class MonitorMemory : public MonitorFixture {
protected:
    cColorCommentaryMemory& Memory() { return monitor->ColorCommentaryMemory; }
    // The game clock moves on by that many seconds and the monitor sees it.
    static void Later(float seconds)
    {
        // The game clock counts down, so time passes by taking seconds off its counter.
        tGame::pGameClock->counter -= seconds;
        Tick();
    }
    // A hit by the home skater on the away skater, near the puck.
    tEvent* Hit(float intensity = 1500.0f)
    {
        tEvent* e = Make(ET_HIT_SUCCEEDED, 0);
        // The one who is hit comes first and the hitter second; the event's team is the hitter's.
        e->Players[0] = Packed(Skater(1));
        e->Players[1] = Packed(Skater(0));
        e->Intensity = intensity;
        e->v3Location = bVector3(1.0f, 0.0f, 0.0f);
        return e;
    }
    // Polls the comments now.
    void Poll()
    {
        // While this clock runs the polled comments wait, so it is stopped to have the next tick
        // make them.
        tGameMonitor::pCheckSendEventsClock->Stop();
        Tick();
    }
};

TEST_F(MonitorMemory, AHitInTheScrambleAfterADrawIsNotTold)
{
    Tick();
    Make(ET_FACEOFF_OVER, 0);
    Deliver();
    Later(0.7f);
    Hit();
    Deliver();
    EXPECT_EQ(Count(ET_PBYP_BODYCHECK_SUCCEEDED), 0);
    // The two waits add up: nothing is told 0.7 s after the draw, but a hit at 0.8 s is.
    Later(0.1f);
    Hit();
    Deliver();
    EXPECT_EQ(Count(ET_PBYP_BODYCHECK_SUCCEEDED), 1);
}

TEST_F(MonitorMemory, AGoalieKnockedAboutIsRememberedForTheHittersSide)
{
    Tick();
    tEvent* e = Make(ET_HIT_SUCCEEDED, 0);
    e->Players[0] = Packed(Goalie(1));
    e->Players[1] = Packed(Skater(0));
    e->Intensity = 500.0f;
    e->v3Location = bVector3(30.0f, 0.0f, 0.0f);  // far from the play: no comment
    Deliver();
    EXPECT_EQ(Count(ET_PBYP_BODYCHECK_SUCCEEDED), 0);
    // The memory is asked by side: 0 is the hitter's, 1 the goalie's own, and -1 below takes both
    // together. A hit too far off to be told is still remembered.
    EXPECT_EQ(Memory().GetEventsCount(0, CC_PLAYER_HIT_GOALIE, 1.0f), 1);
    EXPECT_EQ(Memory().GetEventsCount(1, CC_PLAYER_HIT_GOALIE, 1.0f), 0);
    Hit();
    Deliver();
    EXPECT_EQ(Memory().GetEventsCount(-1, CC_PLAYER_HIT_GOALIE, 1.0f), 1) << "a skater hit is no goalie hit";
}

TEST_F(MonitorMemory, ARunOfHitsIsToldAsSuch)
{
    struct Case {
        const char* what;
        int recent, matchTotal;
        float age;
        bool many;
    };
    // All three conditions must hold: more than five recent hits, more than twenty in the match,
    // and the recent ones not yet sixteen seconds old. Each later row breaks just one of them.
    const Case cases[] = {
        {"six lately, 21 in the match", 6, 21, 1.0f, true},
        {"six lately, 20 in the match", 6, 20, 1.0f, false},
        {"five lately, 21 in the match", 5, 21, 1.0f, false},
        {"six, but sixteen seconds ago", 6, 21, 16.0f, false},
    };
    tTeamGameStats& home = *db->GetTeamGameStats(0);
    tTeamGameStats& away = *db->GetTeamGameStats(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh memory: the fixture's match again.
        Later(100.0f);
        for (int k = 0; k < c.recent; ++k) {
            tEvent* e = Hit();
            e->v3Location = bVector3(30.0f, 0.0f, 0.0f);
        }
        Deliver();
        Later(c.age);
        // Written after the hits are delivered and right before the poll, so the poll sees the
        // total of the case: 21 is split into 10 and 11, 20 into 10 and 10.
        home.hits = static_cast<uint8_t>(c.matchTotal / 2);
        away.hits = static_cast<uint8_t>(c.matchTotal - c.matchTotal / 2);
        Poll();
        EXPECT_EQ(Memory().bManyHitsInARow != 0, c.many);
        Forget();
        // The flag set by the poll reaches the listener through the next hit near the puck, as bit
        // 8 of its comment.
        Hit();
        Deliver();
        const Posted* p = Last(ET_PBYP_BODYCHECK_SUCCEEDED);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ((p->subType & 8) != 0, c.many);
    }
}

TEST_F(MonitorMemory, SustainedPressureIsCalledOut)
{
    struct Case {
        const char* what;
        float carrierY, zoneTime;
        int shots;
        float shotAge;
        bool told;
    };
    // Each later row changes one value of the first, which brackets the limits: between 9 and 11 s
    // in the zone, one and two shots, shots 1 and 9 s old, and a carrier at y 5 and 15.
    const Case cases[] = {
        {"in close, held long, two shots", 15.0f, 11.0f, 2, 1.0f, true},
        {"held only nine seconds", 15.0f, 9.0f, 2, 1.0f, false},
        {"one shot", 15.0f, 11.0f, 1, 1.0f, false},
        {"the shots were long ago", 15.0f, 11.0f, 2, 9.0f, false},
        {"too far out", 5.0f, 11.0f, 2, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Later(100.0f);
        Make(ET_WHISTLE_BLOWN);
        Deliver();
        Forget();
        // The away side back in its own end, the home carrier in theirs.
        Scene::Place(Skater(1, 0), -3.0f, 20.0f, 0xC000, ANM_STAND);
        Scene::Place(Skater(1, 1), 3.0f, 20.0f, 0xC000, ANM_STAND);
        Scene::Place(Skater(0), 6.0f, c.carrierY, 0x4000, ANM_STAND);
        GivePuck(Skater(0));
        NextTableCycle();
        for (int k = 0; k < c.shots; ++k)
            Make(ET_SHOT, 0)->Players[0] = Skater(0, 1).nRosterNumber;
        Deliver();
        Later(c.shotAge);
        // Set after the clock has moved on and just before the poll, so the ageing of the shots
        // cannot disturb the time in the zone.
        pPuck->m_pOffensiveZonePossessionClock->counter = c.zoneTime;
        Poll();
        EXPECT_EQ(Count(ET_PBYP_TEAM_PRESSURE), c.told ? 1 : 0);
        if (c.told) {
            EXPECT_EQ(Last(ET_PBYP_TEAM_PRESSURE)->team, 0);
            // A comment once made holds the next poll back for six seconds.
            EXPECT_FLOAT_EQ(tGameMonitor::pCheckSendEventsClock->end, 6.0f);
        }
        // Both ends of the ownership are cleared, or the next case would begin with the puck still
        // held.
        Skater(0).pMyPuck = nullptr;
        pPuck->pOwner = nullptr;
    }
}

TEST_F(MonitorMemory, TheCrowdHearsOfABreakawayForThreeSeconds)
{
    // Both defenders stand fifteen metres behind the carrier, who skates up the ice with nobody
    // ahead of him but the goalie.
    Scene::Place(Skater(1, 0), -10.0f, -15.0f, 0x4000, ANM_STAND);
    Scene::Place(Skater(1, 1), 10.0f, -15.0f, 0x4000, ANM_STAND);
    Scene::Place(Skater(0), 0.0f, 0.0f, 0x4000, ANM_STAND);
    Skater(0).SetVelocity(bVector3(0.0f, 6.0f, 0.0f));
    GivePuck(Skater(0));
    NextTableCycle();
    Tick();
    ASSERT_EQ(Count(ET_BREAKAWAY), 1);
    EXPECT_TRUE(Memory().Breakaway(0));
    EXPECT_FALSE(Memory().Breakaway(1));
    // The memory holds at 2.9 s and is gone at 3.1 s.
    Later(2.9f);
    EXPECT_TRUE(Memory().Breakaway(0));
    Later(0.2f);
    EXPECT_FALSE(Memory().Breakaway(0));
}

TEST_F(MonitorMemory, GoalsAndSavesReachTheCoachesRecordOfTheirGoalies)
{
    tGoaliePerformance& homeRecord = scene->teams[0].mGoaliePerformance;
    tGoaliePerformance& awayRecord = scene->teams[1].mGoaliePerformance;
    // A run is planted first, so that the zero found later shows the goal ended it.
    homeRecord.m_nGoalsInARow = 2;
    tEvent* goal = Make(ET_GOAL, 0);
    goal->Players[0] = Skater(0).nRosterNumber;
    Deliver();
    EXPECT_EQ(awayRecord.m_nGoals, 1) << "against the away goalie";
    EXPECT_EQ(awayRecord.m_nGoalsInARow, 1);
    EXPECT_EQ(homeRecord.m_nGoals, 0);
    EXPECT_EQ(homeRecord.m_nGoalsInARow, 0) << "the home side scored: its goalie's run of goals against ends";

    tGame::eGeneralPlayState = GPS_NORMAL;
    tGame::ePlaySubState = PSS_GAME_PLAY;
    // Read after the goal has been counted, so only the save can raise it.
    const float before = awayRecord.m_fOverallScore;
    // The flag is static and outlives the test, so its old value is put back at the end.
    const bool savedBig = tSaveAnimData::bIsBigSave;
    tSaveAnimData::bIsBigSave = true;
    Scene::Place(Skater(0), 0.0f, 14.0f, 0x4000, ANM_STAND);
    LayPuck(0.0f, 15.0f);
    NextTableCycle();
    Shot(Skater(0));
    Deliver();
    tEvent* save = Make(ET_GOALIE_SAVE, 1);
    save->Players[0] = Packed(Goalie(1));
    Deliver();
    EXPECT_EQ(Count(ET_PBYP_SHOT_RESULT), 1);
    EXPECT_GT(awayRecord.m_fOverallScore, before) << "a big save stands to his credit";
    EXPECT_EQ(awayRecord.m_nGoals, 1);
    tSaveAnimData::bIsBigSave = savedBig;
}

}  // namespace
