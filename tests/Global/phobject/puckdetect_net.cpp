#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/NetMesh.h"
#include "Global/src/phobject/PhysicsIce.h"
#include "Global/src/phobject/PhysicsNet.h"
#include "Global/src/phobject/PhysicsProp.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/phobject/PuckCollision.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bSlotPool.h"

namespace {

class NetPuckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tPhysicsEngine::Initialize();
        tCollisionEngine::Initialize();
        InitStaticPhysicsObjects();
        tPhysicsEngine::rT1 = 0.5f;
        net = new tPhysicsNet(1);
        puck = new tPhysicsPuck();
        saved = PuckCollisionQueries;
    }
    void TearDown() override
    {
        PuckCollisionQueries = saved;
        delete puck;
        delete net;
        CleanupStaticPhysicsObjects();
        tCollisionEngine::Shutdown();
        tPhysicsEngine::Shutdown();
    }
    void Move(const bVector4& p0, const bVector4& p1, const bVector4& u1)
    {
        puck->Current().v4Position = p0;
        puck->Trial().v4Position = p1;
        puck->Trial().v4Velocity = u1;
    }
    // Drops the open contacts (the cache of box pairs stays).
    static void ClearContacts()
    {
        while (!tBaseCollisionEngine::ContactList.IsEmpty()) {
            tCollisionContact* c = static_cast<tCollisionContact*>(tBaseCollisionEngine::ContactList.RemoveHead());
            c->~tCollisionContact();
            bFree(tBaseCollisionEngine::ContactSlotPool, c);
            --tBaseCollisionEngine::nContactCount;
        }
    }
    static std::vector<tCollisionContact*> Contacts(unsigned family)
    {
        std::vector<tCollisionContact*> out;
        for (bNode* n = tBaseCollisionEngine::ContactList.GetHead(); n != tBaseCollisionEngine::ContactList.EndOfList();
             n = n->GetNext()) {
            tCollisionContact* c = static_cast<tCollisionContact*>(n);
            if (c->nFeatureIndex2 == family)
                out.push_back(c);
        }
        return out;
    }
    // World y of the goal-mouth face.
    float MouthY() const { return net->NetOpening.P1.y; }

    tPhysicsNet* net = nullptr;
    tPhysicsPuck* puck = nullptr;
    tPuckCollisionQueries saved;
    tPlayer* const carrier = reinterpret_cast<tPlayer*>(0x1000);
};

TEST_F(NetPuckTest, APathThroughTheGoalMouthIsAGoalContact)
{
    const float y = MouthY();
    Move(bVector4(0.1f, y - 0.3f, 0.0127f, 1), bVector4(0.1f, y + 0.05f, 0.0127f, 1), bVector4(0, 30, 0, 0));
    EXPECT_EQ(CT_NetPuck(net, puck, nullptr), ecs_Colliding);
    const auto goal = Contacts(3);
    ASSERT_EQ(goal.size(), 1u);
    EXPECT_EQ(goal[0]->ContactType, ecs_Colliding);
    EXPECT_EQ(goal[0]->rNormalSpeed, 0.0f);
    EXPECT_EQ(goal[0]->rPenetrationDepth, 0.0f);
    EXPECT_EQ(goal[0]->v4Location.y, y + 0.05f);
    EXPECT_EQ(goal[0]->v4Normal.x, 0.0f);
    EXPECT_EQ(goal[0]->v4Normal.y, 0.0f);
    EXPECT_EQ(goal[0]->o1, static_cast<tBasePhysicsObject*>(net));
    EXPECT_EQ(puck->pMyNet, net);
    // Refreshed later in the interval it is still there.
    EXPECT_EQ(CT_NetPuck(net, puck, goal[0]), ecs_Colliding);
}

TEST_F(NetPuckTest, GoalMouthTableOfPaths)
{
    const float y = MouthY();
    struct Case {
        float x0, y0, x1, y1, z;
        bool goal;
    } cases[] = {
        {0.0f, y - 0.5f, 0.0f, y + 0.1f, 0.0127f, true},     // straight in
        {-0.6f, y - 1.0f, 0.3f, y + 0.2f, 0.3f, true},        // angled, in the air
        {0.0f, y - 0.5f, 0.0f, y, 0.0127f, true},             // ends exactly on the face
        {0.0f, y - 0.5f, 0.0f, y - 0.01f, 0.0127f, false},    // stops short
        {1.5f, y - 0.5f, 1.5f, y + 0.1f, 0.0127f, false},     // wide of the post
        {0.0f, y - 0.5f, 0.0f, y + 0.1f, 1.5f, false},        // over the bar
        {0.0f, y + 0.1f, 0.0f, y - 0.5f, 0.0127f, false},     // coming out
        {0.0f, y + 0.1f, 0.0f, y + 0.1f, 0.0127f, false},     // no movement at all
    };
    for (const Case& c : cases) {
        ClearContacts();
        puck->pMyNet = nullptr;
        Move(bVector4(c.x0, c.y0, c.z, 1), bVector4(c.x1, c.y1, c.z, 1), bVector4(0, 10, 0, 0));
        CT_NetPuck(net, puck, nullptr);
        EXPECT_EQ(Contacts(3).size(), c.goal ? 1u : 0u) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
        EXPECT_EQ(puck->pMyNet == net, c.goal);
    }
}

