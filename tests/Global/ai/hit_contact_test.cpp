// Body against body and stick against body: which contacts count as hits,
// what a counted contact does to each of the two players, and what a stick
// does to the man it hits. The match's event handler hands both to them.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/skater.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/physics/CollisionContact.h"
#include "tests/Global/ai/hit_fixture.h"

namespace aitest {
namespace {

class Contact : public HitTest {
protected:
    // Two players a metre apart across the ice, facing each other.
    void FaceOff(tPlayer& a, tPlayer& b, float y = 0.0f)
    {
        Stand(a, -0.5f, y, 0);
        Stand(b, 0.5f, y, 0x8000);
        Forget();
    }
    static tEvent* StickHit(tPlayer& stick, tPlayer& body)
    {
        tEvent* e = Make(ET_STICKHITPLAYER);
        e->m_pBodies[0] = static_cast<tPhysicsBiped*>(&stick);
        e->m_pBodies[1] = static_cast<tPhysicsBiped*>(&body);
        return e;
    }
    static void BodyHit(tPlayer& first, tPlayer& second, float intensity)
    {
        tEvent* e = Make(ET_PERSONHITPERSON);
        e->Players[0] = Word(first);
        e->Players[1] = Word(second);
        e->Intensity = intensity;
    }
};

TEST_F(Contact, GlidingBodiesCountOnlyAHardContact)
{
    // With the inverse masses summing to 1.1 and a restitution of 0.1 the
    // impulse is the closing speed itself.
    struct Case {
        float normalSpeed;
        int responses;
        bool hit;
        float impulse;
    } cases[] = {
        {0.5f, 0, false, -1.0f},   {0.0f, 0, false, -1.0f},   {-25.0f, 0, false, 25.0f},
        {-25.1f, 0, true, 25.1f},  {-30.0f, 1, false, 30.0f}, {-5.0f, 0, false, 5.0f},
    };
    tSkater& a = skater(0, 0);
    tSkater& b = skater(1, 0);
    FaceOff(a, b);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.normalSpeed);
        tCollisionContact contact;
        contact.rNormalSpeed = c.normalSpeed;
        contact.nResponseCount = c.responses;
        float impulse = 0.0f;
        EXPECT_EQ(a.TriggerContactEvent(&b, &contact, 1.1f, 0.1f, impulse), c.hit);
        EXPECT_NEAR(impulse, c.impulse, 1e-4f);
    }
}

TEST_F(Contact, TheHandlerHitsBothPlayersInTurn)
{
    // A bump between a carrier standing still and an opponent: it counts
    // against the carrier's grip whichever body the physics named first.
    for (bool carrierFirst : {true, false}) {
        SCOPED_TRACE(carrierFirst);
        settings().advanced.puckRetention = 0.5f;
        tSkater& carrier = skater(0, 0);
        tSkater& other = skater(1, 0);
        FaceOff(carrier, other);
        Carry(carrier);
        if (carrierFirst)
            BodyHit(carrier, other, 1500.0f);
        else
            BodyHit(other, carrier, 1500.0f);
        Deliver();
        EXPECT_FALSE(carrier.HasPuck());
        EXPECT_EQ(scene->puck->m_eReleaseType, RT_KNOCKEDLOOSE);
        // The bumper may not pick it straight up.
        EXPECT_TRUE(ClockRunning(other.m_pDisablePickup));
    }
}

TEST_F(Contact, ABumpJarsThePuckLooseByTheCarriersGrip)
{
    // At a retention of 0.8 a bump must be harder than 500 to take it.
    struct Case {
        float retention;
        float intensity;
        eAction carrierAction;
        bool sameSide;
        bool lost;
    } cases[] = {
        {0.8f, 500.0f, A_NONE, false, false},
        {0.8f, 501.0f, A_NONE, false, true},
        {0.0f, 101.0f, A_NONE, false, true},
        {0.0f, 100.0f, A_NONE, false, false},
        {1.0f, 100000.0f, A_NONE, false, false},
        // Busy carriers and team-mates keep it.
        {0.0f, 5000.0f, A_PASSING, false, false},
        {0.0f, 5000.0f, A_NONE, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.retention << " at " << c.intensity);
        settings().advanced.puckRetention = c.retention;
        tSkater& carrier = skater(0, 0);
        tSkater& bumper = c.sameSide ? skater(0, 1) : skater(1, 0);
        FaceOff(carrier, bumper);
        Carry(carrier);
        carrier.m_eCurrentAction = c.carrierAction;
        bumper.CollidedWithPlayer(&carrier, c.intensity);
        EXPECT_EQ(carrier.HasPuck(), !c.lost);
        // A bump knocks nobody down.
        EXPECT_NE(carrier.m_eCurrentAction, A_FALLDOWN);
        EXPECT_NE(bumper.m_eCurrentAction, A_FALLDOWN);
        carrier.m_eCurrentAction = A_NONE;
        if (scene->puck->pOwner != nullptr)
            scene->puck->ClearOwner(RT_KNOCKEDLOOSE);
    }
}

