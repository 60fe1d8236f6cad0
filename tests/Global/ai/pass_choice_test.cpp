// The passer's side of a pass: who may take one, how a receiver is scored
// and picked (a human's stick cone, the lead pass, the faceoff draw), how a
// computer carrier rates receivers and decides, how a computer pass starts
// and how accurate it is, and the open-lane test.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/ai/Brain.h"
#include "Global/src/ai/net.h"
#include "Global/src/monitor/GameMonitor.h"
#include "tests/Global/ai/PassFixture.h"

namespace {

using aitest::PassFixture;

class PassChoice : public PassFixture {
protected:
    void TearDown() override
    {
        for (tSkater*& s : extras) {
            delete s;
            s = nullptr;
        }
        PassFixture::TearDown();
    }

    // The home side with five skaters on the ice: the fixture's centre and
    // wing and three more, the goalie last.
    void FiveSkaters()
    {
        tTeam& home = teams[0];
        const tPosition positions[3] = {pLeftDef, pRightDef, pRightWing};
        for (int k = 0; k < 3; ++k) {
            extras[k] = new tSkater(0, 10 + k, 2 + k);
            extras[k]->m_ePosition = positions[k];
            extras[k]->pRosterEntry = &extraRosters[k];
            home.m_aNowPlaying[2 + k] = extras[k];
        }
        home.m_aNowPlaying[5] = goalies[0];
        home.m_nNumOnIceSkaters = 5;
        home.m_nNumOnIcePlayers = 6;
    }

    tSkater& Passer() { return *skaters[0][0]; }
    tSkater& Mate() { return *skaters[0][1]; }

