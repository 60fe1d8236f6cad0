// A person's physics body: registration, velocities, impulses, heading,
// the goalie's net radius, contact events and knocked-off equipment.
#include <cmath>
#include <vector>

#include "Global/src/ai/aipuck.h"
#include "Global/src/phobject/PhysicsBiped.h"
#include "Global/src/phobject/PhysicsProp.h"
#include "puck_fixture.h"

// Exercises tPhysicsBiped mostly by calling its steps by hand: PrePhysicsTask opens a frame,
// Integrate fills the trial slot from the current one, and PostPhysicsTask deals with loose
// equipment. Tests that call Integrate directly first set rFrameTime and rT1 in tPhysicsEngine,
// which the engine would otherwise supply. The list of dynamic objects, the collision ids and the
// event lists are shared by all bodies, so the counts checked here depend on which bodies are
// alive at that moment.
class BipedBody : public RinkFixture {};

namespace {

// Compares addresses, and only among the first nNumDynamicObjects entries, the part of the array
// in use.
bool IsDynamic(tDynamicPhysicsObject* body)
{
    for (int i = 0; i < tPhysicsEngine::nNumDynamicObjects; ++i)
        if (tPhysicsEngine::DynamicObjects[i] == body)
            return true;
    return false;
}

}  // namespace

TEST_F(BipedBody, ConstructionRegistersEveryoneButTheBench)
{
    struct Case {
        eObjectType type;
        bool connected;
        int body, stick;
    };
    // The goalie has more spheres than the others, 61 on the body and 20 on the stick. The bench
    // gets the skater's spheres but stays out of the engine and so has no collision id.
    const Case cases[] = {{SKATER, true, 34, 15}, {GOALIE, true, 61, 20}, {REFEREE, true, 34, 15},
                          {BENCH, false, 34, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        tPhysicsBiped b(c.type);
        EXPECT_EQ(b.id, oidBiped);
        EXPECT_EQ(b.IntegratorType, eit_Euler);
        EXPECT_EQ(b.nStateVectorDimension, 4);
        EXPECT_EQ(b.bIsConnectedToPhysicsEngine != 0, c.connected);
        EXPECT_EQ(IsDynamic(&b), c.connected);
        EXPECT_EQ(b.nCollisionEngineUniqueID >= 0, c.connected);
        EXPECT_EQ(b.nNumBodyCollisionSpheres, c.body);
        EXPECT_EQ(b.nNumStickCollisionSpheres, c.stick);
        // This is 1/90, a mass of 90, which the impulse tests below count on.
        EXPECT_FLOAT_EQ(b.rOneOverMass, 0.011111111f);
        EXPECT_EQ(b.rBipedNetCollisionRadius, 0.5f);
        // The flags are joined bit by bit, so the result is 1 only if all five are 1.
        EXPECT_EQ(b.bCanCollideWithPuck & b.bCanCollideWithBipeds & b.bCanCollideWithBoards & b.bCanCollideWithNet &
                      b.bCanCollideWithProps,
                  1);
        EXPECT_EQ(b.bDetectBipedStickCollisions, 0);
        EXPECT_EQ(b.bDetectPuckStickCollisions, 1);
        EXPECT_EQ(b.bCanPushPucksThroughNetOpening, 0);
        EXPECT_EQ(b.WorldMatrix, &b.WorldMatrixBuffers[b.nCurrState]);
        EXPECT_EQ(b.Current().a.v4Position.w, 1.0f);
        EXPECT_EQ(b.PrePhysicsFunction, &tPhysicsBiped::PrePhysicsTask);
        EXPECT_EQ(b.PostPhysicsFunction, &tPhysicsBiped::PostPhysicsTask);
    }
    // Each body went out of scope at the end of its round, and its destructor took it off the
    // list.
    EXPECT_EQ(tPhysicsEngine::nNumDynamicObjects, 0);
}

TEST_F(BipedBody, CollisionIdsAreTakenAndGivenBack)
{
    tPhysicsBiped* people[tCollisionEngine::MAX_BIPED_IDS];
    // Uses up every id, handed out in order from 0.
    for (int i = 0; i < tCollisionEngine::MAX_BIPED_IDS; ++i) {
        people[i] = new tPhysicsBiped(SKATER);
        EXPECT_EQ(people[i]->nCollisionEngineUniqueID, i);
    }
    {
        // With no id left the body is still built and gets -1. Its destruction must not give back
        // an id that belongs to somebody else.
        tPhysicsBiped extra(SKATER);
        EXPECT_EQ(extra.nCollisionEngineUniqueID, -1);
    }
    // Read before the delete, since the body cannot be asked afterwards. It is then the only free
    // id, so the new person must get it, whatever his type.
    const int freed = people[5]->nCollisionEngineUniqueID;
    delete people[5];
    people[5] = new tPhysicsBiped(GOALIE);
    EXPECT_EQ(people[5]->nCollisionEngineUniqueID, freed);
    for (tPhysicsBiped* p : people)
        delete p;
}

TEST_F(BipedBody, ConnectAndDisconnectAreIdempotent)
{
    tPhysicsBiped b(SKATER);
    b.DisconnectFromPhysicsEngine();
    b.DisconnectFromPhysicsEngine();
    EXPECT_EQ(tPhysicsEngine::nNumDynamicObjects, 0);
    // Written straight into the slot, past SetVelocity, so fSpeed does not know of it. Connecting
    // works the speed out again: 3 and 4 give 5.
    b.Current().b.v4Velocity = bVector4(3.0f, 4.0f, 0.0f, 0.0f);
    b.ConnectToPhysicsEngine();
    b.ConnectToPhysicsEngine();
    EXPECT_EQ(tPhysicsEngine::nNumDynamicObjects, 1);
    EXPECT_FLOAT_EQ(b.Current().fSpeed, 5.0f);
}

TEST_F(BipedBody, SetVelocityIsPlanarAndCappedAt20)
{
    struct Case {
        bVector3 in;
        float x, y, speed;
    };
    // The z part is dropped before the speed is measured, so (3, 4, 7) counts as 5. (30, 40) has
    // length 50 and is scaled by 20/50 to (12, 16). Exactly 20 is left as it is.
    const Case cases[] = {
        {bVector3(30.0f, 40.0f, 5.0f), 12.0f, 16.0f, 20.0f},
        {bVector3(3.0f, 4.0f, 7.0f), 3.0f, 4.0f, 5.0f},
        {bVector3(-20.0f, 0.0f, 0.0f), -20.0f, 0.0f, 20.0f},
        {bVector3(0.0f, -25.0f, 0.0f), 0.0f, -20.0f, 20.0f},
    };
    tPhysicsBiped b(SKATER);
    for (const Case& c : cases) {
        b.SetVelocity(c.in);
        const bVector4& v = b.Current().b.v4Velocity;
        EXPECT_FLOAT_EQ(v.x, c.x);
        EXPECT_FLOAT_EQ(v.y, c.y);
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.w, 0.0f);
        EXPECT_FLOAT_EQ(b.Current().fSpeed, c.speed);
    }
}

