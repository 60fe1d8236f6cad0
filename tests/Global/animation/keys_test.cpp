// Key decoding and the samplers of a keyed animation: rotation and
// translation tracks, root tracks with the heading wrap, event channels and
// streamed key blocks.
#include "AnimTestSupport.h"

using namespace animtest;

namespace {

TEST(RotationKeys, DecodeTable)
{
    struct Case {
        int16_t ri, rj, rk;
        float r, i, j, k;
    };
    const Case cases[] = {
        {0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f},
        // The nibble of ri is the top nibble of the 12-bit r.
        {0x1000, 0, 0, 0.125f, 0.0f, 0.0f, 0.0f},
        {0, 0x1000, 0, 0.0078125f, 0.0f, 0.0f, 0.0f},
        {0, 0, 0x1000, 0.00048828125f, 0.0f, 0.0f, 0.0f},
        // 0x800 is the most negative 12-bit value.
        {0x0800, 0, 0, 0.0f, -1.0f, 0.0f, 0.0f},
        {static_cast<int16_t>(0x8000), 0, 0, -1.0f, 0.0f, 0.0f, 0.0f},
        {0x07FF, 0x0400, static_cast<int16_t>(0x0C00), 0.0f, 2047.0f / 2048.0f, 0.5f, -0.5f},
        // r = 0x7FF split 7 / F / F over the three words.
        {static_cast<int16_t>(0x7001), static_cast<int16_t>(0xF002), static_cast<int16_t>(0xFFFF), 2047.0f / 2048.0f,
         1.0f / 2048.0f, 2.0f / 2048.0f, -1.0f / 2048.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.ri << " " << c.rj << " " << c.rk);
        cSkeletonJointListCQ key{c.ri, c.rj, c.rk};
        arQUATERNION q = Decode(key);
        EXPECT_EQ(q.r, c.r);
        EXPECT_EQ(q.i, c.i);
        EXPECT_EQ(q.j, c.j);
        EXPECT_EQ(q.k, c.k);
    }
}

TEST(RotationKeys, EveryFieldValueDecodesToItsFixedPointValue)
{
    for (unsigned v = 0; v < 4096; ++v) {
        const float expected = static_cast<float>(v < 2048 ? static_cast<int>(v) : static_cast<int>(v) - 4096) / 2048.0f;
        arQUATERNION q = Decode(Key(v, v, (v * 7) & 0xFFF, 4095 - v));
        ASSERT_EQ(q.r, expected) << v;
        ASSERT_EQ(q.i, expected) << v;
        ASSERT_EQ(q.k, static_cast<float>(static_cast<int>(4095 - v) - (4095 - v >= 2048 ? 4096 : 0)) / 2048.0f);
    }
}

class Sampling : public ::testing::Test {
protected:
    // Joint 0: four rotation keys about z (0, 30, 60, 90 degrees) and four
    // translations; joint 1: one constant key each; joint 2: no keys.
    HandAnimation h{3.0f, 3};

    void SetUp() override
    {
        for (int f = 0; f < 4; ++f) {
            h.rot[0].push_back(KeyAboutZ(f * 3.14159265 / 6));
            h.trans[0].push_back(T(1.0f * f, 10.0f - 2.0f * f, 0.5f * f * f));
        }
        h.rot[1].push_back(KeyOf(0.5, 0.5, 0.5, 0.5));
        h.trans[1].push_back(T(4, 5, 6));
        h.Link();
    }

