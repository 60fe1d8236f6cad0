/*
 * Exercises the puck's rigid body: how it is built, its hooks before, during and after a physics
 * step, steering while carried, the check for lying in a net, and agreement with the look-ahead
 * puck. Most tests put the puck in a state with Place, call one hook directly and read Current(),
 * so a failure points at that hook and not at the engine. Two tests instead step the whole engine
 * through Run. The engine, nets, game sub-state and CarrierQueries are shared statics or globals,
 * so whatever a test changes there has to be put back before the next one.
 */
#include <cmath>

#include "Global/src/phobject/VirtualPuck.h"
#include "Global/src/physics/CollisionContact.h"
#include "puck_fixture.h"

namespace {

class PuckBodyTest : public RinkFixture {
protected:
    void SetUp() override
    {
        // The engine has to be running first, because constructing the puck enters it in the
        // engine's table of dynamic objects. TearDown goes the other way round, so the puck is
        // gone before the engine shuts down.
        RinkFixture::SetUp();
        puck = new tPhysicsPuck();
    }
    void TearDown() override
    {
        delete puck;
        RinkFixture::TearDown();
    }
    // Spin is not an argument, so tests that need one call SetAngularVelocity after this. Velocity
    // components left out are set to zero, not kept from the last placement.
    void Place(float x, float y, float z, float vx = 0, float vy = 0, float vz = 0)
    {
        puck->Teleport(bVector3(x, y, z));
        puck->SetVelocityVector(bVector3(vx, vy, vz));
    }
    tPhysicsPuck* puck = nullptr;
};

TEST_F(PuckBodyTest, IsBuiltAsAFlatCylinderAndRegistered)
{
    EXPECT_EQ(puck->id, oidPuck);
    EXPECT_NEAR(puck->rMass, 0.454f, 1e-6f);
    // The inertia formulas below are those of a solid cylinder and take the full height, hence the
    // doubling: m(r²/4 + h²/12) about a diameter, m r²/2 about the axis.
    const float r = tDrawablePuck::rRadius, h = 2.0f * tDrawablePuck::rHalfHeight;
    EXPECT_NEAR(puck->IBody.m11, 0.454f * (r * r / 4 + h * h / 12), 1e-9f);
    EXPECT_NEAR(puck->IBody.m33, 0.454f * r * r / 2, 1e-9f);
    EXPECT_FLOAT_EQ(puck->aabb.v4Dim.x, r);
    EXPECT_FLOAT_EQ(puck->aabb2.v4Dim.z, 0.8f * r);
    EXPECT_TRUE(puck->bIceFriction && puck->bCanCollideWithBoards && puck->bCanCollideWithIce);
    EXPECT_FALSE(puck->bIsVirtualPuck);
    bool found = false;
    // Nothing in the fixture registers the puck, so finding it here shows that the constructor
    // did.
    for (int i = 0; i < tPhysicsEngine::nNumDynamicObjects; ++i)
        found |= tPhysicsEngine::DynamicObjects[i] == puck;
    EXPECT_TRUE(found);
}

TEST_F(PuckBodyTest, PrePhysicsClampsSpeedSpinAndHeight)
{
    Place(0, 0, tDrawablePuck::rHalfHeight, 80.0f, 0, 0);
    puck->SetAngularVelocity(bVector3(0, 0, 400.0f));
    tPhysicsPuck::PrePhysicsTask(puck, 1.0f / 60.0f);
    EXPECT_NEAR(puck->Current().v4Velocity.x, 67.0f, 1e-4f);
    EXPECT_NEAR(puck->Current().v4AngularVelocity.z, 300.0f, 1e-3f);
    // The reach is the radius plus one step of travel at the clamped speed, 67/60 or about 1.12 m.
    // Taken before the clamp it would be 80/60, about 1.33 m, so the clamp has to come first.
    EXPECT_NEAR(puck->rRadiusOfInfluence, tDrawablePuck::rRadius + 67.0f / 60.0f, 1e-6f);

    // At height 12 a rising puck is turned to fall at 5, but one already falling at 2 is left
    // alone. At height 9 even a rising puck is untouched. The x speed checked below shows that
    // only the vertical part is altered.
    struct {
        float z, vz, expected;
    } cases[] = {{12.0f, 3.0f, -5.0f}, {12.0f, -2.0f, -2.0f}, {9.0f, 3.0f, 3.0f}};
    for (const auto& c : cases) {
        Place(0, 0, c.z, 1.0f, 2.0f, c.vz);
        tPhysicsPuck::PrePhysicsTask(puck, 1.0f / 60.0f);
        EXPECT_FLOAT_EQ(puck->Current().v4Velocity.z, c.expected) << "height " << c.z << " speed " << c.vz;
        EXPECT_FLOAT_EQ(puck->Current().v4Velocity.x, 1.0f);
    }
}

TEST_F(PuckBodyTest, PrePhysicsHandsACarriedPuckToItsCarrier)
{
    puck->bGoalPending = 1;
    puck->bStuckOnTopOfNet = 1;
    // The object behind this pointer is not a tPlayer, so the test holds only while PrePhysicsTask
    // tests the pointer and does not read through it.
    puck->pOwner = reinterpret_cast<tPlayer*>(puck);  // any non-null carrier
    Place(0, 0, 0.1f, 90.0f, 0, 0);
    tPhysicsPuck::PrePhysicsTask(puck, 1.0f / 60.0f);
    EXPECT_EQ(puck->UserForceFunction, &tPhysicsPuck::PuckForceFunction2);
    EXPECT_TRUE(puck->bNoIntegrate);
    EXPECT_TRUE(puck->bAllowPuckPointSeeking);
    EXPECT_FLOAT_EQ(puck->Current().v4Velocity.x, 90.0f);  // a carried puck is not clamped
    EXPECT_FALSE(puck->bGoalPending || puck->bStuckOnTopOfNet);
    // The choice between free and carried is made again on each call: dropping the owner brings
    // back the ordinary force function and integration at the next step.
    puck->pOwner = nullptr;
    tPhysicsPuck::PrePhysicsTask(puck, 1.0f / 60.0f);
    EXPECT_EQ(puck->UserForceFunction, &tPhysicsPuck::PuckForceFunction);
    EXPECT_FALSE(puck->bNoIntegrate);
}

TEST_F(PuckBodyTest, ForceLawFollowsTheAnsweredContacts)
{
    // Each flag word has one bit per contact state. Resting contact cancels gravity, and drag
    // appears with resting, colliding or separating-penetration bits, but only if ice friction is
    // on. A separating contact counts like no contact at all: gravity without drag.
    struct {
        unsigned flags;
        bool friction;
        bool drag, gravity;
    } cases[] = {
        {1u << ecs_RestingContact, true, true, false},
        {1u << ecs_RestingContact, false, false, false},
        {1u << ecs_Colliding, true, true, true},
        {1u << ecs_SeparatingPenetration, true, true, true},
        {1u << ecs_SeparatingContact, true, false, true},
        {0, true, false, true},
        {1u << ecs_Colliding, false, false, true},
    };
    Place(0, 0, 0.5f, 4.0f, -2.0f, 1.0f);
    puck->SetAngularVelocity(bVector3(10.0f, 0, 50.0f));
    for (const auto& c : cases) {
        // The flags are written by hand in place of a real step's contacts. The rows share one
        // state, so the force must be overwritten and not added to: the second row expects zero
        // drag right after the first gave -0.6.
        puck->nRestingContactFlag = c.flags;
        puck->bIceFriction = c.friction;
        tPhysicsPuck::PuckForceFunction(*puck, puck->nCurrState);
        const tRigidBodyState& s = puck->Current();
        EXPECT_FLOAT_EQ(s.v4Force.x, c.drag ? -0.15f * 4.0f : 0.0f) << "flags " << c.flags;
        EXPECT_FLOAT_EQ(s.v4Force.y, c.drag ? 0.15f * 2.0f : 0.0f) << "flags " << c.flags;
        EXPECT_FLOAT_EQ(s.v4Force.z, c.gravity ? -9.8f * puck->rMass : 0.0f) << "flags " << c.flags;
        // Spin damping is expected in all rows, whatever the contacts: -0.002 * 50 = -0.1.
        EXPECT_NEAR(s.v4Torque.z, -0.002f * 50.0f, 1e-6f);
    }
}

TEST_F(PuckBodyTest, APuckLyingOnTheIceSlowsByDragAlone)
{
    Place(0, 0, tDrawablePuck::rHalfHeight, 0, 10.0f, 0);
    // Sixty steps of 1/60 s make one second, so the law below predicts 10 * exp(-0.33), about
    // 7.19. Gravity or a bounce leaking into the resting state would show in the height check.
    Run(60);
    const tRigidBodyState& s = puck->Current();
    EXPECT_NEAR(s.v4Position.z, tDrawablePuck::rHalfHeight, 0.002f);
    // v = v0 exp(-0.15 t / m) for linear drag.
    EXPECT_NEAR(s.v4Velocity.y, 10.0f * std::exp(-0.15f / 0.454f), 0.15f);
    EXPECT_LT(s.v4Velocity.y, 10.0f);
}

TEST_F(PuckBodyTest, RollingModeQuartersTheTumbleButKeepsTheSpin)
{
    Place(0, 0, 2.0f);
    puck->SetAngularVelocity(bVector3(8.0f, -4.0f, 20.0f));
    puck->bSetRollingOrFlatMode = 1;
    // With the mode on, one call multiplies the x and y spin by a quarter (8 to 2, -4 to -1) and
    // leaves z. The second call, with the mode off, must leave x at 2; another quartering would
    // give 0.5.
    tPhysicsPuck::PostPhysicsTask(puck);
    const bVector4& w = puck->Current().v4AngularVelocity;
    EXPECT_NEAR(w.x, 2.0f, 1e-4f);
    EXPECT_NEAR(w.y, -1.0f, 1e-4f);
    EXPECT_NEAR(w.z, 20.0f, 1e-4f);
    puck->bSetRollingOrFlatMode = 0;
    tPhysicsPuck::PostPhysicsTask(puck);
    EXPECT_NEAR(puck->Current().v4AngularVelocity.x, 2.0f, 1e-4f);
}

TEST_F(PuckBodyTest, OverTheGlassRaisesItsEventOnce)
{
    Place(3.0f, 4.0f, 5.0f);
    puck->bSendPuckOverGlassEvent = 1;
    tPhysicsPuck::PostPhysicsTask(puck);
    // The first call clears the request flag after posting, so the second has nothing to send. The
    // events are counted while still queued, as nothing here dispatches them.
    tPhysicsPuck::PostPhysicsTask(puck);
    EXPECT_EQ(CountPosted(ET_PUCK_WENT_OVER_GLASS), 1);
    const tEvent* e = FirstPosted(ET_PUCK_WENT_OVER_GLASS);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->v3Location.y, 4.0f);
    EXPECT_FALSE(puck->bSendPuckOverGlassEvent);
}

