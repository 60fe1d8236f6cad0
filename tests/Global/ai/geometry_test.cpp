/*
 * Checks the geometry helpers with small tables of cases, one test for each helper. A loop calls
 * the helper on each row and compares the answer with numbers that can be worked out by hand.
 * Outputs passed by reference are mostly filled with a marker first, so a test can tell a value
 * the helper wrote from one it left alone. Many rows sit on the limits: touching ends, parallel
 * lines, zero lengths.
 */
#include <gtest/gtest.h>

#include "Global/src/ai/intersct.h"

namespace {

// No row expects -7, and a float holds it exactly, so EXPECT_EQ can tell an untouched output from
// a written one.
constexpr float kUnset = -7.0f;

struct SegCase {
    const char* name;
    float x0, y0, x1, y1, x2, y2, x3, y3;
    bool meet;
    float ix, iy;  // checked when they meet
};

TEST(Geometry, SegmentsIntersect)
{
    // Collinear segments can share a whole stretch, so the rows fix which point is reported: the
    // first's start if it lies in the second, otherwise the second's start. With 0..2 and 1..3
    // that gives 1, not the first's end at 2; with 2..0 and 1..3 it gives 2.
    const SegCase cases[] = {
        {"crossing", 0, 0, 2, 2, 0, 2, 2, 0, true, 1, 1},
        {"shared end point", 0, 0, 1, 0, 1, 0, 1, 1, true, 1, 0},
        {"end touching the middle", 0, 0, 2, 0, 1, 0, 1, 1, true, 1, 0},
        {"parallel, apart", 0, 0, 1, 0, 0, 1, 1, 1, false, 0, 0},
        {"first on one side of the second's line", 0, 0, 1, 0, 2, -1, 2, 1, false, 0, 0},
        {"second short of the first's line", 0, -1, 0, 1, 1, 0, 2, 0, false, 0, 0},
        {"collinear, overlapping", 0, 0, 2, 0, 1, 0, 3, 0, true, 1, 0},
        {"collinear, first start inside the second", 1, 0, 3, 0, 0, 0, 2, 0, true, 1, 0},
        {"collinear, first reversed", 2, 0, 0, 0, 1, 0, 3, 0, true, 2, 0},
        {"collinear, ends touching", 0, 0, 1, 0, 1, 0, 2, 0, true, 1, 0},
        {"collinear, apart", 0, 0, 1, 0, 2, 0, 3, 0, false, 0, 0},
        {"collinear, apart on a slant", 0, 0, 1, 1, 2, 2, 3, 3, false, 0, 0},
        {"zero-length first on the second", 1, 0, 1, 0, 0, 0, 2, 0, true, 1, 0},
        {"zero-length first off the line", 1, 1, 1, 1, 0, 0, 2, 0, false, 0, 0},
        {"zero-length first on the line beyond", 5, 0, 5, 0, 0, 0, 2, 0, false, 0, 0},
        {"zero-length second on the first", 0, 0, 2, 0, 1, 0, 1, 0, true, 1, 0},
        {"zero-length second beyond", 0, 0, 2, 0, 3, 0, 3, 0, false, 0, 0},
        {"two equal points", 1, 2, 1, 2, 1, 2, 1, 2, true, 1, 2},
        {"two different points", 1, 2, 1, 2, 1, 3, 1, 3, false, 0, 0},
    };
    for (const SegCase& c : cases) {
        SCOPED_TRACE(c.name);
        tSegCheck s{c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, kUnset, kUnset};
        // Asked with false, the helper must leave Ix and Iy as they were. This call has to come
        // before the one with true, which writes into the same s.
        EXPECT_EQ(SegmentsIntersect(s, false), c.meet);
        EXPECT_EQ(s.Ix, kUnset);
        EXPECT_EQ(s.Iy, kUnset);
        EXPECT_EQ(SegmentsIntersect(s, true), c.meet);
        if (c.meet) {
            EXPECT_NEAR(s.Ix, c.ix, 1e-6f);
            EXPECT_NEAR(s.Iy, c.iy, 1e-6f);
        } else {
            EXPECT_EQ(s.Ix, kUnset);
        }
    }
}

TEST(Geometry, PerpVector2)
{
    struct Case {
        bVector2 v, dir;
        bool ok;
        float ox, oy;
    };
    // out is v without its part along dir, and dir need not have length one: for (3, 4) and (0, 2)
    // the dot product 8 over the squared length 4 is 2, and 2 * (0, 2) taken from v leaves (3, 0).
    const Case cases[] = {
        {{3, 4}, {1, 0}, true, 0, 4},
        {{3, 4}, {0, 2}, true, 3, 0},
        {{1, 1}, {1, -1}, true, 1, 1},
        {{3, 4}, {0, 0}, false, 3, 4},
        // Too short to be a direction: v less dir, and false.
        {{3, 4}, {1e-5f, 0}, false, 3 - 1e-5f, 4},
    };
    for (const Case& c : cases) {
        bVector2 out(kUnset, kUnset);
        EXPECT_EQ(PerpVector2(c.v, c.dir, out), c.ok);
        // The tolerance has to stay below 1e-5, or the row with the very short dir could not tell
        // v less dir from v itself.
        EXPECT_NEAR(out.x, c.ox, 1e-6f);
        EXPECT_NEAR(out.y, c.oy, 1e-6f);
    }
    bVector2 v(2, 5);
    // v is both input and output here, so the helper must not spoil what it still has to read.
    EXPECT_TRUE(PerpVector2(v, bVector2(0, 1), v));
    EXPECT_FLOAT_EQ(v.x, 2);
    EXPECT_FLOAT_EQ(v.y, 0);
}

TEST(Geometry, WillSegmentIntersectSphere)
{
    struct Case {
        const char* name;
        bVector3 p0, p1;
        bool hit;
    };
    const bVector3 centre(0, 0, 0);
    // Touching counts as a hit, and the segment stops at its ends: the line through -3 and -2
    // would cross the unit sphere, but the nearer end is still 2 from the centre.
    const Case cases[] = {
        {"start inside", {0.5f, 0, 0}, {5, 5, 5}, true},
        {"end inside", {5, 5, 5}, {0, 0, 0.9f}, true},
        {"end on the surface", {5, 0, 0}, {1, 0, 0}, true},
        {"through, both ends outside", {-2, 0, 0}, {2, 0, 0}, true},
        {"tangent", {-2, 1, 0}, {2, 1, 0}, true},
        {"passing by", {-2, 2, 0}, {2, 2, 0}, false},
        {"stops short", {-3, 0, 0}, {-2, 0, 0}, false},
        {"starts beyond", {2, 0, 0}, {3, 0, 0}, false},
        {"zero length outside", {3, 0, 0}, {3, 0, 0}, false},
        {"almost zero length outside", {3, 0, 0}, {3.0005f, 0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WillSegmentIntersectSphere(centre, 1.0f, c.p0, c.p1), c.hit) << c.name;
    EXPECT_TRUE(WillSegmentIntersectSphere(bVector3(10, 10, 1), 0.5f, bVector3(10, 5, 1), bVector3(10, 15, 1)));
}

TEST(Geometry, CalculateRayPlaneIntersect)
{
    struct Case {
        const char* name;
        bVector3 start, through;
        bool ok;
        float t;  // kUnset: left alone
        float hx, hy, hz;
    };
    const bVector4 ice(0, 0, 1, 0);
    // t is a distance along the ray, not a share of the step from start to through: going down at
    // 45 degrees from height 2 it is 2 * sqrt(2) = 2.828. A plane behind gives false but still
    // sets t, here to -2.
    const Case cases[] = {
        {"straight down", {0, 0, 2}, {0, 0, 1}, true, 2, 0, 0, 0},
        {"slanting", {0, 0, 2}, {1, 0, 1}, true, 2.8284271f, 2, 0, 0},
        {"plane behind", {0, 0, 2}, {0, 0, 3}, false, -2, 0, 0, 0},
        {"parallel", {0, 0, 2}, {1, 0, 2}, false, kUnset, 0, 0, 0},
        {"no direction", {0, 0, 2}, {0, 0, 2}, false, kUnset, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bVector3 hit(kUnset, kUnset, kUnset);
        float t = kUnset;
        EXPECT_EQ(CalculateRayPlaneIntersect(ice, c.start, c.through, hit, t), c.ok);
        EXPECT_NEAR(t, c.t, 1e-5f);
        if (c.ok) {
            EXPECT_NEAR(hit.x, c.hx, 1e-5f);
            EXPECT_NEAR(hit.y, c.hy, 1e-5f);
            EXPECT_NEAR(hit.z, c.hz, 1e-5f);
        } else {
            EXPECT_EQ(hit.x, kUnset);
        }
    }
    // The point-and-normal form: a goal line's plane.
    bVector3 hit;
    float t = 0;
    EXPECT_TRUE(CalculateRayPlaneIntersect(bVector3(0, 1, 0), bVector3(5, 23.831f, 0), bVector3(0, 0, 0.1f),
                                           bVector3(0, 1, 0.1f), hit, t));
    EXPECT_NEAR(t, 23.831f, 1e-4f);
    EXPECT_NEAR(hit.y, 23.831f, 1e-4f);
    EXPECT_NEAR(hit.z, 0.1f, 1e-6f);
    // The goal line at the other end lies behind the ray: false, with the signed distance in t.
    EXPECT_FALSE(CalculateRayPlaneIntersect(bVector3(0, 1, 0), bVector3(5, -23.831f, 0), bVector3(0, 0, 0.1f),
                                            bVector3(0, 1, 0.1f), hit, t));
    EXPECT_NEAR(t, -23.831f, 1e-4f);
}

TEST(Geometry, CalcDistSquaredFromRayToPoint)
{
    struct Case {
        const char* name;
        bVector3 a, b, p;
        float d2;
    };
    // The line goes on past a and b: from (-5, 2, 0) the nearest point is (-5, 0, 0), so 4, where
    // the distance to a itself would give 29.
    const Case cases[] = {
        {"beside", {0, 0, 0}, {2, 0, 0}, {1, 3, 0}, 9},
        {"behind a, to the extended line", {0, 0, 0}, {2, 0, 0}, {-5, 2, 0}, 4},
        {"beyond b, to the extended line", {0, 0, 0}, {2, 0, 0}, {10, 0, 4}, 16},
        {"on the line", {1, 1, 1}, {2, 2, 2}, {5, 5, 5}, 0},
        {"zero-length line: distance to the point", {1, 0, 0}, {1, 0, 0}, {4, 4, 0}, 25},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CalcDistSquaredFromRayToPoint(c.a, c.b, c.p), c.d2, 1e-4f) << c.name;
}

TEST(Geometry, BetweenPoints)
{
    struct Case {
        bVector2 p, a, b;
        bool between;
    };
    // What counts is where p falls along a to b, ends included; how far it lies to the side does
    // not matter. For (3, 3) and b = (2, 2) the test from b gives (1, 1) . (-2, -2) = -4, so p is
    // beyond.
    const Case cases[] = {
        {{2, 5}, {0, 0}, {4, 0}, true},
        {{0, 3}, {0, 0}, {4, 0}, true},
        {{4, -1}, {0, 0}, {4, 0}, true},
        {{-0.1f, 0}, {0, 0}, {4, 0}, false},
        {{4.1f, 7}, {0, 0}, {4, 0}, false},
        {{1, 1}, {0, 0}, {2, 2}, true},
        {{3, 3}, {0, 0}, {2, 2}, false},
        // With a = b both tests are 0 >= 0: every point counts as between.
        {{5, -5}, {1, 1}, {1, 1}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BetweenPoints(c.p, c.a, c.b), c.between) << c.p.x << "," << c.p.y;
}

}  // namespace
