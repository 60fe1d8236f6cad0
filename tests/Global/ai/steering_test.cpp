// Steering a player on the real rink: aiming at a spot, going round people
// with the smoothed avoidance vector and round the cages, staying onside,
// where he stands against lines and nets, where his head looks, how fast he
// turns and the desire that keeps him at a spot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/player.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/ai/SceneFixture.h"

namespace {

using aitest::Scene;
using aitest::SceneFixture;

// Angles here are 16-bit numbers in which 0x10000 is a full turn: 0 points along +x, 0x4000 is 90
// degrees and one degree is about 182 units.
constexpr unsigned short kUp = 0x4000;    // facing +y
constexpr unsigned short kDown = 0xC000;  // facing -y
constexpr double kPi = 3.14159265358979323846;

// The shorter way round between two angles, from 0 to 32768. The result is an int because two
// opposite angles lie 32768 apart, which a signed 16-bit number cannot hold.
int Apart(unsigned short a, unsigned short b)
{
    // The difference wraps to 16 bits before it is read as signed, so angles on either side of
    // zero come out close: 0xFFFF and 0x0001 give 0xFFFE, read as -2, and so 2.
    const int d = static_cast<int16_t>(static_cast<unsigned short>(a - b));
    return d < 0 ? -d : d;
}

// The result lies in 0 to 2 pi and is not folded to a signed angle, so 0xC000 gives 1.5 pi. That
// is enough for sines and cosines.
double Radians(unsigned short a) { return static_cast<double>(a) * kPi / 32768.0; }

// Only the direction of (x, y) counts, not its length, so callers pass plain differences of
// positions or weighted sums.
unsigned short Units(double x, double y)
{
    // atan2 gives -pi to pi, and the mask folds the negative half into the upper half of the
    // range: (0, -1) gives -16384, which becomes 0xC000.
    return static_cast<unsigned short>(static_cast<int>(std::lround(std::atan2(y, x) * 32768.0 / kPi)) & 0xFFFF);
}

// Base of the steering cases. A case usually calls Parked, puts the few people it needs at their
// places, calls Settle so that the position table sees them and FreshFrame so that no earlier
// direction is blended in, and only then steers.
class SteeringTest : public SceneFixture {
protected:
    void TearDown() override
    {
        // The frame number is shared by the whole program and the cases move it on, so it is put
        // back before the base class tears the scene down.
        tPhysicsEngine::nFrameNumber = savedFrame;
        SceneFixture::TearDown();
    }

    // Two skaters a side, everybody far from the middle of the ice where the
    // cases are set up: the home side deep in its own end, the away side
    // deep in its end, all standing.
    Scene& Parked()
    {
        // Each call builds the scene again, so a loop over cases starts every row from the same
        // state, and pointers into the former scene must not be used after it.
        Scene& s = Build(2);
        // The first skater of each side stands at x = -8 and the second at x = 8. The goalies stay
        // where Build leaves them.
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 2; ++i)
                Put(*s.skaters[side][i], -8.0f + 16.0f * static_cast<float>(i), side == 0 ? -18.0f : 18.0f,
                    side == 0 ? kUp : kDown);
        return s;
    }
    // A player standing at (x, y) facing `facing`, moving at (vx, vy).
    static void Put(tPlayer& p, float x, float y, unsigned short facing = kUp, float vx = 0.0f, float vy = 0.0f)
    {
        // Facing and velocity are given separately, so a player can slide sideways or backwards.
        // The velocity is always written, with zero as the default, so putting a moving player
        // down again also stops him.
        Scene::Place(p, x, y, facing, ANM_STAND);
        p.SetVelocity(bVector3(vx, vy, 0.0f));
    }
    // The position table answers afresh once the match step moves on a cycle.
    static void Settle() { ++tPositionTable::VectorCacheCycle; }
    // Calls of the steering in physics frames far from any earlier call, so
    // that the smoothing starts from the new vector.
    void FreshFrame(int frames = 100) { tPhysicsEngine::nFrameNumber += frames; }

    // Read while the fixture object is built, which gtest does for each test before SetUp, so it
    // holds the value from before the case touched it.
    int savedFrame = tPhysicsEngine::nFrameNumber;
};