TEST_F(PuckBodyTest, AdjustPositionKeepsTheLowestRimOnTheIce)
{
    Place(0, 0, 0.05f);
    // The move would take the centre to 0.05 - 1.0 = -0.95, so z is raised to the half height
    // while x and y pass through unchanged. The result is written to the trial state.
    puck->AdjustPositionVector(bVector4(0.1f, -0.2f, -1.0f, 0));
    const tRigidBodyState& t = puck->Trial();
    EXPECT_FLOAT_EQ(t.v4Position.x, 0.1f);
    EXPECT_FLOAT_EQ(t.v4Position.y, -0.2f);
    EXPECT_FLOAT_EQ(t.v4Position.z, tDrawablePuck::rHalfHeight);
    // Standing on its rim (axis along x) the radius is what stays up.
    puck->Teleport(tQuaternion(std::sqrt(0.5f), 0, std::sqrt(0.5f), 0));
    puck->AdjustPositionVector(bVector4(0, 0, -1.0f, 0));
    EXPECT_NEAR(puck->Trial().v4Position.z, tDrawablePuck::rRadius, 1e-5f);
}

TEST_F(PuckBodyTest, SetScaleKeepsTheDrawScaleAtOne)
{
    // The scale is static, shared by all pucks. Starting it at 3 makes sure that the 1 read below
    // was written by the call and is not just a value that was there before.
    tDrawablePuck::v3Scale = bVector3(3.0f, 3.0f, 3.0f);
    Place(1.0f, 2.0f, 0.5f);
    puck->SetScale(2.0f);
    EXPECT_FLOAT_EQ(tDrawablePuck::v3Scale.x, 1.0f);
    EXPECT_FLOAT_EQ(puck->WorldMatrix.m11, 1.0f);
    EXPECT_FLOAT_EQ(puck->WorldMatrix.m42, 2.0f);
}

