/*
 * Answers yes-or-no geometry questions about segments, rays, planes and spheres, and turns a
 * uniform random draw into a roughly normal one. The geometry works only on its arguments and
 * hands points and distances back through reference parameters, some of which stay unwritten on
 * failure. SegmentsIntersect passes segments on one line to CollinearOverlap, and the
 * point-and-normal ray test converts its plane and calls the four-component one. GaussianRandom
 * differs in that each call advances the match's shared random stream.
 */
#include "Global/src/ai/intersct.h"

#include <cmath>

#include "Global/src/ai/Game.h"

// The row count, the row width of 250 and the draw range of 5000 in GaussianRandom belong
// together: 20 x 250 = 5000. Changing one means changing the others and refitting the rows.
const double g_fStandardNormalDistribution[NUM_NORMAL_SEGMENTS][2] = {
    {0.0003065436, 0.0005104626}, {0.0003089602, 0.0002629228}, {0.0002577119, 0.024453},
    {0.0002389797, 0.041052},     {0.0002587869, 0.01998},      {0.0002740665, 0.002579},
    {0.0002733002, 0.002504},     {0.0002843587, -0.012168},    {0.0002983425, -0.043163},
    {0.0002943744, -0.028945},    {0.0003089866, -0.065102},    {0.0003655287, -0.221069},
    {0.0003506198, -0.177664},    {0.0004268624, -0.427623},    {0.0004270979, -0.435527},
    {0.000511852, -0.756442},     {0.0006470049, -1.294055},    {0.0008705894, -2.250273},
    {0.001074, -3.175302},        {0.004406, -19.153165},
};

// For example, r = 1100 picks row 4 and gives z = 0.0002587869 x 1100 + 0.01998, about 0.305; with
// mean 10 and sigma 2 the result is about 10.61. A draw of 1300 picks row 5, whose odd index makes
// z about -0.359.
float GaussianRandom(float mean, float sigma)
{
    const float r = GameRandomDebug(5000.0f, __FILE__, __LINE__);
    int k = static_cast<int>(r / 250.0f);
    // A draw just below 5000 can round up to it in single precision.
    if (k >= NUM_NORMAL_SEGMENTS)
        k = NUM_NORMAL_SEGMENTS - 1;
    if (k < 0)
        k = 0;
    // The table's doubles keep the sum in double precision until the final cast. That matters in
    // the last rows, where a large product and a large negative offset mostly cancel.
    float z = static_cast<float>(g_fStandardNormalDistribution[k][0] * r + g_fStandardNormalDistribution[k][1]);
    if (k & 1)
        z = -z;
    return mean + sigma * z;
}

