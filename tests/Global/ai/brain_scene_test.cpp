// Decision scripts on the real rink: zones through the match's position
// table from both ends, and the wrap-around behind a net.
#include <vector>

#include "Global/src/ai/Brain.h"
#include "Global/src/zones/PositionTable.h"
#include "tests/Global/ai/BrainFixture.h"
#include "tests/Global/ai/SceneFixture.h"

namespace aitest {
namespace {

class BrainScene : public SceneFixture {
protected:
    Outcome Decide(tPlayer& p, const Image& condition) { return DecideCondition(brain, p, condition); }
    tBrain brain;
};

TEST_F(BrainScene, ZonesComeFromThePositionTableSeenFromTheSidesEnd)
{
    Scene& s = Parked();
    tGame::pGameClock->Start();
    tSkater& home = *s.skaters[0][0];
    tSkater& away = *s.skaters[1][0];
    // Deep in the +y end, left of centre: zone 25 (row 6, column 1).
    Scene::Place(home, -1.0f, 20.0f, 0x4000, ANM_STAND);
    Scene::Place(away, -1.0f, 20.0f, 0xC000, ANM_STAND);
    NextTableCycle();
    ASSERT_EQ(pVtab->GetZoneEntry(home.m_VThandle), 25);
    EXPECT_EQ(Decide(home, {cc::ZONE, aitest::Last(25)}), HOLDS);
    EXPECT_EQ(Decide(home, {cc::ZONE, aitest::Last(6)}), FAILS);
    // The away side defends that end: its own zone 6 from its end.
    EXPECT_EQ(Decide(away, {cc::ZONE, aitest::Last(6)}), HOLDS);
    EXPECT_EQ(Decide(away, {cc::ZONE, aitest::Last(25)}), FAILS);

    // The puck on the home player's stick is in his zone, whatever its own
    // (lagging) zone says.
    GivePuck(home);
    pPuck->m_nZone = 18;
    EXPECT_EQ(Decide(home, {cc::PUCKZONE, aitest::Last(25)}), HOLDS);
    EXPECT_EQ(Decide(away, {cc::PUCKZONE, aitest::Last(6)}), HOLDS);
    EXPECT_EQ(Decide(away, {cc::PUCKZONE, aitest::Last(18)}), FAILS);
}

TEST_F(BrainScene, AWrapAroundHoldsForACarrierBehindTheNetHeAttacks)
{
    Scene& s = Parked();
    tGame::pGameClock->Start();
    tSkater& p = *s.skaters[0][0];
    const struct {
        float x, y;
        unsigned short facing;
        Outcome outcome;
    } cases[] = {
        {1.2f, 24.8f, 0x0000, HOLDS},  // behind the net, along the goal line
        {0.0f, 19.0f, 0x4000, FAILS},  // in front of it
        {0.0f, 0.0f, 0x4000, FAILS},
    };
    for (const auto& c : cases) {
        Scene::Place(p, c.x, c.y, c.facing, ANM_STAND);
        GivePuck(p);
        NextTableCycle();
        EXPECT_EQ(Decide(p, {cc::WRAPAROUND}), c.outcome) << c.y;
    }
}

}  // namespace
}  // namespace aitest
