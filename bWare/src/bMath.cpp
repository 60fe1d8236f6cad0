#include "bWare/inc/bMath.h"

#include <cmath>

// Arcsine segments. The input range [0, 1) in 1/65536 steps is split into
// twelve ranges that halve towards 1, where the arcsine bends fastest; each
// range has 16 segments, the last 32 segments of one step. Each entry holds
// floor(asin(start) in angle units) and the slope across the segment, rounded
// to four decimals. The final entry is never reached.
const bASinEntry bASinTable[bASIN_TABLE_SIZE] = {
    // [0, 32768) in steps of 2048
    {0, 0, 0.1592f},
    {326, 0, 0.1593f},
    {652, 0, 0.1596f},
    {979, 0, 0.1601f},
    {1307, 0, 0.1608f},
    {1636, 0, 0.1616f},
    {1967, 0, 0.1626f},
    {2300, 0, 0.1637f},
    {2635, 0, 0.1651f},
    {2973, 0, 0.1667f},
    {3315, 0, 0.1685f},
    {3660, 0, 0.1706f},
    {4009, 0, 0.1729f},
    {4363, 0, 0.1756f},
    {4723, 0, 0.1786f},
    {5088, 0, 0.1819f},
    // [32768, 49152) in steps of 1024
    {5461, 0, 0.1848f},
    {5650, 0, 0.1868f},
    {5841, 0, 0.1890f},
    {6035, 0, 0.1913f},
    {6231, 0, 0.1938f},
    {6429, 0, 0.1964f},
    {6630, 0, 0.1992f},
    {6834, 0, 0.2023f},
    {7041, 0, 0.2056f},
    {7252, 0, 0.2091f},
    {7466, 0, 0.2129f},
    {7684, 0, 0.2170f},
    {7906, 0, 0.2215f},
    {8133, 0, 0.2263f},
    {8365, 0, 0.2317f},
    {8602, 0, 0.2375f},
    // [49152, 57344) in steps of 512
    {8845, 0, 0.2423f},
    {8969, 0, 0.2457f},
    {9095, 0, 0.2492f},
    {9223, 0, 0.2530f},
    {9352, 0, 0.2570f},
    {9484, 0, 0.2612f},
    {9617, 0, 0.2657f},
    {9753, 0, 0.2705f},
    {9892, 0, 0.2756f},
    {10033, 0, 0.2811f},
    {10177, 0, 0.2869f},
    {10324, 0, 0.2932f},
    {10474, 0, 0.3000f},
    {10628, 0, 0.3074f},
    {10785, 0, 0.3154f},
    {10946, 0, 0.3241f},
    // [57344, 61440) in steps of 256
    {11112, 0, 0.3312f},
    {11197, 0, 0.3362f},
    {11283, 0, 0.3415f},
    {11371, 0, 0.3471f},
    {11460, 0, 0.3530f},
    {11550, 0, 0.3592f},
    {11642, 0, 0.3658f},
    {11736, 0, 0.3728f},
    {11831, 0, 0.3803f},
    {11928, 0, 0.3883f},
    {12028, 0, 0.3968f},
    {12129, 0, 0.4059f},
    {12233, 0, 0.4158f},
    {12340, 0, 0.4265f},
    {12449, 0, 0.4380f},
    {12561, 0, 0.4507f},
    // [61440, 63488) in steps of 128
    {12676, 0, 0.4609f},
    {12735, 0, 0.4681f},
    {12795, 0, 0.4758f},
    {12856, 0, 0.4838f},
    {12918, 0, 0.4923f},
    {12981, 0, 0.5012f},
    {13045, 0, 0.5107f},
    {13111, 0, 0.5208f},
    {13177, 0, 0.5315f},
    {13245, 0, 0.5429f},
    {13315, 0, 0.5551f},
    {13386, 0, 0.5682f},
    {13459, 0, 0.5823f},
    {13533, 0, 0.5975f},
    {13610, 0, 0.6141f},
    {13688, 0, 0.6321f},
    // [63488, 64512) in steps of 64
    {13769, 0, 0.6467f},
    {13810, 0, 0.6570f},
    {13853, 0, 0.6679f},
    {13895, 0, 0.6793f},
    {13939, 0, 0.6914f},
    {13983, 0, 0.7042f},
    {14028, 0, 0.7177f},
    {14074, 0, 0.7320f},
    {14121, 0, 0.7472f},
    {14169, 0, 0.7635f},
    {14218, 0, 0.7808f},
    {14267, 0, 0.7995f},
    {14319, 0, 0.8195f},
    {14371, 0, 0.8412f},
    {14425, 0, 0.8647f},
    {14480, 0, 0.8903f},
    // [64512, 65024) in steps of 32
    {14537, 0, 0.9110f},
    {14566, 0, 0.9257f},
    {14596, 0, 0.9411f},
    {14626, 0, 0.9574f},
    {14657, 0, 0.9745f},
    {14688, 0, 0.9926f},
    {14720, 0, 1.0118f},
    {14752, 0, 1.0321f},
    {14785, 0, 1.0537f},
    {14819, 0, 1.0767f},
    {14853, 0, 1.1013f},
    {14889, 0, 1.1278f},
    {14925, 0, 1.1562f},
    {14962, 0, 1.1869f},
    {15000, 0, 1.2202f},
    {15039, 0, 1.2565f},
    // [65024, 65280) in steps of 16
    {15079, 0, 1.2858f},
    {15099, 0, 1.3067f},
    {15120, 0, 1.3285f},
    {15142, 0, 1.3516f},
    {15163, 0, 1.3758f},
    {15185, 0, 1.4015f},
    {15208, 0, 1.4286f},
    {15231, 0, 1.4574f},
    {15254, 0, 1.4880f},
    {15278, 0, 1.5206f},
    {15302, 0, 1.5555f},
    {15327, 0, 1.5929f},
    {15352, 0, 1.6331f},
    {15378, 0, 1.6766f},
    {15405, 0, 1.7238f},
    {15433, 0, 1.7751f},
    // [65280, 65408) in steps of 8
    {15461, 0, 1.8167f},
    {15476, 0, 1.8462f},
    {15491, 0, 1.8771f},
    {15506, 0, 1.9097f},
    {15521, 0, 1.9441f},
    {15536, 0, 1.9804f},
    {15552, 0, 2.0188f},
    {15568, 0, 2.0595f},
    {15585, 0, 2.1028f},
    {15602, 0, 2.1490f},
    {15619, 0, 2.1983f},
    {15636, 0, 2.2513f},
    {15655, 0, 2.3082f},
    {15673, 0, 2.3697f},
    {15692, 0, 2.4364f},
    {15711, 0, 2.5092f},
    // [65408, 65472) in steps of 4
    {15731, 0, 2.5679f},
    {15742, 0, 2.6096f},
    {15752, 0, 2.6535f},
    {15763, 0, 2.6996f},
    {15774, 0, 2.7482f},
    {15785, 0, 2.7995f},
    {15796, 0, 2.8539f},
    {15807, 0, 2.9115f},
    {15819, 0, 2.9728f},
    {15831, 0, 3.0381f},
    {15843, 0, 3.1079f},
    {15855, 0, 3.1828f},
    {15868, 0, 3.2633f},
    {15881, 0, 3.3504f},
    {15895, 0, 3.4447f},
    {15908, 0, 3.5476f},
    // [65472, 65504) in steps of 2
    {15923, 0, 3.6307f},
    {15930, 0, 3.6897f},
    {15937, 0, 3.7517f},
    {15945, 0, 3.8170f},
    {15952, 0, 3.8857f},
    {15960, 0, 3.9584f},
    {15968, 0, 4.0352f},
    {15976, 0, 4.1167f},
    {15984, 0, 4.2034f},
    {15993, 0, 4.2958f},
    {16001, 0, 4.3945f},
    {16010, 0, 4.5004f},
    {16019, 0, 4.6144f},
    {16028, 0, 4.7375f},
    {16038, 0, 4.8709f},
    {16048, 0, 5.0164f},
    // [65504, 65536) in steps of 1
    {16058, 0, 5.1340f},
    {16063, 0, 5.2175f},
    {16068, 0, 5.3052f},
    {16073, 0, 5.3974f},
    {16079, 0, 5.4947f},
    {16084, 0, 5.5974f},
    {16090, 0, 5.7061f},
    {16095, 0, 5.8214f},
    {16101, 0, 5.9439f},
    {16107, 0, 6.0746f},
    {16113, 0, 6.2143f},
    {16119, 0, 6.3641f},
    {16126, 0, 6.5252f},
    {16132, 0, 6.6993f},
    {16139, 0, 6.8881f},
    {16146, 0, 7.0938f},
    {16153, 0, 7.3192f},
    {16160, 0, 7.5675f},
    {16168, 0, 7.8429f},
    {16176, 0, 8.1508f},
    {16184, 0, 8.4980f},
    {16192, 0, 8.8939f},
    {16201, 0, 9.3508f},
    {16211, 0, 9.8864f},
    {16221, 0, 10.5261f},
    {16231, 0, 11.3089f},
    {16242, 0, 12.2977f},
    {16255, 0, 13.6025f},
    {16268, 0, 15.4395f},
    {16284, 0, 18.3140f},
    {16302, 0, 23.8672f},
    {16326, 0, 57.6203f},
    {16383, 0, -0.0003f},
};

