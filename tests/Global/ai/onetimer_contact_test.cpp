// The puck meeting the stick of a skater who shoots it without holding it:
// the loose-puck lunge's puck joint takes it, a deflector's redirects it at
// half the speed it came with, less the sharper the turn, and a turn of a
// right angle or more drops it dead with no shot.
#include <cmath>

#include "Global/src/physics/CollisionContact.h"
#include "tests/Global/ai/shot_fixture.h"

namespace {

using shottest::kDown;
using shottest::kGoalLine;
using shottest::kNetBodyY;
using shottest::kUp;
using shottest::ShotFixture;

class OneTimerContact : public ShotFixture {
protected:
    // A contact of the puck with one of his spheres: `stick` 0 a body
    // sphere, 1 the stick's first, 2 the puck joint.
    static tCollisionContact Touch(tPlayer& p, int which)
    {
        tCollisionContact c;
        const unsigned body = static_cast<unsigned>(p.nNumBodyCollisionSpheres);
        const unsigned stick = static_cast<unsigned>(p.nNumStickCollisionSpheres);
        c.nFeatureIndex1 = which == 0 ? 0u : which == 1 ? body : body + stick;
        return c;
    }
    int Shots()
    {
        heard.clear();
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
        return Heard(ET_SHOT);
    }
    // The home wing lunging at a loose puck 3 m ahead of him, 10 m from
    // the away side's empty net.
    tSkater& Lunging()
    {
        Ice(2, 3);
        EmptyNet(1);
        tSkater& me = Home(1);
        Put(me, 0.0f, kNetBodyY - 13.0f, kUp);
        me.m_fMaxSpeed = 8.0f;
        PuckAt(0.0f, kNetBodyY - 10.0f);
        Settle();
        EXPECT_TRUE(me.InitiateOneTimeLoosePuck(20.461f));
        return me;
    }
    // The home wing in front of the away net, set to deflect a shot from
    // the point; the puck then placed at his blade, coming in along
    // `incoming` at 30 m/s.
    tSkater& Deflecting()
    {
        Ice(2, 3);
        AwayGoalie().m_fFatigueMeter = 100.0f;
        tSkater& me = Home(1);
        Put(me, 0.5f, 21.0f, kDown);
        PuckAt(0.0f, 8.0f);
        Settle();
        bVector3 impulse(0.0f, 0.0f, 0.0f);
        EXPECT_TRUE(me.InitiateDeflection(impulse, blade));
        return me;
    }
    void Incoming(const bVector2& direction)
    {
        pPuck->Teleport(bVector3(blade.x, blade.y, 0.0127f));
        const float n = std::hypot(direction.x, direction.y);
        pPuck->SetVelocityVector(bVector3(30.0f * direction.x / n, 30.0f * direction.y / n, 0.0f));
        pPuck->m_fLastShotSpeed = 30.0f;
        Shots();
    }