TEST_F(BipedBody, ImpulseOnTheTrialSlotLocksTheVelocityForTheFrame)
{
    tPhysicsBiped b(SKATER);
    // For a skater 34 + 15 + 1 = 50 entries. They are set to zero so that what is read later comes
    // from the impulse alone.
    const int count = b.nNumBodyCollisionSpheres + b.nNumStickCollisionSpheres + 1;
    for (int i = 0; i < count; ++i)
        b.v4CollisionSphereVelocities[i] = bVector4(0.0f, 0.0f, 0.0f, 0.0f);

    // 90 divided by the mass of 90 adds 1 m/s along x. The 9 along z is thrown away, for the body
    // as for its spheres.
    b.AddWorldSpaceImpulse(bVector3(90.0f, 0.0f, 9.0f), b.nTrialState);
    const bVector4& v = b.Trial().b.v4Velocity;
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_FLOAT_EQ(b.Trial().fSpeed, 1.0f);
    EXPECT_EQ(b.bLockVelocity, 1);
    for (int i = 0; i < count; ++i) {
        EXPECT_FLOAT_EQ(b.v4CollisionSphereVelocities[i].x, 1.0f);
        EXPECT_EQ(b.v4CollisionSphereVelocities[i].z, 0.0f);
    }

    // While the lock is on, the call changes nothing. The current slot still reads 0 because the
    // impulse went to the trial slot.
    b.SetVelocity(bVector3(5.0f, 5.0f, 0.0f));
    EXPECT_EQ(b.Current().b.v4Velocity.x, 0.0f);
    EXPECT_EQ(b.Current().b.v4Velocity.y, 0.0f);

    // The next frame's hook unlocks it.
    tPhysicsBiped::PrePhysicsTask(&b, 1.0f / 60.0f);
    EXPECT_EQ(b.bLockVelocity, 0);
    b.SetVelocity(bVector3(5.0f, 5.0f, 0.0f));
    EXPECT_EQ(b.Current().b.v4Velocity.x, 5.0f);
}

