// The driver against the real sound module: a bank reaches sound memory
// through the module's data requests and its patch plays on a voice at its
// rate; a stream file plays through requests from the driver's file slots.
#include "SoundDriverFixture.h"

#include <cmath>

#include "bSound/src/Psx2/bDriverLowPS2.h"
#include "host/iop/sound/Adpcm.h"
#include "host/iop/sound/SoundModule.h"

namespace {

class SoundDriverOnModule : public SoundDriverTest {
protected:
    void StartModule() override { ASSERT_GE(sndModuleStart(), 0); }
    void StopModule() override { sndModuleReset(); }
    // Frames as the game runs them: file service, driver update, the frame's
    // send when the driver is idle, then a field of the module's time.
    void Frame()
    {
        bServiceFileSystem();
        if (!bSnd_DriverUpdate())
            bSnd_Flush(false);
        sndModuleOnField();
    }
    static std::vector<uint8_t> Tone(int samples, float hz, bool loop)
    {
        std::vector<int16_t> pcm(samples);
        for (int i = 0; i < samples; ++i)
            pcm[i] = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * hz * i / 22050.0));
        AdpcmLoop l;
        l.loop = loop;
        return adpcmEncode(pcm.data(), pcm.size(), l);
    }
};

TEST_F(SoundDriverOnModule, ABankLoadsThroughDataRequestsAndItsPatchPlays)
{
    const std::vector<uint8_t> beep = Tone(2800, 440, true);
    const std::vector<uint8_t> boop = Tone(1400, 880, false);
    std::vector<uint8_t> body = beep;
    body.insert(body.end(), boop.begin(), boop.end());
    SOUND_PATCH_INFO patches[2] = {MakePatch("Beep", 0, 0, 22050, 0x3000, true),
                                   MakePatch("Boop", 0, uint32_t(beep.size()), 11025, 0x2000)};
    WriteFile("Tones.msh", bSnd_WriteBankHeader(patches, 2, 0));
    WriteFile("Tones.msb", body);

    ASSERT_EQ(bSnd_BankLoad("Tones", BSND_NEXT_REGION, false), 0);
    int frames = 0;
    while (!bSnd_GetIsBankLoaded("Tones") && frames < 100) {
        Frame();
        ++frames;
    }
    ASSERT_TRUE(bSnd_GetIsBankLoaded("Tones")) << frames;
    bSnd_Flush(true);
    EXPECT_EQ(std::memcmp(sndMemory() + 0x95010, body.data(), body.size()), 0);
    EXPECT_EQ(SOUND_SPU_ADDR, 0x95010u + body.size());
    EXPECT_EQ(sndPatchAddress(1), 0x95010u + beep.size());

    const uint16_t ch = bSnd_VoicePlay("Tones", "Boop", -1, 0x2000, uint16_t(0x4000), 0, 0, 48);
    ASSERT_LT(ch, 48);
    bSnd_Flush(true);
    SndVoiceState v = sndVoiceState(ch);
    EXPECT_TRUE(v.keyOn);
    EXPECT_EQ(v.pitch, 940);
    EXPECT_GT(v.volumeRight, v.volumeLeft);
    EXPECT_TRUE(bSnd_GetIsChannelBusy(ch));
    // A one-shot ends by itself and its channel comes free.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_FALSE(sndVoiceState(ch).keyOn);
    EXPECT_FALSE(bSnd_GetIsChannelBusy(ch));

    // The looping one plays until it is stopped.
    const uint16_t loop = bSnd_VoicePlay("Tones", "Beep", -1, BSND_PATCH_VOLUME, int8_t(0), 0, 0);
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_TRUE(sndVoiceState(loop).keyOn);
    bSnd_VoiceStop(loop);
    bSnd_Flush(true);
    EXPECT_FALSE(sndVoiceState(loop).keyOn);
}

TEST_F(SoundDriverOnModule, AStreamPlaysFromItsFileThroughTheDriver)
{
    std::vector<uint8_t> file(48, 0);  // the mono stream header the module skips
    const std::vector<uint8_t> tone = Tone(22050, 330, false);
    file.insert(file.end(), tone.begin(), tone.end());
    WriteFile("speech.str", file);
    const uint16_t ch = bSnd_VoicePlay("_STREAM", "speech.str", -1, 0x3FFF, int8_t(0), 0, 0);
    ASSERT_LT(ch, 48);
    const int stream = bSndDrv.m_aVoice[ch].StreamChannel;
    bool heard = false;
    for (int i = 0; i < 20; ++i) {
        Frame();
        heard = heard || sndVoiceState(ch).keyOn;
    }
    EXPECT_TRUE(heard);
    EXPECT_EQ(SOUND_STREAM_STATUS[stream], SOUND_STREAM_PLAYING);
    EXPECT_EQ(sndVoiceState(ch).pitch, 1881);
    // One second of sound at 22050 Hz: over by 70 fields.
    for (int i = 0; i < 70; ++i)
        Frame();
    EXPECT_FALSE(sndVoiceState(ch).keyOn);
    EXPECT_EQ(bSnd_DriverUpdate(), 0);
}

} // namespace

namespace {

TEST_F(SoundDriverOnModule, AChainPlaysItsFilesWithoutAGap)
{
    // Two files of half a second each; the voice sounds through both.
    for (const char* name : {"first.str", "second.str"}) {
        std::vector<uint8_t> file(48, 0);
        const std::vector<uint8_t> tone = Tone(11025, 220, false);
        file.insert(file.end(), tone.begin(), tone.end());
        WriteFile(name, file);
    }
    EXPECT_EQ(bSnd_VoicePlay("_CHAIN", "first.str", -1, 0x3FFF, uint16_t(0), 0, 0, 48), 48);
    const uint16_t ch = bSnd_VoicePlay("_STREAM", "second.str", -1, 0x3FFF, uint16_t(0), 0, 0, 48);
    ASSERT_LT(ch, 48);
    int started = -1, ended = -1;
    for (int i = 0; i < 150 && ended < 0; ++i) {
        Frame();
        const bool on = sndVoiceState(ch).keyOn;
        if (on && started < 0)
            started = i;
        if (!on && started >= 0)
            ended = i;
    }
    // Half a second is 30 fields: the voice sounds through both files.
    ASSERT_GE(started, 0);
    EXPECT_GE(ended - started, 55);
    EXPECT_LE(ended - started, 65);
    EXPECT_EQ(bSnd_DriverUpdate(), 0);
}

} // namespace

namespace {

TEST_F(SoundDriverOnModule, DiscErrorsTheModuleReportsAreSeenAndCleared)
{
    sndSetCdBits(SND_CD_ERROR | SND_CD_NOT_READY);
    bSnd_Flush(true);
    EXPECT_EQ(SOUND_CD_ERROR, 1);
    EXPECT_EQ(SOUND_HandleCDErrors(), -1);
    sndSetCdBits(SND_CD_ERROR);  // readable again
    bSnd_Flush(true);
    EXPECT_EQ(SOUND_HandleCDErrors(), -1);
    sndSetCdBits(SND_CD_INTERNAL_ERROR);
    bSnd_Flush(true);
    EXPECT_EQ(SOUND_HandleCDErrors(), -2);
    sndSetCdBits(0);
    bSnd_Flush(true);
    EXPECT_EQ(SOUND_HandleCDErrors(), 0);
    EXPECT_EQ(bSnd_DriverUpdate(), 0);
}

} // namespace