// The carrier's puck joint, one metre in front of the origin.
bool StickPoint(const tPlayer*, float, bMatrix4x4& rotation, bVector3& centre, bVector3& translation)
{
    // Identity rotation and zero translation leave the target at exactly (0, 1, 0), so the
    // expected speeds can be worked out by hand.
    rotation = bMatrix4x4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    centre = bVector3(0.0f, 1.0f, 0.0f);
    translation = bVector3(0.0f, 0.0f, 0.0f);
    return true;
}

TEST_F(PuckBodyTest, ACarriedPuckIsSteeredOntoTheStickPoint)
{
    tPhysicsPuck::CarrierQueries.PuckJoint = StickPoint;
    puck->pOwner = reinterpret_cast<tPlayer*>(puck);
    Place(0, 0.5f, tDrawablePuck::rHalfHeight);
    puck->SetAngularVelocity(bVector3(0, 0, 30.0f));
    puck->bAllowPuckPointSeeking = 1;
    // The velocity is the one that closes the gap within the step: (1.0 - 0.5) / 0.1 = 5. The spin
    // given above is dropped.
    puck->DrivePhysicsFromAnimation(0.1f);
    EXPECT_NEAR(puck->Current().v4Velocity.y, 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(puck->Current().v4AngularVelocity.z, 0.0f);
    // A zero time step must give zero velocity and not a division by zero.
    puck->DrivePhysicsFromAnimation(0.0f);
    EXPECT_FLOAT_EQ(puck->Current().v4Velocity.y, 0.0f);

    // Without point seeking a far stick point means the puck has snagged.
    puck->bAllowPuckPointSeeking = 0;
    Place(0, -1.0f, tDrawablePuck::rHalfHeight);
    puck->DrivePhysicsFromAnimation(0.1f);
    EXPECT_TRUE(puck->bIsPuckHungUpOnNet);
    // CarrierQueries is static and outlives the fixture, so a hook left in place would reach later
    // tests.
    tPhysicsPuck::CarrierQueries.PuckJoint = nullptr;
    puck->pOwner = nullptr;
}

// Adds both goals to the rink through the global net pointers. They must be deleted before the
// base TearDown, which only sets those pointers to null.
class PuckInNetTest : public PuckBodyTest {
protected:
    void SetUp() override
    {
        PuckBodyTest::SetUp();
        pPositiveNet = new tNet(1);
        pNegativeNet = new tNet(-1);
    }
    void TearDown() override
    {
        delete pPositiveNet;
        delete pNegativeNet;
        PuckBodyTest::TearDown();
    }
};

TEST_F(PuckInNetTest, TestIfInNetStopsAPuckInsideTheOutline)
{
    // The first two rows are caught, one per net. The others each break one condition: too high at
    // 0.11, carried, play stopped by the whistle, short of the net at y 23.8, or beyond it at
    // 25.5.
    struct {
        float y, z;
        bool carried;
        tPlaySubState state;
        int net;  // 1 positive, -1 negative, 0 none
    } cases[] = {
        {24.5f, 0.05f, false, PSS_GAME_PLAY, 1},   {-24.5f, 0.05f, false, PSS_GAME_PLAY, -1},
        {24.5f, 0.11f, false, PSS_GAME_PLAY, 0},   {24.5f, 0.05f, true, PSS_GAME_PLAY, 0},
        {24.5f, 0.05f, false, PSS_BLOW_WHISTLE, 0}, {23.8f, 0.05f, false, PSS_GAME_PLAY, 0},
        {25.5f, 0.05f, false, PSS_GAME_PLAY, 0},
    };
    for (const auto& c : cases) {
        Place(0.0f, c.y, c.z, 0.0f, 3.0f, 0.0f);
        puck->nWorldPartitionNumber = 0;
        // The net on the puck's side of the rink shares its partition number, 0, and the other
        // gets 1, so only the near net is a candidate.
        pPositiveNet->nWorldPartitionNumber = c.y > 0 ? 0 : 1;
        pNegativeNet->nWorldPartitionNumber = c.y > 0 ? 1 : 0;
        // The answer is a pointer kept on the puck, so the last row's net has to be cleared before
        // asking again.
        puck->m_pPuckPushedThroughNet = nullptr;
        puck->pOwner = c.carried ? reinterpret_cast<tPlayer*>(puck) : nullptr;
        tGame::ePlaySubState = c.state;
        puck->TestIfInNet();
        tPhysicsNet* expected = c.net == 1 ? pPositiveNet : c.net == -1 ? pNegativeNet : nullptr;
        EXPECT_EQ(puck->m_pPuckPushedThroughNet, expected) << "y " << c.y << " z " << c.z;
        EXPECT_FLOAT_EQ(puck->Current().v4Velocity.y, expected ? 0.0f : 3.0f);
    }
    puck->pOwner = nullptr;
}

TEST_F(PuckBodyTest, TheLookAheadPuckPredictsTheRealPuck)
{
    // Open ice: the look-ahead puck bounces off the boards by its own simpler
    // rule, so its prediction is meant for the path up to them.
    struct {
        float x, y, vx, vy;
    } shots[] = {{0, 0, 0, 12.0f}, {-3.0f, 5.0f, 6.0f, -4.0f}, {5.0f, -10.0f, 3.0f, 15.0f}};
    for (const auto& s : shots) {
        Place(s.x, s.y, tDrawablePuck::rHalfHeight, s.vx, s.vy, 0);
        // Place sets no orientation, so the turn left by the previous shot is removed here to
        // start flat.
        puck->Current().mOrientation.SetIdentity();
        // The look-ahead puck takes its start from the real one, so it must be made before Run
        // moves the latter.
        tVirtualPuck* look = new tVirtualPuck(puck);
        EXPECT_EQ(look->id, oidVirtualPuck);
        EXPECT_TRUE(look->bIsVirtualPuck);
        for (int i = 0; i < 60; ++i)
            look->Update(1.0f / 60.0f, 0.0f);
        // Copied by value, since the look-ahead puck is deleted on the next line.
        const bVector4 predicted = look->Current().a.v4Position;
        delete look;
        Run(60);
        const bVector4& actual = puck->Current().v4Position;
        const float dx = predicted.x - actual.x, dy = predicted.y - actual.y;
        EXPECT_LT(std::sqrt(dx * dx + dy * dy), 0.1f) << "shot from " << s.x << ", " << s.y;
    }
}

}  // namespace