TEST_F(BipedBody, ImpulseOnTheCurrentSlotNeitherLocksNorMovesSpheres)
{
    tPhysicsBiped b(SKATER);
    b.v4CollisionSphereVelocities[0] = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    b.SetVelocity(bVector3(19.0f, 0.0f, 0.0f));
    // 900 over a mass of 90 adds 10 m/s along y. This goes to the current slot, so the spheres
    // keep their velocities and later calls of SetVelocity are not blocked.
    b.AddWorldSpaceImpulse(bVector3(0.0f, 900.0f, 0.0f), b.nCurrState);
    EXPECT_EQ(b.bLockVelocity, 0);
    EXPECT_EQ(b.v4CollisionSphereVelocities[0].y, 0.0f);
    // (19, 10) is over the cap: scaled back to 20 m/s along the same line.
    const bVector4& v = b.Current().b.v4Velocity;
    EXPECT_FLOAT_EQ(b.Current().fSpeed, 20.0f);
    EXPECT_NEAR(v.x * v.x + v.y * v.y, 400.0f, 1e-3f);
    EXPECT_NEAR(v.y / v.x, 10.0f / 19.0f, 1e-5f);
}

TEST_F(BipedBody, HeadingTurnsTheShortWayOverTheFrame)
{
    struct Case {
        unsigned short from, to;
        float along;
        unsigned short expected;
    };
    // Headings are 16 bits, 65536 to the turn, and their difference is taken as a signed value.
    // From 65000 to 500 is +1036, so half way is 65518. From 0 to 65533 is -3, and half of it is
    // cut to -1, giving 65535. A difference of exactly half a turn, 32768, counts as negative,
    // hence 49152.
    const Case cases[] = {
        {65000, 500, 0.5f, 65518},  {500, 65000, 0.5f, 65518}, {1000, 3000, 0.25f, 1500},
        {0, 3, 0.5f, 1},            {0, 65533, 0.5f, 65535},    {100, 200, 1.0f, 200},
        {0, 32768, 0.5f, 49152},
    };
    tPhysicsBiped b(SKATER);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        b.SetOrientationT0(c.from);
        tPhysicsBiped::PrePhysicsTask(&b, 1.0f / 60.0f);
        b.SetOrientationT1(c.to);
        EXPECT_EQ(b.GetOrientationT1(), c.to);
        tPhysicsEngine::rFrameTime = 0.02f;
        // The share of the turn is rT1 over rFrameTime. The step of 0.01 passed to Integrate has
        // no part in it: the quarter case turns by 500 of its 2000 with the same step.
        tPhysicsEngine::rT1 = 0.02f * c.along;
        b.Integrate(0.01f);
        EXPECT_EQ(b.aTheta, c.expected);
    }
}

