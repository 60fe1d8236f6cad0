// The puck and the hit: whether a carrier knocked down keeps it, whether a
// shot knocks a skater down, whether a player blocked a shot; and the hit
// that tires a player, with his slow get-up.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/skater.h"
#include "Global/src/animation/animlist.h"
#include "bWare/inc/bMath.h"
#include "Global/src/zones/PositionTable.h"
#include "tests/Global/ai/hit_fixture.h"

namespace aitest {
namespace {

// Besides the puck itself, some tests watch the game's random stream: the seed before and after a
// hit tells how many draws it took. NextDraw predicts the outcome of a draw and Advanced the seed
// that should be left, so a draw added or removed in the game code fails here even if the puck
// ends up in the same place.
class HitPuck : public HitTest {
protected:
    // The carrier skating up the ice at `speed`, hit from in front.
    void Place(tSkater& carrier, tSkater& hitter, float speed)
    {
        // The carrier has to be in position before Carry, which teleports the puck to where he
        // stands. Forget comes last so that the pickup's own events are not counted.
        Stand(carrier, 0.0f, 0.0f, 0x4000);
        Stand(hitter, 0.0f, 1.5f, 0xC000);
        Carry(carrier);
        // The top speed is above the fastest case, 12.1, so that the speed asked for is the speed
        // he gets.
        carrier.m_fMaxSpeed = 14.0f;
        carrier.SetVelocity(bVector3(0.0f, speed, 0.0f));
        Forget();
    }
    // The shooter lets a shot go that is `age` seconds old; a negative age:
    // the shot clock stands still.
    void Shoots(tSkater& shooter, float age)
    {
        // The shooter takes the puck first so that the release is his. The clock is set after the
        // release, so the age given here is the one that stands.
        Carry(shooter);
        scene->puck->ClearOwner(RT_SLAPSHOT);
        if (age >= 0.0f) {
            // The clock starts at the age instead of 0, as if the shot had left that long ago.
            scene->puck->m_pShotClock->Reset(age, 10.0f, 1.0f);
            scene->puck->m_pShotClock->Start();
        } else {
            scene->puck->m_pShotClock->Stop();
        }
    }
    // The stream after n more draws.
    static unsigned int Advanced(unsigned int seed, int n)
    {
        // The seed is a copy that bRandom moves through the pointer, so the game's own stream
        // stays where it is; the numbers drawn are thrown away.
        for (int i = 0; i < n; ++i)
            (void)bRandom(100.0f, &seed);
        return seed;
    }
    // The stream's next draw, the stream left as it was.
    static float NextDraw()
    {
        // Drawing from the real stream and putting the seed back means that the code under test
        // will draw this very number next.
        const unsigned int seed = g_unGameRandomSeed;
        const float draw = GameRandomDebug(100.0f, __FILE__, __LINE__);
        g_unGameRandomSeed = seed;
        return draw;
    }
};

TEST_F(HitPuck, AStumblingCarrierKeepsThePuckOnlyAtAFairPace)
{
    // At skating 100 and full retention he keeps it when the draw is at
    // most 30; outside 6 to 12 m/s there is no draw and he loses it.
    struct Case {
        float speed;
        bool draws;
    } cases[] = {{5.9f, false}, {6.0f, true}, {9.0f, true}, {12.0f, true}, {12.1f, false}};
    settings().advanced.puckRetention = 1.0f;
    for (const Case& c : cases) {
        for (int attempt = 0; attempt < 6; ++attempt) {
            SCOPED_TRACE(testing::Message() << c.speed << " attempt " << attempt);
            tSkater& carrier = skater(0, 0);
            tSkater& hitter = skater(1, 0);
            Place(carrier, hitter, c.speed);
            // The roster row is the roster number less 2. The assertion below fails if this wrote
            // to another player's record.
            scene->rosters[0][carrier.nRosterNumber - 2].speed[0] = 100;
            ASSERT_EQ(carrier.AdjustAttribute(eATTRIB_SKATING), 100);
            ASSERT_NEAR(carrier.Current().fSpeed, c.speed, 1e-4f);
            // A fixed seed per attempt makes a failure repeatable, and six seeds give the
            // comparison with 30 several draws to work on.
            g_unGameRandomSeed = 7919u * static_cast<unsigned>(attempt + 1);
            const unsigned int before = g_unGameRandomSeed;
            const float draw = NextDraw();
            carrier.InitiateKnockedDown(&hitter, 0.0f, 0x4000);
            ASSERT_EQ(carrier.m_nActionSubState, HIT_STUMBLE);
            // At 9 m/s a draw of 45 loses the puck and moves the stream two steps, his draw and
            // the bounce; a draw of 20 keeps it and moves one. At 5.9 the stream also moves one
            // step, but that is the bounce alone.
            const bool keeps = c.draws && draw <= 30.0f;
            EXPECT_EQ(carrier.HasPuck(), keeps) << "draw " << draw;
            // The stream moves by his draw, if taken, and by the loose
            // puck's own bounce, if he lost it.
            EXPECT_EQ(g_unGameRandomSeed, Advanced(before, (c.draws ? 1 : 0) + (keeps ? 0 : 1)));
            if (!keeps) {
                EXPECT_EQ(scene->puck->m_eReleaseType, RT_KNOCKEDLOOSE);
                // Losing the puck starts the clock that bars him from picking it up, and no steal
                // may be left running.
                EXPECT_TRUE(ClockRunning(carrier.m_pDisablePickup));
                EXPECT_FALSE(ClockRunning(scene->puck->m_pStealClock));
            } else {
                // Carry does nothing for a player who already holds the puck, so he gives it up
                // here and the next attempt begins with a fresh pickup.
                scene->puck->ClearOwner(RT_KNOCKEDLOOSE);
            }
        }
    }
}

// The carrier skates at 9 m/s, a pace at which a stumble would give him a draw, so it is the level
// of the hit that costs him the puck.
TEST_F(HitPuck, AnyHarderHitTakesThePuckWithoutADraw)
{
    for (float intensity : {1100.0f, 1450.0f, 2000.0f}) {
        SCOPED_TRACE(intensity);
        tSkater& carrier = skater(0, 0);
        tSkater& hitter = skater(1, 0);
        Place(carrier, hitter, 9.0f);
        // The steal clock is set going first; otherwise finding it stopped after the hit would
        // prove nothing.
        scene->puck->m_pStealClock->Reset(0.0f, 1.0f, 1.0f);
        scene->puck->m_pStealClock->Start();
        const unsigned int before = g_unGameRandomSeed;
        carrier.InitiateKnockedDown(&hitter, intensity, 0x4000);
        EXPECT_FALSE(carrier.HasPuck());
        // Only the loose puck's bounce draws.
        EXPECT_EQ(g_unGameRandomSeed, Advanced(before, 1));
        EXPECT_FALSE(ClockRunning(scene->puck->m_pStealClock));
        EXPECT_FLOAT_EQ(scene->puck->m_fLastDcalc, 0.0f);
    }
}

// Without the bulldozer setting three things must hold: the skater is blocking, his m_nActionTemp
// is 0 and the shot is less than 0.5 seconds old, so 0.49 fells him and 0.5 does not. The setting
// lifts the demands on the action and on m_nActionTemp, but a stopped shot clock or a puck with an
// owner still leaves him standing.
TEST_F(HitPuck, ShotsKnockDownOnlyStandingBlockersWhenYoung)
{
    struct Case {
        int bulldozer;
        eAction action;
        int actionTemp;
        float shotAge;  // < 0: no shot
        bool owned;
        bool down;
    } cases[] = {
        {0, A_BLOCKSHOT, 0, 0.2f, false, true},
        {0, A_BLOCKSHOT, 0, 0.5f, false, false},
        {0, A_BLOCKSHOT, 0, 0.49f, false, true},
        {0, A_BLOCKSHOT, 1, 0.2f, false, false},
        {1, A_BLOCKSHOT, 1, 0.2f, false, true},
        {0, A_NONE, 0, 0.2f, false, false},
        {1, A_NONE, 0, 0.2f, false, true},
        {1, A_NONE, 0, -1.0f, false, false},
        {1, A_NONE, 0, 0.2f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bulldozer << " " << c.action << " temp " << c.actionTemp << " age "
                                        << c.shotAge);
        settings().advanced.bulldozerPuck = c.bulldozer;
        tSkater& s = skater(0, 0);
        tSkater& shooter = skater(1, 0);
        Stand(s, 0.0f, 0.0f, 0x4000);
        Stand(shooter, 0.0f, 5.0f, 0xC000);
        Shoots(shooter, c.shotAge);
        if (c.owned)
            Carry(shooter);
        // The action goes on after Stand, which would reset it to A_NONE.
        s.m_eCurrentAction = c.action;
        s.m_nActionTemp = c.actionTemp;
        EXPECT_EQ(s.ShouldGetKnockedDownByPuck(), c.down);
        s.m_eCurrentAction = A_NONE;
        if (scene->puck->pOwner != nullptr)
            scene->puck->ClearOwner(RT_KNOCKEDLOOSE);
    }
}

// Blocking with sub-state 2 selects the kneeling reaction, and that sub-state survives the fall.
// The direction passed in is his own heading, a puck from straight ahead.
TEST_F(HitPuck, TheBlockerHoldingHisBlockIsHitWhereHeKneels)
{
    tSkater& s = skater(0, 0);
    Stand(s, 0.0f, 0.0f, 0x4000);
    s.m_eCurrentAction = A_BLOCKSHOT;
    s.m_nActionSubState = 2;
    s.m_fAdditiveHitIntensity = 0.0f;
    s.InitiateKnockedDownByPuck(0x4000);
    Deliver();
    EXPECT_EQ(Playing(s), ANM_BLOCK_HIT_BY_PUCK);
    EXPECT_EQ(s.m_eCurrentAction, A_FALLDOWN);
    EXPECT_EQ(s.m_eCurrentStateMachine, SM_FALLDOWN);
    EXPECT_EQ(s.m_nStateVariable, HS_STUMBLE);
    EXPECT_EQ(s.m_nActionSubState, 2);
    // This is the value of a fall without the slow get-up; a tiring hit leaves 20 here.
    EXPECT_FLOAT_EQ(s.m_fActionTemp, -1.0f);
    // The puck leaves no trace of a hit.
    EXPECT_FLOAT_EQ(s.m_fAdditiveHitIntensity, 0.0f);
    EXPECT_EQ(Count(ET_HIT_SUCCEEDED) + Count(ET_HIT_CAUSED_STUMBLE), 0);
}

// The eight entries are 8192 wide and centred on the front, as for a middle-level hit by a player.
// A bearing of 4095 plus half an entry is 8191, still entry 0, while 4096 gives 8192 and entry 1,
// front left, or front right for the other hand.
TEST_F(HitPuck, ABulldozerPuckHitsFromItsDirection)
{
    struct Case {
        int relative;  // the puck's bearing from the body
        int handedness;
        int anim;
    } cases[] = {
        {0, 0, ANM_BIG_HIT1_FRONT},
        {4095, 0, ANM_BIG_HIT1_FRONT},
        {4096, 0, ANM_BIG_HIT1_FRONTLEFT},
        {4096, 1, ANM_BIG_HIT1_FRONTRIGHT},
        {-16384, 0, ANM_BIG_HIT1_RIGHT},
        {32767, 0, ANM_BIG_HIT1_BACK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.relative << " hand " << c.handedness);
        tSkater& s = skater(0, 0);
        Stand(s, 0.0f, 0.0f, 0x4000);
        s.bHandedness = static_cast<uint8_t>(c.handedness);
        // Whatever the last action left: a board hit's sub-state would make
        // the fall as heavy as one into the boards.
        s.m_nActionSubState = HIT_BOARDS;
        s.InitiateKnockedDownByPuck(static_cast<unsigned short>(0x4000 + c.relative));
        EXPECT_EQ(Playing(s), c.anim);
        EXPECT_EQ(s.m_eCurrentAction, A_FALLDOWN);
        EXPECT_EQ(s.m_nStateVariable, HS_STUMBLE);
        EXPECT_EQ(s.m_nActionSubState, HIT_LEVEL1);
    }
    // A fighting skater is left alone by the puck just as he is by a hitter.
    tSkater& fighter = skater(0, 1);
    Stand(fighter, 3.0f, 0.0f, 0x4000);
    fighter.m_eCurrentDesire = D_FIGHT;
    fighter.InitiateKnockedDownByPuck(0x4000);
    EXPECT_EQ(fighter.m_eCurrentAction, A_NONE);
}

// A shot from his own side is no block, and a skater in the block action has blocked whatever the
// puck does. Otherwise the puck's speed along his attacking direction decides: once it is no
// longer heading for his own end at more than about 3 m/s he has stopped it, so -2.9 counts and
// -3.1 does not.
TEST_F(HitPuck, DidHeBlockTheShot)
{
    struct Case {
        bool sameSide;
        eAction action;
        float vy;  // the puck's, the blocker's side attacking +y
        bool blocked;
    } cases[] = {
        {true, A_BLOCKSHOT, 0.0f, false},
        {false, A_BLOCKSHOT, -30.0f, true},
        {false, A_NONE, -2.9f, true},
        {false, A_NONE, -3.1f, false},
        {false, A_NONE, 3.1f, true},
        {false, A_NONE, 20.0f, true},
        {false, A_NONE, -20.0f, false},
    };
    for (int side = 0; side < 2; ++side) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "side " << side << " vy " << c.vy);
            tSkater& blocker = skater(side, 0);
            tSkater& shooter = c.sameSide ? skater(side, 1) : skater(1 - side, 0);
            // Multiplying by the side's direction lets one table serve both sides: where the
            // direction is -1, the case of -3.1 becomes +3.1 on the rink.
            const float d = static_cast<float>(blocker.m_pTeam->m_nDirection);
            blocker.m_eCurrentAction = c.action;
            scene->puck->SetVelocityVector(bVector3(0.0f, d * c.vy, 0.0f));
            EXPECT_EQ(blocker.DidBlockShot(&shooter), c.blocked);
            blocker.m_eCurrentAction = A_NONE;
        }
    }
    EXPECT_FALSE(skater(0, 0).DidBlockShot(nullptr));
}

