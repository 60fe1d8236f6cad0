/*
 * Checks 16-bit angles, square roots, random numbers, vectors and matrices against fixed values,
 * the standard library's double functions or sums worked out in the tests. A whole turn is 65536
 * units, so an unsigned short wraps by itself, and AngleDelta measures errors across that wrap.
 * Exact comparisons mark results that must not drift, while tolerances mark those where rounding
 * is accepted. No state is shared between the tests: the random ones hand in their own seeds.
 * Several calls use one object as both operand and result, because working in place has to keep
 * giving the same answer.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "bWare/inc/bMath.h"
#include "bWare/inc/bMatrix.h"
#include "bWare/inc/bVector.h"

namespace {

// Turns radians into angle units: pi/2 becomes 16384.
constexpr double kUnitsPerRadian = 65536.0 / (2.0 * 3.14159265358979323846);

using Angle = unsigned short;

// The signed difference between two angles, the short way round.
int AngleDelta(Angle a, Angle b) {
    // The subtraction wraps to 16 bits and is then read as signed, so 1 and 65535 are 2 apart and
    // not 65534.
    return static_cast<short>(static_cast<Angle>(a - b));
}

TEST(bSin, QuarterTurns) {
    EXPECT_EQ(bSin(Angle(0)), 0.0f);
    // The series slightly exceeds 1 at a quarter turn.
    EXPECT_EQ(bSin(Angle(16384)), 1.0000035f);
    EXPECT_EQ(bSin(Angle(49152)), -1.0000035f);
    EXPECT_EQ(bSin(Angle(8192)), 0.70710677f);
    float half = bSin(Angle(32768));
    EXPECT_EQ(half, 0.0f);
    // Comparing with 0.0f accepts both zeros, so the sign needs its own check: the half turn gives
    // -0.
    EXPECT_TRUE(std::signbit(half));
}

TEST(bSin, FollowsTheSineEverywhere) {
    for (int a = 0; a < 65536; a += 3) {
        double expected = std::sin(a / kUnitsPerRadian);
        ASSERT_NEAR(bSin(Angle(a)), expected, 5e-6) << "angle " << a;
    }
}

TEST(bSin, CosineIsAQuarterTurnOn) {
    const int angles[] = {0, 1, 8192, 16384, 30000, 49152, 65535};
    for (int a : angles) {
        // The sum wraps in the cast: 49152 + 16384 = 65536 becomes angle 0, the case repeated
        // after the loop.
        EXPECT_EQ(bCos(Angle(a)), bSin(Angle(a + 16384))) << "angle " << a;
    }
    EXPECT_EQ(bCos(Angle(49152)), bSin(Angle(0)));
}

TEST(bSin, SinCosAgreesWithTheFunctions) {
    for (int a = 0; a < 65536; a += 97) {
        float s, c;
        bSinCos(&s, &c, Angle(a));
        EXPECT_EQ(s, bSin(Angle(a))) << "angle " << a;
        // The sine must equal bSin exactly, but the cosine may differ from bCos in the last
        // digits, so it gets a tolerance.
        EXPECT_NEAR(c, bCos(Angle(a)), 5e-6) << "angle " << a;
        EXPECT_NEAR(c, std::cos(a / kUnitsPerRadian), 5e-6) << "angle " << a;
    }
    float s, c;
    bSinCos(&s, &c, 0);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(c, 1.0f);
}

TEST(bSin, RadiansTruncateTowardZero) {
    // pi/2 is 16383.99... units: truncated, not rounded.
    EXPECT_EQ(bSin(1.5707963f), bSin(Angle(16383)));
    // Truncation goes toward zero on this side too: -16383.99 becomes -16383, which wraps to
    // 49153.
    EXPECT_EQ(bSin(-1.5707963f), bSin(Angle(65536 - 16383)));
    EXPECT_EQ(bSin(0.0f), 0.0f);
    // Whole turns wrap; values too large for a fraction of a turn are angle 0.
    // 6.7831855 rad is 70751.2 units: angle 70751 - 65536.
    EXPECT_EQ(bSin(6.7831855f), bSin(Angle(70751 - 65536)));
    EXPECT_EQ(bSin(1e20f), 0.0f);
    EXPECT_EQ(bSin(std::nanf("")), 0.0f);
}

// Rebuilds the table from its rule. Steps get finer toward 1, where the arcsine steepens: groups 0
// to 10 have 16 segments each and group 11 has 32, so 176 + 32 = 208 segments, plus one closing
// entry.
TEST(bASin, TableFollowsItsRule) {
    ASSERT_EQ(bASIN_TABLE_SIZE, 209);
    int index = 0;
    for (int k = 0; k < 12; ++k) {
        // Each group starts where the one before ends. Group 1 starts at 32768 with segments 1024
        // wide, and 32768 + 16 * 1024 = 49152 is the start of group 2. Group 11 starts at 65504
        // and takes 32 steps of 1 to reach 65536.
        int start = 65536 - (65536 >> k);
        int width = k == 11 ? 1 : 2048 >> k;
        int segments = k == 11 ? 32 : 16;
        for (int j = 0; j < segments; ++j, ++index) {
            int s = start + j * width;
            int e = s + width;
            double as = std::asin(s / 65536.0) * kUnitsPerRadian;
            double ae = std::asin(e / 65536.0) * kUnitsPerRadian;
            // The slope is in angle units per 1/65536 of input, rounded to four decimals.
            double slope = std::round((ae - as) / (e - s) * 10000.0) / 10000.0;
            EXPECT_EQ(bASinTable[index].angle, static_cast<int>(std::floor(as))) << "entry " << index;
            EXPECT_EQ(bASinTable[index].zero, 0) << "entry " << index;
            EXPECT_NEAR(bASinTable[index].slope, slope, 1e-6 * (1.0 + slope)) << "entry " << index;
        }
    }
    EXPECT_EQ(index, 208);
    // Near 0 the arcsine equals its argument, so the slope is 1 / (2 pi), about 0.1592.
    EXPECT_EQ(bASinTable[0].slope, 0.1592f);
    EXPECT_EQ(bASinTable[176].slope, 5.1340f);
    EXPECT_EQ(bASinTable[207].slope, 57.6203f);
    EXPECT_EQ(bASinTable[208].angle, 16383);
    EXPECT_EQ(bASinTable[208].slope, -0.0003f);
}

// Inputs beyond 1 or -1 are held at a quarter turn either way. For 0.5 the exact angle is 5461.33,
// and the negative input gives the same 5461 counted back from 65536.
TEST(bASin, Values) {
    EXPECT_EQ(bASin(0.0f), 0);
    EXPECT_EQ(bASin(1.0f), 16384);
    EXPECT_EQ(bASin(2.0f), 16384);
    EXPECT_EQ(bASin(-1.0f), 49152);
    EXPECT_EQ(bASin(-7.0f), 49152);
    EXPECT_EQ(bASin(0.5f), 5461);
    EXPECT_EQ(bASin(-0.5f), 65536 - 5461);
    EXPECT_EQ(bASin(std::nanf("")), 0) << "a NaN has no angle";
    // The last segment, just below 1.
    EXPECT_LE(std::abs(bASin(0.99999994f) - 16380), 4);
    for (int i = -65535; i <= 65535; i += 5) {
        float x = i / 65536.0f;
        double expected = std::asin(static_cast<double>(x)) * kUnitsPerRadian;
        // A negative angle goes through int first, so that the cast to Angle wraps it: -5461
        // becomes 60075.
        Angle want = static_cast<Angle>(static_cast<int>(std::lround(expected)));
        ASSERT_LE(std::abs(AngleDelta(bASin(x), want)), 2) << "x = " << x;
    }
}

// The origin has no direction, yet it must give 16384, the same as the positive y axis.
TEST(bATan, AxesAndOrigin) {
    struct {
        float x, y;
        int angle;
    } const cases[] = {
        {1, 0, 0}, {0, 1, 16384}, {-1, 0, 32768}, {0, -1, 49152}, {0, 0, 16384},
        {5, 0, 0}, {0, 0.001f, 16384}, {-0.0f, -3, 49152},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bATan(c.x, c.y), c.angle) << "(" << c.x << ", " << c.y << ")";
    }
}

TEST(bATan, AllQuadrants) {
    for (int a = 0; a < 65536; a += 11) {
        double r = a / kUnitsPerRadian;
        // The radius of 3 keeps the inputs away from unit length, since the angle may depend only
        // on their ratio and signs.
        Angle got = bATan(static_cast<float>(3.0 * std::cos(r)), static_cast<float>(3.0 * std::sin(r)));
        ASSERT_LE(std::abs(AngleDelta(got, Angle(a))), 2) << "angle " << a;
    }
}

TEST(bATan, ToPolar) {
    bVector2 v(-3.0f, 4.0f);
    bPolar p;
    EXPECT_EQ(bToPolar(&p, &v), &p);
    EXPECT_FLOAT_EQ(p.r, 5.0f);
    EXPECT_EQ(p.a, bATan(-3.0f, 4.0f));
    EXPECT_LE(std::abs(AngleDelta(p.a, Angle(std::lround(std::atan2(4.0, -3.0) * kUnitsPerRadian)))), 2);
}

// 0xFFFE0001 is 65535 squared, so one less must already fall to 65534. The loop starts at 1
// because n * n - 1 would wrap at 0, and its largest value, 65535 * 65536, still fits in 32 bits.
TEST(bSqrt32, RoundsDown) {
    EXPECT_EQ(bSqrt32(0u), 0u);
    EXPECT_EQ(bSqrt32(1u), 1u);
    EXPECT_EQ(bSqrt32(15u), 3u);
    EXPECT_EQ(bSqrt32(16u), 4u);
    EXPECT_EQ(bSqrt32(0xFFFFFFFFu), 65535u);
    EXPECT_EQ(bSqrt32(0xFFFE0001u), 65535u);
    EXPECT_EQ(bSqrt32(0xFFFE0000u), 65534u);
    for (unsigned int n = 1; n < 65536; n += 7) {
        ASSERT_EQ(bSqrt32(n * n), n);
        ASSERT_EQ(bSqrt32(n * n - 1), n - 1);
        // n * n + n is still below the square of n + 1, so the root must stay at n.
        ASSERT_EQ(bSqrt32(n * n + n), n);
    }
}

TEST(bRandom, SequenceFromSeed) {
    unsigned int seed = 10;
    // The number comes from the seed as it was before the step: 10 % 6 = 4.
    EXPECT_EQ(bRandom(6, &seed), 4);
    // 10 ^ 0x1D872B41 = 0x1D872B4B; t = that ^ (that >> 5) = 0x1D6B1211;
    // seed = 0x1D872B4B ^ 0x1D6B1211 ^ (t << 27) = 0x88EC395A.
    EXPECT_EQ(seed, 0x88EC395Au);
    EXPECT_EQ(bRandom(6, &seed), static_cast<int>(0x88EC395Au % 6u));

    unsigned int a = 12345, b = 12345;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(bRandom(1000, &a), bRandom(1000, &b));
    }

    unsigned int one = 777;
    for (int i = 0; i < 100; ++i) {
        unsigned int before = one;
        ASSERT_EQ(bRandom(1, &one), 0);
        // A range of 1 leaves a single possible result, but the seed must move on all the same, so
        // that later numbers don't depend on the range.
        ASSERT_NE(one, before);
    }
}

TEST(bRandom, SeparateSeedsDoNotInterfere) {
    unsigned int a = 99, b = 99, other = 5;
    int first = bRandom(50, &a);
    bRandom(50, &other);
    bRandom(50, &other);
    EXPECT_EQ(bRandom(50, &b), first);
    EXPECT_EQ(a, b);
}

// Setting a seed stores the state after one step, not the number given, so the next draw matches
// the second draw from a plain seed of 10.
TEST(bRandom, SetSeedTakesOneStep) {
    unsigned int seed = 0;
    bSetRandomSeed(10, &seed);
    EXPECT_EQ(seed, 0x88EC395Au);
}

// Zero must not reach the remainder as a divisor, and the seed steps just as for any other range.
TEST(bRandom, EmptyRangeGivesZeroAndStillAdvances) {
    unsigned int seed = 10;
    EXPECT_EQ(bRandom(0, &seed), 0);
    EXPECT_EQ(seed, 0x88EC395Au);
}

TEST(bRandom, FloatsInRange) {
    unsigned int seed = 10;
    // The float version also draws from the seed before the step: 10 divided by 2 to the 31st,
    // times the range.
    EXPECT_FLOAT_EQ(bRandom(1.0f, &seed), 10.0f / 2147483648.0f);
    EXPECT_EQ(seed, 0x88EC395Au);
    for (int i = 0; i < 1000; ++i) {
        float r = bRandom(3.5f, &seed);
        ASSERT_GE(r, 0.0f);
        // The upper limit itself is accepted.
        ASSERT_LE(r, 3.5f);
    }
}

TEST(bVector, CopiesLeaveThePadAlone) {
    bVector3 a(1.0f, 2.0f, 3.0f);
    // The two pads get different values, so a copy that took the pad along would show 9 in b.
    a.pad = 9.0f;
    bVector3 b(0.0f, 0.0f, 0.0f);
    b.pad = 7.0f;
    b = a;
    EXPECT_EQ(b.x, 1.0f);
    EXPECT_EQ(b.y, 2.0f);
    EXPECT_EQ(b.z, 3.0f);
    EXPECT_EQ(b.pad, 7.0f);

    bVector3 sum = a + bVector3(1.0f, 1.0f, 1.0f);
    bVector3 diff = a - bVector3(1.0f, 1.0f, 1.0f);
    bVector3 expectedSum(2.0f, 3.0f, 4.0f);
    bVector3 expectedDiff(0.0f, 1.0f, 2.0f);
    EXPECT_TRUE(bEqual(&sum, &expectedSum, 0.0f));
    EXPECT_TRUE(bEqual(&diff, &expectedDiff, 0.0f));
}

TEST(bVector, Globals) {
    EXPECT_EQ(bVector3FLT_MAX.x, FLT_MAX);
    EXPECT_EQ(bVector3FLT_MAX.y, FLT_MAX);
    EXPECT_EQ(bVector3FLT_MAX.z, FLT_MAX);
    EXPECT_EQ(bUnitVector4.x, 0.0f);
    EXPECT_EQ(bUnitVector4.y, 0.0f);
    EXPECT_EQ(bUnitVector4.z, 0.0f);
    EXPECT_EQ(bUnitVector4.w, 1.0f);
    EXPECT_EQ(alignof(bVector4), 16u);
}

// A zero vector has no direction and becomes the unit x axis, which avoids a division by zero.
TEST(bVector, Normalize) {
    bVector3 zero(0.0f, 0.0f, 0.0f);
    bVector3 n;
    EXPECT_EQ(bNormalize(&n, &zero), &n);
    EXPECT_EQ(n.x, 1.0f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_EQ(n.z, 0.0f);

    bVector2 zero2(0.0f, 0.0f);
    bVector2 n2;
    bNormalize(&n2, &zero2);
    EXPECT_EQ(n2.x, 1.0f);
    EXPECT_EQ(n2.y, 0.0f);

    bVector3 v(0.0f, -3.0f, 4.0f);
    bNormalize(&v, &v);
    EXPECT_FLOAT_EQ(v.x, 0.0f);
    EXPECT_FLOAT_EQ(v.y, -0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);

    bVector2 w(6.0f, 8.0f);
    bNormalize(&n2, &w);
    EXPECT_FLOAT_EQ(n2.x, 0.6f);
    EXPECT_FLOAT_EQ(n2.y, 0.8f);
}

TEST(bVector, DistanceCrossScaleAddEqual) {
    bVector3 a(1.0f, 2.0f, 3.0f);
    bVector3 b(4.0f, 6.0f, 15.0f);
    // The differences are 3, 4 and 12, and 9 + 16 + 144 = 169 is 13 squared.
    EXPECT_FLOAT_EQ(bDistBetween(&a, &b), 13.0f);

    bVector3 x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f), z;
    EXPECT_EQ(bCross(&z, &x, &y), &z);
    bVector3 unitZ(0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(bEqual(&z, &unitZ, 0.0f));
    // The result may overwrite an operand.
    bCross(&x, &x, &y);
    EXPECT_TRUE(bEqual(&x, &unitZ, 0.0f));

    bVector2 p(1.0f, 2.0f), d(0.5f, -1.0f), r;
    EXPECT_EQ(bScaleAdd(&r, &p, &d, 4.0f), &r);
    // Adds the scaled second vector to the first: 1 + 0.5 * 4 = 3 and 2 - 1 * 4 = -2.
    EXPECT_EQ(r.x, 3.0f);
    EXPECT_EQ(r.y, -2.0f);

    bVector3 near(1.0f, 2.1f, 3.0f);
    EXPECT_TRUE(bEqual(&a, &near, 0.125f));
    EXPECT_FALSE(bEqual(&a, &near, 0.0625f));
    bVector3 farZ(1.0f, 2.0f, 3.5f);
    // The difference is exactly 0.5, so the tolerance is inclusive.
    EXPECT_TRUE(bEqual(&a, &farZ, 0.5f));
    EXPECT_FALSE(bEqual(&a, &farZ, 0.25f));
}

// The offset sits in the fourth row, since points are multiplied as row vectors.
bMatrix4 Translation(float x, float y, float z) {
    bMatrix4 m;
    bIdentity(&m);
    m.v3 = bVector4(x, y, z, 1.0f);
    return m;
}

bMatrix4 Scale(float s) {
    bMatrix4 m;
    bIdentity(&m);
    m.v0.x = s;
    m.v1.y = s;
    m.v2.z = s;
    return m;
}

TEST(bMatrix, MultiplyAppliesBThenA) {
    bMatrix4 translate = Translation(1.0f, 0.0f, 0.0f);
    bMatrix4 scale = Scale(2.0f);
    bMatrix4 m;
    EXPECT_EQ(bMulMatrix(&m, &translate, &scale), &m);

    bVector3 p(1.0f, 0.0f, 0.0f), q;
    EXPECT_EQ(bMulMatrix(&q, &m, &p), &q);
    // The scale comes first: 1 becomes 2, and the move makes it 3. In the other order 1 + 1 = 2 is
    // doubled to 4.
    EXPECT_EQ(q.x, 3.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);

    // The other order translates first.
    bMulMatrix(&m, &scale, &translate);
    bMulMatrix(&q, &m, &p);
    EXPECT_EQ(q.x, 4.0f);

    // The result may overwrite an operand.
    bMatrix4 t = translate;
    bMulMatrix(&t, &t, &scale);
    bMulMatrix(&q, &t, &p);
    EXPECT_EQ(q.x, 3.0f);
}

TEST(bMatrix, MultiplyIsTheRowVectorProduct) {
    bMatrix4 a, b, m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float* ar = &a[r].x;
            float* br = &b[r].x;
            ar[c] = static_cast<float>(r * 4 + c + 1);
            // Small whole numbers from -3 to 3 keep every product and sum exact in a float, so the
            // elements can be compared without a tolerance.
            br[c] = static_cast<float>((r + 1) * (c + 2) % 7) - 3.0f;
        }
    }
    bMulMatrix(&m, &a, &b);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float expected = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // Row i of b meets column j of a, so the operands stand in the opposite order to
                // the call.
                expected += (&b[i].x)[k] * (&a[k].x)[j];
            }
            EXPECT_EQ((&m[i].x)[j], expected) << "element " << i << "," << j;
        }
    }
}

TEST(bMatrix, PointTransformOrder) {
    bMatrix4 m = Translation(10.0f, 20.0f, 30.0f);
    m.v0 = bVector4(0.0f, 1.0f, 0.0f, 0.0f);
    m.v1 = bVector4(-1.0f, 0.0f, 0.0f, 0.0f);
    bVector3 p(1.0f, 2.0f, 3.0f);
    // The new y needs the old x: 1 * 1 + 20 = 21. Had x already been overwritten with 8, y would
    // come out as 28.
    bMulMatrix(&p, &m, &p);
    EXPECT_EQ(p.x, 8.0f);
    EXPECT_EQ(p.y, 21.0f);
    EXPECT_EQ(p.z, 33.0f);
}

TEST(bMatrix, InverseRoundTrip) {
    // A rotation about z, a non-uniform scale and a translation.
    const float s = 0.6f, c = 0.8f;
    // 0.6 and 0.8 are the sine and cosine of one angle, and the scales 2, 0.5 and 3 multiply to a
    // determinant of 3, so an inverse exists.
    bMatrix4 m;
    m.v0 = bVector4(c * 2.0f, s * 2.0f, 0.0f, 0.0f);
    m.v1 = bVector4(-s * 0.5f, c * 0.5f, 0.0f, 0.0f);
    m.v2 = bVector4(0.0f, 0.0f, 3.0f, 0.0f);
    m.v3 = bVector4(5.0f, -7.0f, 2.0f, 1.0f);

    bMatrix4 inverse, product;
    EXPECT_EQ(bInvertMatrix(&inverse, &m), &inverse);
    // The last column must be exactly 0, 0, 0, 1, so that the inverse is again a plain point
    // transform.
    EXPECT_EQ(inverse.v0.w, 0.0f);
    EXPECT_EQ(inverse.v1.w, 0.0f);
    EXPECT_EQ(inverse.v2.w, 0.0f);
    EXPECT_EQ(inverse.v3.w, 1.0f);

    // This applies m first and its inverse second, which must come back to the identity within
    // rounding.
    bMulMatrix(&product, &inverse, &m);
    bMatrix4 identity;
    bIdentity(&identity);
    for (int r = 0; r < 4; ++r) {
        for (int col = 0; col < 4; ++col) {
            EXPECT_NEAR((&product[r].x)[col], (&identity[r].x)[col], 1e-5) << r << "," << col;
        }
    }

    bVector3 p(1.5f, -2.0f, 0.25f), there, back;
    bMulMatrix(&there, &m, &p);
    bMulMatrix(&back, &inverse, &there);
    EXPECT_TRUE(bEqual(&back, &p, 1e-5f));

    // In place.
    bMatrix4 again = m;
    bInvertMatrix(&again, &again);
    for (int r = 0; r < 4; ++r) {
        for (int col = 0; col < 4; ++col) {
            // The same steps on the same input must give equal values, so no tolerance is allowed
            // here.
            EXPECT_EQ((&again[r].x)[col], (&inverse[r].x)[col]);
        }
    }
}

}  // namespace