    tSkater* extras[3] = {};
    tFEPlayer extraRosters[3] = {};
};

TEST_F(PassChoice, OnlyASkaterOnHisFeetAndOutOfAFightTakesAPass)
{
    struct Case {
        const char* what;
        eAction action;
        int subState;
        int desire;
        bool can;
    };
    const Case cases[] = {
        {"skating", A_NONE, 0, D_NONE, true},
        {"receiving already", A_RECEIVEPASS, 0, D_NONE, true},
        {"poking", A_POKING, 0, D_NONE, true},
        {"poking, on the ice", A_POKING, 1, D_NONE, false},
        {"in a linked animation", A_LINKED_ANIMATION, 0, D_NONE, false},
        {"off the ice", A_OFFICE, 0, D_NONE, false},
        {"fallen", A_FALLDOWN, 0, D_NONE, false},
        {"blocking a pass", A_BLOCKPASS, 0, D_NONE, false},
        {"blocking a shot", A_BLOCKSHOT, 0, D_NONE, false},
        {"going to the bench", A_SKATE_TO_BENCH, 0, D_NONE, false},
        {"over the boards", A_HOP_OVER_BOARDS, 0, D_NONE, false},
        {"fighting", A_NONE, 0, D_FIGHT, false},
        {"watching a fight", A_NONE, 0, D_WATCH_FIGHT | D_SKATING, false},
    };
    for (const Case& c : cases) {
        tSkater& s = Mate();
        s.m_eCurrentAction = c.action;
        s.m_nActionSubState = c.subState;
        s.m_eCurrentDesire = c.desire;
        EXPECT_EQ(s.CanReceivePass(), c.can) << c.what;
    }
    goalies[0]->m_ePosition = pGoal;
    EXPECT_FALSE(goalies[0]->CanReceivePass()) << "a goalie";
}

TEST_F(PassChoice, AReceiverScoresByHisBearingInTheConeAndHisDistance)
{
    // The receiver straight up the ice from the passer; the aim is turned
    // off him by `off`. Distance counts 0.45, direction 0.55, each part
    // truncated; closer than 6 m he scores as far beyond 6 m as he is short.
    struct Case {
        float accuracy;
        bool checkDirection;
        int off;
        float distance;
        int score;
    };
    const Case cases[] = {
        {1.0f, false, 0, 10.0f, 36 + 55},
        {1.0f, true, 0, 10.0f, 36 + 55},
        {1.0f, true, 0x4000, 10.0f, 36 + 27},
        {1.0f, true, 0x7000, 10.0f, 36 + 6},
        {0.0f, false, 0x7000, 10.0f, 36 + 6},  // a computer's cone is the half turn whatever the setting
        {0.0f, true, 0x0800, 10.0f, 36 + 27},  // a human's is 22.5 degrees each side at accuracy 0
        {0.0f, true, 0x1000, 10.0f, 36 + 0},
        {0.0f, true, 0x1001, 10.0f, 0},
        {0.0f, true, -0x1001, 10.0f, 0},
        {1.0f, false, 0, 54.864f, 0 + 55},
        {1.0f, false, 0, 5.9f, 44 + 55},  // almost 6 m: nearly the best distance score
        {1.0f, false, 0, 6.0f, 40 + 55},  // at 6 m it drops to a man at arm's length
        {1.0f, false, 0, 0.5f, 40 + 55},
        {1.0f, false, 0, 0.0f, 40 + 55},  // the same as at 6 m
    };
    Place(Passer(), 0.0f, 0.0f);
    for (const Case& c : cases) {
        Advanced().passAccuracy = c.accuracy;
        Place(Mate(), 0.0f, c.distance);
        Passer().m_aPassDirection = static_cast<unsigned short>(0x4000 + c.off);
        EXPECT_EQ(Passer().ScoreReceiverUser(&Mate(), c.checkDirection), c.score)
            << "accuracy " << c.accuracy << " off " << c.off << " at " << c.distance;
    }
    Mate().m_eCurrentAction = A_FALLDOWN;
    Place(Mate(), 0.0f, 10.0f);
    Passer().m_aPassDirection = 0x4000;
    EXPECT_EQ(Passer().ScoreReceiverUser(&Mate(), false), 0) << "a fallen man is no receiver";
}

TEST_F(PassChoice, AGoalieDoesNotPassToAManStraightBehindHisOwnNet)
{
    tGoalie& g = *goalies[0];
    g.m_ePosition = pGoal;
    Place(g, 0.0f, -22.5f);
    g.m_aPassDirection = 0xC000;
    Place(Mate(), 1.0f, -26.0f);
    EXPECT_EQ(g.ScoreReceiverUser(&Mate(), false), 0) << "behind his net, same half";
    Place(Mate(), 6.0f, -26.0f);
    EXPECT_GT(g.ScoreReceiverUser(&Mate(), false), 0) << "in the corner";
}

TEST_F(PassChoice, ThePickerTakesTheBestScoredMateAndNobodyOutsideTheCone)
{
    FiveSkaters();
    Place(Passer(), 0.0f, 0.0f);
    Place(Mate(), 0.0f, 12.0f);       // straight ahead
    Place(*extras[0], -12.0f, 0.0f);  // to his left
    Place(*extras[1], 12.0f, 0.0f);   // to his right
    Place(*extras[2], 0.0f, -12.0f);  // behind
    struct Case {
        unsigned short aim;
        tPlayer* expected;
    };
    const Case cases[] = {
        {0x4000, &Mate()},
        {0x8000, extras[0]},
        {0x0000, extras[1]},
        {0xC000, extras[2]},
        {0x4100, &Mate()},
    };
    for (const Case& c : cases) {
        Passer().m_aPassDirection = c.aim;
        EXPECT_EQ(Passer().PickPassReceiver(), c.expected) << "aim " << c.aim;
    }
    // Nobody can take it: no receiver.
    for (int i = 1; i < 5; ++i)
        teams[0].m_aNowPlaying[i]->m_eCurrentAction = A_FALLDOWN;
    EXPECT_EQ(Passer().PickPassReceiver(), nullptr);
}

TEST_F(PassChoice, AHumanPassersConeNarrowsWithTheAccuracySettingAComputersDoesNot)
{
    // The mate 30 degrees off the aim: outside the 22.5 degrees a pad's
    // cone keeps at accuracy 0, inside it at 1; a computer passer's cone is
    // the half turn either way.
    Place(Passer(), 0.0f, 0.0f);
    Place(Mate(), 10.0f * std::cos(2.0944f), 10.0f * std::sin(2.0944f));  // 120 degrees
    Passer().m_aPassDirection = 0x4000;                                  // 90 degrees
    tController pad(0);
    struct Case {
        bool human;
        float accuracy;
        bool picked;
    };
    const Case cases[] = {{true, 0.0f, false}, {true, 1.0f, true}, {false, 0.0f, true}};
    for (const Case& c : cases) {
        Passer().m_pController = c.human ? &pad : nullptr;
        Advanced().passAccuracy = c.accuracy;
        EXPECT_EQ(Passer().PickPassReceiver() == &Mate(), c.picked) << c.human << " " << c.accuracy;
    }
    Passer().m_pController = nullptr;
}

TEST_F(PassChoice, TheLeadPassGoesUpTheIceTurnedInFromTheWingsAndOnlyToMenAhead)
{
    struct Case {
        int side;
        float x;
        unsigned short aim;
    };
    const Case cases[] = {
        {0, -8.0f, 0x4000}, {0, -8.01f, 0x3000}, {0, 8.0f, 0x4000}, {0, 8.01f, 0x5000},
        {0, 0.0f, 0x4000},  {1, -8.0f, 0xC000},  {1, -8.01f, 0xD000}, {1, 8.01f, 0xB000},
    };
    for (const Case& c : cases) {
        tSkater& passer = *skaters[c.side][0];
        tSkater& mate = *skaters[c.side][1];
        const float d = c.side == 0 ? 1.0f : -1.0f;
        Place(passer, c.x, 0.0f);
        Place(mate, c.x, 10.0f * d);
        EXPECT_EQ(passer.PickLeadPassReceiver(), &mate) << "side " << c.side << " x " << c.x;
        EXPECT_EQ(passer.m_aPassDirection, c.aim) << "side " << c.side << " x " << c.x;
        // The same man level with him or behind is no lead pass.
        Place(mate, c.x, 0.0f);
        EXPECT_EQ(passer.PickLeadPassReceiver(), nullptr);
        Place(mate, c.x, -10.0f * d);
        EXPECT_EQ(passer.PickLeadPassReceiver(), nullptr);
    }
}

TEST_F(PassChoice, AWonDrawGoesToTheDefenceBeforeAWingerAndToAWingerBeforeTheCentre)
{
    FiveSkaters();
    // The draw is aimed straight back; each candidate stands 3 m off that
    // line at the same bearing error, one at a time.
    Place(Passer(), 0.0f, 0.0f);
    Passer().m_aPassDirection = 0xC000;
    struct Case {
        tPosition a, b;
        tPosition wins;
    };
    const Case cases[] = {
        {pLeftDef, pLeftWing, pLeftDef},
        {pLeftWing, pRightDef, pRightDef},
        {pRightWing, pCentre, pRightWing},
        {pCentre, pLeftWing, pLeftWing},
        {pExtraSkater, pCentre, pExtraSkater},  // the extra skater weighs as a winger
        {pExtraSkater, pLeftDef, pLeftDef},
    };
    tPlayer* a = extras[0];
    tPlayer* b = extras[1];
    extras[2]->m_eCurrentAction = A_OFFICE;
    Mate().m_eCurrentAction = A_OFFICE;
    for (const Case& c : cases) {
        a->m_ePosition = c.a;
        b->m_ePosition = c.b;
        Place(*a, -3.0f, -10.0f);
        Place(*b, 3.0f, -10.0f);
        tPlayer* got = Passer().PickPassReceiverFaceoff();
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->m_ePosition, c.wins) << c.a << " against " << c.b;
        // Swapped sides, the same man.
        Place(*a, 3.0f, -10.0f);
        Place(*b, -3.0f, -10.0f);
        EXPECT_EQ(Passer().PickPassReceiverFaceoff(), got) << c.a << " against " << c.b;
    }
    // The nearer the aim wins between equals.
    a->m_ePosition = b->m_ePosition = pLeftDef;
    Place(*a, -1.0f, -10.0f);
    Place(*b, 5.0f, -10.0f);
    EXPECT_EQ(Passer().PickPassReceiverFaceoff(), a);
}