// A hit costs fatigue when line changes are on, it is more than a stumble and nHitsToFall is down
// to 1. The step depends on how tired he already is: 95 drops by 5 to 90, while 80 and 60 drop by
// 10.
TEST_F(HitPuck, AHitTiresAPlayerAsTheLineChangesCountIt)
{
    struct Case {
        bool lineChanges;
        float intensity;
        float fatigue;
        int hitsToFall;
        float fatigueAfter;
        bool dizzy;
    } cases[] = {
        // The last hit he could take: a step down and a slow get-up.
        {true, 1100.0f, 95.0f, 1, 90.0f, true},
        {true, 1100.0f, 80.0f, 1, 70.0f, true},
        {true, 1100.0f, 60.0f, 1, 50.0f, true},
        {true, 1100.0f, 95.0f, 2, 95.0f, false},
        // A stumble weighs nothing.
        {true, 0.0f, 95.0f, 1, 95.0f, false},
        {false, 1100.0f, 95.0f, 1, 95.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.intensity << " fatigue " << c.fatigue << " hits " << c.hitsToFall);
        settings().lineChangeHome = settings().lineChangeAway = c.lineChanges ? 1 : 0;
        tSkater& victim = skater(0, 0);
        tSkater& hitter = skater(1, 0);
        Stand(victim, 0.0f, 0.0f, 0x4000);
        Stand(hitter, 0.0f, 1.5f, 0xC000);
        // The hit changes these records, so each case writes them anew.
        stats(victim).fFatiguePercent = c.fatigue;
        stats(victim).nHitsToFall = c.hitsToFall;
        victim.InitiateKnockedDown(&hitter, c.intensity, 0x4000);
        EXPECT_FLOAT_EQ(stats(victim).fFatiguePercent, c.fatigueAfter);
        // The slow get-up is asked for through m_fActionTemp: 20 when he is to rise slowly, -1
        // when he is not.
        EXPECT_FLOAT_EQ(victim.m_fActionTemp, c.dizzy ? 20.0f : -1.0f);
    }
}

