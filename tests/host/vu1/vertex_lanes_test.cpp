// The shared vertex steps every geometry program runs (the row-vector
// transform, the clip outcode, the vertex written in register form) against
// their plain one-float-at-a-time formulas, on random values mixed with the
// awkward ones: signed zeros, infinities, NaNs, values at the edges of the
// fixed-point range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "host/vu1/Vu1Vertex.h"

namespace {

// Feeds the vertex routines and scalar formulas the same pseudo-random floats and compares the
// results as integers or bit patterns, so that -0.0 and 0.0 count as different. Each test seeds a
// generator of its own, and the cases it draws come out the same in every run, whichever tests run
// with it. An extra draw inside a loop changes all the inputs after it. The scalar outcode and
// vertex words are built by helper functions, while the two transform tests write their sums in
// place.
class Values {
public:
    explicit Values(uint32_t seed) : random_(seed) {}

    float Next()
    {
        static const float kSpecial[] = {0.0f,
                                         -0.0f,
                                         1.0f,
                                         -1.0f,
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity(),
                                         std::numeric_limits<float>::quiet_NaN(),
                                         // Negative integer words read as floats: NaNs of other payloads.
                                         vu1BitsFloat(0xFFFFFFB5u),
                                         vu1BitsFloat(0xFFFFFFF4u),
                                         vu1BitsFloat(0x7F800001u),
                                         std::numeric_limits<float>::denorm_min(),
                                         134217720.0f,     // 2^31 / 16, FTOI4's edge
                                         134217728.0f,
                                         -134217728.0f,
                                         4095.9375f,
                                         4096.0f,
                                         1.0e30f,
                                         -1.0e-30f};
        // One draw in eight takes a special value, one spreads over about ±5e8, well past the 2^31
        // / 16 edge, and the other six stay within ±4096, where sixteenths of a pixel just span 16
        // bits.
        const uint32_t pick = random_() % 8;
        if (pick == 0)
            return kSpecial[random_() % (sizeof kSpecial / sizeof kSpecial[0])];
        // Dropping 8 bits leaves 24, which a float holds exactly, so unit lies in [0, 1) and
        // cannot round up to 1.
        const float unit = static_cast<float>(random_() >> 8) / 16777216.0f;
        if (pick == 1)
            return (unit - 0.5f) * 1.0e9f;
        return (unit - 0.5f) * 8192.0f;
    }