TEST_F(PassChoice, AComputerNeverRatesAMateNearerThanThreeMetres)
{
    Carry(Passer(), 0.0f, -10.0f);
    Pressed(Passer(), 98.0f);
    Pressed(Mate(), 98.0f);
    Place(Mate(), 0.0f, -7.01f);
    EXPECT_EQ(Passer().RatePassReceiver(&Mate()), -1);
    Place(Mate(), 0.0f, -6.9f);
    EXPECT_GE(Passer().RatePassReceiver(&Mate()), 0);
}

TEST_F(PassChoice, AComputerRatesAMateByHisPlaceTheLaneThePressureAndTheGain)
{
    // The passer 12 m behind his mate, both facing up the ice. A quarter of
    // the receiver score (90 >> 2 = 22), then: -50 skating away from him,
    // -10 and no direction score for a man behind his back, -180 per unit
    // of pressure the receiver has over the passer, up to +50 for taking
    // the puck ten metres nearer the net, and -100 for a man square in the
    // lane at full interceptions (-200 x the lane risk of 0.5).
    struct Case {
        const char* what;
        unsigned short body;
        float vy;
        float passerPressure, matePressure;
        bool opponentInLane;
        float interceptions;
        bool nets;
        int score;
    };
    const Case cases[] = {
        {"open ice", 0x4000, 0.0f, 98.0f, 98.0f, false, 0.0f, false, 22},
        {"skating away from him", 0x4000, -3.0f, 98.0f, 98.0f, false, 0.0f, false, 22 - 50},
        {"behind his back", 0xC000, 0.0f, 98.0f, 98.0f, false, 0.0f, false, (35 >> 2) - 10},
        {"the passer pressed, the mate free", 0x4000, 0.0f, 1.5f, 98.0f, false, 0.0f, false, 22 + 180},
        {"the mate pressed, the passer free", 0x4000, 0.0f, 98.0f, 1.5f, false, 0.0f, false, 22 - 180},
        {"a man in the lane", 0x4000, 0.0f, 98.0f, 98.0f, true, 1.0f, false, 22 - 100},
        {"a man in the lane, no interceptions", 0x4000, 0.0f, 98.0f, 98.0f, true, 0.0f, false, 22},
        {"nearer the net", 0x4000, 0.0f, 98.0f, 98.0f, false, 0.0f, true, 22 + 50},
    };
    for (const Case& c : cases) {
        Advanced().passInterceptions = c.interceptions;
        if (c.nets)
            CreateNets();
        Carry(Passer(), 0.0f, -12.0f, 1.0f, c.body);
        Place(Passer(), 0.0f, -12.0f, c.body, 0.0f, c.vy);
        Place(Mate(), 0.0f, 0.0f);
        Place(*skaters[1][0], c.opponentInLane ? 0.0f : -9.0f, c.opponentInLane ? -6.0f : 20.0f, 0xC000);
        Pressed(Passer(), c.passerPressure);
        Pressed(Mate(), c.matePressure);
        EXPECT_EQ(Passer().RatePassReceiver(&Mate()), c.score) << c.what;
        puck->ClearOwner(RT_NONE);
        if (c.nets)
            DestroyNets();
    }
}

