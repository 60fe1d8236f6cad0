// The sound library over the real driver and sound module, on the test
// disc's library regions "LibraryTest" and "LibraryTest2": regions and their
// sample information, sample and group events, pick modes, intensity windows,
// fades, category volumes, stopping and positioned samples.
#include "SoundLibraryFixture.h"

#include <cstring>

#include "bSound/src/Psx2/bGroup.h"
#include "bSound/src/Psx2/bListener.h"
#include "bSound/src/Psx2/bSource.h"

namespace {

using sndtest::SoundLibraryTest;

TEST_F(SoundLibraryTest, ARegionMakesASamplePerSoundBoundToItsRecord)
{
    bRegion* common = LoadRegion(kSoundTestRegion);
    ASSERT_NE(common, nullptr);
    const std::vector<SoundBankSound> sounds = SoundTestRegion(kSoundTestRegion);
    const std::vector<BSOUND_SAMPLE_DATA_EX> records = SoundTestSampleInfo(kSoundTestRegion);
    // The stereo sound is two patch records and one sample.
    ASSERT_EQ(common->NumSamples(), static_cast<int>(sounds.size()));
    for (int i = 0; i < common->NumSamples(); ++i) {
        bSample* s = common->SampleAt(i);
        EXPECT_STREQ(s->GetName(), sounds[i].name.c_str());
        EXPECT_STREQ(s->m_BankName, kSoundTestRegion);
        ASSERT_NE(s->m_pSampleDataEx, nullptr) << i;
        EXPECT_EQ(s->m_pSampleDataEx->nEvent, records[i].nEvent);
        EXPECT_EQ(s->m_nFlags, records[i].nFlags);
        EXPECT_EQ((s->m_pSource != nullptr), (records[i].nFlags & BSOUND_FLAG_POSITIONED) != 0) << i;
    }
    EXPECT_EQ(common->Sample("tonestereo"), common->SampleAt(2));
    EXPECT_EQ(common->Sample("NoSuchTone"), nullptr);
    EXPECT_EQ(common->SampleAt(2)->GetChannels(), 2);
    EXPECT_EQ(bSnd->m_pCommonRegion, nullptr);

    bRegion* second = LoadRegion(kSoundTestSecondRegion);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(bSnd->m_nNumLoadedRegions, 2);
    // The game's "Common" is not the common region: only "common" is.
    ASSERT_NE(LoadRegion(kSoundCommonRegion), nullptr);
    EXPECT_EQ(bSnd->m_pCommonRegion, nullptr);
    EXPECT_EQ(second->Sample("ToneCrowd")->m_Category, static_cast<uint32_t>(CT_CROWD));
}

TEST_F(SoundLibraryTest, OneRegionLoadsAtATimeAndA65thIsRefused)
{
    ASSERT_EQ(bSnd->LoadRegion(kSoundTestRegion, BSND_NEXT_REGION), 1);
    EXPECT_EQ(bSnd->LoadRegion(kSoundTestSecondRegion, BSND_NEXT_REGION), 0);
    for (int i = 0; i < 600 && !bSnd->Region(kSoundTestRegion); ++i)
        Frame();
    ASSERT_NE(bSnd->Region(kSoundTestRegion), nullptr);
    EXPECT_EQ(bSnd->Region(kSoundTestSecondRegion), nullptr);
    // A bank the driver refuses (no such header) leaves nothing pending.
    EXPECT_EQ(bSnd->LoadRegion("NoSuchBank", BSND_NEXT_REGION), 0);

    // The region table is full at 64: the next request is refused before the
    // driver is asked.
    const int loaded = bSnd->m_nNumLoadedRegions;
    bSnd->m_nNumLoadedRegions = BSOUND_MAX_REGIONS;
    EXPECT_EQ(bSnd->LoadRegion(kSoundTestSecondRegion, BSND_NEXT_REGION), 0);
    bSnd->m_nNumLoadedRegions = loaded;
    EXPECT_EQ(bSnd_GetIsBankLoaded(kSoundTestSecondRegion), 0);
    EXPECT_EQ(bSnd->LoadRegion(kSoundTestSecondRegion, BSND_NEXT_REGION), 1);
}

TEST_F(SoundLibraryTest, ARegionWithoutItsInformationFileIsStillReady)
{
    ASSERT_EQ(bSnd->LoadRegion(kSoundTestRegion, BSND_NEXT_REGION), 1);
    // The information file is looked for in a folder that has none.
    std::strcpy(bSnd->m_szLoadPath, "nowhere\\");
    bRegion* region = nullptr;
    for (int i = 0; i < 600 && !region; ++i) {
        Frame();
        region = bSnd->Region(kSoundTestRegion);
    }
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(Received(BSOUND_MSG_REGION_READY, reinterpret_cast<uintptr_t>(region)));
    for (int i = 0; i < region->NumSamples(); ++i) {
        EXPECT_EQ(region->SampleAt(i)->m_pSampleDataEx, nullptr);
        EXPECT_EQ(region->SampleAt(i)->m_pSource, nullptr);
    }
    // Without records no event finds a sample.
    bSnd->PlaySampleEvent(SOUND_TEST_EVENT_TONE, 0, nullptr);
    EXPECT_FALSE(region->SampleAt(0)->IsPlaying());
}

TEST_F(SoundLibraryTest, SampleEventsPlayEveryMatchInsideItsIntensityWindow)
{
    bRegion* common = LoadRegion(kSoundTestRegion);
    ASSERT_NE(common, nullptr);
    bSample* loud = common->Sample("ToneLoud");
    bSample* soft = common->Sample("ToneSoft");
    struct Case {
        uint32_t intensity;
        bool loudPlays;
        float loudVolume;
    };
    const Case cases[] = {{9, false, 0.0f}, {10, true, 0.25f}, {14, true, 0.55f}, {20, true, 1.0f}, {21, false, 0.0f}};
    for (const Case& c : cases) {
        bSnd->PlaySampleEvent(SOUND_TEST_EVENT_INTENSITY, c.intensity, nullptr);
        EXPECT_TRUE(soft->IsPlaying()) << c.intensity;
        EXPECT_EQ(loud->IsPlaying(), c.loudPlays) << c.intensity;
        if (c.loudPlays) {
            EXPECT_EQ(bSnd_GetVoiceVolume(loud->m_pVoice->m_VoiceId), loud->CalcVolume(c.loudVolume)) << c.intensity;
            EXPECT_NEAR(loud->GetVolume(), c.loudVolume, 0.001f);
        }
        loud->Stop();
        soft->Stop();
    }
    // The soft tone's patch volume scales what the driver gets.
    bSnd->PlaySampleEvent(SOUND_TEST_EVENT_INTENSITY, 0, nullptr);
    EXPECT_EQ(bSnd_GetVoiceVolume(soft->m_pVoice->m_VoiceId), 0x2000);
}

TEST_F(SoundLibraryTest, RotatingGroupsPickByTheSharedCounterAndNeverRepeat)
{
    bRegion* common = LoadRegion(kSoundTestRegion);
    ASSERT_NE(common, nullptr);
    bSample* a = common->Sample("RotateA");
    bSample* b = common->Sample("RotateB");
    bSample* c = common->Sample("RotateC");
    const std::vector<BSOUND_GROUP_DATA> groups = SoundTestGroups();
    bGroup rotate(&groups[0], 0);
    bGroup::nRandSamp = 4;
    EXPECT_EQ(rotate.PickSample(0), b);  // 4 mod 3
    EXPECT_EQ(rotate.PickSample(0), c);
    EXPECT_EQ(rotate.PickSample(0), a);  // 6 mod 3
    // The counter lands on the last one again: the next is taken instead.
    bGroup::nRandSamp = 0;
    EXPECT_EQ(rotate.PickSample(0), b);
    EXPECT_EQ(bGroup::nRandSamp, 2);
    // The counter wraps at 256.
    bGroup::nRandSamp = 255;
    rotate.m_pSample = nullptr;
    EXPECT_EQ(rotate.PickSample(0), a);  // 255 mod 3
    EXPECT_EQ(bGroup::nRandSamp, 0);

    // A group of one member plays it every time.
    c->m_pSampleDataEx = nullptr;
    a->m_pSampleDataEx = nullptr;
    EXPECT_EQ(rotate.PickSample(0), b);
    EXPECT_EQ(rotate.PickSample(0), b);
    // A group without members plays nothing.
    bGroup empty(&groups[2], 2);
    EXPECT_EQ(empty.PickSample(0), nullptr);
}

TEST_F(SoundLibraryTest, InOrderGroupsWalkRegionsInOrderAndStartAgain)
{
    bRegion* common = LoadRegion(kSoundTestRegion);
    bRegion* second = LoadRegion(kSoundTestSecondRegion);
    ASSERT_NE(common, nullptr);
    ASSERT_NE(second, nullptr);
    bSample* a = common->Sample("OrderA");
    bSample* b = common->Sample("OrderB");
    bSample* c = second->Sample("OrderC");
    bSample* d = second->Sample("OrderD");
    const std::vector<BSOUND_GROUP_DATA> groups = SoundTestGroups();

    bGroup inOrder(&groups[1], 1);
    const bSample* forwards[] = {a, b, c, d, a, b};
    for (const bSample* expected : forwards)
        EXPECT_EQ(inOrder.PickSample(20), expected);
    // Outside the group's window nothing plays, and the walk stays where it was.
    EXPECT_EQ(inOrder.PickSample(4), nullptr);
    EXPECT_EQ(inOrder.PickSample(51), nullptr);
    EXPECT_EQ(inOrder.PickSample(5), c);

    // Mode 2 takes each region's members last to first, regions in order.
    BSOUND_GROUP_DATA backwardsData = groups[1];
    backwardsData.uMode = BSOUND_GROUP_IN_ORDER_REGIONS_BACKWARDS;
    bGroup backwards(&backwardsData, 1);
    const bSample* order[] = {b, a, d, c, b};
    for (const bSample* expected : order)
        EXPECT_EQ(backwards.PickSample(20), expected);

    // A member that goes away is forgotten: the walk starts from the first.
    delete second;
    bSnd->regions[1] = nullptr;
    bSnd->m_nNumLoadedRegions = 1;
    inOrder.m_pSample = d;
    bSnd->ForgetSampleInGroups(d);
    inOrder.RemoveSampleFromLastTrigger(d);
    EXPECT_EQ(inOrder.PickSample(20), a);
}

TEST_F(SoundLibraryTest, GroupEventsPlayTheirPickAtTheSamplesCurve)
{
    ASSERT_NE(LoadRegion(kSoundTestRegion), nullptr);
    bSnd->BeginLoad(nullptr, nullptr, kSoundGroupFile);
    for (int i = 0; i < 100 && !Received(BSOUND_MSG_GROUPS_READ, reinterpret_cast<uintptr_t>(bSnd)); ++i)
        Frame();
    ASSERT_TRUE(Received(BSOUND_MSG_GROUPS_READ, reinterpret_cast<uintptr_t>(bSnd)));
    bSnd->LoadGroupAll();
    ASSERT_EQ(bSnd->m_uGroupCount, SoundGroups().size());
    EXPECT_EQ(bSnd->m_arryGroup[1]->m_nID, 1u);
    EXPECT_STREQ(bSnd->m_arryGroup[1]->m_pGroupData->szGroupName, "InOrder");

    bRegion* common = bSnd->Region(kSoundTestRegion);
    bSnd->PlayGroupEvent(SOUND_TEST_GROUP_IN_ORDER, 30, nullptr);
    bSample* a = common->Sample("OrderA");
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_EQ(a->m_fCurrentVolume, 1.0f);  // no curve on its record
    bSnd->PlayGroupEvent(SOUND_TEST_GROUP_IN_ORDER, 30, nullptr);
    EXPECT_TRUE(common->Sample("OrderB")->IsPlaying());
    bSnd->PlayGroupEvent(SOUND_TEST_GROUP_IN_ORDER, 60, nullptr);  // outside 5..50
    EXPECT_EQ(bSnd->m_arryGroup[1]->m_pSample, common->Sample("OrderB"));
    bSnd->PlayGroupEvent(999, 30, nullptr);
}

TEST_F(SoundLibraryTest, FadesGlideOnePerUpdateAndReportTheirEnd)
{
    bRegion* common = LoadRegion(kSoundTestRegion);
    ASSERT_NE(common, nullptr);
    bSample* loop = common->Sample("ToneLoop");
    RecordReasons(loop);

    // Without a voice there is nothing to fade.
    loop->Fade(0.0f, 1000);
    EXPECT_EQ(loop->m_fFadeUpdateAdjust, 0.0f);

    ASSERT_NE(loop->Play(1.0f, 0.0f, 0.0f), nullptr);
    loop->Fade(0.0f, 1000);
    EXPECT_FLOAT_EQ(loop->m_fFadeUpdateAdjust, -1.0f / (1000.0f / 16.67f));
    int updates = 0;
    while (loop->m_fFadeUpdateAdjust != 0.0f && updates < 100) {
        Frame();
        ++updates;
    }
    EXPECT_EQ(updates, 60);
    EXPECT_EQ(loop->m_fCurrentVolume, 0.0f);
    EXPECT_EQ(bSnd_GetVoiceVolume(loop->m_pVoice->m_VoiceId), 0);
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0], static_cast<uint32_t>(BSAMPLE_CALLBACK_FADED_OUT));

    // A short fade is done at once; so is one with no way to go.
    reasons.clear();
    loop->Fade(0.5f, 20);
    EXPECT_EQ(loop->m_fCurrentVolume, 0.5f);
    EXPECT_EQ(bSnd_GetVoiceVolume(loop->m_pVoice->m_VoiceId), loop->CalcVolume(0.5f));
    loop->Fade(0.5f, 500);
    ASSERT_EQ(reasons.size(), 2u);
    // Fading up ends at the target without a faded-out report.
    reasons.clear();
    loop->Fade(1.0f, 100);
    Frame(10);
    EXPECT_EQ(loop->m_fCurrentVolume, 1.0f);
    EXPECT_TRUE(reasons.empty());
    loop->Stop();
}