// Line changes are on and he is at his last hit, the same figures that cost a skater 5 points and
// a slow get-up, yet neither of his numbers moves.
TEST_F(HitPuck, AGoalieNeverTiresFromHits)
{
    tGoalie& g = goalie(0);
    tSkater& hitter = skater(1, 0);
    Stand(g, 0.0f, -20.0f, 0x4000);
    Stand(hitter, 0.0f, -18.5f, 0xC000);
    g.m_bIsOutofCrease = true;
    stats(g).fFatiguePercent = 95.0f;
    stats(g).nHitsToFall = 1;
    g.InitiateKnockedDown(&hitter, 1100.0f, 0x4000);
    EXPECT_FLOAT_EQ(stats(g).fFatiguePercent, 95.0f);
    EXPECT_EQ(stats(g).nHitsToFall, 1);
}

TEST_F(HitPuck, TheTiredGetUpFollowsTheFallOnce)
{
    tSkater& victim = skater(0, 0);
    tSkater& hitter = skater(1, 0);
    Stand(victim, 0.0f, 0.0f, 0x4000);
    Stand(hitter, 0.0f, 3.0f, 0xC000);
    stats(victim).fFatiguePercent = 95.0f;
    stats(victim).nHitsToFall = 1;
    victim.InitiateKnockedDown(&hitter, 1100.0f, 0x4000);
    ASSERT_EQ(Playing(victim), ANM_HIT_SMALL_F);
    ASSERT_FLOAT_EQ(victim.m_fActionTemp, 20.0f);
    // A step down from 95.
    EXPECT_FLOAT_EQ(stats(victim).fFatiguePercent, 90.0f);
    // The reaction plays out, then he rises slowly, then skates on.
    int tiredFrames = 0;
    bool up = false;
    float fatigueAtRise = 0.0f;
    // The bound of 600 frames ends the test if he stays down for good; the ASSERT on up then
    // reports it.
    for (int frame = 0; frame < 600 && !up; ++frame) {
        scene->Frame();
        const int anim = Playing(victim);
        if (anim == ANM_FATIGUE_01 || anim == ANM_FATIGUE_02) {
            // The fatigue is read on the first frame of the rise, because the match goes on
            // changing it while he gets up, and the next count of hits is checked against this
            // value.
            if (tiredFrames++ == 0)
                fatigueAtRise = stats(victim).fFatiguePercent;
            EXPECT_EQ(victim.m_eCurrentAction, A_FALLDOWN);
            EXPECT_TRUE(victim.IsDown());
            EXPECT_FALSE(victim.IsSwitchable());
        }
        // Asking for a tired frame first keeps a fall that ends without the slow get-up from
        // passing as a rise.
        up = tiredFrames > 0 && victim.m_eCurrentAction != A_FALLDOWN;
    }
    // More than 30 frames rules out an animation that merely flashes by.
    EXPECT_GT(tiredFrames, 30);
    ASSERT_TRUE(up);
    EXPECT_FALSE(victim.IsDown());
    // The hits he can take before the next fall come from how tired he was
    // as he rose.
    const int hits = fatigueAtRise > Fatigue::fHitFatigueLevel2   ? Fatigue::nHitsToFallLevel1
                     : fatigueAtRise > Fatigue::fHitFatigueLevel3 ? Fatigue::nHitsToFallLevel2
                                                                  : Fatigue::nHitsToFallLevel3;
    EXPECT_EQ(stats(victim).nHitsToFall, hits);
    // Up once: no second slow get-up.
    for (int frame = 0; frame < 120; ++frame) {
        scene->Frame();
        EXPECT_NE(victim.m_eCurrentAction, A_FALLDOWN);
    }
}

