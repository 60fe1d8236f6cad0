/*
 * Checks the match's random stream, which lives in the single global g_unGameRandomSeed, and the
 * limit on a match frame's length. The stream tests set the seed, draw, and compare either the
 * values drawn or the seed left behind. The fixture saves the seed first and puts it back
 * afterwards, so no test passes its own on to the next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Global/src/ai/Game.h"

namespace {

// Draws a mixed run of integer and float draws, as play does.
std::vector<float> DrawRun(unsigned int seed)
{
    g_unGameRandomSeed = seed;
    std::vector<float> out;
    // Every third draw is a float and the integer ranges grow from 1000, so a repeat has to match
    // across kinds and ranges.
    for (int i = 0; i < 64; ++i) {
        if (i % 3 == 2)
            out.push_back(GameRandomDebug(7.5f, __FILE__, __LINE__));
        else
            out.push_back(static_cast<float>(GameRandomDebug(1000 + i, __FILE__, __LINE__)));
    }
    return out;
}

class GameRandomTest : public ::testing::Test {
protected:
    void SetUp() override { saved = g_unGameRandomSeed; }
    void TearDown() override { g_unGameRandomSeed = saved; }
    unsigned int saved = 0;
};

TEST_F(GameRandomTest, TheSameSeedRepeatsBitForBit)
{
    const std::vector<float> a = DrawRun(0x1234567u);
    const std::vector<float> b = DrawRun(0x1234567u);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], b[i]) << "draw " << i;
    // A seed just one higher must already give a different run.
    EXPECT_NE(a, DrawRun(0x1234568u));
}

// The seeds with the top bit set show that the modulo is unsigned: 2147483653 % 10 is 3, where a
// signed one would come out negative. A range of -1 skips the modulo.
TEST_F(GameRandomTest, AnIntegerIsTheStreamBeforeTheStepModuloTheRange)
{
    struct Case {
        unsigned int seed;
        int range;
        int expected;
    };
    const Case cases[] = {
        {12345u, 100, 45},
        {12345u, 1, 0},
        {12345u, -1, 12345},  // the whole value
        {0x80000005u, 10, static_cast<int>(0x80000005u % 10u)},
        {0x80000005u, -1, static_cast<int>(0x80000005u)},
    };
    for (const Case& c : cases) {
        g_unGameRandomSeed = c.seed;
        EXPECT_EQ(GameRandomDebug(c.range, "x", 1), c.expected) << c.seed << " % " << c.range;
        EXPECT_NE(g_unGameRandomSeed, c.seed) << "the stream advances";
    }
}

TEST_F(GameRandomTest, EveryDrawAdvancesTheOneStreamAlike)
{
    // An integer and a float draw from the same state leave the same state,
    // so the order of draws, not their kind, decides what follows.
    g_unGameRandomSeed = 99u;
    GameRandomDebug(10, "x", 1);
    const unsigned int afterInt = g_unGameRandomSeed;
    g_unGameRandomSeed = 99u;
    GameRandomDebug(10.0f, "x", 1);
    EXPECT_EQ(g_unGameRandomSeed, afterInt);

    // The state left by the float draw above predicts the next integer.
    g_unGameRandomSeed = afterInt;
    const unsigned int next = g_unGameRandomSeed;
    EXPECT_EQ(GameRandomDebug(1000, "a", 1), static_cast<int>(next % 1000u));
}

// Zero may be drawn; the upper end may not.
TEST_F(GameRandomTest, FloatsStayInsideTheRange)
{
    g_unGameRandomSeed = 7u;
    for (int i = 0; i < 2000; ++i) {
        const float f = GameRandomDebug(3.0f, "x", 1);
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 3.0f);
    }
}

// A frame over 0.1 s is replaced, not cut to the limit: 0.25 s counts as 1/60 s, not as 0.1 s.
TEST(MatchFrameTime, LongFramesCountAsOneFrameAt60Hz)
{
    struct Case {
        float elapsed;
        float expected;
    };
    const Case cases[] = {
        {0.25f, 1.0f / 60.0f},
        {0.1f, 0.1f},  // exactly the limit is used unchanged
        {0.100001f, 1.0f / 60.0f},
        {1.0f / 30.0f, 1.0f / 30.0f},
        {0.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampMatchFrameTime(c.elapsed), c.expected) << c.elapsed;
}

}  // namespace