TEST_F(SoundLibraryTest, StoppingFreesTheVoiceAndTellsClientAndCallback)
{
    bRegion* common = LoadRegion(kSoundTestRegion);
    ASSERT_NE(common, nullptr);
    bSample* tone = common->Sample("Tone440");
    RecordReasons(tone);

    bVoice* voice = tone->Play(1.0f, 0.0f, 0.0f);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->m_pSample, tone);
    EXPECT_TRUE(tone->IsPlaying());
    tone->Stop();
    EXPECT_EQ(tone->m_pVoice, nullptr);
    EXPECT_EQ(voice->m_pSample, nullptr);
    EXPECT_FALSE(bSndDrv.m_aLockedChannels[voice->m_VoiceId]);
    EXPECT_TRUE(Received(BSOUND_MSG_SAMPLE_STOPPED, reinterpret_cast<uintptr_t>(tone)));
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0], static_cast<uint32_t>(BSAMPLE_CALLBACK_STOPPED));

    // A one-shot that ends by itself is stopped by the voice manager.
    reasons.clear();
    ASSERT_NE(tone->Play(1.0f, 0.0f, 0.0f), nullptr);
    int frames = 0;
    while (tone->m_pVoice && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(tone->m_pVoice, nullptr);
    // 4200 samples at 24 kHz are 10.5 fields; the release adds a few.
    EXPECT_GE(frames, 10);
    EXPECT_LT(frames, 30);
    ASSERT_EQ(reasons.size(), 1u);

    // A locked sample keeps its channel between plays.
    tone->LockVoice();
    ASSERT_NE(tone->m_pVoice, nullptr);
    const uint16_t channel = tone->m_pVoice->m_VoiceId;
    EXPECT_EQ(channel, 47);  // locks search down from the top
    tone->Play(1.0f, 0.0f, 0.0f);
    tone->Stop();
    ASSERT_NE(tone->m_pVoice, nullptr);
    EXPECT_EQ(tone->m_pVoice->m_VoiceId, channel);
    Frame(3);
    ASSERT_NE(tone->m_pVoice, nullptr);
}

