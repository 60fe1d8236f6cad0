// The game's sound through a short match: the arena's regions load behind
// the first frames, the library runs every frame, the crowd comes with the
// arena, play and the stoppage's whistle take channels, and the mix is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "Global/src/ai/Game.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/sound/CrowdSound.h"
#include "Global/src/sound/MusicManager.h"
#include "Global/src/sound/Sound.h"
#include "bSound/src/Psx2/bJukebox.h"
#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSoundLog.h"
#include "bSound/src/Psx2/bVoiceMgr.h"
#include "host/iop/sound/SoundModule.h"
#include "tests/system/match/MatchFixture.h"
#include "tests/system/match/RuleScenes.h"
#include "tests/system/spine/SpineSupport.h"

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

namespace {

// A jukebox's stream as it sounds, field by field: whether its voice (both
// channels of a stereo tune) sounded in the field, and which tune it played.
struct tStreamField {
    bool sounding;
    uint32_t category, tune;
    uint32_t state;  // the player's
};

tStreamField StreamNow(cJukeboxPlayer& player)
{
    tStreamField f{false, player.m_nCurCatNum, player.m_nCurTuneNum, player.m_StatePlay};
    bSampleStream* stream = player.m_pPlayingSample;
    if (stream != nullptr && stream->m_pVoice != nullptr) {
        const int voice = stream->m_pVoice->m_VoiceId;
        f.sounding = sndVoiceState(voice).sounding && sndVoiceState(voice + 1).sounding;
    }
    return f;
}

// How long a stereo tune of the cartridge lasts, in fields.
long TuneFields(cJukeboxPlayer& player, uint32_t category, uint32_t tune)
{
    const tJukeboxTune& t = player.m_pTune[player.m_pCategory[category]->pTuneIndex[tune]];
    const double samples = t.nSize / 2 / 16 * 28.0;
    return static_cast<long>(samples / player.m_FormHeader.nSampleRate * 59.94);
}

// The longest run of fields in which the stream did not sound.
long LongestSilence(const std::vector<tStreamField>& fields, size_t from = 0)
{
    long longest = 0, run = 0;
    for (size_t i = from; i < fields.size(); ++i) {
        run = fields[i].sounding ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// The front end's music through the front end's own loads, in either of
// the settings' music modes: from the post-game screens back to the menus
// the front end reloads its screens and its sound bank while a tune plays.
// The tune goes on: a tune starts only once the one before has played out,
// and the music sounds all the way but for the moment between two tunes.
TEST_F(SoundMatch, TheFrontEndsMusicPlaysOnThroughTheFrontEndsLoads)
{
    tGameSettings* settings = cDBGame::mDBGameInstance->GetGameSettings();
    const uint8_t savedSetting = settings->musicSetting;
    ASSERT_NE(g_pMusicManager, nullptr);
    cKrexMusicManager& music = *g_pMusicManager;
    const eMUSIC_MODE savedMode = music.GetMusicMode();
    for (uint8_t setting : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(setting ? "the soundtrack" : "the game's music");
        settings->musicSetting = setting;
        music.SetMusicMode(setting ? eMM_SOUNDTRACK : eMM_NORMAL);
        driver.Enter(tMatchSetup{});
        for (int i = 0; i < 60; ++i)
            driver.RunFrame();
        driver.Leave();
        // The post-game screens have the music; their tune is under way.
        for (int i = 0; i < 120; ++i)
            RunFlowFrame();
        ASSERT_EQ(music.m_StatePlay, static_cast<uint32_t>(JUKEBOX_PLAYING));

        std::vector<tStreamField> fields;
        std::vector<size_t> starts;  // fields at which another tune took over
        auto watch = [&] {
            RunFlowFrame();
            const tStreamField now = StreamNow(music);
            if (!fields.empty() && (now.category != fields.back().category || now.tune != fields.back().tune))
                starts.push_back(fields.size());
            fields.push_back(now);
        };
        pFEManager->SetState(eFE_EXIT_POSTGAME);
        for (int i = 0; i < 2000 && !AtTheMenus(); ++i)
            watch();
        ASSERT_TRUE(AtTheMenus());
        const size_t atMenus = fields.size();
        for (int i = 0; i < 600; ++i)
            watch();

        EXPECT_GT(atMenus, 5u) << "the front end loaded in no time: nothing was shown";
        // A tune gives way only once it has played out: its voice has
        // fallen silent by then. (One cut short sounds until it is
        // replaced.)
        for (size_t at : starts)
            EXPECT_FALSE(fields[at - 1].sounding) << "a tune cut short at field " << at << " (" << atMenus
                                                  << " at the menus)";
        // The tune of the post-game screens began before the watch; every
        // later one plays its whole length before the next takes over.
        for (size_t k = 1; k < starts.size(); ++k) {
            const tStreamField& before = fields[starts[k] - 1];
            EXPECT_GE(static_cast<long>(starts[k] - starts[k - 1]), TuneFields(music, before.category, before.tune))
                << "a tune cut short at field " << starts[k] << " (" << atMenus << " at the menus)";
        }
        EXPECT_LE(starts.size(), fields.size() / 150);
        // Between two tunes the next one's data come from the disc: a few
        // fields, never more than a tenth of a second or so.
        EXPECT_LE(LongestSilence(fields), 10);
    }
    settings->musicSetting = savedSetting;
    music.SetMusicMode(savedMode);
}

} // namespace

namespace {

// The title is where a player first hears the game: its first frame starts
// the front end's music, and the way on to the menus (the boot screens
// freed, the front end's screens and sound bank loaded) keeps the same tune
// playing. The title is brought up again here as the boot shows it, in the
// booting context; the program started once for all the tests.
TEST_F(SoundMatch, TheTitleStartsTheFrontEndsMusicAndTheMenusKeepIt)
{
    ASSERT_TRUE(AtTheMenus());
    ASSERT_NE(g_pMusicManager, nullptr);
    cJukeboxPlayer& music = *g_pMusicManager;
    music.Stop();
    for (int i = 0; i < 10; ++i)
        RunFlowFrame();
    ASSERT_FALSE(StreamNow(music).sounding);

    pFEManager->SetContext(eFE_BOOTING_MODE);
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    pk->OpenPackageFile();
    pk->LoadPackage("title.fng");
    pk->ClosePackageFile();
    std::vector<tStreamField> fields;
    std::vector<size_t> starts;
    auto watch = [&] {
        RunFlowFrame();
        const tStreamField now = StreamNow(music);
        if (!fields.empty() && (now.category != fields.back().category || now.tune != fields.back().tune))
            starts.push_back(fields.size());
        fields.push_back(now);
    };
    for (int i = 0; i < 60; ++i)
        watch();
    EXPECT_EQ(music.m_StatePlay, static_cast<uint32_t>(JUKEBOX_PLAYING)) << "the title is silent";
    EXPECT_TRUE(fields.back().sounding) << "the title is silent";

    pFEManager->SetState(eFE_EXIT_BOOTING);
    for (int i = 0; i < 2000 && !AtTheMenus(); ++i)
        watch();
    ASSERT_TRUE(AtTheMenus());
    for (int i = 0; i < 120; ++i)
        watch();
    EXPECT_TRUE(starts.empty()) << "the title's tune gave way at field " << starts.front();
    EXPECT_LE(LongestSilence(fields, 30), 0) << "the music broke off on the way to the menus";
}

} // namespace
namespace {

// The crowd's bed under a whole period, as the test disc sounds it. The
// crowd's main player plays its other streams too (the intro's cheers, a
// goal's song), and the bed comes back after each; the bed itself never
// breaks off where it starts again (a bed that ends starts again only once
// its data have come from the disc again, a few fields of silence), a change
// of stream takes no more than a quarter of a second, and the arena leans to neither
// side while the bed sounds: the mix is as loud on the right as on the left.
TEST_F(SoundMatch, TheCrowdsBedSoundsWithoutABreakAndEvenlyThroughAPeriod)
{
    driver.Enter(tMatchSetup{});
    ASSERT_TRUE(driver.RunUntil(
        [] { return tCrowdSound::m_pCrowdInstance != nullptr && tCrowdSound::m_pCrowdInstance->m_bStarted; },
        cMatchDriver::MAX_MATCH_FRAMES));
    tCrowdSound* crowd = tCrowdSound::m_pCrowdInstance;
    ASSERT_NE(crowd->m_pJukeBox, nullptr);
    cJukeboxPlayer& player = *crowd->m_pJukeBox;
    const tCrowdStreamSet* ambient = crowd->m_arryCrowdStream[eCJ_AMBIENT];
    ASSERT_NE(ambient, nullptr);
    sndTakeCapture();
    std::vector<tStreamField> fields;
    double energy[2] = {0.0, 0.0};
    long bedFields = 0;
    while (crowd->m_bStarted && static_cast<long>(fields.size()) < cMatchDriver::MAX_MATCH_FRAMES) {
        driver.RunFrame();
        fields.push_back(StreamNow(player));
        const std::vector<int16_t> mix = sndTakeCapture();
        if (!fields.back().sounding || fields.back().category != ambient->m_nCategoryNum)
            continue;
        ++bedFields;
        for (size_t i = 0; i < mix.size(); ++i)
            energy[i % 2] += static_cast<double>(mix[i]) * mix[i];
    }
    ASSERT_FALSE(crowd->m_bStarted) << "the period never ended";
    fields.pop_back();  // the crowd's stop
    EXPECT_GT(bedFields, 600) << "the bed hardly sounded";

    // Each run of silence after the first sound, with what came before and
    // after it.
    size_t i = 0;
    while (i < fields.size() && !fields[i].sounding)
        ++i;
    ASSERT_LT(i, 30u) << "the crowd's streams came late";
    for (; i < fields.size(); ++i) {
        if (fields[i].sounding)
            continue;
        size_t end = i;
        while (end < fields.size() && !fields[end].sounding)
            ++end;
        if (end == fields.size())
            break;
        // The bed played out (the crowd had not faded it out just before)
        // and came again.
        bool faded = false;
        for (size_t k = i > 30 ? i - 30 : 0; k < i; ++k)
            faded |= fields[k].state == JUKEBOX_FADING_OUT;
        const bool bedAgain = !faded && fields[i - 1].category == ambient->m_nCategoryNum &&
                              fields[end].category == ambient->m_nCategoryNum;
        EXPECT_FALSE(bedAgain) << "the bed broke off for " << end - i << " fields at field " << i << " of "
                               << fields.size();
        EXPECT_LE(end - i, 15u) << "a change of the crowd's stream took long at field " << i;
        i = end;
    }
    ASSERT_GT(energy[1], 0.0);
    EXPECT_LT(std::fabs(10.0 * std::log10(energy[0] / energy[1])), 0.5) << "the arena leans to one side";
}

// The match's end silences the crowd at once: its bed fades out in a tenth
// of a second and its loops stop, and none of its channels sounds while the
// game leaves the match by itself for the post-game screens. (The
// soundtrack the settings chose plays on, in the match as in the menus.)
TEST_F(SoundMatch, TheCrowdFallsSilentWhenTheMatchEnds)
{
    pFEManager->mFEArea = eFE_ARCADE;
    EnterMatchFromMenus();
    tCrowdSound* crowd = tCrowdSound::m_pCrowdInstance;
    ASSERT_NE(crowd, nullptr);
    auto heard = [crowd] {
        bSample* excited = crowd->m_arryCrowdBank[EMOTION_EXCITEMENT].Loop(0);
        return crowd->m_bStarted && excited != nullptr && excited->IsPlaying() && StreamNow(*crowd->m_pJukeBox).sounding;
    };
    for (int i = 0; i < 3000 && !heard(); ++i)
        RunFlowFrame();
    ASSERT_TRUE(heard()) << "the crowd never sounded";
    // The loops' delayed start.
    for (int i = 0; i < 30; ++i)
        RunFlowFrame();
    std::vector<int> voices;
    for (int e : {EMOTION_EXCITEMENT, EMOTION_ANTICIPATION, EMOTION_PLEASED})
        if (bSample* loop = crowd->m_arryCrowdBank[e].Loop(0); loop != nullptr && loop->m_pVoice != nullptr)
            voices.push_back(loop->m_pVoice->m_VoiceId);
    const int bedVoice = crowd->m_pJukeBox->m_pPlayingSample->m_pVoice->m_VoiceId;
    voices.push_back(bedVoice);
    voices.push_back(bedVoice + 1);
    int sounding = 0;
    for (int v : voices)
        sounding += sndVoiceState(v).sounding;
    ASSERT_GE(sounding, 3) << "the bed and a loop at least";

    ASSERT_NE(pEventManager->MakeEvent(ET_GAMEOVER), nullptr);
    for (int f = 0; f < 240; ++f) {
        RunFlowFrame();
        if (f < 12)
            continue;
        for (int v : voices)
            ASSERT_FALSE(sndVoiceState(v).sounding) << "channel " << v << " still sounds " << f << " fields on";
    }
    EXPECT_EQ(tCrowdSound::m_pCrowdInstance, nullptr) << "the match was never left";
    for (int f = 0; f < 600 && !(pFEManager->mGameContext == eFE_POST_GAME && pFEManager->mState == eFE_RUNNING);
         ++f)
        RunFlowFrame();
    ReturnToMenus();
}

} // namespace
