// Plane and space geometry of the players' decisions (pass lanes, shot
// lines, checks, the goalie's save prediction) and the match's normal
// deviate for tuning spreads.
#pragma once

#include "bWare/inc/bVector.h"

// An approximately normal deviate from the match's random stream (one draw):
// mean + sigma x z, with z within about +-2.88.
float GaussianRandom(float mean, float sigma);

// The piecewise-linear inverse of the half-normal distribution behind
// GaussianRandom: row k (slope, offset) maps a uniform r in [250k, 250k+250)
// to the magnitude slope x r + offset; odd rows are negative.
constexpr int NUM_NORMAL_SEGMENTS = 20;
extern const double g_fStandardNormalDistribution[NUM_NORMAL_SEGMENTS][2];

// Two segments on the ice, (x0,y0)-(x1,y1) and (x2,y2)-(x3,y3), and where
// they meet; metres.
struct tSegCheck {
    float x0, y0, x1, y1;
    float x2, y2, x3, y3;
    float Ix, Iy;
};

// Touching counts as meeting. Segments on one line meet only where they
// overlap, and then the point written is the overlap's point nearest
// (x0, y0). Ix and Iy are written only when wantPoint is set and they meet.
bool SegmentsIntersect(tSegCheck& s, bool wantPoint);

// out = the part of v at right angles to dir. A (near) zero dir has no
// direction to remove: out = v - dir and the answer is false.
bool PerpVector2(const bVector2& v, const bVector2& dir, bVector2& out);

// Whether the segment p0-p1 enters the sphere; an end inside counts.
bool WillSegmentIntersectSphere(bVector3 centre, float radius, bVector3 p0, bVector3 p1);

// The ray from start through `through` against the plane n . x + d = 0 (the
// plane form takes (n.x, n.y, n.z, d)). t is the distance along the ray and
// is written even when the plane lies behind the start (t < 0, false). A
// ray parallel to the plane, or one whose two points coincide, is false and
// leaves t and hit alone.
bool CalculateRayPlaneIntersect(const bVector3& normal, const bVector3& pointOnPlane, const bVector3& start,
                                const bVector3& through, bVector3& hit, float& t);
bool CalculateRayPlaneIntersect(const bVector4& plane, const bVector3& start, const bVector3& through,
                                bVector3& hit, float& t);

// Squared distance from p to the whole line through a and b (not clamped to
// the segment). With a = b it is the squared distance from p to a.
float CalcDistSquaredFromRayToPoint(bVector3 a, bVector3 b, bVector3 p);

// Whether p projects onto the segment ab, both ends included.
bool BetweenPoints(const bVector2& p, const bVector2& a, const bVector2& b);
