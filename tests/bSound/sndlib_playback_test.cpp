// End to end on the test disc, through the real driver, module and mixer:
// a region's tone lies in sound memory as its source encoded, plays at its
// pitch, volume and direction, loops and stops, and headless output repeats
// exactly; the music cartridge streams tunes that turn, fade and stop.
#include "SoundLibraryFixture.h"

#include <cstdlib>
#include <cstring>

#include "bSound/src/Psx2/bDriverLowPS2.h"
#include "bSound/src/Psx2/bJukebox.h"
#include "host/iop/sound/Adpcm.h"

namespace {

using sndtest::SoundLibraryTest;

// Swings of one channel of interleaved stereo output from below -1000 to
// above 1000 and back: two a period, whatever the coding noise near zero.
int Crossings(const std::vector<int16_t>& stereo, int channel)
{
    int count = 0;
    int side = 0;
    for (size_t i = channel; i < stereo.size(); i += 2) {
        const int now = stereo[i] > 1000 ? 1 : stereo[i] < -1000 ? -1 : 0;
        if (now != 0 && now != side) {
            if (side != 0)
                ++count;
            side = now;
        }
    }
    return count;
}

int Peak(const std::vector<int16_t>& stereo, int channel)
{
    int peak = 0;
    for (size_t i = channel; i < stereo.size(); i += 2)
        peak = std::max(peak, std::abs(static_cast<int>(stereo[i])));
    return peak;
}

TEST_F(SoundLibraryTest, ARegionsToneLiesInSoundMemoryAsItsSource)
{
    bRegion* common = LoadRegion(kSoundTestRegion);
    ASSERT_NE(common, nullptr);
    const std::vector<SoundBankSound> sounds = SoundTestRegion(kSoundTestRegion);
    const std::vector<int16_t>& source = sounds[0].channels[0];
    const uint16_t patch = bSnd_GetPatchID(kSoundTestRegion, "Tone440");
    ASSERT_NE(patch, BSND_ERR_PATCH_NOT_FOUND);
    const uint32_t address = sndPatchAddress(patch);
    ASSERT_LT(address, SND_MEMORY_BYTES);
    const std::vector<int16_t> decoded = adpcmDecode(sndMemory() + address, adpcmEncodedBytes(source.size()));
    ASSERT_GE(decoded.size(), source.size());
    int worst = 0;
    for (size_t i = 0; i < source.size(); ++i)
        worst = std::max(worst, std::abs(decoded[i] - source[i]));
    // Four bits a sample: the error stays within a small share of the peak.
    EXPECT_LT(worst, 1200);
}

TEST_F(SoundLibraryTest, AToneSoundsAtItsPitchVolumeAndDirection)
{
    bRegion* common = LoadRegion(kSoundTestRegion);
    ASSERT_NE(common, nullptr);
    bSample* tone = common->Sample("Tone440");
    sndSetCapture(true);
    ASSERT_NE(tone->Play(1.0f, 0.5f, 0.0f), nullptr);  // hard right
    Frame();
    const uint16_t channel = tone->m_pVoice->m_VoiceId;
    SndVoiceState state = sndVoiceState(channel);
    EXPECT_TRUE(state.keyOn);
    EXPECT_EQ(state.pitch, SOUND_HzToSPU(24000));
    EXPECT_GT(state.volumeRight, 8 * state.volumeLeft);
    // Three fields of steady tone: 2402 output samples. A period of 48
    // samples at 24 kHz is 96 output samples, two swings each.
    Frame();
    sndTakeCapture();
    Frame(3);
    std::vector<int16_t> out = sndTakeCapture();
    const int samples = static_cast<int>(out.size() / 2);
    EXPECT_NEAR(Crossings(out, 1), 2 * samples / 96, 3);
    EXPECT_GT(Peak(out, 1), 6000);
    EXPECT_LT(Peak(out, 0), Peak(out, 1) / 8);
    tone->Stop();

    // Twice the rate, from the centre: the voice runs at the output rate,
    // as loud on both sides.
    Frame(3);
    ASSERT_NE(tone->Play(0.5f, 0.0f, 1.0f), nullptr);
    Frame();
    EXPECT_EQ(sndVoiceState(tone->m_pVoice->m_VoiceId).pitch, SOUND_HzToSPU(48000));
    sndTakeCapture();
    Frame(3);
    out = sndTakeCapture();
    EXPECT_NEAR(Peak(out, 0), Peak(out, 1), 200);
    tone->Stop();
    sndSetCapture(false);
}

TEST_F(SoundLibraryTest, ALoopingToneGoesOnUntilStopped)
{
    bRegion* common = LoadRegion(kSoundTestRegion);
    ASSERT_NE(common, nullptr);
    bSample* loop = common->Sample("ToneLoop");
    ASSERT_NE(loop->Play(1.0f, 0.0f, 0.0f), nullptr);
    Frame(60);  // 4200 samples at 24 kHz last 10.5 fields
    EXPECT_TRUE(loop->IsPlaying());
    const uint16_t channel = loop->m_pVoice->m_VoiceId;
    loop->Stop();
    Frame(20);
    EXPECT_FALSE(sndVoiceState(channel).sounding);
    EXPECT_FALSE(loop->IsPlaying());
}

TEST_F(SoundLibraryTest, HeadlessOutputRepeatsExactly)
{
    auto run = [this]() {
        bRegion* common = LoadRegion(kSoundTestRegion);
        EXPECT_NE(common, nullptr);
        sndSetCapture(true);
        bSnd->PlaySampleEvent(SOUND_TEST_EVENT_STEREO, 0, nullptr);
        Frame(3);
        bSnd->PlaySampleEvent(SOUND_TEST_EVENT_LOOP, 0, nullptr);
        common->Sample("ToneLoop")->Fade(0.0f, 200);
        Frame(20);
        std::vector<int16_t> out = sndTakeCapture();
        sndSetCapture(false);
        return out;
    };
    const std::vector<int16_t> first = run();
    TearDown();
    SetUp();
    const std::vector<int16_t> second = run();
    ASSERT_FALSE(first.empty());
    EXPECT_GT(Peak(first, 0), 1000);
    EXPECT_EQ(first, second);
}

class JukeboxTest : public SoundLibraryTest {
protected:
    void SetUp() override
    {
        SoundLibraryTest::SetUp();
        player = new cJukeboxPlayer;
        player->m_pSyncCallback = [](uint32_t reason, uintptr_t) {
            if (reason == JUKEBOX_SYNC_TUNE_BEGUN)
                ++begun;
        };
        begun = 0;
    }
    void TearDown() override
    {
        player->Close();
        delete player;
        SoundLibraryTest::TearDown();
    }
    // Frames of the game with the jukebox polled, until the condition holds.
    template <typename Condition>
    int RunUntil(Condition done, int limit = 600)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return i;
            Frame();
            player->Update();
        }
        return limit;
    }
    float StreamVolume() { return player->m_pPlayingSample->m_fCurrentVolume; }

    cJukeboxPlayer* player = nullptr;
    static int begun;
};
int JukeboxTest::begun = 0;

