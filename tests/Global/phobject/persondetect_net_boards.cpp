// A person against a net's frame points and against the boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Global/src/phobject/PersonCollision.h"
#include "biped_fixture.h"

namespace {

std::vector<int> Features()
{
    std::vector<tCollisionContact*> all;
    for (bNode* n = tBaseCollisionEngine::ContactList.GetHead(); n != tBaseCollisionEngine::ContactList.EndOfList();
         n = n->GetNext())
        all.push_back(static_cast<tCollisionContact*>(n));
    std::vector<int> out;
    for (const tCollisionContact* c : all)
        out.push_back(static_cast<int>(c->nFeatureIndex1));
    std::sort(out.begin(), out.end());
    return out;
}

bool Finite(const tCollisionContact* c)
{
    const float v[] = {c->v4Normal.x,   c->v4Normal.y,   c->v4Normal.z,      c->v4Location.x,
                       c->v4Location.y, c->v4Location.z, c->rNormalSpeed, c->rPenetrationDepth};
    for (float f : v)
        if (!std::isfinite(f))
            return false;
    return true;
}

class PersonNet : public BipedFixture {
protected:
    void SetUp() override
    {
        BipedFixture::SetUp();
        net.reset(new tPhysicsNet(1));
        centre = net->v4BipedCollisionOffsetVectors[2];
    }
    void TearDown() override
    {
        net.reset();
        BipedFixture::TearDown();
    }
    const tCollisionContact* ContactOn(int k) const
    {
        for (const tCollisionContact* c : Contacts())
            if (static_cast<int>(c->nFeatureIndex1) == k)
                return c;
        return nullptr;
    }
    // A position `along` metres from the net's middle point, across the
    // line of its three points.
    bVector3 Off(float along, float z = 0.0f) const
    {
        const bVector4& a = net->v4BipedCollisionOffsetVectors[0];
        const bVector4& b = net->v4BipedCollisionOffsetVectors[1];
        // Unit vector perpendicular to the line of points, in x and y.
        const float lx = b.x - a.x, ly = b.y - a.y;
        const float l = std::sqrt(lx * lx + ly * ly);
        return bVector3(centre.x - ly / l * along, centre.y + lx / l * along, z);
    }

