// A person against the puck: which spheres the puck meets, when, from which
// side, and who is never tested at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Global/src/phobject/PersonCollision.h"
#include "biped_fixture.h"

namespace {

// The puck lies flat on the ice; spheres are put at its height so that a
// path along x meets them centre to centre.
const float H = tDrawablePuck::rHalfHeight;
// The shaft's first sphere sits at the stick joint itself.
constexpr int SKATER_STICK_ROOT = NUM_PLAYER_BODY_SPHERES + 4;
constexpr int GOALIE_STICK_ROOT = NUM_GOALIE_BODY_SPHERES + 3;
constexpr float STICK_RADIUS = 0.04f;

class PersonPuck : public BipedFixture {
protected:
    void SetUp() override
    {
        BipedFixture::SetUp();
        savedSetting = PuckCollisionsSetting;
    }
    void TearDown() override
    {
        PuckCollisionsSetting = savedSetting;
        BipedFixture::TearDown();
    }

    static int JointSphere(const tPhysicsBiped* b) { return b->nNumBodyCollisionSpheres + b->nNumStickCollisionSpheres; }

    static std::vector<int> Features()
    {
        std::vector<int> out;
        for (const tCollisionContact* c : Contacts())
            out.push_back(static_cast<int>(c->nFeatureIndex1));
        std::sort(out.begin(), out.end());
        return out;
    }
    static const tCollisionContact* ContactOn(int i)
    {
        for (const tCollisionContact* c : Contacts())
            if (static_cast<int>(c->nFeatureIndex1) == i)
                return c;
        return nullptr;
    }
    static bool HasNaN(const tCollisionContact* c)
    {
        const float v[] = {c->v4Normal.x,   c->v4Normal.y,           c->v4Normal.z,           c->v4Location.x,
                           c->v4Location.y, c->v4Location.z,         c->v4TangentialVelocity.x, c->rNormalSpeed,
                           c->rPenetrationDepth};
        for (float f : v)
            if (std::isnan(f))
                return true;
        return false;
    }