TEST_F(PassChoice, AComputerDoesNotPassOffsideBackOutOfTheZoneOrAcrossTwoLines)
{
    // The home side attacks +y; puck and receiver where the rules read them.
    struct Case {
        const char* what;
        bool offsides, twoLine;
        float puckY, mateY;
        bool overBlueLine;
        bool refused;
    };
    const Case cases[] = {
        {"up the ice in the neutral zone", false, false, 2.0f, 6.0f, false, false},
        {"to a man already over the blue line", true, false, 2.0f, 9.0f, true, true},
        {"the same with offside off", false, false, 2.0f, 9.0f, true, false},
        {"back out of the zone", false, false, 10.0f, 5.0f, false, true},
        {"within the zone", false, false, 10.0f, 14.0f, true, false},
        {"from behind his blue line over the red", false, true, -9.0f, 3.0f, false, true},
        {"the same short of the red", false, true, -9.0f, -3.0f, false, false},
        {"the same without the two-line rule", false, false, -9.0f, 3.0f, false, false},
    };
    for (const Case& c : cases) {
        Rules(c.offsides, c.twoLine);
        Carry(Passer(), 0.0f, c.puckY, 0.0f);
        // The previous position is where the puck was a frame ago.
        puck->m_v3PrevPosition = bVector3(0.0f, c.puckY, 0.0f);
        Place(Mate(), 0.0f, c.mateY);
        Mate().m_bOverBlueLine = c.overBlueLine;
        Pressed(Passer(), 98.0f);
        Pressed(Mate(), 98.0f);
        EXPECT_EQ(Passer().RatePassReceiver(&Mate()) == -1, c.refused) << c.what;
        puck->ClearOwner(RT_NONE);
    }
}

TEST_F(PassChoice, ShouldPassDecidesEveryTenthOfASecondAtTheTopLevelButNotInTheFirstHalfSecond)
{
    match->nDifficultyLevel = 20;
    Carry(Passer(), 0.0f, -12.0f, 0.0f);
    Place(Mate(), 0.0f, 0.0f);
    // The passer pressed, the mate free: a pass he always makes.
    std::vector<float> decided;
    float passedAt = -1.0f;
    for (int frame = 0; frame < 60 && passedAt < 0.0f; ++frame) {
        Pressed(Passer(), 1.5f);
        Pressed(Mate(), 98.0f);
        const bool wasRunning = ClockRunning(Passer().m_pShouldPassClock);
        const float held = puck->m_pPossessionClock->counter;
        tPlayer* to = Passer().ShouldPass();
        if (!wasRunning) {
            decided.push_back(held);
            EXPECT_NEAR(Passer().m_pShouldPassClock->end, 0.1f, 1e-6f);
        } else {
            EXPECT_EQ(to, nullptr) << "between decisions";
        }
        if (to != nullptr) {
            EXPECT_EQ(to, &Mate());
            passedAt = held;
        }
        RunClocks(kFrame);
    }
    ASSERT_GE(decided.size(), 5u);
    for (size_t i = 1; i < decided.size(); ++i)
        EXPECT_NEAR(decided[i] - decided[i - 1], 0.1f + kFrame, kFrame + 1e-4f);
    EXPECT_GE(passedAt, 0.5f) << "never in the first half second";
    EXPECT_LT(passedAt, 0.65f) << "at the first decision after it";
}

TEST_F(PassChoice, ShouldPassWaitsFiveSecondsAtTheBottomLevelAndNeverOnABreakaway)
{
    match->nDifficultyLevel = 0;
    Carry(Passer(), 0.0f, -12.0f);
    Place(Mate(), 0.0f, 0.0f);
    Pressed(Passer(), 1.5f);
    Pressed(Mate(), 98.0f);
    EXPECT_EQ(Passer().ShouldPass(), &Mate());
    EXPECT_NEAR(Passer().m_pShouldPassClock->end, 5.0f, 1e-6f);
    EXPECT_EQ(Passer().ShouldPass(), nullptr) << "not again while the clock runs";

    tGameMonitor monitor;
    tGameMonitor* saved = pGameMonitor;
    pGameMonitor = &monitor;
    monitor.mCurrentSituation = PSIT_BREAKAWAY;
    Passer().m_pShouldPassClock->Stop();
    EXPECT_EQ(Passer().ShouldPass(), nullptr);
    EXPECT_FALSE(ClockRunning(Passer().m_pShouldPassClock)) << "a breakaway does not even start the clock";
    pGameMonitor = saved;
}

