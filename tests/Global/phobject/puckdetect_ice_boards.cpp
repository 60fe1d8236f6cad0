/*
 * Checks the functions that detect the puck and the look-ahead puck touching the ice and the
 * boards. No step is run: the tests write the states at the start and end of an interval by hand,
 * call the detector and inspect both the returned collision state and the contact it left in the
 * shared list. Passing null asks for a new contact, while passing an existing one refreshes it in
 * place. Because the list is shared, table tests rebuild the contact engine for each row that
 * counts contacts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/PhysicsIce.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/effects/EffectManager.h"
#include "Global/src/phobject/PuckCollision.h"
#include "Global/src/phobject/VirtualPuck.h"
#include "Global/src/physics/PhysicsEngine.h"

namespace {

class PuckDetectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tPhysicsEngine::Initialize();
        tCollisionEngine::Initialize();
        InitStaticPhysicsObjects();
        // Set after Initialize to a recognisable value, which new contacts must copy into their
        // rIntraFrameTime.
        tPhysicsEngine::rT1 = 0.25f;
        puck = new tPhysicsPuck();
        saved = PuckCollisionQueries;
    }
    void TearDown() override
    {
        PuckCollisionQueries = saved;
        // Stays null in tests that never call MakeVirtual, and deleting null does nothing.
        delete vpuck;
        delete puck;
        CleanupStaticPhysicsObjects();
        tCollisionEngine::Shutdown();
        tPhysicsEngine::Shutdown();
    }
    // Start of the interval at p0, end at p1 moving at u1, lying flat.
    void Move(const bVector4& p0, const bVector4& p1, const bVector4& u1)
    {
        puck->Current().v4Position = p0;
        puck->Trial().v4Position = p1;
        puck->Trial().v4Velocity = u1;
    }
    // Call this at most once per test, since TearDown deletes only the last one made. Table tests
    // therefore create it once and overwrite its trial state for each row.
    void MakeVirtual(const bVector4& p, const bVector4& v)
    {
        vpuck = new tVirtualPuck(puck);
        vpuck->Trial().a.v4Position = p;
        vpuck->Trial().b.v4Velocity = v;
    }
    static int Contacts() { return tBaseCollisionEngine::nContactCount; }
    // Of use only once a contact exists, which is why most callers check the count or the returned
    // state first.
    static tCollisionContact* First()
    {
        return static_cast<tCollisionContact*>(tBaseCollisionEngine::ContactList.GetHead());
    }

    tPhysicsPuck* puck = nullptr;
    tVirtualPuck* vpuck = nullptr;
    tPuckCollisionQueries saved;
    // Never dereferenced: stands for a carrier.
    tPlayer* const carrier = reinterpret_cast<tPlayer*>(0x1000);
};

TEST_F(PuckDetectTest, IceIgnoresCarriedAirborneAndExcusedPucks)
{
    const float h = tDrawablePuck::rHalfHeight;
    // Each row has one reason to be ignored: the first and third pucks are 1 mm into the ice but
    // carried or excused, and the second has its centre 1 mm higher than the radius.
    struct Case {
        bool carried;
        float z;
        bool canCollide;
    } cases[] = {
        {true, h - 0.001f, true},
        {false, tDrawablePuck::rRadius + 0.001f, true},
        {false, h - 0.001f, false},
    };
    for (const Case& c : cases) {
        puck->pOwner = c.carried ? carrier : nullptr;
        puck->bCanCollideWithIce = c.canCollide;
        Move(bVector4(0, 0, h, 1), bVector4(0, 0, c.z, 1), bVector4(1, 0, -0.5f, 0));
        EXPECT_EQ(CT_IcePuck(ice, puck, nullptr), ecs_Free);
        EXPECT_EQ(Contacts(), 0);
    }
}

TEST_F(PuckDetectTest, IceContactBelongsToTheIceAndThePuck)
{
    const float h = tDrawablePuck::rHalfHeight;
    // 2 mm deep and sinking at 0.5 m/s is gentle enough to count as resting and not as a
    // collision.
    Move(bVector4(0, 0, h, 1), bVector4(0, 0, h - 0.002f, 1), bVector4(3, 0, -0.5f, 0));
    const eCollisionState s = CT_IcePuck(ice, puck, nullptr);
    ASSERT_EQ(Contacts(), 1);
    tCollisionContact* c = First();
    EXPECT_EQ(s, ecs_RestingContact);
    EXPECT_EQ(c->ContactType, s);
    EXPECT_EQ(c->o1, static_cast<tBasePhysicsObject*>(ice));
    EXPECT_EQ(c->o2, static_cast<tBasePhysicsObject*>(puck));
    EXPECT_EQ(c->rIntraFrameTime, 0.25f);
    EXPECT_TRUE(c->bRealPenetration);
    EXPECT_EQ(c->v4Normal.z, 1.0f);
    // Depth is negative when the puck is inside the surface.
    EXPECT_NEAR(c->rPenetrationDepth, -0.002f, 1e-6f);

    // Refreshed after the puck rose clear of the ice.
    puck->Trial().v4Position.z = h + 0.01f;
    puck->Trial().v4Velocity.z = 1.0f;
    // A refresh reports that the puck is free but does not take the contact off the list, so the
    // count stays at one.
    EXPECT_EQ(CT_IcePuck(ice, puck, c), ecs_Free);
    EXPECT_EQ(Contacts(), 1);
}

// The depth is the height of the centre relative to a puck lying flat, so negative means sunk into
// the ice. vz is negative when moving down.
struct VirtualIceCase {
    float depth, vz;
    eCollisionState expected;
};

TEST_F(PuckDetectTest, VirtualPuckOnTheIce)
{
    // Resting needs both a shallow depth and a slow approach. At 3 mm, 1.0 m/s rests but 1.8
    // collides, and at 5 mm even 0.1 m/s collides. A puck moving up, or one above the ice, gives
    // no contact even though the first of these is still 3 mm deep.
    const VirtualIceCase cases[] = {
        {-0.003f, -1.0f, ecs_RestingContact},
        {-0.006f, -1.0f, ecs_Colliding},
        {-0.003f, -2.0f, ecs_Colliding},
        {-0.005f, -0.1f, ecs_Colliding},
        {-0.003f, -1.8f, ecs_Colliding},
        {-0.003f, 0.5f, ecs_Free},
        {0.001f, -1.0f, ecs_Free},
    };
    MakeVirtual(bVector4(0, 0, 0, 1), bVector4(0, 0, 0, 0));
    for (const VirtualIceCase& k : cases) {
        // Restarting the contact engine empties the list, so a count of one can only come from
        // this row.
        tBaseCollisionEngine::Shutdown();
        tBaseCollisionEngine::_Initialize(13);
        const float z = tDrawablePuck::rHalfHeight + k.depth;
        vpuck->Trial().a.v4Position = bVector4(1, 2, z, 1);
        vpuck->Trial().b.v4Velocity = bVector4(4, 5, k.vz, 0);
        EXPECT_EQ(CT_IceVirtualPuck(ice, vpuck, nullptr), k.expected) << k.depth << " " << k.vz;
        if (k.expected == ecs_Free) {
            EXPECT_EQ(Contacts(), 0);
            continue;
        }
        ASSERT_EQ(Contacts(), 1);
        const tCollisionContact* c = First();
        EXPECT_EQ(c->ContactType, k.expected);
        EXPECT_NEAR(c->rPenetrationDepth, k.depth, 1e-6f);
        EXPECT_EQ(c->rNormalSpeed, k.vz);
        // The tangential velocity is the full velocity (4, 5, vz) with its vertical part removed.
        EXPECT_EQ(c->v4TangentialVelocity.x, 4.0f);
        EXPECT_EQ(c->v4TangentialVelocity.y, 5.0f);
        EXPECT_EQ(c->v4TangentialVelocity.z, 0.0f);
        EXPECT_EQ(c->v4Normal.z, 1.0f);
        EXPECT_EQ(c->v4Location.y, 2.0f);
        EXPECT_EQ(c->nExtraInfo, 0);
    }
}

struct VirtualBoardCase {
    float x, y, vx, vy;
    bool hit;
    float nx, ny, speed;
};

TEST_F(PuckDetectTest, VirtualPuckAgainstTheBoards)
{
    const float r = tDrawablePuck::rRadius;
    const float s = 1.0f / std::sqrt(2.0f);
    // The corner arc is centred at (3.973, 19.747) with radius 7.685, which meets the straight
    // boards exactly: 3.973 + 7.685 = 11.658 and 19.747 + 7.685 = 27.432.
    const float k = 7.685f * s;  // on the arc, at 45 degrees
    // The second row creeps into the board at 0.01 m/s, yet a normal speed of -0.05 is reported,
    // the least a hit is given. The third overlaps just as far but moves away, which for this puck
    // means no contact at all. On the arc, velocity (1, 1) against the normal (-s, -s) gives -2s,
    // about -1.41.
    const VirtualBoardCase cases[] = {
        {11.658f - r + 0.01f, 0.0f, 10.0f, 0.0f, true, -1.0f, 0.0f, -10.0f},
        {11.658f - r + 0.01f, 0.0f, 0.01f, 3.0f, true, -1.0f, 0.0f, -0.05f},
        {11.658f - r + 0.01f, 0.0f, -1.0f, 0.0f, false, 0, 0, 0},
        {0.0f, -27.432f + r - 0.01f, 0.0f, -4.0f, true, 0.0f, 1.0f, -4.0f},
        {3.973f + k, 19.747f + k, 1.0f, 1.0f, true, -s, -s, -2.0f * s},
        {0.0f, 0.0f, 10.0f, 0.0f, false, 0, 0, 0},
        {11.658f - r - 0.01f, 0.0f, 10.0f, 0.0f, false, 0, 0, 0},
    };
    MakeVirtual(bVector4(0, 0, 0, 1), bVector4(0, 0, 0, 0));
    for (const VirtualBoardCase& c : cases) {
        tBaseCollisionEngine::Shutdown();
        tBaseCollisionEngine::_Initialize(13);
        vpuck->Trial().a.v4Position = bVector4(c.x, c.y, 0.0127f, 1);
        vpuck->Trial().b.v4Velocity = bVector4(c.vx, c.vy, 0, 0);
        const eCollisionState st = CT_BoardsVirtualPuck(boards, vpuck, nullptr);
        EXPECT_EQ(st, c.hit ? ecs_Colliding : ecs_Free) << c.x << "," << c.y;
        if (!c.hit) {
            EXPECT_EQ(Contacts(), 0);
            continue;
        }
        ASSERT_EQ(Contacts(), 1);
        const tCollisionContact* ct = First();
        EXPECT_NEAR(ct->v4Normal.x, c.nx, 1e-4f);
        EXPECT_NEAR(ct->v4Normal.y, c.ny, 1e-4f);
        EXPECT_NEAR(ct->rNormalSpeed, c.speed, 1e-3f);
        EXPECT_LT(ct->rPenetrationDepth, 0.0f);
        // The contact sits at the puck's centre as it stands, unlike the real puck's, which is
        // moved back to where the rim touches.
        EXPECT_EQ(ct->v4Location.x, c.x);
    }
}

TEST_F(PuckDetectTest, PuckAgainstTheBoards)
{
    const float r = tDrawablePuck::rRadius;
    const float x = 11.658f - r + 0.02f;  // 2 cm into the right-hand board
    // Unlike the look-ahead puck, a real puck moving away or along the board while overlapping it
    // still gets a contact, marked as separating penetration. The least speed of 0.05 applies only
    // when moving into the board: 0.01 becomes -0.05, but exactly 0 stays 0.
    struct Case {
        float vx, vy;
        eCollisionState expected;
        float speed;
    } cases[] = {
        {8.0f, 3.0f, ecs_Colliding, -8.0f},
        {0.01f, 3.0f, ecs_Colliding, -0.05f},
        {-2.0f, 3.0f, ecs_SeparatingPenetration, 2.0f},
        {0.0f, 3.0f, ecs_SeparatingPenetration, 0.0f},
    };
    for (const Case& k : cases) {
        tBaseCollisionEngine::Shutdown();
        tBaseCollisionEngine::_Initialize(13);
        Move(bVector4(x - 0.1f, 0, 0.0127f, 1), bVector4(x, 1.0f, 0.0127f, 1), bVector4(k.vx, k.vy, 0, 0));
        EXPECT_EQ(CT_BoardsPuck(boards, puck, nullptr), k.expected);
        ASSERT_EQ(Contacts(), 1);
        const tCollisionContact* c = First();
        EXPECT_EQ(c->ContactType, k.expected);
        EXPECT_EQ(c->v4Normal.x, -1.0f);
        EXPECT_NEAR(c->rPenetrationDepth, -0.02f, 1e-5f);
        EXPECT_NEAR(c->rNormalSpeed, k.speed, 1e-6f);
        // The centre moved back to where the rim touches the board.
        EXPECT_NEAR(c->v4Location.x, 11.658f - r, 1e-5f);
        EXPECT_EQ(c->v4Location.y, 1.0f);
        EXPECT_EQ(c->rIntraFrameTime, 0.25f);
        // For the second row the raised normal speed leaves a small remainder in x: 0.01 - 0.05 =
        // -0.04. In the first, 8 - 8 leaves nothing.
        if (k.expected == ecs_Colliding) {
            // What is left once the normal part is taken out.
            EXPECT_NEAR(c->v4TangentialVelocity.x, k.vx - (-1.0f) * k.speed, 1e-5f);
            EXPECT_EQ(c->v4TangentialVelocity.y, 3.0f);
        }
    }
}

TEST_F(PuckDetectTest, PuckInTheCornerGetsTheArcNormal)
{
    const float r = tDrawablePuck::rRadius;
    const float s = 1.0f / std::sqrt(2.0f);
    // Puts the rim 1 cm beyond the arc along the diagonal. The corner is the one with negative x
    // and y, so the normal back into the rink is (s, s), and the speed is -5s - 5s, about -7.07.
    const float k = (7.685f - r + 0.01f) * s;
    Move(bVector4(-3.973f - k + 0.1f, -19.747f - k + 0.1f, 0.0127f, 1), bVector4(-3.973f - k, -19.747f - k, 0.0127f, 1),
         bVector4(-5.0f, -5.0f, 0, 0));
    EXPECT_EQ(CT_BoardsPuck(boards, puck, nullptr), ecs_Colliding);
    const tCollisionContact* c = First();
    EXPECT_NEAR(c->v4Normal.x, s, 1e-4f);
    EXPECT_NEAR(c->v4Normal.y, s, 1e-4f);
    EXPECT_NEAR(c->rPenetrationDepth, -0.01f, 1e-4f);
    EXPECT_NEAR(c->rNormalSpeed, -10.0f * s, 1e-3f);
}

TEST_F(PuckDetectTest, PuckOverTheGlassLeavesTheRinkOnlyWhenTheSettingSaysSo)
{
    const float x = 11.658f - tDrawablePuck::rRadius + 0.02f;
    for (int setting = 0; setting < 2; ++setting) {
        tBaseCollisionEngine::Shutdown();
        tBaseCollisionEngine::_Initialize(13);
        // The detector itself switches this flag off when a puck leaves, so it is set again for
        // each pass.
        puck->bCanCollideWithBoards = 1;
        puck->bSendPuckOverGlassEvent = 0;
        // The plus signs turn the two lambdas into plain function pointers, giving both arms of
        // the conditional the same type.
        PuckCollisionQueries.PuckOutOfPlay = setting ? +[] { return true; } : +[] { return false; };
        // The puck ends at 3.5, just above the standard glass at 3.4. With the setting off it
        // still collides there, as if the boards had no top.
        Move(bVector4(x - 0.5f, 0, 3.3f, 1), bVector4(x, 0, 3.5f, 1), bVector4(15.0f, 0, 4.0f, 0));
        const eCollisionState s = CT_BoardsPuck(boards, puck, nullptr);
        if (setting) {
            EXPECT_EQ(s, ecs_Free);
            EXPECT_EQ(Contacts(), 0);
            EXPECT_TRUE(puck->bSendPuckOverGlassEvent);
            EXPECT_FALSE(puck->bCanCollideWithBoards);
            // Gone for good: the boards ignore it until it is dropped back in.
            puck->Trial().v4Position.z = 1.0f;
            // The height is back below the glass, so only the cleared flag can be the reason that
            // the boards ignore it.
            EXPECT_EQ(CT_BoardsPuck(boards, puck, nullptr), ecs_Free);
        } else {
            EXPECT_EQ(s, ecs_Colliding);
            EXPECT_FALSE(puck->bSendPuckOverGlassEvent);
            EXPECT_TRUE(puck->bCanCollideWithBoards);
        }
    }
    // Below the glass the setting changes nothing.
    tBaseCollisionEngine::Shutdown();
    tBaseCollisionEngine::_Initialize(13);
    // The last pass of the loop left this switched off, and with it off the check below could not
    // see a collision.
    puck->bCanCollideWithBoards = 1;
    puck->bSendPuckOverGlassEvent = 0;
    PuckCollisionQueries.PuckOutOfPlay = [] { return true; };
    // The same shot, but ending at 3.3, under the 3.4 glass.
    Move(bVector4(x - 0.5f, 0, 3.0f, 1), bVector4(x, 0, 3.3f, 1), bVector4(15.0f, 0, 4.0f, 0));
    EXPECT_EQ(CT_BoardsPuck(boards, puck, nullptr), ecs_Colliding);
    EXPECT_FALSE(puck->bSendPuckOverGlassEvent);
}

TEST_F(PuckDetectTest, WithoutAMatchDatabaseTheBoardsHaveNoTop)
{
    // saved holds the query table as it was before the test, so this asks the default answer.
    ASSERT_FALSE(saved.PuckOutOfPlay());
    // No arena panes: the standard glass.
    bVector3 at(11.0f, 0.0f, 0.0f);
    EXPECT_EQ(Stadium_GetGlassHeight(&at), 3.4f);
}

TEST_F(PuckDetectTest, RefreshOfABoardContactThatCameFree)
{
    const float x = 11.658f - tDrawablePuck::rRadius + 0.02f;
    Move(bVector4(x - 0.1f, 0, 0.0127f, 1), bVector4(x, 0, 0.0127f, 1), bVector4(5.0f, 0, 0, 0));
    ASSERT_EQ(CT_BoardsPuck(boards, puck, nullptr), ecs_Colliding);
    tCollisionContact* c = First();
    // Well inside the boards at 11.658. The refresh must mark the same contact free and leave it
    // on the list, not add a second one.
    puck->Trial().v4Position.x = 10.0f;
    EXPECT_EQ(CT_BoardsPuck(boards, puck, c), ecs_Free);
    EXPECT_EQ(c->ContactType, ecs_Free);
    EXPECT_EQ(Contacts(), 1);
}

}  // namespace
