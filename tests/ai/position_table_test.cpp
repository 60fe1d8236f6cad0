/*
 * Drives a position table with fake points to check how it hands out slots, caches pair results
 * and computes closing speed, then checks the zone lookups on their own. Answers hold for one
 * value of the static VectorCacheCycle, so tests move a point and then advance the cycle or
 * invalidate the entry to see the change. Position queries are counted to tell a cached answer
 * from a computed one.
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
        ++*asked;
        vPos = at;
        return vPos;
    }
    bVector2 GetVelocityVector() override { return velocity; }
    bVector2 at;
    bVector2 velocity;
    // Add redirects this to the fixture's total, so one number covers both objects of a pair.
    int* asked = &ownCount;
    int ownCount = 0;
};

class PositionTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = bNEW(tPositionTable)();
        // The cycle is static and outlives each table, so it is set afresh here; at 0 a new table
        // would take its blank entries as current.
        tPositionTable::VectorCacheCycle = 1;  // as after the first match step
    }
    void TearDown() override { delete table; }

    // Returns the table's handle, or -1 when it is full. Entries are kept in order of adding,
    // which need not match the handles.
    int Add(float x, float y, float vx = 0.0f, float vy = 0.0f)
    {
        tPointEntry* e = bNEW(tPointEntry)(x, y, vx, vy);
        e->asked = &asked;
        entries[count++] = e;
        return table->Register(e);
    }

    tPositionTable* table = nullptr;
    // A refused object is stored here too, hence the spare room: the slot test adds 42.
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
    // Handles just outside 0 to 39 must be ignored and leave slot 17 as the one free place.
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
    const bPolar ab = *table->GetEntry(a, b);
    EXPECT_FLOAT_EQ(ab.r, 5.0f);
    EXPECT_EQ(ab.a, bATan(3.0f, 4.0f));
    const int askedOnce = asked;
    // One query for each of the two objects.
    EXPECT_EQ(askedOnce, 2);

    const bPolar ba = *table->GetEntry(b, a);
    EXPECT_EQ(asked, askedOnce) << "the reverse entry is cached";
    EXPECT_EQ(ba.r, ab.r);
    // The way back is half a turn round; flipping the top bit of a 16-bit angle does that without
    // overflow.
    EXPECT_EQ(ba.a, static_cast<unsigned short>(ab.a ^ 0x8000));

    // Moving within the cycle changes nothing until the next cycle.
    entries[1]->at = bVector2{1.0f, 11.0f};
    EXPECT_FLOAT_EQ(table->GetEntry(a, b)->r, 5.0f);
    ++tPositionTable::VectorCacheCycle;
    EXPECT_FLOAT_EQ(table->GetEntry(a, b)->r, 10.0f);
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
    table->InvalidateEntry(puck);
    // From (0, 2) to (-5, -25) is 5 across and 27 down.
    EXPECT_FLOAT_EQ(table->GetEntry(player, puck)->r, std::sqrt(25.0f + 27.0f * 27.0f));
    EXPECT_EQ(table->GetZoneEntry(puck), 0);
}

TEST_F(PositionTableTest, ClosingSpeedIsTheApproachAlongTheLineBetween)
{
    // Only the x parts lie along the line between them, so the speeds 1 and 5 in y add nothing: 3
    // + 2 = 5.
    const int a = Add(0.0f, 0.0f, 3.0f, 1.0f);   // towards b at 3 m/s
    const int b = Add(10.0f, 0.0f, -2.0f, 5.0f);  // towards a at 2 m/s
    EXPECT_FLOAT_EQ(table->GetClosingSpeedEntry(a, b), 5.0f);
    const uint32_t computed = tPositionTable::HowOften;
    EXPECT_FLOAT_EQ(table->GetClosingSpeedEntry(b, a), 5.0f);
    EXPECT_EQ(tPositionTable::HowOften, computed) << "one computation serves both orders";
    entries[0]->velocity = bVector2{-1.0f, 0.0f};
    ++tPositionTable::VectorCacheCycle;
    // Now a backs off at 1 while b still follows at 2, leaving 1.
    EXPECT_FLOAT_EQ(table->GetClosingSpeedEntry(a, b), 1.0f);
}

TEST_F(PositionTableTest, FreeHandlesAndTheFirstCycleAnswerZero)
{
    const int a = Add(0.0f, 0.0f);
    const int b = Add(3.0f, 4.0f);
    // 39 is a valid but free slot; -3 and 55 are out of range. Each gives zero without a position
    // query.
    EXPECT_EQ(table->GetEntry(a, 39)->r, 0.0f);
    EXPECT_EQ(table->GetEntry(-3, a)->r, 0.0f);
    EXPECT_EQ(table->GetClosingSpeedEntry(a, 55), 0.0f);
    EXPECT_EQ(table->GetZoneEntry(39), 0);
    EXPECT_EQ(asked, 0);

    // Before the first match step every stamp equals the cycle: nothing is
    // computed yet and the answers are the table's zeros.
    tPositionTable::VectorCacheCycle = 0;
    // A computed answer would be 5 here.
    EXPECT_EQ(table->GetEntry(a, b)->r, 0.0f);
    EXPECT_EQ(asked, 0);
}

TEST(RinkZones, PointsFallInTheirZones)
{
    struct Case {
        float x, y;
        int zone;
    };
    // Zones run four to a row, so 18 is row 4, column 2. Points with x or y at 0 go to the upper
    // or right side, while -0.01 already falls in column 1.
    const Case cases[] = {
        {0.0f, 0.0f, 18},     {-5.0f, -25.0f, 0},  {11.0f, 26.0f, 31},   {0.0f, 7.234861f, 18},
        {0.0f, -7.234861f, 14}, {-0.01f, 0.0f, 17}, {-4.0910378f, 1.0f, 17}, {4.0910378f, 1.0f, 19},
        {0.0f, 23.831f, 26},  {0.0f, -23.831f, 6},  {0.0f, 13.913194f, 22}, {0.0f, -13.913194f, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetZoneFromV2(bVector2{c.x, c.y}), c.zone) << c.x << ", " << c.y;
    // Turns the rink by half: zone 18 (row 4, column 2) becomes 13 (row 3, column 1).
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
    // The centre of zone 18 lies between 1 and 3 in x and between 3 and 5 in y. A corner mask
    // needs both sides to match, and the middle mask accepts even (9, 9), which is outside the
    // zone.
    const Case cases[] = {
        {1.0f, 5.0f, 18, szTopRight, false},  {3.0f, 5.0f, 18, szTopRight, true},
        {3.0f, 3.0f, 18, szTopRight, false},  {1.0f, 3.0f, 18, szBottomLeft, true},
        {3.0f, 3.0f, 18, szBottomLeft, false}, {9.0f, 9.0f, 18, szMiddle, true},
        {1.0f, 5.0f, 18, szTop | szBottom, true},  // top wins over bottom
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckSubZone(bVector2{c.x, c.y}, c.zone, c.mask), c.inside)
            << c.x << ", " << c.y << " mask " << int(c.mask);
}

}  // namespace