    std::unique_ptr<tPhysicsNet> net;
    bVector4 centre;
};

TEST_F(PersonNet, ThePointsAreHalfAMetreApartOnALine)
{
    const bVector4* p = net->v4BipedCollisionOffsetVectors;
    EXPECT_NEAR(std::hypot(p[0].x - p[2].x, p[0].y - p[2].y), 0.5f, 1e-5f);
    EXPECT_NEAR(std::hypot(p[1].x - p[2].x, p[1].y - p[2].y), 0.5f, 1e-5f);
    EXPECT_NEAR(std::hypot(p[0].x - p[1].x, p[0].y - p[1].y), 1.0f, 1e-5f);
}

TEST_F(PersonNet, SkatingAtTheMiddlePoint)
{
    // The person's circle (0.5) and the point's circle (0.5) touch at 1 m.
    struct Case {
        const char* what;
        float from, to, z;
        eCollisionState state;
        bool real;
        std::vector<int> features;
        float depth;
    };
    const Case cases[] = {
        {"5 cm in", 1.3f, 0.95f, 0.0f, ecs_Penetrating, true, {2}, -0.05f},
        {"5 mm in", 1.3f, 0.995f, 0.0f, ecs_Colliding, false, {2}, -0.005f},
        {"short of it", 1.5f, 1.2f, 0.0f, ecs_Free, false, {}, 0.0f},
        // The depth is the closest approach over the interval.
        {"leaving while inside", 0.95f, 0.99f, 0.0f, ecs_SeparatingPenetration, false, {2}, -0.05f},
        // Straight through the frame within the interval: subdivide.
        {"through", 2.0f, -2.0f, 0.0f, ecs_Penetrating, false, {0, 1, 2}, 0.0f},
        // Height is ignored: over the net still meets its points.
        {"flying over", 1.3f, 0.95f, 3.0f, ecs_Penetrating, true, {2}, -0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearContacts();
        tPhysicsBiped* b = MakeBiped(SKATER, Off(c.from, c.z));
        Move(b, Off(c.from, c.z), Off(c.to, c.z));
        EXPECT_EQ(CT_BipedNet(b, net.get(), nullptr), c.state);
        ASSERT_EQ(Features(), c.features);
        if (c.features.empty() || (!c.real && c.state == ecs_Penetrating))
            continue;
        const tCollisionContact* k = ContactOn(2);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->ContactType, c.state);
        EXPECT_EQ(k->bRealPenetration != 0, c.real);
        EXPECT_NEAR(k->rPenetrationDepth, c.depth, 1e-4f);
        // From the net towards the person, flat.
        const bVector3 out = Off(1.0f);
        EXPECT_NEAR(k->v4Normal.x, out.x - centre.x, 1e-4f);
        EXPECT_NEAR(k->v4Normal.y, out.y - centre.y, 1e-4f);
        EXPECT_EQ(k->v4Normal.z, 0.0f);
        EXPECT_EQ(k->v4Normal.w, 0.0f);
        EXPECT_NEAR(k->rNormalSpeed, (c.to - c.from) / Dt(), 1e-2f);
        const bVector3 at = Off(0.5f);
        EXPECT_NEAR(k->v4Location.x, at.x, 1e-4f);
        EXPECT_NEAR(k->v4Location.y, at.y, 1e-4f);
        EXPECT_EQ(k->v4Location.z, 0.0f);
        EXPECT_EQ(k->v4Location.w, 1.0f);
        EXPECT_EQ(k->rIntraFrameTime, tPhysicsEngine::rT1);
    }
}

TEST_F(PersonNet, NetSwitchLetsRefereesThrough)
{
    tPhysicsBiped* ref = MakeBiped(REFEREE, Off(2.0f));
    Move(ref, Off(2.0f), Off(0.2f));
    ASSERT_NE(CT_BipedNet(ref, net.get(), nullptr), ecs_Free);
    ClearContacts();
    // The logic clears the switch for referees and coaches.
    ref->bCanCollideWithNet = 0;
    EXPECT_EQ(CT_BipedNet(ref, net.get(), nullptr), ecs_Free);
    EXPECT_TRUE(Contacts().empty());
    Move(ref, Off(0.2f), Off(-1.5f));
    EXPECT_EQ(CT_BipedNet(ref, net.get(), nullptr), ecs_Free);
    EXPECT_TRUE(Contacts().empty());
}

TEST_F(PersonNet, StandingOnAPointMakesNoNonNumber)
{
    tPhysicsBiped* b = MakeBiped(SKATER, Off(0.0f));
    EXPECT_NE(CT_BipedNet(b, net.get(), nullptr), ecs_Free);
    const tCollisionContact* k = ContactOn(2);
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(Finite(k));
    EXPECT_EQ(k->v4Normal.x, 0.0f);
    EXPECT_EQ(k->v4Normal.y, 0.0f);
    EXPECT_NEAR(k->rPenetrationDepth, -1.0f, 1e-5f);
    EXPECT_EQ(k->ContactType, ecs_SeparatingPenetration);
    // The other two points do push him off, along the net's line.
    const tCollisionContact* side = ContactOn(0);
    ASSERT_NE(side, nullptr);
    EXPECT_NEAR(std::hypot(side->v4Normal.x, side->v4Normal.y), 1.0f, 1e-5f);
}

TEST_F(PersonNet, GoalieNetRadiusShrinksHisCircle)
{
    tPhysicsBiped* g = MakeBiped(GOALIE, Off(1.0f));
    Move(g, Off(1.0f), Off(0.7f));
    g->rBipedNetCollisionRadius = 0.5f;
    EXPECT_EQ(CT_BipedNet(g, net.get(), nullptr), ecs_Penetrating);
    ClearContacts();
    g->rBipedNetCollisionRadius = 0.1f;
    EXPECT_EQ(CT_BipedNet(g, net.get(), nullptr), ecs_Free);
}

TEST_F(PersonNet, RefreshLooksAtTheContactsPointOnly)
{
    tPhysicsBiped* b = MakeBiped(SKATER, Off(1.3f));
    Move(b, Off(1.3f), Off(0.95f));
    ASSERT_EQ(CT_BipedNet(b, net.get(), nullptr), ecs_Penetrating);
    tCollisionContact* k = Contacts()[0];
    const int count = tBaseCollisionEngine::nContactCount;
    // Pushed back out by a response.
    b->Trial().a.v4Position.x = Off(1.5f).x;
    b->Trial().a.v4Position.y = Off(1.5f).y;
    EXPECT_EQ(CT_BipedNet(b, net.get(), k), ecs_Free);
    EXPECT_EQ(k->ContactType, ecs_Free);
    // Back in, moving away.
    Move(b, Off(0.9f), Off(0.95f));
    EXPECT_EQ(CT_BipedNet(b, net.get(), k), ecs_SeparatingPenetration);
    EXPECT_EQ(tBaseCollisionEngine::nContactCount, count);
}

class PersonBoards : public BipedFixture {
protected:
    static tBasePhysicsObject* Boards() { return boards; }
    const tCollisionContact* ContactOn(int k) const
    {
        for (const tCollisionContact* c : Contacts())
            if (static_cast<int>(c->nFeatureIndex1) == k)
                return c;
        return nullptr;
    }
};

TEST_F(PersonBoards, ASphereAgainstTheSideBoard)
{
    // The right side board stands at x = 11.658. The body's pelvis is 1.5 m
    // from it; the left clavicle's sphere (0.157) is pushed 5 cm into it.
    struct Case {
        const char* what;
        float vx;
        eCollisionState state;
    };
    const Case cases[] = {
        {"skating into it", 2.0f, ecs_Colliding},
        {"brushing it while skating away", -2.0f, ecs_SeparatingPenetration},
        {"standing", 0.0f, ecs_SeparatingPenetration},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearContacts();
        tPhysicsBiped* b = MakeBiped(SKATER, bVector3(10.158f, 3.0f, 0.0f));
        Move(b, bVector3(10.158f - c.vx * Dt(), 3.0f, 0.0f), bVector3(10.158f, 3.0f, 0.0f));
        const float x = 11.658f - 0.157f + 0.05f;
        PlaceSphere(b, 5, bVector3(x, 3.0f, 1.5f), bVector3(x, 3.0f, 1.5f));
        EXPECT_EQ(CT_BipedBoards(b, Boards(), nullptr), c.state);
        ASSERT_EQ(Features(), std::vector<int>{5});
        const tCollisionContact* k = Contacts()[0];
        EXPECT_EQ(k->ContactType, c.state);
        EXPECT_NEAR(k->rPenetrationDepth, -0.05f, 1e-5f);
        EXPECT_EQ(k->v4Normal.x, -1.0f);
        EXPECT_EQ(k->v4Normal.y, 0.0f);
        EXPECT_EQ(k->v4Normal.w, 0.0f);
        EXPECT_NEAR(k->v4Location.x, x, 1e-5f);
        EXPECT_NEAR(k->v4Location.z, 1.5f, 1e-5f);
        EXPECT_EQ(k->v4Location.w, 1.0f);
        // The body's velocity, not the sphere's.
        EXPECT_NEAR(k->rNormalSpeed, -c.vx, 1e-3f);
        EXPECT_EQ(k->rIntraFrameTime, tPhysicsEngine::rT1);
    }
}

TEST_F(PersonBoards, NothingWhileThePelvisIsTwoMetresOff)
{
    struct Case {
        float pelvisX;
        bool tested;
    };
    // The pelvis (parked straight above the body) 2.5 m, exactly 2 m and
    // 1.99 m from the board; a sphere overlaps the board in every case.
    const Case cases[] = {{11.658f - 2.5f, false}, {11.658f - 2.0f, false}, {11.658f - 1.99f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pelvisX);
        ClearContacts();
        tPhysicsBiped* b = MakeBiped(SKATER, bVector3(c.pelvisX, 0.0f, 0.0f));
        PlaceSphere(b, 5, bVector3(11.6f, 0.0f, 1.5f), bVector3(11.6f, 0.0f, 1.5f));
        const eCollisionState s = CT_BipedBoards(b, Boards(), nullptr);
        EXPECT_EQ(s != ecs_Free, c.tested);
        EXPECT_EQ(Contacts().empty(), !c.tested);
    }
}

TEST_F(PersonBoards, BodySpheresAndTheFirstStickSphereOnly)
{
    // At the far end board (y = -27.432) the stick reaches down the ice:
    // its first sphere is 1 cm into the board and the next three deeper,
    // but only the first stick sphere is looked at.
    const int first = NUM_PLAYER_BODY_SPHERES;
    tPhysicsBiped* b = MakeBiped(SKATER, bVector3(0.0f, -26.0f, 0.0f));
    const float y = -27.432f + 0.04f - 0.01f;
    PlaceSphere(b, first, bVector3(0.0f, y, 0.1f), bVector3(0.0f, y, 0.1f));
    EXPECT_EQ(CT_BipedBoards(b, Boards(), nullptr), ecs_SeparatingPenetration);
    ASSERT_EQ(Features(), std::vector<int>{first});
    EXPECT_NEAR(Contacts()[0]->rPenetrationDepth, -0.01f, 1e-4f);
    EXPECT_EQ(Contacts()[0]->v4Normal.y, 1.0f);
    // The deeper stick spheres really are in the board.
    bVector3 n;
    const bVector4& next = b->GetWorldSpaceCollisionSpheresT1()[first + 3];
    EXPECT_LT(tCollisionEngine::CalculateBoardContactInformation(n, bVector3(next.x, next.y, next.z), 7, next.w), 0.0f);
}

TEST_F(PersonBoards, SwitchedOffAndRefresh)
{
    tPhysicsBiped* b = MakeBiped(SKATER, bVector3(10.158f, 0.0f, 0.0f));
    Move(b, bVector3(10.1f, 0.0f, 0.0f), bVector3(10.158f, 0.0f, 0.0f));
    const float x = 11.658f - 0.157f + 0.05f;
    PlaceSphere(b, 5, bVector3(x, 0.0f, 1.5f), bVector3(x, 0.0f, 1.5f));
    b->bCanCollideWithBoards = 0;
    EXPECT_EQ(CT_BipedBoards(b, Boards(), nullptr), ecs_Free);
    EXPECT_TRUE(Contacts().empty());

    b->bCanCollideWithBoards = 1;
    ASSERT_EQ(CT_BipedBoards(b, Boards(), nullptr), ecs_Colliding);
    tCollisionContact* k = Contacts()[0];
    const int count = tBaseCollisionEngine::nContactCount;
    // A refresh does not consult the switch.
    b->bCanCollideWithBoards = 0;
    EXPECT_EQ(CT_BipedBoards(b, Boards(), k), ecs_Colliding);
    // Pushed back 10 cm: the contact is free.
    b->WorldMatrix->m41 -= 0.1f;
    EXPECT_EQ(CT_BipedBoards(b, Boards(), k), ecs_Free);
    EXPECT_EQ(k->ContactType, ecs_Free);
    EXPECT_EQ(tBaseCollisionEngine::nContactCount, count);
}

}  // namespace