TEST_F(JukeboxTest, NothingBeforeTheLibraryOrWithoutACartridge)
{
    bSnd->m_nStatus = 0;
    player->LoadCartridge(kSoundTestCartridge, false);
    EXPECT_EQ(player->m_pFile, nullptr);
    bSnd->m_nStatus = 1;
    player->Start(JUKEBOX_KEEP_NEXT);
    EXPECT_EQ(player->m_StatePlay, static_cast<uint32_t>(JUKEBOX_IDLE));
    EXPECT_EQ(player->m_KeepPlaying, static_cast<uint32_t>(JUKEBOX_KEEP_NEXT));
    player->Stop();
    EXPECT_EQ(player->m_KeepPlaying, static_cast<uint32_t>(JUKEBOX_KEEP_NOTHING));
    player->LoadCartridge("sound\\NoSuchCartridge.jbc", false);
    EXPECT_EQ(player->m_pFile, nullptr);
}

TEST_F(JukeboxTest, TunesStreamFadeInAndTurnToTheNext)
{
    player->LoadCartridge(kSoundTestCartridge, false);
    ASSERT_NE(player->m_pFile, nullptr);
    ASSERT_NE(player->m_pPlayingSample, nullptr);
    EXPECT_EQ(player->m_pPlayingSample->m_SampleRate, 24000u);
    ASSERT_NE(player->m_pPlayingSample->m_pVoice, nullptr);  // locked at load
    player->SetCategory(CT_FRONTENDMUSIC);
    player->SetVolume(0.8f, 500);

    sndSetCapture(true);
    player->Start(JUKEBOX_KEEP_NEXT);
    EXPECT_EQ(player->m_StatePlay, static_cast<uint32_t>(JUKEBOX_PLAYING));
    // The first pick: the category after category 0, its second tune.
    EXPECT_EQ(player->m_nCurCatNum, 1u);
    EXPECT_EQ(player->m_nCurTuneNum, 1u);
    EXPECT_STREQ(player->GetTuneName(1, 1), "Anthem");
    EXPECT_EQ(StreamVolume(), 0.0f);
    EXPECT_EQ(player->m_pPlayingSample->m_Category, static_cast<uint32_t>(CT_FRONTENDMUSIC));

    // Once its data are in, the tune has begun and fades in over 500 ms.
    const int toBegin = RunUntil([] { return begun > 0; });
    ASSERT_LT(toBegin, 600);
    EXPECT_EQ(begun, 1);
    EXPECT_GT(player->m_pPlayingSample->m_fFadeUpdateAdjust, 0.0f);
    RunUntil([this] { return player->m_pPlayingSample->m_fFadeUpdateAdjust == 0.0f; }, 40);
    EXPECT_FLOAT_EQ(StreamVolume(), 0.8f);
    std::vector<int16_t> out = sndTakeCapture();
    EXPECT_GT(Peak(out, 0), 2000);
    // Different tones left and right: 48 and 96 samples a period.
    EXPECT_GT(Crossings(out, 0), Crossings(out, 1) * 3 / 2);

    // At its end the next tune starts by itself: category 0, position 1.
    const int toNext = RunUntil([this] { return player->m_nCurCatNum == 0; });
    ASSERT_LT(toNext, 600);
    EXPECT_EQ(player->m_nCurTuneNum, 1u);
    EXPECT_EQ(player->m_StatePlay, static_cast<uint32_t>(JUKEBOX_PLAYING));
    RunUntil([] { return begun > 1; });
    EXPECT_EQ(begun, 2);

    // A fade-out ends the tune, and nothing follows it.
    RunUntil([this] { return player->m_pPlayingSample->m_fFadeUpdateAdjust == 0.0f; }, 40);
    player->FadeOut(200);
    EXPECT_EQ(player->m_StatePlay, static_cast<uint32_t>(JUKEBOX_FADING_OUT));
    EXPECT_EQ(player->m_KeepPlaying, static_cast<uint32_t>(JUKEBOX_KEEP_NOTHING));
    const int toSilence = RunUntil([this] { return player->m_StatePlay == JUKEBOX_IDLE; });
    EXPECT_GE(toSilence, 11);
    EXPECT_LE(toSilence, 14);
    Frame(10);
    player->Update();
    EXPECT_EQ(player->m_StatePlay, static_cast<uint32_t>(JUKEBOX_IDLE));
    sndTakeCapture();
    Frame(2);
    out = sndTakeCapture();
    EXPECT_LT(Peak(out, 0), 50);
    sndSetCapture(false);
}