TEST_F(BipedBody, IntegrateMovesTheTrialSlotAndItsWorldMatrix)
{
    tPhysicsBiped b(SKATER);
    b.Teleport(bVector3(1.0f, 2.0f, 0.0f));
    b.SetVelocity(bVector3(2.0f, -4.0f, 0.0f));
    tPhysicsBiped::PrePhysicsTask(&b, 0.5f);
    b.SetOrientationT1(16384);
    tPhysicsEngine::rFrameTime = 0.5f;
    tPhysicsEngine::rT1 = 0.5f;
    // Cleared by hand so that the check further down proves Integrate sets it. Spheres placed for
    // the old position would otherwise be taken as current.
    b.m_bSpheresOrientationAndPositionDirty = 0;
    b.Integrate(0.5f);

    const bVector4& p = b.Trial().a.v4Position;
    // 1 + 2 * 0.5 = 2 and 2 - 4 * 0.5 = 0. The current slot must still hold the start of the step,
    // as checked below.
    EXPECT_FLOAT_EQ(p.x, 2.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.w, 1.0f);
    EXPECT_FLOAT_EQ(b.Trial().b.v4Velocity.x, 2.0f);
    EXPECT_FLOAT_EQ(b.Trial().fSpeed, std::sqrt(20.0f));
    EXPECT_FLOAT_EQ(b.Current().a.v4Position.x, 1.0f);
    EXPECT_EQ(b.WorldMatrix, &b.WorldMatrixBuffers[b.nTrialState]);
    EXPECT_FLOAT_EQ(b.WorldMatrix->m41, 2.0f);
    // A quarter turn: the first row points along +y.
    EXPECT_NEAR(b.WorldMatrix->m11, 0.0f, 1e-4f);
    EXPECT_NEAR(b.WorldMatrix->m12, 1.0f, 1e-4f);
    EXPECT_NEAR(b.WorldMatrix->m21, -1.0f, 1e-4f);
    EXPECT_EQ(b.m_bSpheresOrientationAndPositionDirty, 1);
    // The other buffer still holds the body at T0.
    EXPECT_FLOAT_EQ(b.WorldMatrixBuffers[b.nCurrState].m41, 1.0f);
}

TEST_F(BipedBody, TeleportAndAdjustPosition)
{
    tPhysicsBiped b(SKATER);
    b.SetVelocity(bVector3(1.0f, 1.0f, 0.0f));
    b.m_bSpheresOrientationAndPositionDirty = 0;
    b.Teleport(bVector3(3.0f, -4.0f, 0.5f));
    // Both slots and both matrices have to move, or the body would still be at its old place in
    // one of them. The velocity is kept.
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(b.SV[s].a.v4Position.x, 3.0f);
        EXPECT_EQ(b.SV[s].a.v4Position.y, -4.0f);
        EXPECT_EQ(b.SV[s].a.v4Position.w, 1.0f);
        EXPECT_EQ(b.WorldMatrixBuffers[s].m41, 3.0f);
        EXPECT_EQ(b.WorldMatrixBuffers[s].m43, 0.5f);
    }
    EXPECT_EQ(b.Current().b.v4Velocity.x, 1.0f);
    EXPECT_EQ(b.m_bSpheresOrientationAndPositionDirty, 1);

    // Puts the pointer where Integrate leaves it. The correction goes to the trial slot and to the
    // matrix pointed at, and the current slot stays at 3.
    b.WorldMatrix = &b.WorldMatrixBuffers[b.nTrialState];
    b.AdjustPositionVector(bVector4(0.5f, 0.25f, 0.0f, 0.0f));
    EXPECT_EQ(b.Trial().a.v4Position.x, 3.5f);
    EXPECT_EQ(b.Trial().a.v4Position.y, -3.75f);
    EXPECT_EQ(b.Current().a.v4Position.x, 3.0f);
    EXPECT_EQ(b.WorldMatrix->m41, 3.5f);
    EXPECT_EQ(b.WorldMatrix->m42, -3.75f);
}

TEST_F(BipedBody, PartitioningUsesThePelvisOnTheIce)
{
    tPhysicsBiped b(SKATER);
    b.Teleport(bVector3(5.0f, 6.0f, 0.0f));
    // The pelvis is read from the joint buffer of T1 and added to the body's position: 5 + 0.25
    // and 6 - 0.5. Its height of 1 is ignored, and the result lies at z 0.
    bMatrix4x4& pelvis = b.JointMatrixBuffers[b.nJointBufferIndexT1][eBJI_Pelvis];
    pelvis.m41 = 0.25f;
    pelvis.m42 = -0.5f;
    pelvis.m43 = 1.0f;
    b.BuildWorldPartitioningInfo();
    EXPECT_FLOAT_EQ(b._v3Position.x, 5.25f);
    EXPECT_FLOAT_EQ(b._v3Position.y, 5.5f);
    EXPECT_EQ(b._v3Position.z, 0.0f);
    tPhysicsBiped::PrePhysicsTask(&b, 0.1f);
    EXPECT_FLOAT_EQ(b.rRadiusOfInfluence, 3.5f);
}