TEST_F(Contact, AGuardedPuckBeatsAPokeOnce)
{
    tSkater& guard = skater(0, 0);
    tSkater& poker = skater(1, 0);
    FaceOff(guard, poker);
    Carry(guard);
    guard.m_eCurrentAction = A_GUARD_PUCK;
    guard.m_nActionTemp = 1;
    poker.m_eCurrentAction = A_POKING;
    guard.CollidedWithPlayer(&poker, 2000.0f);
    guard.CollidedWithPlayer(&poker, 2000.0f);
    Deliver();
    ASSERT_EQ(Count(ET_GUARD_PUCK_SUCCEEDED), 1);
    const Posted* e = Last(ET_GUARD_PUCK_SUCCEEDED);
    EXPECT_EQ(e->team, guard.nTeamType);
    EXPECT_EQ(e->player0, Word(guard));
    EXPECT_EQ(e->player1, Word(poker));
    EXPECT_EQ(guard.m_nActionTemp, 0);
    EXPECT_TRUE(guard.HasPuck());
    EXPECT_EQ(guard.m_eCurrentAction, A_GUARD_PUCK);
}

TEST_F(Contact, ACarrierRunningIntoTheOtherGoalieStumbles)
{
    tSkater& carrier = skater(0, 0);
    tGoalie& g = goalie(1);
    FaceOff(carrier, g, 20.0f);
    Carry(carrier);
    carrier.CollidedWithPlayer(&g, 3000.0f);
    Deliver();
    EXPECT_EQ(carrier.m_eCurrentAction, A_FALLDOWN);
    EXPECT_EQ(Playing(carrier), ANM_STUMBLE_FROM_F);
    ASSERT_NE(Last(ET_HIT_CAUSED_STUMBLE), nullptr);
    EXPECT_FLOAT_EQ(Last(ET_HIT_CAUSED_STUMBLE)->intensity, 0.0f);
}

TEST_F(Contact, ASkaterRunningIntoAGoalieInFrontOfHisNetStumbles)
{
    struct Case {
        bool inFront;
        eAction skaterAction;
        bool stumbles;
    } cases[] = {
        {true, A_NONE, true},
        {false, A_NONE, false},
        // A check is judged as a check, not as a run into the goalie.
        {true, A_THROWCHECK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inFront << " " << c.skaterAction);
        tSkater& s = skater(0, 0);
        tGoalie& g = goalie(1);
        // The away side defends the +y net... or the -y one: wherever his
        // net is, he stands just out of it or well away.
        tNet* net = g.GetMyNet();
        ASSERT_NE(net, nullptr);
        const bVector2 mouth = net->GetPositionVector2();
        const float out = mouth.y > 0.0f ? -1.0f : 1.0f;
        const float y = mouth.y + out * (c.inFront ? 1.0f : 6.0f);
        Stand(g, 0.0f, y, out > 0.0f ? 0x4000 : 0xC000);
        Stand(s, 0.0f, y + out * 1.0f, out > 0.0f ? 0xC000 : 0x4000);
        Forget();
        s.m_eCurrentAction = c.skaterAction;
        s.CollidedWithPlayer(&g, 3000.0f);
        EXPECT_EQ(s.m_eCurrentAction == A_FALLDOWN, c.stumbles);
        EXPECT_NE(g.m_eCurrentAction, A_FALLDOWN);
        s.m_eCurrentAction = A_NONE;
    }
}

