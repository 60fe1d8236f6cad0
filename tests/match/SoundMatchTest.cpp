// The game's sound through a short match: the arena's regions load behind
// the first frames, the library runs every frame, and the stoppage's whistle
// reaches the effects.
#include <gtest/gtest.h>

#include "Global/src/sound/Sound.h"
#include "bSound/src/Psx2/bSoundLog.h"
#include "tests/match/MatchFixture.h"
#include "tests/match/RuleScenes.h"

namespace {

// Keeps the whistles the sound object hands to the effects.
class WhistleCount : public tSFXManager {
public:
    void PlaySoundEffect(tSoundEventType type, const bVector3&, unsigned int, int, int) override
    {
        if (type == kWhistle)
            ++whistles;
    }
    static constexpr tSoundEventType kWhistle = static_cast<tSoundEventType>(36);
    int whistles = 0;
};

class SoundMatch : public MatchTest {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        saved = pSndFX;
        pSndFX = &effects;
    }
    void TearDown() override
    {
        MatchTest::TearDown();
        pSndFX = saved;
    }
    WhistleCount effects;
    tSFXManager* saved = nullptr;
};

TEST_F(SoundMatch, TheArenaSoundLoadsAndTheLibraryRunsThroughAStoppage)
{
    bSoundLog::Clear();
    tRuleSceneRun run;
    std::string why;
    ASSERT_TRUE(PlayRuleScene(driver, RS_SMOTHERED_PUCK, &run, &why, 1)) << why;

    const std::vector<tSeenEvent> asked = driver.EventsOf(ET_ARENA_LOADCOMMON);
    const std::vector<tSeenEvent> loaded = driver.EventsOf(ET_ARENA_SOUND_LOADED);
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_EQ(loaded.size(), 1u) << "the arena's sound never finished loading";
    EXPECT_GE(loaded[0].frame, asked[0].frame);
    ASSERT_NE(pSound, nullptr);
    EXPECT_EQ(pSound->m_bSoundLoadInProgress, 0);
    EXPECT_EQ(tSound::m_loadingState, static_cast<uint32_t>(SOUND_LOAD_IDLE));
    EXPECT_STREQ(pSound->m_pCommonRegionName, "ArenaCommon");

    // The library's update ran in (nearly) every frame of the match; it is
    // held back only when less than 8 ms have passed.
    EXPECT_GE(static_cast<long>(bSoundLog::Updates()), run.whistleFrame / 2);
    // Every whistle but the silent kind sounds.
    int blown = 0;
    for (const tSeenEvent& e : driver.EventsOf(ET_WHISTLE_BLOWN))
        blown += e.subType != 4;
    EXPECT_GE(blown, 1);
    EXPECT_EQ(effects.whistles, blown);
}

} // namespace