TEST_F(PassChoice, TheMatchStreamIsDrawnOnlyWhenThereIsSomethingToDecide)
{
    // One draw of the stream after another, as the match's would go.
    auto oneDrawOn = [](unsigned seed) {
        const unsigned saved = g_unGameRandomSeed;
        g_unGameRandomSeed = seed;
        GameRandomDebug(10, __FILE__, __LINE__);
        const unsigned next = g_unGameRandomSeed;
        g_unGameRandomSeed = saved;
        return next;
    };
    Carry(Passer(), 0.0f, -12.0f);
    Place(Mate(), 0.0f, 0.0f);
    Pressed(Passer(), 1.5f);
    Pressed(Mate(), 98.0f);

    // Nobody to pass to: the decision draws nothing.
    Mate().m_eCurrentAction = A_FALLDOWN;
    g_unGameRandomSeed = 12345u;
    EXPECT_EQ(Passer().ShouldPass(), nullptr);
    EXPECT_EQ(g_unGameRandomSeed, 12345u);
    // A candidate: one draw.
    Mate().m_eCurrentAction = A_NONE;
    Passer().m_pShouldPassClock->Stop();
    EXPECT_EQ(Passer().ShouldPass(), &Mate());
    EXPECT_EQ(g_unGameRandomSeed, oneDrawOn(12345u));
    // A computer pass at full accuracy: the one accuracy draw and no more.
    const unsigned before = g_unGameRandomSeed;
    Passer().m_pPassTarget = &Mate();
    ASSERT_TRUE(Passer().StartCompPass(false, false, false));
    EXPECT_EQ(g_unGameRandomSeed, oneDrawOn(before));
}

TEST_F(PassChoice, WithFullPassAccuracyNoComputerPassIsEverWide)
{
    struct Case {
        float accuracy;
        bool someWide;
    };
    const Case cases[] = {{1.0f, false}, {0.0f, true}};
    for (const Case& c : cases) {
        Advanced().passAccuracy = c.accuracy;
        int wide = 0;
        for (unsigned seed = 1; seed <= 60; ++seed) {
            g_unGameRandomSeed = seed * 7919u;
            Carry(Passer(), 0.0f, -12.0f);
            Passer().m_eCurrentAction = A_NONE;
            Place(Mate(), 0.0f, 0.0f);
            // Hard pressed, so an inaccurate pass spreads wide.
            Pressed(Passer(), 1.0f);
            Pressed(Mate(), 98.0f);
            Passer().m_pPassTarget = &Mate();
            ASSERT_TRUE(Passer().StartCompPass(false, false, false));
            EXPECT_EQ(Passer().m_eCurrentAction, A_PASSING);
            if (Passer().m_pPassTarget == nullptr) {
                ++wide;
                EXPECT_NE(Passer().m_aPassDirection, 0x4000);
            } else {
                EXPECT_EQ(Passer().m_aPassDirection, 0x4000) << "straight at him";
                EXPECT_EQ(puck->m_pPassTarget, &Mate());
            }
            puck->ClearOwner(RT_NONE);
        }
        EXPECT_EQ(wide > 0, c.someWide) << "accuracy " << c.accuracy << ": " << wide << " wide";
    }
}

TEST_F(PassChoice, AComputerPassStartsOnlyAfterTheHoldTimeToAMateItRatesAndWhosePadIsFree)
{
    Carry(Passer(), 0.0f, -12.0f, 0.3f);
    Place(Mate(), 0.0f, 0.0f);
    Passer().m_pPassTarget = &Mate();
    EXPECT_FALSE(Passer().StartCompPass(false, false, false)) << "held 0.3 of the side's 0.5 s";
    RunClocks(0.25f);
    puck->m_bGiveAndGo = true;
    EXPECT_FALSE(Passer().StartCompPass(false, false, false)) << "in a give and go";
    puck->m_bGiveAndGo = false;

    // Too close to rate: refused and the target forgotten.
    Place(Mate(), 0.0f, -10.0f);
    EXPECT_FALSE(Passer().StartCompPass(false, false, false));
    EXPECT_EQ(Passer().m_pPassTarget, nullptr);
    // A fake-shot pass does not rate its receiver.
    Passer().m_pPassTarget = &Mate();
    EXPECT_TRUE(Passer().StartCompPass(false, false, true));
    EXPECT_EQ(Passer().m_nActionSubState, 1);
}

