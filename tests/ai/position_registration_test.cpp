/*
 * Registers the physics bodies of a skater and a puck with the global position table and checks
 * the distance, bearing, closing speed and zone it reports. The test then moves the skater and
 * steps the game again, expecting fresh answers.
 */
#include <gtest/gtest.h>

#include "Global/src/ai/Game.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/phobject/PhysicsBiped.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/zones/PositionTable.h"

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
        // The global must not keep pointing at this fixture's own front end, which dies with it.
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
    // They meet head on, the skater going up at 4 and the puck down at 1: 4 + 1 = 5.
    EXPECT_FLOAT_EQ(pVtab->GetClosingSpeedEntry(s, p), 5.0f);
    EXPECT_EQ(pVtab->GetZoneEntry(s), 14);  // (1, -2): row 3, column 2
    EXPECT_EQ(pVtab->GetZoneEntry(p), 18);

    // The next step sees where the bodies went.
    skater->Current().a.v4Position = bVector4(1.0f, 30.0f, 0.0f, 1.0f);
    MainGameLoop(nullptr, 1.0f / 60.0f, 1.0f / 60.0f);
    // The skater is now past the puck: 30 - 4 = 26, and the bearing flips from up (0x4000) to down
    // (0xC000).
    EXPECT_FLOAT_EQ(pVtab->GetEntry(s, p)->r, 26.0f);
    EXPECT_EQ(pVtab->GetEntry(s, p)->a, 0xC000);
    EXPECT_EQ(pVtab->GetZoneEntry(s), 30);

    // Handles are given back while both bodies still exist.
    pVtab->UnregisterObject(s);
    pVtab->UnregisterObject(p);
    delete puck;
    delete skater;
}

}  // namespace
