/*
 * Checks GaussianRandom against the table it works from. One uniform draw from 0 to 5000 picks a
 * row of slope and intercept, and the line gives the distance from the mean in standard
 * deviations. The tests peek at the coming draw, work the result out themselves and compare; the
 * fixture restores the shared seed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/intersct.h"

namespace {

class GaussianTest : public ::testing::Test {
protected:
    void SetUp() override { savedSeed = g_unGameRandomSeed; }
    void TearDown() override { g_unGameRandomSeed = savedSeed; }
    // The uniform draw GaussianRandom will make next, without using it up.
    static float PeekUniform()
    {
        // Winding the seed back leaves the same draw for GaussianRandom to make.
        const unsigned int seed = g_unGameRandomSeed;
        const float r = GameRandomDebug(5000.0f, __FILE__, __LINE__);
        g_unGameRandomSeed = seed;
        return r;
    }
    unsigned int savedSeed = 0;
};

TEST_F(GaussianTest, MapsEachDrawThroughItsRowOfTheTable)
{
    g_unGameRandomSeed = 12345;
    std::vector<int> rowsSeen(NUM_NORMAL_SEGMENTS, 0);
    for (int i = 0; i < 4000; ++i) {
        const float r = PeekUniform();
        // Each row spans 250, so r = 600 falls in row 2. The cap keeps a draw at the very top
        // inside the table.
        const int k = std::min(static_cast<int>(r / 250.0f), NUM_NORMAL_SEGMENTS - 1);
        ++rowsSeen[k];
        float z = static_cast<float>(g_fStandardNormalDistribution[k][0] * r + g_fStandardNormalDistribution[k][1]);
        if (k & 1)
            z = -z;
        const float g = GaussianRandom(3.0f, 2.0f);
        ASSERT_FLOAT_EQ(g, 3.0f + 2.0f * z) << "r " << r;
        // The tail ends at 2.885 deviations, so nothing lies more than 5.77 from the mean of 3.
        ASSERT_LE(std::fabs(g - 3.0f), 2.0f * 2.885f) << "r " << r;
        // Odd rows give the negative half, even rows the positive half.
        if (k & 1) {
            ASSERT_LE(g, 3.0f);
        }
        else
            ASSERT_GE(g, 3.0f);
        if (k == 1) {
            ASSERT_GE(z, -0.155f);
            ASSERT_LE(z, -0.077f);
        }
    }
    // 4000 draws must reach every row, or part of the table would go unchecked.
    for (int k = 0; k < NUM_NORMAL_SEGMENTS; ++k)
        EXPECT_GT(rowsSeen[k], 0) << "row " << k;
}

TEST_F(GaussianTest, TableEndsNearZeroAndNearTheTail)
{
    const double (&t)[NUM_NORMAL_SEGMENTS][2] = g_fStandardNormalDistribution;
    EXPECT_NEAR(t[0][1], 0.0, 0.001);
    EXPECT_NEAR(t[19][0] * 5000.0 + t[19][1], 2.88, 0.01);
    // Each row meets the next where they join (a mistyped digit shows here);
    // only the steep last row starts lower than the one before it ends.
    for (int k = 0; k + 2 < NUM_NORMAL_SEGMENTS; ++k) {
        // The draw at which rows k and k + 1 meet, 250 for the first pair.
        const double r = 250.0 * (k + 1);
        EXPECT_NEAR(t[k][0] * r + t[k][1], t[k + 1][0] * r + t[k + 1][1], 0.01) << k;
    }
}

TEST_F(GaussianTest, TakesOneDrawAndRepeatsFromTheSameSeed)
{
    // Makes one plain draw to learn the state that a single GaussianRandom must leave.
    g_unGameRandomSeed = 777;
    GameRandomDebug(5000.0f, __FILE__, __LINE__);
    const unsigned int afterOne = g_unGameRandomSeed;
    g_unGameRandomSeed = 777;
    std::vector<float> first;
    first.push_back(GaussianRandom(0.0f, 1.0f));
    EXPECT_EQ(g_unGameRandomSeed, afterOne);
    for (int i = 0; i < 20; ++i)
        first.push_back(GaussianRandom(0.0f, 1.0f));
    g_unGameRandomSeed = 777;
    for (float expected : first)
        EXPECT_EQ(GaussianRandom(0.0f, 1.0f), expected);
}

}  // namespace