TEST_F(PassChoice, ThePassIsAimedWhereTheTwoWillBeAndPlaysTheRowOfThatDirection)
{
    Carry(Passer(), 0.0f, -12.0f);
    Passer().m_eCurrentAction = A_NONE;
    // The mate skates across at 6 m/s, 12 m away: the pass leads him by
    // 1/6 s plus the flight of 12 m at the passer's speed.
    rosters[0][0].passing[0] = 100;
    Place(Mate(), 0.0f, 0.0f, 0x4000, 6.0f, 0.0f);
    Passer().m_pPassTarget = &Mate();
    Passer().InitiatePass(0x1234, false, false);
    const float t = 1.0f / 6.0f + 12.0f / 22.5f;
    EXPECT_EQ(Passer().m_aPassDirection, bATan(6.0f * t, 12.0f));
    EXPECT_EQ(Passer().m_eCurrentAction, A_PASSING);
    EXPECT_EQ(puck->m_pPassTarget, &Mate()) << "the puck knows its receiver before the release";
    int row = DirectionSector(Passer().m_aPassDirection, 0x4000);
    if (Passer().bHandedness == 1)
        row = gMapPassAnimsLeftToRight[row];
    EXPECT_EQ(Passer().m_nStateVariable, row);
    // Without a receiver the given direction stands.
    Passer().m_pPassTarget = nullptr;
    Passer().InitiatePass(0x1234, false, false);
    EXPECT_EQ(Passer().m_aPassDirection, 0x1234);
    EXPECT_EQ(puck->m_pPassTarget, nullptr);
}

TEST_F(PassChoice, APassToNobodyRunsHalfASecondLosesControlAndBlocksThePasserBriefly)
{
    struct Case {
        bool human;
        float pickupBlock;
    };
    // A side without pads takes 0.2 x its level / 20 off.
    const float level = static_cast<float>(teams[0].GetDifficultyLevel());
    const Case cases[] = {{true, 0.5f}, {false, 0.5f - 0.2f * level / 20.0f}};
    for (const Case& c : cases) {
        teams[0].m_nNumberControllers = c.human ? 1 : 0;
        Carry(Passer(), 0.0f, -12.0f);
        rosters[0][0].passing[0] = 0;
        Passer().m_pPassTarget = nullptr;
        Passer().m_aPassDirection = 0x2000;
        Deliver();
        Passer().ReleasePass(true);
        EXPECT_EQ(puck->pOwner, nullptr);
        EXPECT_NEAR(puck->m_pPassClock->end, 0.5f, 1e-6f);
        EXPECT_EQ(puck->m_pTeamInControl, nullptr);
        EXPECT_EQ(puck->m_pPassTarget, nullptr);
        EXPECT_NEAR(Passer().m_pDisablePickup->end, c.pickupBlock, 1e-6f);
        EXPECT_EQ(Passer().bCanCollideWithPuck, 0);
        const bVector4& v = puck->Current().v4Velocity;
        EXPECT_NEAR(std::hypot(v.x, v.y), 15.0f, 1e-3f) << "rating 0 passes at 15 m/s";
        EXPECT_LE(std::abs(bAngleDelta(bATan(v.x, v.y), 0x2000)), 2);
        const std::vector<aitest::Heard> h = Deliver();
        int released = 0;
        for (const aitest::Heard& e : h) {
            if (e.type != ET_PASSRELEASED)
                continue;
            ++released;
            EXPECT_EQ(e.player0, Passer().nRosterNumber);
            EXPECT_EQ(e.player1, -1);
            EXPECT_EQ(e.user0, 8);
            EXPECT_EQ(e.user1, 8);
        }
        EXPECT_EQ(released, 1);
    }
    teams[0].m_nNumberControllers = 0;
}

TEST_F(PassChoice, NoPassIsBadWithoutInterceptionsAndAPassBehindTheBackIsWithThem)
{
    struct Case {
        float interceptions;
        unsigned short body;  // the passer's body; the receiver is straight up the ice
        bool bad;
    };
    const Case cases[] = {
        {0.0f, 0xC000, false},
        {1.0f, 0x4000, false},
        {1.0f, 0xC000, true},
        {0.5f, 0xC000, false},
    };
    for (const Case& c : cases) {
        Advanced().passInterceptions = c.interceptions;
        Carry(Passer(), 0.0f, -12.0f, 1.0f, c.body);
        Place(Mate(), 0.0f, 0.0f);
        Passer().m_pPassTarget = &Mate();
        Passer().ReleasePass(false);
        EXPECT_EQ(puck->m_bBadPass, c.bad) << c.interceptions << " " << c.body;
        EXPECT_EQ(puck->m_pPassTarget, &Mate());
        Mate().m_eCurrentAction = A_NONE;
    }
}