// Here the knock-down is reached through the bus instead of a direct call: ET_PUCKHITPLAYER names
// the blocker, and the match's handling of it must end in his fall. The set-up meets the
// conditions for a blocker: a loose puck, a shot 0.1 seconds old, the block action and
// m_nActionTemp at 0.
TEST_F(HitPuck, TheMatchKnocksTheBlockerDownWhenTheShotHitsHim)
{
    tSkater& blocker = skater(0, 0);
    tSkater& shooter = skater(1, 0);
    Stand(blocker, 0.0f, 0.0f, 0x4000);
    Stand(shooter, 0.0f, 6.0f, 0xC000);
    Shoots(shooter, 0.1f);
    scene->puck->Teleport(bVector3(0.0f, 0.5f, 0.3f));
    // The puck has moved since the last Stand, so the frame counter steps on again; distances
    // already worked out for this frame would be out of date.
    ++tPositionTable::VectorCacheCycle;
    blocker.m_eCurrentAction = A_BLOCKSHOT;
    blocker.m_nActionTemp = 0;
    blocker.m_nActionSubState = 2;
    tEvent* e = Make(ET_PUCKHITPLAYER);
    e->Players[0] = Word(blocker);
    e->Intensity = 20.0f;
    Deliver();
    EXPECT_EQ(blocker.m_eCurrentAction, A_FALLDOWN);
    EXPECT_EQ(Playing(blocker), ANM_BLOCK_HIT_BY_PUCK);
}

