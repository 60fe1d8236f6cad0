// The implicitly integrated mass-spring cloth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Global/src/physics/Cloth.h"

namespace {

bool Finite(const tMacroVector& v) {
    for (unsigned i = 0; i < v.uDimension; ++i)
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y) || !std::isfinite(v[i].z))
            return false;
    return true;
}

// A panel like a goal net's: a rows x cols grid of vertices in the x-z
// plane whose border is the fixed frame and whose interior vertices are the
// particles. Neighbouring particles are joined, and border particles are
// anchored to their neighbouring frame vertices, all at set-up distance.
void BuildPanel(tPhysicsCloth& c, int rows, int cols, float gap) {
    int inRows = rows - 2, inCols = cols - 2;
    int n = inRows * inCols;
    c.Init(n, 3 * n, 4 * n);
    auto particle = [&](int r, int k) { return static_cast<unsigned>((r - 1) * inCols + (k - 1)); };
    auto isFrame = [&](int r, int k) { return r == 0 || k == 0 || r == rows - 1 || k == cols - 1; };
    for (int r = 1; r < rows - 1; ++r)
        for (int k = 1; k < cols - 1; ++k)
            c.X[particle(r, k)] = bVector4(k * gap, 0.0f, -r * gap, 0.0f);
    for (int r = 1; r < rows - 1; ++r)
        for (int k = 1; k < cols - 1; ++k) {
            const int dr[4] = {0, 1, 0, -1}, dk[4] = {1, 0, -1, 0};
            for (int d = 0; d < 4; ++d) {
                int r2 = r + dr[d], k2 = k + dk[d];
                if (isFrame(r2, k2)) {
                    bVector3 anchor(k2 * gap, 0.0f, -r2 * gap);
                    ASSERT_TRUE(c.AddClothElement(particle(r, k), anchor, gap, 5000.0f, 6.0f));
                } else if (d < 2) {
                    ASSERT_TRUE(c.AddClothElement(particle(r, k), particle(r2, k2), gap, 5000.0f, 6.0f));
                }
            }
        }
}

}  // namespace

TEST(Cloth, TuningValues) {
    EXPECT_EQ(tkSpringConst, 2137.0f);
    EXPECT_EQ(tkDampingCoeff, 2.86f);
    EXPECT_EQ(tkClothGravity, 9.0f);
    EXPECT_EQ(tkSagFactor, 0.99f);
}