    arQUATERNION RotationAt(unsigned joint, float f)
    {
        h.anim.ObjectCurrentFrame = f;
        return h.anim.GetJointDataQ(joint)->q;
    }
    bVector3 TranslationAt(unsigned joint, float f)
    {
        h.anim.ObjectCurrentFrame = f;
        return h.anim.GetJointDataT(joint)->t;
    }
};

TEST_F(Sampling, WholeFramesReturnTheKeyUnchanged)
{
    for (int f = 0; f < 4; ++f) {
        arQUATERNION q = RotationAt(0, static_cast<float>(f));
        arQUATERNION k = Decode(h.rot[0][f]);
        EXPECT_EQ(q.r, k.r);
        EXPECT_EQ(q.k, k.k);
        bVector3 t = TranslationAt(0, static_cast<float>(f));
        EXPECT_EQ(t.x, h.trans[0][f].t.x);
        EXPECT_EQ(t.y, h.trans[0][f].t.y);
        EXPECT_EQ(t.z, h.trans[0][f].t.z);
    }
    EXPECT_EQ(h.anim.GetJointDataQ(0), &cSJLQ);
    EXPECT_EQ(h.anim.GetJointDataT(0), &cSJLT);
}

TEST_F(Sampling, FractionalFramesInterpolate)
{
    bVector3 t = TranslationAt(0, 2.25f);
    EXPECT_FLOAT_EQ(t.x, 2.0f + 0.25f * (3.0f - 2.0f));
    EXPECT_FLOAT_EQ(t.y, 6.0f + 0.25f * (4.0f - 6.0f));
    EXPECT_FLOAT_EQ(t.z, 2.0f + 0.25f * (4.5f - 2.0f));

    // A quarter of the way from 30 to 60 degrees about z is 37.5 degrees.
    // Short arcs blend straight, so the result is shorter than a unit
    // quaternion.
    arQUATERNION q = RotationAt(0, 1.25f);
    const float n = std::sqrt(q.r * q.r + q.i * q.i + q.j * q.j + q.k * q.k);
    EXPECT_LT(n, 0.999f);
    q = {q.r / n, q.i / n, q.j / n, q.k / n};
    EXPECT_TRUE(SameRotation(q, {std::cos(0.32724923f), 0, 0, std::sin(0.32724923f)}, 4e-3f));
}

TEST_F(Sampling, ConstantJointsAndJointsWithoutKeys)
{
    for (float f : {0.0f, 1.7f, 3.0f}) {
        EXPECT_EQ(RotationAt(1, f).r, 0.5f);
        EXPECT_EQ(TranslationAt(1, f).z, 6.0f);
        arQUATERNION none = RotationAt(2, f);
        EXPECT_EQ(none.r, 1.0f);
        EXPECT_EQ(none.i, 0.0f);
        EXPECT_EQ(TranslationAt(2, f).x, 0.0f);
        // A joint past the animation's joints gives the rest values too.
        EXPECT_EQ(RotationAt(7, f).r, 1.0f);
    }
}

TEST_F(Sampling, FramesOutsideTheTrackHoldItsEnds)
{
    // The last key has no successor: a fractional frame at or past it
    // holds the last key instead of reading past the track.
    for (float f : {3.0f, 3.5f, 4.0f, 100.0f}) {
        EXPECT_EQ(TranslationAt(0, f).x, 3.0f) << f;
        EXPECT_TRUE(SameRotation(RotationAt(0, f), Decode(h.rot[0][3]), 0.0f)) << f;
    }
    EXPECT_EQ(TranslationAt(0, -2.0f).x, 0.0f);
    // A track shorter than the interval is held the same way.
    h.trans[0].resize(2);
    h.Link();
    EXPECT_EQ(TranslationAt(0, 2.5f).x, 1.0f);
}

TEST_F(Sampling, StreamedAnimationsSampleAtTheStreamCounter)
{
    h.anim.Streamed = 1;
    h.anim.KeysPerChunk = 4;
    h.anim.ObjectCurrentFrame = 0.0f;
    h.anim.StreamCounter = 2.0f;
    EXPECT_EQ(h.anim.GetJointDataT(0)->t.x, 2.0f);
}

TEST(RootTracks, HeadingTakesTheShorterWayRound)
{
    HandAnimation h(4.0f, 0);
    h.rootRot = {65000, 500, 1000, 40000, 2000};
    h.Link();
    struct Case {
        float f;
        unsigned short heading;
    };
    const Case cases[] = {
        {0.0f, 65000},
        {1.0f, 500},
        // 65000 to 500 is +1036 through 0, not -64500 back through 32768.
        {0.5f, static_cast<unsigned short>(65000 + 518)},
        {0.75f, static_cast<unsigned short>(static_cast<int>(65000 + 0.75f * 1036))},
        {1.5f, 750},
        // 1000 to 40000 is 39000, which is more than half a turn: -26536.
        {2.5f, static_cast<unsigned short>(static_cast<int>(1000.0f - 0.5f * 26536.0f))},
        // 40000 to 2000: -38000 becomes +27536.
        {3.25f, static_cast<unsigned short>(static_cast<int>(40000.0f + 0.25f * 27536.0f))},
        {4.0f, 2000},
    };
    for (const Case& c : cases) {
        unsigned short out = 1;
        h.anim.GetRootRotation(&out, c.f);
        EXPECT_EQ(out, c.heading) << c.f;
    }
}

TEST(RootTracks, HalfTurnDifferences)
{
    // Exactly half a turn either way: +32768 stays, -32768 stays.
    HandAnimation h(2.0f, 0);
    h.rootRot = {0, 32768, 0};
    h.Link();
    unsigned short out;
    h.anim.GetRootRotation(&out, 0.5f);
    EXPECT_EQ(out, 16384);
    h.anim.GetRootRotation(&out, 1.5f);
    EXPECT_EQ(out, 16384);
    // 32769 is reduced: 0 to 32769 goes backwards.
    h.rootRot = {0, 32769};
    h.Link();
    h.anim.GetRootRotation(&out, 0.5f);
    EXPECT_EQ(out, static_cast<unsigned short>(static_cast<int>(-32767 * 0.5f)));
}

TEST(RootTracks, PlanarTranslation)
{
    HandAnimation h(2.0f, 0);
    unsigned short heading = 9;
    bVector2 p(9, 9);
    h.anim.GetRootTranslation(&p, 1.0f);
    h.anim.GetRootRotation(&heading, 1.0f);
    EXPECT_EQ(p.x, 0.0f);   // no track: no motion
    EXPECT_EQ(heading, 0);
    h.rootTrans = {{0, 0}, {1, -2}, {3, 2}};
    h.Link();
    h.anim.GetRootTranslation(&p, 1.25f);
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    EXPECT_FLOAT_EQ(p.y, -1.0f);
    h.anim.GetRootTranslation(&p, 2.0f);
    EXPECT_EQ(p.x, 3.0f);
    h.anim.GetRootTranslation(&p, 2.5f);
    EXPECT_EQ(p.y, 2.0f);
}

class Channels : public ::testing::Test {
protected:
    std::vector<AnimChannelData> a{{0, 1, 11, 21}, {10, 2, 12, 22}, {20, 3, 13, 23}};
    std::vector<AnimChannelData> b{{5, 4, 14, 24}};
    std::vector<AnimChannelData> c{{15, 5, 15, 25}};
    AnimChannel ca{7, 3, a.data()}, cb{9, 1, b.data()}, cc{7, 1, c.data()}, empty{7, 0, nullptr};
    AnimChannel* list[4] = {&ca, &cb, &empty, &cc};
    DadiAnimSkeletonQ anim;