TEST_F(BipedBody, GoalieNetRadiusGrowsBehindTheLineOrWithThePuck)
{
    tPhysicsBiped g(GOALIE);
    tPuck puck;

    g.Teleport(bVector3(0.0f, 24.0f, 0.0f));
    // The radius moves by 0.8 a second between 0.1 and 0.5, so 0.25 s make a difference of 0.2:
    // 0.1, 0.3, 0.5, and then it stays.
    g.rBipedNetCollisionRadius = 0.1f;
    tPhysicsBiped::PrePhysicsTask(&g, 0.25f);
    EXPECT_FLOAT_EQ(g.rBipedNetCollisionRadius, 0.3f);
    tPhysicsBiped::PrePhysicsTask(&g, 0.25f);
    EXPECT_FLOAT_EQ(g.rBipedNetCollisionRadius, 0.5f);
    tPhysicsBiped::PrePhysicsTask(&g, 0.25f);
    EXPECT_EQ(g.rBipedNetCollisionRadius, 0.5f);

    g.Teleport(bVector3(0.0f, -23.0f, 0.0f));
    tPhysicsBiped::PrePhysicsTask(&g, 0.25f);
    EXPECT_FLOAT_EQ(g.rBipedNetCollisionRadius, 0.3f);
    // 0.3 less 0.4 would be below zero; the radius stops at 0.1.
    tPhysicsBiped::PrePhysicsTask(&g, 0.5f);
    EXPECT_EQ(g.rBipedNetCollisionRadius, 0.1f);

    // Still in front of the line at -23, so the growth can only come from the puck. The pointer is
    // cleared again before the next move, which leaves the position as the sole reason there.
    g.pMyPuck = &puck;
    tPhysicsBiped::PrePhysicsTask(&g, 0.25f);
    EXPECT_FLOAT_EQ(g.rBipedNetCollisionRadius, 0.3f);
    g.pMyPuck = nullptr;

    // Behind the other goal line counts too.
    g.Teleport(bVector3(0.0f, -23.9f, 0.0f));
    tPhysicsBiped::PrePhysicsTask(&g, 0.25f);
    EXPECT_FLOAT_EQ(g.rBipedNetCollisionRadius, 0.5f);

    tPhysicsBiped s(SKATER);
    s.Teleport(bVector3(0.0f, 0.0f, 0.0f));
    // A whole second in mid-rink would shrink a goalie's radius to 0.1. A skater's does not
    // change.
    tPhysicsBiped::PrePhysicsTask(&s, 1.0f);
    EXPECT_EQ(s.rBipedNetCollisionRadius, 0.5f);
}

TEST_F(BipedBody, ContactEventNeedsAnApproachAndMoreThan25)
{
    struct Case {
        float normalSpeed;
        int responses;
        float impulse;
        bool triggers;
    };
    // With these arguments the impulse is 2.5 times the approach speed, so 10 gives exactly 25,
    // which is not enough, and 11 gives 27.5. An earlier response stops the event but not the
    // impulse. Bodies at rest or moving apart get -1.
    const Case cases[] = {
        {-10.0f, 0, 25.0f, false}, {-11.0f, 0, 27.5f, true}, {-11.0f, 1, 27.5f, false},
        {0.0f, 0, -1.0f, false},   {2.0f, 0, -1.0f, false},
    };
    tPhysicsBiped a(SKATER), b(SKATER);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.normalSpeed);
        tCollisionContact contact;
        contact.rNormalSpeed = c.normalSpeed;
        contact.nResponseCount = c.responses;
        float impulse = 0.0f;
        EXPECT_EQ(a.TriggerContactEvent(&b, &contact, 0.5f, 0.25f, impulse), c.triggers);
        EXPECT_FLOAT_EQ(impulse, c.impulse);
        float unused = 0.0f;
        EXPECT_FALSE(a.BipedPuckCallback(&contact, unused));
    }
}

TEST_F(BipedBody, DetachPostsTheHelmetEventForEveryPropType)
{
    for (int t = 0; t < ebp_NumProps; ++t) {
        SCOPED_TRACE(t);
        tPhysicsBiped b(SKATER);
        const int before = CountPosted(ET_HELMET_KNOCKED_OFF);
        // Detaching is only a request: it sets the flag and posts the event. The loose prop is not
        // made until PostPhysicsTask runs.
        b.DetachProp(static_cast<ePropType>(t));
        EXPECT_EQ(b.bDetachProp[t], 1);
        EXPECT_EQ(CountPosted(ET_HELMET_KNOCKED_OFF), before + 1);
    }
}