TEST_F(NetPuckTest, SqueezedPuckIsLeftAlone)
{
    const float y = MouthY();
    puck->bBeingSqueezed = 1;
    Move(bVector4(0, y - 0.3f, 0.0127f, 1), bVector4(0, y + 0.05f, 0.0127f, 1), bVector4(0, 30, 0, 0));
    EXPECT_EQ(CT_NetPuck(net, puck, nullptr), ecs_Free);
    EXPECT_EQ(tBaseCollisionEngine::nContactCount, 0);
}

TEST_F(NetPuckTest, ThePostPushesRadiallyOutward)
{
    const tOBB& post = net->PostOBB[1];
    const float x = post.v4Pos.x - 0.02f;
    const float reach = post.v4Dim.y + puck->aabb2.v4Dim.y;
    // A frame earlier the puck was well clear: that settles the separating
    // axis the cache keeps for this pair.
    Move(bVector4(x, post.v4Pos.y - 1.0f, 0.0127f, 1), bVector4(x, post.v4Pos.y - 0.9f, 0.0127f, 1),
         bVector4(0, 6, 0, 0));
    CT_NetPuck(net, puck, nullptr);
    ASSERT_EQ(Contacts(2).size(), 0u);

    // Now it reaches the post, 0.5 mm into its box.
    const float y1 = post.v4Pos.y - reach + 0.0005f;
    Move(bVector4(x, post.v4Pos.y - 0.9f, 0.0127f, 1), bVector4(x, y1, 0.0127f, 1), bVector4(0, 6, 0, 0));
    puck->bAllowPuckPointSeeking = 1;
    EXPECT_EQ(CT_NetPuck(net, puck, nullptr), ecs_Colliding);
    const auto hits = Contacts(2);
    ASSERT_EQ(hits.size(), 1u);
    const tCollisionContact* c = hits[0];
    EXPECT_EQ(c->nFeatureIndex1, 1u);
    EXPECT_EQ(c->ContactType, ecs_Colliding);
    EXPECT_FALSE(puck->bAllowPuckPointSeeking);
    const float dx = x - post.v4Pos.x, dy = y1 - post.v4Pos.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    EXPECT_NEAR(c->v4Normal.x, dx / len, 1e-5f);
    EXPECT_NEAR(c->v4Normal.y, dy / len, 1e-5f);
    EXPECT_EQ(c->v4Normal.z, 0.0f);
    EXPECT_NEAR(c->rNormalSpeed, 6.0f * dy / len, 1e-4f);
    EXPECT_NEAR(c->rPenetrationDepth, -0.0005f, 1e-5f);
    EXPECT_EQ(c->rIntraFrameTime, 0.5f);
    // No goal: the puck stayed out.
    EXPECT_EQ(Contacts(3).size(), 0u);
}

TEST_F(NetPuckTest, DeepIntoThePostIsARealPenetration)
{
    const tOBB& post = net->PostOBB[0];
    const float x = post.v4Pos.x + 0.01f;
    const float reach = post.v4Dim.y + puck->aabb2.v4Dim.y;
    Move(bVector4(x, post.v4Pos.y - 1.0f, 0.0127f, 1), bVector4(x, post.v4Pos.y - 0.9f, 0.0127f, 1),
         bVector4(0, 6, 0, 0));
    CT_NetPuck(net, puck, nullptr);
    Move(bVector4(x, post.v4Pos.y - 0.9f, 0.0127f, 1), bVector4(x, post.v4Pos.y - reach + 0.01f, 0.0127f, 1),
         bVector4(0, 6, 0, 0));
    EXPECT_EQ(CT_NetPuck(net, puck, nullptr), ecs_Penetrating);
    const auto hits = Contacts(2);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->nFeatureIndex1, 0u);
    EXPECT_TRUE(hits[0]->bRealPenetration);
}

