/*
 * Answers geometric questions for collision detection: whether two moving spheres meet, whether a
 * segment crosses a quadrilateral face, and how a cylinder stands to a plane. The sphere and face
 * tests depend on their arguments alone; a face must go through InitCollisionFace before
 * PointInQuad or IntersectLineFace reads its edges and normal. TestCylinderPlane instead reads a
 * body's trial state, finds the part of the cylinder nearest the plane, and records the classified
 * result in a contact.
 */
#include "Global/src/physics/CollisionTests.h"

#include "Global/src/physics/BaseCollisionEngine.h"
#include "Global/src/physics/RigidBody.h"
#include "Global/src/physics/ps2math.h"

#include <cmath>

namespace {

float Dot3(const bVector4& a, const bVector4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The result's w is 0 whatever the inputs hold there, which keeps sphere radii stored in w out of
// the geometry.
bVector4 Sub3(const bVector4& a, const bVector4& b)
{
    return bVector4(a.x - b.x, a.y - b.y, a.z - b.z, 0.0f);
}

bVector4 Add3(const bVector4& a, const bVector4& b)
{
    return bVector4(a.x + b.x, a.y + b.y, a.z + b.z, 0.0f);
}

bVector4 Scale3(const bVector4& a, float s)
{
    return bVector4(a.x * s, a.y * s, a.z * s, 0.0f);
}

bVector4 Cross3(const bVector4& a, const bVector4& b)
{
    return bVector4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

float Length3(const bVector4& a)
{
    return std::sqrt(Dot3(a, a));
}

}  // namespace

float SweepTestSpheresB(const bVector4& a, const bVector4& b, const bVector4& rel, float r, eSphereSweepFlags* flags)
{
    *flags = eSS_Free;
    float result = 1.0f;
    const bVector4 d0 = Sub3(b, a);
    const bVector4 d1 = Add3(d0, rel);
    if (Dot3(d0, d1) < 0.0f) {
        // The centres pass each other: a hit inside the interval is possible
        // even though both ends are clear.
        const float qa = Dot3(rel, rel);
        // Solves |d0 + t * rel| = r for the earlier root. With d0 = (2, 0, 0), rel = (-4, 0, 0)
        // and r = 1, the terms are 16, -16 and 3, disc is 64 and t is (16 - 8) / 32 = 0.25. Such a
        // hit is reported through the flag alone; the result stays 1.
        const float qb = 2.0f * Dot3(d0, rel);
        const float qc = Dot3(d0, d0) - r * r;
        const float disc = qb * qb - 4.0f * qa * qc;
        if (qa > 0.0f && disc >= 0.0f) {
            const float t = (-qb - std::sqrt(disc)) / (2.0f * qa);
            if (t >= 0.0f && t <= 1.0f)
                *flags = eSS_PotentialPenetration;
        }
    } else {
        // Without a passing, the end of the interval decides. Centres 0.8 apart with r = 1 give
        // -0.2; spheres that exactly touch count as free.
        const float len1 = Length3(d1);
        if (len1 < r) {
            *flags = eSS_Overlap;
            result = len1 - r;
        }
    }
    return result;
}

float SweepTestSpheres(const bVector4& a0, const bVector4& b0, const bVector4& a1, const bVector4& b1,
                       eSphereSweepFlags* flags)
{
    const float r = a0.w + b0.w;
    const bVector4 d0 = Sub3(a0, b0);
    // Treats b as standing still and gives a the whole relative motion, so one segment of length L
    // describes both paths.
    const bVector4 e = Sub3(Sub3(a1, b1), d0);
    const float L = Length3(e);
    // Without relative motion unit stays the zero vector, s becomes 0 and c is the starting
    // distance.
    const bVector4 unit = L > 0.0f ? Scale3(e, 1.0f / L) : e;
    const bVector4 toB = Sub3(b0, a0);
    float s = Dot3(toB, unit);
    if (s < 0.0f)
        s = 0.0f;
    // Clamping keeps the closest point on the path travelled. If a (radius 1) moves 10 along x
    // past b (radius 1) at (5, 1, 0), s is 5, c is 1 and the result is -1.
    if (s > L)
        s = L;
    const float c = Length3(Sub3(toB, Scale3(unit, s)));
    const float result = c - r;
    // A relative move shorter than both radii is reported as an overlap, a longer one as a
    // potential penetration.
    if (result < 0.0f)
        *flags = (L < a0.w && L < b0.w) ? eSS_Overlap : eSS_PotentialPenetration;
    else
        *flags = eSS_Free;
    return result;
}

void InitCollisionFace(tCollisionFace4* face, bVector4& p1, bVector4& p2, bVector4& p3, bVector4& p4)
{
    face->P1 = p1;
    face->P2 = p2;
    face->P3 = p3;
    face->P4 = p4;
    face->V1 = Sub3(p2, p1);
    face->V2 = Sub3(p3, p2);
    face->V3 = Sub3(p4, p3);
    face->V4 = Sub3(p1, p4);
    face->A = face->P1;
    face->B = face->V1;
    face->C = face->V2;
    // Corner order decides which way the face points: (0, 0, 0), (1, 0, 0), (1, 1, 0) gives +z. P4
    // has no part in it, so it must lie in the plane of the others.
    face->Normal = Cross3(face->V1, face->V2);
    const float len = Length3(face->Normal);
    // A degenerate face gets no direction rather than a NaN one.
    face->UnitNormal = len > 0.0f ? Scale3(face->Normal, 1.0f / len) : bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    face->rNormalMultiplier = 1.0f;
}

// Points on an edge count as inside, and distance from the plane is not checked. In a 2 by 1
// rectangle from the origin, (2.5, 0.5) fails at the third edge: (0.5, -0.5) dot (-2, 0) is -1.
bool PointInQuad(const bVector4& p, const tCollisionFace4& face)
{
    const bVector4* corners[4] = {&face.P1, &face.P2, &face.P3, &face.P4};
    const bVector4* edges[4] = {&face.V1, &face.V2, &face.V3, &face.V4};
    for (int k = 0; k < 4; ++k)
        if (Dot3(Sub3(p, *corners[k]), *edges[k]) < 0.0f)
            return false;
    return true;
}

bool IntersectLineFace(const tCollisionFace4& face, const tCollisionLine& line, float& t)
{
    const float denom = Dot3(face.UnitNormal, line.B);
    // Zero means a segment parallel to the face, or a degenerate face whose UnitNormal is zero.
    if (denom == 0.0f)
        return false;
    // The face is hit from either side. For a face at z = 0 and a segment from z = 2 with B.z =
    // -4, t is -2 / -4 = 0.5. t is also written when the hit is then refused, so it counts only
    // with a true result.
    t = Dot3(Sub3(face.P1, line.A), face.UnitNormal) / denom;
    if (!(t >= 0.0f && t <= 1.0f))
        return false;
    return PointInQuad(Add3(line.A, Scale3(line.B, t)), face);
}

eCollisionState tBaseCollisionEngine::TestCylinderPlane(tCollisionContact** contact, const tRigidBody& body,
                                                        const tCylinder& cylinder, const tPlane& plane)
{
    // Closer than this the puck touches; deeper than its negative it is in.
    constexpr float CONTACT_TOLERANCE = 0.005f;
    // A landing faster than this is a collision even on a flat face.
    constexpr float COLLIDING_SPEED = -1.8f;
    constexpr float ALIGNED = 0.0001f;

    const tRigidBodyState& s = body.SV[body.nTrialState];
    bVector4 nBody;
    Mult(nBody, s.mOrientation, plane.v4Normal);
    const bVector4 axisCrossN = Cross3(cylinder.v4Axis, nBody);
    // The squared sine of the angle between axis and normal. Leaving out z relies on the axis
    // being the body's z, as the rim points below do too.
    const float s2 = axisCrossN.x * axisCrossN.x + axisCrossN.y * axisCrossN.y;

    bVector4 point = s.v4Position;
    bVector4 velocity = s.v4Velocity;
    float depth;
    int feature;
    // Flat on either face: the centre's height less the half height is the gap, and the centre
    // stands in as contact point.
    if (std::fabs(s2) <= ALIGNED) {
        depth = Dot3(Sub3(s.v4Position, plane.v4Point), plane.v4Normal) - cylinder.rHalfHeight;
        feature = 0;
    } else if (std::fabs(s2 - 1.0f) <= ALIGNED) {
        depth = Dot3(Sub3(s.v4Position, plane.v4Point), plane.v4Normal) - cylinder.rRadius;
        feature = 1;
    } else {
        // The rim points of each face that lie in the plane of axis and
        // normal; the lowest along the normal touches first.
        const float sinA = std::sqrt(s2);
        // Scales the normal's x and y to the rim radius. With nBody = (0.6, 0, 0.8), radius 1 and
        // half height 0.5, rx is 1 and the lowest candidate is (-1, 0, -0.5), projecting to -0.6 -
        // 0.4 = -1.
        const float rx = cylinder.rRadius * nBody.x / sinA;
        const float ry = cylinder.rRadius * nBody.y / sinA;
        const float signs[4][2] = {{1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}};
        float lowest = 100.0f;
        bVector4 best(0.0f, 0.0f, 0.0f, 0.0f);
        for (const auto& sg : signs) {
            const bVector4 candidate(sg[0] * rx, sg[0] * ry, sg[1] * cylinder.rHalfHeight, 0.0f);
            const float projection = Dot3(candidate, nBody);
            if (projection < lowest) {
                lowest = projection;
                best = candidate;
            }
        }
        bVector4 world;
        Mult(world, best, s.mOrientation);
        point = bVector4(s.v4Position.x + world.x, s.v4Position.y + world.y, s.v4Position.z + world.z, 1.0f);
        // A tilted body may be spinning, so the speed of the rim point counts here, not that of
        // the centre.
        body.GetVelocityOfPoint(velocity, point);
        depth = Dot3(Sub3(point, plane.v4Point), plane.v4Normal);
        feature = 2;
    }

    if (depth > CONTACT_TOLERANCE)
        return ecs_Free;

    const float vn = Dot3(velocity, plane.v4Normal);
    eCollisionState result;
    // The order matters: a body moving away is separating however deep it is, and depth outranks
    // speed. On a flat face at depth 0.001, a vn of -1 rests and -2 collides.
    if (vn > 0.0f)
        result = ecs_SeparatingPenetration;
    else if (depth <= -CONTACT_TOLERANCE)
        result = ecs_Penetrating;
    else if (vn <= COLLIDING_SPEED)
        result = ecs_Colliding;
    else
        result = feature == 2 ? ecs_Colliding : ecs_RestingContact;

    // A caller that passes an existing contact has it overwritten; a new one is allocated only
    // once the pair is known to touch.
    if (!*contact)
        *contact = AllocateCollisionContact(nullptr, nullptr);
    tCollisionContact* c = *contact;
    c->v4Location = point;
    c->v4Normal = plane.v4Normal;
    c->v4TangentialVelocity = Sub3(velocity, Scale3(plane.v4Normal, vn));
    c->rNormalSpeed = vn;
    c->rPenetrationDepth = depth;
    c->nExtraInfo = feature;
    c->ContactType = result;
    return result;
}
