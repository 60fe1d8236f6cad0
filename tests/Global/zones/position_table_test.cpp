/*
 * Exercises a table that caches distance, angle, closing speed and rink zone for registered
 * objects, plus the zone helpers it is tested with. Each table test registers point entries
 * through the fixture, asks the table for a pair, then moves an entry or advances the static
 * VectorCacheCycle to see whether the answer is kept or recomputed. Two counters expose the
 * caching: the fixture's position query total and the table's static HowOften. The RinkZones tests
 * need no table and check zone centres, borders, end-to-end remapping and sub-zone masks.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bMemory.h"

namespace {

// An object at a point the test moves, counting how often the table asks.
class tPointEntry : public tRegEntry {
public:
    tPointEntry(float x, float y, float vx = 0.0f, float vy = 0.0f) : at{x, y}, velocity{vx, vy} {}
    const bVector2& GetPositionVector() override
    {
        // Counted through a pointer, so the same code can feed the entry's own counter or a total
        // shared by several entries.
        ++*asked;
        // The result is a reference, so the point is copied into a member that outlives the call.
        // Tests may change the source point freely; the table sees it only at its next query.
        vPos = at;
        return vPos;
    }
    bVector2 GetVelocityVector() override { return velocity; }
    bVector2 at;
    bVector2 velocity;
    // Points at the entry's own counter until Add redirects it to the fixture's total.
    int* asked = &ownCount;
    int ownCount = 0;
};

class PositionTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = bNEW(tPositionTable)();
        // The cycle is static and outlives each table, so it is set again for every test. At 0 a
        // new table would take its untouched stamps as current and answer zeros.
        tPositionTable::VectorCacheCycle = 1;  // as after the first match step
    }
    void TearDown() override { delete table; }

    int Add(float x, float y, float vx = 0.0f, float vy = 0.0f)
    {
        tPointEntry* e = bNEW(tPointEntry)(x, y, vx, vy);
        e->asked = &asked;
        // Indexed by order of adding, not by handle; the two agree only while slots fill in
        // sequence. A refused entry is recorded too, which is why the array has room beyond
        // MAX_ENTRIES.
        entries[count++] = e;
        return table->Register(e);
    }

    tPositionTable* table = nullptr;
    tPointEntry* entries[tPositionTable::MAX_ENTRIES + 4] = {};
    int count = 0;
    int asked = 0;
};

TEST_F(PositionTableTest, TakesTheLowestFreeSlotAndRefusesTheFortyFirst)
{
    for (int i = 0; i < tPositionTable::MAX_ENTRIES; ++i)
        ASSERT_EQ(Add(0.0f, static_cast<float>(i)), i);
    EXPECT_EQ(Add(1.0f, 1.0f), -1);
    table->UnregisterObject(17);
    // Neither -1 nor 40 names a slot, so these calls must leave the table as it is: the next Add
    // still gets 17, the one slot freed.
    table->UnregisterObject(-1);
    table->UnregisterObject(40);
    EXPECT_FALSE(table->IsRegistered(17));
    EXPECT_EQ(Add(2.0f, 2.0f), 17);
    EXPECT_EQ(entries[count - 1]->nHandle, 17);
}

TEST_F(PositionTableTest, BothDirectionsComeFromOneComputationPerCycle)
{
    const int a = Add(1.0f, 1.0f);
    const int b = Add(4.0f, 5.0f);
    // From (1,1) to (4,5) the offset is (3,4), hence r = 5. The copy keeps this answer for
    // comparison after later lookups.
    const bPolar ab = *table->GetEntry(a, b);
    EXPECT_FLOAT_EQ(ab.r, 5.0f);
    EXPECT_EQ(ab.a, bATan(3.0f, 4.0f));
    const int askedOnce = asked;
    // One position query for each object of the pair.
    EXPECT_EQ(askedOnce, 2);

    const bPolar ba = *table->GetEntry(b, a);
    EXPECT_EQ(asked, askedOnce) << "the reverse entry is cached";
    EXPECT_EQ(ba.r, ab.r);
    // Angles are 16-bit with 0x10000 as a full turn, so flipping the top bit turns the direction
    // by half a turn.
    EXPECT_EQ(ba.a, static_cast<unsigned short>(ab.a ^ 0x8000));

    // Moving within the cycle changes nothing until the next cycle.
    entries[1]->at = bVector2{1.0f, 11.0f};
    EXPECT_FLOAT_EQ(table->GetEntry(a, b)->r, 5.0f);
    ++tPositionTable::VectorCacheCycle;
    EXPECT_FLOAT_EQ(table->GetEntry(a, b)->r, 10.0f);
    // The offset is now (0,10), straight along +y: a quarter turn, 0x4000.
    EXPECT_EQ(table->GetEntry(a, b)->a, 0x4000);
}

TEST_F(PositionTableTest, AnInvalidatedObjectIsRecomputedWithinTheCycle)
{
    const int puck = Add(0.0f, 0.0f);
    const int player = Add(0.0f, 2.0f);
    EXPECT_FLOAT_EQ(table->GetEntry(player, puck)->r, 2.0f);
    EXPECT_EQ(table->GetZoneEntry(puck), 18);
    entries[0]->at = bVector2{-5.0f, -25.0f};  // the puck is shot
    EXPECT_FLOAT_EQ(table->GetEntry(player, puck)->r, 2.0f);
    // Drops the puck's cached pair and zone answers without advancing the cycle. The new offset
    // between the two is 5 by 27, and the zone goes from 18 to 0.
    table->InvalidateEntry(puck);
    EXPECT_FLOAT_EQ(table->GetEntry(player, puck)->r, std::sqrt(25.0f + 27.0f * 27.0f));
    EXPECT_EQ(table->GetZoneEntry(puck), 0);
}

TEST_F(PositionTableTest, ClosingSpeedIsTheApproachAlongTheLineBetween)
{
    const int a = Add(0.0f, 0.0f, 3.0f, 1.0f);   // towards b at 3 m/s
    const int b = Add(10.0f, 0.0f, -2.0f, 5.0f);  // towards a at 2 m/s
    // The line between them runs along x, so the y velocities drop out and the approach speeds
    // add: 3 + 2 = 5.
    EXPECT_FLOAT_EQ(table->GetClosingSpeedEntry(a, b), 5.0f);
    // HowOften is static and not reset by the fixture, so only its change within a test means
    // anything.
    const uint32_t computed = tPositionTable::HowOften;
    EXPECT_FLOAT_EQ(table->GetClosingSpeedEntry(b, a), 5.0f);
    EXPECT_EQ(tPositionTable::HowOften, computed) << "one computation serves both orders";
    entries[0]->velocity = bVector2{-1.0f, 0.0f};
    ++tPositionTable::VectorCacheCycle;
    // Object a now retreats at 1 while b still approaches at 2, leaving 1.
    EXPECT_FLOAT_EQ(table->GetClosingSpeedEntry(a, b), 1.0f);
}

TEST_F(PositionTableTest, FreeHandlesAndTheFirstCycleAnswerZero)
{
    const int a = Add(0.0f, 0.0f);
    const int b = Add(3.0f, 4.0f);
    EXPECT_EQ(table->GetEntry(a, 39)->r, 0.0f);
    EXPECT_EQ(table->GetEntry(-3, a)->r, 0.0f);
    EXPECT_EQ(table->GetClosingSpeedEntry(a, 55), 0.0f);
    EXPECT_EQ(table->GetZoneEntry(39), 0);
    // Unusable handles are turned away before any position is read.
    EXPECT_EQ(asked, 0);

    // Before the first match step every stamp equals the cycle: nothing is
    // computed yet and the answers are the table's zeros.
    tPositionTable::VectorCacheCycle = 0;
    EXPECT_EQ(table->GetEntry(a, b)->r, 0.0f);
    EXPECT_EQ(asked, 0);
}

TEST_F(PositionTableTest, NoHandleOutsideTheTableReachesItsArrays)
{
    const int a = Add(0.0f, 0.0f, 1.0f, 0.0f);
    const int b = Add(3.0f, 4.0f);
    EXPECT_FLOAT_EQ(table->GetEntry(a, b)->r, 5.0f);
    // The unit vector from a to b is (0.6, 0.8); a's velocity (1, 0) projected on it gives 0.6.
    EXPECT_FLOAT_EQ(table->GetClosingSpeedEntry(a, b), 0.6f);
    const int asked0 = asked;
    const uint32_t computed = tPositionTable::HowOften;

    for (int bad : {-1, -40, tPositionTable::MAX_ENTRIES, 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(table->GetEntry(bad, a)->r, 0.0f);
        EXPECT_EQ(table->GetEntry(a, bad)->a, 0);
        EXPECT_EQ(table->GetClosingSpeedEntry(bad, b), 0.0f);
        EXPECT_EQ(table->GetZoneEntry(bad), 0);
        table->InvalidateEntry(bad);
        table->UnregisterObject(bad);
    }
    // The real answers are still cached and still there.
    EXPECT_FLOAT_EQ(table->GetEntry(a, b)->r, 5.0f);
    EXPECT_FLOAT_EQ(table->GetClosingSpeedEntry(b, a), 0.6f);
    // Unchanged counters show that invalidating or unregistering a bad handle did not disturb the
    // stamps of the real pair.
    EXPECT_EQ(asked, asked0);
    EXPECT_EQ(tPositionTable::HowOften, computed);
    EXPECT_TRUE(table->IsRegistered(a));
    EXPECT_TRUE(table->IsRegistered(b));
}

TEST_F(PositionTableTest, TwoObjectsOnOneSpotAnswerNumbers)
{
    // A puck dropped on a player's spot, two players warped to one mark.
    const int a = Add(2.0f, 3.0f, 4.0f, 1.0f);
    const int b = Add(2.0f, 3.0f, -1.0f, 5.0f);
    const bPolar e = *table->GetEntry(a, b);
    EXPECT_EQ(e.r, 0.0f);
    EXPECT_EQ(e.a, bATan(0.0f, 0.0f));
    const float c = table->GetClosingSpeedEntry(a, b);
    EXPECT_TRUE(std::isfinite(c));
    // A zero-length line has no direction to normalize. With +x in its place, a closes at 4 and b
    // at 1, giving 5.
    EXPECT_FLOAT_EQ(c, 5.0f) << "with no line between them, they close along +x";
}

TEST_F(PositionTableTest, AFreedSlotForgetsItsObjectsAnswers)
{
    const int a = Add(0.0f, 0.0f);
    const int b = Add(0.0f, 5.0f);
    EXPECT_FLOAT_EQ(table->GetEntry(a, b)->r, 5.0f);
    table->UnregisterObject(b);
    EXPECT_EQ(table->GetEntry(a, b)->r, 0.0f) << "nothing is measured to a free slot";
    // A newcomer in the same slot within the same cycle is measured afresh.
    EXPECT_EQ(Add(0.0f, 2.0f), b);
    // The cycle has not advanced, so a stamp left over from the old object would bring back its
    // distance of 5 here.
    EXPECT_FLOAT_EQ(table->GetEntry(a, b)->r, 2.0f);
    EXPECT_FLOAT_EQ(table->GetEntry(b, a)->r, 2.0f);
}

TEST(RinkZones, InnerCentresLieHalfwayBetweenTheirLines)
{
    const float rows[8] = {-26.066059f, -18.872097f, -10.574027f, -3.617430f,
                           3.617430f,   10.574027f,  18.872097f,  26.066059f};
    const float columns[4] = {-7.989565f, -2.045519f, 2.045519f, 7.989565f};
    for (int r = 0; r < 8; ++r)
        EXPECT_NEAR(ZoneCentreY[r], rows[r], 1e-5f) << "row " << r;
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(ZoneCentreX[c], columns[c], 1e-5f) << "column " << c;
    // Every centre lies in its own zone.
    for (int z = 0; z < NUM_RINK_ZONES; ++z)
        EXPECT_EQ(GetZoneFromV2(bVector2{ZoneCentreX[z % 4], ZoneCentreY[z / 4]}), z);
}

TEST(RinkZones, PointsFallInTheirZones)
{
    struct Case {
        float x, y;
        int zone;
    };
    // Several points sit exactly on a border. On y borders the zone nearer the centre line wins:
    // 7.234861 gives 18 and -7.234861 gives 14. On x borders the column on the +x side wins:
    // -4.0910378 gives 17, but 4.0910378 gives 19.
    const Case cases[] = {
        {0.0f, 0.0f, 18},     {-5.0f, -25.0f, 0},  {11.0f, 26.0f, 31},   {0.0f, 7.234861f, 18},
        {0.0f, -7.234861f, 14}, {-0.01f, 0.0f, 17}, {-4.0910378f, 1.0f, 17}, {4.0910378f, 1.0f, 19},
        {0.0f, 23.831f, 26},  {0.0f, -23.831f, 6},  {0.0f, 13.913194f, 22}, {0.0f, -13.913194f, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetZoneFromV2(bVector2{c.x, c.y}), c.zone) << c.x << ", " << c.y;
    for (int z = 0; z < NUM_RINK_ZONES; ++z)
        EXPECT_EQ(zremap_direction[z], 31 - z);
}

TEST(RinkZones, SubZonesCompareWithTheZoneCentre)
{
    struct Case {
        float x, y;
        int zone;
        unsigned char mask;
        bool inside;
    };
    // Zone 18 has its centre near (2.05, 3.62), so (1, 5) is above but left of it and fails
    // szTopRight, while (3, 5) passes. The point need not lie in the zone: (9, 9) still counts as
    // the middle of 18.
    const Case cases[] = {
        {1.0f, 5.0f, 18, szTopRight, false},  {3.0f, 5.0f, 18, szTopRight, true},
        {3.0f, 3.0f, 18, szTopRight, false},  {1.0f, 3.0f, 18, szBottomLeft, true},
        {3.0f, 3.0f, 18, szBottomLeft, false}, {9.0f, 9.0f, 18, szMiddle, true},
        {1.0f, 5.0f, 18, szTop | szBottom, true},  // top wins over bottom
        {1.0f, 3.0f, 18, szTop | szBottom, false},
        {3.0f, 3.0f, 18, szLeft | szRight, true},  // right wins over left
        {-9.0f, -25.0f, 0, szTopLeft, true},  // behind the goal line, towards the corner
        {-9.0f, -25.0f, 0, szBottomRight, false},
        // The same spot seen from the other end: top left becomes bottom right.
        {9.0f, 25.0f, zremap_direction[0], szBottomRight, true},
        {0.0f, 0.0f, -1, szMiddle, false},  // no such zone
        {0.0f, 0.0f, NUM_RINK_ZONES, szMiddle, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckSubZone(bVector2{c.x, c.y}, c.zone, c.mask), c.inside)
            << c.x << ", " << c.y << " mask " << int(c.mask);
}

}  // namespace
