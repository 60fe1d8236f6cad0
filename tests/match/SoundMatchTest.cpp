// The game's sound through a short match: the arena's regions load behind
// the first frames, the library runs every frame, the crowd comes with the
// arena, play and the stoppage's whistle take channels, and the mix is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "Global/src/ai/Game.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/sound/CrowdSound.h"
#include "Global/src/sound/Sound.h"
#include "bSound/src/Psx2/bSample.h"
#include "host/iop/sound/SoundModule.h"
#include "bSound/src/Psx2/bSoundLog.h"
#include "tests/match/MatchFixture.h"
#include "tests/match/RuleScenes.h"

namespace {

class SoundMatch : public MatchTest {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        sndSetCapture(true);
    }
    void TearDown() override
    {
        sndSetCapture(false);
        sndTakeCapture();
        MatchTest::TearDown();
    }
};

// The loudest sample of the mix, left or right.
int Peak(const std::vector<int16_t>& mix, size_t from)
{
    int peak = 0;
    for (size_t i = from; i < mix.size(); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(mix[i])));
    return peak;
}

TEST_F(SoundMatch, TheArenaSoundLoadsAndTheLibraryRunsThroughAStoppage)
{
    bSoundLog::Clear();
    tRuleSceneRun run;
    std::string why;
    ASSERT_TRUE(PlayRuleScene(driver, RS_SMOTHERED_PUCK, &run, &why, 1)) << why;

    const std::vector<tSeenEvent> asked = driver.EventsOf(ET_ARENA_LOADCOMMON);
    const std::vector<tSeenEvent> loaded = driver.EventsOf(ET_ARENA_SOUND_LOADED);
    ASSERT_EQ(asked.size(), 1u);
    // The load screen reports its own sound loaded first, then the arena.
    ASSERT_EQ(loaded.size(), 2u) << "the arena's sound never finished loading";
    EXPECT_GE(loaded[1].frame, asked[0].frame);
    ASSERT_NE(pSound, nullptr);
    EXPECT_EQ(pSound->m_bSoundLoadInProgress, 0);
    EXPECT_EQ(tSound::m_loadingState, static_cast<uint32_t>(SOUND_LOAD_IDLE));
    EXPECT_STREQ(pSound->m_pCommonRegionName, "ArenaCommon");

    // The library's update ran in (nearly) every frame of the match; it is
    // held back only when less than 8 ms have passed.
    EXPECT_GE(static_cast<long>(bSoundLog::Updates()), run.whistleFrame / 2);
    // The stoppage's whistle was asked of the library and its sample took a
    // channel; the scene ends at the whistle, so it is among the latest
    // entries of the log.
    int blown = 0;
    for (const tSeenEvent& e : driver.EventsOf(ET_WHISTLE_BLOWN))
        blown += e.subType != 4;
    EXPECT_GE(blown, 1);
    int asked36 = 0, whistleStarts = 0, starts = 0;
    for (int i = 0; i < bSoundLog::Count(); ++i) {
        const bSoundLogEntry& e = bSoundLog::At(i);
        asked36 += e.kind == BSOUNDLOG_SAMPLE_EVENT && e.event == 36;
        whistleStarts += e.kind == BSOUNDLOG_SAMPLE_START && std::strcmp(e.name, "Whistle") == 0;
        starts += e.kind == BSOUNDLOG_SAMPLE_START;
    }
    EXPECT_GE(asked36, 1);
    EXPECT_GE(whistleStarts, 1);
    // Play sounded before it: contacts, skating and the crowd took channels.
    EXPECT_GT(starts, whistleStarts);

    // The league crowd came with the arena and its excitement loop runs.
    tCrowdSound* crowd = tCrowdSound::m_pCrowdInstance;
    ASSERT_NE(crowd, nullptr);
    bSample* excited = crowd->m_arryCrowdBank[EMOTION_EXCITEMENT].Loop(0);
    ASSERT_NE(excited, nullptr);
    EXPECT_TRUE(excited->IsPlaying());

    // And the match was heard: the mix is not silent.
    const std::vector<int16_t> mix = sndTakeCapture();
    ASSERT_FALSE(mix.empty());
    EXPECT_GT(Peak(mix, 0), 1000);
}

} // namespace

