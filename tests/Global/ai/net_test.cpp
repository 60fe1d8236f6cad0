#include <gtest/gtest.h>

#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/person.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/PhysicsIce.h"
#include "Global/src/zones/PositionTable.h"
#include "Global/src/physics/PhysicsEngine.h"

namespace {

// The goals stand in the physics engine; nothing else of a match is needed.
class NetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tPhysicsEngine::Initialize();
        tCollisionEngine::Initialize();
        InitStaticPhysicsObjects();
        CreateNets();
    }
    void TearDown() override
    {
        DestroyNets();
        CleanupStaticPhysicsObjects();
        tCollisionEngine::Shutdown();
        tPhysicsEngine::Shutdown();
    }
    static bPolar Polar(float r) { return bPolar{r, 0}; }
};

TEST_F(NetTest, GoalLinesAndFaceGrid)
{
    for (tNet* net : {pPositiveNet, pNegativeNet}) {
        const float end = static_cast<float>(net->nWhichEndOfIce);
        SCOPED_TRACE(end);
        EXPECT_FLOAT_EQ(net->m_fGoalLine, end * 23.831f);
        const tNetFaceVert(&v)[14][20] = net->NetVerts;
        // Row 0 at the widened crossbar, the last row on the ice, 20 columns
        // from post to post and 0.05 m beyond each.
        EXPECT_NEAR(v[0][0].pos.x, -0.929f, 1e-6f);
        EXPECT_NEAR(v[0][19].pos.x, 0.929f, 1e-6f);
        EXPECT_NEAR(v[0][0].pos.z, 1.2692f, 1e-6f);
        EXPECT_EQ(v[13][7].pos.z, 0.0f);
        EXPECT_NEAR(v[5][1].pos.x - v[5][0].pos.x, 1.858f / 19.0f, 1e-6f);
        EXPECT_NEAR(v[6][3].pos.z - v[7][3].pos.z, 1.2692f / 13.0f, 1e-6f);
        for (int row = 0; row < 14; ++row)
            for (int col = 0; col < 20; ++col)
                ASSERT_FLOAT_EQ(v[row][col].pos.y, end * 23.831f) << row << "," << col;
    }
    EXPECT_EQ(pPositiveNet->nWhichEndOfIce, 1);
    EXPECT_EQ(pNegativeNet->nWhichEndOfIce, -1);
}

TEST_F(NetTest, WithoutAPositionTableTheNetHasNoRow)
{
    EXPECT_EQ(pPositiveNet->m_VThandle, -1);
    EXPECT_EQ(pNegativeNet->m_VThandle, -1);
}

TEST_F(NetTest, RegistersWithThePositionTableAndLeavesIt)
{
    DestroyNets();
    tPositionTable table;
    pVtab = &table;
    CreateNets();
    const int pos = pPositiveNet->m_VThandle, neg = pNegativeNet->m_VThandle;
    ASSERT_GE(pos, 0);
    ASSERT_GE(neg, 0);
    EXPECT_NE(pos, neg);
    EXPECT_TRUE(table.IsRegistered(pos));
    // The match step starts a cache cycle before anybody asks. The bodies
    // stand half a metre behind their goal lines.
    ++tPositionTable::VectorCacheCycle;
    const bPolar* across = table.GetEntry(neg, pos);
    EXPECT_NEAR(across->r, 2.0f * (23.831f + 0.5f), 1e-3f);
    EXPECT_EQ(across->a, 0x4000);
    DestroyNets();
    EXPECT_FALSE(table.IsRegistered(pos));
    EXPECT_FALSE(table.IsRegistered(neg));
    pVtab = nullptr;
    CreateNets();
}

struct FrontCase {
    const char* name;
    float x;
    float depth;  // metres in front of the goal line; negative is behind it
    float dist;   // the object-to-net distance handed in
    float maxDist;
    unsigned short angle;
    bool inFront;
};