namespace {

constexpr float kAngleToRadians = 9.58738e-5f;  // 2 pi / 65536
constexpr float kRadiansToAngle = 10430.378f;   // 65536 / 2 pi
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
// One float above 3 pi / 2, where a three-quarter turn lands exactly: that turn
// folds through the middle branch like the quarter turn does, so the two give
// values of equal size.
constexpr float kThreeHalfPi = 4.7123895f;
constexpr float kTwoPi = 6.2831855f;

// Reciprocal factorials of the series.
constexpr float kInvFact3 = 0.16666667f;
constexpr float kInvFact5 = 0.0083333338f;
constexpr float kInvFact7 = 0.00019841270f;
constexpr float kInvFact9 = 2.7557319e-6f;
constexpr float kInvFact2 = 0.5f;
constexpr float kInvFact4 = 0.041666668f;
constexpr float kInvFact6 = 0.0013888889f;
constexpr float kInvFact8 = 2.4801588e-5f;
constexpr float kInvFact10 = 2.7557320e-7f;

// Brings the angle into [-pi/2, pi/2), where the series converge quickly;
// returns the sign that the results take.
float FoldAngle(unsigned short a, float* x) {
    float r = a * kAngleToRadians;
    float sign = 1.0f;
    if (r < kThreeHalfPi) {
        if (r >= kHalfPi) {
            r = r - kPi;
            sign = -1.0f;
        }
    } else {
        r = r - kTwoPi;
    }
    *x = r;
    return sign;
}

float SinSeries(float x) {
    float x2 = x * x;
    float x3 = x2 * x;
    float x5 = x3 * x2;
    float x7 = x5 * x2;
    float x9 = x7 * x2;
    return x - x3 * kInvFact3 + x5 * kInvFact5 - x7 * kInvFact7 + x9 * kInvFact9;
}

float CosSeries(float x) {
    float x2 = x * x;
    float x4 = x2 * x2;
    float x6 = x4 * x2;
    float x8 = x6 * x2;
    float x10 = x8 * x2;
    return 1.0f - x2 * kInvFact2 + x4 * kInvFact4 - x6 * kInvFact6 + x8 * kInvFact8 - x10 * kInvFact10;
}

}  // namespace

