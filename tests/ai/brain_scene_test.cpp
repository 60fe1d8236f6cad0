// Decision scripts on the real rink: zones through the match's position
// table, the wrap-around behind a net, and scripts run from the match step.
#include <vector>

#include "Global/src/ai/Brain.h"
#include "Global/src/zones/PositionTable.h"
#include "tests/ai/SceneFixture.h"

namespace aitest {
namespace {

constexpr uint8_t LEAF = 0x0A, IF = 0x08, IDEAS = 0x15, END = 0x05, ZONE = 0x25, PUCKZONE = 0x30,
                  WRAPAROUND = 0x29;
constexpr uint8_t Final(int v) { return static_cast<uint8_t>(v | 0x80); }

class BrainScene : public SceneFixture {
protected:
    // GETOPEN when the condition holds, DUMP when the if jumps.
    int Decide(tPlayer& p, std::vector<uint8_t> condition)
    {
        const int jump = 2 + static_cast<int>(condition.size()) + 2 + 3;
        std::vector<uint8_t> image = {LEAF, IF};
        image.insert(image.end(), condition.begin(), condition.end());
        image.insert(image.end(), {static_cast<uint8_t>(jump), 0, IDEAS, Final(actGETOPEN), END, IDEAS,
                                   Final(actDUMP), END});
        EXPECT_EQ(brain.RunImage(&p, image.data(), static_cast<int>(image.size())), -1);
        return p.m_eCurrentSmackAction;
    }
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
    EXPECT_EQ(Decide(home, {ZONE, Final(25)}), actGETOPEN);
    EXPECT_EQ(Decide(home, {ZONE, Final(6)}), actDUMP);
    // The away side defends that end: its own zone 6 from its end.
    EXPECT_EQ(Decide(away, {ZONE, Final(6)}), actGETOPEN);
    EXPECT_EQ(Decide(away, {ZONE, Final(25)}), actDUMP);

    // The puck on the home player's stick is in his zone, whatever its own
    // (lagging) zone says.
    GivePuck(home);
    pPuck->m_nZone = 18;
    EXPECT_EQ(Decide(home, {PUCKZONE, Final(25)}), actGETOPEN);
    EXPECT_EQ(Decide(away, {PUCKZONE, Final(6)}), actGETOPEN);
    EXPECT_EQ(Decide(away, {PUCKZONE, Final(18)}), actDUMP);
}

TEST_F(BrainScene, AWrapAroundHoldsForACarrierBehindTheNetHeAttacks)
{
    Scene& s = Parked();
    tGame::pGameClock->Start();
    tSkater& p = *s.skaters[0][0];
    const struct {
        float x, y;
        unsigned short facing;
        int idea;
    } cases[] = {
        {1.2f, 24.8f, 0x0000, actGETOPEN},  // behind the net, along the goal line
        {0.0f, 19.0f, 0x4000, actDUMP},     // in front of it
        {0.0f, 0.0f, 0x4000, actDUMP},
    };
    for (const auto& c : cases) {
        Scene::Place(p, c.x, c.y, c.facing, ANM_STAND);
        GivePuck(p);
        NextTableCycle();
        EXPECT_EQ(Decide(p, {WRAPAROUND}), c.idea) << c.y;
    }
}

}  // namespace
}  // namespace aitest