TEST_F(SteeringTest, BeyondFourMetresTheAimIsLedByAQuarterSecondOfVelocity)
{
    struct Case {
        float distance;
        bool led;
    };
    // The limit itself still counts as near: at exactly 4.0 m the aim is direct, and the lead
    // starts above it.
    const Case cases[] = {{3.9f, false}, {4.0f, false}, {4.1f, true}, {12.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Scene& s = Parked();
        tPlayer& p = *s.skaters[0][0];
        // A quarter second at 4 m/s is 1 m, so the led aim starts from (1, 0). The sideways slide
        // makes the lead turn the aim; moving straight at the spot would hide it.
        Put(p, 0.0f, 0.0f, kUp, 4.0f, 0.0f);  // sliding sideways at 4 m/s, facing the spot
        p.SetDesiredDirectionToSpot(bVector2(0.0f, c.distance));
        const unsigned short direct = kUp;
        const unsigned short led = Units(0.0 - 1.0, c.distance);  // from (1, 0), a quarter second on
        EXPECT_LE(Apart(p.m_aDesiredDirection, c.led ? led : direct), 2);
        // Guards the case itself: the two candidate aims must be far enough apart to tell which
        // was taken. The closest pair is at 12 m, where 1 m of lead still turns the aim by 4.8
        // degrees, about 870 units.
        EXPECT_GT(Apart(led, direct), 500);
    }
}

// Braking needs all the conditions at once: moving fast enough, a spot nearer than 3 m, a small
// squared distance for his speed, a turn of over about 45 degrees and a body not yet facing the
// spot. Each row without braking fails one of them and meets the others.
TEST_F(SteeringTest, ASharpTurnCloseByBrakesHimToEightyFivePerCent)
{
    struct Case {
        const char* what;
        float spotX, spotY;
        // The body angle is separate from the travel, which is along +x in every row. With the
        // body already at kUp the same spot and speed as in the first row no longer brake him.
        unsigned short body;
        float speed;
        bool brakes;
    };
    // He travels along +x; s is the squared distance to the spot.
    const Case cases[] = {
        {"1 m to his left at 2 m/s: s / v = 0.5", 0.0f, 1.0f, 0x0000, 2.0f, true},
        {"at 1.1 m/s he counts as standing", 0.0f, 1.0f, 0x0000, 1.1f, false},
        {"a turn of 44 degrees is not sharp", 0.6f, 0.58f, 0x0000, 2.0f, false},
        {"a turn of 46 degrees is", 0.6f, 0.62f, 0x0000, 2.0f, true},
        {"s / v = 1.0 is too far for the speed", 0.0f, 2.0f, 0x0000, 4.0f, false},
        {"s / v just under 0.95", 0.0f, 1.9f, 0x0000, 3.9f, true},
        {"his body already faces the spot", 0.0f, 1.0f, kUp, 2.0f, false},
        {"behind him at 2.9 m, going fast", -2.9f, 0.0f, 0x0000, 9.0f, true},
        {"3 m away is not close by", -3.0f, 0.0f, 0x0000, 10.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Parked();
        tPlayer& p = *s.skaters[0][0];
        Put(p, 0.0f, 0.0f, c.body, c.speed, 0.0f);
        p.SetDesiredDirectionToSpot(bVector2(c.spotX, c.spotY));
        // The aim is the straight bearing whether he brakes or not; in this test no row is both
        // moving and farther than 4 m, so no lead comes in.
        EXPECT_LE(Apart(p.m_aDesiredDirection, Units(c.spotX, c.spotY)), 2);
        // The brake acts on the speed at once within the call: 2.0 m/s becomes 1.7.
        EXPECT_NEAR(p.Current().fSpeed, c.brakes ? 0.85f * c.speed : c.speed, 1e-4f);
        // Braking takes speed off but leaves the direction of travel alone; the turn itself is
        // left to the movement step.
        EXPECT_EQ(p.m_aActualDirection, 0x0000);
    }
}

// Each row puts one body near his path and says whether the aim bends. The expected bend is worked
// out from the position table's own numbers after the call, so the test checks the formula as well
// as the choice of whom to avoid.
TEST_F(SteeringTest, PeopleClosingWithinTwoMetresPushTheAimAsideUnlessHeIsGoingForThem)
{
    enum Who { OPPONENT, MATE, THEIR_GOALIE };
    struct Case {
        const char* what;
        Who who;
        float ox, oy, ovx, ovy;  // the body in the way
        int desire;
        bool targetIt;   // the desire's target is that body
        bool itCarries;  // that body carries the puck
        // Values under 5 put the puck at x = 0, on his line; any other value puts it aside at x =
        // 9.
        float puckY;     // a loose puck on his line, or out of the way at 10
        bool pushed;
        // The last three fields have defaults so that most rows can end at `pushed`. A row that
        // needs a later one has to spell out those before it.
        float destY = 0.0f;
        bool human = false;     // the body in the way plays on a pad
        bool noTarget = false;  // his desire names nobody
    };
    // He stands at (0, -10) going up the ice at 6 m/s towards (0, 0).
    const Case cases[] = {
        {"an opponent standing 2 m ahead", OPPONENT, 0.0f, -8.0f, 0.0f, 0.0f, D_NONE, false, false, 10.0f, true},
        {"an opponent crossing in front, however fast", OPPONENT, 0.0f, -8.0f, 8.0f, 0.0f, D_NONE, false, false,
         10.0f, true},
        {"an opponent skating away faster", OPPONENT, 0.0f, -8.0f, 0.0f, 8.0f, D_NONE, false, false, 10.0f, false},
        {"an opponent 3 m ahead, not yet within reach", OPPONENT, 0.0f, -7.0f, 0.0f, 0.0f, D_NONE, false, false,
         10.0f, false},
        {"an opponent standing at the destination", OPPONENT, 0.0f, -8.0f, 0.0f, 0.0f, D_NONE, false, false, 10.0f,
         false, -7.0f},
        {"their goalie out in the way is no skater to go round", THEIR_GOALIE, 0.0f, -8.0f, 0.0f, 0.0f, D_NONE,
         false, false, 10.0f, false},
        {"a slower teammate ahead", MATE, 0.0f, -8.0f, 0.0f, 0.0f, D_NONE, false, false, 10.0f, true},
        {"a faster teammate crossing", MATE, 0.0f, -8.0f, 8.0f, 0.0f, D_NONE, false, false, 10.0f, false},
        {"a faster human teammate crossing", MATE, 0.0f, -8.0f, 8.0f, 0.0f, D_NONE, false, false, 10.0f, true, 0.0f,
         true},
        {"going for the puck: its carrier", OPPONENT, 0.0f, -8.0f, 0.0f, 0.0f, D_GET_PUCK, false, true, 0.0f,
         false},
        {"going for the puck lying nearer than the man", OPPONENT, 0.0f, -8.0f, 0.0f, 0.0f, D_GET_PUCK, false,
         false, -9.0f, false},
        {"going for the puck lying beyond the man", OPPONENT, 0.0f, -8.0f, 0.0f, 0.0f, D_GET_PUCK, false, false,
         -5.0f, true},
        {"attacking that very man", OPPONENT, 0.0f, -8.0f, 0.0f, 0.0f, D_ATTACK_PLAYER, true, false, 10.0f, false},
        {"attacking another man beyond him", OPPONENT, 0.0f, -8.0f, 0.0f, 0.0f, D_ATTACK_PLAYER, false, false,
         10.0f, true},
        {"after the puck and a man beyond: the carrier is still gone round", OPPONENT, 0.0f, -8.0f, 0.0f, 0.0f,
         D_ATTACK_PLAYER | D_GET_PUCK, false, true, 0.0f, true},
        {"after the puck, nobody to attack: the carrier is not", OPPONENT, 0.0f, -8.0f, 0.0f, 0.0f,
         D_ATTACK_PLAYER | D_GET_PUCK, false, true, 0.0f, false, 0.0f, false, true},
        {"guarding that very man", OPPONENT, 0.0f, -8.0f, 0.0f, 0.0f, D_GUARD, true, false, 10.0f, false},
        {"a teammate he guards is still in the way", MATE, 0.0f, -8.0f, 0.0f, 0.0f, D_GUARD, true, false, 10.0f,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Parked();
        tPlayer& me = *s.skaters[0][0];
        // The casts give both branches of the conditional one common type; skaters and goalies
        // only share the tPlayer base.
        tPlayer& other = c.who == OPPONENT ? static_cast<tPlayer&>(*s.skaters[1][0])
                         : c.who == MATE   ? static_cast<tPlayer&>(*s.skaters[0][1])
                                           : static_cast<tPlayer&>(*s.goalies[1]);
        // The man the desire names when it is not the body in the way. He stands beyond the
        // destination and off the line, so he causes no push of his own.
        tPlayer& farOpponent = *s.skaters[1][1];
        Put(me, 0.0f, -10.0f, kUp, 0.0f, 6.0f);
        Put(other, c.ox, c.oy, kDown, c.ovx, c.ovy);
        Put(farOpponent, 6.0f, 8.0f, kDown);
        s.puck->Teleport(bVector3(c.puckY < 5.0f ? 0.0f : 9.0f, c.puckY, 0.0f));
        if (c.itCarries) {
            // The puck is brought to the carrier's feet before he picks it up. A refused pickup
            // would turn the row into a loose puck case, so it stops the test.
            s.puck->Teleport(bVector3(c.ox, c.oy, 0.0f));
            ASSERT_TRUE(other.PickupPuck(s.puck, false));
        }
        me.m_eCurrentDesire = c.desire;
        // noTarget wins over targetIt. Without either, the desire points at the far man, so the
        // body ahead is only an obstacle.
        tPlayer* target = c.noTarget ? nullptr : c.targetIt ? &other : &farOpponent;
        // Each pointer is written only when its desire bit is set. A row may combine bits, such as
        // attacking and going for the puck, so these are bit tests and not comparisons.
        if (c.desire & D_ATTACK_PLAYER)
            me.m_pAttackTarget = target;
        if (c.desire & D_GUARD)
            me.m_pGuardTarget = target;
        me.m_fDesiredSpeed = 6.0f;
        tController pad(0);
        other.m_pController = c.human ? &pad : nullptr;
        // Without this the table could answer with bearings and distances from before the players
        // were moved.
        Settle();
        FreshFrame();
        me.SetToDestWithZigCheck(bVector2(0.0f, c.destY));
        // The pad is a local of this loop pass, so the player must let go of its address before
        // the pass ends.
        other.m_pController = nullptr;

        // The push is 6 x (2 - r') along the bearing from him, turned by 0x4B0.
        const bPolar toMe = *pVtab->GetEntry(other.m_VThandle, me.m_VThandle);
        // With r = 2 and a closing speed of 6, r' is 2 - 0.9 = 1.1 and the push 5.4. At 3 m it is
        // 3 - 0.9 = 2.1, beyond reach; a man leaving at 8 m/s closes at -2, which gives 2.3 and no
        // push either.
        const float closing = pVtab->GetClosingSpeedEntry(other.m_VThandle, me.m_VThandle);
        const double soon = toMe.r - 0.15 * closing;
        const double push = 6.0 * (2.0 - soon);
        const double a = Radians(static_cast<unsigned short>(toMe.a + 0x4B0));
        // The push is added to the wish of 6 m/s up the ice. For the man standing 2 m ahead the
        // sum is about (0.62, 0.64), so the aim turns from 90 to about 46 degrees.
        const unsigned short pushedAim = Units(push * std::cos(a), 6.0 + push * std::sin(a));
        EXPECT_LE(Apart(me.m_aDesiredDirection, c.pushed ? pushedAim : kUp), 3)
            << "aim " << me.m_aDesiredDirection << " pushed " << pushedAim;
        if (c.pushed) {
            // Checks that the expected bend is over 8 degrees, or a pushed row could pass with no
            // push at all.
            EXPECT_GT(Apart(pushedAim, kUp), 1500);
        }
    }
}

// The steering vector is averaged over a queue of recent calls, the newest weighing most. Whether
// a call blends or starts over depends only on how many physics frames have gone by since the last
// one.
TEST_F(SteeringTest, ConsecutiveFramesBlendAndAGapOfTwoFramesStartsAfresh)
{
    Scene& s = Parked();
    tPlayer& p = *s.skaters[0][0];
    Put(p, 0.0f, 0.0f, kUp);
    p.m_fDesiredSpeed = 5.0f;
    // Weight of the newest entry against the nine before it.
    double older = 0.0, w = 0.7;
    // The newest entry weighs 1 and each older one 0.7 times the one after it, so the nine older
    // ones add up to about 2.24.
    for (int i = 1; i < 10; ++i, w *= 0.7)
        older += w;
    // One step along +x against 2.24 along +y gives about 66 degrees: after one frame the aim has
    // swung only 24 degrees of the 90 he asked for.
    const unsigned short blended = Units(1.0, older);  // one frame of +x after nine of +y

    struct Step {
        int framesOn;  // physics frames since the call before
        float destX, destY;
        unsigned short expected;
    };
    // The order matters, because each row blends with the queue that the rows before it left. The
    // last row relies on the row before having refilled the whole queue with +x, which is why its
    // expected aim is the mirrored one, about 24 degrees.
    const Step steps[] = {
        {100, 0.0f, 3.0f, kUp},   // a fresh start is unsmoothed
        {1, 0.0f, 3.0f, kUp},
        {1, 3.0f, 0.0f, blended},  // the next frame blends
        {2, 3.0f, 0.0f, 0x0000},   // a frame missed: refilled, unsmoothed
        {0, 0.0f, 3.0f, Units(older, 1.0)},  // the same frame blends too
    };
    for (const Step& st : steps) {
        tPhysicsEngine::nFrameNumber += st.framesOn;
        // The cache cycle and the frame number are separate counters: this one renews the table,
        // while only the frame number decides about blending. A row with no frames gone by still
        // needs it.
        Settle();
        p.SetToDestWithZigCheck(bVector2(st.destX, st.destY));
        EXPECT_LE(Apart(p.m_aDesiredDirection, st.expected), 3) << st.framesOn << " frames on";
        // The stamp is written on every call, blended or not, and the next gap is counted from it.
        EXPECT_EQ(p.m_nDirectionBlendQueueTimeStamp, static_cast<uint32_t>(tPhysicsEngine::nFrameNumber));
    }
}

TEST_F(SteeringTest, WantingToStandHeStillAimsAndIsStillPushed)
{
    // With no desired speed the steering vector keeps a millimetre's length
    // along the aim, so the aim survives and any push outweighs it.
    Scene& s = Parked();
    tPlayer& p = *s.skaters[0][0];
    tPlayer& opponent = *s.skaters[1][0];
    // Values just on either side of zero, the negative one included, must act like zero. A
    // negative speed taken as it is would turn the aim round.
    for (float desired : {0.0f, 0.0009f, -0.0009f}) {
        SCOPED_TRACE(desired);
        Put(p, 0.0f, 0.0f, kUp);
        Put(opponent, 8.0f, 8.0f, kDown);
        p.m_fDesiredSpeed = desired;
        Settle();
        FreshFrame();
        p.SetToDestWithZigCheck(bVector2(-3.0f, 0.0f));
        EXPECT_LE(Apart(p.m_aDesiredDirection, 0x8000), 2);
        // Entry 0 is the newest. Its length is the millimetre that carries the aim; a vector of no
        // length would have no direction to blend.
        EXPECT_NEAR(std::hypot(p.m_v2DirectionBlendQueue[0].x, p.m_v2DirectionBlendQueue[0].y), 0.001f, 1e-6f);

        // An opponent rushing at him from behind, 1.5 m off.
        Put(opponent, 0.0f, -1.5f, kUp, 0.0f, 5.0f);
        Settle();
        FreshFrame();
        p.SetToDestWithZigCheck(bVector2(-3.0f, 0.0f));
        // He is 1.5 m off and closing at 5 m/s, so r' is 0.75 and the push 7.5, thousands of times
        // the millimetre. The aim is then the bearing from the opponent plus 0x4B0, and the
        // millimetre tilts it by little more than one unit.
        EXPECT_LE(Apart(p.m_aDesiredDirection, static_cast<unsigned short>(kUp + 0x4B0)), 8);
    }
}

TEST_F(SteeringTest, APlayersFirstSteeringBlendsWithAnEmptyQueue)
{
    // A new player has never steered: in the match's first physics frames
    // his stamp reads as recent, and the queue he blends with is empty.
    Scene& s = Parked();
    tPlayer& p = *s.skaters[0][1];
    Put(p, 0.0f, 0.0f, kUp);
    p.m_fDesiredSpeed = 5.0f;
    // Frame 1 is set by hand, as FreshFrame would move far enough on to refill the queue and hide
    // the case.
    tPhysicsEngine::nFrameNumber = 1;
    p.SetToDestWithZigCheck(bVector2(-3.0f, 0.0f));
    // Zero vectors add nothing to the weighted sum, so the blend shortens the vector but does not
    // turn it.
    EXPECT_LE(Apart(p.m_aDesiredDirection, 0x8000), 1);
    // The older entries must still be exactly zero, which shows that the call blended and did not
    // refill the queue with the new vector.
    for (int i = 1; i < tPlayer::DIRECTION_BLEND_QUEUE; ++i) {
        EXPECT_EQ(p.m_v2DirectionBlendQueue[i].x, 0.0f);
        EXPECT_EQ(p.m_v2DirectionBlendQueue[i].y, 0.0f);
    }
}

TEST_F(SteeringTest, ASkaterSentPastAnOpponentGoesRoundHim)
{
    // Through the real frames: he steers once a frame towards a spot beyond
    // an opponent standing in his path, and skates by the skating step.
    struct Run {
        float minGap;
        float endY;
        float passX;  // how far to the side he is as he passes the man
        int contacts;
    };
    // Runs the whole scene with a given avoidance weight, so that the run with weight 0 serves as
    // the measure for the other. The weight is a global: it is saved first and put back before the
    // lambda returns.
    auto skatePast = [&](float weight) {
        const float saved = gfAvoidanceDistanceWeightHard;
        gfAvoidanceDistanceWeightHard = weight;
        Scene& s = Parked();
        tPlayer& me = *s.skaters[0][0];
        tPlayer& opponent = *s.skaters[1][0];
        Put(opponent, 0.0f, 0.0f, kDown);
        Put(me, 0.0f, -12.0f, kUp);
        Scene::SkateOff(me, 6.0f, kUp);
        Run run{100.0f, 0.0f, 0.0f, 0};
        bool passed = false;
        // 300 frames are five seconds at 60 a second. The straight 24 m take four seconds at 6
        // m/s, which leaves one for going round.
        for (int frame = 0; frame < 300; ++frame) {
            // He moves every frame, so the table must be renewed every frame too, or he would
            // steer by where the opponent was at the start.
            Settle();
            me.m_fDesiredSpeed = 6.0f;
            me.SetToDestWithZigCheck(bVector2(0.0f, 12.0f));
            s.Frame();
            const bVector4& a = me.Current().a.v4Position;
            const bVector4& b = opponent.Current().a.v4Position;
            // The smallest distance between the two positions over the whole run, not only at the
            // moment of passing.
            run.minGap = std::min(run.minGap, std::hypot(a.x - b.x, a.y - b.y));
            // Only the first frame in which he is level with the man counts; the flag keeps later
            // frames from overwriting the offset.
            if (!passed && a.y >= b.y) {
                passed = true;
                run.passX = a.x - b.x;
            }
        }
        run.contacts = Heard(ET_PERSONHITPERSON);
        run.endY = me.Current().a.v4Position.y;
        gfAvoidanceDistanceWeightHard = saved;
        return run;
    };
    // Weight 0 makes the push vanish. The contacts of this run prove that the man really stands in
    // the way, without which the run with avoidance would prove nothing.
    const Run blind = skatePast(0.0f);
    const Run steered = skatePast(6.0f);
    ASSERT_GT(blind.contacts, 0) << "without avoidance he runs into the man";
    EXPECT_EQ(steered.contacts, 0);
    EXPECT_GT(steered.minGap, blind.minGap + 0.15f);
    // Head on, the push's turn takes him by on the man's left, at +x.
    EXPECT_GT(steered.passX, 1.0f);
    EXPECT_GT(steered.endY, 8.0f) << "and still gets where he was going";
    // The same scene steers the same way to the bit.
    const Run again = skatePast(6.0f);
    // Exact comparison is meant: any state that leaked from one run into the next, such as an old
    // blend queue, would show as a difference here.
    EXPECT_EQ(again.endY, steered.endY);
    EXPECT_EQ(again.passX, steered.passX);
    EXPECT_EQ(again.minGap, steered.minGap);
}

// The two tangents from (x, y) to the circle of radius r about (0, cy).
std::pair<unsigned short, unsigned short> Tangents(double x, double y, double cy, double r)
{
    const double vx = -x, vy = cy - y;
    // The point must lie outside the circle, since asin of more than 1 is not a number. From (-3,
    // 22) to the circle about (0, 23.831) with radius 1.5 the distance is 3.51, half the opening
    // 25.3 degrees and the centre at 31.4.
    const double half = std::asin(r / std::hypot(vx, vy));
    const double toCentre = std::atan2(vy, vx);
    // Going through cosine and sine lets Units do the wrapping. For the point above the tangents
    // are at about 57 and 6 degrees.
    return {Units(std::cos(toCentre + half), std::sin(toCentre + half)),
            Units(std::cos(toCentre - half), std::sin(toCentre - half))};
}

struct NetCase {
    const char* what;
    float x, y;        // where he stands
    float dx, dy;      // where he is going
    unsigned short travelling;
    bool set;
};

TEST_F(SteeringTest, APathThroughTheCageCircleTakesTheTangentNearerHisTravel)
{
    // The first two rows differ only in his travel. Going up he is nearer the tangent at 57
    // degrees, going right nearer the one at 6, so the same path gives two answers.
    const NetCase cases[] = {
        {"across the front, travelling up", -3.0f, 22.0f, 3.0f, 23.5f, kUp, true},
        {"across the front, travelling right", -3.0f, 22.0f, 3.0f, 23.5f, 0x0000, true},
        {"behind the net to the front", 0.5f, 27.0f, 0.0f, 20.0f, kDown, true},
        {"round the other cage", 2.5f, -21.5f, -2.5f, -26.0f, 0xA000, true},
        {"passing wide of the circle", -3.0f, 21.0f, 3.0f, 21.0f, 0x0000, false},
        {"five metres and more from the net", 0.0f, 19.0f, 0.0f, 28.0f, kUp, false},
        {"stopping short of the circle", 0.0f, 20.0f, 0.0f, 21.5f, kUp, false},
    };
    for (const NetCase& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Parked();
        tPlayer& p = *s.skaters[0][0];
        Put(p, c.x, c.y, c.travelling);
        // He stands still here, so his direction of travel is written by hand; the choice of
        // tangent is made from it.
        p.m_aActualDirection = c.travelling;
        // A value that no row expects, so that a call which returns false can be seen to leave the
        // aim alone.
        p.m_aDesiredDirection = 0x1234;
        Settle();
        ASSERT_EQ(p.AvoidNetToDest(bVector2(c.dx, c.dy)), c.set);
        if (!c.set) {
            EXPECT_EQ(p.m_aDesiredDirection, 0x1234);
            continue;
        }
        // The skater's circle has its centre 23.831 m from the middle of the rink, on the same
        // side as he stands, and a radius of 1.5 m.
        const auto [t1, t2] = Tangents(c.x, c.y, c.y < 0.0f ? -23.831 : 23.831, 1.5);
        const unsigned short nearer = Apart(t1, c.travelling) < Apart(t2, c.travelling) ? t1 : t2;
        // 40 units are about a fifth of a degree, far less than the gap between the two tangents
        // in these rows.
        EXPECT_LE(Apart(p.m_aDesiredDirection, nearer), 40) << t1 << " or " << t2;
    }
}

TEST_F(SteeringTest, TheCageComesFirst)
{
    // A sharp turn close by that would brake him, but the spot lies across
    // the cage's circle: he takes the tangent and keeps his speed.
    Scene& s = Parked();
    tPlayer& p = *s.skaters[0][0];
    // The spot is 2.91 m off and the squared distance 8.48, over 9 m/s gives 0.94, and the turn is
    // over 100 degrees: in open ice all the conditions for braking are met.
    Put(p, -1.6f, 22.2f, kDown, 0.0f, -9.0f);
    Settle();
    p.SetDesiredDirectionToSpot(bVector2(1.2f, 23.0f));
    const auto [t1, t2] = Tangents(-1.6, 22.2, 23.831, 1.5);
    EXPECT_LE(std::min(Apart(p.m_aDesiredDirection, t1), Apart(p.m_aDesiredDirection, t2)), 40);
    // The aim must also differ clearly from the straight bearing, so that the tangent and not the
    // plain aim is what was found.
    EXPECT_GT(Apart(p.m_aDesiredDirection, Units(2.8, 0.8)), 500);
    EXPECT_FLOAT_EQ(p.Current().fSpeed, 9.0f);

    // The same turn in open ice brakes him.
    Put(p, -1.6f, 2.2f, kDown, 0.0f, -9.0f);
    Settle();
    p.SetDesiredDirectionToSpot(bVector2(1.2f, 3.0f));
    EXPECT_NEAR(p.Current().fSpeed, 0.85f * 9.0f, 1e-4f);
}

TEST_F(SteeringTest, TheCageCircleAndWhoseItIs)
{
    // A path across the front at y = 22.6 meets the skaters' circle (down to
    // 22.331) but not the tighter one of goalies and their attackers (down to
    // 22.981).
    struct Case {
        const char* what;
        bool goalie;
        int desire;
        bool targetGoalie;
        bool set;
    };
    // The smaller circle belongs to goalies and to a skater whose desire is attacking the goalie
    // alone. As soon as the puck is in his desire too, he gets the wide circle again.
    const Case cases[] = {
        {"a skater", false, D_NONE, false, true},
        {"a skater attacking the goalie", false, D_ATTACK_PLAYER, true, false},
        {"a skater attacking a skater", false, D_ATTACK_PLAYER, false, true},
        {"attacking the goalie while after the puck too", false, D_ATTACK_PLAYER | D_GET_PUCK, true, true},
        {"a goalie", true, D_NONE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Parked();
        tPlayer& p = c.goalie ? static_cast<tPlayer&>(*s.goalies[1]) : static_cast<tPlayer&>(*s.skaters[0][0]);
        Put(p, -3.0f, 22.6f, 0x0000);
        p.m_eCurrentDesire = c.desire;
        // The target is set in every row, even where the desire does not ask for an attack, so the
        // row with D_NONE also shows that a target by itself changes nothing.
        p.m_pAttackTarget = c.targetGoalie ? static_cast<tPlayer*>(s.goalies[1]) : s.skaters[1][1];
        Settle();
        EXPECT_EQ(p.AvoidNetToDest(bVector2(3.0f, 22.6f)), c.set);
    }
}

TEST_F(SteeringTest, AGoalieBeforeHisGoalLineNeverGetsANetDirection)
{
    struct Case {
        const char* what;
        float y, destY;
        bool set;
    };
    // His own cage at +y (the away side attacks -y); he goes round it.
    const Case cases[] = {
        {"both short of 23.431", 23.0f, 23.4f, false},
        {"going behind the line", 23.0f, 25.0f, true},
        {"coming out from behind", 25.6f, 23.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Parked();
        tPlayer& g = *s.goalies[1];
        Put(g, -1.6f, c.y, kDown);
        Settle();
        EXPECT_EQ(g.AvoidNetToDest(bVector2(1.6f, c.destY)), c.set);
    }
}

TEST_F(SteeringTest, AGoalieNotAfterThePuckTakesTheTangentTowardsHisAttack)
{
    // Behind his own cage, drifting up the ice away from the play, going
    // round to its front.
    const std::pair<unsigned short, unsigned short> t = Tangents(-0.3, 27.0, 24.331, 1.35);
    // Here the tangents are about 60 degrees apart, more than the 45 of 0x2000, so choosing the
    // wrong one cannot pass within the tolerance.
    ASSERT_GT(Apart(t.first, t.second), 0x2000);
    for (bool wantsPuck : {false, true}) {
        SCOPED_TRACE(wantsPuck ? "after the puck" : "not after the puck");
        Scene& s = Parked();
        tPlayer& g = *s.goalies[1];  // attacks -y
        Put(g, -0.3f, 27.0f, kUp);
        g.m_aActualDirection = kUp;
        g.m_eCurrentDesire = wantsPuck ? D_GET_PUCK : D_NONE;
        Settle();
        ASSERT_TRUE(g.AvoidNetToDest(bVector2(0.3f, 21.0f)));
        // The tangents point at about -53 and -114 degrees. Seen from kDown the second is nearer,
        // seen from his travel, kUp, the first, so the two passes must give different answers.
        const unsigned short reference = wantsPuck ? kUp : kDown;
        const unsigned short nearer = Apart(t.first, reference) < Apart(t.second, reference) ? t.first : t.second;
        EXPECT_LE(Apart(g.m_aDesiredDirection, nearer), 40);
    }
}

TEST_F(SteeringTest, InsideTheCageCircleHeHeadsStraightAwayFromItsCentre)
{
    struct Case {
        float x, y;
        unsigned short expected;
    };
    // Inside the circle there are no tangents, so the expected aim is his place minus the centre:
    // (0.5, 23.0) gives (0.5, -0.831). At the very centre that difference is zero and has no
    // direction, so a fixed one is taken for each end.
    const Case cases[] = {
        {0.5f, 23.0f, Units(0.5, 23.0 - 23.831)},
        {-1.0f, 24.5f, Units(-1.0, 24.5 - 23.831)},
        {0.0f, 23.831f, kDown},  // the very centre: out towards centre ice
        {0.0f, -23.831f, kUp},
        {0.3f, -24.9f, Units(0.3, -24.9 + 23.831)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Scene& s = Parked();
        tPlayer& p = *s.skaters[0][0];
        Put(p, c.x, c.y, kUp);
        // A real speed gives the steering vector its length, so the test does not rest on the
        // millimetre used for standing.
        p.m_fDesiredSpeed = 4.0f;
        Settle();
        FreshFrame();
        // Through the far side of the cage.
        p.SetToDestWithZigCheck(bVector2(-c.x, c.y > 0.0f ? 2.0f * 23.831f - c.y : -2.0f * 23.831f - c.y));
        EXPECT_LE(Apart(p.m_aDesiredDirection, c.expected), 3);
        // The whole queue is checked and not just the aim, because one entry that is not a number
        // would spoil every blend until it had left the queue.
        for (const bVector2& v : p.m_v2DirectionBlendQueue)
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    }
}

TEST_F(SteeringTest, FromBehindTheCageHeSkatesRoundItToTheFront)
{
    // Through the real frames, steering once a frame to a spot straight
    // through the cage; a player on either side of the net and both ends.
    struct Case {
        float x, y, destY;
    };
    const Case cases[] = {{0.4f, 27.5f, 19.0f}, {-0.4f, 27.5f, 19.0f}, {0.3f, -27.5f, -19.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Scene& s = Parked();
        tPlayer& p = *s.skaters[0][0];
        const unsigned short towards = c.destY < c.y ? kDown : kUp;
        Put(p, c.x, c.y, towards);
        Scene::SkateOff(p, 5.0f, towards);
        // The centre of the skater's circle at this end; the distance kept during the run is
        // measured from it.
        const float cy = c.y > 0.0f ? 23.831f : -23.831f;
        float nearest = 100.0f;
        // Stays -1 if he never gets there, which the check after the loop catches. Without that
        // check, -1 would pass as an early arrival.
        int arrived = -1;
        for (int frame = 0; frame < 240; ++frame) {
            Settle();
            p.m_fDesiredSpeed = 5.0f;
            p.SetToDestWithZigCheck(bVector2(0.0f, c.destY));
            s.Frame();
            const bVector4& at = p.Current().a.v4Position;
            ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y)) << "frame " << frame;
            nearest = std::min(nearest, std::hypot(at.x, at.y - cy));
            // Arrival is judged by y alone, within 1 m, and only the first such frame is kept.
            if (arrived < 0 && std::fabs(at.y - c.destY) < 1.0f)
                arrived = frame;
        }
        // Blind, he would bump along the cage and get there half a second later.
        EXPECT_GT(nearest, 1.55f) << "he kept out of the circle round the cage";
        EXPECT_GE(arrived, 0);
        // Straight through, the 7.5 m to that mark would take 90 frames at 5 m/s, so the limit
        // leaves 35 for the way round.
        EXPECT_LT(arrived, 125);
    }
}

TEST_F(SteeringTest, NoNonNumberAnywhereNearTheCages)
{
    // Every spot on a grid round both cages, inside the circles too, steered
    // through the cage to the far side, for a skater and for a goalie (his
    // tighter, deeper circle): the steering stays a number, and a direction
    // from outside the circle just grazes it.
    struct Who {
        bool goalie;
        float centreY, radius;
    };
    // Skater and goalie bring their own centre and radius, the same pairs as in the cases above.
    // The home goalie is steered round both cages.
    for (const Who& who : {Who{false, 23.831f, 1.5f}, Who{true, 24.331f, 1.35f}}) {
        SCOPED_TRACE(who.goalie ? "a goalie" : "a skater");
        Scene& s = Parked();
        tPlayer& p = who.goalie ? static_cast<tPlayer&>(*s.goalies[0]) : static_cast<tPlayer&>(*s.skaters[0][0]);
        p.m_fDesiredSpeed = 5.0f;
        // With the puck in his desire the goalie chooses his tangent by his travel, as a skater
        // does, and not by the side he attacks.
        p.m_eCurrentDesire = D_GET_PUCK;
        int tangents = 0, inside = 0;
        for (int end : {1, -1}) {
            const float cy = who.centreY * static_cast<float>(end);
            // Steps of 0.25 are exact in floating point, so the grid reaches its last row and the
            // centre itself is one of the spots. It has 25 by 29 spots at each end.
            for (float x = -3.0f; x <= 3.0f; x += 0.25f) {
                for (float y = -3.5f; y <= 3.5f; y += 0.25f) {
                    Put(p, x, cy + y, kUp, 0.0f, 0.0f);
                    // On the right he travels at 0x4000 and elsewhere at 0x1000, so that the
                    // choice between the tangents is not made from the same direction everywhere.
                    p.m_aActualDirection = static_cast<unsigned short>(0x3000 * (x > 0.0f) + 0x1000);
                    Settle();
                    FreshFrame();
                    // Seen from the centre the destination is his own place turned round and
                    // stretched by 1.5, so the straight path runs through the middle of the cage.
                    // At the centre itself it is the spot he stands on.
                    const bVector2 dest(-1.5f * x, cy - 1.5f * y);
                    // Spots where no net direction is given are passed over; the counts at the end
                    // make sure that enough of them were checked.
                    if (!p.AvoidNetToDest(dest))
                        continue;
                    const double ax = std::cos(Radians(p.m_aDesiredDirection));
                    const double ay = std::sin(Radians(p.m_aDesiredDirection));
                    // The vector from him to the centre. Its products with the unit vector of his
                    // aim tell where the centre lies as seen along that aim.
                    const double wx = -x, wy = -y;
                    const double d = std::hypot(wx, wy);
                    if (d <= who.radius) {
                        ++inside;
                        // Straight away: the centre is behind him.
                        EXPECT_LE(ax * wx + ay * wy, 1e-3) << x << ", " << y;
                    } else {
                        ++tangents;
                        const double along = ax * wx + ay * wy;
                        // How far his line passes from the centre. For a tangent that is just the
                        // radius, so this check needs neither Tangents nor a guess at which side
                        // he took.
                        const double across = std::fabs(ax * wy - ay * wx);
                        EXPECT_GT(along, 0.0) << x << ", " << y;
                        EXPECT_NEAR(across, who.radius, 0.02) << x << ", " << y;
                    }
                    // The full steering is run from the same spot as well, because it blends the
                    // direction into the queue, where a bad number would last.
                    p.SetToDestWithZigCheck(dest);
                    for (const bVector2& v : p.m_v2DirectionBlendQueue)
                        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << x << ", " << y;
                }
            }
        }
        EXPECT_GT(tangents, 100);
        EXPECT_GT(inside, 30);
    }
}

TEST_F(SteeringTest, EnsureOnsideMovesTheSpotToTheWaitingLineAndStopsHimThere)
{
    struct Case {
        const char* what;
        int side;
        float x, y;
        float spotY, speed;
    };
    // The waiting line is 3 m short of the blue line at 7.37, on the side he comes from. Within
    // 0.6 m of it he is told to stop, and at 0.8 m he still goes at top speed.
    const Case cases[] = {
        {"home, on the spot", 0, 1.0f, 4.0f, 4.37f, 0.0f},
        {"home, 0.6 m short", 0, 1.0f, 3.77f, 4.37f, 0.0f},
        {"home, 0.8 m short", 0, 1.0f, 3.57f, 4.37f, 7.0f},
        {"home, far off", 0, 1.0f, 12.0f, 4.37f, 7.0f},
        {"away, on the spot", 1, 1.0f, -4.3f, -4.37f, 0.0f},
        {"away, deep in their zone", 1, 1.0f, -15.0f, -4.37f, 7.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Parked();
        tPlayer& p = *s.skaters[c.side][0];
        Put(p, c.x, c.y);
        p.m_fMaxSpeed = 7.0f;
        // Starts at 3, which is neither of the two expected speeds, so a call that left it alone
        // would fail.
        p.m_fDesiredSpeed = 3.0f;
        bVector2 spot(1.0f, 20.0f);
        // The spot is passed by reference and rewritten: its x stays and its y moves to the
        // waiting line, from 20 to 4.37 for the home side.
        p.EnsureOnside(spot);
        EXPECT_FLOAT_EQ(spot.x, 1.0f);
        EXPECT_FLOAT_EQ(spot.y, c.spotY);
        EXPECT_FLOAT_EQ(p.m_fDesiredSpeed, c.speed);
    }
}

// Adds a game database with the offside rule on. The global pointer to it is swapped for the
// length of a test, so the settings can be changed without touching the real ones.
class OffsideTest : public SteeringTest {
protected:
    void SetUp() override
    {
        SteeringTest::SetUp();
        savedGame = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &game;
        game.GetGameSettings()->offsides = 1;
    }
    void TearDown() override
    {
        // Put back before the base class tears down, and before `game`, a member of this object,
        // is destroyed; otherwise the global would point at a dead object.
        cDBGame::mDBGameInstance = savedGame;
        SteeringTest::TearDown();
    }
    cDBGame game;
    cDBGame* savedGame = nullptr;
};

TEST_F(OffsideTest, AWishedPositionIsOffsideOnlyAheadOfThePuckOverTheBlueLine)
{
    enum Carry { NONE, HE, MATE };
    struct Case {
        const char* what;
        int side;
        float myY;
        // The puck's speed up or down the ice counts as well as its place: for a player far behind
        // it, a puck coming back makes the question his.
        float puckY, puckVy;
        Carry carry;
        bool mateOver;
        eDelayedOffsideFlag delayed;
        float posY;
        bool offside;
    };
    // The positions are for the home side (attacking +y) unless the side is 1.
    const Case cases[] = {
        {"level with the puck, wishing to be over the line", 0, 5.0f, 5.0f, 0.0f, NONE, false, eDOF_NONE, 8.0f,
         true},
        {"level with the puck, wishing to stay short", 0, 5.0f, 5.0f, 0.0f, NONE, false, eDOF_NONE, 7.0f, false},
        {"the puck already in the zone", 0, 5.0f, 8.0f, 0.0f, NONE, false, eDOF_NONE, 10.0f, false},
        {"0.4 m behind the puck", 0, 4.6f, 5.0f, 0.0f, NONE, false, eDOF_NONE, 8.0f, true},
        {"0.6 m behind the puck: not yet his question", 0, 4.4f, 5.0f, 0.0f, NONE, false, eDOF_NONE, 8.0f, false},
        {"far behind, but the puck comes back", 0, -5.0f, 5.0f, -1.0f, NONE, false, eDOF_NONE, 8.0f, true},
        {"carrying, nobody over the line", 0, 5.0f, 5.0f, 0.0f, HE, false, eDOF_NONE, 8.0f, false},
        {"carrying, a teammate over the line", 0, 5.0f, 5.0f, 0.0f, HE, true, eDOF_NONE, 8.0f, true},
        {"a teammate carries, he is level", 0, 5.0f, 5.0f, 0.0f, MATE, false, eDOF_NONE, 8.0f, true},
        {"delayed offside against his side", 0, -5.0f, 10.0f, 0.0f, NONE, false, eDOF_HOME, 8.0f, true},
        {"delayed offside against his side, short of the line", 0, -5.0f, 10.0f, 0.0f, NONE, false, eDOF_HOME,
         7.0f, false},
        {"delayed offside against the other side", 0, 5.0f, 10.0f, 0.0f, NONE, false, eDOF_AWAY, 8.0f, false},
        {"away side, level with the puck", 1, -5.0f, -5.0f, 0.0f, NONE, false, eDOF_NONE, -8.0f, true},
        {"away side, the puck in their zone", 1, -5.0f, -8.0f, 0.0f, NONE, false, eDOF_NONE, -8.0f, false},
        {"away side, delayed offside against them", 1, 5.0f, 0.0f, 0.0f, NONE, false, eDOF_AWAY, -7.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Parked();
        tNormalGame* match = static_cast<tNormalGame*>(pTheGame);
        // The delayed offside flag is written through this pointer, so the test stops here if the
        // scene made no match.
        ASSERT_NE(match, nullptr);
        match->m_eDelayedOffside = c.delayed;
        tPlayer& me = *s.skaters[c.side][0];
        tPlayer& mate = *s.skaters[c.side][1];
        Put(me, 0.0f, c.myY);
        Put(mate, 6.0f, c.puckY);
        // The flag is set by hand and does not follow from his place: in the row with a teammate
        // over the line he stands at y = 5, short of it, so the answer comes from the flag.
        mate.m_bOverBlueLine = c.mateOver;
        s.puck->Teleport(bVector3(c.carry == HE ? 0.0f : 6.0f, c.puckY, 0.0f));
        if (c.carry == HE) {
            ASSERT_TRUE(me.PickupPuck(s.puck, false));
        } else if (c.carry == MATE) {
            ASSERT_TRUE(mate.PickupPuck(s.puck, false));
        }
        // Set last, so that neither the teleport nor a pickup can overwrite it.
        s.puck->SetVelocityVector(bVector3(0.0f, c.puckVy, 0.0f));
        EXPECT_EQ(me.IsDesiredPositionOffside(bVector2(0.0f, c.posY)), c.offside);
        // Every row is asked again with the rule off and then without a match. Both must say no
        // whatever the row expected, and each switch is turned back before the next question.
        game.GetGameSettings()->offsides = 0;
        EXPECT_FALSE(me.IsDesiredPositionOffside(bVector2(0.0f, c.posY))) << "the rule off";
        game.GetGameSettings()->offsides = 1;
        pTheGame = nullptr;
        EXPECT_FALSE(me.IsDesiredPositionOffside(bVector2(0.0f, c.posY))) << "no match";
        pTheGame = match;
        match->m_eDelayedOffside = eDOF_NONE;
    }
}

TEST_F(SteeringTest, OverALineByAMetreOrWithBothSkatesPastItWithinTheMetre)
{
    Scene& s = Parked();
    tPlayer& p = *s.skaters[0][0];
    tPlayer& q = *s.skaters[1][0];  // attacks -y
    // Animate follows the placing because the skates are read from the joints, which have to be
    // posed at the new spot first.
    auto pose = [](tPlayer& who, float x, float y, unsigned short facing) {
        Put(who, x, y, facing);
        who.Animate();
    };
    struct Case {
        const char* what;
        tPlayer* who;
        float y;
        unsigned short facing;
    };
    // Around the line at 7.37 the metre runs from 6.37 to 8.37. The rows at 8.4 and 6.3 lie just
    // outside it, where the body alone decides.
    const Case cases[] = {
        {"a metre and more over", &p, 8.4f, kUp},
        {"half a metre over, facing along the ice", &p, 7.87f, kUp},
        {"on the line, facing across it", &p, 7.37f, 0x0000},
        {"half a metre short", &p, 6.87f, kUp},
        {"a metre and more short", &p, 6.3f, kUp},
        {"the other side, over its line", &q, -7.87f, kDown},
        {"the other side, short of it", &q, -6.87f, kDown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pose(*c.who, 0.0f, c.y, c.facing);
        // Turns y into distance along the side's own attack, so one formula serves both.
        // IsOverLine itself is given 7.37 for either side and does the same turning inside.
        const float d = c.who == &p ? 1.0f : -1.0f;
        const float left = d * c.who->GetJointCentre(eBJI_L_Foot).y;
        const float right = d * c.who->GetJointCentre(eBJI_R_Foot).y;
        const float at = d * c.y;
        // Beyond 8.37 he is over wherever his skates are; between 6.37 and 8.37 both skates must
        // be past the line; short of that he is not over.
        bool expected = at > 7.37f + 1.0f || (at > 7.37f - 1.0f && left > 7.37f && right > 7.37f);
        EXPECT_EQ(c.who->IsOverLine(7.37f), expected) << "skates at " << left << ", " << right;
    }
    // Across the line the skates straddle it: one over is not enough.
    pose(p, 0.0f, 7.37f, 0x0000);
    const float l = p.GetJointCentre(eBJI_L_Foot).y, r = p.GetJointCentre(eBJI_R_Foot).y;
    // Makes sure that exactly one skate is over; a pose with both on one side would not test the
    // rule.
    ASSERT_TRUE((l > 7.37f) != (r > 7.37f)) << l << ", " << r;
    EXPECT_FALSE(p.IsOverLine(7.37f));
    pose(p, 0.0f, 7.87f, kUp);
    ASSERT_GT(std::min(p.GetJointCentre(eBJI_L_Foot).y, p.GetJointCentre(eBJI_R_Foot).y), 7.37f);
    EXPECT_TRUE(p.IsOverLine(7.37f));
}

TEST_F(SteeringTest, BetweenPointsAndInFrontOfANet)
{
    Scene& s = Parked();
    tPlayer& p = *s.skaters[0][0];
    // He stands 2 m to the side of the segments below, which does not matter: what counts is where
    // he is along them, here x = 1.
    Put(p, 1.0f, 2.0f);
    EXPECT_TRUE(p.BetweenPoints(bVector2(-5.0f, 0.0f), bVector2(5.0f, 0.0f)));
    EXPECT_TRUE(p.BetweenPoints(bVector2(1.0f, 0.0f), bVector2(5.0f, 0.0f))) << "an end counts";
    EXPECT_FALSE(p.BetweenPoints(bVector2(2.0f, 0.0f), bVector2(5.0f, 0.0f)));
    EXPECT_FALSE(p.BetweenPoints(bVector2(-5.0f, 0.0f), bVector2(0.5f, 0.0f)));

    struct Case {
        float y;
        int which;
        bool inFront;
    };
    // A `which` of 1 means the net at +y, while -1 and 2 both mean the one at -y. The last row
    // asks for the right net but from over 14 m, beyond the 6 m given.
    const Case cases[] = {
        {20.0f, 1, true}, {20.0f, 0, false}, {20.0f, -1, false}, {-20.0f, -1, true}, {-20.0f, 2, true},
        {10.0f, 1, false},
    };
    for (const Case& c : cases) {
        Put(p, 0.0f, c.y);
        Settle();
        EXPECT_EQ(p.IsInFrontOfNet(c.which, 6.0f, 0x2000), c.inFront) << c.y << " net " << c.which;
    }
    tNet* saved = pPositiveNet;
    pPositiveNet = nullptr;
    Put(p, 0.0f, 20.0f);
    EXPECT_FALSE(p.IsInFrontOfNet(1, 6.0f, 0x2000)) << "no net";
    // The check before this is an EXPECT, which goes on after a failure, so the global net is put
    // back in any case.
    pPositiveNet = saved;
}

TEST_F(SteeringTest, WhileSkatingTheHeadFollowsThePlay)
{
    enum Carrier { LOOSE, HE, MATE, OPPONENT, NO_PUCK };
    struct Case {
        const char* what;
        Carrier carrier;
        float myY;
        bool goalieOn;
        bool tracks;
        int lookAt;  // 0 the puck, 1 the carrier's neck, 2 their goalie's neck
        unsigned short limit;
    };
    const Case cases[] = {
        {"a loose puck", LOOSE, 0.0f, true, true, 0, 0x58E3},
        {"a teammate carries", MATE, 0.0f, true, true, 1, 0x58E3},
        {"an opponent carries", OPPONENT, 0.0f, true, true, 1, 0x58E3},
        {"he carries it over the blue line", HE, 9.0f, true, true, 2, 0x58E3},
        {"he carries it over the line, their net empty", HE, 9.0f, false, false, 0, 0},
        {"no puck in the match", NO_PUCK, 0.0f, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = Parked();
        tPlayer& me = *s.skaters[0][0];
        tPlayer* carrier = c.carrier == MATE ? static_cast<tPlayer*>(s.skaters[0][1])
                           : c.carrier == OPPONENT ? static_cast<tPlayer*>(s.skaters[1][0])
                           : c.carrier == HE ? &me
                                             : nullptr;
        Put(me, 0.0f, c.myY);
        Put(*s.skaters[0][1], 5.0f, 3.0f);
        Put(*s.skaters[1][0], -5.0f, 3.0f, kDown);
        // Everybody is posed after being placed, since the necks looked at below are joints and
        // would otherwise not stand where the bodies do.
        for (int i = 0; i < s.NumPeople(); ++i)
            s.Person(i)->Animate();
        s.puck->Teleport(bVector3(2.0f, 1.0f, 0.0f));
        if (carrier != nullptr) {
            const bVector4& at = carrier->Current().a.v4Position;
            s.puck->Teleport(bVector3(at.x, at.y, 0.0f));
            ASSERT_TRUE(carrier->PickupPuck(s.puck, false));
        }
        // Lowering the count of players to that of skaters takes the goalie off the ice without
        // removing him from the scene.
        if (!c.goalieOn)
            s.teams[1].m_nNumOnIcePlayers = s.teams[1].m_nNumOnIceSkaters;
        tPuck* savedPuck = pPuck;
        // The global puck is missing only during the call. It comes back before any check, as the
        // code further down and the next scene need it.
        if (c.carrier == NO_PUCK)
            pPuck = nullptr;
        // Clears whatever was tracked before, so that a flag still set afterwards can only come
        // from the call under test.
        me.ClearObjectOfInterest();
        me.SetObjectOfInterestForSkating();
        pPuck = savedPuck;
        s.teams[1].m_nNumOnIcePlayers = s.teams[1].m_nNumOnIceSkaters + 1;

        EXPECT_EQ(me.bTrackObjectOfInterest != 0, c.tracks);
        if (!c.tracks)
            continue;
        bVector3 expected;
        if (c.lookAt == 0)
            expected = bVector3(s.puck->Current().v4Position.x, s.puck->Current().v4Position.y,
                                s.puck->Current().v4Position.z);
        else if (c.lookAt == 1)
            expected = carrier->GetJointCentre(eBJI_Neck);
        else
            expected = s.goalies[1]->GetJointCentre(eBJI_Neck);
        EXPECT_NEAR(me.v3ObjectOfInterest.x, expected.x, 1e-5f);
        EXPECT_NEAR(me.v3ObjectOfInterest.y, expected.y, 1e-5f);
        EXPECT_NEAR(me.v3ObjectOfInterest.z, expected.z, 1e-5f);
        // Guards the expected value: a neck under a metre high would mean that the skeleton was
        // never posed, and the comparisons above would prove little.
        EXPECT_GT(expected.z, c.lookAt == 0 ? -0.01f : 1.0f);
        EXPECT_EQ(me.aObjectOfInterestConstraint, c.limit);
    }
}

TEST_F(SteeringTest, ACarrierShortOfTheBlueLineLooksToPassAlongHisBody)
{
    Scene& s = Parked();
    tPlayer& me = *s.skaters[0][0];
    Put(me, 0.0f, 0.0f, 0x3000);
    s.puck->Teleport(bVector3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(me.PickupPuck(s.puck, false));
    me.m_aPassDirection = 0x1111;
    me.SetObjectOfInterestForSkating();
    // Short of the line the visible effect is on the pass direction, which goes from the marker
    // 0x1111 to the way his body faces.
    EXPECT_EQ(me.m_aPassDirection, 0x3000);
}

TEST_F(SteeringTest, TheAngleToTheNetHeAttacks)
{
    Scene& s = Parked();
    tPlayer& home = *s.skaters[0][0];
    tPlayer& away = *s.skaters[1][0];
    Put(home, 3.0f, 10.0f);
    Put(away, -3.0f, 10.0f, kDown);
    Settle();
    // The nets stand 24.331 m from the middle. From (3, 10) the home player's is at (-3, 14.331)
    // from him, about 102 degrees; the away player looks down the ice to the other one.
    EXPECT_LE(Apart(home.GetAngleToNet(), Units(-3.0, 24.331 - 10.0)), 2);
    EXPECT_LE(Apart(away.GetAngleToNet(), Units(3.0, -24.331 - 10.0)), 2);
    tNet* saved = pPositiveNet;
    pPositiveNet = nullptr;
    // Zero is also the true bearing for a net straight along +x, so a caller cannot tell a missing
    // net from the number alone.
    EXPECT_EQ(home.GetAngleToNet(), 0) << "no net";
    pPositiveNet = saved;
}

TEST_F(SteeringTest, TheClosestOpponentCountsTheirGoalie)
{
    Scene& s = Parked();
    tPlayer& me = *s.skaters[0][0];
    Put(me, 0.0f, 20.0f);
    Put(*s.skaters[1][0], 0.0f, 14.0f, kDown);
    Put(*s.skaters[1][1], 6.0f, 20.0f, kDown);
    Put(*s.goalies[1], 0.0f, 22.5f, kDown);
    Settle();
    // The goalie at 2.5 m beats the skaters, both 6 m away. Moved to y = 26 he is at 6 m as well,
    // and the tie goes to the first one looked at.
    EXPECT_EQ(me.GetClosestOpponent(), s.goalies[1]);
    Put(*s.goalies[1], 0.0f, 26.0f, kDown);
    Settle();
    EXPECT_EQ(me.GetClosestOpponent(), s.skaters[1][0]) << "three at 6 m: the earliest entry";
    s.teams[1].m_nNumOnIcePlayers = 0;
    EXPECT_EQ(me.GetClosestOpponent(), nullptr);
    // Two skaters and the goalie, as Build set it up.
    s.teams[1].m_nNumOnIcePlayers = 3;
}

TEST_F(SteeringTest, OutOfThePositionTableBearingsComeFromWhereTheBodiesStand)
{
    Scene& s = Parked();
    tPlayer& me = *s.skaters[0][0];
    tPlayer& them = *s.skaters[1][0];
    Put(me, 3.0f, 10.0f);
    Put(them, 3.0f, 14.0f, kDown, 0.0f, -6.0f);
    // From here on he has no entries in the table, so distance and bearing have to be reckoned
    // from the positions.
    pVtab->UnregisterObject(me.m_VThandle);
    Settle();
    EXPECT_LE(Apart(me.GetAngleToNet(), Units(-3.0, 24.331 - 10.0)), 2);
    EXPECT_EQ(me.GetClosestOpponent(), &them);
    // Nobody can be gone round without the table's closing speeds.
    me.m_fDesiredSpeed = 5.0f;
    // He is 1.5 m ahead and rushing at him, which would bend the aim strongly if the table knew
    // them both. The aim stays straight up instead.
    Put(them, 3.0f, 11.5f, kDown, 0.0f, -6.0f);
    FreshFrame();
    me.SetToDestWithZigCheck(bVector2(3.0f, 20.0f));
    EXPECT_LE(Apart(me.m_aDesiredDirection, kUp), 2);
    // The cage is still steered round.
    Put(me, -3.0f, 22.0f, 0x0000);
    EXPECT_TRUE(me.AvoidNetToDest(bVector2(3.0f, 23.5f)));
}

TEST_F(SteeringTest, TurnRatesFollowTheSkatingRating)
{
    struct Case {
        int rating;
        bool carrying;
        int maxStep;
        float seekStanding;  // at a stand; at top speed the slow bonus is gone
    };
    // The largest step is 120 less a twentieth of the rating, the cut being rounded towards zero:
    // 50 gives 2 and 99 gives 4. The seek share grows from 0.004 to 0.005 with the rating and
    // loses 0.001 while he carries the puck.
    const Case cases[] = {
        {0, false, 120, 0.004f + 0.0015f},  {50, false, 118, 0.0045f + 0.0015f},
        {99, false, 116, 0.00499f + 0.0015f}, {100, false, 115, 0.005f + 0.0015f},
        {0, true, 120, 0.003f + 0.0015f},   {99, true, 116, 0.00399f + 0.0015f},
        {100, true, 115, 0.004f + 0.0015f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rating " << c.rating << (c.carrying ? ", carrying" : ""));
        Scene& s = Parked();
        tPlayer& p = *s.skaters[0][0];
        s.rosters[0][1].speed[0] = static_cast<uint8_t>(c.rating);
        Put(p, 0.0f, 0.0f);
        if (c.carrying) {
            s.puck->Teleport(bVector3(0.0f, 0.0f, 0.0f));
            ASSERT_TRUE(p.PickupPuck(s.puck, false));
        }
        // A top speed of 8 makes the 4 and 8 m/s below exactly half and full speed.
        p.m_fMaxSpeed = 8.0f;
        EXPECT_EQ(p.GetTurnMaxStep(), c.maxStep);
        EXPECT_EQ(p.GetTurnBodyMaxStep(), c.maxStep);
        EXPECT_NEAR(p.GetTurnSeekPercent(), c.seekStanding, 1e-6f);
        EXPECT_NEAR(p.GetTurnBodySeekPercent(), c.seekStanding, 1e-6f);
        p.SetVelocity(bVector3(0.0f, 4.0f, 0.0f));
        // The slow bonus shrinks evenly with speed: 0.0015 at a stand, half of it at half speed,
        // none at top speed.
        EXPECT_NEAR(p.GetTurnSeekPercent(), c.seekStanding - 0.00075f, 1e-6f) << "half speed";
        p.SetVelocity(bVector3(0.0f, 8.0f, 0.0f));
        EXPECT_NEAR(p.GetTurnBodySeekPercent(), c.seekStanding - 0.0015f, 1e-6f) << "top speed";
    }
}

TEST_F(SteeringTest, TravelAndBodyTurnByTheRatedStep)
{
    for (int rating : {99, 100, 0}) {
        SCOPED_TRACE(rating);
        Scene& s = Parked();
        tPlayer& p = *s.skaters[0][0];
        s.rosters[0][1].speed[0] = static_cast<uint8_t>(rating);
        // The division is done in integers and drops the fraction towards zero, so a rating of 99
        // gives -495 / 100 = -4 and a step of 116.
        const int step = 120 + (rating * -5) / 100;
        Put(p, 0.0f, 0.0f, 0x0000, 5.0f, 0.0f);
        p.m_fMaxSpeed = 8.0f;
        p.m_fDesiredSpeed = 5.0f;
        p.m_aDesiredDirection = 30000;  // far off: every millisecond takes the largest step
        p.m_eMoveState = MS_SKATING;
        p.ProcessMovementState();
        // The turn is made in whole milliseconds, and the part of a millisecond left over in the
        // frame adds no step. A frame of a sixtieth of a second has 16 of them.
        const int steps = static_cast<int>(1000.0f * gfElapsedTime);
        EXPECT_LE(Apart(p.m_aActualDirection, static_cast<unsigned short>(steps * step)), 2);

        // His body turns by the same largest step.
        p.m_aDesiredBodyDirection = 30000;
        const unsigned short before = p.m_aCurrentBodyDirection;
        p.TurnBodyToDesired(gfElapsedTime);
        // The cast wraps the difference, so it also holds if the body angle passes zero on its
        // way.
        EXPECT_EQ(static_cast<unsigned short>(p.m_aCurrentBodyDirection - before), steps * step);
    }
}

TEST_F(SteeringTest, WithoutARosterRecordHeTurnsAsAnyPerson)
{
    Scene& s = Parked();
    tPlayer& p = *s.skaters[0][0];
    const tFEPlayer* roster = p.pRosterEntry;
    p.pRosterEntry = nullptr;
    // Without a record the rates are flat: the same 115 as for a rating of 100, and a seek share
    // of 0.005 with no slow bonus, even though he stands.
    EXPECT_EQ(p.GetTurnMaxStep(), 115);
    EXPECT_EQ(p.GetTurnBodyMaxStep(), 115);
    EXPECT_FLOAT_EQ(p.GetTurnSeekPercent(), 0.005f);
    EXPECT_FLOAT_EQ(p.GetTurnBodySeekPercent(), 0.005f);
    // Kept at zero while the record is back, since only the rated path uses the share of top
    // speed.
    p.m_fMaxSpeed = 0.0f;  // and no top speed: no division by it
    p.pRosterEntry = const_cast<tFEPlayer*>(roster);
    EXPECT_TRUE(std::isfinite(p.GetTurnSeekPercent()));
    // The value of a player with rating 0 at a stand, 0.004 + 0.0015: with no top speed he gets
    // the full bonus.
    EXPECT_NEAR(p.GetTurnSeekPercent(), 0.0055f, 1e-6f);
}

// A skater whose deke check answers what the test says, counting the asks.
class StaySkater : public tSkater {
public:
    using tSkater::tSkater;
    // Replaces the real look at the threats round him, so a case can choose the answer and see
    // whether the question was asked at all.
    tDekeType ShouldDeke() override
    {
        ++asked;
        return static_cast<tDekeType>(answer);
    }
    int answer = 0;
    int asked = 0;
};

class StayInRingTest : public SteeringTest {
protected:
    // A home skater holding the spot (0, 0) from `distance` m short of it,
    // skating up the ice at `speed`; everybody else far off.
    std::unique_ptr<StaySkater> Holder(float distance, float speed)
    {
        Scene& s = Parked();
        // This skater belongs to the test and is not one of the scene's. The unique_ptr ends him
        // at the end of each case, before the next one builds its scene.
        auto p = std::make_unique<StaySkater>(0, 4, 2);
        Put(*p, 0.0f, -distance, kUp, 0.0f, speed);
        p->m_fMaxSpeed = 7.0f;
        // He wishes for the speed he already has, so a change to the top speed of 7 or to 0 shows
        // that the desire got that far.
        p->m_fDesiredSpeed = speed;
        p->m_vDesiredXY = bVector2(0.0f, 0.0f);
        p->m_eCurrentDesire = D_STAY_IN_RING;
        p->m_bCheckReactions = true;
        p->ClearObjectOfInterest();
        // A loose puck at x = 3 gives his head something to follow, and the cases recognise it by
        // that number.
        s.puck->Teleport(bVector3(3.0f, 3.0f, 0.0f));
        Settle();
        FreshFrame();
        return p;
    }
};

TEST_F(StayInRingTest, AnyDekeAnswerEndsHisFrameAtTheCheck)
{
    struct Case {
        int answer;
        bool checks;
        bool goesOn;
        eAction action;  // what the answer starts
    };
    // Any answer but 0 ends the frame, including 3, which starts no action. The last row has an
    // answer waiting that would stop him, and goes on only because he never asks.
    const Case cases[] = {
        {0, true, true, A_NONE},
        {1, true, false, A_DEKE},        // round a body check
        {2, true, false, A_GUARD_PUCK},  // shielding the puck from a stick
        {3, true, false, A_NONE},        // any other threat: nothing more this frame
        {2, false, true, A_NONE},        // reactions off: not asked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer << (c.checks ? "" : ", no reactions"));
        auto p = Holder(10.0f, 3.0f);
        p->answer = c.answer;
        p->m_bCheckReactions = c.checks;
        p->m_aDesiredDirection = 0x1234;
        p->dStayInRing();
        EXPECT_EQ(p->asked, c.checks ? 1 : 0);
        EXPECT_EQ(p->m_eCurrentAction, c.action);
        if (c.goesOn) {
            EXPECT_FLOAT_EQ(p->m_fDesiredSpeed, 7.0f);
            EXPECT_EQ(p->m_eCurrentStateMachine, SM_FORWARDSKATING);
            EXPECT_LE(Apart(p->m_aDesiredDirection, kUp), 2);
            EXPECT_TRUE(p->bTrackObjectOfInterest);
        } else {
            // Nothing after the check ran: speed, aim, machine and head are all as Holder and the
            // case left them.
            EXPECT_FLOAT_EQ(p->m_fDesiredSpeed, 3.0f);
            EXPECT_EQ(p->m_aDesiredDirection, 0x1234);
            EXPECT_NE(p->m_eCurrentStateMachine, SM_FORWARDSKATING);
            EXPECT_FALSE(p->bTrackObjectOfInterest);
        }
        // Whatever the answer, the desire stays, so he goes on to the spot in a later frame.
        EXPECT_EQ(p->m_eCurrentDesire, D_STAY_IN_RING);
    }
}

TEST_F(StayInRingTest, HeSkatesToTheSpotAndStopsWithinTwoMetres)
{
    struct Case {
        const char* what;
        float distance, speed;
        bool backwards;
        bool keepsDesire;
        float desiredSpeed;
        bool steers;  // goes on past the arrival test this frame
    };
    // Within 2 m the desire is dropped and the wished speed set to 0 in both rows. His speed then
    // decides whether the frame ends there, as at 1.1 m/s, or whether he still steers, as at 2.0.
    const Case cases[] = {
        {"far off", 10.0f, 3.0f, false, true, 7.0f, true},
        {"far off, skating backwards", 10.0f, 3.0f, true, true, 7.0f, true},
        {"2.1 m off", 2.1f, 0.5f, false, true, 7.0f, true},
        {"there and slow: he waits", 1.9f, 1.1f, false, false, 0.0f, false},
        {"there but still fast: he brakes on his way", 1.9f, 2.0f, false, false, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = Holder(c.distance, c.speed);
        p->m_bBackwards = c.backwards ? 1 : 0;
        p->m_aDesiredDirection = 0x1234;
        p->dStayInRing();
        EXPECT_EQ((p->m_eCurrentDesire & D_STAY_IN_RING) != 0, c.keepsDesire);
        EXPECT_FLOAT_EQ(p->m_fDesiredSpeed, c.desiredSpeed);
        if (!c.steers) {
            EXPECT_EQ(p->m_aDesiredDirection, 0x1234);
            // He returned before any skating machine was started; the marker left in the aim shows
            // that he did not steer either.
            EXPECT_EQ(p->m_eCurrentStateMachine, SM_NONE);
            continue;
        }
        EXPECT_LE(Apart(p->m_aDesiredDirection, kUp), 2);
        // A backward skater is handed to the backward machine, which turns
        // him at once to face a spot up the ice.
        EXPECT_EQ(p->m_aDesiredBodyDirection, p->m_aDesiredDirection);
        EXPECT_EQ(p->m_eCurrentStateMachine, SM_FORWARDSKATING);
        // The backward machine is found as the last one because it ran and handed over to the
        // forward one within this single call.
        EXPECT_EQ(p->m_eLastStateMachine, c.backwards ? SM_BACKWARDSKATING : SM_NONE);
        // A loose puck: his head follows it.
        EXPECT_TRUE(p->bTrackObjectOfInterest);
        EXPECT_FLOAT_EQ(p->v3ObjectOfInterest.x, 3.0f);
    }
}

TEST_F(StayInRingTest, UnderPressureHeWantsTurbo)
{
    struct Case {
        const char* what;
        bool stale;
        // A distance-like number: the lower it is, the heavier the pressure, so 3 wants turbo and
        // 98 does not.
        float pressure;      // what his last reckoning said
        bool opponentClose;  // an opponent rushing at him
        bool turbo;
    };
    const Case cases[] = {
        {"a fresh reckoning of high pressure", false, 3.0f, false, true},
        {"a fresh reckoning of none", false, 98.0f, true, false},
        {"a stale reckoning, nobody near", true, 3.0f, false, false},
        {"a stale reckoning, an opponent on him", true, 98.0f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = Holder(10.0f, 3.0f);
        tPlayer& opponent = *scene->skaters[1][0];
        if (c.opponentClose)
            Put(opponent, 0.5f, -8.0f, kDown, 0.0f, -4.0f);
        Settle();
        gfRealTime = 50.0f;
        // A stamp equal to the clock counts as fresh and one a second old as stale. A fresh number
        // is used as it stands, even when an opponent close by contradicts it, as in the second
        // row.
        p->m_fLastPCalc = c.stale ? 49.0f : 50.0f;
        p->m_nPressure = c.pressure;
        p->dStayInRing();
        if (c.stale) {
            // The stamp moves up to the clock, so further questions at the same time use the new
            // number and do not reckon again.
            EXPECT_FLOAT_EQ(p->m_fLastPCalc, 50.0f);
        } else {
            EXPECT_FLOAT_EQ(p->m_nPressure, c.pressure);
        }
        EXPECT_EQ(p->m_nPressure < P_MED_DIST, c.turbo) << p->m_nPressure;
        EXPECT_EQ(p->m_bDesireTurbo, c.turbo);
    }
}

TEST_F(SteeringTest, HoldingASpotHeSkatesThereThroughTheFramesAndSettles)
{
    // The desire runs in the match's own think step and drives the skating
    // machines; an opponent stands in the straight line to the spot.
    Scene& s = Parked();
    tPlayer& p = *s.skaters[0][0];
    tPlayer& opponent = *s.skaters[1][0];
    Put(p, 2.0f, -12.0f, kUp);
    Put(opponent, 2.0f, -4.0f, kDown);
    p.m_fMaxSpeed = 6.0f;
    p.m_vDesiredXY = bVector2(2.0f, 4.0f);
    p.m_eCurrentDesire = D_STAY_IN_RING;
    int frames = 0;
    // The desire drops itself on arrival, which ends the loop; the limit of 600 frames only keeps
    // a player who never arrives from hanging the test.
    while ((p.m_eCurrentDesire & D_STAY_IN_RING) && frames < 600) {
        s.Frame();
        ++frames;
    }
    // To within 2 m of the spot it is 14 m, or 140 frames at 6 m/s, so there is room for getting
    // up to speed and going round the man.
    EXPECT_LT(frames, 240) << "he got there within four seconds";
    const bVector4& at = p.Current().a.v4Position;
    EXPECT_LE(std::hypot(at.x - 2.0f, at.y - 4.0f), 2.0f);
    EXPECT_EQ(Heard(ET_PERSONHITPERSON), 0) << "round the man in his way";
    // Three more seconds without the desire: he must lose his speed and stay within the 2 m, not
    // glide on through the spot.
    s.Run(180);
    const bVector4& end = p.Current().a.v4Position;
    EXPECT_LT(p.Current().fSpeed, 1.16f) << "and settles";
    EXPECT_LT(std::hypot(end.x - 2.0f, end.y - 4.0f), 2.0f);
}

}  // namespace