float bSin(unsigned short a) {
    float x;
    float sign = FoldAngle(a, &x);
    return sign * SinSeries(x);
}

float bSin(float radians) {
    float units = radians * kRadiansToAngle;
    // From 2^40 up every float is a whole number of turns, and out-of-range
    // conversions to an integer are undefined, so those (and NaN) are angle 0.
    if (!(std::fabs(units) < 1099511627776.0f)) {
        return bSin(static_cast<unsigned short>(0));
    }
    return bSin(static_cast<unsigned short>(static_cast<long long>(units)));
}

float bCos(unsigned short a) {
    return bSin(static_cast<unsigned short>(a + 16384));
}

void bSinCos(float* sin, float* cos, unsigned short a) {
    float x;
    float sign = FoldAngle(a, &x);
    *sin = sign * SinSeries(x);
    *cos = sign * CosSeries(x);
}

unsigned short bASin(float x) {
    if (x >= 1.0f) {
        return 16384;
    }
    if (x <= -1.0f) {
        return 49152;
    }
    // A NaN (from damaged data: a direction of no length) has no angle and
    // must not reach the conversion below, which it would make undefined.
    if (x != x) {
        return 0;
    }
    float ax = std::fabs(x);
    int i = static_cast<int>(65536.0f * ax);

    int range = 0;
    while (range < 11 && i >= 65536 - (65536 >> (range + 1))) {
        ++range;
    }
    int rangeStart = 65536 - (65536 >> range);
    int width = 2048 >> range;
    int segment = (i - rangeStart) / width;
    int segmentStart = rangeStart + segment * width;
    const bASinEntry& entry = bASinTable[16 * range + segment];

    float offset = 65536.0f * (ax - segmentStart / 65536.0f) * entry.slope;
    unsigned short angle = static_cast<unsigned short>(entry.angle + static_cast<int>(offset));
    if (x < 0.0f) {
        angle = static_cast<unsigned short>(65536 - angle);
    }
    return angle;
}

