#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Global/src/db/DBGame.h"
#include "Global/src/sound/CrowdSound.h"
#include "Global/src/sound/SoundSetup.h"
#include "tests/Global/sound/MusicFixture.h"

namespace {

using musictest::MusicTest;

class JukeboxSettingsTest : public MusicTest {
protected:
    void SetUp() override
    {
        MusicTest::SetUp();
        savedDb = cDBGame::mDBGameInstance;
        db = new cDBGame;
    }
    void TearDown() override
    {
        delete db;
        cDBGame::mDBGameInstance = savedDb;
        MusicTest::TearDown();
    }
    // The switches of the front-end tunes, in the jukebox screen's list order.
    std::string Switches()
    {
        std::string s;
        for (unsigned int f = 0; f < music->FE_GetNumCategories(); ++f)
            for (unsigned int t = 0; t < music->FE_GetNumTunes(f); ++t)
                s += music->FE_GetTuneOn(f, t) ? '1' : '0';
        return s;
    }
    cDBGame* db = nullptr;

private:
    cDBGame* savedDb = nullptr;
};

// The saved switches are bits of the song's place in the screen's list,
// which runs through "Rock" (2 tunes), "licensed" (3) and "PUNK" (2).
TEST_F(JukeboxSettingsTest, TheSavedSwitchesAndMusicModeReachTheMusicManager)
{
    struct Case {
        uint32_t numSongs;
        uint32_t songStatus;
        uint8_t musicSetting;
        const char* before;  // the switches set first
        const char* after;
        eMUSIC_MODE mode;
    };
    const Case cases[] = {
        {7, 0x6Au, 0, "1111111", "0101011", eMM_NORMAL},
        {3, 0x00u, 1, "1111111", "0001111", eMM_SOUNDTRACK},  // the songs not saved keep theirs
        {40, 0xFFFFFFFFu, 1, "0000000", "1111111", eMM_SOUNDTRACK},  // songs past the list are skipped
        {0, 0x00u, 7, "1010101", "1010101", eMM_SOUNDTRACK},  // an unknown setting keeps the mode
    };
    Make();
    music->SetMusicMode(eMM_SOUNDTRACK);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.numSongs << " songs, status " << c.songStatus);
        unsigned int i = 0;
        for (unsigned int f = 0; f < music->FE_GetNumCategories(); ++f)
            for (unsigned int t = 0; t < music->FE_GetNumTunes(f); ++t)
                c.before[i++] == '1' ? music->FE_SetTuneOn(f, t) : music->FE_SetTuneOff(f, t);
        tGameSettings* s = db->GetGameSettings();
        s->jukebox.numSongs = c.numSongs;
        s->jukebox.songStatus = c.songStatus;
        s->musicSetting = c.musicSetting;
        g_pMusicManager = music;
        db->InitJukeBox();
        EXPECT_EQ(Switches(), c.after);
        EXPECT_EQ(music->GetMusicMode(), c.mode);
    }
    // The soundtrack mode switches the soundtrack on.
    EXPECT_EQ(CategoriesOn(), std::vector<std::string>{"licensed"});

    // Before the sound system has made the manager there is nothing to tell.
    g_pMusicManager = nullptr;
    db->GetGameSettings()->jukebox.songStatus = 0;
    db->GetGameSettings()->musicSetting = 0;
    db->InitJukeBox();
    EXPECT_EQ(Switches(), "1010101");
    EXPECT_EQ(music->GetMusicMode(), eMM_SOUNDTRACK);
}

TEST(SoundSetup, TheCrowdComesOnOnlyWhenItExistsAndIsHeard)
{
    const float savedVolume = bSnd->GetCategoryVolume(CT_CROWD);
    struct Case {
        bool crowd;
        float volume;
        bool on;
    };
    const Case cases[] = {{true, 0.5f, true}, {true, 0.0f, false}, {false, 0.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.crowd ? "a crowd" : "no crowd") << " at " << c.volume);
        tCrowdSound::m_bCrowdOn = false;
        bSnd->SetCategoryVolume(CT_CROWD, c.volume);
        tCrowdSound* crowd = c.crowd ? new tCrowdSound : nullptr;
        g_soundSetup.UpdateGameFromSettings();
        EXPECT_EQ(tCrowdSound::m_bCrowdOn, c.on);
        delete crowd;
    }
    bSnd->SetCategoryVolume(CT_CROWD, savedVolume);
    tCrowdSound::m_bCrowdOn = false;
}

TEST(SoundSetup, TheMusicSettingChoosesTheModeAndOtherValuesAreIgnored)
{
    cKrexMusicManager* saved = g_pMusicManager;
    cKrexMusicManager music;
    g_pMusicManager = &music;
    const struct {
        unsigned int value;
        eMUSIC_MODE mode;
    } steps[] = {{1, eMM_SOUNDTRACK}, {2, eMM_SOUNDTRACK}, {0, eMM_NORMAL}, {0xFFFFFFFFu, eMM_NORMAL}, {1, eMM_SOUNDTRACK}};
    for (const auto& s : steps) {
        g_soundSetup.SetMusicModeFromSettings(s.value);
        EXPECT_EQ(music.GetMusicMode(), s.mode) << s.value;
    }
    g_pMusicManager = nullptr;
    g_soundSetup.SetMusicModeFromSettings(0);  // no manager yet: nothing to set
    EXPECT_EQ(music.GetMusicMode(), eMM_SOUNDTRACK);
    g_pMusicManager = saved;
}

} // namespace
