/*
 * Drives a cKrexMusicManager through front-end, arena and jukebox requests and checks what the
 * player does in answer. A test builds its manager with Make(), sets the music mode, makes a
 * request, then reads the categories switched on, the play state, the tune, the volume and the
 * fade time. The mode decides which requests count: in soundtrack mode the "licensed" category
 * holds the player and arena cues leave it alone. A request acts on the state at once, but a tune
 * sounds some frames later, so tests of the intro report run frames with RunUntil and compare
 * IntroBegun() with a count taken before.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/Global/sound/MusicFixture.h"

namespace {

using musictest::MakeCartridge;
using musictest::MusicTest;

TEST_F(MusicTest, StartUpListsTheFrontEndCategoriesInCartridgeOrderAndSwitchesEverythingOff)
{
    cKrexMusicManager& m = Make();
    ASSERT_EQ(m.m_nNumCategories, 12u);
    // "Rock", "licensed" and "PUNK": names matched in any letters.
    ASSERT_EQ(m.FE_GetNumCategories(), 3u);
    EXPECT_EQ(m.m_feCategory[0], Category("Rock"));
    EXPECT_EQ(m.m_feCategory[1], Category("Licensed"));
    EXPECT_EQ(m.m_feCategory[2], Category("Punk"));
    EXPECT_TRUE(CategoriesOn().empty());
    EXPECT_EQ(m.GetMusicMode(), eMM_NORMAL);
    EXPECT_TRUE(m.m_bFirstTimeInFrontEnd);
    EXPECT_EQ(m.m_pSyncCallback, &cKrexMusicManager::JukeSyncFunc);

    // 77 is an arbitrary marker: if the failed lookup wrote to the index, the marker would be
    // gone.
    unsigned int index = 77;
    EXPECT_FALSE(m.FindCategoryByName("Techno", index));
    EXPECT_EQ(index, 77u) << "a missing name leaves the index alone";
    // The lookup ignores case, as the front-end list does, so "introrz" finds the category that
    // other tests call "IntroRZ".
    EXPECT_TRUE(m.FindCategoryByName("introrz", index));
    EXPECT_EQ(index, 2u);
}

TEST_F(MusicTest, NoMoreThanTenFrontEndCategoriesAreOffered)
{
    std::vector<std::pair<std::string, int>> categories;
    // Twelve in all, told apart by their letters.
    for (const char* name : {"Rock", "PUNK", "User Music", "licensed", "Techno", "ROCK", "punk", "USER MUSIC",
                             "Licensed", "techno", "rock", "Punk"})
        categories.push_back({name, 1});
    // "CP" is no front-end name. It brings the cartridge to 13 categories, of which 12 qualify and
    // 10 are kept.
    categories.push_back({"CP", 1});
    folder.Write("KREXPRO/sound/Many.jbc", WriteCartridge(MakeCartridge(categories)));
    cKrexMusicManager& m = Make("sound\\Many.jbc");
    ASSERT_EQ(m.m_nNumCategories, 13u);
    ASSERT_EQ(m.FE_GetNumCategories(), cKrexMusicManager::MAX_FE_CATEGORIES);
    // The qualifying names come first on this cartridge, so the kept entries map straight to
    // cartridge indexes 0 to 9. Index 10 is therefore the first one past the list.
    for (unsigned int f = 0; f < m.FE_GetNumCategories(); ++f)
        EXPECT_EQ(m.m_feCategory[f], f);
    // The eleventh and twelfth are beyond the list: asked for, they answer nothing.
    EXPECT_EQ(m.FE_GetNumTunes(10), 0u);
    EXPECT_EQ(m.FE_GetTuneName(10, 0), nullptr);
}

TEST_F(MusicTest, TheFirstFrontEndStartPlaysTuneZeroOfItsCategoryLaterOnesLetTheJukeboxPick)
{
    // One first start: the mode, the category that mode plays, whether tune 0 may be played, and
    // the tune expected to come first.
    struct Case {
        eMUSIC_MODE mode;
        const char* category;
        bool tuneZeroOn;
        unsigned int firstTune;
    };
    // The jukebox's own pick in a fresh category is the tune after its last
    // one played (tune 0 at start): tune 1.
    const Case cases[] = {
        {eMM_NORMAL, "CP", true, 0},
        {eMM_NORMAL, "CP", false, 1},
        {eMM_SOUNDTRACK, "Licensed", true, 0},
        {eMM_SOUNDTRACK, "Licensed", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.category << (c.tuneZeroOn ? "" : ", tune 0 off"));
        // The first-time flag and the last tune played live in the manager, so each case needs a
        // fresh one. Otherwise the second case would already count as a later start.
        Remake();
        cKrexMusicManager& m = Make();
        m.SetMusicMode(c.mode);
        if (!c.tuneZeroOn)
            m.SetTuneOff(Category(c.category), 0);
        // Both entries are called in either mode. The one that belongs to the other mode does
        // nothing, so the same lambda serves every row of the table.
        auto play = [&] {
            m.PlayFrontEndStream();
            m.PlayFrontEndSoundtrack();
        };
        play();
        ASSERT_EQ(m.m_StatePlay, static_cast<uint32_t>(JUKEBOX_PLAYING));
        // Lookup ignores case but the playing name comes back as the cartridge spells it, hence
        // "licensed" for a row that says "Licensed".
        EXPECT_EQ(PlayingCategoryName(), std::string(c.category) == "Licensed" ? "licensed" : c.category);
        EXPECT_EQ(m.m_nCurTuneNum, c.firstTune);
        EXPECT_EQ(m.m_KeepPlaying, static_cast<uint32_t>(JUKEBOX_KEEP_NEXT));
        EXPECT_FLOAT_EQ(m.m_fVolume, 0.8f);
        EXPECT_EQ(m.m_nFadeTime, 0u);
        EXPECT_EQ(CategoriesOn().size(), 1u);
        // The first start uses up the flag, even when tune 0 was off and the jukebox had to pick.
        EXPECT_FALSE(m.m_bFirstTimeInFrontEnd);
        // Later: the jukebox picks on from where it was.
        m.Stop();
        // With the flag gone, tune 0 gets no preference and the jukebox takes the tune after the
        // last one: 0 leads to 1, and 1 leads to 2. The Stop() before it matters, because a
        // soundtrack tune that still plays would simply go on.
        play();
        EXPECT_EQ(m.m_nCurTuneNum, c.firstTune + 1);
    }
}

// Front-end entries come one after the other (the menus after the post-game
// screens, the front end's loads): a soundtrack song that plays goes on
// through them; one fading out is replaced. The normal music is started
// only by who finds none playing.
TEST_F(MusicTest, TheSoundtrackPlaysOnThroughAnotherFrontEndEntry)
{
    cKrexMusicManager& m = Make();
    m.SetMusicMode(eMM_SOUNDTRACK);
    m.PlayFrontEndSoundtrack();
    ASSERT_EQ(m.m_StatePlay, static_cast<uint32_t>(JUKEBOX_PLAYING));
    const uint32_t tune = m.m_nCurTuneNum;
    // Three more entries stand for menus opened in a row. The tune number must stay the same as
    // well as the state, since a restart would also leave the player in the playing state.
    for (int entry = 0; entry < 3; ++entry)
        m.PlayFrontEndSoundtrack();
    EXPECT_EQ(m.m_StatePlay, static_cast<uint32_t>(JUKEBOX_PLAYING));
    EXPECT_EQ(m.m_nCurTuneNum, tune);
    // A tune that fades out no longer counts as playing for this purpose, so the next entry starts
    // another tune at once instead of letting the fade run to silence.
    m.FadeOut(500);
    ASSERT_EQ(m.m_StatePlay, static_cast<uint32_t>(JUKEBOX_FADING_OUT));
    m.PlayFrontEndSoundtrack();
    EXPECT_EQ(m.m_StatePlay, static_cast<uint32_t>(JUKEBOX_PLAYING));
    EXPECT_NE(m.m_nCurTuneNum, tune);
}

TEST_F(MusicTest, EachModeLeavesTheOthersFrontEndMusicAlone)
{
    cKrexMusicManager& m = Make();
    m.SetMusicMode(eMM_SOUNDTRACK);
    m.PlayFrontEndStream();
    EXPECT_EQ(m.m_StatePlay, static_cast<uint32_t>(JUKEBOX_IDLE));
    // Setting soundtrack mode is enough to switch the licensed category on, before anything plays.
    // Going back to normal mode switches it off again.
    EXPECT_EQ(CategoriesOn(), std::vector<std::string>{"licensed"});
    m.SetMusicMode(eMM_NORMAL);
    EXPECT_TRUE(CategoriesOn().empty());
    m.PlayFrontEndSoundtrack();
    EXPECT_EQ(m.m_StatePlay, static_cast<uint32_t>(JUKEBOX_IDLE));
    // An entry ignored because of the mode must not use up the first-time start, or the real first
    // start would miss tune 0.
    EXPECT_TRUE(m.m_bFirstTimeInFrontEnd);
}

TEST_F(MusicTest, ArenaCuesPlayTheirCategoryAtTheInGameVolumeWithTheirFadeIn)
{
    // One arena cue with the category it should switch on and the fade-in it should set. The
    // fade-in is expected even where the category is missing.
    struct Case {
        eMUSIC_TYPE cue;
        const char* category;  // null: the cartridge lacks it, the cue is silent
        unsigned int fadeIn;
    };
    const Case cases[] = {
        {MUSIC_HOME_GOAL, "HomeGoal", 1000}, {MUSIC_AWAY_GOAL, "AwayGoal", 500},
        {MUSIC_ORGAN_GENERIC, "Organ", 200}, {MUSIC_END_PERIOD, nullptr, 1100},
        {MUSIC_GENERIC, nullptr, 200},
    };
    cKrexMusicManager& m = Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cue " << c.cue);
        // The front-end music is started again for each cue, so an idle player after a cue without
        // a category proves that the cue stopped what was playing.
        m.PlayFrontEndStream();  // something to replace
        ASSERT_EQ(m.m_StatePlay, static_cast<uint32_t>(JUKEBOX_PLAYING));
        m.PlayArenaStream(c.cue);
        EXPECT_FLOAT_EQ(m.m_fVolume, 0.9f);
        EXPECT_EQ(m.m_nFadeTime, c.fadeIn);
        if (c.category == nullptr) {
            EXPECT_TRUE(CategoriesOn().empty());
            EXPECT_EQ(m.m_StatePlay, static_cast<uint32_t>(JUKEBOX_IDLE));
            continue;
        }
        EXPECT_EQ(CategoriesOn(), std::vector<std::string>{c.category});
        EXPECT_EQ(m.m_StatePlay, static_cast<uint32_t>(JUKEBOX_PLAYING));
        EXPECT_EQ(PlayingCategoryName(), c.category);
        EXPECT_TRUE(m.IsMusicPlaying());
    }
    // Cue values past the table, and every cue but the intro in a
    // pick-up-and-play game, change nothing.
    m.PlayArenaStream(MUSIC_HOME_GOAL);
    m.PlayArenaStream(MUSIC_NUM_CATEGORIES);
    m.PlayArenaStream(static_cast<eMUSIC_TYPE>(40));
    EXPECT_EQ(CategoriesOn(), std::vector<std::string>{"HomeGoal"});
    // The goal music from the calls above is still on. If the away goal cue were let through here,
    // "AwayGoal" would replace it.
    frontEnd.mFEArea = eFE_PICKUP_AND_PLAY;
    m.PlayArenaStream(MUSIC_AWAY_GOAL);
    EXPECT_EQ(CategoriesOn(), std::vector<std::string>{"HomeGoal"});
    EXPECT_EQ(PlayingCategoryName(), "HomeGoal");
}

// The intro is chosen by arena (or by the pick-up-and-play kind) and is
// reported begun only when its tune really sounds; an intro that cannot
// sound is reported at once so that the intro cinematic never waits on it.
TEST_F(MusicTest, TheIntroIsReportedBegunWhenItsTuneStarts)
{
    // One intro request: the area and arena it is made from, the pick-up-and-play kind, and the
    // category expected.
    struct Case {
        eFE_AREAS area;
        unsigned int arena;
        uint32_t pickup;
        const char* category;  // null: no intro of that kind
    };
    // Outside pick-up-and-play the arena decides and the kind is ignored: 38 and 52 give
    // "IntroCP", while their neighbours 37 and 53 give "IntroRZ". In pick-up-and-play the kind
    // decides instead, so arena 40 gives "IntroPark" for kind 0 and "IntroPond" for kind 1. Kind 3
    // has no intro.
    const Case cases[] = {
        {eFE_ARCADE, 37, 0, "IntroRZ"},    {eFE_SEASON, 38, 0, "IntroCP"},  {eFE_ARCADE, 52, 2, "IntroCP"},
        {eFE_FRANCHISE, 53, 1, "IntroRZ"}, {eFE_PICKUP_AND_PLAY, 40, 0, "IntroPark"},
        {eFE_PICKUP_AND_PLAY, 40, 1, "IntroPond"}, {eFE_PICKUP_AND_PLAY, 2, 2, "INTROROLLER"},
        {eFE_PICKUP_AND_PLAY, 2, 3, nullptr},
    };
    cKrexMusicManager& m = Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "area " << c.area << " arena " << c.arena << " kind " << c.pickup);
        frontEnd.mFEArea = c.area;
        frontEnd.mArenaIndex = c.arena;
        gDebugPickupAndPlayMode = c.pickup;
        // The count runs on through all the cases, so each case looks at the difference from here
        // and not at the total.
        const int before = IntroBegun();
        m.PlayArenaStream(MUSIC_INTRO);
        if (c.category == nullptr) {
            EXPECT_EQ(IntroBegun() - before, 1);
            EXPECT_EQ(m.m_StatePlay, static_cast<uint32_t>(JUKEBOX_IDLE));
            continue;
        }
        EXPECT_EQ(IntroBegun() - before, 0) << "not before the tune sounds";
        EXPECT_EQ(CategoriesOn(), std::vector<std::string>{c.category});
        EXPECT_EQ(PlayingCategoryName(), c.category);
        // Front-end music is set to go on to the next tune; the intro is set to keep nothing.
        EXPECT_EQ(m.m_KeepPlaying, static_cast<uint32_t>(JUKEBOX_KEEP_NOTHING));
        EXPECT_FLOAT_EQ(m.m_fVolume, 0.9f);
        EXPECT_EQ(m.m_nFadeTime, 0u);
        unsigned int f = 0, t = 0;
        m.FE_GetCurrentCatAndTune(f, t);
        // An intro category is not in the front-end list, so the jukebox screen is told that no
        // category of its own is current.
        EXPECT_EQ(f, cKrexMusicManager::NO_FE_CATEGORY);
        // More than 0 frames shows that the report waited for the tune, and fewer than 600 that it
        // did come. The difference of exactly 1 rules out a second report.
        const int frames = RunUntil([&] { return IntroBegun() > before; });
        EXPECT_LT(frames, 600);
        EXPECT_GT(frames, 0);
        EXPECT_EQ(IntroBegun() - before, 1);
    }
}

TEST_F(MusicTest, AnIntroThatCannotSoundIsReportedAtOnce)
{
    // One way for an intro to be refused or put off. atOnce is the number of reports expected
    // before any frame has run.
    struct Case {
        const char* what;
        bool switchedOff;
        eMUSIC_MODE mode;
        bool soundtrackSounding;
        bool tunesOff;  // the intro's and the soundtrack's
        int atOnce;
    };
    const Case cases[] = {
        {"switched off", true, eMM_NORMAL, false, false, 1},
        {"switched off, soundtrack mode", true, eMM_SOUNDTRACK, false, false, 1},
        {"the intro's only tune off", false, eMM_NORMAL, false, true, 1},
        {"soundtrack already sounding", false, eMM_SOUNDTRACK, true, false, 1},
        {"every soundtrack tune off", false, eMM_SOUNDTRACK, false, true, 1},
        {"soundtrack to be started", false, eMM_SOUNDTRACK, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Remake();
        cKrexMusicManager& m = Make();
        frontEnd.mArenaIndex = 3;
        m.SetMusicMode(c.mode);
        if (c.soundtrackSounding)
            m.PlayInGameSoundtrack();
        // Both categories are silenced whatever the mode, since normal mode would play the intro's
        // tune and soundtrack mode one of Licensed's three.
        if (c.tunesOff)
            for (unsigned int t = 0; t < 3; ++t) {
                m.SetTuneOff(Category("IntroRZ"), t);
                m.SetTuneOff(Category("Licensed"), t);
            }
        m.SetOn(!c.switchedOff);
        // Taken after the set-up, so a report caused by starting the soundtrack above is not
        // counted as the answer to the intro.
        const int before = IntroBegun();
        m.PlayArenaStream(MUSIC_INTRO);
        EXPECT_EQ(IntroBegun() - before, c.atOnce);
        EXPECT_TRUE(c.mode == eMM_NORMAL || CategoriesOn() == std::vector<std::string>{"licensed"})
            << "the soundtrack stays";
        // The normal-mode rows are all intros that cannot sound, so the player must be left idle
        // and not waiting for a tune.
        if (c.mode == eMM_NORMAL) {
            EXPECT_EQ(m.m_StatePlay, static_cast<uint32_t>(JUKEBOX_IDLE));
        }
        // The sound system follows the intro with the soundtrack: started
        // now, it answers the intro when its tune begins.
        m.PlayInGameSoundtrack();
        // Only the last row gets here: the intro found no tune sounding but a soundtrack that
        // could still start. The report is then owed by the soundtrack's first tune and must come
        // once.
        if (c.atOnce == 0) {
            EXPECT_EQ(PlayingCategoryName(), "licensed");
            RunUntil([&] { return IntroBegun() > before; });
            EXPECT_EQ(IntroBegun() - before, 1);
        }
    }
}

TEST_F(MusicTest, TheSoundtrackGoesOnThroughCuesAndMusicStopsUntilStoppedAsTheSoundtrack)
{
    cKrexMusicManager& m = Make();
    m.SetMusicMode(eMM_SOUNDTRACK);
    EXPECT_FALSE(m.IsSoundtrackPlaying());
    m.PlayInGameSoundtrack();
    ASSERT_EQ(PlayingCategoryName(), "licensed");
    const unsigned int tune = m.m_nCurTuneNum;
    // Waits for the tune to be reported begun, so that the calls below meet a soundtrack that
    // really sounds and not one still starting.
    RunUntil([] { return IntroBegun() > 0; });

    m.PlayArenaStream(MUSIC_HOME_GOAL);
    m.StopMusic();
    m.FadeOutMusic(200);
    m.PlayInGameSoundtrack();  // already sounding: not started again
    Frame(3);
    EXPECT_EQ(m.m_StatePlay, static_cast<uint32_t>(JUKEBOX_PLAYING));
    EXPECT_EQ(PlayingCategoryName(), "licensed");
    EXPECT_EQ(m.m_nCurTuneNum, tune);
    // The two queries split by mode: IsMusicPlaying() answers no while the soundtrack sounds, and
    // IsSoundtrackPlaying() answers no for the organ further down.
    EXPECT_FALSE(m.IsMusicPlaying());
    EXPECT_TRUE(m.IsSoundtrackPlaying());
    EXPECT_TRUE(m.IsLicensedPlaying());

    m.StopSoundtrack();
    EXPECT_FALSE(m.IsSoundtrackPlaying());
    EXPECT_FALSE(m.IsLicensedPlaying());

    // In normal mode the soundtrack's stop leaves the music, the music's
    // stop ends it.
    m.SetMusicMode(eMM_NORMAL);
    m.PlayArenaStream(MUSIC_ORGAN_GENERIC);
    m.StopSoundtrack();
    EXPECT_TRUE(m.IsMusicPlaying());
    EXPECT_FALSE(m.IsSoundtrackPlaying());
    EXPECT_FALSE(m.IsLicensedPlaying()) << "the organ is no front-end category";
    const int before = IntroBegun();
    // The begun report rises for the organ too, so it serves here as the sign that the cue's tune
    // has started.
    RunUntil([&] { return IntroBegun() > before; });
    Frame(15);  // faded in
    m.FadeOutMusic(200);
    EXPECT_TRUE(m.IsMusicPlaying()) << "fading still counts";
    // The wait may also end by running out of frames, so the check after it is what proves that
    // the fade finished.
    RunUntil([&] { return !m.IsMusicPlaying(); }, 60);
    EXPECT_FALSE(m.IsMusicPlaying());
}

TEST_F(MusicTest, TheJukeboxScreenSwitchesAndStartsTheTunesOfFrontEndCategories)
{
    cKrexMusicManager& m = Make();
    ASSERT_EQ(m.FE_GetNumCategories(), 3u);
    EXPECT_EQ(m.FE_GetNumTunes(0), 2u);
    EXPECT_EQ(m.FE_GetNumTunes(1), 3u);
    EXPECT_STREQ(m.FE_GetTuneName(2, 1), "PUNK_1");
    EXPECT_EQ(m.FE_GetTuneName(2, 2), nullptr);

    m.FE_SetTuneOff(1, 0);
    EXPECT_EQ(m.FE_GetTuneOn(1, 0), 0u);
    // Front-end index 1 stands for a different cartridge index. Reading the switch back through
    // Category("Licensed") shows that both views share the same flag.
    EXPECT_EQ(m.GetTuneOn(Category("Licensed"), 0), 0u);
    EXPECT_EQ(m.FE_GetNextTuneOn(1), 1u);
    m.FE_SetTuneOff(1, 1);
    EXPECT_EQ(m.FE_GetNextTuneOn(1), 2u);
    m.FE_SetTuneOff(1, 2);
    // 0 is also the number of the first tune, so this answer alone does not tell a caller that
    // tune 0 is on.
    EXPECT_EQ(m.FE_GetNextTuneOn(1), 0u) << "none on";
    m.FE_SetTuneOn(1, 1);
    EXPECT_EQ(m.FE_GetTuneOn(1, 1), 1u);
    // Beyond the list nothing is touched.
    m.FE_SetTuneOff(3, 0);
    EXPECT_EQ(m.FE_GetTuneOn(3, 0), 0u);
    // 3 is past the front-end list but is a valid cartridge index. Its tune must still be on,
    // which shows that the front-end index was not used as a cartridge index.
    EXPECT_EQ(m.GetTuneOn(3, 0), 1u);

    // Odd values are set first so that the checks below show FE_Start putting back the front-end
    // volume of 0.8 and no fade.
    m.SetVolume(0.3f, 700);
    m.FE_Start(2, 1);
    EXPECT_EQ(PlayingCategoryName(), "PUNK");
    EXPECT_EQ(m.m_nCurTuneNum, 1u);
    EXPECT_EQ(m.m_KeepPlaying, static_cast<uint32_t>(JUKEBOX_KEEP_NEXT));
    EXPECT_FLOAT_EQ(m.m_fVolume, 0.8f);
    EXPECT_EQ(m.m_nFadeTime, 0u);
    EXPECT_TRUE(m.FE_IsTunePlaying(2, 1));
    EXPECT_FALSE(m.FE_IsTunePlaying(2, 0));
    EXPECT_FALSE(m.FE_IsTunePlaying(0, 1));
    EXPECT_TRUE(m.IsLicensedPlaying());
    unsigned int f = 99, t = 99;
    m.FE_GetCurrentCatAndTune(f, t);
    EXPECT_EQ(f, 2u);
    EXPECT_EQ(t, 1u);
    m.FE_Start(7, 0);  // no such front-end category: the tune plays on
    EXPECT_TRUE(m.FE_IsTunePlaying(2, 1));
}

// Without a cartridge the manager still answers: nothing plays, and the
// intro, which no tune will ever answer, is reported at once.
TEST_F(MusicTest, WithoutACartridgeNothingPlaysAndTheIntroIsNotAwaited)
{
    // The named cartridge does not exist, so the manager starts with no categories and the later
    // calls must cope with that.
    cKrexMusicManager& m = Make("sound\\NoSuch.jbc");
    EXPECT_EQ(m.FE_GetNumCategories(), 0u);
    m.PlayFrontEndStream();
    m.PlayArenaStream(MUSIC_HOME_GOAL);
    EXPECT_FALSE(m.IsMusicPlaying());
    const int before = IntroBegun();
    m.PlayArenaStream(MUSIC_INTRO);
    EXPECT_EQ(IntroBegun() - before, 1);
}

} // namespace
