// Deciding to shoot and choosing the shot, on the real rink: the computer
// carrier's shot score and its pacing, the open-net rules, wrist shot or slap
// shot, when a windup is let go, which windup, wrist-shot and wrap-around row
// a shooter plays, and the shot desire.
#include <cmath>
#include <cstdint>

#include "Global/src/ai/handling.h"
#include "Global/src/ai/smachine.h"
#include "Global/src/fe/FEManager.h"
#include "tests/Global/ai/shot_fixture.h"

namespace {

using shottest::kGoalLine;
using shottest::kNetBodyY;
using shottest::kUp;
using shottest::ShotFixture;

// A bearing in 16-bit units from degrees.
unsigned short Units(float degrees)
{
    // Rounds to the nearest unit, and the mask wraps the result into one turn, so negative angles
    // and full turns work: 45 degrees gives 8192, -90 gives 49152, and 360 comes back to 0.
    return static_cast<unsigned short>(std::lround(degrees * 65536.0 / 360.0) & 0xFFFF);
}

// Adds one placing helper to the shared fixture. The tests follow a common order: Ice, then the
// men and the puck are placed, then Settle, and Pressure after that wherever a test sets it. Keep
// that order when adding a case.
class ShotDecisionTest : public ShotFixture {
protected:
    // The home carrier `skaterDistance` from the cage of the net he attacks,
    // `offDegrees` round from straight out in front of it, facing it, with
    // the puck on his stick `puckAhead` nearer the net.
    tSkater& HomeCarrierOut(float skaterDistance, float offDegrees = 0.0f, float puckAhead = 0.8f)
    {
        tSkater& me = Home();
        // The bearing runs from the skater to the net, so he is placed by stepping back along it
        // from the cage. With no offset he stands on the centre line; with +45 degrees the cosine
        // is negative and he ends up on the +x side, still facing the cage.
        const unsigned short toNet = static_cast<unsigned short>(kUp + Units(offDegrees));
        // The distance is measured to kNetBodyY, not to the goal line, so callers that care about
        // the puck's distance add the puck's lead to the skater's distance.
        Put(me, -skaterDistance * bCos(toNet), kNetBodyY - skaterDistance * bSin(toNet), toNet);
        Carry(me, puckAhead);
        Settle();
        return me;
    }
};

// ---------------------------------------------------------------------------
// The computer's shot score.

// The chance to shoot is 100 closeness^2 + 15 angle^2 + 25 wide^2 + 50 tired^2
// + 30 pressed - 50 on a breakaway, against a uniform draw out of 100. Each
// case is tried with a draw just under and just over its score.
TEST_F(ShotDecisionTest, TheShotScoreAgainstTheDraw)
{
    // The freshness goes straight into the fatigue meter, where 100 is rested and 0 is worn out,
    // so the tired term is 1 - freshness / 100. The score column is worked out by hand from the
    // formula above and must be redone if a weight changes.
    struct Case {
        const char* what;
        float puckDistance, offDegrees;
        float freshness, sideDistance, pressure;
        bool breakaway;
        float score;
        tShotType shot;
    };
    // Worked from the table: at 10 m the closeness is 11/21, so 27.44 + 15 = 42.44. At 45 degrees
    // the angle term halves to 7.5, giving 34.94. Half a metre wide adds 25 x 0.25 = 6.25, giving
    // 48.69. A half-worn goalie adds 50 x 0.25 = 12.5 where a spent one adds 50. A pressure of 0
    // adds the 30, while 4 and 8 add nothing.
    const Case cases[] = {
        // 100 x (16/21)^2 + 15 + 0 + 50 + 0: always a shot, a wrist shot.
        {"the worked example at 5 m", 5.0f, 0.0f, 0.0f, 0.0f, 4.0f, false, 123.05f, SHOT_WRIST},
        {"the same on a breakaway", 5.0f, 0.0f, 0.0f, 0.0f, 4.0f, true, 73.05f, SHOT_WRIST},
        {"a half-worn goalie", 5.0f, 0.0f, 50.0f, 0.0f, 4.0f, false, 85.55f, SHOT_WRIST},
        {"10 m straight out, rested goalie", 10.0f, 0.0f, 100.0f, 0.0f, 8.0f, false, 42.44f, SHOT_SLAP},
        {"10 m at 45 degrees", 10.0f, 45.0f, 100.0f, 0.0f, 8.0f, false, 34.94f, SHOT_SLAP},
        {"10 m unpressed", 10.0f, 0.0f, 100.0f, 0.0f, 0.0f, false, 72.44f, SHOT_WRIST},
        {"10 m, goalie half a metre wide", 10.0f, 0.0f, 100.0f, 0.5f, 8.0f, false, 48.69f, SHOT_SLAP},
        {"16 m: no angle term", 16.0f, 0.0f, 100.0f, 0.0f, 8.0f, false, 5.67f, SHOT_SLAP},
        {"16 m, goalie far wide counts as 1", 16.0f, 0.0f, 100.0f, 3.0f, 8.0f, false, 30.67f, SHOT_SLAP},
    };
    for (const Case& c : cases) {
        for (bool under : {true, false}) {
            // A score above 100 beats any draw, so there is no draw over it to try. This skips the
            // second pass for the 123.05 row only.
            if (!under && c.score + 0.6f >= 100.0f)
                continue;
            SCOPED_TRACE(testing::Message() << c.what << (under ? ": draw under" : ": draw over"));
            // A decision starts the carrier's clock, and a running clock answers SHOT_NONE, so
            // each draw needs its own fresh setup.
            Ice();
            Difficulty(10);
            tGoalie& goalie = AwayGoalie();
            // In position he covers his net: the carrier does not see it open.
            goalie.m_bInPositionForSave = true;
            goalie.m_fFatigueMeter = c.freshness;
            goalie.m_fSideDist2BestSavePosition = c.sideDistance;
            Situation(c.breakaway ? PSIT_BREAKAWAY : PSIT_NONE);
            // Held 1.6 m out in front he stands beyond the 6.5 m at which a
            // worn goalie's net counts as open.
            tSkater& me = HomeCarrierOut(c.puckDistance + 1.6f, c.offDegrees, 1.6f);
            // Squared up a metre out on the line to the puck, on his angle.
            const bVector4& puckAt = pPuck->Current().v4Position;
            // Measured to the middle of the goal line, which is why the goalie's spot below is
            // built from kGoalLine and not from the cage position used to place the carrier.
            const float toPuck = std::hypot(puckAt.x, kGoalLine - puckAt.y);
            // Dividing the offsets by the distance gives a step of exactly one metre from the
            // middle of the goal line towards the puck. For a puck straight out he stands at x =
            // 0, one metre up the ice.
            Put(goalie, puckAt.x / toPuck, kGoalLine - (kGoalLine - puckAt.y) / toPuck, shottest::kDown);
            Settle();
            Pressure(me, c.pressure);
            // An open net chooses the shot by its own rule. If one of these setups counted as
            // open, the score would not be what is being tested, so the row stops here.
            ASSERT_FALSE(me.ShouldShootOnEmptyNet());
            // Above 100 every draw is under.
            g_unGameRandomSeed =
                under ? shottest::SeedDrawingBetween(100.0f, std::fmin(c.score - 0.6f, 99.4f),
                                                     std::fmin(c.score - 0.1f, 99.99f))
                      : shottest::SeedDrawingBetween(100.0f, c.score + 0.1f, c.score + 0.6f);
            // The seed is picked so that the coming draw lands in a narrow band beside the score.
            // For 42.44 the draw is between 41.84 and 42.34 for a shot, and between 42.54 and
            // 43.04 for none. The bands stay 0.1 clear of the score because it is rounded to two
            // decimals.
            EXPECT_EQ(me.ShouldShoot(), under ? c.shot : SHOT_NONE);
        }
    }
}

// The skater at 6.6 m with the puck 1.6 m ahead puts the puck 5 m out, which scores 123.05. That
// is above the top of the draw, so the seed must make no difference.
TEST_F(ShotDecisionTest, TheWorkedExampleShootsAWristShotWhateverTheDraw)
{
    Ice();
    AwayGoalie().m_bInPositionForSave = true;
    AwayGoalie().m_fFatigueMeter = 0.0f;
    AwayGoalie().m_fSideDist2BestSavePosition = 0.0f;
    tSkater& me = HomeCarrierOut(6.6f, 0.0f, 1.6f);
    Pressure(me, 4.0f);
    for (unsigned seed = 1; seed <= 40; ++seed) {
        g_unGameRandomSeed = seed * 7919u;
        // The call in the previous pass left the clock running, and ShouldShoot would answer
        // SHOT_NONE without drawing. Stopping it makes him decide again with the new seed.
        me.m_pShouldShootClock->Stop();
        EXPECT_EQ(me.ShouldShoot(), SHOT_WRIST) << "seed " << seed;
    }
}

// The next decision comes (1 - closeness) x (5 - 4.7 x level / 20) seconds on:
// at once away from the net, up to about 5 s from far out at difficulty 0.
// While the clock runs the carrier is not asked and draws nothing.
TEST_F(ShotDecisionTest, DecisionsArePacedByClosenessAndDifficulty)
{
    struct Case {
        const char* what;
        bool inFront;
        int level;
        float delay;
    };
    // The closeness in the delay is the squared one, as in the score: at 19 m it is (2/21)^2,
    // about 0.009, so nearly the whole delay remains.
    const float far = (1.0f - 19.0f / 21.0f) * (1.0f - 19.0f / 21.0f);
    // The factor 5 - 4.7 x level / 20 is 5 at level 0, 2.65 at level 10 and 0.3 at level 20. At 19
    // m the waits come to about 4.95, 2.63 and 0.30 seconds.
    const Case cases[] = {
        {"away from the net", false, 0, 0.0f},
        {"19 m out, difficulty 0", true, 0, (1.0f - far) * 5.0f},
        {"19 m out, difficulty 10", true, 10, (1.0f - far) * 2.65f},
        {"19 m out, difficulty 20", true, 20, (1.0f - far) * 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ice();
        Difficulty(c.level);
        AwayGoalie().m_bInPositionForSave = true;
        AwayGoalie().m_fFatigueMeter = 100.0f;
        tSkater& me = Home();
        if (c.inFront) {
            HomeCarrierOut(20.6f, 0.0f, 1.6f);
        } else {
            // Here he is on his own side of centre ice, where the delay is expected to be zero.
            // The clock is still started, so its status is checked the same way as in the other
            // rows.
            Put(me, 0.0f, -3.0f);
            Carry(me);
            Settle();
        }
        Pressure(me, 8.0f);
        me.ShouldShoot();
        EXPECT_EQ(me.m_pShouldShootClock->eStatus, CLOCK_ON);
        EXPECT_NEAR(me.m_pShouldShootClock->end, c.delay, 1e-3f);

        // The seed is kept to show that the second call makes no draw. A stray draw would shift
        // the random sequence for whatever draws next, even if the answer were still SHOT_NONE.
        const unsigned seed = g_unGameRandomSeed;
        EXPECT_EQ(me.ShouldShoot(), SHOT_NONE);
        EXPECT_EQ(g_unGameRandomSeed, seed) << "asked again while the clock runs";
    }
}

TEST_F(ShotDecisionTest, NobodyShootsAPuckHeDoesNotHold)
{
    Ice();
    AwayGoalie().m_bInPositionForSave = true;
    tSkater& me = HomeCarrierOut(6.6f, 0.0f, 1.6f);
    tSkater& mate = Home(1);
    Settle();
    EXPECT_EQ(mate.ShouldShoot(), SHOT_NONE);
    // The clock must still be off: a man without the puck is turned away before the pacing starts,
    // so he can decide at once when he gets it.
    EXPECT_EQ(mate.m_pShouldShootClock->eStatus, CLOCK_OFF);
    EXPECT_FALSE(mate.ShouldShootOnEmptyNet());
    (void)me;
}

// ---------------------------------------------------------------------------
// Open nets.

TEST_F(ShotDecisionTest, AnOpenNetIsShotAtFromTheAttackingHalfOrCloseIn)
{
    struct Case {
        const char* what;
        float skaterY;  // the carrier, in his side's frame; the puck 0.8 m ahead
        float pressure;
        bool open;
        tShotType shot;
    };
    // The limits in the names are on the puck, not the skater. From 22.2 the skater is short of
    // 22.831 but his puck, 0.8 m ahead, is at 23.0 and past it. At 2.2 the pressure value decides,
    // 2 giving an open net and 9 not; at 11.2 the net is open even at 9.
    const Case cases[] = {
        {"attacking half, unpressed", 2.2f, 2.0f, true, SHOT_SLAP},
        {"attacking half, pressed", 2.2f, 9.0f, false, SHOT_NONE},
        {"past 9.37, pressed", 11.2f, 9.0f, true, SHOT_WRIST},
        {"past 22.831", 22.2f, 2.0f, false, SHOT_NONE},
        {"own half", -3.8f, 2.0f, false, SHOT_NONE},
    };
    for (int side = 0; side < 2; ++side) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", side " << side);
            Ice();
            EmptyNet(1 - side);
            // Turns the y coordinate and the heading round for the away side, which attacks the
            // other net. The emptied net is the opponents', hence 1 - side above.
            const float d = side == 0 ? 1.0f : -1.0f;
            tSkater& me = *scene->skaters[side][0];
            Put(me, 0.5f, c.skaterY * d, side == 0 ? kUp : shottest::kDown);
            Carry(me);
            Settle();
            Pressure(me, c.pressure);
            EXPECT_EQ(me.ShouldShootOnEmptyNet(), c.open);
            // Into an open net: a wrist shot from within 20 m, else a slap shot.
            // Without the open net and without a goalie there is no shot.
            EXPECT_EQ(me.ShouldShoot(), c.shot);
        }
    }
}

