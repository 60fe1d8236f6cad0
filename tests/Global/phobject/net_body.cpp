/*
 * Checks a net at each end of the rink: where it stands, which points lie inside it, which
 * material a contact meets, how its netting moves and how its water bottle is knocked off and put
 * back. The away net is the home net after a half turn about the vertical, so expected x and y
 * values change sign between them. Most tests query the nets directly, and the ripple test steps
 * the netting through the net's own pre-physics task without running the rest of the physics.
 */
#include <cmath>
#include <cstring>

#include "Global/src/phobject/NetMesh.h"
#include "Global/src/phobject/PhysicsProp.h"
#include "puck_fixture.h"

namespace {

class NetBodyTest : public RinkFixture {
protected:
    void SetUp() override
    {
        RinkFixture::SetUp();
        // The sign picks the end: 1 stands at positive y and -1 at negative y.
        home = new tPhysicsNet(1);
        away = new tPhysicsNet(-1);
    }
    void TearDown() override
    {
        delete home;
        delete away;
        RinkFixture::TearDown();
    }
    tPhysicsNet* home = nullptr;
    tPhysicsNet* away = nullptr;
};

TEST_F(NetBodyTest, StandsBehindItsGoalLineFacingCentreIce)
{
    EXPECT_EQ(home->id, oidNet);
    EXPECT_TRUE(home->bNoIntegrate);
    EXPECT_FLOAT_EQ(home->rMass, 50.0f);
    EXPECT_NEAR(home->Current().v4Position.y, 24.331f, 1e-4f);
    EXPECT_NEAR(away->Current().v4Position.y, -24.331f, 1e-4f);
    // The goal mouth is on the centre-ice side of each net.
    EXPECT_NEAR(home->PostOBB[3].v4Pos.y, 23.831f, 1e-4f);
    // Half a metre nearer centre ice than the net's position: 24.331 - 0.5 = 23.831, negated for
    // this end.
    EXPECT_NEAR(away->PostOBB[3].v4Pos.y, -23.831f, 1e-4f);
    // The half turn mirrors the posts: the home left post is at -x, the away one at +x.
    EXPECT_NEAR(home->PostOBB[0].v4Pos.x, -0.9165f, 1e-4f);
    EXPECT_NEAR(away->PostOBB[0].v4Pos.x, 0.9165f, 1e-4f);
    EXPECT_NEAR(home->PostOBB[2].v4Pos.z, 1.2192f + 0.0375f, 1e-5f);
    // Point 8 of the bottom outline is the middle of the back, 0.47 m behind the reference point.
    // The outline test below finds 0.46 inside and 0.47 outside.
    EXPECT_NEAR(away->v4TransformedVertexBottom[8].y, -(24.331f + 0.47f), 1e-4f);
    EXPECT_NEAR(home->v4BipedCollisionOffsetVectors[0].x, -0.5f, 1e-5f);
    EXPECT_NEAR(away->v4BipedCollisionOffsetVectors[0].x, 0.5f, 1e-5f);
    // The goal-mouth face sits a little inside the posts' front and faces out.
    const float y0 = 24.331f + 2 * 0.0378f + 0.025f - 0.5f;
    // y0 comes to 23.9316, about 0.1 m further from centre ice than PostOBB[3].
    EXPECT_NEAR(home->NetOpening.P1.y, y0, 1e-4f);
    EXPECT_NEAR(away->NetOpening.P1.y, -y0, 1e-4f);
}

TEST_F(NetBodyTest, InsideTheOutlineSeenFromAbove)
{
    // Pairs of rows close in on the edges: the back between 0.46 and 0.47, the front between -0.45
    // and -0.461, and the side between 1.0 and 1.02.
    struct {
        float x, dy;  // dy from the net's reference point, towards the back
        bool inside;
    } cases[] = {
        {0.0f, 0.0f, true},    {0.0f, 0.46f, true},   {0.0f, 0.47f, false},  {0.0f, 0.5f, false},
        {1.0f, 0.0f, true},    {1.02f, 0.0f, false},  {0.0f, -0.461f, false}, {0.0f, -0.45f, true},
        {-0.9f, -0.3f, true},  {-1.2f, 0.0f, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(home->IsPointInsideNet(bVector4(c.x, 24.331f + c.dy, 0.5f, 1)), c.inside) << c.x << ", " << c.dy;
        // The same point after the half turn: (-0.9, 24.031) at home becomes (0.9, -24.031) here.
        // The height differs from the home call too, and must not change the answer.
        EXPECT_EQ(away->IsPointInsideNet(bVector4(-c.x, -24.331f - c.dy, 0.0f, 1)), c.inside) << c.x << ", " << c.dy;
    }
}

TEST_F(NetBodyTest, CollisionMaterialOfEachFeature)
{
    // With feature 2 equal to 2, feature 1 alone tells a post (0 or 1) from the crossbar (2). For
    // the pair (0, 1) the place decides: at the back, height 1.2 is the back bar, 0.03 and 0.05
    // the bottom bar and 0.6 the mesh, while 1.2 away from the back is mesh again.
    struct {
        unsigned feature1, feature2;
        float x, dy, z;
        eNetMaterialType expected;
    } cases[] = {
        {0, 1, 0.0f, 0.6f, 1.2f, NM_BackBar},   {0, 1, 0.0f, 0.6f, 0.03f, NM_BottomBar},
        {0, 1, 0.0f, 0.6f, 0.6f, NM_NetMesh},   {0, 1, 0.0f, 0.0f, 1.2f, NM_NetMesh},
        {0, 1, 0.0f, 0.6f, 0.05f, NM_BottomBar}, {0, 2, 0.9f, -0.5f, 0.5f, NM_Post},
        {1, 2, 0.9f, -0.5f, 0.5f, NM_Post},      {2, 2, 0.0f, -0.5f, 1.25f, NM_CrossBar},
    };
    for (const auto& c : cases) {
        tCollisionContact contact;
        contact.nFeatureIndex1 = c.feature1;
        contact.nFeatureIndex2 = c.feature2;
        contact.v4Location = bVector4(c.x, 24.331f + c.dy, c.z, 1.0f);
        EXPECT_EQ(home->GetCollisionMaterial(&contact), c.expected) << "height " << c.z;
    }
}

TEST_F(NetBodyTest, NettingPanelsAndTree)
{
    tNetMesh* side = home->pNetMeshes[0];
    tNetMesh* top = home->pNetMeshes[1];
    ASSERT_TRUE(side && top);
    EXPECT_EQ(side->nNumMeshRows, 6);
    EXPECT_EQ(side->nNumMeshColumns, 17);
    // Only vertices off the frame are particles: 4 inner rows of 15 make 60.
    EXPECT_EQ(side->X.uDimension, 60u);
    // One spring per gap gives 4 rows of 16 and 15 columns of 5, so 64 + 75 = 139.
    EXPECT_EQ(side->nNumClothElements, 139);
    EXPECT_EQ(top->X.uDimension, 34u);
    EXPECT_EQ(top->nNumVerticies, 49);
    // Each roof row: one spring per gap, ends anchored.
    EXPECT_EQ(top->nNumClothElements, 8 + 10 + 10 + 10);
    EXPECT_TRUE(side->bMeshChanged);
    EXPECT_FALSE(side->bIsRippling);
    EXPECT_EQ(home->pAABBTree->uCurrQuad, 95u);
    // Frame rows come straight from the outlines; the first particle is the
    // interior vertex (1, 1).
    EXPECT_NEAR(side->Vertex(0, 8).y, 24.331f + 0.103f, 1e-4f);
    EXPECT_NEAR(side->Vertex(5, 8).z, -0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(side->X[0].x, side->Vertex(1, 1).x);
    // Roof row 0 holds top-outline point 8 at its middle.
    EXPECT_NEAR(top->v3MeshVerticies[3].y, 24.331f + 0.103f, 1e-4f);
    EXPECT_NEAR(top->v3MeshVerticies[3].x, 0.0f, 1e-5f);

    bVector3 n;
    top->BuildBoundingBoxCollisionNormal(n, tNetMesh::TOP_MESH_TAG);
    EXPECT_FLOAT_EQ(n.z, 1.0f);
    // The back wall's middle cell faces along y.
    side->BuildBoundingBoxCollisionNormal(n, 2 * 16 + 8);
    EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, 1e-5f);
    EXPECT_GT(std::fabs(n.y), 0.9f);
}

TEST_F(NetBodyTest, APanelRipplesOnlyWhileItsParticlesMove)
{
    tNetMesh* side = home->pNetMeshes[0];
    tPhysicsNet::PrePhysicsTask(home, 1.0f / 60.0f);
    EXPECT_FALSE(side->bIsRippling);
    const bVector3 before = side->Vertex(2, 8);
    // Particle (row - 1) * 15 + (column - 1) belongs to a vertex, so this one, number 22, moves
    // vertex (2, 8).
    side->V[1 * 15 + 7] = bVector4(0.0f, 3.0f, 0.0f, 0.0f);
    tPhysicsNet::PrePhysicsTask(home, 1.0f / 60.0f);
    EXPECT_TRUE(side->bIsRippling);
    EXPECT_GT(side->Vertex(2, 8).y, before.y);
    EXPECT_FLOAT_EQ(side->Vertex(2, 8).y, side->X[1 * 15 + 7].y);
    // The springs pull it back and the netting settles.
    for (int i = 0; i < 600 && side->bIsRippling; ++i)
        tPhysicsNet::PrePhysicsTask(home, 1.0f / 60.0f);
    // The loop gives up after 600 steps, 10 seconds of netting time, so a panel that never settles
    // fails here instead of hanging.
    EXPECT_FALSE(side->bIsRippling);
}

TEST_F(NetBodyTest, TheWaterBottleSitsOnTheRoofUntilHit)
{
    tPhysicsProp* bottle = home->pWaterBottle;
    ASSERT_NE(bottle, nullptr);
    EXPECT_EQ(bottle->PropID, ebp_WaterBottle);
    EXPECT_TRUE(bottle->bNoIntegrate);
    EXPECT_EQ(bottle->uNumCollisionSpheres, 2u);
    EXPECT_FLOAT_EQ(bottle->v3ScaleComponents.x, 1.5f);
    // Half a minute's worth of nothing is not needed: the bottle stays out of integration through
    // these steps, so only a hit can free it.
    Run(30);
    EXPECT_TRUE(bottle->bNoIntegrate);

    bVector4 n(0, -1, 0, 0);
    home->WaterBottleHitByPuck(3.0f, n);
    EXPECT_FALSE(bottle->bNoIntegrate);
    EXPECT_NEAR(bottle->Trial().v4Momentum.y, 4.1f, 1e-5f);
    // Counted before the away net is hit, since that hit comes through the same function.
    EXPECT_EQ(CountPosted(ET_PUCKHITWATERBOTTLE), 1);
    const tEvent* e = FirstPosted(ET_PUCKHITWATERBOTTLE);
    ASSERT_NE(e, nullptr);
    const tPhysicsProp* carried = nullptr;
    // The event carries the bottle's pointer as raw bytes, so it is copied out rather than read
    // through a cast.
    std::memcpy(&carried, e->d.EightBytes, sizeof(carried));
    EXPECT_EQ(carried, bottle);

    // At the away end the knock goes the other way along y.
    away->WaterBottleHitByPuck(3.0f, n);
    // The normal is the same as for the home net, so the change of sign comes from the end the net
    // stands at.
    EXPECT_NEAR(away->pWaterBottle->Trial().v4Momentum.y, -4.1f, 1e-5f);

    home->ResetWaterBottle();
    EXPECT_TRUE(bottle->bNoIntegrate);
    EXPECT_FLOAT_EQ(bottle->Current().rSpeed, 0.0f);
    // The resting place is fixed relative to the net, so it is worked out through the net's world
    // matrix.
    const bVector4 expected = TransformPoint(v4WaterBottleOffset, home->WorldMatrix);
    EXPECT_NEAR(bottle->Current().v4Position.y, expected.y, 1e-5f);
    EXPECT_NEAR(bottle->Current().v4Position.z, 1.3f, 1e-5f);
}

}  // namespace