TEST_F(Contact, TheStickHitsTheVictimTheHandlerNames)
{
    // The physics names the stick's owner first and the body's second.
    tSkater& stick = skater(1, 0);
    tSkater& victim = skater(0, 0);
    FaceOff(victim, stick);
    Carry(victim);
    stick.m_eCurrentAction = A_SLASHING;
    StickHit(stick, victim);
    Deliver();
    EXPECT_EQ(victim.m_eCurrentAction, A_FALLDOWN);
    EXPECT_NE(stick.m_eCurrentAction, A_FALLDOWN);
    const Posted* e = Last(ET_STICK_CHECK_SUCCEEDED);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->player0, Word(victim));
    EXPECT_EQ(e->player1, Word(stick));
    // Connected: the end of his slash reports no miss.
    EXPECT_EQ(stick.m_nActionTemp, 1);
}

TEST_F(Contact, AStickOfTheSameSideOrOnAManDownDoesNothing)
{
    tSkater& victim = skater(0, 0);
    tSkater& mate = skater(0, 1);
    FaceOff(victim, mate);
    mate.m_eCurrentAction = A_SLASHING;
    StickHit(mate, victim);
    Deliver();
    EXPECT_EQ(victim.m_eCurrentAction, A_NONE);

    tSkater& opponent = skater(1, 0);
    FaceOff(victim, opponent);
    victim.m_eCurrentAction = A_FALLDOWN;
    victim.m_nActionSubState = HIT_LEVEL1;
    victim.m_fAdditiveHitIntensity = 0.0f;
    opponent.m_eCurrentAction = A_SLASHING;
    victim.StickHitPlayer(&opponent);
    Deliver();
    EXPECT_EQ(Count(ET_STICK_CHECK_SUCCEEDED), 0);
    EXPECT_FLOAT_EQ(victim.m_fAdditiveHitIntensity, 0.0f);
}

TEST_F(Contact, AGoaliesPokeTripsTheCarrierWithoutAReactionEvent)
{
    tSkater& carrier = skater(0, 0);
    tGoalie& g = goalie(1);
    FaceOff(carrier, g, 20.0f);
    Carry(carrier);
    g.m_eCurrentAction = A_POKING;
    g.m_nActionTemp = 0;
    carrier.StickHitPlayer(&g);
    Deliver();
    const Posted* e = Last(ET_STICK_CHECK_SUCCEEDED);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->subType, 2);
    EXPECT_EQ(e->team, g.nTeamType);
    EXPECT_EQ(Count(ET_STICK_CHECK_SUCCEEDED), 1);
    EXPECT_EQ(Count(ET_HIT_SUCCEEDED), 0);
    EXPECT_EQ(Count(ET_HIT_CAUSED_STUMBLE), 0);
    EXPECT_EQ(g.m_nActionTemp, 1);
    EXPECT_EQ(carrier.m_eCurrentAction, A_FALLDOWN);
    // Tripped from straight ahead: the goalie's poke table's first entry.
    EXPECT_EQ(Playing(carrier), ANM_BIG_HIT1_BACK);
    // It trips him hard enough to take the puck.
    EXPECT_FALSE(carrier.HasPuck());
    g.m_eCurrentAction = A_NONE;
}

TEST_F(Contact, DekingThroughACheck)
{
    struct Case {
        float dekeTime;   // of the deker's animation
        bool onFire;      // the checker's side
        bool credited;    // the deke not yet credited
        bool stumbles;
    } cases[] = {
        {0.3f, false, true, true},
        {0.6f, false, true, true},
        {0.61f, false, true, false},
        {0.3f, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dekeTime << (c.onFire ? " on fire" : ""));
        tSkater& checker = skater(0, 0);
        tSkater& deker = skater(1, 0);
        FaceOff(checker, deker);
        Carry(deker);
        scene->teams[0].m_bOnFire = c.onFire ? 1 : 0;
        checker.m_eCurrentAction = A_THROWCHECK;
        checker.m_pActionOpponent = &deker;
        deker.m_eCurrentAction = A_DEKE;
        deker.m_pActionOpponent = &checker;
        deker.m_nActionTemp = c.credited ? 1 : 0;
        deker.pAnimations[0]->fTvalue = c.dekeTime;
        sounds.ClearRequests();
        checker.CollidedWithPlayer(&deker, 300.0f);
        Deliver();
        scene->teams[0].m_bOnFire = 0;
        EXPECT_EQ(checker.m_eCurrentAction == A_FALLDOWN, c.stumbles);
        EXPECT_EQ(Count(ET_DEKE_CAUSED_STUMBLE), c.stumbles ? 1 : 0);
        if (c.stumbles) {
            EXPECT_FLOAT_EQ(Last(ET_DEKE_CAUSED_STUMBLE)->intensity, 1100.0f);
            ASSERT_NE(sounds.Request(0), nullptr);
            EXPECT_EQ(sounds.Request(0)->type, ET_SE_ANIM_DEKE_SUCCESSFUL);
        }
        // The checker went down: no credit to post, the deke keeps its mark.
        EXPECT_EQ(Count(ET_DEKE_SUCCEEDED), 0);
        EXPECT_TRUE(deker.HasPuck());
        checker.m_eCurrentAction = deker.m_eCurrentAction = A_NONE;
        checker.m_pActionOpponent = deker.m_pActionOpponent = nullptr;
    }
}

