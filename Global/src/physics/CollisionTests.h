// The primitive tests the pair detection functions and the nets build on:
// swept spheres, quadrilateral faces, segments against faces, and (on the
// collision core) the puck's cylinder against a plane. Times within an
// interval run from 0 to 1; lengths are metres.
#pragma once

#include "bWare/inc/bVector.h"

enum eSphereSweepFlags {
    eSS_Free = 0,
    eSS_PotentialPenetration = 1,
    eSS_Overlap = 2,
};

// A planar quadrilateral: A is the first corner, B and C the first two edges.
struct tCollisionFace4 {
    bVector4 A, B, C;
    bVector4 UnitNormal, Normal;
    bVector4 P1, P2, P3, P4;
    bVector4 V1, V2, V3, V4;  // P2-P1, P3-P2, P4-P3, P1-P4
    float rNormalMultiplier;
};

struct tCollisionFace3 {
    bVector4 A, B, C;
    bVector4 UnitNormal, Normal;
    bVector4 P1, P2, P3;
    bVector4 V1, V2, V3;
    float rNormalMultiplier;
};

// The segment runs from A to A + B.
struct tCollisionLine {
    bVector4 A, B;
    bVector4 v4UnitDirection;
    float rSegmentLength;
};

struct tCylinder {
    bVector4 v4Axis;  // in the body frame
    float rRadius;
    float rHalfHeight;
};

struct tPlane {
    bVector4 v4Normal;  // unit
    bVector4 v4Point;
};

// Spheres whose radii sum to r; centres a and b at the start, b moving by rel
// relative to a. Negative result: the overlap at the end of the interval.
float SweepTestSpheresB(const bVector4& a, const bVector4& b, const bVector4& rel, float r,
                        eSphereSweepFlags* flags);
// Spheres with centres in x, y, z and radii in w at the start (a0, b0) and
// end (a1, b1) of the interval. Result: closest approach minus the radii.
float SweepTestSpheres(const bVector4& a0, const bVector4& b0, const bVector4& a1, const bVector4& b1,
                       eSphereSweepFlags* flags);
void InitCollisionFace(tCollisionFace4* face, bVector4& p1, bVector4& p2, bVector4& p3, bVector4& p4);
// Bounds the point's projection along each edge; exact for rectangles, which
// are the only faces used.
bool PointInQuad(const bVector4& p, const tCollisionFace4& face);
bool IntersectLineFace(const tCollisionFace4& face, const tCollisionLine& line, float& t);