TEST_F(JukeboxTest, ATuneReadyDuringAFadeOutIsNotStarted)
{
    player->LoadCartridge(kSoundTestCartridge, false);
    player->Start(0, 0, JUKEBOX_KEEP_NEXT);
    ASSERT_EQ(player->m_StatePlay, static_cast<uint32_t>(JUKEBOX_PLAYING));
    player->FadeOut(1000);
    ASSERT_EQ(player->m_StatePlay, static_cast<uint32_t>(JUKEBOX_FADING_OUT));
    RunUntil([this] { return player->m_StatePlay == JUKEBOX_IDLE; }, 120);
    EXPECT_EQ(player->m_StatePlay, static_cast<uint32_t>(JUKEBOX_IDLE));
    EXPECT_EQ(begun, 0);
    Frame(2);
    EXPECT_FALSE(sndVoiceState(player->m_pPlayingSample->m_pVoice->m_VoiceId).keyOn);
}

TEST_F(JukeboxTest, KeepingTheSameTuneStartsItAgainAtItsEnd)
{
    player->LoadCartridge(kSoundTestCartridge, false);
    player->Start(0, 2, JUKEBOX_KEEP_SAME);  // "Charge", sync data of 2048 bytes
    RunUntil([] { return begun > 0; });
    ASSERT_EQ(begun, 1);
    RunUntil([] { return begun > 1; });
    EXPECT_EQ(begun, 2);
    EXPECT_EQ(player->m_nCurCatNum, 0u);
    EXPECT_EQ(player->m_nCurTuneNum, 2u);
    EXPECT_EQ(player->m_StatePlay, static_cast<uint32_t>(JUKEBOX_PLAYING));
    // Switched off, it stops and starts nothing.
    player->SetOn(false);
    EXPECT_EQ(player->m_StatePlay, static_cast<uint32_t>(JUKEBOX_IDLE));
    player->Start(JUKEBOX_KEEP_NEXT);
    EXPECT_EQ(player->m_StatePlay, static_cast<uint32_t>(JUKEBOX_IDLE));
}