    float (*savedSetting)() = nullptr;
};

float Double()
{
    return 2.0f;
}

TEST_F(PersonPuck, PuckAlongXThroughAStillStickSphere)
{
    const float reach = tDrawablePuck::rRadius + STICK_RADIUS;
    struct Case {
        const char* what;
        float x0, x1;  // puck, relative to the sphere's centre
        eCollisionState state;
        bool real;
        float depth;
    };
    const Case cases[] = {
        {"short of it", -0.5f, -0.2f, ecs_Free, false, 0.0f},
        {"straight through", -0.5f, 0.5f, ecs_Penetrating, false, 0.0f},
        // Met on the way in: the depth at the moment of touching is the skin.
        {"1 cm in", -0.3f, -reach + 0.01f, ecs_Penetrating, true, -0.001f},
        // It ends (nearly) where it first touched.
        {"ends on it", -0.3f, -reach + 0.0005f, ecs_Colliding, false, -0.0005f},
        // Already inside at the start and still going in: measured where
        // it ends, which is where the response pushes it from.
        {"inside going in", -0.07f, -0.06f, ecs_Penetrating, true, 0.06f - reach - 0.001f},
        // Already inside at the start and leaving.
        {"inside leaving", -0.05f, -0.2f, ecs_SeparatingPenetration, false, 0.0f},
        // Dead centre and still: no direction at all, and no non-number.
        {"dead centre", 0.0f, 0.0f, ecs_Colliding, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearContacts();
        tPhysicsBiped* b = MakeBiped(SKATER, bVector3(0.0f, 0.0f, 0.0f));
        PlaceSphere(b, SKATER_STICK_ROOT, bVector3(2.0f, 0.0f, H), bVector3(2.0f, 0.0f, H));
        tPhysicsPuck* puck = MakePuck(bVector3(2.0f + c.x0, 0.0f, H), bVector3(2.0f + c.x1, 0.0f, H));
        EXPECT_EQ(CT_BipedPuck(b, puck, nullptr), c.state);
        if (c.state == ecs_Free) {
            EXPECT_TRUE(Contacts().empty());
            continue;
        }
        ASSERT_EQ(Features(), std::vector<int>{SKATER_STICK_ROOT});
        const tCollisionContact* k = Contacts()[0];
        EXPECT_EQ(k->o1, static_cast<tBasePhysicsObject*>(b));
        EXPECT_EQ(k->o2, static_cast<tBasePhysicsObject*>(puck));
        EXPECT_EQ(k->ContactType, c.state);
        EXPECT_EQ(k->bRealPenetration != 0, c.real);
        EXPECT_FALSE(HasNaN(k));
        if (c.state == ecs_Penetrating && !c.real) {
            // A step to subdivide: nothing else is written.
            EXPECT_EQ(k->rIntraFrameTime, 0.0f);
            EXPECT_EQ(k->v4Normal.x, 0.0f);
            continue;
        }
        EXPECT_EQ(k->rIntraFrameTime, tPhysicsEngine::rT1);
        if (c.state != ecs_SeparatingPenetration) {
            EXPECT_NEAR(k->rPenetrationDepth, c.depth, 1e-4f);
        }
    }
}

TEST_F(PersonPuck, ContactFrameOfAPuckStoppingInTheStick)
{
    const float reach = tDrawablePuck::rRadius + STICK_RADIUS;
    tPhysicsBiped* b = MakeBiped(SKATER, bVector3(0.0f, 0.0f, 0.0f));
    PlaceSphere(b, SKATER_STICK_ROOT, bVector3(2.0f, 0.0f, H), bVector3(2.0f, 0.0f, H));
    const float x1 = 2.0f - reach + 0.01f;
    // Coming in along x with a sideways drift along y.
    tPhysicsPuck* puck = MakePuck(bVector3(1.7f, 0.0f, H), bVector3(x1, 0.0f, H));
    puck->Trial().v4Velocity = bVector4(12.0f, 3.0f, 0.0f, 0.0f);
    ASSERT_EQ(CT_BipedPuck(b, puck, nullptr), ecs_Penetrating);
    const tCollisionContact* k = Contacts()[0];
    // From the sphere towards the puck.
    EXPECT_NEAR(k->v4Normal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(k->v4Normal.y, 0.0f, 1e-5f);
    EXPECT_EQ(k->v4Normal.w, 0.0f);
    EXPECT_NEAR(k->rNormalSpeed, -12.0f, 1e-4f);
    EXPECT_NEAR(k->v4TangentialVelocity.x, 0.0f, 1e-4f);
    EXPECT_NEAR(k->v4TangentialVelocity.y, 3.0f, 1e-4f);
    // Just inside the puck's end position, on the sphere's side.
    EXPECT_NEAR(k->v4Location.x, x1 + 0.1f * tDrawablePuck::rRadius, 1e-5f);
    EXPECT_NEAR(k->v4Location.y, 0.0f, 1e-6f);
    EXPECT_NEAR(k->v4Location.z, H, 1e-6f);
}

TEST_F(PersonPuck, AStickSwungIntoAStillPuckUsesTheSphereVelocity)
{
    tPhysicsBiped* b = MakeBiped(SKATER, bVector3(0.0f, 0.0f, 0.0f));
    // The blade sweeps 0.25 m along x in the interval and stops 5 cm short
    // of the puck's centre.
    PlaceSphere(b, SKATER_STICK_ROOT, bVector3(1.7f, 0.0f, H), bVector3(1.95f, 0.0f, H));
    tPhysicsPuck* puck = MakePuck(bVector3(2.0f, 0.0f, H), bVector3(2.0f, 0.0f, H));
    // The puck has not moved: it ends where it was touched.
    EXPECT_EQ(CT_BipedPuck(b, puck, nullptr), ecs_Colliding);
    const tCollisionContact* k = ContactOn(SKATER_STICK_ROOT);
    ASSERT_NE(k, nullptr);
    EXPECT_NEAR(k->v4Normal.x, 1.0f, 1e-5f);
    EXPECT_NEAR(k->rNormalSpeed, -0.25f / Dt(), 1e-2f);
    EXPECT_NEAR(k->rPenetrationDepth, 0.0f, 1e-6f);
}

TEST_F(PersonPuck, WhoIsTestedAgainstThePuck)
{
    enum Carrier { LOOSE, SELF, OTHER };
    struct Case {
        const char* what;
        eObjectType type;
        Carrier carrier;
        bool squeezed;
        unsigned char canCollide, jointFlag;
        std::vector<int> features;  // empty: free
    };
    const int SJ = NUM_PLAYER_BODY_SPHERES + NUM_PLAYER_STICK_SPHERES;
    const int GJ = NUM_GOALIE_BODY_SPHERES + NUM_GOALIE_STICK_SPHERES;
    const Case cases[] = {
        {"loose puck", SKATER, LOOSE, false, 1, 0, {SKATER_STICK_ROOT}},
        {"squeezed", SKATER, LOOSE, true, 1, 1, {}},
        {"coach", COACH, LOOSE, false, 1, 0, {}},
        {"coach with the joint sphere", COACH, LOOSE, false, 1, 1, {}},
        {"own puck", SKATER, SELF, false, 1, 1, {}},
        {"somebody else's puck", SKATER, OTHER, false, 1, 0, {}},
        // Only the puck joint sphere is tried against a carried puck.
        {"somebody else's puck, joint sphere on", SKATER, OTHER, false, 1, 1, {SJ}},
        {"goalie against a carried puck", GOALIE, OTHER, false, 1, 0, {GOALIE_STICK_ROOT}},
        {"goalie with the joint sphere", GOALIE, OTHER, false, 1, 1, {GJ}},
        {"switched off", SKATER, LOOSE, false, 0, 0, {}},
        {"switched off but the joint sphere is on", SKATER, LOOSE, false, 0, 1, {SKATER_STICK_ROOT, SJ}},
        {"referee", REFEREE, LOOSE, false, 1, 0, {SKATER_STICK_ROOT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearContacts();
        tPhysicsBiped* b = MakeBiped(c.type, bVector3(0.0f, 0.0f, 0.0f));
        tPhysicsBiped* other = MakeBiped(SKATER, bVector3(5.0f, 5.0f, 0.0f));
        const int root = c.type == GOALIE ? GOALIE_STICK_ROOT : SKATER_STICK_ROOT;
        // The stick and the puck joint both stand in the puck's path.
        PlaceSphere(b, root, bVector3(2.0f, 0.0f, H), bVector3(2.0f, 0.0f, H));
        PlaceJoint(b, eBJI_Puck, bVector3(2.0f, 0.0f, H), bVector3(2.0f, 0.0f, H));
        b->fPuckJointRadius = 0.05f;
        b->bCanCollideWithPuck = c.canCollide;
        b->bCanCollideWithPuckJointSphere = c.jointFlag;
        tPhysicsPuck* puck = MakePuck(bVector3(1.7f, 0.0f, H), bVector3(1.95f, 0.0f, H));
        puck->bBeingSqueezed = c.squeezed;
        if (c.carrier == SELF)
            puck->pOwner = PlayerOf(b);
        else if (c.carrier == OTHER)
            puck->pOwner = PlayerOf(other);
        const eCollisionState s = CT_BipedPuck(b, puck, nullptr);
        EXPECT_EQ(s == ecs_Free, c.features.empty());
        EXPECT_EQ(Features(), c.features);
    }
}

TEST_F(PersonPuck, SkateAndStickFilters)
{
    struct Case {
        const char* what;
        eObjectType type;
        int sphere;
        unsigned char skates, stick;  // puck's bCanCollideWithSkates, person's bDetectPuckStickCollisions
        bool hit;
    };
    const Case cases[] = {
        {"stick", SKATER, SKATER_STICK_ROOT, 1, 1, true},
        {"stick, stick detection off", SKATER, SKATER_STICK_ROOT, 1, 0, false},
        {"stick, puck ignores skates", SKATER, SKATER_STICK_ROOT, 0, 1, true},
        {"left skate", SKATER, 14, 1, 1, true},
        {"left skate, puck ignores skates", SKATER, 14, 0, 1, false},
        {"left skate, stick detection off", SKATER, 14, 1, 0, false},
        {"right skate, stick detection off", SKATER, 26, 1, 0, false},
        {"right skate, puck ignores skates", SKATER, 23, 0, 1, false},
        {"head, everything off", SKATER, 0, 0, 0, true},
        // A goalie always stops the puck, whatever it may pass.
        {"goalie sphere 14, puck ignores skates", GOALIE, 14, 0, 1, true},
        // The ranges are fixed indices, whatever the goalie's layout: his
        // sphere 40 is a foot, his stick root lies beyond them.
        {"goalie sphere 40, stick detection off", GOALIE, 40, 1, 0, false},
        {"goalie sphere 14, stick detection off", GOALIE, 14, 1, 0, false},
        {"goalie stick root, stick detection off", GOALIE, GOALIE_STICK_ROOT, 1, 0, true},
        {"goalie calf, stick detection off", GOALIE, 50, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearContacts();
        tPhysicsBiped* b = MakeBiped(c.type, bVector3(0.0f, 0.0f, 0.0f));
        b->bDetectPuckStickCollisions = c.stick;
        PlaceSphere(b, c.sphere, bVector3(2.0f, 0.0f, H), bVector3(2.0f, 0.0f, H));
        const float r = b->CollisionSphereList[c.sphere].rRadius;
        // Stopping 1 cm inside the sphere.
        tPhysicsPuck* puck =
            MakePuck(bVector3(1.2f, 0.0f, H), bVector3(2.0f - r - tDrawablePuck::rRadius + 0.01f, 0.0f, H));
        puck->bCanCollideWithSkates = c.skates;
        const eCollisionState s = CT_BipedPuck(b, puck, nullptr);
        EXPECT_EQ(ContactOn(c.sphere) != nullptr, c.hit);
        if (!c.hit) {
            EXPECT_EQ(s, ecs_Free);
            EXPECT_TRUE(Contacts().empty());
        } else {
            EXPECT_EQ(s, ecs_Penetrating);
        }
    }
}

TEST_F(PersonPuck, PuckRadiusFactorForSkatersButNotGoalies)
{
    struct Case {
        eObjectType type;
        bool doubled;
        bool hit;
    };
    const Case cases[] = {
        {SKATER, false, false}, {SKATER, true, true}, {GOALIE, false, false}, {GOALIE, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SCOPED_TRACE(c.doubled);
        ClearContacts();
        PuckCollisionsSetting = c.doubled ? Double : savedSetting;
        tPhysicsBiped* b = MakeBiped(c.type, bVector3(0.0f, 0.0f, 0.0f));
        const int root = c.type == GOALIE ? GOALIE_STICK_ROOT : SKATER_STICK_ROOT;
        PlaceSphere(b, root, bVector3(2.0f, 0.0f, H), bVector3(2.0f, 0.0f, H));
        // The puck stops 2 cm short of the sphere; a doubled puck radius
        // (3.8 cm more) would reach it.
        const float reach = b->CollisionSphereList[root].rRadius + tDrawablePuck::rRadius;
        tPhysicsPuck* puck = MakePuck(bVector3(1.5f, 0.0f, H), bVector3(2.0f - reach - 0.02f, 0.0f, H));
        const eCollisionState s = CT_BipedPuck(b, puck, nullptr);
        EXPECT_EQ(ContactOn(root) != nullptr, c.hit);
        EXPECT_EQ(s != ecs_Free, c.hit);
    }
    // Without a match store the factor is the puck's own size.
    PuckCollisionsSetting = savedSetting;
    EXPECT_EQ(PuckCollisionsSetting(), 1.0f);
}

TEST_F(PersonPuck, PuckJointSphereBelowTheIceIsLiftedToIt)
{
    tPhysicsBiped* b = MakeBiped(SKATER, bVector3(0.0f, 0.0f, 0.0f));
    b->bCanCollideWithPuckJointSphere = 1;
    b->fPuckJointRadius = 0.05f;
    PlaceJoint(b, eBJI_Puck, bVector3(2.0f, 0.0f, -0.05f), bVector3(2.0f, 0.0f, -0.04f));
    tPhysicsPuck* puck = MakePuck(bVector3(2.0f, 0.0f, H), bVector3(2.0f, 0.0f, H));
    puck->pOwner = PlayerOf(MakeBiped(SKATER, bVector3(-5.0f, 0.0f, 0.0f)));
    // Touching from the start: held, not pushed through.
    EXPECT_EQ(CT_BipedPuck(b, puck, nullptr), ecs_Colliding);
    const int j = JointSphere(b);
    EXPECT_EQ(b->GetWorldSpaceCollisionSpheresT0()[j].z, 0.0f);
    EXPECT_EQ(b->GetWorldSpaceCollisionSpheresT1()[j].z, 0.0f);
    const tCollisionContact* k = ContactOn(j);
    ASSERT_NE(k, nullptr);
    EXPECT_NEAR(k->v4Normal.z, 1.0f, 1e-6f);
    EXPECT_NEAR(k->rPenetrationDepth, H - (tDrawablePuck::rRadius + 0.05f) - 0.001f, 1e-6f);

    // At the same point above the ice nothing is moved.
    ClearContacts();
    PlaceJoint(b, eBJI_Puck, bVector3(2.0f, 0.0f, 0.01f), bVector3(2.0f, 0.0f, -0.04f));
    EXPECT_EQ(CT_BipedPuck(b, puck, nullptr), ecs_Colliding);
    EXPECT_NEAR(b->GetWorldSpaceCollisionSpheresT0()[j].z, 0.01f, 1e-6f);
    EXPECT_NEAR(b->GetWorldSpaceCollisionSpheresT1()[j].z, -0.04f, 1e-6f);
}

TEST_F(PersonPuck, JointSphereAtThePuckCentreMakesNoNonNumber)
{
    tPhysicsBiped* b = MakeBiped(SKATER, bVector3(0.0f, 0.0f, 0.0f));
    b->bCanCollideWithPuckJointSphere = 1;
    b->fPuckJointRadius = 0.05f;
    PlaceJoint(b, eBJI_Puck, bVector3(2.0f, 0.0f, H), bVector3(2.0f, 0.0f, H));
    tPhysicsPuck* puck = MakePuck(bVector3(2.0f, 0.0f, H), bVector3(2.0f, 0.0f, H));
    puck->pOwner = PlayerOf(MakeBiped(SKATER, bVector3(-5.0f, 0.0f, 0.0f)));
    EXPECT_EQ(CT_BipedPuck(b, puck, nullptr), ecs_Colliding);
    const tCollisionContact* k = ContactOn(JointSphere(b));
    ASSERT_NE(k, nullptr);
    EXPECT_FALSE(HasNaN(k));
    EXPECT_EQ(k->v4Normal.x, 0.0f);
    EXPECT_EQ(k->v4Normal.z, 0.0f);
    EXPECT_NEAR(k->rPenetrationDepth, -(tDrawablePuck::rRadius + 0.05f) - 0.001f, 1e-6f);
}

TEST_F(PersonPuck, RefreshLooksAtTheContactsSphereOnly)
{
    const float reach = tDrawablePuck::rRadius + STICK_RADIUS;
    tPhysicsBiped* b = MakeBiped(SKATER, bVector3(0.0f, 0.0f, 0.0f));
    PlaceSphere(b, SKATER_STICK_ROOT, bVector3(2.0f, 0.0f, H), bVector3(2.0f, 0.0f, H));
    tPhysicsPuck* puck = MakePuck(bVector3(1.7f, 0.0f, H), bVector3(2.0f - reach + 0.01f, 0.0f, H));
    ASSERT_EQ(CT_BipedPuck(b, puck, nullptr), ecs_Penetrating);
    tCollisionContact* k = Contacts()[0];
    const int count = tBaseCollisionEngine::nContactCount;

    // Still in it: the same answer, nothing allocated.
    EXPECT_EQ(CT_BipedPuck(b, puck, k), ecs_Penetrating);
    EXPECT_EQ(tBaseCollisionEngine::nContactCount, count);

    // A response sent the puck back the way it came: the contact is free.
    puck->Trial().v4Position.x = 1.8f;
    puck->Trial().v4Velocity.x = -1.0f;
    EXPECT_EQ(CT_BipedPuck(b, puck, k), ecs_Free);
    EXPECT_EQ(k->ContactType, ecs_Free);
    EXPECT_EQ(tBaseCollisionEngine::nContactCount, count);

    // The same contact turned off by the stick switch.
    MovePuck(puck, bVector3(1.7f, 0.0f, H), bVector3(2.0f - reach + 0.01f, 0.0f, H));
    EXPECT_EQ(CT_BipedPuck(b, puck, k), ecs_Penetrating);
    b->bDetectPuckStickCollisions = 0;
    EXPECT_EQ(CT_BipedPuck(b, puck, k), ecs_Free);
}

TEST_F(PersonPuck, APuckOverlappingFromTheStartSeesEachPush)
{
    // The puck starts the interval 2 cm inside a still stick sphere and keeps
    // drifting in. The response pushes it out by the depth; the next look
    // must see that push, or the loop pushes it again on every pass.
    const float reach = tDrawablePuck::rRadius + STICK_RADIUS;
    tPhysicsBiped* b = MakeBiped(SKATER, bVector3(0.0f, 0.0f, 0.0f));
    PlaceSphere(b, SKATER_STICK_ROOT, bVector3(2.0f, 0.0f, H), bVector3(2.0f, 0.0f, H));
    tPhysicsPuck* puck =
        MakePuck(bVector3(2.0f - reach + 0.02f, 0.0f, H), bVector3(2.0f - reach + 0.03f, 0.0f, H));
    ASSERT_EQ(CT_BipedPuck(b, puck, nullptr), ecs_Penetrating);
    tCollisionContact* k = Contacts()[0];
    EXPECT_NEAR(k->rPenetrationDepth, -0.031f, 1e-4f);
    EXPECT_NEAR(k->v4Normal.x, -1.0f, 1e-6f);

    // What the response does first: push the puck out along the normal.
    const float push = 0.0001f - k->rPenetrationDepth;
    puck->Trial().v4Position.x += push * k->v4Normal.x;
    EXPECT_EQ(CT_BipedPuck(b, puck, k), ecs_SeparatingPenetration);
    EXPECT_EQ(k->rPenetrationDepth, 0.0f) << "clear: a second push would move it by the slack only";
    const float x = puck->Trial().v4Position.x;
    EXPECT_NEAR(x, 2.0f - reach - 0.0011f, 1e-5f);
}

TEST_F(PersonPuck, RefreshOfTheJointSphereNeedsTheJointFlag)
{
    tPhysicsBiped* b = MakeBiped(SKATER, bVector3(0.0f, 0.0f, 0.0f));
    b->bCanCollideWithPuckJointSphere = 1;
    b->fPuckJointRadius = 0.05f;
    PlaceJoint(b, eBJI_Puck, bVector3(2.0f, 0.0f, H), bVector3(2.0f, 0.0f, H));
    tPhysicsPuck* puck = MakePuck(bVector3(2.02f, 0.0f, H), bVector3(2.02f, 0.0f, H));
    puck->pOwner = PlayerOf(MakeBiped(SKATER, bVector3(-5.0f, 0.0f, 0.0f)));
    ASSERT_EQ(CT_BipedPuck(b, puck, nullptr), ecs_Colliding);
    tCollisionContact* k = Contacts()[0];
    ASSERT_EQ(static_cast<int>(k->nFeatureIndex1), JointSphere(b));
    EXPECT_EQ(CT_BipedPuck(b, puck, k), ecs_Colliding);
    EXPECT_NEAR(k->v4Normal.x, 1.0f, 1e-5f);
    b->bCanCollideWithPuckJointSphere = 0;
    EXPECT_EQ(CT_BipedPuck(b, puck, k), ecs_Free);
    EXPECT_EQ(k->ContactType, ecs_Free);
}

TEST_F(PersonPuck, ResultIsPenetratingWhenAnySphereIs)
{
    tPhysicsBiped* b = MakeBiped(SKATER, bVector3(0.0f, 0.0f, 0.0f));
    // Two separate joints in the puck's path: the head (met and passed
    // through) and the stick further on (the puck stops against it).
    const float reach = tDrawablePuck::rRadius + STICK_RADIUS;
    PlaceSphere(b, 0, bVector3(1.0f, 0.0f, H), bVector3(1.0f, 0.0f, H));
    PlaceSphere(b, SKATER_STICK_ROOT, bVector3(2.0f, 0.0f, H), bVector3(2.0f, 0.0f, H));
    tPhysicsPuck* puck = MakePuck(bVector3(0.5f, 0.0f, H), bVector3(2.0f - reach + 0.0005f, 0.0f, H));
    EXPECT_EQ(CT_BipedPuck(b, puck, nullptr), ecs_Penetrating);
    const tCollisionContact* head = ContactOn(0);
    const tCollisionContact* stick = ContactOn(SKATER_STICK_ROOT);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(head->ContactType, ecs_Penetrating);
    EXPECT_EQ(head->bRealPenetration, 0);
    EXPECT_EQ(stick->ContactType, ecs_Colliding);
}

}  // namespace
