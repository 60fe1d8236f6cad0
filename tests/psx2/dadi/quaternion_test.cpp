/*
 * Checks quaternion multiplication, inversion and spherical interpolation against independent
 * double-precision versions and hand-worked values. The interpolation has two branches, chosen by
 * the dot product of its inputs: a linear blend from 0.92 up and polynomial sine weights below it.
 * It may also negate the second input in the caller's storage to take the shorter arc. For that
 * reason the tests pass fresh copies wherever an input is needed again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "psx2/dadi/inc/DadiQuaternion.h"

namespace {

arQUATERNION Q(float r, float i, float j, float k) { return arQUATERNION{r, i, j, k}; }

// Allows a few units in the last place per component. The sign counts: q and -q are the same
// rotation but do not compare equal here.
void ExpectQuaternionEq(const arQUATERNION& actual, const arQUATERNION& expected) {
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.i, expected.i);
    EXPECT_FLOAT_EQ(actual.j, expected.j);
    EXPECT_FLOAT_EQ(actual.k, expected.k);
}

// The Hamilton product in double precision, written out by components.
arQUATERNION ReferenceProduct(const arQUATERNION& a, const arQUATERNION& b) {
    // The product of two floats is exact in double, so nearly all the rounding happens in the
    // final conversion back to float.
    double r = double(a.r) * b.r - double(a.i) * b.i - double(a.j) * b.j - double(a.k) * b.k;
    double i = double(a.r) * b.i + double(a.i) * b.r + double(a.j) * b.k - double(a.k) * b.j;
    double j = double(a.r) * b.j - double(a.i) * b.k + double(a.j) * b.r + double(a.k) * b.i;
    double k = double(a.r) * b.k + double(a.i) * b.j - double(a.j) * b.i + double(a.k) * b.r;
    return Q(float(r), float(i), float(j), float(k));
}

// A unit rotation of `angle` radians about a unit axis.
arQUATERNION Rotation(double angle, double x, double y, double z) {
    // Uses the half angle, as unit quaternions do: a quarter turn about z is (0.7071, 0, 0,
    // 0.7071). The axis has to be of unit length, or the result is not.
    double s = std::sin(angle / 2.0);
    return Q(float(std::cos(angle / 2.0)), float(x * s), float(y * s), float(z * s));
}

// The exact spherical interpolation, for comparison with the polynomial one.
arQUATERNION ExactSlerp(const arQUATERNION& a, const arQUATERNION& b, double t) {
    // Neither flips signs nor handles equal inputs: at theta = 0 the weights divide by zero.
    // Callers must pass distinct unit quaternions with a positive dot product to get the shorter
    // arc.
    double c = double(a.r) * b.r + double(a.i) * b.i + double(a.j) * b.j + double(a.k) * b.k;
    double theta = std::acos(c);
    double s0 = std::sin((1.0 - t) * theta) / std::sin(theta);
    double s1 = std::sin(t * theta) / std::sin(theta);
    return Q(float(s0 * a.r + s1 * b.r), float(s0 * a.i + s1 * b.i), float(s0 * a.j + s1 * b.j),
             float(s0 * a.k + s1 * b.k));
}

struct ProductCase {
    const char* name;
    arQUATERNION a, b, expected;
};

TEST(QuaternionMult, UnitsMultiplyAsHamiltonSaid) {
    // The products i * j = k and j * i = -k fix the operand order as a times b. Swapping the
    // arguments would still pass the identity and square cases.
    const ProductCase cases[] = {
        {"1 * q", Q(1, 0, 0, 0), Q(0.5f, -0.25f, 0.75f, 2), Q(0.5f, -0.25f, 0.75f, 2)},
        {"q * 1", Q(0.5f, -0.25f, 0.75f, 2), Q(1, 0, 0, 0), Q(0.5f, -0.25f, 0.75f, 2)},
        {"i * j", Q(0, 1, 0, 0), Q(0, 0, 1, 0), Q(0, 0, 0, 1)},
        {"j * i", Q(0, 0, 1, 0), Q(0, 1, 0, 0), Q(0, 0, 0, -1)},
        {"j * k", Q(0, 0, 1, 0), Q(0, 0, 0, 1), Q(0, 1, 0, 0)},
        {"k * i", Q(0, 0, 0, 1), Q(0, 1, 0, 0), Q(0, 0, 1, 0)},
        {"i * i", Q(0, 1, 0, 0), Q(0, 1, 0, 0), Q(-1, 0, 0, 0)},
        {"k * k", Q(0, 0, 0, 1), Q(0, 0, 0, 1), Q(-1, 0, 0, 0)},
    };
    for (const ProductCase& c : cases) {
        SCOPED_TRACE(c.name);
        arQUATERNION a = c.a, b = c.b, out;
        QuaternionMult(&out, &a, &b);
        ExpectQuaternionEq(out, c.expected);
    }
}

TEST(QuaternionMult, GeneralProductsMatchTheComponentForm) {
    const arQUATERNION samples[] = {Q(0.9f, 0.1f, -0.3f, 0.2f), Q(-0.4f, 0.7f, 0.5f, -0.1f),
                                    Q(2.0f, -1.5f, 0.25f, 3.0f), Q(0.0f, 0.6f, 0.0f, -0.8f)};
    // Runs 16 ordered pairs, including each sample with itself. The samples are not all of unit
    // length, so a version that normalised its result would fail.
    for (const arQUATERNION& sa : samples) {
        for (const arQUATERNION& sb : samples) {
            arQUATERNION a = sa, b = sb, out;
            QuaternionMult(&out, &a, &b);
            arQUATERNION expected = ReferenceProduct(sa, sb);
            EXPECT_NEAR(out.r, expected.r, 1e-5f);
            EXPECT_NEAR(out.i, expected.i, 1e-5f);
            EXPECT_NEAR(out.j, expected.j, 1e-5f);
            EXPECT_NEAR(out.k, expected.k, 1e-5f);
        }
    }
}

TEST(QuaternionMult, OutputMayBeEitherInput) {
    const arQUATERNION a0 = Q(0.9f, 0.1f, -0.3f, 0.2f);
    const arQUATERNION b0 = Q(-0.4f, 0.7f, 0.5f, -0.1f);
    arQUATERNION a = a0, b = b0, expected;
    QuaternionMult(&expected, &a, &b);

    // Each output component depends on all eight inputs, so the function has to finish reading
    // before it stores. Writing r early would spoil i, j and k.
    QuaternionMult(&a, &a, &b);
    ExpectQuaternionEq(a, expected);

    // The call above overwrote a, so it is restored before b takes its turn as the output.
    a = a0;
    QuaternionMult(&b, &a, &b);
    ExpectQuaternionEq(b, expected);
}

TEST(QuaternionMult, ComposesRotations) {
    // Two quarter turns about z make a half turn about z.
    arQUATERNION quarter = Rotation(M_PI / 2.0, 0, 0, 1);
    arQUATERNION half;
    // Both inputs are the same object. With 0.7071 in r and k, r is 0.5 - 0.5 = 0 and k is 0.5 +
    // 0.5 = 1.
    QuaternionMult(&half, &quarter, &quarter);
    EXPECT_NEAR(half.r, 0.0f, 1e-6f);
    EXPECT_NEAR(half.i, 0.0f, 1e-6f);
    EXPECT_NEAR(half.j, 0.0f, 1e-6f);
    EXPECT_NEAR(half.k, 1.0f, 1e-6f);
}

TEST(QuaternionInverse, IsTheConjugateAndUndoesARotation) {
    // The axis (0.6, 0, 0.8) has length 1, which matters because the conjugate is the inverse only
    // for a unit quaternion.
    arQUATERNION q = Rotation(0.7, 0.6, 0.0, 0.8);
    arQUATERNION inverse;
    QuaternionInverse(&inverse, &q);
    ExpectQuaternionEq(inverse, Q(q.r, -q.i, -q.j, -q.k));

    arQUATERNION product;
    QuaternionMult(&product, &q, &inverse);
    EXPECT_NEAR(product.r, 1.0f, 1e-6f);
    EXPECT_NEAR(product.i, 0.0f, 1e-6f);
    EXPECT_NEAR(product.j, 0.0f, 1e-6f);
    EXPECT_NEAR(product.k, 0.0f, 1e-6f);

    QuaternionInverse(&q, &q);
    ExpectQuaternionEq(q, inverse);
}

TEST(QuaternionSlerp, OppositeSignsAreTheSameRotation) {
    const arQUATERNION q = Rotation(1.2, 0.0, 0.6, 0.8);
    for (float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        SCOPED_TRACE(t);
        arQUATERNION a = q;
        // Rebuilt on each pass, since the call negates it. After that the dot product is about 1,
        // the linear branch runs, and (1 - t) q + t q gives q for any t.
        arQUATERNION b = Q(-q.r, -q.i, -q.j, -q.k);
        arQUATERNION out;
        QuaternionSphericalLinearInterpolate(&out, &a, &b, t);
        // The caller's b is turned into the other hemisphere's sign.
        ExpectQuaternionEq(b, q);
        ExpectQuaternionEq(out, q);
    }
}

TEST(QuaternionSlerp, StartsAtAInBothBranches) {
    const arQUATERNION start = Q(1, 0, 0, 0);
    // The dot products are cos 0.1 = 0.995 and cos 1 = 0.540, on either side of the 0.92
    // threshold. At t = 0 both branches must weight a by 1 and b by 0.
    const struct {
        const char* name;
        arQUATERNION b;
    } ends[] = {
        {"short arc (linear)", Rotation(0.2, 0, 0, 1)},
        {"long arc (polynomial)", Rotation(2.0, 0, 0, 1)},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        arQUATERNION a = start, b = end.b, out;
        QuaternionSphericalLinearInterpolate(&out, &a, &b, 0.0f);
        ExpectQuaternionEq(out, start);
    }
}

TEST(QuaternionSlerp, LinearWeightsFromTheThresholdUp) {
    // a . b is exactly 0.92f: the linear blend (1 - t) a + t b.
    arQUATERNION a = Q(1, 0, 0, 0);
    // 0.39191836 is the square root of 1 - 0.92 * 0.92, which makes b a unit quaternion. The
    // threshold itself belongs to the linear branch, giving r = 0.75 + 0.23 = 0.98, and the exact
    // comparisons would fail with sine weights.
    arQUATERNION b = Q(0.92f, 0.39191836f, 0, 0);
    arQUATERNION out;
    QuaternionSphericalLinearInterpolate(&out, &a, &b, 0.25f);
    EXPECT_EQ(out.r, 0.75f * 1.0f + 0.25f * 0.92f);
    EXPECT_EQ(out.i, 0.25f * 0.39191836f);
    EXPECT_EQ(out.j, 0.0f);
    EXPECT_EQ(out.k, 0.0f);

    // Just below the threshold the sine weights apply: the blend bulges
    // outward, towards unit length, where the linear one sags.
    float below = std::nextafter(0.92f, 0.0f);
    b = Q(below, std::sqrt(1.0f - below * below), 0, 0);
    QuaternionSphericalLinearInterpolate(&out, &a, &b, 0.5f);
    float linearR = 0.5f * 1.0f + 0.5f * below;
    // The linear r is about 0.96 and the exact one about 0.9798. This bound of 0.98 is slightly
    // above the exact value, so together with the check below it holds r between 0.98 and about
    // 0.986.
    EXPECT_GT(out.r, linearR + 0.02f);
    // The arc-sine series is at its least accurate here, a few thousandths
    // off the exact interpolation.
    arQUATERNION exact = ExactSlerp(a, b, 0.5);
    EXPECT_NEAR(out.r, exact.r, 6e-3f);
    EXPECT_NEAR(out.i, exact.i, 6e-3f);
}

TEST(QuaternionSlerp, FollowsTheArc) {
    // Between two rotations far apart the polynomial angle and sines stay
    // close to the exact interpolation all the way along.
    const arQUATERNION from = Rotation(0.3, 1, 0, 0);
    const arQUATERNION to = Rotation(2.1, 0, 0.6, 0.8);
    for (float t : {0.0f, 0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.0f}) {
        SCOPED_TRACE(t);
        arQUATERNION a = from, b = to, out;
        QuaternionSphericalLinearInterpolate(&out, &a, &b, t);
        // Uses from and to, not a and b, because the call is allowed to change its arguments.
        // Their dot product is about 0.49, which puts every t in the polynomial branch.
        arQUATERNION exact = ExactSlerp(from, to, t);
        EXPECT_NEAR(out.r, exact.r, 2e-4f);
        EXPECT_NEAR(out.i, exact.i, 2e-4f);
        EXPECT_NEAR(out.j, exact.j, 2e-4f);
        EXPECT_NEAR(out.k, exact.k, 2e-4f);
    }
}

TEST(QuaternionSlerp, TakesTheShorterArc) {
    // b in the other hemisphere: the result lies between a and -b.
    arQUATERNION a = Rotation(0.0, 0, 0, 1);
    arQUATERNION farSide = Rotation(0.4, 0, 0, 1);
    arQUATERNION b = Q(-farSide.r, -farSide.i, -farSide.j, -farSide.k);
    arQUATERNION out;
    QuaternionSphericalLinearInterpolate(&out, &a, &b, 0.5f);
    EXPECT_GT(out.r, 0.9f);
    EXPECT_GT(out.k, 0.0f);
    // Once b is negated the dot product is cos 0.2 = 0.98, so the blend is linear and k is exactly
    // half of farSide.k, about 0.099. Without the negation r would fall to about 0.01 and k would
    // be negative.
    EXPECT_NEAR(out.k, 0.5f * farSide.k, 1e-6f);
}

TEST(QuaternionSlerp, OutputMayBeAnInput) {
    arQUATERNION a = Rotation(0.3, 1, 0, 0);
    arQUATERNION b = Rotation(1.9, 0, 1, 0);
    arQUATERNION expected;
    {
        // Works on copies so that a and b reach the aliased call below unchanged. Their dot
        // product is about 0.58, so this covers the polynomial branch with the output stored over
        // the first input.
        arQUATERNION a2 = a, b2 = b;
        QuaternionSphericalLinearInterpolate(&expected, &a2, &b2, 0.4f);
    }
    QuaternionSphericalLinearInterpolate(&a, &a, &b, 0.4f);
    ExpectQuaternionEq(a, expected);
}

}  // namespace