// The first case meets all three conditions: the icing rule is on, the hitter is throwing a check
// and the victim is the pass target. Each of the others breaks exactly one and must leave the flag
// as it was.
TEST_F(HitPuck, CheckingThePassTargetCallsOffAPendingIcing)
{
    struct Case {
        int icingRule;
        eAction hitterAction;
        bool target;
        bool cleared;
    } cases[] = {
        {1, A_THROWCHECK, true, true},
        {0, A_THROWCHECK, true, false},
        {1, A_NONE, true, false},
        {1, A_THROWCHECK, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.icingRule << " " << c.hitterAction << " " << c.target);
        settings().icing = static_cast<uint8_t>(c.icingRule);
        tSkater& victim = skater(0, 0);
        tSkater& hitter = skater(1, 0);
        Stand(victim, 0.0f, 0.0f, 0x4000);
        Stand(hitter, 0.0f, 1.5f, 0xC000);
        if (scene->puck->pOwner != nullptr)
            scene->puck->ClearOwner(RT_PASS);
        // Target and flag are written after the puck is released, so they hold what the case asks
        // for whatever the release did to them.
        scene->puck->m_pPassTarget = c.target ? &victim : nullptr;
        scene->puck->m_eIcingFlag = eIF_RELEASED_HOME;
        hitter.m_eCurrentAction = c.hitterAction;
        hitter.m_pActionOpponent = &victim;
        victim.InitiateKnockedDown(&hitter, 1100.0f, 0x4000);
        Deliver();
        EXPECT_EQ(scene->puck->m_eIcingFlag, c.cleared ? eIF_NONE : eIF_RELEASED_HOME);
        int called = 0;
        // The same event type can carry other sub-types; 3 is the one that goes with the cleared
        // flag.
        for (const Posted& p : posted)
            called += p.type == ET_PUCK_ICING_POTENTIAL && p.subType == 3;
        EXPECT_EQ(called, c.cleared ? 1 : 0);
        hitter.m_eCurrentAction = A_NONE;
        hitter.m_pActionOpponent = nullptr;
        // Nothing else in the loop empties the log, so the call-off from the first case would
        // otherwise be counted again in the cases that expect none.
        Forget();
    }
}

}  // namespace
}  // namespace aitest