    // n must not be zero, since it is the divisor.
    uint32_t Below(uint32_t n) { return random_() % n; }

private:
    std::mt19937 random_;
};

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The comparisons are negated rather than turned round because a NaN fails them all: a NaN x sets
// both RIGHT and LEFT, which x > w and x < -w would leave clear.
uint32_t PlainOutcode(const float c[4])
{
    const float x = c[0], y = c[1], z = c[2], w = c[3];
    uint32_t code = 0;
    if (!(x <= w))
        code |= VU1_CLIP_RIGHT;
    if (!(x >= -w))
        code |= VU1_CLIP_LEFT;
    if (!(y <= w))
        code |= VU1_CLIP_BOTTOM;
    if (!(y >= -w))
        code |= VU1_CLIP_TOP;
    if (!(z <= w))
        code |= VU1_CLIP_FAR;
    if (!(z >= -w))
        code |= VU1_CLIP_NEAR;
    if (!(w > 0.0f))
        code |= VU1_CLIP_BEHIND;
    return code;
}

uint32_t PlainChannel(float value)
{
    // Catches NaN as well as zero and negatives. With the 255 test below it, the cast only sees
    // values it can represent, and it truncates: 254.9 gives 254.
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255u : static_cast<uint32_t>(value);
}

uint32_t PlainClippedFixed4(float value)
{
    // Saturates where the unclipped path masks: 4096.0 scales to 65536 and is held at 0xFFFF,
    // while 1.5 gives 24.
    const float scaled = value * 16.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 65535.0f ? 0xFFFFu : static_cast<uint32_t>(scaled);
}

// The twelve words a vertex is written as, from the formulas.
std::vector<uint32_t> PlainVertex(const float* v, bool draws, bool clipped, Vu1Depth depth)
{
    // A w of either zero gives q = 0 instead of an infinity, so finite coordinates collapse to 0.
    // An infinite one times 0 is still a NaN.
    const float q = v[VU1_SCREEN_W] != 0.0f ? 1.0f / v[VU1_SCREEN_W] : 0.0f;
    // Whatever NaN a product carries, it is written as all ones.
    auto product = [q](float f) { return std::isnan(f * q) ? 0xFFFFFFFFu : Bits(f * q); };
    std::vector<uint32_t> out = {product(v[VU1_S]), product(v[VU1_T]), product(v[VU1_Q]), 0};
    // Colours are not multiplied by q, so a w of zero or NaN leaves them unchanged.
    for (int c = 0; c < 4; ++c)
        out.push_back(PlainChannel(v[VU1_RED + c]));
    if (clipped) {
        out.push_back(PlainClippedFixed4(v[VU1_SCREEN_X] * q));
        out.push_back(PlainClippedFixed4(v[VU1_SCREEN_Y] * q));
    } else {
        out.push_back(vu1ToFixed4(v[VU1_SCREEN_X] * q) & 0xFFFFu);
        out.push_back(vu1ToFixed4(v[VU1_SCREEN_Y] * q) & 0xFFFFu);
    }
    const float z = v[VU1_SCREEN_Z] * q;
    // In the Fog24 form the four fraction bits put the whole part of z at bit 4: 1500.0 becomes
    // 24000, or 0x5DC0, and 0x5DC is 1500. The mask drops the fraction and everything above bit
    // 27. A NaN or negative z gives 0.
    if (depth == Vu1Depth::Full32)
        out.push_back(vu1ToDepth(z));
    else
        out.push_back(z > 0.0f ? vu1ToFixed4(z) & 0x0FFFFFF0u : 0u);
    out.push_back(draws ? 0u : VU1_NO_DRAWING);
    return out;
}

TEST(VertexLanes, TransformIsTheRowVectorSumToTheBit)
{
    Values values(11);
    for (int n = 0; n < 20000; ++n) {
        Vu1Matrix m;
        float in[4], out[4];
        for (auto& row : m.m)
            for (float& f : row)
                f = values.Next();
        for (float& f : in)
            f = values.Next();
        vu1Transform(out, in, m);
        for (int c = 0; c < 4; ++c) {
            // The terms are added strictly from left to right, because float addition depends on
            // grouping: 1e30 - 1e30 + 1 is 1, but 1e30 + (-1e30 + 1) is 0. A routine that paired
            // the terms differently would fail the bit comparison.
            float sum = in[0] * m.m[0][c];
            sum = sum + in[1] * m.m[1][c];
            sum = sum + in[2] * m.m[2][c];
            sum = sum + in[3] * m.m[3][c];
            // Two NaNs may differ in payload only; everything else to the bit.
            if (std::isnan(sum))
                ASSERT_TRUE(std::isnan(out[c])) << "case " << n << ", column " << c;
            else
                ASSERT_EQ(Bits(out[c]), Bits(sum)) << "case " << n << ", column " << c;
        }
    }
}

TEST(VertexLanes, PointTransformIsTheRowVectorSumWithWOne)
{
    Values values(14);
    for (int n = 0; n < 20000; ++n) {
        Vu1Matrix m;
        float in[4];
        for (auto& row : m.m)
            for (float& f : row)
                f = values.Next();
        for (float& f : in)
            f = values.Next();   // w is anything: the point's w is 1 whatever the lane holds
        float out[4];
        // The unaligned load and store are needed because plain float arrays are not guaranteed
        // 16-byte alignment.
        _mm_storeu_ps(out, vu1TransformPointLanes(_mm_loadu_ps(in), m));
        for (int c = 0; c < 4; ++c) {
            float sum = in[0] * m.m[0][c];
            sum = sum + in[1] * m.m[1][c];
            sum = sum + in[2] * m.m[2][c];
            sum = sum + 1.0f * m.m[3][c];
            if (std::isnan(sum))
                ASSERT_TRUE(std::isnan(out[c])) << "case " << n << ", column " << c;
            else
                ASSERT_EQ(Bits(out[c]), Bits(sum)) << "case " << n << ", column " << c;
        }
    }
}

TEST(VertexLanes, OutcodeNamesEveryFaceThePointIsBeyond)
{
    Values values(12);
    for (int n = 0; n < 50000; ++n) {
        float c[4];
        for (float& f : c)
            f = values.Next();
        // Often a point near the cube, so that every face is met on both sides.
        if (values.Below(2) == 0)
            for (int i = 0; i < 3; ++i)
                c[i] = c[3] * (static_cast<float>(values.Below(5)) - 2.0f) * 0.75f;
        // The points near the cube have coordinates of 0, ±0.75 or ±1.5 times w: with w = 10, 7.5
        // is inside and 15 beyond. Points exactly on a face are left to the table below.
        ASSERT_EQ(vu1ClipOutcode(c), PlainOutcode(c)) << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
    }
    struct Case {
        float c[4];
        uint32_t code;
    };
    // These codes are worked out by hand, so they check the rule without PlainOutcode. With w =
    // -1, a coordinate of 0 is neither <= -1 nor >= 1, so all six face bits are set. With w = 0
    // both comparisons hold and only BEHIND remains.
    const Case cases[] = {
        {{0, 0, 0, 1}, 0},
        {{1, -1, 1, 1}, 0},   // on the faces is inside
        {{1.5f, 0, 0, 1}, VU1_CLIP_RIGHT},
        {{-1.5f, 0, 0, 1}, VU1_CLIP_LEFT},
        {{0, 2, 0, 1}, VU1_CLIP_BOTTOM},
        {{0, -2, 0, 1}, VU1_CLIP_TOP},
        {{0, 0, 2, 1}, VU1_CLIP_FAR},
        {{0, 0, -2, 1}, VU1_CLIP_NEAR},
        {{0, 0, 0, 0}, VU1_CLIP_BEHIND},
        {{0, 0, 0, -1}, 0x3F | VU1_CLIP_BEHIND},
        {{std::numeric_limits<float>::quiet_NaN(), 0, 0, 1}, VU1_CLIP_RIGHT | VU1_CLIP_LEFT},
        {{0, 0, 0, std::numeric_limits<float>::quiet_NaN()}, 0x7F},
    };
    for (const Case& k : cases)
        EXPECT_EQ(vu1ClipOutcode(k.c), k.code) << k.c[0] << " " << k.c[1] << " " << k.c[2] << " " << k.c[3];
}

TEST(VertexLanes, VertexWordsAreThePlainConversions)
{
    Values values(13);
    for (int n = 0; n < 50000; ++n) {
        float v[VU1_ATTRIBUTES];
        for (float& f : v)
            f = values.Next();
        // Mostly a sensible w, so that the positions land across the range.
        if (values.Below(3) != 0)
            v[VU1_SCREEN_W] = 0.001f + static_cast<float>(values.Below(1000)) / 100.0f;
        const bool draws = values.Below(2) == 0, clipped = values.Below(4) == 0;
        const Vu1Depth depth = values.Below(2) == 0 ? Vu1Depth::Fog24 : Vu1Depth::Full32;
        uint32_t words[12];
        // The fill makes a word the routine fails to write show up, even where zero is expected,
        // as in the fourth word and the flag of a drawn vertex.
        std::memset(words, 0xAB, sizeof words);
        vu1WriteVertex(words, words + 4, words + 8, v, draws, clipped, depth);
        const std::vector<uint32_t> expected = PlainVertex(v, draws, clipped, depth);
        for (int i = 0; i < 12; ++i)
            ASSERT_EQ(words[i], expected[static_cast<size_t>(i)]) << "case " << n << ", word " << i;
    }
}

} // namespace