namespace {

float Dot2(float ax, float ay, float bx, float by)
{
    return ax * bx + ay * by;
}

float Dot3(const bVector3& a, const bVector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bVector3 Scaled(const bVector3& v, float k)
{
    return bVector3(v.x * k, v.y * k, v.z * k);
}

// Both segments lie on one line. They meet when their spans along it
// overlap; the point is the overlap's end nearest P0.
bool CollinearOverlap(tSegCheck& s, bool wantPoint)
{
    float ux = s.x1 - s.x0;
    float uy = s.y1 - s.y0;
    // A first segment of no length gives no direction, so the second one's is used.
    if (ux == 0.0f && uy == 0.0f) {
        ux = s.x3 - s.x2;
        uy = s.y3 - s.y2;
    }
    const float len2 = Dot2(ux, uy, ux, uy);
    if (len2 == 0.0f) {
        // Two points: they meet only where they coincide.
        if (s.x0 != s.x2 || s.y0 != s.y2)
            return false;
        if (wantPoint) {
            s.Ix = s.x0;
            s.Iy = s.y0;
        }
        return true;
    }
    // Positions along the line are dot products with u measured from P0, so P0 is at 0 and values
    // are scaled by len2. For (0,0)-(4,0) and (2,0)-(6,0), len2 is 16, s1 is 16, s2 is 8 and s3 is
    // 24. The overlap runs from 8 to 16, and k = 8 / 16 puts the point at (2,0).
    const float s1 = Dot2(s.x1 - s.x0, s.y1 - s.y0, ux, uy);
    const float s2 = Dot2(s.x2 - s.x0, s.y2 - s.y0, ux, uy);
    const float s3 = Dot2(s.x3 - s.x0, s.y3 - s.y0, ux, uy);
    const float lo1 = std::fmin(0.0f, s1);
    const float hi1 = std::fmax(0.0f, s1);
    const float lo2 = std::fmin(s2, s3);
    const float hi2 = std::fmax(s2, s3);
    const float lo = std::fmax(lo1, lo2);
    if (lo > std::fmin(hi1, hi2))
        return false;
    if (wantPoint) {
        const float k = lo / len2;
        s.Ix = s.x0 + k * ux;
        s.Iy = s.y0 + k * uy;
    }
    return true;
}

}  // namespace

// d0 and d1 tell on which side of the second segment's line the first one's ends lie; equal signs
// mean no crossing. For (0,0)-(4,4) against (0,4)-(4,0), d0 is -16 and d1 is 16, so t = 0.5 and
// the point is (2,2).
bool SegmentsIntersect(tSegCheck& s, bool wantPoint)
{
    const float d0 = (s.x3 - s.x2) * (s.y0 - s.y2) - (s.x0 - s.x2) * (s.y3 - s.y2);
    const float d1 = (s.x3 - s.x2) * (s.y1 - s.y2) - (s.x1 - s.x2) * (s.y3 - s.y2);
    if (d0 * d1 > 0.0f)
        return false;
    // e is the side of (x2,y2) against the first segment's line, and e + d0 - d1 is the same
    // measure for (x3,y3), obtained without another cross product.
    const float e = (s.x0 - s.x2) * (s.y1 - s.y2) - (s.x1 - s.x2) * (s.y0 - s.y2);
    if (e * (e + d0 - d1) > 0.0f)
        return false;
    // Equal values that got past the first test must both be zero, so the segments share a line or
    // one is a point on the other's line. Taking this case out here also keeps d0 - d1 from being
    // zero in the division below.
    if (d0 == d1)
        return CollinearOverlap(s, wantPoint);
    if (wantPoint) {
        const float t = d0 / (d0 - d1);
        s.Ix = s.x0 + t * (s.x1 - s.x0);
        s.Iy = s.y0 + t * (s.y1 - s.y0);
    }
    return true;
}

// With v = (3,4) and dir = (2,0), k is 6 / 4 = 1.5 and out is (0,4). The result is complete before
// it is assigned, so out may be the same vector as v.
bool PerpVector2(const bVector2& v, const bVector2& dir, bVector2& out)
{
    const float len2 = Dot2(dir.x, dir.y, dir.x, dir.y);
    const bool hasDirection = len2 > 1e-8f;
    const float k = hasDirection ? Dot2(v.x, v.y, dir.x, dir.y) / len2 : 1.0f;
    out = bVector2(v.x - k * dir.x, v.y - k * dir.y);
    return hasDirection;
}

bool WillSegmentIntersectSphere(bVector3 centre, float radius, bVector3 p0, bVector3 p1)
{
    const float r2 = radius * radius;
    const bVector3 w = p0 - centre;
    const bVector3 w1 = p1 - centre;
    if (Dot3(w, w) <= r2 || Dot3(w1, w1) <= r2)
        return true;
    // Ends this close leave a near zero, and the roots below divide by it. Both are already known
    // to be outside the sphere.
    if (bEqual(&p0, &p1, 0.001f))
        return false;
    // Solves |w + t d|^2 = r^2 for t, the fraction of the way from p0 to p1. With radius 1 at the
    // origin and ends at x = -2 and x = 2, a = 16, b = -16 and k = 3, giving roots 0.25 and 0.75.
    // Roots outside 0 to 1 mean the line meets the sphere beyond the segment's ends.
    const bVector3 d = p1 - p0;
    const float a = Dot3(d, d);
    const float b = 2.0f * Dot3(d, w);
    const float k = Dot3(w, w) - r2;
    const float disc = b * b - 4.0f * a * k;
    if (disc < 0.0f)
        return false;
    const float root = std::sqrt(disc);
    const float tA = (-b + root) / (2.0f * a);
    const float tB = (-b - root) / (2.0f * a);
    return (tA >= 0.0f && tA <= 1.0f) || (tB >= 0.0f && tB <= 1.0f);
}

bool CalculateRayPlaneIntersect(const bVector4& plane, const bVector3& start, const bVector3& through,
                                bVector3& hit, float& t)
{
    const bVector3 n(plane.x, plane.y, plane.z);
    const bVector3 span = through - start;
    const float len2 = Dot3(span, span);
    if (len2 == 0.0f)
        return false;
    // Unit length makes t a distance, however far away the second point is. That point only sets
    // the direction; the hit may lie beyond it.
    const bVector3 dir = Scaled(span, 1.0f / std::sqrt(len2));
    const float along = Dot3(n, dir);
    // The normal's length cancels out of t but not out of this threshold, so a very short normal
    // can make a crossing ray count as parallel.
    if (std::fabs(along) < 1e-6f)
        return false;
    t = -(plane.w + Dot3(n, start)) / along;
    // hit is still unwritten here, so a caller may read it only after a true answer.
    if (t < 0.0f)
        return false;
    hit = start + Scaled(dir, t);
    return true;
}

bool CalculateRayPlaneIntersect(const bVector3& normal, const bVector3& pointOnPlane, const bVector3& start,
                                const bVector3& through, bVector3& hit, float& t)
{
    // The plane's d follows from n . x + d = 0 holding at pointOnPlane.
    const bVector4 plane(normal.x, normal.y, normal.z, -Dot3(normal, pointOnPlane));
    return CalculateRayPlaneIntersect(plane, start, through, hit, t);
}

float CalcDistSquaredFromRayToPoint(bVector3 a, bVector3 b, bVector3 p)
{
    const bVector3 ab = b - a;
    const bVector3 ap = p - a;
    const float len2 = Dot3(ab, ab);
    // For a = (0,0,0), b = (2,0,0) and p = (5,3,0), k is 10 / 4 = 2.5, beyond b, and the result is
    // 9.
    const float k = len2 > 0.0f ? Dot3(ap, ab) / len2 : 0.0f;
    const bVector3 off = ap - Scaled(ab, k);
    return Dot3(off, off);
}

bool BetweenPoints(const bVector2& p, const bVector2& a, const bVector2& b)
{
    // Each dot product checks that p is not beyond one end. Sideways distance plays no part: (3,9)
    // lies between (0,0) and (4,0). If a and b coincide, both products are zero and the answer is
    // true.
    return Dot2(b.x - a.x, b.y - a.y, p.x - a.x, p.y - a.y) >= 0.0f &&
           Dot2(a.x - b.x, a.y - b.y, p.x - b.x, p.y - b.y) >= 0.0f;
}
