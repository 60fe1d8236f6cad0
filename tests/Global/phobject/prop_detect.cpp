/*
 * Checks what the detection functions for a prop against ice, boards and net report, both as the
 * returned state and as contacts on a shared list. Each test sets the prop's state by hand, calls
 * a detection function and reads the list back. Given a null contact, the function looks over the
 * spheres and opens new contacts; given an existing one, it evaluates that contact again and opens
 * none. The list, its slot pool and its counter belong to the engine, so tests that run several
 * cases empty the list in between. The net tests also compare contacts with the box cache that
 * detection fills.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/NetMesh.h"
#include "Global/src/phobject/PhysicsIce.h"
#include "Global/src/phobject/PhysicsNet.h"
#include "Global/src/phobject/PhysicsProp.h"
#include "Global/src/phobject/PropCollision.h"
#include "Global/src/physics/BaseCollisionEngine.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bSlotPool.h"

namespace {

class PropDetectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TearDown undoes these steps in reverse, after deleting the props, so that nothing
        // outlives what it was built on.
        tPhysicsEngine::Initialize();
        tCollisionEngine::Initialize();
        InitStaticPhysicsObjects();
        // An uncommon fraction, so that a contact's rIntraFrameTime can be seen to come from here.
        tPhysicsEngine::rT1 = 0.625f;
    }
    void TearDown() override
    {
        for (tPhysicsProp* p : props)
            delete p;
        CleanupStaticPhysicsObjects();
        tCollisionEngine::Shutdown();
        tPhysicsEngine::Shutdown();
    }

    // An unrotated prop, still, at p in every slot.
    tPhysicsProp* Make(ePropType type, const bVector3& p)
    {
        tMatrix3x3 I;
        I.SetIdentity();
        tPhysicsProp* prop = new tPhysicsProp(I, bVector4(0, 0, 0, 1), type);
        // The fixture owns the prop from here on and deletes it in TearDown; a test must not.
        props.push_back(prop);
        prop->Teleport(p);
        // All slots are cleared, because the tests afterwards change only the current and trial
        // ones.
        for (tRigidBodyState& s : prop->SV) {
            s.v4Velocity = bVector4(0, 0, 0, 0);
            s.v4AngularVelocity = bVector4(0, 0, 0, 0);
        }
        return prop;
    }
    // Describes one step: p0 is where it begins, in the current slot, and p1 and v1 are the
    // position and velocity at its end, in the trial slot. The orientation and the current slot's
    // velocity stay as they were.
    static void Move(tPhysicsProp* prop, const bVector3& p0, const bVector3& p1, const bVector3& v1)
    {
        prop->Current().v4Position = bVector4(p0.x, p0.y, p0.z, 1);
        prop->Trial().v4Position = bVector4(p1.x, p1.y, p1.z, 1);
        prop->Trial().v4Velocity = bVector4(v1.x, v1.y, v1.z, 0);
    }
    // A snapshot of pointers. The contacts stay on the engine's list, so the pointers are dead
    // once ClearContacts has run.
    static std::vector<tCollisionContact*> Contacts()
    {
        std::vector<tCollisionContact*> out;
        for (bNode* n = tBaseCollisionEngine::ContactList.GetHead(); n != tBaseCollisionEngine::ContactList.EndOfList();
             n = n->GetNext())
            out.push_back(static_cast<tCollisionContact*>(n));
        return out;
    }
    // nFeatureIndex1 is the number of the prop's sphere. If a sphere has several contacts, the
    // first on the list is returned; null means it has none.
    static tCollisionContact* WithSphere(unsigned i)
    {
        for (tCollisionContact* c : Contacts())
            if (c->nFeatureIndex1 == i)
                return c;
        return nullptr;
    }
    static void ClearContacts()
    {
        while (!tBaseCollisionEngine::ContactList.IsEmpty()) {
            tCollisionContact* c = static_cast<tCollisionContact*>(tBaseCollisionEngine::ContactList.RemoveHead());
            // The contact sits in a slot of a pool, so it is destroyed by hand before the slot is
            // given back.
            c->~tCollisionContact();
            bFree(tBaseCollisionEngine::ContactSlotPool, c);
            // The counter is separate from the list and has to be kept in step with it here.
            --tBaseCollisionEngine::nContactCount;
        }
    }

    std::vector<tPhysicsProp*> props;
};

TEST_F(PropDetectTest, TheCollisionEngineAnswersPropsAgainstIceBoardsAndNets)
{
    tPhysicsProp* glove = Make(ebp_RightGlove, bVector3(0, 0, 1));
    // The lookup takes the static object first and the prop second. Each pair needs a response
    // function as well, or there would be nothing to answer its contacts with.
    EXPECT_EQ(tBaseCollisionEngine::DetectionFunction(ice, glove), CT_IceProp);
    EXPECT_EQ(tBaseCollisionEngine::DetectionFunction(boards, glove), CT_BoardsProp);
    tPhysicsNet net(1);
    EXPECT_EQ(tBaseCollisionEngine::DetectionFunction(&net, glove), CT_NetProp);
    EXPECT_NE(tBaseCollisionEngine::ResponseFunction(ice, glove), nullptr);
    EXPECT_NE(tBaseCollisionEngine::ResponseFunction(boards, glove), nullptr);
    EXPECT_NE(tBaseCollisionEngine::ResponseFunction(&net, glove), nullptr);
}

// A sphere that is not moving down is separating, even at zero speed. For one moving down, a depth
// of 0.006 is penetrating for both pieces. At 0.003 the one-sphere helmet rests at 0.5 m/s and
// collides at 2 m/s, while the glove collides at both speeds.
TEST_F(PropDetectTest, IceStatesOfOneSphereAndOfSeveral)
{
    struct Case {
        float depth, vz;
        eCollisionState helmet, glove;
    } cases[] = {
        {-0.003f, -0.5f, ecs_RestingContact, ecs_Colliding},
        {-0.003f, -2.0f, ecs_Colliding, ecs_Colliding},
        {-0.006f, -0.5f, ecs_Penetrating, ecs_Penetrating},
        {-0.003f, 0.0f, ecs_SeparatingPenetration, ecs_SeparatingPenetration},
        {-0.003f, 0.4f, ecs_SeparatingPenetration, ecs_SeparatingPenetration},
    };
    for (const Case& c : cases) {
        for (ePropType type : {ebp_Helmet, ebp_LeftGlove}) {
            ClearContacts();
            tPhysicsProp* prop = Make(type, bVector3(0, 0, 1));
            const float r = prop->prCollisionSphereRadii[0];
            // Puts the sphere's lowest point at the wanted depth: for the helmet, 0.12 - 0.003 =
            // 0.117. The step begins 0.01 higher.
            const float z = r + c.depth;
            Move(prop, bVector3(4, 5, z + 0.01f), bVector3(4, 5, z), bVector3(0.5f, 0, c.vz));
            const eCollisionState expected = type == ebp_Helmet ? c.helmet : c.glove;
            EXPECT_EQ(CT_IceProp(ice, prop, nullptr), expected) << type << " " << c.depth << " " << c.vz;
            // The spheres of an unrotated glove are level, so both touch and each opens a contact
            // of its own.
            ASSERT_EQ(Contacts().size(), prop->uNumCollisionSpheres);
            for (unsigned i = 0; i < prop->uNumCollisionSpheres; ++i) {
                const tCollisionContact* k = WithSphere(i);
                ASSERT_NE(k, nullptr);
                EXPECT_EQ(k->o1, ice);
                EXPECT_EQ(k->ContactType, expected);
                EXPECT_EQ(k->bRealPenetration != 0, expected == ecs_Penetrating);
                EXPECT_NEAR(k->rPenetrationDepth, c.depth, 1e-6f);
                EXPECT_NEAR(k->rNormalSpeed, c.vz, 1e-6f);
                EXPECT_EQ(k->v4Normal.z, 1.0f);
                EXPECT_NEAR(k->v4Location.x, prop->pv4WorldSpaceCollisionSpheresT1[i].x, 1e-6f);
                // The contact point is the bottom of the sphere, straight under its centre and at
                // the height of the depth, not on the ice plane.
                EXPECT_NEAR(k->v4Location.z, c.depth, 1e-6f);
                EXPECT_EQ(k->rIntraFrameTime, 0.625f);
            }
        }
    }
}

TEST_F(PropDetectTest, IceUsesTheVelocityOfEachSpheresLowestPoint)
{
    // A glove lying on the ice, spinning about y: its +x end comes down and
    // its -x end goes up.
    tPhysicsProp* glove = Make(ebp_RightGlove, bVector3(0, 0, 0.048f));
    // At 10 rad/s a sphere 0.1 out along x moves at 1 m/s, down at +x and up at -x, while the body
    // itself has no velocity. Both spheres are 0.048 - 0.05 = 0.002 deep, so only their speeds
    // tell them apart.
    glove->Trial().v4AngularVelocity = bVector4(0, 10, 0, 0);
    // The last sphere speaks for the call.
    EXPECT_EQ(CT_IceProp(ice, glove, nullptr), ecs_Colliding);
    const tCollisionContact* down = WithSphere(1);
    const tCollisionContact* up = WithSphere(0);
    ASSERT_TRUE(down && up);
    EXPECT_NEAR(down->rNormalSpeed, -1.0f, 1e-5f);
    EXPECT_EQ(down->ContactType, ecs_Colliding);
    EXPECT_NEAR(up->rNormalSpeed, 1.0f, 1e-5f);
    EXPECT_EQ(up->ContactType, ecs_SeparatingPenetration);
}

TEST_F(PropDetectTest, TwoSpheresOfATiltedStickUnderTheIce)
{
    tPhysicsProp* stick = Make(ebp_Stick, bVector3(0, 0, 0.01f));
    // Tilted about y so that the blade's heel (the third sphere) lifts.
    const float s = -0.2f, c = std::sqrt(1.0f - s * s);
    tMatrix3x3 R;
    R.SetZero();
    // With the body's axes as rows, a point (x, y, z) of the stick is at height 0.2 * x + 0.98 * z
    // + 0.01, so whatever lies towards its +x is raised.
    R.m11 = c, R.m13 = -s, R.m22 = 1, R.m31 = s, R.m33 = c;
    for (tRigidBodyState& st : stick->SV)
        st.mOrientation = R;
    stick->Trial().v4Velocity = bVector4(0, 0, -0.5f, 0);
    // The third sphere is clear of the ice, yet the call does not return free: a sphere without
    // contact leaves the answer of the earlier ones standing.
    EXPECT_EQ(CT_IceProp(ice, stick, nullptr), ecs_Penetrating);
    ASSERT_EQ(Contacts().size(), 2u);
    EXPECT_NE(WithSphere(0), nullptr);
    EXPECT_NE(WithSphere(1), nullptr);
    EXPECT_EQ(WithSphere(2), nullptr);
    EXPECT_GT(stick->pv4WorldSpaceCollisionSpheresT1[2].z, 0.02f);
}

TEST_F(PropDetectTest, OnlyARestingUnintegratedPropIsIgnoredByIceAndBoards)
{
    // Both flags together are needed for a prop to be skipped. The net differs: there bNoIntegrate
    // alone is enough.
    struct Case {
        unsigned char noIntegrate, sleeping;
        bool ignored;
    } cases[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}, {0, 0, false}};
    for (const Case& c : cases) {
        ClearContacts();
        tPhysicsProp* onIce = Make(ebp_Helmet, bVector3(0, 0, 0.11f));
        tPhysicsProp* inBoards = Make(ebp_Helmet, bVector3(11.6f, 0, 1));
        // The cases that are not ignored need this speed, as the boards report a sphere only when
        // it moves into them. The prop on the ice can stay still and is reported all the same.
        inBoards->Trial().v4Velocity = bVector4(1, 0, 0, 0);
        for (tPhysicsProp* p : {onIce, inBoards}) {
            p->bNoIntegrate = c.noIntegrate;
            p->bSleepingFlag = c.sleeping;
        }
        EXPECT_EQ(CT_IceProp(ice, onIce, nullptr) == ecs_Free, c.ignored);
        EXPECT_EQ(CT_BoardsProp(boards, inBoards, nullptr) == ecs_Free, c.ignored);
        EXPECT_EQ(Contacts().empty(), c.ignored);
    }
}

TEST_F(PropDetectTest, ARefreshLooksAtItsOwnSphereAndLeavesAFreedContactAlone)
{
    tPhysicsProp* glove = Make(ebp_LeftGlove, bVector3(3, 3, 0.045f));
    glove->Trial().v4Velocity = bVector4(0, 0, -0.5f, 0);
    // At 0.045 both spheres are 0.005 deep, which still counts as colliding and not as
    // penetrating.
    ASSERT_EQ(CT_IceProp(ice, glove, nullptr), ecs_Colliding);
    tCollisionContact* c = WithSphere(1);
    ASSERT_NE(c, nullptr);
    const size_t open = Contacts().size();

    // Refreshed from the trial slot while the contact is unanswered.
    glove->Trial().v4Position.z = 0.049f;
    EXPECT_EQ(CT_IceProp(ice, glove, c), ecs_Colliding);
    // The new trial height has been taken up: 0.049 - 0.05 = -0.001, where the first call saw
    // -0.005.
    EXPECT_NEAR(c->rPenetrationDepth, -0.001f, 1e-6f);
    EXPECT_EQ(Contacts().size(), open);

    // Once answered, the spheres the response moved are kept.
    c->nResponseCount = 1;
    // If the spheres were placed again from the trial slot, this would lift them well clear. The
    // unchanged -0.001 below shows that they were not.
    glove->Trial().v4Position.z = 0.2f;
    EXPECT_EQ(CT_IceProp(ice, glove, c), ecs_Colliding);
    EXPECT_NEAR(c->rPenetrationDepth, -0.001f, 1e-6f);
    // This moves the kept spheres too: their lowest point goes from -0.001 to 0.009, clear of the
    // ice.
    glove->AdjustPositionVector(bVector4(0, 0, 0.01f, 0));

    // The sphere has left the ice: nothing is written.
    const tCollisionContact before = *c;
    EXPECT_EQ(CT_IceProp(ice, glove, c), ecs_Free);
    EXPECT_EQ(c->ContactType, before.ContactType);
    EXPECT_EQ(c->rPenetrationDepth, before.rPenetrationDepth);
    EXPECT_EQ(c->v4Location.z, before.v4Location.z);
}

TEST_F(PropDetectTest, BoardsOnlyForASphereMovingIntoThem)
{
    // A glove across the side board at +x: its +x sphere is in it.
    const float x = 11.64f;
    // Zero speed gives no contact here, unlike on the ice, where a still sphere inside the surface
    // is reported as separating.
    struct Case {
        float vx;
        bool contact;
    } cases[] = {{3.0f, true}, {-3.0f, false}, {0.0f, false}};
    for (const Case& k : cases) {
        ClearContacts();
        tPhysicsProp* glove = Make(ebp_RightGlove, bVector3(x, 2, 0.5f));
        // The 1 m/s along the board must not show up in the normal speed.
        glove->Trial().v4Velocity = bVector4(k.vx, 1, 0, 0);
        const eCollisionState r = CT_BoardsProp(boards, glove, nullptr);
        EXPECT_EQ(r, k.contact ? ecs_Colliding : ecs_Free) << k.vx;
        ASSERT_EQ(Contacts().size(), k.contact ? 1u : 0u);
        if (!k.contact)
            continue;
        const tCollisionContact* c = Contacts()[0];
        EXPECT_EQ(c->nFeatureIndex1, 1u);
        EXPECT_EQ(c->o1, boards);
        // The normal points back into the rink, so moving outwards at 3 m/s gives a normal speed
        // of -3.
        EXPECT_NEAR(c->v4Normal.x, -1.0f, 1e-6f);
        EXPECT_NEAR(c->v4Normal.y, 0.0f, 1e-6f);
        EXPECT_NEAR(c->rNormalSpeed, -k.vx, 1e-6f);
        // The room left between the board and the sphere's outer edge, which is at 11.64 + 0.1 +
        // 0.05 = 11.79. It is negative once the edge is past the board.
        EXPECT_NEAR(c->rPenetrationDepth, RINK_HALF_WIDTH - (x + 0.1f) - 0.05f, 1e-5f);
        // Here the location has the x of the sphere's centre, not of its outer edge.
        EXPECT_NEAR(c->v4Location.x, x + 0.1f, 1e-6f);
        EXPECT_EQ(c->rIntraFrameTime, 0.625f);
    }
    // Nowhere near the boards.
    ClearContacts();
    tPhysicsProp* centre = Make(ebp_Stick, bVector3(0, 0, 0.5f));
    // Fast but far away: speed alone must not open a contact.
    centre->Trial().v4Velocity = bVector4(20, 0, 0, 0);
    EXPECT_EQ(CT_BoardsProp(boards, centre, nullptr), ecs_Free);
    EXPECT_TRUE(Contacts().empty());
}

class PropNetTest : public PropDetectTest {
protected:
    void SetUp() override
    {
        PropDetectTest::SetUp();
        // Built after the base set-up and deleted before the base tear-down, so that the net lives
        // only while the engines run.
        net = new tPhysicsNet(1);
    }
    void TearDown() override
    {
        delete net;
        PropDetectTest::TearDown();
    }
    // A wide leaf of the roof.
    int RoofLeaf() const
    {
        // Takes the first node that has no children, carries the roof's tag and reaches more than
        // 0.05 to either side in x; v4Dim is a half extent. The result is an index into pTree, or
        // -1 if there is no such node, which a caller must rule out before indexing.
        const tAABBTree* tree = net->pAABBTree;
        for (unsigned i = 0; i < tree->uMaxElements; ++i) {
            const tAABBTreeElement& e = tree->pTree[i];
            if (e.nLeftChild == -1 && e.nRightChild == -1 && e.uTag == tNetMesh::TOP_MESH_TAG &&
                e.aabb.v4Dim.x > 0.05f)
                return static_cast<int>(i);
        }
        return -1;
    }
    // Every contact against what the box cache says of its leaf and sphere.
    void CheckAgainstTheCache(tPhysicsProp* prop)
    {
        // Has to run before detection is called for another position. The cache is looked up by
        // the addresses of the leaf's box and the sphere's box, and must still hold what the call
        // under test found.
        const tRigidBodyState& t = prop->Trial();
        for (const tCollisionContact* c : Contacts()) {
            ASSERT_LT(c->nFeatureIndex1, prop->uNumCollisionSpheres);
            ASSERT_LT(c->nFeatureIndex2, net->pAABBTree->uMaxElements);
            const tAABBTreeElement& leaf = net->pAABBTree->pTree[c->nFeatureIndex2];
            EXPECT_EQ(leaf.nLeftChild, -1);
            EXPECT_EQ(leaf.nRightChild, -1);
            const tBBCollisionInfo* info =
                tBaseCollisionEngine::GetBBInfo(&leaf.aabb, &prop->aSphereBoxes[c->nFeatureIndex1]);
            // An overshoot contact carries only its state, so the depth, normal and speed checked
            // further down mean nothing for it.
            if (info->flags == eBB_Overshot) {
                EXPECT_EQ(c->ContactType, ecs_Penetrating);
                EXPECT_FALSE(c->bRealPenetration);
                continue;
            }
            EXPECT_EQ(c->rPenetrationDepth, info->rPenetrationDepth);
            const bVector4& s = prop->pv4WorldSpaceCollisionSpheresT1[c->nFeatureIndex1];
            const bVector4& n = c->v4Normal;
            // The normal has to point from the leaf towards the sphere, so its product with the
            // vector from the leaf's centre to the sphere's centre is positive.
            EXPECT_GT(n.x * (s.x - leaf.aabb.v4Pos.x) + n.y * (s.y - leaf.aabb.v4Pos.y) +
                          n.z * (s.z - leaf.aabb.v4Pos.z),
                      0.0f);
            // The body's linear velocity is enough for this, since the props in the net tests do
            // not spin.
            EXPECT_NEAR(c->rNormalSpeed, n.x * t.v4Velocity.x + n.y * t.v4Velocity.y + n.z * t.v4Velocity.z, 1e-6f);
            EXPECT_EQ(c->rIntraFrameTime, 0.625f);
            if (c->rNormalSpeed < 0.0f) {
                // For an approaching sphere the limit is 0.01: one 0.004 deep is colliding, one
                // 0.011 deep would be penetrating.
                EXPECT_EQ(c->ContactType, c->rPenetrationDepth < -0.01f ? ecs_Penetrating : ecs_Colliding);
                // Against the net the location is the body's position, not a point on the sphere.
                EXPECT_EQ(c->v4Location.x, t.v4Position.x);
                EXPECT_EQ(c->v4Location.z, t.v4Position.z);
                // The velocity without its normal part: falling at -1 onto a normal of (0, 0, 1)
                // leaves -1 - 1 * -1 = 0 in z.
                EXPECT_NEAR(c->v4TangentialVelocity.z, t.v4Velocity.z - n.z * c->rNormalSpeed, 1e-6f);
            } else {
                // Zero speed counts as separating too. The limit is 0.001 here, and it only
                // chooses between the two separating states.
                EXPECT_EQ(c->ContactType,
                          c->rPenetrationDepth < -0.001f ? ecs_SeparatingPenetration : ecs_SeparatingContact);
            }
        }
    }

    tPhysicsNet* net = nullptr;
};

TEST_F(PropNetTest, AStandingBottleIsPartOfTheNetEvenAwake)
{
    tPhysicsProp* bottle = net->pWaterBottle;
    ASSERT_NE(bottle, nullptr);
    ASSERT_TRUE(bottle->bNoIntegrate);
    // Cleared so that bNoIntegrate alone is left to explain the result.
    bottle->bSleepingFlag = 0;
    EXPECT_EQ(CT_NetProp(net, bottle, nullptr), ecs_Free);
    EXPECT_TRUE(Contacts().empty());
}

TEST_F(PropNetTest, AGloveLandingOnTheRoof)
{
    const int leaf = RoofLeaf();
    ASSERT_GE(leaf, 0);
    const tAABB& box = net->pAABBTree->pTree[leaf].aabb;
    const float x = box.v4Pos.x, y = box.v4Pos.y;
    // Spheres along y, both over the leaf's middle line.
    tPhysicsProp* glove = Make(ebp_RightGlove, bVector3(x, y, box.v4Pos.z - 0.2f));
    // A frame earlier it was under the roof: the cache learns that the
    // vertical separates it from the roof.
    CT_NetProp(net, glove, nullptr);
    // The call above is wanted for what it leaves in the cache, not for contacts it may have
    // opened.
    ClearContacts();

    // The height at which a sphere of radius 0.05 just touches the leaf's upper face.
    const float top = box.v4Pos.z + box.v4Dim.z + 0.05f;
    // Begins 0.02 above touching and ends 0.004 deep, coming down at 1 m/s, which is shallow
    // enough for a collision.
    Move(glove, bVector3(x, y, top + 0.02f), bVector3(x, y, top - 0.004f), bVector3(0.3f, 0, -1.0f));
    const eCollisionState r = CT_NetProp(net, glove, nullptr);
    ASSERT_FALSE(Contacts().empty());
    EXPECT_NE(r, ecs_Free);
    CheckAgainstTheCache(glove);
    bool onRoof = false;
    // Other leaves may give contacts as well, so it is enough to find one that is on this leaf and
    // faces up.
    for (const tCollisionContact* c : Contacts())
        onRoof |= static_cast<int>(c->nFeatureIndex2) == leaf && c->v4Normal.z > 0.9f;
    EXPECT_TRUE(onRoof);

    // A refresh call re-evaluates its own leaf and sphere and adds nothing.
    const size_t open = Contacts().size();
    // Nothing has moved since the first call, so each contact must come out in the same state. The
    // loop walks a snapshot and would not visit a contact added on the way; the count below would
    // reveal it.
    for (tCollisionContact* c : Contacts()) {
        const unsigned sphere = c->nFeatureIndex1, node = c->nFeatureIndex2;
        const eCollisionState again = CT_NetProp(net, glove, c);
        EXPECT_EQ(again, c->ContactType);
        EXPECT_EQ(c->nFeatureIndex1, sphere);
        EXPECT_EQ(c->nFeatureIndex2, node);
    }
    EXPECT_EQ(Contacts().size(), open);
    CheckAgainstTheCache(glove);

    // Not integrated: nothing, whether asleep or not.
    ClearContacts();
    // The glove is still 0.004 deep, so it is this flag that empties the result.
    glove->bNoIntegrate = 1;
    EXPECT_EQ(CT_NetProp(net, glove, nullptr), ecs_Free);
    EXPECT_TRUE(Contacts().empty());
}

TEST_F(PropNetTest, ASphereThatWouldPassThroughTheRoofIsAStepToSubdivide)
{
    const int leaf = RoofLeaf();
    ASSERT_GE(leaf, 0);
    const tAABB& box = net->pAABBTree->pTree[leaf].aabb;
    const float x = box.v4Pos.x, y = box.v4Pos.y;
    // Starts below the roof for the same reason as the glove above: the first call gives the cache
    // its separating direction.
    tPhysicsProp* helmet = Make(ebp_Helmet, bVector3(x, y, box.v4Pos.z - 0.3f));
    CT_NetProp(net, helmet, nullptr);
    ClearContacts();

    // Not zero, so that the zero time expected below shows the field was left unwritten.
    tPhysicsEngine::rT1 = 0.25f;
    const float top = box.v4Pos.z + box.v4Dim.z + 0.12f;
    // The helmet falls a full metre in this step and ends only 0.001 deep. By depth alone that
    // would be a collision, so the penetrating state has to come from the overshoot.
    Move(helmet, bVector3(x, y, top + 1.0f), bVector3(x, y, top - 0.001f), bVector3(0, 0, -30));
    EXPECT_EQ(CT_NetProp(net, helmet, nullptr), ecs_Penetrating);
    // Such a contact is recognised by the penetrating state with bRealPenetration unset. One is
    // enough, as other leaves may report something else.
    bool subdivide = false;
    for (const tCollisionContact* c : Contacts())
        if (c->ContactType == ecs_Penetrating && !c->bRealPenetration) {
            subdivide = true;
            // Nothing but the state is written.
            EXPECT_EQ(c->rIntraFrameTime, 0.0f);
            EXPECT_EQ(c->rPenetrationDepth, 0.0f);
        }
    EXPECT_TRUE(subdivide);
}

}  // namespace
