// The crowd's five emotions: how they rise, drain, lock and floor, and how
// the looping samples follow them.
#include "crowd_fixture.h"

#include <cmath>

namespace {

using crowdtest::CrowdTest;

class CrowdEmotions : public CrowdTest {
protected:
    void Started()
    {
        crowd->ResetEmotions();
        crowd->m_bStarted = true;
        crowd->m_bPaused = false;
    }
    void Step(float dt, int count)
    {
        for (int i = 0; i < count; ++i)
            crowd->UpdateEmotions(dt);
    }
    float Current(eEmotionType e) const { return crowd->m_fEmotionCurrent[e]; }
};

TEST_F(CrowdEmotions, ExcitementRisesToItsTargetThenDrainsToItsFloor)
{
    Started();
    Step(0.1f, 50);
    EXPECT_NEAR(Current(EMOTION_EXCITEMENT), 0.25f, 0.006f);  // 0.05 a second
    Step(0.1f, 50);
    EXPECT_NEAR(Current(EMOTION_EXCITEMENT), 0.5f, 0.006f);
    // Once reached, the target falls back to the floor and the level drains
    // at 0.04 a second.
    Step(0.1f, 2);
    EXPECT_NEAR(crowd->m_fEmotionTarget[EMOTION_EXCITEMENT], Current(EMOTION_EXCITEMENT), 1e-6f);
    const float before = Current(EMOTION_EXCITEMENT);
    Step(0.1f, 10);
    EXPECT_NEAR(before - Current(EMOTION_EXCITEMENT), 0.04f, 0.002f);
    Step(0.1f, 200);
    EXPECT_NEAR(Current(EMOTION_EXCITEMENT), 0.2f, 0.001f);

    // The other emotions reach their own starting targets at their own rates.
    EXPECT_NEAR(Current(EMOTION_PLEASED), 0.0f, 0.001f);  // rose to its ceiling 0.45, drained to 0
    EXPECT_EQ(Current(EMOTION_ANGER), 0.0f);
}

TEST_F(CrowdEmotions, ALockHoldsItsLevelAgainstTheDrainUntilReleased)
{
    Started();
    crowd->m_bEmotionLocked[EMOTION_EXCITEMENT] = true;
    crowd->m_bEmotionLockedMaxVolume[EMOTION_EXCITEMENT] = 0.95f;
    crowd->m_fEmotionDrainPerSecond[EMOTION_EXCITEMENT] = 5.0f;
    crowd->m_fEmotionDrainDefault[EMOTION_EXCITEMENT] = 5.0f;
    Step(1.0f, 25);
    EXPECT_NEAR(Current(EMOTION_EXCITEMENT), 0.95f, 1e-5f);
    Step(1.0f, 25);
    EXPECT_NEAR(Current(EMOTION_EXCITEMENT), 0.95f, 1e-5f);
    // Unlocked, the level drains from where the lock held it.
    crowd->m_bEmotionLocked[EMOTION_EXCITEMENT] = false;
    crowd->m_fEmotionDrainPerSecond[EMOTION_EXCITEMENT] = 0.04f;
    crowd->m_fEmotionDrainDefault[EMOTION_EXCITEMENT] = 0.04f;
    Step(1.0f, 1);
    EXPECT_NEAR(Current(EMOTION_EXCITEMENT), 0.91f, 1e-4f);
    Step(1.0f, 30);
    EXPECT_NEAR(Current(EMOTION_EXCITEMENT), 0.2f, 1e-4f);
}

TEST_F(CrowdEmotions, AShortFrameCountsAsAThirtiethOfASecond)
{
    const struct {
        float dt;
        float expected;  // excitement after one step
    } cases[] = {
        {1.0f / 60.0f, 0.05f / 30.0f},
        {1.0f / 30.0f, 0.05f / 30.0f},
        {0.0f, 0.05f / 30.0f},
        {0.5f, 0.025f},
    };
    for (const auto& c : cases) {
        Started();
        crowd->UpdateEmotions(c.dt);
        EXPECT_NEAR(Current(EMOTION_EXCITEMENT), c.expected, 1e-6f) << c.dt;
    }
}

TEST_F(CrowdEmotions, NothingMovesWhilePausedOrBeforeTheStart)
{
    Started();
    crowd->m_bPaused = true;
    Step(1.0f, 5);
    EXPECT_EQ(Current(EMOTION_EXCITEMENT), 0.0f);
    crowd->m_bPaused = false;
    crowd->m_bStarted = false;
    Step(1.0f, 5);
    EXPECT_EQ(Current(EMOTION_EXCITEMENT), 0.0f);
    crowd->m_bStarted = true;
    Step(1.0f, 1);
    EXPECT_GT(Current(EMOTION_EXCITEMENT), 0.0f);
}

TEST_F(CrowdEmotions, BoostsAreTakenOnceAndTargetsStayUnderTheirCeiling)
{
    Started();
    crowd->m_fEmotionBoostAmount[EMOTION_ANGER] = 0.3f;
    crowd->m_fEmotionTarget[EMOTION_PLEASED] = 3.0f;
    crowd->UpdateEmotions(0.1f);
    EXPECT_EQ(crowd->m_fEmotionBoostAmount[EMOTION_ANGER], 0.0f);
    EXPECT_NEAR(crowd->m_fEmotionTarget[EMOTION_ANGER], 0.3f, 1e-6f);
    EXPECT_NEAR(crowd->m_fEmotionTarget[EMOTION_PLEASED], 0.45f, 1e-6f);
    // The level follows the boosted target at the raise rate, not at once.
    EXPECT_NEAR(Current(EMOTION_ANGER), 0.05f, 1e-6f);
}

TEST_F(CrowdEmotions, AnticipationFloorFollowsTheCarriersDistanceFromTheNet)
{
    const struct {
        float distance;
        bool behind;
        float floor;
    } cases[] = {
        {3.831f, false, 20.0f / 23.831f},
        {3.831f, true, 10.0f / 23.831f},
        {0.0f, false, 1.0f},
        {23.7f, false, 0.131f / 23.831f},
        {23.75f, false, 0.0f},  // within 0.1 of the edge: the default
        {24.0f, false, 0.0f},
        {24.0f, true, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(tCrowdSound::AnticipationFloor(c.distance, c.behind, 0.0f), c.floor, 1e-4f)
            << c.distance << (c.behind ? " behind" : "");
    EXPECT_EQ(tCrowdSound::AnticipationFloor(30.0f, false, 0.125f), 0.125f);
}

TEST_F(CrowdEmotions, ResumingRestartsTheLoopsAQuarterSecondLaterAndTheyFollowTheLevels)
{
    Started();
    bSample* excited = crowd->m_arryCrowdBank[EMOTION_EXCITEMENT].Loop(0);
    bSample* pleased = crowd->m_arryCrowdBank[EMOTION_PLEASED].Loop(0);
    bSample* anticipation = crowd->m_arryCrowdBank[EMOTION_ANTICIPATION].Loop(0);
    ASSERT_NE(excited, nullptr);
    ASSERT_NE(pleased, nullptr);
    ASSERT_NE(anticipation, nullptr);

    crowd->Pause(true);
    EXPECT_FALSE(crowd->m_bStartDelayedSamples);
    crowd->Pause(false);
    EXPECT_TRUE(crowd->m_bStartDelayedSamples);
    crowd->Update(1.0f / 30.0f);
    EXPECT_FALSE(excited->IsPlaying());  // not yet: the delay has not passed

    // A quarter second and a little more, in cycles of the 300 MHz counter.
    crowd->m_nDelayedSampleLastTick = bGetTicker() - 300u * 300000u;
    crowd->Update(1.0f / 30.0f);
    EXPECT_FALSE(crowd->m_bStartDelayedSamples);
    EXPECT_TRUE(excited->IsPlaying());
    EXPECT_TRUE(pleased->IsPlaying());
    EXPECT_TRUE(anticipation->IsPlaying());

    for (int i = 0; i < 30; ++i)
        crowd->Update(0.1f);
    EXPECT_GT(Current(EMOTION_EXCITEMENT), 0.1f);
    EXPECT_FLOAT_EQ(excited->m_fCurrentVolume, Current(EMOTION_EXCITEMENT));
    EXPECT_FLOAT_EQ(pleased->m_fCurrentVolume, Current(EMOTION_PLEASED));

    // Pausing holds the loops and does not re-arm the start.
    crowd->Pause(true);
    EXPECT_TRUE(crowd->m_bPaused);
    EXPECT_FALSE(crowd->m_bStartDelayedSamples);
}

} // namespace
