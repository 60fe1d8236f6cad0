#include <gtest/gtest.h>

#include "Global/src/sound/SkatingSound.h"
#include "bWare/inc/bDebug.h"
#include "tests/Global/sound/sfx_library_fixture.h"

namespace sfxtest {
namespace {

class Skating : public SfxLibraryTest {
protected:
    void SetUp() override
    {
        SfxLibraryTest::SetUp();
        skates = sfx->m_pSkatingSound;
        // The test region has none of the skate samples: every set is built
        // with both entries absent.
        skates->GetIceSkateReferences(common);
    }
    // Gives a set two of the region's samples.
    void Fill(int set, const char* a, const char* b)
    {
        skates->m_SkateSampleSet[set].m_SkateSample[0].pSample = Sample(a);
        skates->m_SkateSampleSet[set].m_SkateSample[1].pSample = Sample(b);
    }

    cSkatingSound* skates = nullptr;
};

TEST_F(Skating, EightSetsOfTwoAreBuiltInOrder)
{
    ASSERT_EQ(skates->m_nNumSets, 8);
    const int ids[] = {skates->m_nSkateShortTurnSetId,        skates->m_nSkateTurnLongTurnSetId,
                       skates->m_nSkateStopShortSetId,        skates->m_nSkateStopLongSetId,
                       skates->m_nSkateScrapeShortSetId,      skates->m_nSkateScrapeLongSetId,
                       skates->m_nSkateScrapeSlideShortSetId, skates->m_nSkateScrapeSlideLongSetId};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ids[i], i);
        EXPECT_EQ(skates->m_SkateSampleSet[i].m_nNumSamples, 2);
        EXPECT_EQ(skates->m_SkateSampleSet[i].m_SkateSample[0].pSample, nullptr);
    }
    skates->ReleaseReferences();
    EXPECT_EQ(skates->m_nNumSets, 0);
    skates->GetIceSkateReferences(nullptr);
    EXPECT_EQ(skates->m_nNumSets, 0);
}

// Each movement takes its set by strength: below 30 the short variant.
TEST_F(Skating, TheMovementAndItsStrengthChooseTheSet)
{
    struct Case {
        tSoundEventType type;
        float intensity;
        int set;
    };
    const Case cases[] = {
        {ET_SE_ANIM_SKATE_TURN, 10.0f, 0},         {ET_SE_ANIM_SKATE_TURN, 30.0f, 1},
        {ET_SE_ANIM_SKATE_STOP, 15.0f, 2},         {ET_SE_ANIM_SKATE_STOP, 45.0f, 3},
        {ET_SE_ANIM_SKATE_SCRAPE, 29.9f, 4},       {ET_SE_ANIM_SKATE_SCRAPE, 31.0f, 5},
        {ET_SE_ANIM_SKATE_STRIDE_SLIDE, 1.0f, 6},  {ET_SE_ANIM_SKATE_STRIDE_SLIDE, 30.0f, 7},
        {ET_SE_ANIM_SKATE_STRIDE, 10.0f, -1},      {ET_SE_PUCKHITICE, 40.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " at " << c.intensity);
        unsigned int before[8];
        for (int s = 0; s < 8; ++s)
            before[s] = skates->m_SkateSampleSet[s].m_nLastUsedSampleId;
        skates->Play(c.type, c.intensity, bVector3(0.0f, 0.0f, 0.0f));
        for (int s = 0; s < 8; ++s)
            EXPECT_EQ(skates->m_SkateSampleSet[s].m_nLastUsedSampleId, before[s] + (s == c.set ? 1u : 0u)) << s;
    }
}