TEST_F(BipedBody, FantasyHeadKeepsItsHelmetButNotItsGloves)
{
    tPhysicsBiped b(SKATER);
    b.bFantasyHead = 1;
    const int before = CountPosted(ET_HELMET_KNOCKED_OFF);
    // Refused before anything is recorded, so there is neither a flag nor an event. Only the
    // helmet is tied to the head; the glove goes the normal way.
    b.DetachProp(ebp_Helmet);
    EXPECT_EQ(b.bDetachProp[ebp_Helmet], 0);
    EXPECT_EQ(CountPosted(ET_HELMET_KNOCKED_OFF), before);
    b.DetachProp(ebp_LeftGlove);
    EXPECT_EQ(b.bDetachProp[ebp_LeftGlove], 1);
    EXPECT_EQ(CountPosted(ET_HELMET_KNOCKED_OFF), before + 1);
}

TEST_F(BipedBody, PostPhysicsMakesEachLoosePropOnceAndAttachTakesItBack)
{
    tPhysicsBiped b(SKATER);
    // Switched on so that the test can see it go off: a person who has lost his stick must no
    // longer detect contacts with it.
    b.bDetectBipedStickCollisions = 1;
    b.DetachProp(ebp_Stick);
    tPhysicsBiped::PostPhysicsTask(&b);
    EXPECT_EQ(b.bDetectBipedStickCollisions, 0);
    EXPECT_EQ(b.bDetachProp[ebp_Stick], 0);
    ASSERT_NE(b.pProps[ebp_Stick], nullptr);
    // Kept to prove that the second request leaves the same object in place and does not make
    // another.
    tDrawableProp* stick = b.pProps[ebp_Stick];
    EXPECT_EQ(stick->PropID, ebp_Stick);
    for (int t = 0; t < ebp_NumProps; ++t) {
        if (t != ebp_Stick) {
            EXPECT_EQ(b.pProps[t], nullptr);
        }
    }

    // A second request while the stick is loose only clears the flag.
    b.DetachProp(ebp_Stick);
    tPhysicsBiped::PostPhysicsTask(&b);
    EXPECT_EQ(b.pProps[ebp_Stick], stick);
    EXPECT_EQ(b.bDetachProp[ebp_Stick], 0);

    b.AttachProp(ebp_Stick);
    EXPECT_EQ(b.pProps[ebp_Stick], nullptr);
    // Attaching something that is not loose must do no harm.
    b.AttachProp(ebp_Stick);
    EXPECT_EQ(b.pProps[ebp_Stick], nullptr);
}

TEST_F(BipedBody, SkatesThroughTheEngine)
{
    tPhysicsBiped b(SKATER);
    // Leaves the skating alone to move the body, with nothing on the rink to push it off its line.
    b.bCanCollideWithBoards = b.bCanCollideWithNet = b.bCanCollideWithPuck = 0;
    b.Teleport(bVector3(0.0f, 0.0f, 0.0f));
    b.SetVelocity(bVector3(3.0f, 0.0f, 0.0f));
    // A step of no length opens the frame without letting time pass, and the heading for its end
    // is set after it.
    tPhysicsBiped::PrePhysicsTask(&b, 0.0f);
    b.SetOrientationT1(8192);
    Run(30);
    // 30 frames of 1/60 s at 3 m/s cover 1.5 m. The body has turned by an eighth, yet y stays 0:
    // the heading does not bend the velocity.
    EXPECT_NEAR(b.Current().a.v4Position.x, 1.5f, 1e-3f);
    EXPECT_NEAR(b.Current().a.v4Position.y, 0.0f, 1e-5f);
    EXPECT_EQ(b.aTheta, 8192);
    EXPECT_NEAR(b.WorldMatrix->m41, b.Current().a.v4Position.x, 1e-6f);
}