TEST_F(ShotDecisionTest, AGoalieOutOfPositionLeavesHisNetOpen)
{
    struct Case {
        const char* what;
        float skaterY;
        bool outOfCrease, inPosition;
        float freshness;
        bool open;
        tShotType shot;
    };
    // The rows sit on both sides of two limits for a worn goalie: a meter of 59 opens the net and
    // 61 does not, and 6 m opens it while 7 m does not. The distance is the skater's, so 18.331 is
    // 6 m from the cage. Being merely out of position counts at 12 m up the ice but not at 4 m,
    // while being out of the crease counts from as far back as -5.
    const Case cases[] = {
        {"in position in front", 12.0f, false, true, 100.0f, false, SHOT_NONE},
        {"not in position in front", 12.0f, false, false, 100.0f, true, SHOT_WRIST},
        {"out of his crease, from centre ice", -5.0f, true, true, 100.0f, true, SHOT_WRIST},
        {"out of his crease, from behind his own blue line", -9.0f, true, true, 100.0f, false, SHOT_NONE},
        {"worn and 6 m away", 18.331f, false, true, 59.0f, true, SHOT_WRIST},
        {"fresher and 6 m away", 18.331f, false, true, 61.0f, false, SHOT_NONE},
        {"worn and 7 m away", 17.331f, false, true, 59.0f, false, SHOT_NONE},
        {"not in position from the neutral zone", 4.0f, false, false, 100.0f, false, SHOT_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ice();
        tGoalie& goalie = AwayGoalie();
        goalie.m_bIsOutofCrease = c.outOfCrease;
        goalie.m_bInPositionForSave = c.inPosition;
        goalie.m_fFatigueMeter = c.freshness;
        tSkater& me = Home();
        Put(me, 0.0f, c.skaterY);
        Carry(me, 0.3f);
        Settle();
        Pressure(me, 9.0f);
        EXPECT_EQ(me.ShouldShootOnEmptyNet(), c.open);
        // When the net is not open, ShouldShoot falls back on the score and a random draw, so its
        // answer is not fixed here. SHOT_NONE in the table therefore means that the shot is not
        // checked.
        if (c.shot != SHOT_NONE) {
            EXPECT_EQ(me.ShouldShoot(), c.shot);
        }
    }
}

TEST_F(ShotDecisionTest, InTheLastTwoSecondsAnythingInTheZoneIsShot)
{
    struct Case {
        const char* what;
        float clock, skaterY;
        eFE_AREAS area;
        bool open;
    };
    // The two-second limit is inclusive, so 2.0 passes and 2.1 fails. The goalie is in position
    // throughout, so only the clock rule can make the net count as open.
    const Case cases[] = {
        {"2.0 s left", 2.0f, 12.0f, eFE_ARCADE, true},
        {"2.1 s left", 2.1f, 12.0f, eFE_ARCADE, false},
        {"2.0 s left, short of the blue line", 2.0f, 7.0f, eFE_ARCADE, false},
        {"2.0 s left, behind the goal line", 2.0f, 24.5f, eFE_ARCADE, false},
        {"2.0 s left in pick-up-and-play", 2.0f, 12.0f, eFE_PICKUP_AND_PLAY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ice();
        AwayGoalie().m_bInPositionForSave = true;
        tSkater& me = Home();
        Put(me, 3.0f, c.skaterY);
        Carry(me, 0.3f);
        Settle();
        // The time and the front-end area are set after Ice and just before the question. Both are
        // part of the rule: the same spot with 2.0 s left is refused in pick-up-and-play.
        tGame::pGameClock->counter = c.clock;
        pFEManager->mFEArea = c.area;
        EXPECT_EQ(me.ShouldShootOnEmptyNet(), c.open);
    }
}

// ---------------------------------------------------------------------------
// Wrist or slap, and letting a windup go.

TEST_F(ShotDecisionTest, AWristShotWhenPressedCloseInOrInTheShootout)
{
    struct Case {
        const char* what;
        float pressure, distance, closingSpeed;
        tPlaySubState state;
        bool wrist;
    };
    // A lower pressure value means a tighter check: 5.4 forces the wrist shot and 5.6 leaves him
    // free. The two rows at 6 m differ only in speed, so how fast he closes on the net counts as
    // well as how far off he is.
    const Case cases[] = {
        {"pressed", 5.4f, 12.0f, 0.0f, PSS_GAME_PLAY, true},
        {"free, 12 m out", 5.6f, 12.0f, 0.0f, PSS_GAME_PLAY, false},
        {"free, 4.4 m out", 5.6f, 4.4f, 0.0f, PSS_GAME_PLAY, true},
        {"free, 6 m out closing at 4 m/s", 5.6f, 6.0f, 4.0f, PSS_GAME_PLAY, true},
        {"free, 6 m out closing at 2 m/s", 5.6f, 6.0f, 2.0f, PSS_GAME_PLAY, false},
        {"free, 12 m out in the shootout", 5.6f, 12.0f, 0.0f, PSS_SHOOTOUT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ice();
        tSkater& me = Home();
        Put(me, 0.0f, kNetBodyY - c.distance);
        // The speed is along +y, straight at the net the home side attacks.
        me.SetVelocity(bVector3(0.0f, c.closingSpeed, 0.0f));
        Settle();
        Pressure(me, c.pressure);
        tGame::ePlaySubState = c.state;
        EXPECT_EQ(me.ShouldWristShot(), c.wrist);
        // The sub-state is a static of tGame, so the shootout row would carry over into later
        // tests if it were not put back. The check before it is an EXPECT, which does not leave
        // the function on failure, so this line still runs.
        tGame::ePlaySubState = PSS_GAME_PLAY;
    }
}

// A computer slap shot winds on while the net lies within 80 degrees of
// straight up the ice, for either side.
TEST_F(ShotDecisionTest, AComputerWindupIsLetGoOnceTheNetSwingsOffTheUpIceArc)
{
    struct Case {
        float bearingDegrees;  // from him to the net, 90 straight up the ice
        bool release;
    };
    // The limits are 10 and 170 degrees. A bearing of 11 is 79 degrees off straight up and winds
    // on; 9 and 171 are both 81 degrees off and let go. 165 shows that the arc reaches equally far
    // on the other side.
    const Case cases[] = {{90.0f, false}, {15.0f, false}, {11.0f, false}, {9.0f, true}, {5.0f, true},
                          {165.0f, false}, {171.0f, true}};
    for (int side = 0; side < 2; ++side) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "bearing " << c.bearingDegrees << ", side " << side);
            Ice();
            const float d = side == 0 ? 1.0f : -1.0f;
            tSkater& me = *scene->skaters[side][0];
            const unsigned short toNet = Units(c.bearingDegrees);
            // The away side sees the same shot turned round.
            const float x = -10.0f * bCos(toNet);
            const float y = d * (kNetBodyY - 10.0f * bSin(toNet));
            // Only y changes sign for the away side, so the bearing to its net is the negative of
            // the home one: 15 degrees becomes 345. The cast wraps the negative value back into 16
            // bits.
            Put(me, x, y, side == 0 ? toNet : static_cast<unsigned short>(-toNet));
            Settle();
            Pressure(me, 9.0f);
            EXPECT_EQ(me.ShouldReleaseSlapShot(), c.release);
        }
    }
}