// A stop sounds for a time that grows with its strength, the two samples of
// a set in turn; the update cuts each off when its time is up.
TEST_F(Skating, AStopSoundsInTurnAndIsCutOffByStrength)
{
    Fill(skates->m_nSkateStopShortSetId, "RotateA", "RotateB");
    Fill(skates->m_nSkateStopLongSetId, "OrderA", "OrderB");
    const bVector3 at(3.0f, 4.0f, 0.0f);
    skates->Play(ET_SE_ANIM_SKATE_STOP, 15.0f, at);
    skates->Play(ET_SE_ANIM_SKATE_STOP, 15.0f, at);
    skates->Play(ET_SE_ANIM_SKATE_STOP, 45.0f, at);
    const sSkateSample* shortStops = skates->m_SkateSampleSet[skates->m_nSkateStopShortSetId].m_SkateSample;
    const sSkateSample& longStop = skates->m_SkateSampleSet[skates->m_nSkateStopLongSetId].m_SkateSample[0];
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(shortStops[i].bIsPlaying) << i;
        EXPECT_FLOAT_EQ(shortStops[i].fStopTime, 500.0f);
        EXPECT_NE(shortStops[i].pSample->m_pVoice, nullptr) << i;
    }
    EXPECT_TRUE(longStop.bIsPlaying);
    EXPECT_FLOAT_EQ(longStop.fStopTime, 1500.0f);
    EXPECT_EQ(skates->m_SkateSampleSet[skates->m_nSkateStopLongSetId].m_SkateSample[1].bIsPlaying, false);

    // 0.6 s later by the ticker: the short ones are done, the long one is not.
    const unsigned int now = bGetTicker();
    const unsigned int ticksPerMs = 300000;
    for (sSkateSample* s : {&skates->m_SkateSampleSet[skates->m_nSkateStopShortSetId].m_SkateSample[0],
                            &skates->m_SkateSampleSet[skates->m_nSkateStopShortSetId].m_SkateSample[1],
                            &skates->m_SkateSampleSet[skates->m_nSkateStopLongSetId].m_SkateSample[0]})
        s->nStartFrameCount = now - 600 * ticksPerMs;
    ASSERT_NEAR(bGetTickerDifference(now - 600 * ticksPerMs, now), 600.0f, 1.0f);
    skates->Update();
    EXPECT_FALSE(shortStops[0].bIsPlaying);
    EXPECT_FALSE(shortStops[1].bIsPlaying);
    EXPECT_EQ(shortStops[0].pSample->m_pVoice, nullptr);
    EXPECT_TRUE(longStop.bIsPlaying);
    EXPECT_NE(longStop.pSample->m_pVoice, nullptr);
}

// Before the region hands its sets over, and for an absent sample, nothing
// plays.
TEST_F(Skating, NoSetsOrNoSampleNoSound)
{
    bSample* a = Sample("RotateA");
    skates->Play(ET_SE_ANIM_SKATE_TURN, 10.0f, bVector3(0.0f, 0.0f, 0.0f));  // absent entry
    EXPECT_FALSE(skates->m_SkateSampleSet[0].m_SkateSample[0].bIsPlaying);
    skates->ReleaseReferences();
    Fill(0, "RotateA", "RotateB");
    skates->Play(ET_SE_ANIM_SKATE_TURN, 10.0f, bVector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(a->m_pVoice, nullptr);
    EXPECT_EQ(skates->m_SkateSampleSet[0].m_nLastUsedSampleId, 0u);
}

// The manager sends skating movements to the skating sets, recorded for the
// replay like every other effect.
TEST_F(Skating, TheManagerSendsSkateMovementsToTheSets)
{
    Fill(skates->m_nSkateStopShortSetId, "RotateA", "RotateB");
    sfx->PlaySoundEffect(ET_SE_ANIM_SKATE_STOP, bVector3(1.0f, 1.0f, 0.0f), 12, -1, -1);
    const sSkateSample& entry = skates->m_SkateSampleSet[skates->m_nSkateStopShortSetId].m_SkateSample[0];
    EXPECT_TRUE(entry.bIsPlaying);
    EXPECT_FLOAT_EQ(entry.fStopTime, 400.0f);
    const std::vector<_structReplaySound> r = Records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].EventType, static_cast<unsigned>(ET_SE_ANIM_SKATE_STOP));
    EXPECT_EQ(r[0].Intensity, 12u);
}

}  // namespace
}  // namespace sfxtest
