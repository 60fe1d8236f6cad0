// The knock-down: which reaction a hit of each intensity and direction plays,
// how recent hits add up, the boards and the glass, the puck kept or lost,
// the helmet, the pad's rumble, the big hit, the hit during a stoppage and
// the tiring hit with its slow get-up.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/skater.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/DrawableProp.h"
#include "psx2/src/humanPSX/FantasyHandler.h"
#include "psx2/src/stadium/Stadium.h"
#include "tests/Global/ai/hit_fixture.h"

namespace aitest {
namespace {

// The tests put a victim and a hitter in place, call InitiateKnockedDown on the victim and read
// the players' state straight away. What went over the event bus is read after Deliver, since
// posted events wait for it. The loops reuse the same two skaters, so Place has to wipe what the
// case before left behind.
class Knockdown : public HitTest {
protected:
    // The victim at centre ice facing up the ice, the hitter a metre and a
    // half away in the direction `from` (relative to the victim's body).
    void Place(tPlayer& victim, tPlayer& hitter, unsigned short from, unsigned short body = 0x4000)
    {
        // Stand also resets the action, the desire and the added hit intensity, so a test that
        // needs one of them must set it after Place.
        Stand(victim, 0.0f, 0.0f, body);
        // Headings are 16-bit with 65536 to the turn, so 32768 is pi and the inner cast wraps the
        // sum. With body 0x4000 and from 0 the angle is pi/2: the hitter stands at (0, 1.5) and
        // faces 0xC000, back at the victim.
        const float a = static_cast<float>(static_cast<unsigned short>(body + from)) * 3.14159265f / 32768.0f;
        Stand(hitter, 1.5f * std::cos(a), 1.5f * std::sin(a), static_cast<unsigned short>(body + from + 0x8000));
        Forget();
    }
};

// The cases sit on both sides of each threshold: below 1100 a stumble, from 1100 the first level,
// from 1450 the middle one, from 2000 the top one. An intensity of 0 still stumbles.
TEST_F(Knockdown, IntensityPicksTheReactionLevel)
{
    struct Case {
        float intensity;
        int anim;
        tEventType event;
        int subState;
    } cases[] = {
        {1099.0f, ANM_STUMBLE_FROM_F, ET_HIT_CAUSED_STUMBLE, HIT_STUMBLE},
        {1100.0f, ANM_HIT_SMALL_F, ET_HIT_SUCCEEDED, HIT_LEVEL1},
        {1449.0f, ANM_HIT_SMALL_F, ET_HIT_SUCCEEDED, HIT_LEVEL1},
        // The middle level's big hits are kept as small ones while he is down.
        {1450.0f, ANM_BIG_HIT1_FRONT, ET_HIT_SUCCEEDED, HIT_LEVEL1},
        {1999.0f, ANM_BIG_HIT1_FRONT, ET_HIT_SUCCEEDED, HIT_LEVEL1},
        {2000.0f, ANM_BIG_HIT2_FRONT, ET_HIT_SUCCEEDED, HIT_LEVEL3},
        {0.0f, ANM_STUMBLE_FROM_F, ET_HIT_CAUSED_STUMBLE, HIT_STUMBLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intensity);
        tSkater& victim = skater(0, 0);
        tSkater& hitter = skater(1, 0);
        Place(victim, hitter, 0);
        // Place has cleared the added intensity, so the level is judged on the case's own figure.
        // The bearing to the hitter equals the victim's body direction, which makes it a hit from
        // the front.
        victim.InitiateKnockedDown(&hitter, c.intensity, Towards(victim, hitter));
        Deliver();
        EXPECT_EQ(Playing(victim), c.anim);
        EXPECT_EQ(victim.m_eCurrentAction, A_FALLDOWN);
        EXPECT_EQ(victim.m_eCurrentStateMachine, SM_FALLDOWN);
        EXPECT_EQ(victim.m_nStateVariable, HS_STUMBLE);
        EXPECT_EQ(victim.m_nActionSubState, c.subState);
        EXPECT_EQ(victim.m_nActionTemp, 0);
        EXPECT_EQ(victim.m_nNextActionSubState, 0);
        const Posted* e = Last(c.event);
        ASSERT_NE(e, nullptr);
        // The event names the victim first and the hitter second, but carries the hitter's team.
        // Word packs roster number and side into one int, so equal numbers on opposite sides stay
        // apart.
        EXPECT_EQ(e->player0, Word(victim));
        EXPECT_EQ(e->player1, Word(hitter));
        EXPECT_EQ(e->team, hitter.nTeamType);
        EXPECT_EQ(e->subType, 0);
        EXPECT_EQ(e->subType2, 0);
        EXPECT_FLOAT_EQ(e->intensity, c.intensity);
        EXPECT_EQ(e->bytes[0], 8);
        EXPECT_EQ(e->bytes[1], 8);
    }
}

// The stumble starts at 0, so -0.5 picks no reaction. The 300 is added all the same, so even a hit
// without a reaction makes the next one count for more.
TEST_F(Knockdown, BelowTheStumbleLevelNothingButTheAddedIntensity)
{
    tSkater& victim = skater(0, 0);
    tSkater& hitter = skater(1, 0);
    Place(victim, hitter, 0);
    victim.InitiateKnockedDown(&hitter, -0.5f, Towards(victim, hitter));
    Deliver();
    EXPECT_EQ(victim.m_eCurrentAction, A_NONE);
    EXPECT_EQ(Count(ET_HIT_CAUSED_STUMBLE), 0);
    EXPECT_FLOAT_EQ(victim.m_fAdditiveHitIntensity, 300.0f);
}

// With 65536 to the turn, four entries are 16384 wide and eight are 8192. Adding half an entry
// centres the first on the front: -20480 is 45056 unsigned, plus 4096 is 49152, and that over 8192
// is 6, the right entry. One unit less gives 49151 and entry 5, back right. Handedness 1 swaps
// left and right and leaves front and back alone.
TEST_F(Knockdown, DirectionPicksTheEntry)
{
    // Relative to the body: entry 0 is centred on the front, so a hit from
    // exactly 45 degrees left is already the left entry.
    struct Case {
        float intensity;
        int relative;
        int handedness;
        int anim;
    } cases[] = {
        {1100.0f, 8191, 0, ANM_HIT_SMALL_F},
        {1100.0f, 8192, 0, ANM_HIT_SMALL_L},
        {1100.0f, -8192, 0, ANM_HIT_SMALL_F},
        {1100.0f, -8193, 0, ANM_HIT_SMALL_R},
        {1100.0f, 32767, 0, ANM_HIT_SMALL_B},
        {1100.0f, 8192, 1, ANM_HIT_SMALL_R},
        {1100.0f, -8193, 1, ANM_HIT_SMALL_L},
        {1100.0f, 32767, 1, ANM_HIT_SMALL_B},
        // Eight entries for the middle level, each 45 degrees wide.
        {1450.0f, 4095, 0, ANM_BIG_HIT1_FRONT},
        {1450.0f, 4096, 0, ANM_BIG_HIT1_FRONTLEFT},
        {1450.0f, 4096, 1, ANM_BIG_HIT1_FRONTRIGHT},
        {1450.0f, 16384, 0, ANM_BIG_HIT1_LEFT},
        {1450.0f, -20480, 0, ANM_BIG_HIT1_RIGHT},
        {1450.0f, -20481, 0, ANM_BIG_HIT1_BACKRIGHT},
        {1450.0f, -20481, 1, ANM_BIG_HIT1_BACKLEFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.intensity << " " << c.relative << " hand " << c.handedness);
        tSkater& victim = skater(0, 0);
        tSkater& hitter = skater(1, 0);
        Place(victim, hitter, 0);
        victim.bHandedness = static_cast<uint8_t>(c.handedness);
        const unsigned short body = victim.m_aCurrentBodyDirection;
        // The side comes from the direction passed in, not from where the hitter stands: he is in
        // front in every case. The cast wraps negative offsets into a 16-bit heading.
        victim.InitiateKnockedDown(&hitter, c.intensity, static_cast<unsigned short>(body + c.relative));
        EXPECT_EQ(Playing(victim), c.anim);
    }
}

TEST_F(Knockdown, RecentHitsAddUpToACap)
{
    tSkater& victim = skater(0, 0);
    tSkater& hitter = skater(1, 0);
    Place(victim, hitter, 0);
    const unsigned short dir = Towards(victim, hitter);
    victim.InitiateKnockedDown(&hitter, 1100.0f, dir);
    EXPECT_FLOAT_EQ(victim.m_fAdditiveHitIntensity, 300.0f);
    // A second later 100 of it has worn off.
    gfElapsedTime = Scene::FRAME;
    for (int i = 0; i < 60; ++i)
        victim.PreThink();
    Forget();
    // A bonus of 200 is left, so this hit is felt as 1100 + 200 = 1300. Its own 300 goes on
    // afterwards and brings the bonus to 500.
    victim.InitiateKnockedDown(&hitter, 1100.0f, dir);
    Deliver();
    ASSERT_NE(Last(ET_HIT_SUCCEEDED), nullptr);
    EXPECT_NEAR(Last(ET_HIT_SUCCEEDED)->intensity, 1300.0f, 0.5f);
    EXPECT_NEAR(victim.m_fAdditiveHitIntensity, 500.0f, 0.5f);
    // Ten quick hits: the bonus stops at a thousand.
    for (int i = 0; i < 10; ++i)
        victim.InitiateKnockedDown(&hitter, 1100.0f, dir);
    // Without the cap it would stand at 500 + 10 * 300 = 3500.
    EXPECT_FLOAT_EQ(victim.m_fAdditiveHitIntensity, 1000.0f);
    // Delivering before forgetting drains the ten hits' events from the queue; otherwise they
    // would arrive with the next Deliver and mix with the one hit looked at below.
    Deliver();
    Forget();
    victim.InitiateKnockedDown(&hitter, 0.0f, dir);
    Deliver();
    ASSERT_NE(Last(ET_HIT_CAUSED_STUMBLE), nullptr);
    // Even the full bonus lifts a hit of 0 to just 1000, under the 1100 of the first level, hence
    // a stumble event.
    EXPECT_FLOAT_EQ(Last(ET_HIT_CAUSED_STUMBLE)->intensity, 1000.0f);
}

// A fight rules the hit out before the bonus is touched: unlike a hit below the stumble level,
// this one leaves the added intensity at 0.
TEST_F(Knockdown, AFighterIsNotKnockedDown)
{
    tSkater& victim = skater(0, 0);
    tSkater& hitter = skater(1, 0);
    Place(victim, hitter, 0);
    victim.m_eCurrentDesire = D_FIGHT;
    victim.InitiateKnockedDown(&hitter, 2500.0f, Towards(victim, hitter));
    Deliver();
    EXPECT_EQ(victim.m_eCurrentAction, A_NONE);
    EXPECT_FLOAT_EQ(victim.m_fAdditiveHitIntensity, 0.0f);
    EXPECT_EQ(Count(ET_HIT_SUCCEEDED), 0);
}

// Slashes and pokes end in HIT_LEVEL3 whatever their intensity. A goalie's poke from the front
// plays the reaction to a hit from behind, and one from behind the stumble from the front.
TEST_F(Knockdown, StickHitsTakeTheSlashTables)
{
    struct Case {
        bool goalie;        // the stick is the goalie's
        eAction action;
        float intensity;
        int relative;
        int anim;
        tEventType event;  // ET_NONE: none
    } cases[] = {
        // A slash is not centred: straight ahead is already its left entry's
        // edge, and a hair to the right is the right one.
        {false, A_SLASHING, 1100.0f, 0, ANM_GET_SLASHED_LEFT, ET_STICK_CHECK_SUCCEEDED},
        {false, A_SLASHING, 1100.0f, -1, ANM_GET_SLASHED_RIGHT, ET_STICK_CHECK_SUCCEEDED},
        {false, A_SLASHING, 1100.0f, 16384, ANM_GET_SLASHED_LEFT, ET_STICK_CHECK_SUCCEEDED},
        // A poke trips and posts no reaction of its own.
        {false, A_POKING, 0.0f, 0, ANM_GET_SLASHED_LEFT, ET_NONE},
        {true, A_POKING, 0.0f, 0, ANM_BIG_HIT1_BACK, ET_NONE},
        {true, A_POKING, 0.0f, 32767, ANM_STUMBLE_FROM_F, ET_NONE},
        {true, A_SLASHING, 1100.0f, -8192, ANM_GET_SLASHED_RIGHT, ET_HIT_SUCCEEDED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.goalie ? "goalie " : "skater ") << c.action << " " << c.relative);
        tSkater& victim = skater(0, 0);
        tPlayer& hitter = c.goalie ? static_cast<tPlayer&>(goalie(1)) : skater(1, 0);
        Place(victim, hitter, 0);
        // Starting from 500 shows both rules: a slash leaves the bonus alone and is reported
        // without it, while a poke adds the usual 300 and makes it 800.
        victim.m_fAdditiveHitIntensity = 500.0f;
        hitter.m_eCurrentAction = c.action;
        victim.InitiateKnockedDown(&hitter, c.intensity, static_cast<unsigned short>(victim.m_aCurrentBodyDirection + c.relative));
        Deliver();
        EXPECT_EQ(Playing(victim), c.anim);
        EXPECT_EQ(victim.m_nActionSubState, HIT_LEVEL3);
        // Adding the two counts shows that the other event was not sent as well: a skater's slash
        // is a stick check, a goalie's slash a plain successful hit.
        EXPECT_EQ(Count(ET_STICK_CHECK_SUCCEEDED) + Count(ET_HIT_SUCCEEDED), c.event == ET_NONE ? 0 : 1);
        if (c.event != ET_NONE) {
            ASSERT_NE(Last(c.event), nullptr);
            // A slash hits as hard as it hits, whatever came before.
            EXPECT_FLOAT_EQ(Last(c.event)->intensity, c.intensity);
        }
        EXPECT_FLOAT_EQ(victim.m_fAdditiveHitIntensity, c.action == A_SLASHING ? 500.0f : 800.0f);
        hitter.m_eCurrentAction = A_NONE;
    }
}

// By the levels for skaters 700 would be a mere stumble. The goalie's check action picks the table
// instead, so the victim takes a big hit and the event is that of a successful one.
TEST_F(Knockdown, AGoalieBodyCheckTakesItsOwnTable)
{
    tSkater& victim = skater(0, 0);
    tGoalie& g = goalie(1);
    Place(victim, g, 0);
    g.m_eCurrentAction = A_THROWCHECK;
    victim.InitiateKnockedDown(&g, 700.0f, Towards(victim, g));
    Deliver();
    EXPECT_EQ(Playing(victim), ANM_BIG_HIT1_FRONT);
    EXPECT_EQ(victim.m_nActionSubState, HIT_LEVEL2);
    ASSERT_NE(Last(ET_HIT_SUCCEEDED), nullptr);
    g.m_eCurrentAction = A_NONE;
}

TEST_F(Knockdown, TheSuccessfulHitIsTimedOnTheGameClock)
{
    tSkater& victim = skater(0, 0);
    tSkater& hitter = skater(1, 0);
    Place(victim, hitter, 0);
    tGame::pGameClock->counter = 612.5f;
    victim.InitiateKnockedDown(&hitter, 1100.0f, Towards(victim, hitter));
    EXPECT_FLOAT_EQ(hitter.m_fLastSuccessfulHitTime, 612.5f);
    // A stumble is no successful hit.
    tSkater& other = skater(1, 1);
    other.m_fLastSuccessfulHitTime = 3.0f;
    // Were a stumble counted, the 3 would be replaced by the clock's 612.5.
    skater(0, 1).InitiateKnockedDown(&other, 0.0f, 0);
    EXPECT_FLOAT_EQ(other.m_fLastSuccessfulHitTime, 3.0f);
}

// With the game clock stopped, the hit starts the victim's hit clock, which ends at 4, and makes
// the hitter his attack target. With the clock running, neither is touched.
TEST_F(Knockdown, DuringAStoppageHeGoesAfterTheHitter)
{
    for (bool running : {false, true}) {
        SCOPED_TRACE(running);
        tSkater& victim = skater(0, 0);
        tSkater& hitter = skater(1, 0);
        Place(victim, hitter, 0);
        // Both start out cleared, so that what the stopped pass sets cannot be taken for the work
        // of the running one.
        victim.m_pHitClock->Stop();
        victim.m_pAttackTarget = nullptr;
        if (running)
            tGame::pGameClock->Start();
        else
            tGame::pGameClock->Stop();
        victim.InitiateKnockedDown(&hitter, 1100.0f, Towards(victim, hitter));
        EXPECT_EQ(ClockRunning(victim.m_pHitClock), !running);
        EXPECT_EQ(victim.m_pAttackTarget, running ? nullptr : &hitter);
        if (!running) {
            EXPECT_FLOAT_EQ(victim.m_pHitClock->end, 4.0f);
        }
    }
    tGame::pGameClock->Start();
}

// A hit is big at 2000 even from a standing hitter, or at 1450 if the hitter moves at more than
// about 8. A victim who is throwing a check himself gives no big hit, even at 2500.
TEST_F(Knockdown, BigHits)
{
    struct Case {
        float intensity;
        float hitterSpeed;
        bool victimChecking;
        bool big;
    } cases[] = {
        {2000.0f, 0.0f, false, true},  {1450.0f, 8.1f, false, true}, {1450.0f, 7.9f, false, false},
        {1449.0f, 9.0f, false, false}, {2500.0f, 0.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.intensity << " at " << c.hitterSpeed);
        tSkater& victim = skater(0, 0);
        tSkater& hitter = skater(1, 0);
        Place(victim, hitter, 0);
        hitter.m_fMaxSpeed = 12.0f;
        // The hitter stands at y = 1.5, so a negative y velocity carries him into the victim. His
        // top speed is raised first to leave room for the 9.
        hitter.SetVelocity(bVector3(0.0f, -c.hitterSpeed, 0.0f));
        if (c.victimChecking)
            victim.m_eCurrentAction = A_THROWCHECK;
        victim.InitiateKnockedDown(&hitter, c.intensity, Towards(victim, hitter));
        Deliver();
        EXPECT_EQ(Count(ET_EVM_BIGHIT), c.big ? 1 : 0);
        if (c.big) {
            EXPECT_EQ(Last(ET_EVM_BIGHIT)->player0, Word(victim));
            EXPECT_EQ(Last(ET_EVM_BIGHIT)->player1, Word(hitter));
        }
    }
}

TEST_F(Knockdown, TheHumanVictimsPadShakes)
{
    tController pad(3);
    struct Case {
        float intensity;
        float rumble;  // 0: none
    } cases[] = {{0.0f, 0.0f}, {1100.0f, 0.5f}, {2000.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intensity);
        tSkater& victim = skater(0, 0);
        tSkater& hitter = skater(1, 0);
        Place(victim, hitter, 0);
        victim.m_pController = &pad;
        victim.InitiateKnockedDown(&hitter, c.intensity, Towards(victim, hitter));
        Deliver();
        // The pad lives on this function's stack and the ASSERT below can return early, so the
        // pointer is taken back first; otherwise the skater would keep pointing at a dead object.
        victim.m_pController = nullptr;
        ASSERT_EQ(Count(ET_RUMBLE_HIT), c.rumble > 0.0f ? 1 : 0);
        if (c.rumble > 0.0f) {
            EXPECT_EQ(Last(ET_RUMBLE_HIT)->subType, 3);
            EXPECT_FLOAT_EQ(Last(ET_RUMBLE_HIT)->intensity, c.rumble);
        }
    }
}

TEST_F(Knockdown, TheHardestHitsKnockTheHelmetOff)
{
    struct Case {
        bool fantasy;
        float intensity;
        bool comment, off;
    } cases[] = {
        {false, 1999.0f, false, false},
        {false, 2000.0f, true, true},
        {true, 2000.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.intensity << (c.fantasy ? " fantasy" : ""));
        tSkater& victim = skater(0, 0);
        tSkater& hitter = skater(1, 0);
        Place(victim, hitter, 0);
        // The flag stays set once a helmet has come off, so without this the fantasy case would
        // see the helmet lost in the case before it.
        victim.bDetachProp[ebp_Helmet] = 0;
        // A made-up face wears no helmet to lose.
        victim.bFantasyHead = 0;
        // The flag is global, so it is up for this one call; left set, it would reach later cases
        // and tests.
        g_FantasyHandler.m_bFantasyDescValid = c.fantasy;
        victim.InitiateKnockedDown(&hitter, c.intensity, Towards(victim, hitter));
        g_FantasyHandler.m_bFantasyDescValid = false;
        Deliver();
        EXPECT_EQ(victim.bDetachProp[ebp_Helmet], c.off ? 1 : 0);
        int comments = 0;
        // The generic commentary event is told apart by its sub-type, so the type alone would not
        // prove that the helmet line was asked for.
        for (const Posted& p : posted)
            comments += p.type == ET_COMMENTARY_GENERIC && p.subType == eCOMMENT_CC_Hit_HelmetOffAPlayer;
        EXPECT_EQ(comments, c.comment ? 1 : 0);
    }
}

}  // namespace
}  // namespace aitest