    void SetUp() override
    {
        anim.NumChannels = 4;
        anim.pChannel = list;
    }

    std::vector<int> Values(unsigned id, float from, float to, int max = 10)
    {
        int values[10], p1[10], p2[10];
        int n = anim.GetChannelValue(id, from, to, values, p1, p2, max);
        std::vector<int> out;
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(p1[k], values[k] + 10);
            EXPECT_EQ(p2[k], values[k] + 20);
            out.push_back(values[k]);
        }
        return out;
    }
};

TEST_F(Channels, KeysInTheHalfOpenWindow)
{
    using V = std::vector<int>;
    EXPECT_EQ(Values(7, 0, 0), V{1});           // from 0: a key at frame 0 counts
    EXPECT_EQ(Values(7, 0, 10), (V{1, 2}));
    EXPECT_EQ(Values(7, 10, 20), (V{3, 5}));    // 10 excluded, 20 included; channel order
    EXPECT_EQ(Values(7, 10, 10), V{});
    EXPECT_EQ(Values(7, 0.5f, 9.5f), V{});
    EXPECT_EQ(Values(9, 0, 100), V{4});
    EXPECT_EQ(Values(8, 0, 100), V{});
    EXPECT_EQ(Values(7, 0, 100), (V{1, 2, 3, 5}));
}

TEST_F(Channels, StopsAtMax)
{
    using V = std::vector<int>;
    EXPECT_EQ(Values(7, 0, 100, 2), (V{1, 2}));
    EXPECT_EQ(Values(7, 0, 100, 0), V{});
    anim.NumChannels = 0;
    EXPECT_EQ(Values(7, 0, 100), V{});
}

class Streaming : public ::testing::Test {
protected:
    // Two joints; blocks of four keys. The first block's keys are x = 0..3,
    // the next block's x = 3..6.
    HandAnimation h{6.0f, 2};
    std::vector<cSkeletonJointListT> nextT;
    std::vector<cSkeletonJointListCQ> nextQ;

