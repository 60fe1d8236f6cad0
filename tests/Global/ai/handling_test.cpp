/*
 * Checks the handling globals in three ways: the derived ones as they stand at start-up, the same
 * ones after their sources change and InitHandlingValues() runs, and a set of plain tuning
 * constants. The globals are shared by the whole test program, so the test that changes them puts
 * them back.
 */
#include <gtest/gtest.h>

#include "Global/src/ai/handling.h"

namespace {

// Nothing here calls InitHandlingValues(), so the derived values must already be in place when the
// test starts.
TEST(Handling, DerivedValuesAreReadyBeforeAnyMatch)
{
    EXPECT_FLOAT_EQ(g_fTuneStandStillAccel, 13.75f);
    EXPECT_FLOAT_EQ(gShotSmokingSpeed, 27.9f);
    EXPECT_FLOAT_EQ(gTurboRequiredForBigShot, 50.0f);
    EXPECT_FLOAT_EQ(gTurboRequiredForBigCheck, 50.0f);
    EXPECT_FLOAT_EQ(gMajorPunchDamage, 6.9f);
}

TEST(Handling, DerivedValuesFollowTheirSources)
{
    // Saved because later tests read these globals too; SkatingValues expects tweakAcceleration to
    // be 5.5.
    const float accel = tweakAcceleration, shot = gShotSpeedHighBound, turbo = gMaxTurbo, punch = gLightPunch3Damage;
    tweakAcceleration = 4.0f;
    gShotSpeedHighBound = 10.0f;
    gMaxTurbo = 80.0f;
    gLightPunch3Damage = 5.0f;
    InitHandlingValues();
    // The factor is 2.5: 4.0 gives 10.0 here, as 5.5 gives 13.75 at start-up. EXPECT rather than
    // ASSERT lets the restore below run even when a check fails.
    EXPECT_FLOAT_EQ(g_fTuneStandStillAccel, 10.0f);
    EXPECT_FLOAT_EQ(gShotSmokingSpeed, 9.3f);
    EXPECT_FLOAT_EQ(gTurboRequiredForBigShot, 40.0f);
    EXPECT_FLOAT_EQ(gTurboRequiredForBigCheck, 40.0f);
    EXPECT_FLOAT_EQ(gMajorPunchDamage, 4.9f);
    tweakAcceleration = accel;
    gShotSpeedHighBound = shot;
    gMaxTurbo = turbo;
    gLightPunch3Damage = punch;
    // Restoring the sources is not enough; this second call brings the derived values back in step
    // with them.
    InitHandlingValues();
    EXPECT_FLOAT_EQ(g_fTuneStandStillAccel, 13.75f);
}

// The skating code leans on these: the standing-start, stride, turbo and
// braking rates, the top-speed range, and the turn steps whose lower bound
// is the larger one.
TEST(Handling, SkatingValues)
{
    const struct {
        const char* name;
        float value, expected;
    } cases[] = {
        {"tweakAcceleration", tweakAcceleration, 5.5f},
        {"tweakDeceleration", tweakDeceleration, 7.5f},
        {"gTurboAcceleration", gTurboAcceleration, 10.0f},
        {"gTurboDeceleration", gTurboDeceleration, 2.5f},
        {"gSpeedHighBound", gSpeedHighBound, 8.19f},
        {"gSpeedLowBound", gSpeedLowBound, 4.64f},
        {"g_fTurnSeekPercentUpperBound", g_fTurnSeekPercentUpperBound, 0.005f},
        {"g_fPuckCarrierTurnSeekPercentLowerBound", g_fPuckCarrierTurnSeekPercentLowerBound, 0.003f},
        {"P_HIGH_DIST", P_HIGH_DIST, 3.4f},
    };
    // The name in the message tells which row failed, and the remaining rows are still checked.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.value, c.expected) << c.name;
    EXPECT_GT(g_nTurnMaxStepLowerBound, g_nTurnMaxStepUpperBound);
    EXPECT_GT(g_nPuckCarrierTurnBodyMaxStepLowerBound, g_nPuckCarrierTurnBodyMaxStepUpperBound);
    EXPECT_EQ(gDifficultyLevelBase[0], 4);
    EXPECT_EQ(gDifficultyLevelBase[3], gDifficultyLevelMax);
    EXPECT_EQ(gnFightDelay[4], 80);
    EXPECT_FLOAT_EQ(gfPunchProbability[0], 0.325f);
}

}  // namespace