TEST_F(PassChoice, ABadPassIsSlowerAndSpun)
{
    // Flat behind his back with interceptions full on: the pass keeps three
    // quarters of its speed (0.875 + 0.125 cos 180 degrees).
    Advanced().passInterceptions = 1.0f;
    rosters[0][0].passing[0] = 0;
    Carry(Passer(), 0.0f, -12.0f, 1.0f, 0xC000);
    Place(Mate(), 0.0f, 0.0f);
    Passer().m_pPassTarget = &Mate();
    Passer().ReleasePass(false);
    ASSERT_TRUE(puck->m_bBadPass);
    const bVector4& v = puck->Current().v4Velocity;
    const bVector2 meet = Mate().m_v2ActionXY;
    const float distance = std::hypot(meet.x, meet.y + 12.0f);
    const float speed = std::hypot(v.x, v.y);
    // Met within the search's half metre of the slower pass's travel.
    EXPECT_LE(std::fabs(speed - 11.25f) * distance / speed, 0.5f + 1e-3f);
}

TEST_F(PassChoice, AGoalieSetForASaveDoesNotPassToAManByHisOwnNet)
{
    struct Case {
        const char* what;
        bool set;
        float x, y;
        unsigned short body, bodyAfter;
        bool toHim;
    };
    const Case cases[] = {
        {"set, the man beside the net", true, 1.5f, -25.0f, 0x9000, 0x4000, false},
        {"set, the man beside the net, turned the other way", true, 1.5f, -25.0f, 0xF000, 0xF000, false},
        {"set, the man up the ice", true, 2.0f, -12.0f, 0x9000, 0x9000, true},
        {"not set", false, 1.5f, -25.0f, 0x9000, 0x9000, true},
    };
    CreateNets();
    tGoalie& g = *goalies[0];
    for (const Case& c : cases) {
        Carry(g, 0.0f, -21.0f);
        g.m_bInPositionForSave = c.set;
        g.m_aDesiredBodyDirection = c.body;
        Place(Mate(), c.x, c.y, 0x4000);
        Mate().m_eCurrentAction = A_NONE;
        g.m_pPassTarget = &Mate();
        g.m_aPassDirection = 0x4000;
        g.ReleasePass(false);
        EXPECT_EQ(puck->m_pPassTarget == &Mate(), c.toHim) << c.what;
        EXPECT_EQ(g.m_aDesiredBodyDirection, c.bodyAfter) << c.what;
    }
    DestroyNets();
}

TEST_F(PassChoice, ADrawMadeWithTheTurboIsLifted)
{
    for (int turbo = 0; turbo < 2; ++turbo) {
        Carry(Passer(), 0.0f, 0.0f);
        Place(Mate(), 0.0f, -8.0f);
        Mate().m_eCurrentAction = A_NONE;
        Passer().m_bTurboAction = static_cast<uint8_t>(turbo);
        Passer().m_pPassTarget = &Mate();
        Passer().m_aPassDirection = 0xC000;
        Deliver();
        Passer().FaceoffPass();
        EXPECT_EQ(puck->Current().v4Velocity.z > 0.0f, turbo == 1);
        EXPECT_EQ(Mate().m_eCurrentAction, A_RECEIVEPASS);
        EXPECT_TRUE(ClockRunning(Mate().m_pDisablePuckCollision));
        EXPECT_EQ(Count(Deliver(), ET_WINS_DRAW), 1);
        rPuckGravity = savedGravity;
    }
}

TEST_F(PassChoice, AnOpenLaneCountsOnlyTheMenWhoCanCutIt)
{
    // Passer at the origin, receiver 10 m up the ice standing; the lane is
    // 2 m wide and the pass takes 0.5 s.
    struct Case {
        const char* what;
        float x, y, vx, vy;
        int count;
    };
    const Case cases[] = {
        {"in the lane", 0.5f, 5.0f, 0.0f, 0.0f, 1},
        {"beside it", 3.0f, 5.0f, 0.0f, 0.0f, 0},
        {"beside it, skating along it", 3.0f, 5.0f, 0.0f, 4.0f, 0},
        {"behind the passer", 0.0f, -3.0f, 0.0f, 0.0f, 0},
        {"beyond the receiver", 0.0f, 13.0f, 0.0f, 0.0f, 0},
        {"within a metre of the passer", 0.0f, 0.9f, 0.0f, 0.0f, 0},
        {"within a metre of the receiver", 0.3f, 9.2f, 0.0f, 0.0f, 0},
        {"crossing into it fast, early", 3.0f, 8.0f, -8.0f, 0.0f, 1},
        {"crossing in from the other side", -3.0f, 8.0f, 8.0f, 0.0f, 1},
        {"crossing it but too late for the puck", 3.0f, 2.0f, -8.0f, 0.0f, 0},
        {"stepping into it in time", 2.0f, 8.0f, -3.0f, 0.0f, 1},
        {"stepping into it from the other side", -2.0f, 8.0f, 3.0f, 0.0f, 1},
        {"stepping into it too late", 2.0f, 3.0f, -3.0f, 0.0f, 0},
        {"coming, but not reaching it", 3.0f, 5.0f, -2.0f, 0.0f, 0},
    };
    Place(Passer(), 0.0f, 0.0f);
    Place(Mate(), 0.0f, 10.0f);
    tSkater& opponent = *skaters[1][0];
    skaters[1][1]->Teleport(bVector3(-11.0f, -20.0f, 0.0f));
    goalies[1]->Teleport(bVector3(0.0f, 40.0f, 0.0f));
    for (const Case& c : cases) {
        Place(opponent, c.x, c.y, 0x4000, c.vx, c.vy);
        EXPECT_EQ(Passer().IsPlayerOpen(&Mate(), 0.5f, 2.0f), c.count) << c.what;
    }
    EXPECT_EQ(Passer().IsPlayerOpen(&Passer(), 0.5f, 2.0f), 1) << "to himself";
}