// Written for either end: depth is measured out from the goal line into the
// rink, so each case runs mirrored at the +y and the -y goal.
TEST_F(NetTest, ObjectInFrontOfNet)
{
    const FrontCase cases[] = {
        {"1 cm behind the line, widest test", 0.0f, -0.01f, 0.5f, 100.0f, 0, false},
        {"1 cm behind the line, narrowest test", 0.0f, -0.01f, 0.5f, 100.0f, 0x4000, false},
        {"straight out, narrow strip", 0.0f, 5.0f, 5.5f, 10.0f, 0x4000, true},
        {"just inside a post, narrow strip", 0.8f, 3.0f, 3.5f, 10.0f, 0x4000, true},
        {"just outside a post, narrow strip", 0.9f, 3.0f, 3.5f, 10.0f, 0x4000, false},
        {"just outside the other post, narrow strip", -0.9f, 3.0f, 3.5f, 10.0f, 0x4000, false},
        {"far to the side, half-plane", 10.0f, 1.0f, 10.0f, 20.0f, 0, true},
        {"far to the other side, half-plane", -10.0f, 1.0f, 10.0f, 20.0f, 0, true},
        {"steeper than 45 degrees from the post", 0.879f + 1.0f, 2.0f, 3.0f, 10.0f, 0x2000, true},
        {"shallower than 45 degrees from the post", 0.879f + 3.0f, 2.0f, 4.0f, 10.0f, 0x2000, false},
        {"too far", 0.0f, 5.0f, 5.5f, 5.0f, 0, false},
        {"exactly at the greatest distance", 0.0f, 5.0f, 5.0f, 5.0f, 0, true},
    };
    for (const FrontCase& c : cases) {
        for (tNet* net : {pPositiveNet, pNegativeNet}) {
            const float end = static_cast<float>(net->nWhichEndOfIce);
            SCOPED_TRACE(testing::Message() << c.name << " at end " << end);
            const bVector2 pos(c.x, end * (23.831f - c.depth));
            EXPECT_EQ(net->IsObjectInFrontOfNet(c.maxDist, c.angle, pos, Polar(c.dist)), c.inFront);
        }
    }
}

// The puck is measured from its own body, as a person is.
TEST_F(NetTest, PuckInFrontOfNet)
{
    struct Case {
        const char* name;
        float x, depth;  // depth: metres out from the goal line
        float maxDist;
        unsigned short angle;
        bool inFront;
    };
    const Case cases[] = {
        {"straight out, narrow strip", 0.0f, 5.0f, 10.0f, 0x4000, true},
        {"1 cm behind the line", 0.0f, -0.01f, 100.0f, 0, false},
        {"just outside a post, narrow strip", 0.9f, 3.0f, 10.0f, 0x4000, false},
        {"far to the side, half-plane", 10.0f, 1.0f, 20.0f, 0, true},
        {"too far", 0.0f, 15.0f, 5.0f, 0, false},
    };
    tPuck puck;
    for (const Case& c : cases) {
        for (tNet* net : {pPositiveNet, pNegativeNet}) {
            const float end = static_cast<float>(net->nWhichEndOfIce);
            SCOPED_TRACE(testing::Message() << c.name << " at end " << end);
            puck.Teleport(bVector3(c.x, end * (23.831f - c.depth), tDrawablePuck::rHalfHeight));
            EXPECT_EQ(net->IsPuckInFrontOfNet(&puck, c.maxDist, c.angle), c.inFront);
        }
    }
}

// A goalie within a metre of his goal counts as in front of it whatever the
// angles; anyone else behind the goal line does not.
TEST_F(NetTest, AGoalieAtHisNetIsInFrontOfIt)
{
    struct Case {
        const char* name;
        eObjectType kind;
        float x;  // across, level with the goal body behind the line
        bool inFront;
    };
    const Case cases[] = {
        {"goalie 0.8 m aside", GOALIE, 0.8f, true},
        {"goalie 1.2 m aside", GOALIE, 1.2f, false},
        {"skater 0.8 m aside", SKATER, 0.8f, false},
    };
    for (const Case& c : cases) {
        for (tNet* net : {pPositiveNet, pNegativeNet}) {
            const float end = static_cast<float>(net->nWhichEndOfIce);
            SCOPED_TRACE(testing::Message() << c.name << " at end " << end);
            tPerson person(c.kind);
            person.Teleport(bVector3(c.x, end * 24.331f, 0.0f));
            EXPECT_EQ(net->IsPersonInFrontOfNet(&person, 100.0f, 0), c.inFront);
        }
    }
}

}  // namespace