TEST_F(JukeboxTest, WithEveryTuneOffStartPlaysNothing)
{
    player->LoadCartridge(kSoundTestCartridge, false);
    for (uint32_t c = 0; c < player->m_nNumCategories; ++c)
        for (uint32_t p = 0; p < player->m_pCategory[c]->nNumTunes; ++p)
            player->SetTuneOff(c, p);
    player->Start(JUKEBOX_KEEP_NEXT);
    EXPECT_EQ(player->m_StatePlay, static_cast<uint32_t>(JUKEBOX_IDLE));
    Frame(2);
    EXPECT_FALSE(sndVoiceState(player->m_pPlayingSample->m_pVoice->m_VoiceId).keyOn);
}

// While the disc is busy with something else (a front end's load), a
// started tune's data come late: its voice is still taken, so the tune is
// neither given up nor replaced by the next one, and it begins, once, when
// the data come in.
TEST_F(JukeboxTest, ATuneWhoseDataComeLateIsKeptUntilItBegins)
{
    player->LoadCartridge(kSoundTestCartridge, false);
    player->Start(0, 0, JUKEBOX_KEEP_NEXT);
    ASSERT_EQ(player->m_StatePlay, static_cast<uint32_t>(JUKEBOX_PLAYING));
    const uint16_t voice = player->m_pPlayingSample->m_pVoice->m_VoiceId;
    // Fields and library updates go on, and other sounds' commands bring
    // fresh replies; the disc's reads do not finish.
    for (int i = 0; i < 30; ++i) {
        bSnd->Update();
        bSnd_Flush(true);
        sndModuleOnField();
        player->Update();
        ASSERT_EQ(player->m_StatePlay, static_cast<uint32_t>(JUKEBOX_PLAYING)) << "field " << i;
        ASSERT_EQ(player->m_nCurCatNum, 0u) << "field " << i;
        ASSERT_EQ(player->m_nCurTuneNum, 0u) << "field " << i;
        ASSERT_TRUE(player->m_pPlayingSample->IsPlaying()) << "field " << i;
        ASSERT_NE(bSnd_GetIsChannelBusy(voice), 0) << "field " << i;
    }
    EXPECT_EQ(begun, 0);
    ASSERT_LT(RunUntil([] { return begun > 0; }), 600);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(player->m_nCurCatNum, 0u);
    EXPECT_EQ(player->m_nCurTuneNum, 0u);
    Frame(5);
    EXPECT_TRUE(sndVoiceState(voice).keyOn);
}

} // namespace