TEST_F(PassChoice, TheCorridorIsTheOffsetToTheLineThroughThePuck)
{
    puck->Teleport(bVector3(1.0f, 1.0f, tDrawablePuck::rHalfHeight));
    Place(Mate(), 4.0f, 5.0f);
    bVector2 offset(0.0f, 0.0f);
    Mate().CalcDistance2Corridor(bVector2(0.0f, 2.0f), offset);
    EXPECT_NEAR(offset.x, -3.0f, 1e-5f);
    EXPECT_NEAR(offset.y, 0.0f, 1e-5f);
    // No direction: the line is taken through the puck along nothing.
    Mate().CalcDistance2Corridor(bVector2(0.0f, 0.0f), offset);
    EXPECT_NEAR(offset.x, -3.0f, 1e-5f);
    EXPECT_NEAR(offset.y, -4.0f, 1e-5f);
}

TEST_F(PassChoice, APassUnderWayHasALaneForThoseAheadOfThePuckNoFartherThanTheReceiver)
{
    puck->Teleport(bVector3(0.0f, 0.0f, tDrawablePuck::rHalfHeight));
    NewFrame();
    puck->m_pPassTarget = &Mate();
    Mate().m_v2ActionXY = bVector2(0.0f, 10.0f);
    Place(Mate(), 0.0f, 10.0f);
    tSkater& defender = *skaters[1][0];
    struct Case {
        float x, y;
        bool lane;
        float offsetX;
    };
    const Case cases[] = {
        {2.0f, 5.0f, true, -2.0f},
        {2.0f, -1.0f, false, 0.0f},  // behind the puck
        {2.0f, 12.0f, false, 0.0f},  // farther than the receiver
    };
    for (const Case& c : cases) {
        Place(defender, c.x, c.y);
        bVector2 offset(0.0f, 0.0f), dir(0.0f, 0.0f);
        EXPECT_EQ(defender.CalcDistance2PassCorridor(offset, dir), c.lane) << c.x << "," << c.y;
        if (c.lane) {
            EXPECT_NEAR(offset.x, c.offsetX, 1e-5f);
            EXPECT_NEAR(dir.y, 10.0f, 1e-5f);
        }
    }
    puck->m_pPassTarget = nullptr;
    bVector2 offset(0.0f, 0.0f), dir(0.0f, 0.0f);
    EXPECT_FALSE(defender.CalcDistance2PassCorridor(offset, dir)) << "no pass, no lane";
}

TEST_F(PassChoice, CallingForThePuckMakesAComputerCarrierPassToHim)
{
    Carry(Passer(), 0.0f, -12.0f);
    Passer().m_eCurrentAction = A_NONE;
    Place(Mate(), 0.0f, 0.0f);
    Pressed(Passer(), 98.0f);
    Pressed(Mate(), 98.0f);
    // Behind the carrier he cannot call for a lead pass.
    Place(Mate(), 0.0f, -20.0f);
    EXPECT_FALSE(Mate().RequestPass(true));
    EXPECT_EQ(Passer().m_eCurrentAction, A_NONE);
    Place(Mate(), 0.0f, 0.0f);
    // A carrier already busy, or a puck his side does not control, is not
    // called on.
    Passer().m_eCurrentAction = A_DEKE;
    EXPECT_FALSE(Mate().RequestPass(false));
    EXPECT_EQ(Passer().m_eCurrentAction, A_DEKE);
    Passer().m_eCurrentAction = A_NONE;
    puck->m_pTeamInControl = &teams[1];
    EXPECT_FALSE(Mate().RequestPass(false));
    EXPECT_EQ(Passer().m_eCurrentAction, A_NONE);
    puck->m_pTeamInControl = &teams[0];
    EXPECT_FALSE(Mate().RequestPass(true)) << "the answer is always false";
    EXPECT_EQ(Passer().m_eCurrentAction, A_PASSING);
    EXPECT_EQ(Passer().m_pPassTarget, &Mate());
}

}  // namespace