TEST(Cloth, ElementsTakeTheirBlocksOnce) {
    tPhysicsCloth c;
    c.Init(3, 5, 3);
    EXPECT_EQ(c.V[2].x, 0.0f);
    EXPECT_EQ(c.vDeltaV[1].z, 0.0f);
    EXPECT_TRUE(c.AddClothElement(1u, 0u, 1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(c.AddClothElement(1u, 2u, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(c.dfdx.nSubMatrixIndex, 5);  // (1,1) (0,1) (0,0) (1,2) (2,2)
    EXPECT_EQ(c.dfdv.nSubMatrixIndex, 5);
    const tClothElement& e = c.pClothElements[0];
    EXPECT_EQ(e.p0, 1);
    EXPECT_EQ(e.p1, 0);
    EXPECT_EQ(e.dfdx01, &c.dfdx.GetSubMatrix(0, 1)->m);  // the upper triangle
    EXPECT_EQ(e.dfdv11, &c.dfdv.GetSubMatrix(0, 0)->m);
    bVector3 anchor(0, 0, 1);
    EXPECT_TRUE(c.AddClothElement(2u, anchor, 0.5f, 1.0f, 1.0f));
    EXPECT_EQ(c.dfdx.nSubMatrixIndex, 5);
    EXPECT_EQ(c.pClothElements[2].dfdx00, &c.dfdx.GetSubMatrix(2, 2)->m);
    EXPECT_TRUE(c.pClothElements[2].bUseFixedPoint);
    EXPECT_EQ(c.pClothElements[2].v4FixedPoint.z, 1.0f);
    // Full, or out of range: refused.
    EXPECT_FALSE(c.AddClothElement(0u, 1u, 1.0f, 1.0f, 1.0f));
    tPhysicsCloth d;
    d.Init(2, 3, 4);
    EXPECT_FALSE(d.AddClothElement(0u, 2u, 1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(d.AddClothElement(5u, anchor, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(d.nNumClothElements, 0);
}

// At rest length x 0.99 with equal velocities only the sag term is left:
// -9 on the first end, +9 on the second.
TEST(Cloth, SpringAtSagLengthPullsOnlyVertically) {
    tPhysicsCloth c;
    c.Init(2, 3, 1);
    c.X[0] = bVector4(0, 0, 0, 0);
    c.X[1] = bVector4(0.99f * 2.0f, 0, 0, 0);
    c.V[0] = bVector4(1, 2, 3, 0);
    c.V[1] = bVector4(1, 2, 3, 0);
    ASSERT_TRUE(c.AddClothElement(0u, 1u, 2.0f, 1.0f, 2.86f));
    c.Integrate(1.0f / 60.0f);
    EXPECT_NEAR(c.F[0].x, 0.0f, 1e-3f);
    EXPECT_EQ(c.F[0].y, 0.0f);
    EXPECT_EQ(c.F[0].z, -9.0f);
    EXPECT_NEAR(c.F[1].x, 0.0f, 1e-3f);
    EXPECT_EQ(c.F[1].z, 9.0f);
}

// One anchored particle of zero rest length: K = 2137 I, so the system is
// diagonal and backward Euler gives dv = f / (1/h + kd + 2137 h).
TEST(Cloth, AnchoredStepMatchesBackwardEuler) {
    const float h = 1.0f / 60.0f, kd = 1.5f;
    tPhysicsCloth c;
    c.Init(1, 1, 1);
    c.X[0] = bVector4(0.01f, -0.02f, 0.005f, 0);
    bVector3 anchor(0, 0, 0);
    ASSERT_TRUE(c.AddClothElement(0u, anchor, 0.0f, 1.0f, kd));
    c.Integrate(h);
    float denom = 1.0f / h + kd + 2137.0f * h;
    float fx = -2137.0f * 0.01f, fy = -2137.0f * -0.02f, fz = -2137.0f * 0.005f - 9.0f;
    EXPECT_EQ(c.nLastIterations, 1);
    EXPECT_NEAR(c.V[0].x, fx / denom, 1e-5f);
    EXPECT_NEAR(c.V[0].y, fy / denom, 1e-5f);
    EXPECT_NEAR(c.V[0].z, fz / denom, 1e-5f);
    EXPECT_NEAR(c.X[0].x, 0.01f + h * fx / denom, 1e-6f);
    EXPECT_NEAR(c.vDeltaX[0].z, h * c.V[0].z, 1e-7f);
}

TEST(Cloth, VelocityChangeIsClampedToTwenty) {
    tPhysicsCloth c;
    c.Init(1, 1, 1);
    c.X[0] = bVector4(3.0f, 0, 0, 0);
    bVector3 anchor(0, 0, 0);
    ASSERT_TRUE(c.AddClothElement(0u, anchor, 0.0f, 1.0f, 0.0f));
    // Unclamped: 2137 x 3 / (60 + 2137 / 60), about 67 m/s.
    c.Integrate(1.0f / 60.0f);
    EXPECT_EQ(c.vDeltaV[0].x, -20.0f);
    EXPECT_EQ(c.V[0].x, -20.0f);
    EXPECT_GT(c.V[0].z, -20.0f);
    EXPECT_LT(c.V[0].z, 0.0f);
}

// The position Jacobian matches the force's own finite differences.
TEST(Cloth, JacobianMatchesTheForce) {
    const float h = 0.01f, eps = 1e-3f;
    auto forceOn0 = [&](float dy, tPhysicsCloth& c) {
        c.Init(2, 3, 1);
        c.X[0] = bVector4(2.0f, dy, 0.3f, 0);
        c.X[1] = bVector4(0.0f, 0.0f, 0.0f, 0);
        c.AddClothElement(0u, 1u, 1.0f, 1.0f, 0.7f);
        c.Integrate(h);
        return c.F[0];
    };
    tPhysicsCloth base, moved;
    bVector4 f0 = forceOn0(0.0f, base);
    bVector4 f1 = forceOn0(eps, moved);
    // After the step dfdx holds h x the Jacobian.
    const tMatrix3x3& J00 = base.dfdx.GetSubMatrix(0, 0)->m;
    const tMatrix3x3& J01 = base.dfdx.GetSubMatrix(0, 1)->m;
    EXPECT_NEAR((f1.x - f0.x) / eps, J00.m21 / h, 5.0f);
    EXPECT_NEAR((f1.y - f0.y) / eps, J00.m22 / h, 5.0f);
    EXPECT_NEAR((f1.z - f0.z) / eps, J00.m23 / h, 5.0f);
    EXPECT_LT(J00.m22, 0.0f);
    EXPECT_FLOAT_EQ(J01.m22, -J00.m22);
    // dfdv became A = (1/h) I - (dfdv + h dfdx): on the diagonal 1/h + kd + ...
    const tMatrix3x3& A00 = base.dfdv.GetSubMatrix(0, 0)->m;
    EXPECT_NEAR(A00.m11, 1.0f / h + 0.7f - J00.m11, 1e-3f);
    const tMatrix3x3& A01 = base.dfdv.GetSubMatrix(0, 1)->m;
    EXPECT_NEAR(A01.m11, -0.7f - J01.m11, 1e-3f);
}

TEST(Cloth, CoincidentEndsStayFinite) {
    tPhysicsCloth c;
    c.Init(2, 3, 1);
    c.X[0] = bVector4(1, 1, 1, 0);
    c.X[1] = bVector4(1, 1, 1, 0);
    c.V[0] = bVector4(1, 0, 0, 0);
    ASSERT_TRUE(c.AddClothElement(0u, 1u, 0.5f, 1.0f, 2.86f));
    for (int i = 0; i < 10; ++i)
        c.Integrate(1.0f / 60.0f);
    EXPECT_TRUE(Finite(c.X));
    EXPECT_TRUE(Finite(c.V));
    tPhysicsCloth d;
    d.Init(1, 1, 1);
    d.X[0] = bVector4(0, 0, 2, 0);
    bVector3 anchor(0, 0, 2);
    ASSERT_TRUE(d.AddClothElement(0u, anchor, 0.5f, 1.0f, 2.86f));
    d.Integrate(1.0f / 60.0f);
    // No spring direction: only gravity's sag term acts.
    EXPECT_EQ(d.F[0].x, 0.0f);
    EXPECT_EQ(d.F[0].z, -9.0f);
    EXPECT_TRUE(Finite(d.X));
}

TEST(Cloth, ZeroOrNegativeStepChangesNothing) {
    tPhysicsCloth c;
    BuildPanel(c, 4, 4, 0.2f);
    bVector4 before = c.X[3];
    c.Integrate(0.0f);
    c.Integrate(-1.0f);
    EXPECT_EQ(std::memcmp(&before, &c.X[3], sizeof(before)), 0);
}

// A panel struck by the puck ripples and settles: it stops moving, stays
// within half a mesh cell of its set-up shape, and does so identically every
// time. (Where it comes to rest depends on the hit: the sag term leaves
// some springs short of their rest length, so the flat panel is not its
// only resting shape.)
TEST(Cloth, StruckPanelSettlesRepeatably) {
    const float gap = 0.25f;
    tPhysicsCloth a, b;
    BuildPanel(a, 6, 9, gap);
    BuildPanel(b, 6, 9, gap);
    const unsigned n = a.X.uDimension;
    ASSERT_EQ(n, 28u);
    tMacroVector start;
    start.Init(n);
    for (unsigned i = 0; i < n; ++i)
        start[i] = a.X[i];
    a.V[9] = b.V[9] = bVector4(0.5f, 6.0f, 1.0f, 0.0f);
    a.V[10] = b.V[10] = bVector4(0.0f, 4.0f, 0.0f, 0.0f);
    float deepest = 0.0f;
    for (int i = 0; i < 300; ++i) {
        a.Integrate(1.0f / 60.0f);
        b.Integrate(1.0f / 60.0f);
        ASSERT_TRUE(Finite(a.X)) << i;
        ASSERT_TRUE(Finite(a.V)) << i;
        deepest = std::fmax(deepest, a.X[9].y);
    }
    EXPECT_GT(deepest, 0.1f);  // the hit did push the netting back
    float fastest = 0.0f, farthest = 0.0f;
    for (unsigned i = 0; i < n; ++i) {
        const bVector4& v = a.V[i];
        fastest = std::fmax(fastest, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
        float dx = a.X[i].x - start[i].x, dy = a.X[i].y - start[i].y, dz = a.X[i].z - start[i].z;
        farthest = std::fmax(farthest, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    EXPECT_LT(fastest, 0.01f);  // the speed below which a net stops rippling
    EXPECT_LT(farthest, 0.5f * gap);
    EXPECT_LE(a.nLastIterations, 6);
    EXPECT_EQ(std::memcmp(a.X.pVecArray, b.X.pVecArray, n * sizeof(bVector4)), 0);
    EXPECT_EQ(std::memcmp(a.V.pVecArray, b.V.pVecArray, n * sizeof(bVector4)), 0);
}

// Left alone, a flat panel stays flat and sags a little under the sag term.
TEST(Cloth, UntouchedPanelHoldsItsShape) {
    tPhysicsCloth c;
    BuildPanel(c, 6, 9, 0.25f);
    tMacroVector start;
    start.Init(c.X.uDimension);
    for (unsigned i = 0; i < c.X.uDimension; ++i)
        start[i] = c.X[i];
    for (int i = 0; i < 120; ++i)
        c.Integrate(1.0f / 60.0f);
    float drop = 0.0f;
    for (unsigned i = 0; i < c.X.uDimension; ++i) {
        EXPECT_EQ(c.X[i].y, 0.0f) << i;  // nothing pushes it out of its plane
        EXPECT_NEAR(c.X[i].x, start[i].x, 0.02f) << i;
        EXPECT_NEAR(c.X[i].z, start[i].z, 0.05f) << i;
        drop += start[i].z - c.X[i].z;
    }
    EXPECT_GT(drop, 0.0f);
}