    void SetUp() override
    {
        for (int k = 0; k < 4; ++k) {
            h.trans[0].push_back(T(static_cast<float>(k), 0, 0));
            h.rot[0].push_back(KeyAboutZ(0.1 * k));
            nextT.push_back(T(static_cast<float>(3 + k), 0, 0));
            nextQ.push_back(KeyAboutZ(0.1 * (3 + k)));
        }
        h.Link();
        h.nextTransTable[0] = nextT.data();
        h.nextRotTable[0] = nextQ.data();
        h.anim.pNextSkeletonJointDataT = h.nextTransTable.data();
        h.anim.pNextSkeletonJointDataCQ = h.nextRotTable.data();
        h.anim.Streamed = 1;
        h.anim.KeysPerChunk = 4;
        h.anim.Locked = 0;
    }
    float X() { return h.anim.GetJointDataT(0)->t.x; }
};

TEST_F(Streaming, SwapsIntoTheNextBlockAtItsEnd)
{
    EXPECT_FALSE(h.anim.UpdateStreamCounter(1.5f));
    EXPECT_EQ(h.anim.StreamCounter, 1.5f);
    EXPECT_FLOAT_EQ(X(), 1.5f);
    EXPECT_FALSE(h.anim.UpdateStreamCounter(1.0f));
    // 2.5 + 1 reaches 3 (KeysPerChunk - 1): the next block comes in.
    EXPECT_TRUE(h.anim.UpdateStreamCounter(1.0f));
    EXPECT_FLOAT_EQ(h.anim.StreamCounter, 0.5f);
    EXPECT_EQ(h.anim.Locked, 1);
    EXPECT_EQ(h.anim.pSkeletonJointDataT[0], nextT.data());
    EXPECT_EQ(h.anim.pSkeletonJointDataCQ[0], nextQ.data());
    // The blocks share their boundary key, so the motion runs on smoothly.
    EXPECT_FLOAT_EQ(X(), 3.5f);
}

TEST_F(Streaming, HoldsAtTheEndOfALockedBlock)
{
    h.anim.Locked = 1;
    h.anim.StreamCounter = 2.5f;
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(h.anim.UpdateStreamCounter(1.0f));
        EXPECT_EQ(h.anim.StreamCounter, 2.5f);
        EXPECT_EQ(h.anim.pSkeletonJointDataT[0], h.trans[0].data());
    }
    // The loader delivers the block and unlocks: the animation moves on.
    h.anim.Locked = 0;
    EXPECT_TRUE(h.anim.UpdateStreamCounter(1.0f));
    EXPECT_FLOAT_EQ(X(), 3.5f);
}

TEST(KeyCoverage, TracksMustReachTheEndOfTheInterval)
{
    HandAnimation h(3.0f, 2);
    h.rot[0] = {KeyAboutZ(0), KeyAboutZ(0.1), KeyAboutZ(0.2), KeyAboutZ(0.3)};
    h.rot[1] = {KeyAboutZ(0)};
    h.trans[0] = {T(0, 0, 0), T(1, 0, 0), T(2, 0, 0), T(3, 0, 0)};
    h.Link();
    EXPECT_TRUE(h.anim.KeysCoverInterval());

    h.anim.Interval.end = 3.5f;   // a fraction past frame 3 reads key 4
    EXPECT_FALSE(h.anim.KeysCoverInterval());
    h.anim.Interval.end = 3.0f;

    h.trans[0].pop_back();
    h.Link();
    EXPECT_FALSE(h.anim.KeysCoverInterval());
    h.trans[0].push_back(T(3, 0, 0));
    h.Link();

    h.rot[1].clear();             // every joint needs a rotation
    h.Link();
    EXPECT_FALSE(h.anim.KeysCoverInterval());
    h.rot[1] = {KeyAboutZ(0)};

    h.rootRot = {1, 2, 3};        // root tracks cover every frame too
    h.Link();
    EXPECT_FALSE(h.anim.KeysCoverInterval());
    h.rootRot.push_back(4);
    h.Link();
    EXPECT_TRUE(h.anim.KeysCoverInterval());

    // A streamed animation needs whole blocks.
    h.anim.Streamed = 1;
    h.anim.KeysPerChunk = 5;
    EXPECT_FALSE(h.anim.KeysCoverInterval());
    h.anim.KeysPerChunk = 4;
    EXPECT_TRUE(h.anim.KeysCoverInterval());
}

} // namespace
