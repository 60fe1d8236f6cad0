#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/phobject/CollisionEngine.h"

namespace {

struct ZoneCase {
    float x, y, r;
    int zone;
};

TEST(RinkZones, GridAndInnerRegion)
{
    const ZoneCase cases[] = {
        {0.0f, 0.0f, 0.5f, 4},
        {0.0f, 27.0f, 0.5f, 1},
        {0.0f, -27.0f, 0.5f, 7},
        {-11.0f, 0.0f, 0.5f, 3},
        {11.0f, 0.0f, 0.5f, 5},
        {-9.0f, 25.0f, 0.5f, 0},
        {9.0f, 25.0f, 0.5f, 2},
        {-9.0f, -25.0f, 0.5f, 6},
        {9.0f, -25.0f, 0.5f, 8},
        // Boundaries of the grid, outside the inner region (x beyond it).
        {11.0f, 19.747f, 0.1f, 5},       // y exactly at the corner centre: middle row
        {11.0f, -19.747f, 0.1f, 8},      // -19.747 belongs to the bottom row
        {3.973f, 27.0f, 0.1f, 1},        // x exactly 3.973: middle column
        {-3.973f, 27.0f, 0.1f, 0},       // x exactly -3.973: left column
        // Either side of the inner margin for a small sphere: 3.973 + 0.707 * 7.535 = 9.300.
        {9.29f, 0.0f, 0.1f, 4},
        {9.35f, 0.0f, 0.1f, 5},
        // A radius at or beyond 7.635 leaves no inner margin, but the middle
        // row and column still make zone 4.
        {0.0f, 0.0f, 7.635f, 4},
        {1.0f, -2.0f, 9.0f, 4},
        {5.0f, 0.0f, 9.0f, 5},
    };
    for (const ZoneCase& c : cases) {
        const bVector3 p(c.x, c.y, 0.0f);
        EXPECT_EQ(tCollisionEngine::CalculateCollisionZone(p, c.r), c.zone) << c.x << "," << c.y << " r " << c.r;
        EXPECT_EQ(tCollisionEngine::CalculateCollisionZoneForPuck(p, c.r), c.zone);
    }
}

TEST(RinkZones, EveryRinkTypeUsesTheStandardBoardsForThePuck)
{
    const tRinkType saved = tCollisionEngine::gRinkType;
    for (int t = RinkType_Default; t <= RinkType_KeepAway; ++t) {
        tCollisionEngine::gRinkType = static_cast<tRinkType>(t);
        EXPECT_EQ(tCollisionEngine::CalculateCollisionZoneForPuck(bVector3(10.0f, -26.0f, 0.0f), 0.04f), 8);
    }
    tCollisionEngine::gRinkType = saved;
}

struct BoardCase {
    float x, y, r;
    int zone;
    float nx, ny, clearance;
};

TEST(RinkBoards, StraightBoardsAndCornerArcs)
{
    const float s = 1.0f / std::sqrt(2.0f);
    // Corner points at 45 degrees, 7 m from each corner centre.
    const float k = 7.0f * s;
    const BoardCase cases[] = {
        {0.0f, 27.0f, 0.5f, 1, 0.0f, -1.0f, 27.432f - (27.0f + 0.5f)},
        {0.0f, -27.0f, 0.5f, 7, 0.0f, 1.0f, 27.432f + (-27.0f - 0.5f)},
        {-11.0f, 2.0f, 0.5f, 3, 1.0f, 0.0f, 11.658f + (-11.0f - 0.5f)},
        {11.5f, 2.0f, 0.5f, 5, -1.0f, 0.0f, 11.658f - (11.5f + 0.5f)},
        {-3.973f - k, 19.747f + k, 0.5f, 0, s, -s, 7.685f - 7.5f},
        {3.973f + k, 19.747f + k, 0.5f, 2, -s, -s, 7.685f - 7.5f},
        {-3.973f - k, -19.747f - k, 0.5f, 6, s, s, 7.685f - 7.5f},
        {3.973f + k, -19.747f - k, 0.5f, 8, -s, s, 7.685f - 7.5f},
        // The corner centre itself: no direction to push, full radius of room.
        {-3.973f, 19.747f, 0.25f, 0, 0.0f, 0.0f, 7.685f - 0.25f},
        {0.0f, 0.0f, 0.5f, 4, 0.0f, 0.0f, 0.0f},
    };
    for (const BoardCase& c : cases) {
        bVector3 n(9.0f, 9.0f, 9.0f);
        const float clearance =
            tCollisionEngine::CalculateBoardContactInformation(n, bVector3(c.x, c.y, 1.0f), c.zone, c.r);
        EXPECT_NEAR(clearance, c.clearance, 1e-4f) << "zone " << c.zone;
        EXPECT_NEAR(n.x, c.nx, 1e-5f) << "zone " << c.zone;
        EXPECT_NEAR(n.y, c.ny, 1e-5f) << "zone " << c.zone;
        EXPECT_EQ(n.z, 0.0f);
        bVector3 n2(9.0f, 9.0f, 9.0f);
        EXPECT_EQ(tCollisionEngine::CalculateBoardContactInformationForPuck(n2, bVector3(c.x, c.y, 1.0f), c.zone, c.r),
                  clearance);
    }
}

TEST(RinkBoards, StraightBoardsMeetTheArcsWithoutAStep)
{
    // Where the side board turns into the corner arc, both give the same
    // clearance and normal.
    bVector3 side, arc;
    const bVector3 p(11.0f, 19.747f, 0.0f);
    const float cSide = tCollisionEngine::CalculateBoardContactInformation(side, p, 5, 0.1f);
    const float cArc = tCollisionEngine::CalculateBoardContactInformation(arc, p, 2, 0.1f);
    EXPECT_NEAR(cSide, cArc, 1e-4f);
    EXPECT_NEAR(side.x, arc.x, 1e-6f);
    EXPECT_NEAR(side.y, arc.y, 1e-6f);
}

TEST(RinkBoards, UnknownZoneLeavesTheNormalAlone)
{
    bVector3 n(5.0f, 6.0f, 7.0f);
    EXPECT_EQ(tCollisionEngine::CalculateBoardContactInformation(n, bVector3(0, 0, 0), 9, 0.5f), 0.0f);
    EXPECT_EQ(n.x, 5.0f);
    EXPECT_EQ(n.y, 6.0f);
    EXPECT_EQ(n.z, 0.0f);
}

}  // namespace