TEST_F(NetPuckTest, CarriedPuckMeetsOnlyTheGoalMouthBox)
{
    const tOBB& mouth = net->PostOBB[3];
    const tOBB& post = net->PostOBB[1];
    puck->pOwner = carrier;
    // Right at the post, and overlapping the goal-mouth box, moving away.
    const float y = mouth.v4Pos.y - mouth.v4Dim.y - puck->aabb2.v4Dim.y + 0.0005f;
    Move(bVector4(post.v4Pos.x - 0.01f, y - 1.0f, 0.0127f, 1), bVector4(post.v4Pos.x - 0.01f, y - 0.9f, 0.0127f, 1),
         bVector4(0, -3, 0, 0));
    CT_NetPuck(net, puck, nullptr);
    ClearContacts();
    Move(bVector4(post.v4Pos.x - 0.01f, y - 0.1f, 0.0127f, 1), bVector4(post.v4Pos.x - 0.01f, y, 0.0127f, 1),
         bVector4(0, -3, 0, 0));
    EXPECT_EQ(CT_NetPuck(net, puck, nullptr), ecs_Free);
    auto hits = Contacts(2);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->nFeatureIndex1, 3u);
    EXPECT_EQ(hits[0]->ContactType, ecs_Free);
    // Pushed towards the goal it is held at the line.
    puck->Trial().v4Velocity = bVector4(0, 3, 0, 0);
    EXPECT_EQ(CT_NetPuck(net, puck, hits[0]), ecs_Colliding);
    EXPECT_EQ(hits[0]->v4Normal.y, -1.0f);
    EXPECT_EQ(hits[0]->rNormalSpeed, -3.0f);

    // A carrier allowed through the mouth meets the posts instead.
    ClearContacts();
    PuckCollisionQueries.CarrierCanPushThroughNetOpening = [](const tPlayer*) { return true; };
    CT_NetPuck(net, puck, nullptr);
    hits = Contacts(2);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->nFeatureIndex1, 1u);
}

TEST_F(NetPuckTest, PuckOnTheRoofRests)
{
    // A roof leaf of the netting's box tree.
    const tAABBTree* tree = net->pAABBTree;
    int leaf = -1;
    for (unsigned i = 0; i < tree->uMaxElements && leaf < 0; ++i) {
        const tAABBTreeElement& e = tree->pTree[i];
        if (e.nLeftChild == -1 && e.nRightChild == -1 && e.uTag == tNetMesh::TOP_MESH_TAG && e.aabb.v4Dim.x > 0.05f)
            leaf = static_cast<int>(i);
    }
    ASSERT_GE(leaf, 0);
    const tAABB& box = tree->pTree[leaf].aabb;
    const float reach = box.v4Dim.z + puck->aabb.v4Dim.z;
    const float x = box.v4Pos.x, y = box.v4Pos.y;
    // A frame earlier the puck was inside the goal under the roof: the cache
    // keeps the vertical as the axis that separated it from the roof.
    Move(bVector4(x, y, box.v4Pos.z - 0.1f, 1), bVector4(x, y, box.v4Pos.z - 0.1f, 1), bVector4(0, 0, 0, 0));
    CT_NetPuck(net, puck, nullptr);
    ClearContacts();

    // Found on the way down a little deeper than the roof's own thickness
    // (the walk from the root meets the roof's parent box first)...
    Move(bVector4(x, y, box.v4Pos.z + reach + 0.01f, 1), bVector4(x, y, box.v4Pos.z + reach - 0.0015f, 1),
         bVector4(0.1f, 0, -0.2f, 0));
    EXPECT_EQ(CT_NetPuck(net, puck, nullptr), ecs_Penetrating);
    tCollisionContact* roof = nullptr;
    for (tCollisionContact* c : Contacts(1))
        if (c->nFeatureIndex1 == static_cast<unsigned>(leaf))
            roof = c;
    ASSERT_NE(roof, nullptr);
    EXPECT_TRUE(roof->bRealPenetration);
    EXPECT_EQ(roof->v4Normal.z, 1.0f);

    // ...and once pushed back to within a millimetre it lies there.
    puck->Trial().v4Position.z = box.v4Pos.z + reach - 0.0005f;
    EXPECT_EQ(CT_NetPuck(net, puck, roof), ecs_RestingContact);
    EXPECT_EQ(roof->ContactType, ecs_RestingContact);
    EXPECT_NEAR(roof->rPenetrationDepth, -0.0005f, 1e-5f);
    EXPECT_NEAR(roof->rNormalSpeed, -0.2f, 1e-6f);
    EXPECT_NEAR(roof->v4TangentialVelocity.x, 0.1f, 1e-6f);

    // Landing on it fast is a collision; lifting off, a separation.
    puck->Trial().v4Velocity = bVector4(0, 0, -3.0f, 0);
    EXPECT_EQ(CT_NetPuck(net, puck, roof), ecs_Colliding);
    puck->Trial().v4Velocity = bVector4(0, 0, 1.0f, 0);
    EXPECT_EQ(CT_NetPuck(net, puck, roof), ecs_SeparatingContact) << roof->rPenetrationDepth;
}

}  // namespace