TEST_F(SoundLibraryTest, CategoryVolumesScaleAtOnceAndIgnoreUnknownCategories)
{
    ASSERT_NE(LoadRegion(kSoundTestRegion), nullptr);
    bRegion* second = LoadRegion(kSoundTestSecondRegion);
    ASSERT_NE(second, nullptr);
    bSample* crowd = second->Sample("ToneCrowd");
    bSnd->PlaySampleEvent(SOUND_TEST_EVENT_CROWD, 0, nullptr);
    ASSERT_TRUE(crowd->IsPlaying());
    EXPECT_EQ(bSnd_GetVoiceVolume(crowd->m_pVoice->m_VoiceId), 16383);
    bSnd->SetCategoryVolume(CT_CROWD, 0.5f);
    EXPECT_EQ(bSnd_GetVoiceVolume(crowd->m_pVoice->m_VoiceId), 8191);
    EXPECT_EQ(bSnd->GetCategoryVolume(CT_CROWD), 0.5f);
    EXPECT_EQ(bSnd->GetCategoryVolume(CT_SFX), 1.0f);
    bSnd->SetCategoryVolume(16, 0.5f);
    EXPECT_EQ(bSnd->GetCategoryVolume(16), 1.0f);
    crowd->Stop();
}

TEST_F(SoundLibraryTest, PositionedSamplesSoundFromTheirSourceAroundTheListener)
{
    bRegion* common = LoadRegion(kSoundTestRegion);
    ASSERT_NE(common, nullptr);
    bSample* tone = common->Sample("TonePositioned");
    ASSERT_NE(tone->m_pSource, nullptr);
    EXPECT_EQ(tone->m_pSource->m_minDist, 2.0f);
    EXPECT_EQ(tone->m_pSource->m_maxDist, 20.0f);
    bVector3 origin(0.0f, 0.0f, 0.0f);
    bVector3 front(0.0f, 1.0f, 0.0f);
    bSnd->m_pListener->SetPosition(&origin);
    bSnd->m_pListener->SetOrientation(&front, nullptr);

    struct Case {
        float x, y;
        float volume;
        int azimuth;
    };
    const Case cases[] = {{2.0f, 0.0f, 1.0f, 0x4000}, {11.0f, 0.0f, 0.5f, 0x4000}, {-11.0f, 0.0f, 0.5f, 0xC000},
                          {0.0f, 20.0f, 0.0f, 0}};
    for (const Case& c : cases) {
        bVector3 at(c.x, c.y, 0.0f);
        // The play volume given is replaced by the distance's.
        bSnd->PlaySampleEvent(SOUND_TEST_EVENT_POSITIONED, 0, &at);
        ASSERT_NE(tone->m_pVoice, nullptr);
        EXPECT_FLOAT_EQ(tone->m_pSource->m_volume, c.volume) << c.x;
        EXPECT_NEAR(tone->m_pSource->m_azimuth, c.azimuth, 2) << c.x;
        const uint16_t ch = tone->m_pVoice->m_VoiceId;
        EXPECT_EQ(bSnd_GetVoiceVolume(ch), tone->CalcVolume(c.volume)) << c.x;
        EXPECT_NEAR(bSndDrv.m_aVoice[ch].Azimuth, c.azimuth, 2) << c.x;
        tone->Stop();
    }
    // Each frame the source follows the sample's position.
    bVector3 right(5.0f, 0.0f, 0.0f);
    bSnd->PlaySampleEvent(SOUND_TEST_EVENT_POSITIONED, 0, &right);
    bVector3 left(-5.0f, 0.0f, 0.0f);
    tone->m_pSource->SetPosition(&left);
    Frame();
    ASSERT_NE(tone->m_pVoice, nullptr);
    EXPECT_NEAR(bSndDrv.m_aVoice[tone->m_pVoice->m_VoiceId].Azimuth, 0xC000, 2);
    EXPECT_LT(bSndDrv.m_aVoice[tone->m_pVoice->m_VoiceId].Pan, 0);
    tone->Stop();
}