TEST_F(BipedBody, CarriedPuckIntegratesWithItsCarrier)
{
    tPhysicsBiped b(SKATER);
    // The game puck is its own physics body and says so to the carrier.
    tPuck puck;
    tPuck& body = puck;
    ASSERT_NE(tPhysicsBiped::CarriedPuckBody, nullptr);
    ASSERT_EQ(tPhysicsBiped::CarriedPuckBody(&puck), static_cast<tPhysicsPuck*>(&puck));
    body.Teleport(bVector3(0.0f, 0.0f, tDrawablePuck::rHalfHeight));
    body.SetVelocityVector(bVector3(2.0f, 0.0f, 0.0f));
    // Marks the puck as not to be integrated on its own. The carrier moves it all the same and
    // must leave the flag at 1 when he is done.
    body.bNoIntegrate = 1;
    tPhysicsEngine::rFrameTime = 0.5f;
    tPhysicsEngine::rT1 = 0.5f;

    // Without a carried puck the puck body is left alone.
    b.Integrate(0.5f);
    EXPECT_EQ(body.Trial().v4Position.x, body.Current().v4Position.x);

    b.pMyPuck = &puck;
    b.Integrate(0.5f);
    // At 2 m/s for 0.5 s the puck covers up to 1 m. The bound is loose because the test asks only
    // whether it moved along.
    EXPECT_GT(body.Trial().v4Position.x, 0.5f);
    EXPECT_EQ(body.bNoIntegrate, 1);
    // The puck was declared after the person and is destroyed first, so he must not keep a pointer
    // to it.
    b.pMyPuck = nullptr;
}

TEST_F(BipedBody, PhysicsEventsNameThePersonAndTheJointHit)
{
    tPhysicsBiped goalie(GOALIE);
    goalie.nRosterNumber = 1;
    goalie.nTeamType = 1;
    tPhysicsBiped skater(SKATER);
    skater.nRosterNumber = 12;
    skater.nTeamType = 0;
    tPhysicsBiped nobody(REFEREE);
    tPhysicsPuck puck;

    struct Case {
        tPhysicsBiped* person;
        int sphere;
        int id;
        int joint;
    };
    // The id is the roster number plus 256 for team 1: 1 + 256 = 257, while 12 on team 0 stays 12.
    // A person given neither reports -1. Sphere numbers run through the body first and then the
    // stick, so 61 is the goalie's first stick sphere, and 40 lies on the skater's stick because
    // his body ends at 33.
    const Case cases[] = {
        {&goalie, 5, 257, GoalieSphereList[5].nJointIndex},
        {&goalie, 60, 257, GoalieSphereList[60].nJointIndex},
        {&goalie, 61, 257, tPhysicsEventSystem::eBJI_R_Prop},  // the stick reports the stick hand
        {&skater, 16, 12, PlayerSphereList[16].nJointIndex},
        {&skater, 40, 12, tPhysicsEventSystem::eBJI_R_Prop},
        {&nobody, 0, -1, PlayerSphereList[0].nJointIndex},
    };
    for (const Case& c : cases) {
        tPhysicsEvent* e = tPhysicsEventSystem::GetEvent();
        ASSERT_NE(e, nullptr);
        e->nEventType = ET_PUCKHITPLAYER;
        e->o1 = c.person;
        e->o2 = &puck;
        e->v3Location = bVector3(0.0f, 0.0f, 0.0f);
        e->rIntensity = 2.0f;
        e->nExtraInfo = c.sphere;
    }
    tPhysicsEvent* hit = tPhysicsEventSystem::GetEvent();
    ASSERT_NE(hit, nullptr);
    *hit = tPhysicsEvent{ET_PERSONHITPERSON, &skater, &goalie, bVector3(0.0f, 0.0f, 0.0f), 30.0f, 0};
    tPhysicsEventSystem::ProcessEvents();

    std::vector<const tEvent*> posted;
    // The list is walked from the newest event to the oldest. Inserting at the front restores the
    // order of the cases, which the comparison by index needs.
    for (const tEvent* e = tEventManager::PostedEventList.GetHead(); e != tEventManager::PostedEventList.EndOfList();
         e = e->GetNext())
        posted.insert(posted.begin(), e);
    ASSERT_EQ(posted.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(posted[i]->m_type, ET_PUCKHITPLAYER);
        EXPECT_EQ(posted[i]->Players[0], cases[i].id);
        EXPECT_EQ(posted[i]->d.TwoLongs[0], cases[i].joint);
    }
    // When two people meet, both are named, in the order of o1 and o2.
    EXPECT_EQ(posted.back()->Players[0], 12);
    EXPECT_EQ(posted.back()->Players[1], 257);
}
