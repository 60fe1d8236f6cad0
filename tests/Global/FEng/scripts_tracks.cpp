// Key tracks: how keys are kept and how a track's value is worked out at a
// time, for every interpolation, track action and parameter type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEScript.h"
#include "bWare/inc/bVector.h"

namespace {

struct Key {
    int time;
    std::vector<float> f;  // float values, or integers stored as floats
};

// A track of `type` whose keys hold the given words (integers for types 1
// and 6, floats otherwise). The first key is the base.
void Fill(FEKeyTrack& track, unsigned type, unsigned interp, unsigned action, int length, std::vector<Key> keys)
{
    static const unsigned sizes[] = {0, 4, 4, 8, 12, 16, 16};
    track.ParamType = type;
    track.InterpType = interp;
    track.InterpAction = action;
    track.ParamSize = sizes[type];
    track.Length = static_cast<short>(length);
    FEKeyNode* k = FEKeyNode::NewArray(static_cast<unsigned>(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i) {
        k[i].tTime = keys[i].time;
        for (size_t w = 0; w < keys[i].f.size(); ++w) {
            if (type == FE_PARAM_INT || type == FE_PARAM_COLOR) {
                int v = static_cast<int>(keys[i].f[w]);
                std::memcpy(k[i].pData + 4 * w, &v, 4);
            } else {
                std::memcpy(k[i].pData + 4 * w, &keys[i].f[w], 4);
            }
        }
    }
    track.SetKeyArray(k, static_cast<short>(keys.size()));
}

int IntAt(FEKeyTrack& track, int time, int untouched = 12345)
{
    int out[4] = {untouched, untouched, untouched, untouched};
    FEKeyInterp(&track, time, out);
    return out[0];
}

float FloatAt(FEKeyTrack& track, int time)
{
    float out[4] = {-1, -1, -1, -1};
    FEKeyInterp(&track, time, out);
    return out[0];
}

}  // namespace

TEST(ScriptTracks, HoldModeIntegersBetweenAndAroundKeys)
{
    struct Case {
        const char* what;
        std::vector<Key> keys;
        int time;
        int expected;
    };
    const Case cases[] = {
        {"only the base key, any time", {{-1, {7}}}, 0, 7},
        {"only the base key, late", {{-1, {7}}}, 5000, 7},
        {"before the first key", {{-1, {10}}, {100, {4}}}, 0, 14},
        {"at the first key", {{-1, {10}}, {100, {4}}}, 100, 14},
        {"past the last key", {{-1, {10}}, {100, {4}}}, 300, 14},
        {"half way", {{-1, {10}}, {0, {0}}, {100, {10}}}, 50, 15},
        {"rounds half up", {{-1, {0}}, {0, {0}}, {100, {3}}}, 50, 2},
        {"negative rounds toward zero after adding a half", {{-1, {0}}, {0, {0}}, {100, {-3}}}, 50, -1},
        {"at a later key", {{-1, {1}}, {0, {0}}, {100, {10}}, {200, {20}}}, 100, 11},
        {"between later keys", {{-1, {1}}, {0, {0}}, {100, {10}}, {200, {20}}}, 150, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FEKeyTrack track;
        Fill(track, FE_PARAM_INT, FE_INTERP_LINEAR, FE_ACTION_HOLD, 200, c.keys);
        EXPECT_EQ(IntAt(track, c.time), c.expected);
    }
}

TEST(ScriptTracks, LoopModeCrossesTheLoopPoint)
{
    // Base 0; keys at 20 (value 0) and 80 (value 60); length 100. Between
    // 80 and 120 (= 20 after the loop) the value runs from 60 back to 0.
    struct Case {
        int time;
        float expected;
    };
    const Case cases[] = {{20, 0.0f}, {50, 30.0f}, {80, 60.0f}, {90, 45.0f}, {10, 15.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        FEKeyTrack track;
        Fill(track, FE_PARAM_FLOAT, FE_INTERP_LINEAR, FE_ACTION_LOOP, 100, {{-1, {0}}, {20, {0}}, {80, {60}}});
        EXPECT_FLOAT_EQ(FloatAt(track, c.time), c.expected);
    }
}

TEST(ScriptTracks, MirrorGivesTheStoredValueOfTheKeyWithoutTheBase)
{
    // Mirrored tracks read a key's stored value as it stands: the base is
    // not added and nothing is interpolated.
    FEKeyTrack track;
    Fill(track, FE_PARAM_FLOAT, FE_INTERP_LINEAR, FE_ACTION_MIRROR, 100, {{-1, {1000}}, {40, {4}}, {100, {10}}});
    struct Case {
        int time;
        float expected;
    };
    const Case cases[] = {{30, 4.0f}, {40, 4.0f}, {50, 10.0f}, {150, 10.0f}, {170, 4.0f}, {200, 4.0f}, {201, 1000.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_FLOAT_EQ(FloatAt(track, c.time), c.expected);
    }
}

TEST(ScriptTracks, StepModeAndItsRulePastTheEnd)
{
    FEKeyTrack track;
    Fill(track, FE_PARAM_INT, FE_INTERP_NONE, FE_ACTION_HOLD, 100, {{-1, {5}}, {10, {1}}, {60, {2}}, {100, {3}}});
    struct Case {
        int time;
        int expected;
    };
    // A step copies one key's stored value, without the base. Past the
    // length the key is looked up at (length - time), which lands on the
    // first key after the base whatever the time.
    const Case cases[] = {{0, 5}, {10, 1}, {30, 1}, {60, 2}, {99, 2}, {100, 3}, {101, 1}, {500, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(IntAt(track, c.time), c.expected);
    }
}

TEST(ScriptTracks, OtherKindsLeaveTheOutputAlone)
{
    struct Case {
        unsigned type;
        unsigned interp;
        unsigned action;
    };
    const Case cases[] = {{FE_PARAM_INT, 2, FE_ACTION_HOLD},
                          {FE_PARAM_INT, FE_INTERP_MOVETO_HOLD, FE_ACTION_HOLD},
                          {FE_PARAM_INT, FE_INTERP_LINEAR, 3},
                          {0, FE_INTERP_LINEAR, FE_ACTION_HOLD}};
    for (const Case& c : cases) {
        FEKeyTrack track;
        Fill(track, FE_PARAM_INT, c.interp, c.action, 100, {{-1, {5}}, {10, {1}}});
        track.ParamType = c.type;
        EXPECT_EQ(IntAt(track, 50, 777), 777);
    }
    FEKeyTrack empty;
    EXPECT_EQ(IntAt(empty, 0, 777), 777);
}

TEST(ScriptTracks, VectorsAndColoursInterpolatePerComponent)
{
    FEKeyTrack v;
    Fill(v, FE_PARAM_VECTOR3, FE_INTERP_LINEAR, FE_ACTION_HOLD, 100,
         {{-1, {1, 2, 3}}, {0, {0, 0, 0}}, {100, {10, -20, 30}}});
    float out[4] = {0, 0, 0, 99};
    FEKeyInterp(&v, 25, out);
    EXPECT_FLOAT_EQ(out[0], 3.5f);
    EXPECT_FLOAT_EQ(out[1], -3.0f);
    EXPECT_FLOAT_EQ(out[2], 10.5f);
    EXPECT_FLOAT_EQ(out[3], 99.0f);  // three floats written, no more

    FEKeyTrack c;
    Fill(c, FE_PARAM_COLOR, FE_INTERP_LINEAR, FE_ACTION_HOLD, 100,
         {{-1, {100, 100, 100, 255}}, {0, {0, 0, 0, 0}}, {100, {100, -100, 3, -255}}});
    int col[4];
    FEKeyInterp(&c, 50, col);
    EXPECT_EQ(col[0], 150);
    EXPECT_EQ(col[1], 51);    // 100 + (int)(0.5 - 50)
    EXPECT_EQ(col[2], 102);   // 0.5 + 1.5 = 2
    EXPECT_EQ(col[3], 128);   // 255 + (int)(0.5 - 127.5) = 255 - 127
}

TEST(ScriptTracks, QuaternionKeysTurnTheBase)
{
    const float s = std::sqrt(0.5f);
    // Base: a quarter turn about z. Keys relative to it: none, then a
    // quarter turn about z more.
    FEKeyTrack q;
    Fill(q, FE_PARAM_QUATERNION, FE_INTERP_LINEAR, FE_ACTION_HOLD, 100,
         {{-1, {0, 0, s, s}}, {0, {0, 0, 0, 1}}, {100, {0, 0, s, s}}});
    float out[4];
    FEKeyInterp(&q, 100, out);  // t = 1: key times base = half a turn
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    EXPECT_NEAR(out[2], 1.0f, 1e-6f);
    EXPECT_NEAR(out[3], 0.0f, 1e-6f);
    FEKeyInterp(&q, 50, out);  // half of the extra quarter: 3/8 of a turn
    EXPECT_NEAR(out[2], std::sin(3.0f * 3.14159265f / 8.0f), 2e-3f);
    EXPECT_NEAR(out[3], std::cos(3.0f * 3.14159265f / 8.0f), 2e-3f);
    // The keys themselves are not changed by the evaluation.
    EXPECT_FLOAT_EQ(reinterpret_cast<const float*>(q.pKeys[2].pData)[3], s);
}

TEST(ScriptTracks, QuaternionProductAndMatrix)
{
    const float s = std::sqrt(0.5f);
    FEQuaternion zq{0, 0, s, s};
    FEQuaternion r = FEQuatMultiply(zq, zq);
    EXPECT_NEAR(r.z, 1.0f, 1e-6f);
    EXPECT_NEAR(r.w, 0.0f, 1e-6f);
    bMatrix4 m;
    zq.GetMatrix(&m);
    // Row vectors: x times the matrix of a quarter turn about z gives y.
    EXPECT_NEAR(m[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(m[0].y, 1.0f, 1e-6f);
    EXPECT_NEAR(m[1].x, -1.0f, 1e-6f);
    EXPECT_NEAR(m[2].z, 1.0f, 1e-6f);
    EXPECT_EQ(m[3].w, 1.0f);
}

TEST(ScriptTracks, KeysStaySortedAndValuesAreRelativeToTheBase)
{
    FEKeyTrack track;
    Fill(track, FE_PARAM_VECTOR3, FE_INTERP_LINEAR, FE_ACTION_HOLD, 100, {{-1, {1, 1, 1}}, {100, {0, 0, 0}}});
    EXPECT_TRUE(track.SetKeyValueAt(50, FEVector3{5, 6, 7}));    // created
    EXPECT_FALSE(track.SetKeyValueAt(100, FEVector3{2, 2, 2}));  // existed
    ASSERT_EQ(track.NumKeys, 3);
    EXPECT_EQ(track.pKeys[1].tTime, 50);
    const float* k1 = reinterpret_cast<const float*>(track.pKeys[1].pData);
    EXPECT_FLOAT_EQ(k1[0], 4.0f);
    EXPECT_FLOAT_EQ(k1[2], 6.0f);
    EXPECT_FALSE(track.SetKeyValueAt(-1, FEVector3{3, 3, 3}));  // the base holds the value itself
    EXPECT_FLOAT_EQ(reinterpret_cast<const float*>(track.pKeys[0].pData)[0], 3.0f);

    FEKeyNode k{};
    k.tTime = 50;
    EXPECT_EQ(track.InsertKey(&k), 2);  // after the key of equal time
    EXPECT_EQ(track.GetKeyIndexAt(60), 3);
    EXPECT_EQ(track.GetKeyIndexAt(1000), 3);
    track.DeleteKey(2);
    track.DeleteKey(7);
    EXPECT_EQ(track.NumKeys, 3);

    FEKeyTrack none;
    none.ParamType = FE_PARAM_VECTOR3;
    EXPECT_FALSE(none.SetKeyValueAt(0, FEVector3{1, 1, 1}));
    EXPECT_EQ(none.NumKeys, 0);
    EXPECT_EQ(none.CreateKeyAt(0), nullptr);
}

TEST(ScriptTracks, BaseValueMovesTheWholeTrackThroughAPoint)
{
    FEKeyTrack track;
    Fill(track, FE_PARAM_VECTOR3, FE_INTERP_LINEAR, FE_ACTION_HOLD, 100,
         {{-1, {0, 0, 0}}, {0, {0, 0, 0}}, {100, {10, 0, 0}}});
    track.SetBaseValueAt(50, FEVector3{100, 1, 2});
    float out[3];
    FEKeyInterp(&track, 50, out);
    EXPECT_FLOAT_EQ(out[0], 100.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    FEKeyInterp(&track, 100, out);
    EXPECT_FLOAT_EQ(out[0], 105.0f);
}

TEST(ScriptTracks, KeyArraysAreBoundedByThePoolBlock)
{
    FEKeyTrack track;
    track.ParamType = FE_PARAM_INT;
    track.ParamSize = 4;
    FEKeyNode k{};
    for (int i = 0; i < 1024; ++i) {
        k.tTime = i;
        ASSERT_EQ(track.InsertKey(&k), i);
    }
    k.tTime = 5000;
    EXPECT_EQ(track.InsertKey(&k), -1);
    EXPECT_EQ(track.NumKeys, 1024);
    EXPECT_EQ(track.pKeys[1023].tTime, 1023);

    FEKeyTrack copy;
    copy = track;
    EXPECT_EQ(copy.NumKeys, 1024);
    EXPECT_NE(copy.pKeys, track.pKeys);
}