TEST_F(SoundLibraryTest, UpdateLeavesTheSendToABusyDriver)
{
    ASSERT_EQ(bSnd->LoadRegion(kSoundTestRegion, BSND_NEXT_REGION), 1);
    Frame();
    EXPECT_EQ(bSnd->m_bLoading, 1);
    for (int i = 0; i < 600 && !bSnd->Region(kSoundTestRegion); ++i)
        Frame();
    ASSERT_NE(bSnd->Region(kSoundTestRegion), nullptr);
    Frame(2);
    EXPECT_EQ(bSnd->m_bLoading, 0);
    // Nothing before Initialize: status 0 refuses loads and plays.
    bSnd->ResetForTests();
    EXPECT_EQ(bSnd->GetStatus(), 0);
    EXPECT_EQ(bSnd->LoadRegion(kSoundTestRegion, BSND_NEXT_REGION), 0);
    bSnd->PlaySampleEvent(SOUND_TEST_EVENT_TONE, 0, nullptr);
}

TEST_F(SoundLibraryTest, UnloadingRemovesTheRegionAndItsBank)
{
    ASSERT_NE(LoadRegion(kSoundTestRegion), nullptr);
    ASSERT_NE(LoadRegion(kSoundTestSecondRegion), nullptr);
    bSnd->UnloadRegion(nullptr);
    bSnd->UnloadRegion("NotLoaded");
    EXPECT_EQ(bSnd->m_nNumLoadedRegions, 2);
    bSnd->UnloadRegion(kSoundTestSecondRegion);
    EXPECT_EQ(bSnd->m_nNumLoadedRegions, 1);
    EXPECT_EQ(bSnd->Region(kSoundTestSecondRegion), nullptr);
    EXPECT_EQ(bSnd_GetIsBankLoaded(kSoundTestSecondRegion), 0);
    EXPECT_EQ(bSnd->regions[0], bSnd->Region(kSoundTestRegion));
}

} // namespace