    bVector3 blade{0.0f, 0.0f, 0.0f};
};

// The lunge's callback: only his puck joint, during the lunge, takes a puck
// nobody holds (he owns it, the contact is consumed); any contact switches
// the puck joint off; the callback goes once the chance has.
TEST_F(OneTimerContact, TheLungeTakesThePuckOnlyOnItsPuckJoint)
{
    struct Case {
        const char* what;
        int sphere;
        bool lunging, owned, shot;
        bool takes, keepsCallback;
    };
    const Case cases[] = {
        {"the puck joint", 2, true, false, false, true, false},
        {"a body sphere", 0, true, false, false, false, true},
        {"the stick", 1, true, false, false, false, true},
        {"after the shot", 2, true, false, true, false, true},
        {"the lunge over", 2, false, false, false, false, false},
        {"the puck carried", 2, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tSkater& me = Lunging();
        if (!c.lunging)
            me.m_eCurrentAction = A_NONE;
        if (c.shot)
            me.m_nActionTemp = 1;
        if (c.owned) {
            ASSERT_TRUE(Away(0).PickupPuck(pPuck, false));
        }
        me.bCanCollideWithPuckJointSphere = 1;
        me.fPuckJointRadius = 0.6f;
        const tCollisionContact contact = Touch(me, c.sphere);
        float J = 0.0f;
        EXPECT_TRUE(me.BipedPuckOneTimeLoosePuckResolveCallback(&contact, J));
        EXPECT_EQ(pPuck->pOwner == &me, c.takes);
        EXPECT_EQ(J, c.takes ? 1.0f : 0.0f);
        EXPECT_EQ(me.fpBipedPuckResolveCallback != nullptr, c.keepsCallback);
        EXPECT_EQ(me.bCanCollideWithPuckJointSphere, 0);
        EXPECT_EQ(me.fPuckJointRadius, 0.0f);
    }
}

// Taken on the blade, the puck is held until the swing reaches its release
// frame and shot then; the puck joint is off meanwhile.
TEST_F(OneTimerContact, TheLungeHoldsThePuckToTheReleaseFrame)
{
    tSkater& me = Lunging();
    const tOneTimeLoosePuckGlue& row = static_cast<const tOneTimeLoosePuckGlue*>(me.m_pGlue)[me.m_nStateVariable];
    const tCollisionContact contact = Touch(me, 2);
    float J = 0.0f;
    ASSERT_TRUE(me.BipedPuckOneTimeLoosePuckResolveCallback(&contact, J));
    ASSERT_TRUE(me.HasPuck());
    int held = 0;
    while (me.HasPuck() && held < 60) {
        me.bCanCollideWithPuckJointSphere = 1;
        scene->Frame();
        ++held;
        if (me.HasPuck()) {
            EXPECT_EQ(me.bCanCollideWithPuckJointSphere, 0);
            EXPECT_EQ(me.m_nActionTemp, 0);
        }
    }
    ASSERT_FALSE(me.HasPuck());
    EXPECT_EQ(me.m_nActionTemp, 1);
    const float frame = me.pAnimations[0]->fTvalue * me.pAnimations[0]->pAASQActive->Interval.end;
    EXPECT_GE(frame, row.ReleaseFrame);
    EXPECT_EQ(me.m_pControllerContext, &tPlayer::Joy_Shooting);
    EXPECT_EQ(me.fpBipedPuckResolveCallback, nullptr);
}

// Beaten to the puck, the lunge dies away: a tenth of his speed lost each
// frame, the swing back at its own pace, and the puck joint left alone.
TEST_F(OneTimerContact, BeatenToThePuckTheLungeSlowsDown)
{
    tSkater& me = Lunging();
    const float scale = me.pAnimations[0]->fTimeScale;
    ASSERT_LT(scale, 1.0f) << "a lunge slowed to be made at his top speed";
    Put(Away(0), 0.6f, kNetBodyY - 10.6f, kUp);
    ASSERT_TRUE(Away(0).PickupPuck(pPuck, false));
    Settle();
    scene->Frame();
    ASSERT_EQ(me.m_eCurrentAction, A_ONETIME_LOOSE_PUCK);
    EXPECT_EQ(me.pAnimations[0]->fTimeScale, 1.0f);
    for (int i = 0; i < 3 && me.m_eCurrentAction == A_ONETIME_LOOSE_PUCK; ++i) {
        const float before = me.Current().fSpeed;
        scene->Frame();
        EXPECT_NEAR(me.Current().fSpeed, 0.9f * before, 0.02f * before + 0.01f) << i;
    }
    EXPECT_FALSE(me.HasPuck());
    EXPECT_EQ(Heard(ET_SHOT), 0);
}

// The deflector's callback lets everything but his puck joint, during the
// deflection, pass; out of the deflection, or with the puck held, it goes.
TEST_F(OneTimerContact, TheDeflectionRedirectsOnlyOnItsPuckJoint)
{
    struct Case {
        const char* what;
        int sphere;
        bool deflecting, owned, already;
        bool redirects, keepsCallback;
    };
    const Case cases[] = {
        {"the puck joint", 2, true, false, false, true, true},
        {"a body sphere", 0, true, false, false, false, true},
        {"the stick", 1, true, false, false, false, true},
        {"once redirected", 2, true, false, true, false, true},
        {"the deflection over", 2, false, false, false, false, false},
        {"the puck carried", 2, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tSkater& me = Deflecting();
        Incoming(bVector2(0.0f, 1.0f));
        if (!c.deflecting)
            me.m_eCurrentAction = A_NONE;
        if (c.already)
            me.m_nActionTemp = 1;
        if (c.owned) {
            ASSERT_TRUE(Away(0).PickupPuck(pPuck, false));
        }
        const tCollisionContact contact = Touch(me, c.sphere);
        float J = 0.0f;
        EXPECT_TRUE(me.BipedPuckDeflectionResolveCallback(&contact, J));
        EXPECT_EQ(Shots(), c.redirects ? 1 : 0);
        EXPECT_EQ(pPuck->m_eReleaseType == RT_DEFLECTED, c.redirects);
        EXPECT_EQ(J, c.redirects ? 1.0f : 0.0f);
        EXPECT_EQ(me.fpBipedPuckResolveCallback != nullptr, c.keepsCallback);
        if (c.redirects) {
            EXPECT_EQ(me.m_nActionTemp, 1);
            EXPECT_EQ(pPuck->pOwner, nullptr);
        }
    }
}

// Half the incoming speed, times the cosine of the turn; a turn of a right
// angle or more leaves the puck dead off his blade: released, no shot, and
// no spin drawn. The goalie goes off once the shot is under way, so that
// the aim is the net's own.
TEST_F(OneTimerContact, TheRedirectSpeedFallsWithTheTurn)
{
    struct Case {
        const char* what;
        float degrees;  // the incoming puck's heading off the line to the net
    };
    const Case cases[] = {{"straight on", 0.0f}, {"60 degrees", 60.0f}, {"90 degrees", 90.0f}, {"120 degrees", 120.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tSkater& me = Deflecting();
        EmptyNet(1);
        // Where he aims it, with nobody to read it.
        Incoming(bVector2(0.0f, 1.0f));
        const bVector4& from = pPuck->Current().v4Position;
        bVector3 aim(0.0f, 0.0f, 0.0f);
        me.ChooseBestShotTarget(aim, bVector3(from.x, from.y, from.z), false, szMiddle);
        const bVector3 out(aim.x - from.x, aim.y - from.y, aim.z - from.z);
        const float a = std::atan2(out.y, out.x) + c.degrees * 3.14159265f / 180.0f;
        Incoming(bVector2(std::cos(a), std::sin(a)));
        const float cosine =
            (std::cos(a) * out.x + std::sin(a) * out.y) / std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
        const tCollisionContact contact = Touch(me, 2);
        float J = 0.0f;
        const unsigned seed = g_unGameRandomSeed;
        ASSERT_TRUE(me.BipedPuckDeflectionResolveCallback(&contact, J));
        EXPECT_EQ(J, 1.0f);
        EXPECT_EQ(me.m_nActionTemp, 1) << "the chance is used";
        EXPECT_EQ(pPuck->pOwner, nullptr);
        const bVector4& v = pPuck->Current().v4Velocity;
        const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        const float expected = 15.0f * cosine;
        if (expected > 0.01f) {
            // Launched at that speed along its lob, of which the flat
            // part is kept when the aim lies at the puck's height.
            EXPECT_LE(speed, expected + 0.01f);
            EXPECT_GT(speed, 0.85f * expected);
            EXPECT_EQ(Shots(), 1);
            EXPECT_EQ(pPuck->m_eReleaseType, RT_DEFLECTED);
        } else {
            EXPECT_LT(speed, 0.5f) << "dead";
            EXPECT_EQ(Shots(), 0);
            EXPECT_NE(pPuck->m_eReleaseType, RT_DEFLECTED);
            EXPECT_EQ(g_unGameRandomSeed, seed);
        }
    }
}

// The frame after the redirect the deflector's pad comes back to the simple
// buttons and the callback is gone; standing follows the deflection.
TEST_F(OneTimerContact, AfterTheRedirectThePadComesBack)
{
    tSkater& me = Deflecting();
    Incoming(bVector2(0.0f, 1.0f));
    const tCollisionContact contact = Touch(me, 2);
    float J = 0.0f;
    ASSERT_TRUE(me.BipedPuckDeflectionResolveCallback(&contact, J));
    me.aDeflection();
    EXPECT_EQ(me.m_nActionTemp, 0);
    EXPECT_EQ(me.fpBipedPuckResolveCallback, nullptr);
    EXPECT_EQ(me.m_pControllerContext, &tPlayer::Joy_SimpleButtons);
    EXPECT_EQ(me.m_eNextAnim, ANM_STAND);
    // Played without its root rotation, on a record of its own.
    const tAnimInfo* playing = me.pAnimations[0]->pAnimInfo;
    EXPECT_EQ(playing->nApplyRootRotation, 0);
    EXPECT_NE(playing, gAnimController.pAnimList[playing->eAnimId]);
    EXPECT_EQ(gAnimController.pAnimList[playing->eAnimId]->nApplyRootRotation, 1);
}

}  // namespace
