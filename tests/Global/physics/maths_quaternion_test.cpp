// Quaternions, rotation matrices, transform composition and the vector-unit
// products.
#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/physics/PhysicsMath.h"
#include "bWare/inc/bMatrix.h"

namespace {

// An absolute tolerance, not a relative one. It suits the numbers compared here, which are of size
// about 1, where neighbouring floats lie about 1.2e-7 apart.
constexpr float kEps = 1e-5f;

// Compares component by component, so q and -q differ here. Use ExpectSameRotation where the sign
// is free. With eps 0 the match must be exact, and a NaN component fails at any eps.
void ExpectQuat(const tQuaternion& q, float a, float b, float c, float d, float eps = kEps) {
    EXPECT_NEAR(q.q0, a, eps);
    EXPECT_NEAR(q.q1, b, eps);
    EXPECT_NEAR(q.q2, c, eps);
    EXPECT_NEAR(q.q3, d, eps);
}

// q and -q are the same rotation.
void ExpectSameRotation(const tQuaternion& q, const tQuaternion& ref, float eps = 1e-5f) {
    float dot = q.q0 * ref.q0 + q.q1 * ref.q1 + q.q2 * ref.q2 + q.q3 * ref.q3;
    // The sign of the dot product tells which of ref and -ref lies nearer to q. For q = -ref with
    // unit length the dot is -1, so s is -1 and q is compared with -ref.
    float s = dot < 0.0f ? -1.0f : 1.0f;
    ExpectQuat(q, s * ref.q0, s * ref.q1, s * ref.q2, s * ref.q3, eps);
}

// Lets the tests write rough components. For (0.3, -0.2, 0.9, 0.4) the squares add up to 1.1, so
// each component is divided by about 1.049.
tQuaternion Unit(float a, float b, float c, float d) {
    tQuaternion q(a, b, c, d);
    Normalize(q);
    return q;
}

// Takes the elements row by row. The pads are set too, so no part of the returned matrix is left
// without a value.
tMatrix3x3 RowsOf(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
    tMatrix3x3 m;
    m.m11 = a; m.m12 = b; m.m13 = c; m.pad1 = 0.0f;
    m.m21 = d; m.m22 = e; m.m23 = f; m.pad2 = 0.0f;
    m.m31 = g; m.m32 = h; m.m33 = i; m.pad3 = 0.0f;
    return m;
}

}  // namespace

TEST(MathsQuaternion, ToMatrixOfIdentityAndQuarterTurnAboutZ) {
    tMatrix3x3 m;
    // The identity involves just zeros and ones, which round to nothing, so the elements are
    // compared exactly.
    QuaternionToMatrix(m, tQuaternion(1, 0, 0, 0));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(m.At(i, j), i == j ? 1.0f : 0.0f) << i << "," << j;

    // A quaternion holds half the angle, so a turn of 90 degrees needs the cosine and sine of 45.
    // Both are 0.7071, which gives m21 = 2 c s = 1 and m12 = -1. These signs fix the convention:
    // the matrix times the column (1, 0, 0) is (0, 1, 0).
    float c = std::cos(3.14159265f / 4.0f), s = std::sin(3.14159265f / 4.0f);
    QuaternionToMatrix(m, tQuaternion(c, 0, 0, s));
    EXPECT_NEAR(m.m11, 0.0f, kEps);
    EXPECT_NEAR(m.m12, -1.0f, kEps);
    EXPECT_NEAR(m.m13, 0.0f, kEps);
    EXPECT_NEAR(m.m21, 1.0f, kEps);
    EXPECT_NEAR(m.m22, 0.0f, kEps);
    EXPECT_NEAR(m.m23, 0.0f, kEps);
    EXPECT_NEAR(m.m33, 1.0f, kEps);
}

TEST(MathsQuaternion, FourByFourFormHasNoTranslation) {
    bMatrix4x4 m;
    // Filled with a wrong value first, so that an element the conversion fails to write shows up
    // below.
    m.m14 = m.m24 = m.m34 = m.m41 = m.m42 = m.m43 = m.m44 = 7.0f;
    tQuaternion q = Unit(0.3f, -0.2f, 0.9f, 0.4f);
    QuaternionToMatrix(m, q);
    tMatrix3x3 r;
    QuaternionToMatrix(r, q);
    // Exact comparison: both overloads must give the same floats for the same q.
    EXPECT_EQ(m.m11, r.m11);
    EXPECT_EQ(m.m23, r.m23);
    EXPECT_EQ(m.m32, r.m32);
    EXPECT_EQ(m.m14, 0.0f);
    EXPECT_EQ(m.m24, 0.0f);
    EXPECT_EQ(m.m34, 0.0f);
    EXPECT_EQ(m.m41, 0.0f);
    EXPECT_EQ(m.m42, 0.0f);
    EXPECT_EQ(m.m43, 0.0f);
    EXPECT_EQ(m.m44, 1.0f);
}

