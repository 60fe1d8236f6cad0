/*
 * Feeds events straight into tSound::EventHandler, or calls the update methods, and checks what
 * results: effects in the recording manager, category volumes in the library, settings in the g_
 * globals and events posted on the bus. A handler call has done its work when it returns, so the
 * checks follow it without running frames. Settings and the flags of tSound are static and outlive
 * a single call, so the order of events within a test matters unless the test resets them.
 */
#include "tests/Global/sound/soundobj_fixture.h"

#include "Global/src/clock/Clock.h"
#include "Global/src/taskman/TaskMan.h"

namespace soundobj {
namespace {

// One row per event, each delivered to the same sound object. The intensity of a pass release
// becomes the effect's value with the fraction cut off, so 37.8 arrives as 37. A whistle depends
// on its subtype: 0 and 3 sound at centre ice, 4 stays silent.
TEST_F(SoundObjectTest, GameEventsPlayTheirEffectsWhereTheTableSays)
{
    struct Case {
        tEventType event;
        int subType;
        float intensity;
        int played;  // -1: nothing
        bool atCentreOfIce;
        unsigned int value;
    };
    const Case cases[] = {
        {ET_PUCK_PICKED_UP, 0, 0.0f, 27, false, 0},
        {ET_PASSCOMPLETED, 0, 0.0f, 27, false, 0},
        {ET_PASSINTERCEPTED, 0, 0.0f, 27, false, 0},
        {ET_PUCK_STOLEN, 0, 0.0f, 27, false, 0},
        {ET_TURNOVER, 0, 0.0f, 27, false, 0},
        {ET_PASSRELEASED, 0, 37.8f, 29, false, 37},
        {ET_WHISTLE_BLOWN, 0, 0.0f, 36, true, 0},
        {ET_WHISTLE_BLOWN, 3, 0.0f, 36, true, 0},
        {ET_WHISTLE_BLOWN, 4, 0.0f, -1, false, 0},
        {ET_STICK_CHECK_INITIATED, 0, 0.0f, 237, false, 0},
        {ET_TEAM_ON_FIRE, 0, 0.0f, 274, false, 0},
        {ET_ANIM_LIGHTNING_FROM_SKY, 0, 0.0f, 262, false, 0},
        {ET_ANIM_LIGHTNING_FROM_BOW, 0, 0.0f, 262, false, 0},
        {ET_ANIM_TEAM_LIGHTNING_FROM_SKY, 0, 0.0f, 262, false, 0},
        // No period clock runs: the penalty-box door stays quiet.
        {ET_PENALTY_EXPIRED, 0, 0.0f, -1, false, 0},
        // Nobody of that code on the ice.
        {ET_PLAYERHITBOARDS, 0, 5.0f, -1, false, 0},
        {ET_LOAD_ARENA_SOUND, 0, 0.0f, -1, false, 0},
    };
    for (const Case& c : cases) {
        // The recorder gathers effects across rows, so without this the checks for one effect or
        // none would count those of earlier rows.
        effects.played.clear();
        tEvent e = Event(c.event, c.subType, 0, c.intensity);
        // Every row carries the same player code. The boards hit expects silence because no player
        // has it.
        e.Players[0] = 0x105;
        EXPECT_EQ(tSound::EventHandler(&e), 0);
        if (c.played < 0) {
            EXPECT_TRUE(effects.played.empty()) << c.event << " " << c.subType;
            // A silent row has no record, and the checks below read the first one.
            continue;
        }
        // An assertion rather than an expectation, since indexing an empty list below would be
        // undefined. It ends the whole table, not just this row.
        ASSERT_EQ(effects.played.size(), 1u) << c.event << " " << c.subType;
        const RecordingEffects::Played& p = effects.played[0];
        EXPECT_EQ(p.type, c.played) << c.event;
        EXPECT_EQ(p.value, c.value) << c.event;
        // Away from centre ice the effect belongs at the event's own place, which Event() sets to
        // (3, -4, 0.5). Only x and y are compared.
        const bVector3 where = c.atCentreOfIce ? g_vCenterOfIce : e.v3Location;
        EXPECT_EQ(p.at.x, where.x) << c.event;
        EXPECT_EQ(p.at.y, where.y) << c.event;
    }
}

// The stored setting and the volume sent to the library can differ. An effects event of 0.5 stores
// 0.5 but sends 0.45, while front-end music goes out unscaled at 0.4.
TEST_F(SoundObjectTest, VolumeEventsSetTheirCategoriesAndTheAnnouncersStayFixed)
{
    struct Case {
        int category;
        int subType2;
        float volume;
        float library;  // the category volume right after the event; < 0: unchanged
        float* setting;
        float settingAfter;
    };
    const Case cases[] = {
        {CT_SFX, 0, 0.5f, 0.5f * 0.9f, &g_fSfxVolume, 0.5f},
        {CT_FRONTENDMUSIC, 0, 0.4f, 0.4f, &g_fMusicVolume, 0.4f},
        {CT_CROWD, -1, 0.6f, 0.6f * 0.9f, &g_fCrowdVolumeVolume, 0.6f},
        {CT_CROWD, 2, 0.2f, -1.0f, &g_fCrowdVolumeVolume, 0.68f},
        {CT_BROADCASTANNOUNCER, 0, 0.1f, -1.0f, &g_fBroadcastAnnouncerVolume, 0.85f},
        {CT_RINKANNOUNCER, 0, 0.1f, -1.0f, &g_fRinkAnnouncerVolume, 0.75f},
        {CT_ARENAMUSIC, 0, 0.1f, -1.0f, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        // Puts the settings back to their starting values. Without it the second crowd row would
        // find the 0.6 stored by the first one instead of 0.68.
        tSound::ResetForTests();
        // A value that no row sends, so a category the event left alone can be told from one that
        // was set.
        bSnd->SetCategoryVolume(static_cast<uint32_t>(c.category), 0.321f);
        tEvent e = Event(ET_SET_VOLUME, c.category, c.subType2, c.volume);
        tSound::EventHandler(&e);
        const float expected = c.library < 0.0f ? 0.321f : c.library;
        EXPECT_FLOAT_EQ(bSnd->GetCategoryVolume(static_cast<uint32_t>(c.category)), expected)
            << c.category << " " << c.subType2;
        // The arena music row names no setting, so only its library volume is checked.
        if (c.setting != nullptr) {
            EXPECT_FLOAT_EQ(*c.setting, c.settingAfter) << c.category << " " << c.subType2;
        }
    }
}

TEST_F(SoundObjectTest, VolumesAreSentOnlyWhenTheyChangeAndTheNextPassSendsTheUnscaledValue)
{
    sound->UpdateVolumes();
    EXPECT_FLOAT_EQ(bSnd->GetCategoryVolume(CT_SFX), 0.75f);
    EXPECT_FLOAT_EQ(bSnd->GetCategoryVolume(CT_BROADCASTANNOUNCER), 0.85f);
    EXPECT_FLOAT_EQ(bSnd->GetCategoryVolume(CT_RINKANNOUNCER), 0.75f);
    EXPECT_FLOAT_EQ(bSnd->GetCategoryVolume(CT_FRONTENDMUSIC), 0.65f);
    EXPECT_FLOAT_EQ(bSnd->GetCategoryVolume(CT_CROWD), 0.68f);

    // Unchanged settings are not sent again.
    bSnd->SetCategoryVolume(CT_RINKANNOUNCER, 0.1f);
    // The library's volume was changed behind the sound object's back, yet the pass does not
    // correct it: a change of setting triggers sending, not a difference from the library.
    sound->UpdateVolumes();
    EXPECT_FLOAT_EQ(bSnd->GetCategoryVolume(CT_RINKANNOUNCER), 0.1f);

    // An effects volume event applies the tuned value at once; the next
    // pass sees a changed setting and sends it as it stands.
    tEvent e = Event(ET_SET_VOLUME, CT_SFX, 0, 0.4f);
    tSound::EventHandler(&e);
    EXPECT_FLOAT_EQ(bSnd->GetCategoryVolume(CT_SFX), 0.4f * 0.9f);
    sound->UpdateVolumes();
    EXPECT_FLOAT_EQ(bSnd->GetCategoryVolume(CT_SFX), 0.4f);
}

// The sound object is not reset between steps, so each result builds on the last. A repeated zero
// keeps the crowd off, and 0.3 is enough to bring it back.
TEST_F(SoundObjectTest, ACrowdVolumeOfZeroTurnsTheCrowdOffUntilANonZeroOne)
{
    const float volumes[] = {0.0f, 0.0f, 0.3f, 0.0f, 1.0f};
    const bool on[] = {false, false, true, false, true};
    for (int i = 0; i < 5; ++i) {
        tEvent e = Event(ET_SET_VOLUME, CT_CROWD, -1, volumes[i]);
        tSound::EventHandler(&e);
        EXPECT_EQ(g_bCrowdOn != 0, on[i]) << i;
    }
}

TEST_F(SoundObjectTest, InitializeRegistersMakesTheMusicAndTheSoundClockAndPostsAnUpdate)
{
    sound->Initialize();
    EXPECT_EQ(tSound::bInitialized, 1);
    EXPECT_TRUE(sound->m_bInitialized);
    ASSERT_NE(sound->pEventHandler, nullptr);
    EXPECT_NE(g_pMusicManager, nullptr);
    // The expectation above does not stop the test on a null manager, so the pointer is tested
    // again before use.
    if (g_pMusicManager != nullptr) {
        EXPECT_EQ(g_pMusicManager->m_pSlot, m_gStreamingSlots[0]);
    }
    tClock* clock = sound->m_pSoundClock;
    ASSERT_NE(clock, nullptr);
    // With a scale of -1 and an end of 0 the clock counts down from 9999.
    EXPECT_EQ(clock->counter, 9999.0f);
    EXPECT_EQ(clock->end, 0.0f);
    EXPECT_EQ(clock->fTimeScale, -1.0f);
    EXPECT_EQ(clock->nActiveStates, nTS_INGAME | nTS_USERREPLAY | nTS_AUTOREPLAY);
    EXPECT_EQ(clock->eStatus, CLOCK_ON);
    EXPECT_EQ(CountPosted(ET_SOUND_UPDATE), 1);
    EXPECT_EQ(g_bFirstTimeGameStarted, 1);

    // Run out: the callback flags the restart and the next update counts
    // from the top again.
    clock->counter = 0.0f;
    clock->Stop();
    // The callback only raises a flag. The clock itself is wound back later, inside Update.
    tSound::SoundClockCallback(0, 0);
    EXPECT_EQ(sound->m_bRestartClock, 1);
    tSound::Update(nullptr, 0.0f, 1.0f / 60.0f);
    EXPECT_EQ(sound->m_bRestartClock, 0);
    EXPECT_EQ(clock->counter, 9999.0f);
    EXPECT_EQ(clock->eStatus, CLOCK_ON);

    // The handler goes while the bus still exists. The clock must leave the manager's list before
    // it is deleted, or the list would keep a dangling pointer, and clearing the member keeps the
    // sound object from holding one until TearDown deletes it.
    events->RemoveEventHandler(sound->pEventHandler);
    tClockManager::Unlink(clock);
    delete clock;
    sound->m_pSoundClock = nullptr;
}

} // namespace
} // namespace soundobj
