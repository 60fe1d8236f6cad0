/*
 * Follows sound regions from a name in a queue to a loaded region and out again. Names are queued,
 * a request starts the first one that can load, and then either a blocking wait or a loop of
 * frames and ServiceRequiredRegionLoads carries the work to its end. The tests watch the static
 * queue counters and progress flags, and the events posted on completion. A name that cannot load
 * must still let the sequence finish, or whoever waits for it would hang. The last tests play
 * samples from the regions the fixture loaded.
 */
#include "tests/Global/sound/soundobj_fixture.h"

#include <cstring>
#include <set>
#include <string>

#include "tools/mkdisc/SoundFiles.h"

namespace soundobj {
namespace {

// Calls no loading method itself: it checks the state that the fixture's SetUp left after its own
// request and wait.
TEST_F(SoundObjectTest, StartUpLoadsTheGroupsAndTheStartUpRegionsAndSkipsAMissingOne)
{
    ASSERT_EQ(bSnd->GetStatus(), 1);
    EXPECT_EQ(pSound, sound);
    EXPECT_NE(bSnd->Region(kSoundCommonRegion), nullptr);
    EXPECT_NE(bSnd->Region("FE_Generic"), nullptr);
    // The groups arrived before the wait ended (message 1 loads them all).
    EXPECT_EQ(bSnd->m_uGroupCount, static_cast<uint32_t>(SoundGroups().size()));
    EXPECT_EQ(bSnd->m_bLoadExtraInfo, 1);
    // A region the disc does not hold is passed over: the wait ended anyway.
    if (!bFileExists("sound\\FE_NotInGame.msb")) {
        EXPECT_EQ(bSnd->Region("FE_NotInGame"), nullptr);
    }
    EXPECT_EQ(tSound::m_loadingState, static_cast<uint32_t>(SOUND_LOAD_STARTUP_DONE));
    EXPECT_EQ(tSound::m_bAllRegionLoaded, 1);
    EXPECT_EQ(g_nTotalRegion, 0);
    EXPECT_EQ(g_nCurrentPos, 0);
    EXPECT_EQ(sound->m_pScriptRegion, nullptr);
    for (int i = 0; i < SOUND_NUM_STREAMING_SLOTS; ++i)
        EXPECT_NE(m_gStreamingSlots[i], nullptr) << i;
}

TEST_F(SoundObjectTest, WithTheLibraryDownNoLoadWaitsForEver)
{
    // Only the status marks the library as down, and the regions already loaded stay in. The last
    // line sets it back before the teardown.
    bSnd->m_nStatus = 0;
    // The load screen queues and waits; every name is refused, so it returns.
    sound->BeginLoadScreen();
    EXPECT_FALSE(sound->IsLoading());
    EXPECT_EQ(tSound::m_bAllRegionLoaded, 1);
    EXPECT_EQ(CountPosted(ET_ARENA_SOUND_LOADED), 1);
    tEvent load = Event(ET_ARENA_LOADCOMMON);
    tSound::EventHandler(&load);
    sound->ServiceRequiredRegionLoads();
    // Posted events are not cleared between steps, so this counts the load screen's event plus one
    // for the arena load.
    EXPECT_EQ(CountPosted(ET_ARENA_SOUND_LOADED), 2);
    EXPECT_EQ(sound->m_bSoundLoadInProgress, 0);
    EXPECT_EQ(tSound::m_loadingState, static_cast<uint32_t>(SOUND_LOAD_IDLE));
    bSnd->m_nStatus = 1;
}

TEST_F(SoundObjectTest, TheQueueHoldsTenNamesAndRefusesMore)
{
    char name[32];
    for (int i = 0; i < SOUND_REGION_QUEUE_SIZE; ++i) {
        std::snprintf(name, sizeof name, "Missing%d", i);
        EXPECT_TRUE(sound->QueueRegion(name)) << i;
    }
    // A full queue answers false and keeps its count at the limit.
    EXPECT_FALSE(sound->QueueRegion("OneTooMany"));
    EXPECT_EQ(g_nTotalRegion, SOUND_REGION_QUEUE_SIZE);
    // Queueing names is enough to clear the flag, even before a load is requested.
    EXPECT_EQ(tSound::m_bAllRegionLoaded, 0);
    // None of them exists: each is reported and skipped, and the wait ends.
    sound->RequestRegionLoad();
    sound->WaitForAllRegions();
    EXPECT_EQ(tSound::m_bAllRegionLoaded, 1);
    EXPECT_EQ(g_nTotalRegion, 0);
    // The finished wait set the count back to 0, which makes room for new names.
    EXPECT_TRUE(sound->QueueRegion("Again"));
}

TEST_F(SoundObjectTest, AQueueMixingPresentAndMissingRegionsLoadsThePresentOnes)
{
    // SetUp has already loaded this region. Unless it is removed first, the check at the end would
    // pass without any load.
    bSnd->UnloadRegion(kSoundTestSecondRegion);
    ASSERT_EQ(bSnd->Region(kSoundTestSecondRegion), nullptr);
    sound->QueueRegion("NoSuchBank");
    sound->QueueRegion(kSoundTestSecondRegion);
    sound->QueueRegion("NorThisOne");
    sound->RequestRegionLoad();
    // The missing first name is passed over and the present one is loading.
    EXPECT_EQ(g_nCurrentPos, 1);
    EXPECT_EQ(tSound::m_bAllRegionLoaded, 0);
    // The wait also has to get past the third name, which is missing too, before it can empty the
    // queue.
    sound->WaitForAllRegions();
    EXPECT_NE(bSnd->Region(kSoundTestSecondRegion), nullptr);
    EXPECT_EQ(tSound::m_bAllRegionLoaded, 1);
    EXPECT_EQ(tSound::m_bLoadNextRegion, 0);
    EXPECT_EQ(g_nTotalRegion, 0);
}

// Each load screen picks a sample whose flag is still clear and sets it, so five calls give five
// different names. The sixth finds all flags set, clears them and marks its own pick, which takes
// the count from 5 to 1.
TEST_F(SoundObjectTest, FiveLoadScreensUseFiveSamplesAndTheSixthStartsANewCycle)
{
    std::set<std::string> names;
    for (int i = 0; i < 5; ++i) {
        sound->BeginLoadScreen();
        names.insert(sound->m_aLoadingSampleName);
        int used = 0;
        for (uint8_t flag : sound->m_bLoadingSamplePlayed)
            used += flag;
        EXPECT_EQ(used, i + 1);
    }
    EXPECT_EQ(names.size(), 5u);
    for (const std::string& n : names)
        EXPECT_EQ(n.rfind("LoadingSample", 0), 0u) << n;
    sound->BeginLoadScreen();
    int used = 0;
    for (uint8_t flag : sound->m_bLoadingSamplePlayed)
        used += flag;
    EXPECT_EQ(used, 1);
    // Every load screen posts its own completion event, six calls in all.
    EXPECT_EQ(CountPosted(ET_ARENA_SOUND_LOADED), 6);
}

TEST_F(SoundObjectTest, ScriptRegionLoadsIsFoundAndUnloads)
{
    bSnd->UnloadRegion(kSoundTestSecondRegion);
    char name[] = "LibraryTest2";
    sound->Script_LoadRegion(name);
    EXPECT_EQ(sound->m_bScriptLoadInProgress, 1);
    EXPECT_EQ(sound->m_bScriptLoadFinished, 0);
    // The limit of 600 turns lets a load that never ends fail at the assertion below instead of
    // hanging the run. Each turn first moves the file system and library on, then lets the sound
    // object notice the progress.
    for (int i = 0; i < 600 && !sound->m_bScriptLoadFinished; ++i) {
        Frame();
        sound->ServiceRequiredRegionLoads();
    }
    ASSERT_EQ(sound->m_bScriptLoadFinished, 1);
    EXPECT_EQ(sound->m_pScriptRegion, bSnd->Region(kSoundTestSecondRegion));
    // The finished flag goes up first, and the in-progress flag is cleared by a service call after
    // it.
    sound->ServiceRequiredRegionLoads();
    EXPECT_EQ(sound->m_bScriptLoadInProgress, 0);

    // The lookup ignores case, and it also finds samples outside the script region: the second
    // name belongs to the other test region.
    char crowd[] = "tonecrowd";
    char common[] = "ORDERA";
    char none[] = "NoSuchSample";
    EXPECT_EQ(sound->Script_GetSampleRef(crowd), bSnd->Region(kSoundTestSecondRegion)->Sample("ToneCrowd"));
    EXPECT_EQ(sound->Script_GetSampleRef(common), bSnd->Region(kSoundTestRegion)->Sample("OrderA"));
    EXPECT_EQ(sound->Script_GetSampleRef(none), nullptr);

    // Unloading also takes the finished flag back to 0, so a later load starts from clean flags.
    sound->Script_UnloadRegion();
    EXPECT_EQ(bSnd->Region(kSoundTestSecondRegion), nullptr);
    EXPECT_EQ(sound->m_pScriptRegion, nullptr);
    EXPECT_EQ(sound->m_bScriptLoadInProgress, 0);
    EXPECT_EQ(sound->m_bScriptLoadFinished, 0);
}

TEST_F(SoundObjectTest, AScriptRegionThatCannotLoadDoesNotHoldLaterLoads)
{
    char name[] = "NoSuchScriptBank";
    sound->Script_LoadRegion(name);
    // Finished means that the attempt has ended, not that it succeeded. A missing bank sets it
    // inside the call itself, and only the null region pointer shows the failure.
    EXPECT_EQ(sound->m_bScriptLoadFinished, 1);
    EXPECT_EQ(sound->m_pScriptRegion, nullptr);
    sound->ServiceRequiredRegionLoads();
    EXPECT_EQ(sound->m_bScriptLoadInProgress, 0);
}

TEST_F(SoundObjectTest, FrontEndSoundLoadFinishesWithItsEventAndIdles)
{
    // The disc decides which path is tested: a region already loaded is answered at once,
    // otherwise a load has to run.
    const bool present = bSnd->Region("FE_NotInGame") != nullptr;
    tEvent load = Event(ET_LOAD_FE_SOUND);
    tSound::EventHandler(&load);
    if (present) {
        // Already in: answered in the same delivery, no load started.
        EXPECT_EQ(CountPosted(ET_FE_SOUND_LOADED), 1);
        EXPECT_EQ(sound->m_bSoundLoadInProgress, 0);
        return;
    }
    EXPECT_EQ(sound->m_bSoundLoadInProgress, 1);
    EXPECT_EQ(tSound::m_loadingState, static_cast<uint32_t>(SOUND_LOAD_FRONT_END));
    EXPECT_EQ(CountPosted(ET_FE_SOUND_LOADED), 0);
    for (int i = 0; i < 600 && sound->m_bSoundLoadInProgress; ++i) {
        Frame();
        sound->ServiceRequiredRegionLoads();
    }
    EXPECT_EQ(CountPosted(ET_FE_SOUND_LOADED), 1);
    // The front end has a completion event of its own, so code waiting for the arena sounds is not
    // woken by this load.
    EXPECT_EQ(CountPosted(ET_ARENA_SOUND_LOADED), 0);
    EXPECT_EQ(tSound::m_loadingState, static_cast<uint32_t>(SOUND_LOAD_IDLE));
}

// The region names and the loading state are set while the event is being handled, before any
// frame runs. The completion event comes only after the service loop.
TEST_F(SoundObjectTest, ArenaLoadNamesItsRegionsAndCleanUpUnloadsThem)
{
    tEvent load = Event(ET_ARENA_LOADCOMMON);
    tSound::EventHandler(&load);
    EXPECT_STREQ(sound->m_pCommonRegionName, "ArenaCommon");
    EXPECT_STREQ(sound->m_pSkatingRegionName, "ArenaSkating");
    EXPECT_EQ(tSound::m_loadingState, static_cast<uint32_t>(SOUND_LOAD_ARENA));
    for (int i = 0; i < 600 && sound->m_bSoundLoadInProgress; ++i) {
        Frame();
        sound->ServiceRequiredRegionLoads();
    }
    EXPECT_EQ(CountPosted(ET_ARENA_SOUND_LOADED), 1);
    EXPECT_EQ(tSound::m_loadingState, static_cast<uint32_t>(SOUND_LOAD_IDLE));

    // The clean-up unloads by the names it holds: point them at the disc's.
    sound->m_pCommonRegionName = kSoundTestRegion;
    sound->m_pCrowdRegionName = kSoundTestSecondRegion;
    sound->CleanupAfterGame();
    EXPECT_EQ(bSnd->Region(kSoundTestRegion), nullptr);
    EXPECT_EQ(bSnd->Region(kSoundTestSecondRegion), nullptr);
    EXPECT_EQ(g_pCrowdSound, nullptr);
}

TEST_F(SoundObjectTest, PausingGameSamplesLeavesTheCrowdAlone)
{
    bSample* tone = bSnd->Region(kSoundTestRegion)->Sample("ToneLoop");
    bSample* crowd = bSnd->Region(kSoundTestSecondRegion)->Sample("ToneCrowd");
    ASSERT_NE(tone, nullptr);
    ASSERT_NE(crowd, nullptr);
    // Pausing tells samples apart by category, so the test means nothing unless this one is in the
    // crowd category.
    ASSERT_EQ(crowd->m_Category, static_cast<uint32_t>(CT_CROWD));
    tone->Play(1.0f, 0.0f, 0.0f);
    crowd->Play(1.0f, 0.0f, 0.0f);
    Frame(2);
    ASSERT_NE(tone->m_pVoice, nullptr);
    ASSERT_NE(crowd->m_pVoice, nullptr);
    const int toneChannel = tone->m_pVoice->m_VoiceId;
    const int crowdChannel = crowd->m_pVoice->m_VoiceId;
    sound->PauseGameSamples(true);
    // One frame passes before the addresses are read, so that the pause has reached the sound
    // module.
    Frame(1);
    const uint32_t toneAt = sndVoiceState(toneChannel).address;
    const uint32_t crowdAt = sndVoiceState(crowdChannel).address;
    // The address is the channel's play position. Over three frames a paused channel keeps its
    // address while a sounding one moves on.
    Frame(3);
    EXPECT_EQ(sndVoiceState(toneChannel).address, toneAt);
    EXPECT_NE(sndVoiceState(crowdChannel).address, crowdAt);
    sound->PauseGameSamples(false);
    Frame(3);
    EXPECT_NE(sndVoiceState(toneChannel).address, toneAt);
}

TEST_F(SoundObjectTest, AFadedOutCrowdSampleIsStoppedOtherSamplesAreNot)
{
    bSample* tone = bSnd->Region(kSoundTestRegion)->Sample("ToneLoop");
    bSample* crowd = bSnd->Region(kSoundTestSecondRegion)->Sample("ToneCrowd");
    tone->Play(1.0f, 0.0f, 0.0f);
    crowd->Play(1.0f, 0.0f, 0.0f);
    Frame(2);
    // Both samples get the same zero volume, which leaves the category as the difference that
    // decides who is stopped.
    tone->SetVolume(0.0f);
    crowd->SetVolume(0.0f);
    // Zero volume alone does not end the sample. It is still playing here, and the callback below
    // is what stops it.
    ASSERT_TRUE(crowd->IsPlaying());
    // The callback takes the sample and the sound object as integers, so both pointers are cast.
    // The tone goes first and must survive the same message that stops the crowd.
    tSound::bSoundCallbackFunc(32, reinterpret_cast<uintptr_t>(tone), reinterpret_cast<uintptr_t>(sound));
    tSound::bSoundCallbackFunc(32, reinterpret_cast<uintptr_t>(crowd), reinterpret_cast<uintptr_t>(sound));
    EXPECT_FALSE(crowd->IsPlaying());
    EXPECT_TRUE(tone->IsPlaying());
}

} // namespace
} // namespace soundobj
