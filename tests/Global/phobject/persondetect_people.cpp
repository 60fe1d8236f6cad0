// Two people against each other, and a person against a loose prop.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Global/src/phobject/PersonCollision.h"
#include "Global/src/phobject/PhysicsProp.h"
#include "biped_fixture.h"

namespace {

class PersonPerson : public BipedFixture {};

TEST_F(PersonPerson, TwoSkatersAlongX)
{
    // Each is a sphere of 0.5 around his position: they touch 1 m apart.
    struct Case {
        const char* what;
        float a0, a1, b0, b1;  // x at the start and end of the interval
        eCollisionState state;
        bool real;
        float depth;
        float t;  // time of first touch, for the contact's location
    };
    const Case cases[] = {
        {"apart", 0.0f, 0.0f, 2.0f, 1.5f, ecs_Free, false, 0.0f, 0.0f},
        // b closes from 1.5 to 0.9 and touches, 1 m from a, at t = 0.5 / 0.6.
        {"meeting", 0.0f, 0.0f, 1.5f, 0.9f, ecs_Colliding, false, 0.0f, 0.5f / 0.6f},
        {"both skating in", 0.0f, 0.2f, 1.5f, 1.1f, ecs_Colliding, false, 0.0f, 0.5f / 0.6f},
        // Already 0.2 m into each other and still closing.
        {"inside, closing", 0.0f, 0.0f, 0.8f, 0.7f, ecs_Penetrating, true, -0.2f, 0.0f},
        // Only 0.5 mm in: no real penetration.
        {"just inside, closing", 0.0f, 0.0f, 0.9995f, 0.99f, ecs_Colliding, false, -0.0005f, 0.0f},
        {"inside, parting", 0.0f, 0.0f, 0.8f, 0.9f, ecs_SeparatingPenetration, false, -0.2f, 0.0f},
        // Right through each other within the interval: subdivide.
        {"through", 0.0f, 0.0f, 2.5f, -2.5f, ecs_Penetrating, false, 0.0f, 0.0f},
        // Overlapping at the start but more than 3 m apart at the end: not
        // tested at all.
        {"more than 3 m apart at the end", 0.0f, 0.0f, 0.5f, 3.1f, ecs_Free, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearContacts();
        tPhysicsBiped* a = MakeBiped(SKATER, bVector3(c.a0, 0.0f, 0.0f));
        tPhysicsBiped* b = MakeBiped(GOALIE, bVector3(c.b0, 0.0f, 0.0f));
        Move(a, bVector3(c.a0, 0.0f, 0.0f), bVector3(c.a1, 0.0f, 0.0f));
        Move(b, bVector3(c.b0, 0.0f, 0.0f), bVector3(c.b1, 0.0f, 0.0f));
        EXPECT_EQ(CT_BipedBiped(a, b, nullptr), c.state);
        const std::vector<tCollisionContact*> all = Contacts();
        if (c.state == ecs_Free) {
            EXPECT_TRUE(all.empty());
            continue;
        }
        ASSERT_EQ(all.size(), 1u);
        const tCollisionContact* k = all[0];
        EXPECT_EQ(k->o1, static_cast<tBasePhysicsObject*>(a));
        EXPECT_EQ(k->o2, static_cast<tBasePhysicsObject*>(b));
        EXPECT_EQ(k->ContactType, c.state);
        EXPECT_EQ(k->bRealPenetration != 0, c.real);
        if (c.state == ecs_Penetrating && !c.real) {
            EXPECT_EQ(k->rIntraFrameTime, 0.0f);
            continue;
        }
        EXPECT_NEAR(k->rPenetrationDepth, c.depth, 1e-4f);
        // From the first person towards the second.
        EXPECT_NEAR(k->v4Normal.x, 1.0f, 1e-6f);
        EXPECT_EQ(k->v4Normal.w, 0.0f);
        const float va = (c.a1 - c.a0) / Dt(), vb = (c.b1 - c.b0) / Dt();
        EXPECT_NEAR(k->rNormalSpeed, vb - va, 1e-2f);
        EXPECT_NEAR(k->v4TangentialVelocity.x, 0.0f, 1e-3f);
        const float ax = c.a0 + c.t * (c.a1 - c.a0);
        EXPECT_NEAR(k->v4Location.x, ax + 0.5f, 1e-4f);
        EXPECT_EQ(k->v4Location.w, 1.0f);
        EXPECT_EQ(k->rIntraFrameTime, tPhysicsEngine::rT1);
    }
}

TEST_F(PersonPerson, GlancingContactKeepsTheSidewaysMotion)
{
    tPhysicsBiped* a = MakeBiped(SKATER, bVector3(0.0f, 0.0f, 0.0f));
    tPhysicsBiped* b = MakeBiped(SKATER, bVector3(0.0f, 0.0f, 0.0f));
    // b starts 0.8 away along y, already overlapping, sliding along x.
    Move(b, bVector3(0.0f, 0.8f, 0.0f), bVector3(0.05f, 0.8f, 0.0f));
    EXPECT_EQ(CT_BipedBiped(a, b, nullptr), ecs_Penetrating);
    const tCollisionContact* k = Contacts()[0];
    EXPECT_NEAR(k->v4Normal.y, 1.0f, 1e-6f);
    EXPECT_NEAR(k->rNormalSpeed, 0.0f, 1e-6f);
    EXPECT_NEAR(k->v4TangentialVelocity.x, 0.05f / Dt(), 1e-3f);
    EXPECT_NEAR(k->v4Location.y, 0.5f, 1e-6f);
}

TEST_F(PersonPerson, SamePlaceMakesNoNonNumber)
{
    tPhysicsBiped* a = MakeBiped(SKATER, bVector3(1.0f, 1.0f, 0.0f));
    tPhysicsBiped* b = MakeBiped(SKATER, bVector3(1.0f, 1.0f, 0.0f));
    EXPECT_EQ(CT_BipedBiped(a, b, nullptr), ecs_Penetrating);
    const tCollisionContact* k = Contacts()[0];
    EXPECT_EQ(k->v4Normal.x, 0.0f);
    EXPECT_EQ(k->v4Normal.y, 0.0f);
    EXPECT_FLOAT_EQ(k->rPenetrationDepth, -1.0f);
    EXPECT_FALSE(std::isnan(k->rNormalSpeed));
    EXPECT_FALSE(std::isnan(k->v4Location.x));
    EXPECT_EQ(k->bRealPenetration, 1);
}

TEST_F(PersonPerson, SwitchesAndLinkedAnimations)
{
    tPhysicsBiped* a = MakeBiped(SKATER, bVector3(0.0f, 0.0f, 0.0f));
    tPhysicsBiped* b = MakeBiped(SKATER, bVector3(0.8f, 0.0f, 0.0f));
    const int ia = a->nCollisionEngineUniqueID, ib = b->nCollisionEngineUniqueID;
    ASSERT_GE(ia, 0);
    ASSERT_GE(ib, 0);
    auto test = [&] {
        const eCollisionState s = CT_BipedBiped(a, b, nullptr);
        ClearContacts();
        return s;
    };
    // ClearContacts restarts the id tables: do every switch after it.
    ASSERT_EQ(test(), ecs_Penetrating);

    a->bCanCollideWithBipeds = 0;
    EXPECT_EQ(test(), ecs_Free);
    a->bCanCollideWithBipeds = 1;
    b->bCanCollideWithBipeds = 0;
    EXPECT_EQ(test(), ecs_Free);
    b->bCanCollideWithBipeds = 1;

    // A linked animation switches the pair off; a restores his own row
    // first, and the pair still passes through until b restores his.
    tCollisionEngine::SetValidBipedBipedCollision(ia, ib, 0);
    EXPECT_EQ(CT_BipedBiped(a, b, nullptr), ecs_Free);
    tCollisionEngine::ResetValidBipedBipedCollisions(ia);
    EXPECT_EQ(CT_BipedBiped(a, b, nullptr), ecs_Free);
    EXPECT_EQ(CT_BipedBiped(b, a, nullptr), ecs_Free);
    EXPECT_TRUE(Contacts().empty());
    tCollisionEngine::ResetValidBipedBipedCollisions(ib);
    EXPECT_EQ(CT_BipedBiped(a, b, nullptr), ecs_Penetrating);
}

TEST_F(PersonPerson, ABodyWithoutAnIdNeverCollides)
{
    std::vector<tPhysicsBiped*> crowd;
    for (int i = 0; i < tCollisionEngine::MAX_BIPED_IDS; ++i)
        crowd.push_back(MakeBiped(SKATER, bVector3(20.0f, 0.0f, 0.0f)));
    tPhysicsBiped* extra = MakeBiped(SKATER, bVector3(0.0f, 0.0f, 0.0f));
    ASSERT_EQ(extra->nCollisionEngineUniqueID, -1);
    tPhysicsBiped* other = crowd[0];
    Move(other, bVector3(0.8f, 0.0f, 0.0f), bVector3(0.7f, 0.0f, 0.0f));
    EXPECT_EQ(CT_BipedBiped(extra, other, nullptr), ecs_Free);
    EXPECT_EQ(CT_BipedBiped(other, extra, nullptr), ecs_Free);
    EXPECT_TRUE(Contacts().empty());
    // Two people with ids in the same places do collide.
    EXPECT_EQ(CT_BipedBiped(crowd[1], other, nullptr), ecs_Free);
    Move(crowd[1], bVector3(0.0f, 0.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(CT_BipedBiped(crowd[1], other, nullptr), ecs_Penetrating);
}

TEST_F(PersonPerson, RefreshReevaluatesTheOneContact)
{
    tPhysicsBiped* a = MakeBiped(SKATER, bVector3(0.0f, 0.0f, 0.0f));
    tPhysicsBiped* b = MakeBiped(SKATER, bVector3(0.8f, 0.0f, 0.0f));
    Move(b, bVector3(0.8f, 0.0f, 0.0f), bVector3(0.7f, 0.0f, 0.0f));
    ASSERT_EQ(CT_BipedBiped(a, b, nullptr), ecs_Penetrating);
    tCollisionContact* k = Contacts()[0];
    const int count = tBaseCollisionEngine::nContactCount;
    // A response turned b around.
    b->Trial().b.v4Velocity.x = 3.0f;
    EXPECT_EQ(CT_BipedBiped(a, b, k), ecs_SeparatingPenetration);
    EXPECT_EQ(k->ContactType, ecs_SeparatingPenetration);
    // And the pair switched off meanwhile.
    a->bCanCollideWithBipeds = 0;
    EXPECT_EQ(CT_BipedBiped(a, b, k), ecs_Free);
    EXPECT_EQ(k->ContactType, ecs_Free);
    EXPECT_EQ(tBaseCollisionEngine::nContactCount, count);
}

class PersonProp : public BipedFixture {};

TEST_F(PersonProp, PeopleAndLoosePropsNeverTouch)
{
    tPhysicsBiped* b = MakeBiped(SKATER, bVector3(0.0f, 0.0f, 0.0f));
    tMatrix3x3 I;
    I.SetIdentity();
    // A helmet lying right at his feet.
    tPhysicsProp helmet(I, bVector4(0.0f, 0.0f, 0.12f, 1.0f), ebp_Helmet);
    EXPECT_EQ(CT_BipedProp(b, &helmet, nullptr), ecs_Free);
    EXPECT_TRUE(Contacts().empty());
    tCollisionContact c;
    c.ContactType = ecs_Colliding;
    EXPECT_EQ(CT_BipedProp(b, &helmet, &c), ecs_Free);
    EXPECT_EQ(c.ContactType, ecs_Free);
}

}  // namespace