namespace {

// A home goal in a match as the test disc sounds it: the intro's music began
// after it was asked for, the crowd's loops follow their emotions in play,
// and the goal plays the home team's goal song, locks the crowd's excitement
// and fires a cheer that takes a channel.
TEST_F(SoundMatch, TheIntroSoundsAndTheCrowdCheersAHomeGoal)
{
    driver.Enter(tMatchSetup{});
    ASSERT_TRUE(driver.RunUntil([] { return tGame::PlayOn(); }, cMatchDriver::MAX_MATCH_FRAMES));
    const std::vector<tSeenEvent> asked = driver.EventsOf(ET_INTRO_MUSIC_STATUS);
    ASSERT_EQ(asked.size(), 1u);
    bool introBegun = false;
    for (const tSeenEvent& e : driver.EventsOf(ET_INTRO_MUSIC_BEGUN))
        introBegun |= e.frame >= asked[0].frame;
    EXPECT_TRUE(introBegun);

    tCrowdSound* crowd = tCrowdSound::m_pCrowdInstance;
    ASSERT_NE(crowd, nullptr);
    ASSERT_TRUE(crowd->m_bStarted);
    // A few frames of play: each emotion's loop sounds in step with its
    // level (the library scales every loop alike by the crowd's category).
    for (int i = 0; i < 30; ++i)
        driver.RunFrame();
    bSample* excited = crowd->m_arryCrowdBank[EMOTION_EXCITEMENT].Loop(0);
    ASSERT_NE(excited, nullptr);
    ASSERT_GT(crowd->m_fEmotionCurrent[EMOTION_EXCITEMENT], 0.0f);
    const float scale = excited->GetVolume() / crowd->m_fEmotionCurrent[EMOTION_EXCITEMENT];
    EXPECT_GT(scale, 0.0f);
    for (int e : {EMOTION_EXCITEMENT, EMOTION_ANTICIPATION, EMOTION_PLEASED}) {
        bSample* loop = crowd->m_arryCrowdBank[e].Loop(0);
        ASSERT_NE(loop, nullptr) << e;
        EXPECT_TRUE(loop->IsPlaying()) << e;
        EXPECT_NEAR(loop->GetVolume(), scale * crowd->m_fEmotionCurrent[e], 1e-4f) << e;
    }

    bSoundLog::Clear();
    ASSERT_TRUE(driver.ShootIntoNet(eHOME));
    ASSERT_TRUE(driver.RunUntil([&] { return !driver.EventsOf(ET_GOAL).empty(); }, 600));
    const long goalFrame = driver.EventsOf(ET_GOAL)[0].frame;
    ASSERT_TRUE(driver.RunUntil([&] { return driver.Frames() > goalFrame + 45; }, 120));

    EXPECT_TRUE(crowd->m_bEmotionLocked[EMOTION_EXCITEMENT]);
    const tCrowdStreamSet* song = crowd->m_arryCrowdStream[eCJ_GOAL_HOME];
    ASSERT_NE(song, nullptr);
    ASSERT_NE(crowd->m_pJukeBox, nullptr);
    EXPECT_EQ(crowd->m_pJukeBox->m_nCurCatNum, song->m_nCategoryNum);
    EXPECT_EQ(crowd->m_pJukeBox->m_StatePlay, 2u);  // playing
    int cheers = 0;
    for (int i = 0; i < bSoundLog::Count(); ++i) {
        const bSoundLogEntry& e = bSoundLog::At(i);
        cheers += e.kind == BSOUNDLOG_SAMPLE_START && strncasecmp(e.name, "cheer", 5) == 0;
    }
    EXPECT_GE(cheers, 1);
    const std::vector<int16_t> mix = sndTakeCapture();
    EXPECT_GT(Peak(mix, mix.size() / 2), 1000);
}

} // namespace