TEST_F(ShotDecisionTest, TheShotDesireShootsAndIsCleared)
{
    struct Case {
        const char* what;
        float pressure;
        eAction action;
    };
    const Case cases[] = {{"pressed", 2.0f, A_WRISTSHOT}, {"free", 9.0f, A_SLAPSHOT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ice();
        tSkater& me = Home();
        Put(me, 0.0f, 8.0f);
        Carry(me);
        Settle();
        Pressure(me, c.pressure);
        // Desires are bit flags. The second flag is there to show that dShoot removes D_SHOOT
        // alone and leaves the others standing.
        me.m_eCurrentDesire = D_SHOOT | D_SKATING;
        me.dShoot();
        EXPECT_EQ(me.m_eCurrentAction, c.action);
        EXPECT_EQ(me.m_eCurrentDesire, D_SKATING);
    }
    // Without the puck the desire is only cleared.
    Ice();
    // The action must stay A_NONE as well: the desire is dropped, not kept for when he gets a
    // puck.
    Home().m_eCurrentDesire = D_SHOOT;
    Home().dShoot();
    EXPECT_EQ(Home().m_eCurrentAction, A_NONE);
    EXPECT_EQ(Home().m_eCurrentDesire, D_NONE);
}

// ---------------------------------------------------------------------------
// The rows a shooter plays.

TEST_F(ShotDecisionTest, TheSlapShotWindupSectors)
{
    struct Case {
        int rel;  // the aim less the body heading
        int sector;
    };
    // The difference is read as a signed 16-bit angle. Sector 0 takes in both ends of 45 degrees
    // either way, 1 runs on to 135 degrees on the positive side, and 2 and 3 split the part behind
    // him at exactly half a turn. Sector 4 is the negative counterpart of 1.
    const Case cases[] = {{0, 0},      {8192, 0},      {-8192, 0},    {8193, 1},    {24576, 1}, {24577, 2},
                          {32767, 2},  {-32768, 3},    {-24577, 3},   {-24576, 4},  {-8193, 4}};
    // The heading of 1000 makes the negative cases wrap past zero: -8192 gives an aim of 58344. A
    // plain comparison of the two angles would put that in the wrong sector.
    for (const Case& c : cases)
        EXPECT_EQ(SlapShotWindupSector(static_cast<unsigned short>(1000 + c.rel), 1000), c.sector) << c.rel;
}

// The windup row, the angle he turns to while winding up and who may wind
// up at all.
TEST_F(ShotDecisionTest, StartingAWindup)
{
    struct Case {
        const char* what;
        int rel;
        int hand;
        int row;
        int turn;  // the desired body heading less the aim
    };
    // 12000 units is about 66 degrees, which is sector 1. A right-handed shooter plays the
    // mirrored row, so 1 and 4 change places, and the extra quarter turn that goes with row 4
    // changes sign with the hand.
    const Case cases[] = {
        {"straight at the net", 0, 0, 0, 0},
        {"net to his left", 12000, 0, 1, 0},
        {"net to his left, right-handed: the mirror row", 12000, 1, 4, -16384},
        {"net to his right", -12000, 0, 4, 16384},
        {"net to his right, right-handed", -12000, 1, 1, 0},
        {"net behind him on the left", 28000, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ice();
        tSkater& me = Home();
        Put(me, 0.0f, 10.0f);
        me.bHandedness = static_cast<unsigned char>(c.hand);
        Settle();
        // He is placed twice because the aim depends on where he stands. The first placing gives
        // the angle to the net, and the second turns him so that the aim less his heading is
        // exactly the wanted value.
        const unsigned short aim = me.GetAngleToNet();
        Put(me, 0.0f, 10.0f, static_cast<unsigned short>(aim - c.rel));
        Carry(me);
        Settle();
        Pressure(me, 9.0f);
        me.InitiateSlapShot(SLAPSHOT_WINDUP, gMaxSlapShotWindupTime, false);
        EXPECT_EQ(me.m_eCurrentAction, A_SLAPSHOT);
        EXPECT_EQ(me.m_nActionSubState, SLAPSHOT_WINDUP);
        EXPECT_EQ(me.m_nStateVariable, c.row);
        EXPECT_FLOAT_EQ(me.m_pActionClock->end, gMaxSlapShotWindupTime);
        // The desired body heading is read after one step of the action, and that step uses the
        // row stored in m_nStateVariable by InitiateSlapShot.
        me.aSlapShot();
        // The inner cast wraps the difference to 16 bits and the outer one reads it as signed, so
        // a turn of -16384 compares as such and not as 49152.
        EXPECT_EQ(static_cast<int16_t>(static_cast<unsigned short>(me.m_aDesiredBodyDirection - aim)), c.turn);
    }
}

TEST_F(ShotDecisionTest, AComputerWindupWaitsOutAGiveAndGoAndSpendsTurboOnlyWhenHeCan)
{
    struct Case {
        const char* what;
        bool giveAndGo;
        int level;
        float turbo;
        bool starts, bigShot;
        float turboLeft;
    };
    // The bigger shot needs both a level above 12 and enough in the meter, and it costs 50. With
    // 49 left the windup still starts, but as an ordinary one, and the meter is untouched.
    const Case cases[] = {
        {"a give-and-go under way", true, 15, 100.0f, false, false, 100.0f},
        {"difficulty 13, full meter", false, 13, 100.0f, true, true, 50.0f},
        {"difficulty 12", false, 12, 100.0f, true, false, 100.0f},
        {"difficulty 13, meter short", false, 13, 49.0f, true, false, 49.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ice();
        Difficulty(c.level);
        tSkater& me = Home();
        Put(me, 0.0f, 8.0f);
        Carry(me);
        Settle();
        pPuck->m_bGiveAndGo = c.giveAndGo;
        me.m_fComputerTurbo = c.turbo;
        me.InitiateSlapShot(SLAPSHOT_WINDUP, gMaxSlapShotWindupTime, true);
        EXPECT_EQ(me.m_eCurrentAction, c.starts ? A_SLAPSHOT : A_NONE);
        EXPECT_EQ(me.m_bTurboAction != 0, c.bigShot);
        EXPECT_FLOAT_EQ(me.m_fComputerTurbo, c.turboLeft);
        // The wrist shot obeys the same give-and-go wait, so the first row stays at A_NONE. In the
        // other rows it takes over from the windup already under way.
        me.InitiateWristShot();
        EXPECT_EQ(me.m_eCurrentAction, c.starts ? A_WRISTSHOT : A_NONE);
    }
}

// The wrist-shot row is the eighth of a turn from his body to the net,
// turned on by 22.5 degrees; in close he plays the in-close table.
TEST_F(ShotDecisionTest, TheWristShotRow)
{
    struct Case {
        const char* what;
        int rel;
        int hand;
        float skaterY;
        bool backwards;
        int forwardState;
        int row, subState;
    };
    // The row is (rel + 4096) / 8192, rounded down and wrapped to eight. So 4095 gives 0, 4096
    // gives 1, 16384 gives 2, and -4097 wraps round to 7. A right-handed shooter has the angle
    // mirrored, which turns 2 into 6. The sub-state is 1 when the in-close table is used.
    const Case cases[] = {
        {"straight at the net", 0, 0, 5.0f, false, 0, 0, 0},
        {"+4095: still straight", 4095, 0, 5.0f, false, 0, 0, 0},
        {"+4096: front-left", 4096, 0, 5.0f, false, 0, 1, 0},
        {"+16384: the backhand", 16384, 0, 5.0f, false, 0, 2, 0},
        {"-4097: front-right", -4097, 0, 5.0f, false, 0, 7, 0},
        {"+16384 right-handed: the mirror row", 16384, 1, 5.0f, false, 0, 6, 0},
        {"within 8 m: in close", 0, 0, 17.0f, false, 0, 0, 1},
        {"skating backwards: in close", 0, 0, 5.0f, true, 0, 0, 1},
        {"on the blue line: in close, turned by 45 degrees", 0, 0, 5.0f, false, 20, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ice();
        tSkater& me = Home();
        Put(me, 0.0f, c.skaterY);
        me.bHandedness = static_cast<unsigned char>(c.hand);
        Settle();
        const unsigned short toNet = me.GetAngleToNet();
        Put(me, 0.0f, c.skaterY, static_cast<unsigned short>(toNet - c.rel));
        Carry(me);
        Settle();
        me.m_bBackwards = c.backwards ? 1 : 0;
        // This field is both input and output. A value of 20 on entry selects the in-close table
        // and adds 8192 to the angle, so a straight shot lands in row 1; afterwards the same field
        // holds the chosen row. It must be set just before the call.
        me.m_nStateVariable = c.forwardState;
        g_fAnimTestBlend = 1.0f;
        me.InitiateWristShot();
        EXPECT_EQ(me.m_eCurrentAction, A_WRISTSHOT);
        EXPECT_EQ(me.m_nStateVariable, c.row);
        EXPECT_EQ(me.m_nActionSubState, c.subState);
        EXPECT_EQ(me.m_eCurrentStateMachine, SM_NONE);
    }
    // Row 2, a quarter turn to the left, has to be a backhand in both tables, because the row
    // number is worked out the same way for either one.
    EXPECT_EQ(WristShotStates[2].eShotType, SHOT_BACKHAND);
    EXPECT_EQ(WristShotInCloseStates[2].eShotType, SHOT_BACKHAND);
}

// Only within 5.601 m of the net, inside one of the three boxes, and facing
// within 45 degrees of the row's heading.
TEST_F(ShotDecisionTest, WhereAWrapAroundIsOffered)
{
    struct Case {
        const char* what;
        int side;
        float x, y;  // y in the side's frame
        float facingDegrees;  // in the side's frame: 0 along +x for the home side
        int hand;
        int box, row;  // -1: no wrap-around
        unsigned short face;
        int handScale;
    };
    // The 44 and 46 degree rows sit on either side of the heading limit. The far row at (4.3,
    // 28.5) is inside a box but about 5.99 m from the cage, so the distance alone refuses it.
    const Case cases[] = {
        {"behind the net facing +x", 0, 0.3f, 26.3f, 10.0f, 0, 0, 0, 0, 1},
        {"behind the net facing -x", 0, 0.3f, 26.3f, 170.0f, 0, 0, 1, 32768, 1},
        {"behind the net facing the boards", 0, 0.3f, 26.3f, 90.0f, 0, -1, -1, 0, 1},
        {"behind the net 44 degrees off", 0, 0.3f, 26.3f, 44.0f, 0, 0, 0, 0, 1},
        {"behind the net 46 degrees off", 0, 0.3f, 26.3f, 46.0f, 0, -1, -1, 0, 1},
        {"behind the net facing +x, right-handed", 0, 0.3f, 26.3f, 0.0f, 1, 0, 1, 0, -1},
        {"beside the net at +x facing the net", 0, 2.5f, 25.0f, 180.0f, 0, 1, 1, 32768, 1},
        {"beside the net at +x, right-handed", 0, 2.5f, 25.0f, 180.0f, 1, 1, 0, 32768, 1},
        {"beside the net at -x facing the net", 0, -2.5f, 25.0f, 0.0f, 0, 2, 0, 0, 1},
        {"beside the net facing away from it", 0, 2.5f, 25.0f, 0.0f, 0, -1, -1, 0, 1},
        {"in the box but 6 m from the net", 0, 4.3f, 28.5f, 180.0f, 0, -1, -1, 0, 1},
        {"in front of the net", 0, 0.3f, 21.0f, 0.0f, 0, -1, -1, 0, 1},
        {"away side behind its net facing -x", 1, 0.3f, 26.3f, 180.0f, 0, 0, 0, 32768, 1},
        {"away side beside its net at +x", 1, 2.5f, 25.0f, 180.0f, 0, 1, 0, 32768, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ice();
        tSkater& me = *scene->skaters[c.side][0];
        const float d = c.side == 0 ? 1.0f : -1.0f;
        // Only y is turned for the away side; x and the facing are used as written.
        Put(me, c.x, c.y * d, Units(c.facingDegrees));
        me.bHandedness = static_cast<unsigned char>(c.hand);
        Settle();
        // Both are filled in by ShouldWrapAround. They start at values no row expects, so a result
        // that was never written shows up as a failure.
        unsigned short face = 12345;
        int handScale = 7;
        const tWrapAroundGlue* row = me.ShouldWrapAround(face, handScale);
        if (c.box < 0) {
            EXPECT_EQ(row, nullptr);
            // When no wrap-around is offered, the two output values are not part of the result and
            // are not checked.
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row, &WrapAroundStates[c.box][c.row]);
        // The box is also left in a static member, which is shared by all skaters and holds the
        // last answer given.
        EXPECT_EQ(tWrapAroundGlue::s_eWrapAroundState, static_cast<tWrapAroundState>(c.box));
        EXPECT_EQ(face, c.face);
        EXPECT_EQ(handScale, c.handScale);
    }
}

// The slide that brings him to the row's release point by its release
// frame, and the wrap-around's stage.
TEST_F(ShotDecisionTest, StartingAWrapAroundSlidesHimToTheReleasePoint)
{
    Ice();
    EmptyNet(1);
    tSkater& me = Home();
    Put(me, 0.3f, 26.3f, Units(10.0f));
    Carry(me, 0.3f);
    Settle();
    unsigned short face = 0;
    int handScale = 1;
    // The row, the facing and the hand scale belong together and must come from the same call,
    // since they are handed on as a set to InitiateWrapAround.
    const tWrapAroundGlue* row = me.ShouldWrapAround(face, handScale);
    ASSERT_EQ(row, &WrapAroundStates[WRAPAROUND_BEHIND][0]);
    me.InitiateWrapAround(face, handScale, row);
    EXPECT_EQ(me.m_eCurrentAction, A_WRAPAROUND);
    EXPECT_EQ(me.m_pGlue, row);
    EXPECT_EQ(me.m_nActionSubState, WRAPAROUND_BEHIND);
    // His body is snapped from 10 degrees to the row's exact heading at the start, not turned
    // there gradually.
    EXPECT_EQ(me.m_aCurrentBodyDirection, face);
    // 9 frames at 30 a second to (0, 25.431) from (0.3, 26.3).
    EXPECT_NEAR(me.m_v3ActionXY.x, (0.0f - 0.3f) / 0.3f, 1e-4f);
    // The 9 frames last 0.3 s, so the slide is -0.3 / 0.3 = -1 m/s across and -0.869 / 0.3, about
    // -2.9 m/s, back towards the goal line.
    EXPECT_NEAR(me.m_v3ActionXY.y, (25.431f - 26.3f) / 0.3f, 1e-4f);
    EXPECT_TRUE(me.IsReleasingShot());

    // The caller may pass on a null row without testing it; the wrap-around already under way
    // keeps its row.
    me.InitiateWrapAround(face, handScale, nullptr);
    EXPECT_EQ(me.m_pGlue, row) << "no row, no change";
}

TEST_F(ShotDecisionTest, WhoIsReleasingAShot)
{
    struct Case {
        eAction action;
        int subState, intent;
        bool releasing;
    };
    // A wrist shot and a wrap-around count from their first stage. A slap shot counts only once it
    // is in the release and is meant as a real shot, so a fake, or a fake turned into a pass, does
    // not.
    const Case cases[] = {
        {A_WRISTSHOT, 0, 0, true},
        {A_WRAPAROUND, 0, 0, true},
        {A_SLAPSHOT, SLAPSHOT_WINDUP, SLAPSHOT_REAL, false},
        {A_SLAPSHOT, SLAPSHOT_RELEASE, SLAPSHOT_REAL, true},
        {A_SLAPSHOT, SLAPSHOT_RELEASE, SLAPSHOT_FAKE, false},
        {A_SLAPSHOT, SLAPSHOT_RELEASE, SLAPSHOT_FAKE_INTO_PASS, false},
        {A_CHOOSE_SHOT, 0, 0, false},
        {A_PASSING, 0, 0, false},
    };
    // One setup serves the whole table, because the answer is checked against just the three
    // fields that each row sets.
    Ice();
    for (const Case& c : cases) {
        Home().m_eCurrentAction = c.action;
        Home().m_nActionSubState = c.subState;
        Home().m_nActionTemp = c.intent;
        EXPECT_EQ(Home().IsReleasingShot(), c.releasing) << c.action << " " << c.subState << " " << c.intent;
    }
    // The last row leaves him marked as passing with nothing behind it, so the action is taken off
    // again.
    Home().m_eCurrentAction = A_NONE;
}

// A dump goes into the corner on his side of the rink, or across into the
// far one, straight from the windup to the release.
TEST_F(ShotDecisionTest, DumpsAimAtACorner)
{
    struct Case {
        int side;
        float x;
        tSlapShotState state;
        float cornerX;
    };
    // The plain dump keeps the sign of his own x and the dump across takes the opposite one: from
    // -4 they go to -13 and +13.
    const Case cases[] = {
        {0, -4.0f, SLAPSHOT_DUMP, -13.0f},       {0, 4.0f, SLAPSHOT_DUMP, 13.0f},
        {0, -4.0f, SLAPSHOT_DUMP_ACROSS, 13.0f}, {1, 4.0f, SLAPSHOT_DUMP_ACROSS, -13.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " x " << c.x << " state " << c.state);
        Ice();
        tSkater& me = *scene->skaters[c.side][0];
        const float d = c.side == 0 ? 1.0f : -1.0f;
        Put(me, c.x, -2.0f * d, c.side == 0 ? kUp : shottest::kDown);
        Carry(me);
        Settle();
        me.InitiateSlapShot(c.state, gMaxSlapShotWindupTime, false);
        // The state passed in stays as the sub-state, so a dump is told apart from a real shot by
        // this field through the whole action.
        EXPECT_EQ(me.m_nActionSubState, c.state);
        EXPECT_EQ(me.m_v2ActionXY.x, c.cornerX);
        EXPECT_EQ(me.m_v2ActionXY.y, kGoalLine * d);
        me.aSlapShot();
        // He stands at -2 x d, so the distance up the ice is the goal line plus 2 m, with the sign
        // of his side.
        const unsigned short toCorner = bATan(c.cornerX - c.x, kGoalLine * d + 2.0f * d);
        // His body is turned by the row's own angle adjustment away from the line to the corner.
        // The tolerance of 2 units, about 0.01 degrees, allows for rounding in the angle
        // arithmetic.
        EXPECT_LE(bAngleDistance(me.m_aDesiredBodyDirection,
                                 static_cast<unsigned short>(toCorner + SlapShotWindupStates[me.m_nStateVariable].AngleAdj)),
                  2);
    }
}

// With a goalie in the net the wrap-around marks the post it goes for,
// 0.2 m out from his goal line, for either side and hand.
TEST_F(ShotDecisionTest, AWrapAroundMarksThePostItGoesFor)
{
    struct Case {
        const char* what;
        int side, hand;
        float x, facingDegrees;
        float postX;
    };
    // From behind the net the post follows the way he is going: heading for +x gives +0.879 and
    // heading for -x gives -0.879. From beside it at +x he goes for the near post. The hand does
    // not change the post.
    const Case cases[] = {
        {"behind, forehand", 0, 0, 0.3f, 10.0f, 0.879f},
        {"behind, backhand", 0, 0, 0.3f, 170.0f, -0.879f},
        {"behind, right-handed", 0, 1, 0.3f, 10.0f, 0.879f},
        {"beside at +x", 0, 0, 2.5f, 180.0f, 0.879f},
        {"away side behind its net", 1, 0, 0.3f, 180.0f, -0.879f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ice();
        const float d = c.side == 0 ? 1.0f : -1.0f;
        tSkater& me = *scene->skaters[c.side][0];
        // The x value tells the two spots apart: beyond 1 m he is placed beside the net at y = 25,
        // otherwise behind it at 26.3.
        Put(me, c.x, d * (c.x > 1.0f ? 25.0f : 26.3f), Units(c.facingDegrees));
        me.bHandedness = static_cast<uint8_t>(c.hand);
        Carry(me, 0.3f);
        Settle();
        unsigned short face = 0;
        int handScale = 1;
        const tWrapAroundGlue* row = me.ShouldWrapAround(face, handScale);
        ASSERT_NE(row, nullptr);
        me.InitiateWrapAround(face, handScale, row);
        EXPECT_NEAR(me.m_v2ActionXY.x, c.postX, 1e-5f);
        // The mark is on the rink side of the goal line, so 0.2 is taken off before the side's
        // sign is applied. It is kept in m_v2ActionXY, the same field that holds the corner for a
        // dump.
        EXPECT_NEAR(me.m_v2ActionXY.y, d * (23.831f - 0.2f), 1e-5f);
    }
}

TEST_F(ShotDecisionTest, TheShotButtonWithoutAPadDoesNothing)
{
    Ice();
    tSkater& me = Home();
    Put(me, 0.0f, 8.0f);
    Carry(me);
    Settle();
    me.InitiateChooseShot();
    EXPECT_EQ(me.m_eCurrentAction, A_CHOOSE_SHOT);
    // Pressing the button starts a short choosing stage of 0.2 s; the kind of shot is not settled
    // until aChooseShot runs.
    EXPECT_FLOAT_EQ(me.m_pActionClock->end, 0.2f);
    EXPECT_EQ(me.m_bClearActionOnLink, 0);
    // Set by hand so that the clearing shows. Left on, the flag would still be there when his next
    // action starts.
    me.m_bTurboAction = 1;
    me.aChooseShot();
    EXPECT_EQ(me.m_eCurrentAction, A_NONE);
    EXPECT_EQ(me.m_bTurboAction, 0);
    // Giving up the choice must leave the puck with him.
    EXPECT_TRUE(me.HasPuck());
}

}  // namespace