unsigned short bATan(float x, float y) {
    int quadrant;
    if (y < 0.0f) {
        quadrant = x < 0.0f ? 2 : 3;
    } else {
        quadrant = x < 0.0f ? 1 : 0;
    }
    float lengthSquared = x * x + y * y;
    float length = std::sqrt(lengthSquared);
    float ax = std::fabs(x);
    float ay = std::fabs(y);
    // A vanishing vector must not divide by (nearly) zero.
    bool tiny = lengthSquared <= 0.0001f;

    int a;
    if (ay < ax) {
        a = bASin(tiny || y == 0.0f ? 0.0f : ay / length);
    } else {
        a = 16384 - bASin(tiny || x == 0.0f ? 0.0f : ax / length);
    }
    switch (quadrant) {
    case 0: return static_cast<unsigned short>(a);
    case 1: return static_cast<unsigned short>(32768 - a);
    case 2: return static_cast<unsigned short>(32768 + a);
    default: return static_cast<unsigned short>(65536 - a);
    }
}

bPolar* bToPolar(bPolar* dst, const bVector2* v) {
    dst->r = std::sqrt(v->x * v->x + v->y * v->y);
    dst->a = bATan(v->x, v->y);
    return dst;
}

unsigned int bSqrt32(unsigned int v) {
    unsigned int remainder = 0;
    unsigned int root = 0;
    for (int i = 0; i < 16; ++i) {
        remainder = (remainder << 2) + (v >> 30);
        v <<= 2;
        root <<= 1;
        if (root < remainder) {
            remainder = remainder - root - 1;
            root += 2;
        }
    }
    return root >> 1;
}

namespace {

unsigned int NextSeed(unsigned int seed) {
    unsigned int s = seed ^ 0x1D872B41u;
    unsigned int t = s ^ (s >> 5);
    return s ^ t ^ (t << 27);
}

}  // namespace

void bSetRandomSeed(unsigned int value, unsigned int* seed) {
    *seed = value;
    bRandom(1, seed);
}

int bRandom(int n, unsigned int* seed) {
    unsigned int old = *seed;
    *seed = NextSeed(old);
    // A range of zero has no number in it; give 0 rather than divide by it.
    if (n == 0) {
        return 0;
    }
    return static_cast<int>(old % static_cast<unsigned int>(n));
}

float bRandom(float f, unsigned int* seed) {
    unsigned int old = *seed;
    *seed = NextSeed(old);
    return (f * 4.6566128730773926e-10f) * static_cast<float>(old % 0x7FFFFFFFu);
}