TEST_F(Contact, AGoalieInHisCreaseStaysUpAndTheDekeIsCredited)
{
    tGoalie& g = goalie(0);
    tSkater& deker = skater(1, 0);
    pTheGame->nDifficultyLevel = 0;
    FaceOff(g, deker, -20.0f);
    Carry(deker);
    g.m_bIsOutofCrease = false;
    g.m_eCurrentAction = A_THROWCHECK;
    g.m_pActionOpponent = &deker;
    deker.m_eCurrentAction = A_DEKE;
    deker.m_pActionOpponent = &g;
    deker.m_nActionTemp = 1;
    deker.pAnimations[0]->fTvalue = 0.2f;
    g.m_pCheckClock->Stop();
    g.CollidedWithPlayer(&deker, 300.0f);
    g.CollidedWithPlayer(&deker, 300.0f);
    Deliver();
    EXPECT_EQ(g.m_eCurrentAction, A_THROWCHECK);
    ASSERT_EQ(Count(ET_DEKE_SUCCEEDED), 1);
    const Posted* e = Last(ET_DEKE_SUCCEEDED);
    EXPECT_EQ(e->team, deker.nTeamType);
    EXPECT_EQ(e->player0, Word(deker));
    EXPECT_EQ(e->player1, Word(g));
    EXPECT_EQ(deker.m_nActionTemp, 0);
    EXPECT_TRUE(ClockRunning(g.m_pCheckClock));
    EXPECT_FLOAT_EQ(g.m_pCheckClock->end, 7.0f);
    g.m_eCurrentAction = deker.m_eCurrentAction = A_NONE;
    g.m_pActionOpponent = deker.m_pActionOpponent = nullptr;
}

TEST_F(Contact, AHeadOnBumpThroughThePhysicsJarsThePuckByTheGrip)
{
    // Two men skating into each other, one with the puck, neither checking:
    // the physics reports the contact, and only the carrier's grip decides.
    // A fresh pair each time, the other pair well out of the way.
    for (int pair : {0, 1}) {
        const float retention = pair == 0 ? 0.0f : 1.0f;
        SCOPED_TRACE(retention);
        settings().advanced.puckRetention = retention;
        tSkater& carrier = skater(0, pair);
        tSkater& other = skater(1, pair);
        Stand(carrier, 0.0f, -4.0f, 0x4000);
        Stand(other, 0.0f, 4.0f, 0xC000);
        Stand(skater(0, 1 - pair), -8.0f, -15.0f, 0x4000);
        Stand(skater(1, 1 - pair), 8.0f, -15.0f, 0x4000);
        Carry(carrier);
        // He skates straight on rather than deke round the man.
        carrier.m_pDekeClock->Reset(0.0f, 100.0f, 1.0f);
        carrier.m_pDekeClock->Start();
        Forget();
        Scene::SkateOff(carrier, 7.0f, 0x4000);
        Scene::SkateOff(other, 7.0f, 0xC000);
        int hits = 0;
        for (int frame = 0; frame < 120 && hits == 0; ++frame) {
            scene->Frame();
            hits = Count(ET_PERSONHITPERSON);
        }
        ASSERT_GE(hits, 1);
        const Posted* contact = Last(ET_PERSONHITPERSON);
        ASSERT_GT(contact->intensity, 100.0f);
        EXPECT_EQ(carrier.HasPuck(), retention == 1.0f);
        EXPECT_NE(carrier.m_eCurrentAction, A_FALLDOWN);
        EXPECT_NE(other.m_eCurrentAction, A_FALLDOWN);
        if (scene->puck->pOwner != nullptr)
            scene->puck->ClearOwner(RT_KNOCKEDLOOSE);
    }
}

}  // namespace
}  // namespace aitest
