#include <gtest/gtest.h>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/phobject/PhysicsBiped.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/zones/PositionTable.h"
#include "tests/Global/ai/SceneFixture.h"

namespace {

// People and the puck answer the table from their current physics state.
class PositionRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFE = pFEManager;
        pFEManager = &frontEnd;
        frontEnd.mFEArea = eFE_ARCADE;
        CreateGame();
        MainGameLoop(nullptr, 0.0f, 1.0f / 60.0f);  // the first step: answers are computed from here on
    }
    void TearDown() override
    {
        DestroyGame();
        pFEManager = savedFE;
    }
    cFEManager frontEnd;
    cFEManager* savedFE = nullptr;
};

TEST_F(PositionRegistration, ASkaterAndThePuckAreMeasuredFromTheirBodies)
{
    tPhysicsBiped* skater = new tPhysicsBiped(SKATER);
    tPhysicsPuck* puck = new tPhysicsPuck();
    skater->Current().a.v4Position = bVector4(1.0f, -2.0f, 0.0f, 1.0f);
    skater->Current().b.v4Velocity = bVector4(0.0f, 4.0f, 0.0f, 0.0f);
    puck->Current().v4Position = bVector4(1.0f, 4.0f, 0.0125f, 1.0f);
    puck->Current().v4Velocity = bVector4(0.0f, -1.0f, 0.0f, 0.0f);

    const int s = pVtab->RegisterPlayer(skater);
    const int p = pVtab->RegisterPuck(puck);
    ASSERT_GE(s, 0);
    ASSERT_GE(p, 0);
    ASSERT_NE(s, p);

    const bPolar toPuck = *pVtab->GetEntry(s, p);
    EXPECT_FLOAT_EQ(toPuck.r, 6.0f);
    EXPECT_EQ(toPuck.a, 0x4000);
    EXPECT_FLOAT_EQ(pVtab->GetClosingSpeedEntry(s, p), 5.0f);
    EXPECT_EQ(pVtab->GetZoneEntry(s), 14);  // (1, -2): row 3, column 2
    EXPECT_EQ(pVtab->GetZoneEntry(p), 18);

    // The next step sees where the bodies went.
    skater->Current().a.v4Position = bVector4(1.0f, 30.0f, 0.0f, 1.0f);
    MainGameLoop(nullptr, 1.0f / 60.0f, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(pVtab->GetEntry(s, p)->r, 26.0f);
    EXPECT_EQ(pVtab->GetEntry(s, p)->a, 0xC000);
    EXPECT_EQ(pVtab->GetZoneEntry(s), 30);

    pVtab->UnregisterObject(s);
    pVtab->UnregisterObject(p);
    delete puck;
    delete skater;
}

TEST_F(PositionRegistration, ANetIsMeasuredFromItsCage)
{
    CreateNets();
    const int pos = pPositiveNet->m_VThandle, neg = pNegativeNet->m_VThandle;
    ASSERT_GE(pos, 0);
    ASSERT_GE(neg, 0);
    ASSERT_NE(pos, neg);
    const float cageY = pPositiveNet->Current().v4Position.y;
    EXPECT_GT(cageY, pPositiveNet->m_fGoalLine) << "the cage stands behind its goal line";
    tPhysicsBiped* skater = new tPhysicsBiped(SKATER);
    skater->Current().a.v4Position = bVector4(3.0f, cageY - 4.0f, 0.0f, 1.0f);
    const int s = pVtab->RegisterPlayer(skater);
    ++tPositionTable::VectorCacheCycle;
    EXPECT_NEAR(pVtab->GetEntry(s, pos)->r, 5.0f, 1e-4f);
    EXPECT_NEAR(pVtab->GetEntry(pos, neg)->r, cageY - pNegativeNet->Current().v4Position.y, 1e-4f);
    EXPECT_EQ(pVtab->GetEntry(neg, pos)->a, 0x4000);
    EXPECT_EQ(pVtab->GetZoneEntry(pos), 30);  // beyond the +y goal line

    // Knocked off its moorings the cage is measured where it went.
    pPositiveNet->Current().v4Position = bVector4(3.0f, cageY + 1.0f, 0.0f, 1.0f);
    pPositiveNet->Current().v4Velocity = bVector4(0.0f, 2.0f, 0.0f, 0.0f);
    ++tPositionTable::VectorCacheCycle;
    EXPECT_NEAR(pVtab->GetEntry(s, pos)->r, 5.0f, 1e-4f);
    EXPECT_EQ(pVtab->GetEntry(s, pos)->a, 0x4000);
    EXPECT_FLOAT_EQ(pVtab->GetClosingSpeedEntry(s, pos), -2.0f) << "it moves away from him";

    pVtab->UnregisterObject(s);
    delete skater;
    DestroyNets();
    EXPECT_FALSE(pVtab->IsRegistered(pos));
}

TEST_F(PositionRegistration, AShotPuckIsMeasuredAfreshWithinTheFrame)
{
    tPhysicsBiped* skater = new tPhysicsBiped(SKATER);
    skater->Current().a.v4Position = bVector4(0.0f, 10.0f, 0.0f, 1.0f);
    const int s = pVtab->RegisterPlayer(skater);
    tPuck* puck = new tPuck;
    ASSERT_GE(puck->m_VThandle, 0);
    puck->Teleport(bVector3(0.0f, 0.0f, 0.0125f));
    ++tPositionTable::VectorCacheCycle;
    EXPECT_FLOAT_EQ(pVtab->GetEntry(s, puck->m_VThandle)->r, 10.0f);
    EXPECT_EQ(pVtab->GetClosingSpeedEntry(s, puck->m_VThandle), 0.0f);

    // Shot at him in the same frame: the closing speed is not the stale 0.
    puck->Shoot(bVector3(0.0f, 20.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(pVtab->GetClosingSpeedEntry(s, puck->m_VThandle), 20.0f, 1e-3f);
    EXPECT_FLOAT_EQ(pVtab->GetEntry(puck->m_VThandle, s)->r, 10.0f);

    delete puck;
    pVtab->UnregisterObject(s);
    delete skater;
}

// Players of both sides on the real rink: a side attacking -y reads its zones
// through the mirror table, so the same spot of its attack is the same zone.
class ZonesOfBothSides : public aitest::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Build(1);
    }
};

TEST_F(ZonesOfBothSides, MirroredSpotsAreOneZoneSeenFromEitherEnd)
{
    struct Case {
        const char* what;
        float x, y;  // the home player's spot; the away player stands at (-x, -y)
        int zone;    // the home player's zone
        bool same;   // the away player's zone, mirrored, is the same
    };
    const Case cases[] = {
        {"own corner", -9.0f, -22.0f, 4, true},
        {"behind the net he attacks", 2.0f, 25.0f, 30, true},
        {"high slot", 1.0f, 12.0f, 22, true},
        {"point, boards side", 6.0f, 8.0f, 23, true},
        {"neutral zone", -3.0f, 3.0f, 17, true},
        // The lines belong to the rows and columns on their + side, so a
        // spot on a line is not its own mirror.
        {"on the centre line", 1.0f, 0.0f, 18, false},
        {"on the column line", 0.0f, 5.0f, 18, false},
    };
    tPlayer& home = *scene->skaters[0][0];
    tPlayer& away = *scene->skaters[1][0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        home.Teleport(bVector3(c.x, c.y, 0.0f));
        away.Teleport(bVector3(-c.x, -c.y, 0.0f));
        ++tPositionTable::VectorCacheCycle;
        const int h = pVtab->GetZoneEntry(home.m_VThandle);
        const int a = pVtab->GetZoneEntry(away.m_VThandle);
        EXPECT_EQ(h, c.zone);
        EXPECT_EQ(zremap_direction[a] == h, c.same) << "away " << a;
        // Within a cycle the zone is the one worked out first.
        home.Teleport(bVector3(0.0f, 30.0f, 0.0f));
        EXPECT_EQ(pVtab->GetZoneEntry(home.m_VThandle), h);
    }
}

}  // namespace