// Half turns have trace -1 and must take the largest-diagonal branches.
TEST(MathsQuaternion, FromMatrixHalfTurnsTakeEachBranch) {
    // For a rotation, q0 squared is (1 + trace) / 4, so a half turn has q0 = 0 and the other
    // components cannot be found by dividing by it. The one diagonal element that is +1 names the
    // axis, and the identity, with trace 3, covers the ordinary case.
    struct Case {
        const char* name;
        tMatrix3x3 m;
        tQuaternion q;
    } cases[] = {
        {"half turn about x", RowsOf(1, 0, 0, 0, -1, 0, 0, 0, -1), tQuaternion(0, 1, 0, 0)},
        {"half turn about y", RowsOf(-1, 0, 0, 0, 1, 0, 0, 0, -1), tQuaternion(0, 0, 1, 0)},
        {"half turn about z", RowsOf(-1, 0, 0, 0, -1, 0, 0, 0, 1), tQuaternion(0, 0, 0, 1)},
        {"identity", RowsOf(1, 0, 0, 0, 1, 0, 0, 0, 1), tQuaternion(1, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tQuaternion q(9, 9, 9, 9);
        MatrixToQuaternion(q, c.m);
        // Signs count here: (0, -1, 0, 0) is the same half turn about x but would fail.
        ExpectQuat(q, c.q.q0, c.q.q1, c.q.q2, c.q.q3);
    }
}

TEST(MathsQuaternion, MatrixRoundTripInBothForms) {
    // The largest component moves from q0 to q2, q1, a tie of q1 and q2, q3 and q2 again. Apart
    // from the first sample the trace, 4 q0 q0 - 1, is negative; for the second it is 4 x 0.09 /
    // 1.1 - 1, about -0.67.
    const tQuaternion samples[] = {
        Unit(1, 0, 0, 0),        Unit(0.3f, -0.2f, 0.9f, 0.4f), Unit(-0.1f, 0.8f, 0.1f, -0.5f),
        Unit(0.05f, 0.7f, -0.7f, 0.1f), Unit(0.0f, 0.1f, 0.2f, 0.97f), Unit(0.01f, 0.0f, 0.99f, 0.1f),
    };
    for (const tQuaternion& q : samples) {
        tMatrix3x3 m3;
        bMatrix4x4 m4;
        QuaternionToMatrix(m3, q);
        QuaternionToMatrix(m4, q);
        tQuaternion a, b;
        MatrixToQuaternion(a, m3);
        MatrixToQuaternion(b, m4);
        // Matrix elements are products of two components, so the sign of q is lost on the way and
        // may come back flipped.
        ExpectSameRotation(a, q);
        ExpectSameRotation(b, q);
    }
}

TEST(MathsQuaternion, HamiltonProduct) {
    struct Case {
        tQuaternion a, b, out;
    } cases[] = {
        {{0, 1, 0, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}},  // i i = -1
        {{0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},   // i j = k
        {{0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, -1}},  // j i = -k
        {{0, 0, 1, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}},   // j k = i
        {{0, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}},   // k i = j
        {{2, 0, 0, 0}, {1, 2, 3, 4}, {2, 4, 6, 8}},   // scalar scales
    };
    for (const auto& c : cases) {
        tQuaternion out;
        // The result comes first, then the left and right factors. The i j and j i rows fail if
        // the factors are swapped, and the last row shows that the product is not normalised.
        Mult(out, c.a, c.b);
        ExpectQuat(out, c.out.q0, c.out.q1, c.out.q2, c.out.q3);
    }
    // In place: out may be an operand.
    tQuaternion a(0, 1, 0, 0);
    // All of a must be read before it is overwritten. Here the new q1 is 0, and if it were stored
    // before q3 = q1 x 1 is worked out, q3 would come out as 0 instead of 1.
    Mult(a, a, tQuaternion(0, 0, 1, 0));
    ExpectQuat(a, 0, 0, 0, 1);
}

// The matrix of a product is the product of the matrices.
TEST(MathsQuaternion, ProductMatchesMatrixComposition) {
    tQuaternion a = Unit(0.3f, -0.2f, 0.9f, 0.4f), b = Unit(-0.1f, 0.8f, 0.1f, -0.5f), ab;
    Mult(ab, a, b);
    tMatrix3x3 ma, mb, mab, prod;
    QuaternionToMatrix(ma, a);
    QuaternionToMatrix(mb, b);
    QuaternionToMatrix(mab, ab);
    // The factors stand in the same order as in the quaternion product. These two rotations do not
    // commute, so a swap on one side alone would fail.
    Mult(prod, ma, mb);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(prod.At(i, j), mab.At(i, j), 1e-5f);
}

TEST(MathsQuaternion, NormalizeLeavesZeroAlone) {
    tQuaternion q(0, 0, 0, 0);
    // Dividing by a length of 0 would give NaN, so the zero quaternion must come back unchanged.
    Normalize(q);
    ExpectQuat(q, 0, 0, 0, 0, 0.0f);
    q = tQuaternion(0, 3, 0, 4);
    Normalize(q);
    ExpectQuat(q, 0, 0.6f, 0, 0.8f);
}

TEST(MathsQuaternion, LerpTakesTheShortWay) {
    tQuaternion q = Unit(0.3f, -0.2f, 0.9f, 0.4f);
    // The hardest input for a blend: the same rotation with the opposite sign. Without the sign
    // change, t = 0.5 would give the zero quaternion, which has no direction to normalise.
    tQuaternion minus(-q.q0, -q.q1, -q.q2, -q.q3);
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        tQuaternion out;
        LerpQuaternions(out, q, minus, t);
        float len = std::sqrt(out.q0 * out.q0 + out.q1 * out.q1 + out.q2 * out.q2 + out.q3 * out.q3);
        EXPECT_NEAR(len, 1.0f, 1e-5f) << t;
        ExpectSameRotation(out, q);
    }
    tQuaternion a(1, 0, 0, 0), b = Unit(0, 0, 0, 1), out;
    LerpQuaternions(out, a, b, 0.5f);
    // The plain average is (0.5, 0, 0, 0.5) with length 0.7071, so this also checks that the blend
    // is brought back to unit length.
    ExpectQuat(out, std::sqrt(0.5f), 0, 0, std::sqrt(0.5f));
    // a . b < 0: a is negated, so the ends are -a and b.
    tQuaternion c(-1, 0, 0, 0), d = Unit(0.6f, 0, 0, 0.8f);
    LerpQuaternions(out, c, d, 0.0f);
    ExpectQuat(out, 1, 0, 0, 0);
    LerpQuaternions(out, c, d, 0.5f);
    // The sum of -c and d is (1.6, 0, 0, 0.8) with length 1.789, which gives about (0.894, 0, 0,
    // 0.447). The factor of one half cancels in the normalisation.
    ExpectQuat(out, 1.6f / std::sqrt(1.6f * 1.6f + 0.64f), 0, 0, 0.8f / std::sqrt(1.6f * 1.6f + 0.64f));
}

TEST(MathsQuaternion, DecomposeUndoesRecompose) {
    tMatrix3x3 r;
    QuaternionToMatrix(r, Unit(0.3f, -0.2f, 0.9f, 0.4f));
    bMatrix4x4 m;
    RecomposeMatrix(m, r, bVector3(2, 3, 4), bVector3(5, -6, 7));
    EXPECT_EQ(m.m14, 0.0f);
    EXPECT_EQ(m.m44, 1.0f);
    // The scale multiplies rows: y scales row 2. Rows of a rotation have length 1, so the row
    // lengths of m are 2, 3 and 4, from which the scale can be recovered.
    EXPECT_FLOAT_EQ(m.m21, 3.0f * r.m21);
    tMatrix3x3 back;
    bVector3 scale, t;
    DecomposeMatrix(back, scale, t, m);
    EXPECT_NEAR(scale.x, 2.0f, 1e-5f);
    EXPECT_NEAR(scale.y, 3.0f, 1e-5f);
    EXPECT_NEAR(scale.z, 4.0f, 1e-5f);
    // The translation must come back exactly, while scale and rotation are allowed rounding.
    EXPECT_EQ(t.x, 5.0f);
    EXPECT_EQ(t.y, -6.0f);
    EXPECT_EQ(t.z, 7.0f);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(back.At(i, j), r.At(i, j), 1e-5f);
        EXPECT_EQ(back.Row(i)[3], 0.0f);
    }
    // In the form without a scale the last vector is the translation, so it lands in row 4 and
    // leaves the rotation elements unchanged.
    RecomposeMatrix(m, r, bVector3(1, 2, 3));
    EXPECT_EQ(m.m11, r.m11);
    EXPECT_EQ(m.m41, 1.0f);
    EXPECT_EQ(m.m43, 3.0f);
}

TEST(MathsQuaternion, SphericalAndCylinderHelpers) {
    struct Case {
        // Angles are 16-bit fractions of a turn: 16384 is 90 degrees and 32768 is 180. phi turns
        // from x towards y, and theta rises from the xy plane towards z, so theta 0 lies in the
        // plane and not on the z axis.
        unsigned short phi, theta;
        float rho, x, y, z;
    } cases[] = {
        {0, 0, 2.0f, 2.0f, 0.0f, 0.0f},
        {16384, 0, 2.0f, 0.0f, 2.0f, 0.0f},
        {0, 16384, 3.0f, 0.0f, 0.0f, 3.0f},
        {32768, 0, 1.0f, -1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        tSphericalVector s{c.phi, c.theta, c.rho};
        bVector3 out;
        SphericalToRectangular(&out, s);
        EXPECT_NEAR(out.x, c.x, 1e-3f);
        EXPECT_NEAR(out.y, c.y, 1e-3f);
        EXPECT_NEAR(out.z, c.z, 1e-3f);
    }
    bVector3 g;
    RadiiOfGyration_SolidCylinderZ(g, 2.0f, 1.0f);
    // The results are squared radii. With length 2 and radius 1, x and y are 1/4 + 4/12 = 0.583
    // and z is 1/2, so the length is passed before the radius.
    EXPECT_FLOAT_EQ(g.x, 0.25f + 4.0f / 12.0f);
    EXPECT_FLOAT_EQ(g.y, g.x);
    EXPECT_FLOAT_EQ(g.z, 0.5f);
}

TEST(MathsProducts, FourByFourIsAThenB) {
    // a translates by (1, 0, 0), b scales by 2: a x b translates then scales.
    bMatrix4x4 a = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    bMatrix4x4 b = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    bMatrix4x4 ab;
    Mult(ab, a, b);
    bVector4 p(1, 1, 1, 1), out;
    Mult(out, p, ab);
    // The point goes to (2, 1, 1) and then to (4, 2, 2). Scaling first would give x = 3.
    EXPECT_EQ(out.x, 4.0f);
    EXPECT_EQ(out.y, 2.0f);
    EXPECT_EQ(out.z, 2.0f);
    EXPECT_EQ(out.w, 1.0f);
    // The base library's product runs the other way round.
    bMatrix4 ba;
    // The operands are swapped to get the same product. The casts rely on both matrix types
    // holding sixteen floats in the same order.
    bMulMatrix(&ba, reinterpret_cast<const bMatrix4*>(&b), reinterpret_cast<const bMatrix4*>(&a));
    const float* x = &ab.m11;
    const float* y = &ba.v0.x;
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(x[k], y[k]) << k;
    // In place.
    Mult(a, a, b);
    EXPECT_EQ(a.m41, 2.0f);
}

TEST(MathsProducts, RowAndColumnVectorsAndTranspose) {
    tMatrix3x3 m = RowsOf(1, 2, 3, 4, 5, 6, 7, 8, 10);
    // The w of 9 must pass through a 3 x 3 product unchanged.
    bVector4 v(1, -1, 2, 9), row, col, viaTranspose;
    Mult(row, v, m);
    EXPECT_EQ(row.x, 1 - 4 + 14.0f);
    EXPECT_EQ(row.y, 2 - 5 + 16.0f);
    EXPECT_EQ(row.z, 3 - 6 + 20.0f);
    EXPECT_EQ(row.w, 9.0f);
    Mult(col, m, v);
    EXPECT_EQ(col.x, 1 - 2 + 6.0f);
    EXPECT_EQ(col.y, 4 - 5 + 12.0f);
    EXPECT_EQ(col.z, 7 - 8 + 20.0f);
    EXPECT_EQ(col.w, 9.0f);
    tMatrix3x3 t = m;
    // Source and destination are the same, so elements must be exchanged in pairs. Copying m21
    // over m12 first would lose the 2 that belongs in m21.
    Transpose(t, t);
    // A row times the transpose equals the matrix times the column, so this must reproduce col.
    Mult(viaTranspose, v, t);
    EXPECT_EQ(viaTranspose.x, col.x);
    EXPECT_EQ(viaTranspose.y, col.y);
    EXPECT_EQ(viaTranspose.z, col.z);
    EXPECT_EQ(t.m12, 4.0f);
    EXPECT_EQ(t.m31, 3.0f);

    bMatrix4x4 m4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    bVector4 out;
    Mult(out, bVector4(1, 2, 3, 0), m4);
    EXPECT_EQ(out.x, 1.0f);  // a direction ignores the translation
    Mult(out, bVector4(1, 2, 3, 1), m4);
    EXPECT_EQ(out.x, 6.0f);
    EXPECT_EQ(out.z, 10.0f);

    tMatrix3x3 a = RowsOf(1, 2, 0, 0, 1, 0, 0, 0, 1), b = RowsOf(1, 0, 0, 3, 1, 0, 0, 0, 2), ab;
    Mult(ab, a, b);
    // Row 1 of a times column 1 of b is 1 x 1 + 2 x 3 = 7. The product b x a would have 1 here.
    EXPECT_EQ(ab.m11, 7.0f);
    EXPECT_EQ(ab.m12, 2.0f);
    EXPECT_EQ(ab.m21, 3.0f);
    EXPECT_EQ(ab.m33, 2.0f);
}
