// Voices: which channels a play takes, the records it fills and the words it
// sends; pan and direction; streams and chains; pause, pitch, volume; locks
// and busy queries.
#include "SoundDriverFixture.h"

#include "bSound/src/Psx2/bDriverLowPS2.h"

namespace {

using Words = std::vector<uint16_t>;

// Each test starts with the "Mix" bank loaded and an empty command queue, issues voice calls, then
// reads three places: the records in bSndDrv.m_aVoice, the commands still queued (QueuedCommands)
// and the blocks already handed to the fake module (fake().blocks, AllCommands). Plays of patches
// are read through SentWithId, streams through AllCommands because they go out at once.
class SoundVoices : public SoundDriverTest {
protected:
    // The base set-up has to run first, since the bank is written and loaded through it. Clearing
    // the blocks and both counters at the end drops the commands of the load, so tests can count
    // commands from zero.
    void SetUp() override
    {
        SoundDriverTest::SetUp();
        // "Mix": a stereo sound (entries 0 and 1), then two mono sounds.
        SOUND_PATCH_INFO loud = MakePatch("Loud", 0, 64, 44100, 0x2000, true);
        loud.EffectVolume = 5;
        loud.ADSR = 0x7F00001F;
        // The position in this list is the entry number a play sends: "Wide" is 0 and 1, "Loud" 2,
        // "Soft" 3.
        WriteBank("Mix", {MakePatch("Wide", 0, 0), MakePatch("Wide", 1, 32), loud, MakePatch("Soft", 0, 96)}, 128);
        ASSERT_EQ(LoadBank("Mix"), 0);
        fake().blocks.clear();
        IOP_Cnt = 0;
        SOUND_COMMAND_COUNTER = 0;
    }
};

TEST_F(SoundVoices, StartUpLaysOutTheStreamBuffersBelowTheBanks)
{
    // Nine stream buffers of 0x10000 bytes start at 0x5010, so the banks begin at 0x5010 + 9 x
    // 0x10000 = 0x95010.
    EXPECT_EQ(bSndDrv.m_lBaseSFXSPUMem, 0x95010u);
    EXPECT_STREQ(bSndDrv.m_LoadPath, "host0:sound\\");
    // Three stereo streams take two stream numbers each and three mono ones take one: 3 x 2 + 3 =
    // 9 numbers, but 6 streams.
    EXPECT_EQ(SOUND_LastStream, 9);
    EXPECT_EQ(BSND_MAX_STREAMS, 6);
    EXPECT_EQ(BSND_BWARE_EE_BUFFER_SIZE, 0x20000u);
    // Restart on a fresh stand-in to see the start-up's own words.
    bSnd_ResetForTests();
    fake().Install();
    ASSERT_EQ(bSnd_Initialize(256, 50, 0, 3, 3, 0x10000), 1);
    std::vector<Words> buffers;
    for (const SoundCommand& c : fake().AllCommands())
        if (c.id == SOUND_CMD_ALLOCATE_STREAM_BUFFER)
            buffers.push_back(c.ops);
    // Words are first stream, address high, address low, channels, 0. A stereo pair moves the
    // address on by 0x20000 (0x00005010 to 0x00025010), a mono stream by 0x10000 (0x00065010 to
    // 0x00075010).
    const std::vector<Words> expected = {
        {0, 0x0000, 0x5010, 2, 0}, {2, 0x0002, 0x5010, 2, 0}, {4, 0x0004, 0x5010, 2, 0},
        {6, 0x0006, 0x5010, 1, 0}, {7, 0x0007, 0x5010, 1, 0}, {8, 0x0008, 0x5010, 1, 0},
    };
    EXPECT_EQ(buffers, expected);
    const auto all = fake().AllCommands();
    // Gives the words of the first command with the id, or an empty list, so a command that was
    // not sent fails its comparison instead of reading out of range.
    auto find = [&](int id) {
        for (const SoundCommand& c : all)
            if (c.id == id)
                return c.ops;
        return Words{};
    };
    // The same 0x95010 as the bank base above, split into high and low words: bank data is written
    // just past the last stream buffer.
    EXPECT_EQ(find(SOUND_CMD_SET_SPU_WRITE_ADDRESS), (Words{0x0009, 0x5010}));
    EXPECT_EQ(find(SOUND_CMD_SET_MAX_STREAM_LIMIT), Words{9});
    EXPECT_EQ(find(SOUND_CMD_INIT_STREAM_DATA), (Words{1, 0, 0}));
    EXPECT_EQ(find(SOUND_CMD_ALLOCATE_SPOTFX_MEMORY), Words{256});
    // A second start changes nothing.
    EXPECT_EQ(bSnd_Initialize(10, 5, 0, 1, 1, 0x100), 1);
    // Still the first start's 256, not the 10 just asked for, although the call returned 1.
    EXPECT_EQ(BSND_MAX_PATCHES, 256);
}

TEST_F(SoundVoices, StartUpValuesBeforeInitialisation)
{
    // Undoes the fixture's start, so the values read here are those in force before any
    // bSnd_Initialize.
    bSnd_ResetForTests();
    EXPECT_EQ(BSND_MAX_PATCHES, 256);
    EXPECT_EQ(BSND_MAX_REGIONS, 50);
    EXPECT_EQ(BSND_EFFECT_FREE, 16);
    EXPECT_EQ(BSND_MAX_STREAMS, 2);
    EXPECT_EQ(BSND_BWARE_EE_BUFFER_SIZE, 0x10000u);
    // A stream layout the module cannot hold is refused.
    EXPECT_EQ(bSnd_Initialize(256, 50, 0, 40, 4, 0x1000), 0);
    // The refused start leaves the state at 0, as if it had not been called.
    EXPECT_EQ(bSndDrv.m_State, 0);
}

TEST_F(SoundVoices, DirectionAndPan)
{
    // A full turn is 0x10000 and a quarter turn (0x4000) is hard right. Rear directions fold onto
    // the front: 0x6000 gives the same 63 as 0x2000. Fractions are cut towards zero: 0x2000 x 127
    // / 0x4000 = 63.5 gives 63, and 0xFFFF, just left of ahead, gives 0.
    const struct {
        uint16_t azimuth;
        int pan;
    } toPan[] = {{0, 0}, {0x4000, 127}, {0x2000, 63}, {0x6000, 63}, {0x8000, 0}, {0xA000, -63}, {0xC000, -127},
                 {0xFFFF, 0}};
    for (const auto& c : toPan)
        EXPECT_EQ(bSnd_AzimuthToPan(c.azimuth), c.pan) << c.azimuth;
    // The trip to a direction and back can lose one step. Pan 1 becomes 16384 / 127 = 129, and 129
    // x 127 / 16384 falls just short of 1, so it returns as 0. Pan -1 is rounded down to -130
    // (65406) and survives as -1. The two ends, 127 and -127, come back exactly.
    const struct {
        int8_t pan;
        uint16_t azimuth;
        int back;
    } fromPan[] = {{1, 129, 0}, {-1, 65406, -1}, {64, 8256, 63}, {127, 16384, 127}, {-127, 0xC000, -127}, {0, 0, 0}};
    for (const auto& c : fromPan) {
        EXPECT_EQ(bSnd_PanToAzimuth(c.pan), c.azimuth) << int(c.pan);
        EXPECT_EQ(bSnd_AzimuthToPan(bSnd_PanToAzimuth(c.pan)), c.back) << int(c.pan);
    }
    // Gains in 14-bit fixed point: 16383 is the near side of a hard pan, and 11655 (about 0.71) is
    // what both sides get at the centre.
    EXPECT_EQ(bSnd_nArraydBPanTable[0], 16383);
    EXPECT_EQ(bSnd_nArraydBPanTable[127], 11655);
    // The curve is not smooth here: it drops by 98 from 223 to 224, then by 470 from 224 to 225. A
    // formula put in place of the table would have to reproduce that step.
    EXPECT_EQ(bSnd_nArraydBPanTable[223], 3294);
    EXPECT_EQ(bSnd_nArraydBPanTable[224], 3196);
    EXPECT_EQ(bSnd_nArraydBPanTable[225], 2726);
    EXPECT_EQ(bSnd_nArraydBPanTable[255], 2);
}

TEST_F(SoundVoices, AMonoPatchWithADirection)
{
    // The rate of -1 takes the patch's own, 22050. The uint16_t cast marks the fifth argument as a
    // direction; other tests pass an int8_t pan there.
    const uint16_t ch = bSnd_VoicePlay("Mix", "Soft", -1, 0x2000, uint16_t(0x4000), 0, 0, BSND_CHOOSE_CHANNEL);
    ASSERT_EQ(ch, 0);
    const SOUND_VOICE_INFO& v = bSndDrv.m_aVoice[0];
    EXPECT_EQ(v.Type, BSND_VOICE_DIRECTED);
    EXPECT_EQ(v.Pan, 127);
    EXPECT_EQ(v.Pitch, 22050u);
    EXPECT_EQ(v.ADSR, BSND_DEFAULT_ADSR);
    EXPECT_EQ(v.StreamChannel, -1);
    const auto plays = SentWithId(SOUND_CMD_PLAY_SFX);
    // Words are entry, channel, left, right, pitch, envelope, then two zeros. Pitch 4096 stands
    // for 48000 Hz, so 22050 x 4096 / 48000 = 1881.6 is cut to 1881. The levels come to 2 and
    // 8191.
    ASSERT_EQ(plays.size(), 1u);
    // Right: 0x2000 x 16383 >> 14; left: 0x2000 x 5 >> 14.
    EXPECT_EQ(plays[0].ops, (Words{3, 0, (0x2000 * 5) >> 14, (0x2000 * 16383) >> 14, 1881, 0x1A + 256 * 0x0A, 0, 0}));
    // A play states the channel's effect either way: off here, on for "Loud" with its effect
    // volume of 5.
    EXPECT_EQ(SentWithId(SOUND_CMD_CHANNEL_EFFECT_OFF).size(), 1u);
    // Behind is centred.
    bSnd_VoicePlay("Mix", "Soft", -1, 0x2000, uint16_t(0x8000), 0, 0, BSND_CHOOSE_CHANNEL);
    const auto behind = SentWithId(SOUND_CMD_PLAY_SFX).back().ops;
    EXPECT_EQ(behind[2], behind[3]);
    EXPECT_EQ(behind[2], (0x2000 * 11655) >> 14);
}

TEST_F(SoundVoices, AStereoPatchTakesTwoAdjacentChannelsHardLeftAndRight)
{
    SOUND_SPUKeyStatus[0] = 1;  // busy: the run starts at 1
    // The given 48000 Hz replaces the patch's rate, hence pitch 4096 below, while
    // BSND_PATCH_VOLUME keeps the patch's volume of 0x3000. The centre pan does not move the two
    // sides, which stay at -127 and 127.
    const uint16_t ch = bSnd_VoicePlay("Mix", "Wide", 48000, BSND_PATCH_VOLUME, int8_t(0), 0, 0);
    ASSERT_EQ(ch, 1);
    const auto plays = SentWithId(SOUND_CMD_PLAY_SFX);
    ASSERT_EQ(plays.size(), 2u);
    // The lookup finds the highest entry (1); channel t plays entry 1 - t.
    EXPECT_EQ(plays[0].ops[0], 1);
    EXPECT_EQ(plays[0].ops[1], 1);
    EXPECT_EQ(plays[1].ops[0], 0);
    EXPECT_EQ(plays[1].ops[1], 2);
    EXPECT_EQ(plays[0].ops[2], 0x3000 * 16383 >> 14);
    EXPECT_EQ(plays[0].ops[3], 0x3000 * 5 >> 14);
    EXPECT_EQ(plays[1].ops[2], 0x3000 * 5 >> 14);
    EXPECT_EQ(plays[0].ops[4], 4096);
    EXPECT_EQ(bSndDrv.m_aVoice[1].Pan, -127);
    EXPECT_EQ(bSndDrv.m_aVoice[2].Pan, 127);
    EXPECT_EQ(bSndDrv.m_aVoice[1].LoopChannel, 16);
    // Both channels are reserved as soon as the play is issued, before the module reports them
    // sounding, which keeps a second play in the same frame from taking them.
    EXPECT_EQ(SOUND_GetKeyStatus(1), SOUND_KEY_RESERVED);
    EXPECT_EQ(SOUND_GetKeyStatus(2), SOUND_KEY_RESERVED);
    // On channel 47 the second channel would not exist.
    EXPECT_EQ(bSnd_VoicePlay("Mix", "Wide", -1, BSND_PATCH_VOLUME, uint16_t(0), 0, 0, 47), BSND_ERR_NO_STREAM);
    EXPECT_EQ(bSnd_VoicePlay("Mix", "Nothing", -1, BSND_PATCH_VOLUME, uint16_t(0), 0, 0, 48),
              BSND_ERR_NO_PATCH_OR_CHANNEL);
    EXPECT_EQ(bSnd_VoicePlay("Other", "Wide", -1, BSND_PATCH_VOLUME, uint16_t(0), 0, 0, 48),
              BSND_ERR_NO_PATCH_OR_CHANNEL);
}

TEST_F(SoundVoices, ALoopingPatchWithItsOwnEnvelopeAndEffect)
{
    const uint16_t ch = bSnd_VoicePlay("Mix", "Loud", -1, BSND_PATCH_VOLUME, uint16_t(0), 0, 0, 20);
    ASSERT_EQ(ch, 20);
    const SOUND_VOICE_INFO& v = bSndDrv.m_aVoice[20];
    EXPECT_EQ(v.Type, BSND_VOICE_LOOPING);
    EXPECT_EQ(v.LoopChannel, 1);
    EXPECT_EQ(v.EffectVolume, 5);
    EXPECT_EQ(v.Volume, 0x2000);
    const auto play = SentWithId(SOUND_CMD_PLAY_SFX)[0].ops;
    EXPECT_EQ(play[4], 3763);             // 44100 Hz
    EXPECT_EQ(play[5], 0x7F + 256 * 0x1F);  // attack bits 24-30, release bits 0-4
    EXPECT_EQ(SentWithId(SOUND_CMD_CHANNEL_EFFECT_ON)[0].ops, Words{20});
}

TEST_F(SoundVoices, NoFreeChannels)
{
    // Leaves 24 channels free but no two side by side: a pair can neither be played nor locked,
    // while a mono patch still gets channel 1.
    for (int ch = 0; ch < 48; ch += 2)
        SOUND_SPUKeyStatus[ch] = 1;
    EXPECT_EQ(bSnd_VoicePlay("Mix", "Wide", -1, BSND_PATCH_VOLUME, uint16_t(0), 0, 0, 48),
              BSND_ERR_NO_PATCH_OR_CHANNEL);
    EXPECT_EQ(bSnd_LockChannels(2), BSND_ERR_NO_STREAM);
    EXPECT_EQ(bSnd_VoicePlay("Mix", "Soft", -1, BSND_PATCH_VOLUME, uint16_t(0), 0, 0, 48), 1);
}

TEST_F(SoundVoices, LockedChannelsAreNotHandedOut)
{
    // Locks are taken from the top down, 46 and 47 and then 45, away from the low channels that
    // plays try first.
    EXPECT_EQ(bSnd_LockChannels(2), 46);
    EXPECT_EQ(bSnd_LockChannels(1), 45);
    // The reservations clear after two idle reports; the locks stay.
    bSnd_Flush(true);
    bSnd_Flush(true);
    // Fills all the unlocked channels, so the play can fail for no reason but the locks.
    for (int ch = 0; ch < 45; ++ch)
        SOUND_SPUKeyStatus[ch] = 1;
    EXPECT_EQ(bSnd_VoicePlay("Mix", "Soft", -1, BSND_PATCH_VOLUME, uint16_t(0), 0, 0, 48),
              BSND_ERR_NO_PATCH_OR_CHANNEL);
    // The count has to match the lock: 46 and 47 were taken as one pair and are given back as one.
    // Channel 45 stays locked.
    bSnd_UnlockChannels(46, 2);
    EXPECT_EQ(bSnd_VoicePlay("Mix", "Soft", -1, BSND_PATCH_VOLUME, uint16_t(0), 0, 0, 48), 46);
    // A locked channel plays what its holder names.
    EXPECT_EQ(bSnd_VoicePlay("Mix", "Soft", -1, BSND_PATCH_VOLUME, uint16_t(0), 0, 0, 45), 45);
}

TEST_F(SoundVoices, BusyQueries)
{
    // A channel number outside 0 to 47 answers busy, so a caller looking for a free channel will
    // not pick it.
    EXPECT_EQ(bSnd_GetIsChannelBusy(-1), 1);
    EXPECT_EQ(bSnd_GetIsChannelBusy(48), 1);
    EXPECT_EQ(bSnd_GetIsChannelBusy(5), 0);
    // Either of two signs makes a channel busy: a stream that refers to it, or its key status. The
    // reference goes back to 0xFF (no stream) below so that the key status is tested alone.
    SOUND_SPU2StreamRef[5] = 2;
    EXPECT_EQ(bSnd_GetIsChannelBusy(5), 1);
    SOUND_SPU2StreamRef[5] = 0xFF;
    SOUND_SPUKeyStatus[5] = 2;
    EXPECT_EQ(bSnd_GetIsChannelBusy(5), 1);
    // A patch voice is never queued; a stream voice is while its stream is active.
    bSnd_VoicePlay("Mix", "Soft", -1, BSND_PATCH_VOLUME, uint16_t(0), 0, 0, 10);
    EXPECT_EQ(bSnd_GetIsVoiceQueued(10), 0);
    WriteFile("tune.str", std::vector<uint8_t>(4096, 1));
    const uint16_t v = bSnd_VoiceQueue("_STREAM", "tune.str", -1, 0x3FFF, 0, 0, 0, 48);
    // A result of 48 or more is not a channel, so it must not index m_aVoice.
    ASSERT_LT(v, 48);
    const int stream = bSndDrv.m_aVoice[v].StreamChannel;
    // Queuing alone does not count. The answer turns to 1 once a module reply, read in by the
    // flush, reports the stream as active.
    EXPECT_EQ(bSnd_GetIsVoiceQueued(v), 0);
    fake().reply.SetStreams(1);
    fake().reply.SetStream(0, stream, v, 1, true, stream);
    bSnd_Flush(true);
    EXPECT_EQ(bSnd_GetIsVoiceQueued(v), 1);
}

TEST_F(SoundVoices, PauseResumeAndPitch)
{
    const uint16_t ch = bSnd_VoicePlay("Mix", "Wide", 22050, BSND_PATCH_VOLUME, int8_t(0), 0, 0);
    ASSERT_EQ(ch, 0);
    // Drops the commands of the play itself, so the counts below cover the pause, pitch and resume
    // calls alone.
    IOP_Cnt = 0;
    SOUND_COMMAND_COUNTER = 0;
    bSnd_VoicePause(ch);
    EXPECT_EQ(bSndDrv.m_aVoice[0].Paused, 1);
    auto pitches = QueuedCommands();
    ASSERT_EQ(pitches.size(), 2u);
    // A pause sends pitch 0 to both channels of the stereo voice and leaves the rate in the
    // records, which is what the resume sends again.
    EXPECT_EQ(pitches[0].ops, (Words{0, 0}));
    EXPECT_EQ(pitches[1].ops, (Words{1, 0}));
    // A paused voice stays silent; the new rate goes out at resume.
    bSnd_SetVoicePitch(ch, 11025);
    EXPECT_EQ(QueuedCommands().size(), 2u);
    EXPECT_EQ(bSndDrv.m_aVoice[1].Pitch, 11025u);
    bSnd_VoiceResume(ch);
    pitches = QueuedCommands();
    ASSERT_EQ(pitches.size(), 4u);
    // 11025 x 4096 / 48000 = 940.8, cut to 940: the rate set during the pause, not the 22050 of
    // the play.
    EXPECT_EQ(pitches[2].ops, (Words{0, 940}));
    EXPECT_EQ(pitches[3].ops, (Words{1, 940}));
    EXPECT_EQ(bSndDrv.m_aVoice[0].Paused, 0);
    bSnd_SetVoicePitch(ch, 48000);
    EXPECT_EQ(QueuedCommands().back().ops, (Words{1, 4096}));
}

TEST_F(SoundVoices, VolumeGlidesAndDirectionOnlyForMonoVoices)
{
    const uint16_t mono = bSnd_VoicePlay("Mix", "Soft", -1, 0x1000, uint16_t(0), 0, 0, 48);
    const uint16_t wide = bSnd_VoicePlay("Mix", "Wide", -1, 0x1000, uint16_t(0), 0, 0, 48);
    IOP_Cnt = 0;
    SOUND_COMMAND_COUNTER = 0;
    // Each change sends left, right and a glide value of 6. For the centred mono voice both sides
    // are 0x2000 x 11655 >> 14 = 5827.
    bSnd_SetVoiceVolume(mono, 0x2000);
    EXPECT_EQ(bSnd_GetVoiceVolume(mono), 0x2000);
    auto q = QueuedCommands();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].id, SOUND_CMD_SET_SMOOTH_CHANNEL_VOLUME);
    EXPECT_EQ(q[0].ops, (Words{mono, 0x2000 * 11655 >> 14, 0x2000 * 11655 >> 14, 6}));
    // The new direction is applied to the volume now in the record, 0x2000, not to the 0x1000 the
    // voice was played with.
    bSnd_SetVoiceAzimuth(mono, 0xC000);
    q = QueuedCommands();
    EXPECT_EQ(q.back().ops, (Words{mono, 0x2000 * 16383 >> 14, 0x2000 * 5 >> 14, 6}));
    EXPECT_EQ(bSndDrv.m_aVoice[mono].Pan, -127);
    EXPECT_EQ(bSndDrv.m_aVoice[mono].Azimuth, 0xC000);
    bSnd_SetVoiceAzimuth(wide, 0x4000);
    // The call for the stereo voice sent nothing: still the two commands of the mono voice.
    EXPECT_EQ(QueuedCommands().size(), 2u);
    // A stereo voice's volume keeps each channel's own side.
    bSnd_SetVoiceVolume(wide, 0x3FFF);
    q = QueuedCommands();
    EXPECT_EQ(q[2].ops, (Words{wide, 0x3FFF * 16383 >> 14, 0x3FFF * 5 >> 14, 6}));
    // wide + 1 is an int, and a braced list of 16-bit words refuses to narrow it without the cast.
    EXPECT_EQ(q[3].ops, (Words{uint16_t(wide + 1), 0x3FFF * 5 >> 14, 0x3FFF * 16383 >> 14, 6}));
}

TEST_F(SoundVoices, StopClearsTheRecordsAndStopsStreams)
{
    const uint16_t ch = bSnd_VoicePlay("Mix", "Wide", -1, BSND_PATCH_VOLUME, uint16_t(0), 0, 0, 48);
    IOP_Cnt = 0;
    SOUND_COMMAND_COUNTER = 0;
    bSnd_VoiceStop(ch);
    auto q = QueuedCommands();
    ASSERT_EQ(q.size(), 2u);
    // A patch voice is stopped from its first channel up, unlike the stream further down.
    EXPECT_EQ(q[0].ops, Words{ch});
    EXPECT_EQ(q[1].ops, Words{uint16_t(ch + 1)});
    EXPECT_EQ(bSndDrv.m_aVoice[ch].Type, BSND_VOICE_FREE);
    EXPECT_EQ(bSndDrv.m_aVoice[ch + 1].StreamChannel, -1);
    // A stream stops from its last channel down: stream, then voice.
    WriteFile("both.str", std::vector<uint8_t>(4096, 2));
    const uint16_t s = bSnd_VoicePlay("_STREAMS", "both.str", -1, 0x3FFF, uint16_t(0), 0, 0, 48);
    // Below 47, not 48, because the stream's second channel is s + 1.
    ASSERT_LT(s, 47);
    fake().blocks.clear();
    bSnd_VoiceStop(s);
    q = QueuedCommands();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].id, SOUND_CMD_STOP_STREAM);
    EXPECT_EQ(q[0].ops, Words{1});
    EXPECT_EQ(q[1].ops, Words{uint16_t(s + 1)});
    EXPECT_EQ(q[2].ops, Words{0});
    EXPECT_EQ(q[3].ops, Words{s});
    EXPECT_EQ(bSndDrv.m_aVoice[s].Type, BSND_VOICE_FREE);
}

TEST_F(SoundVoices, AMonoStreamIsRegisteredStartedAndSentAtOnce)
{
    WriteFile("crowd.str", std::vector<uint8_t>(1000, 3));
    const uint16_t ch = bSnd_VoicePlay("_STREAM", "crowd.str", -1, 0x3FFF, int8_t(0), 0, 0);
    ASSERT_EQ(ch, 0);
    ASSERT_EQ(fake().blocks.size(), 1u);  // sent at once
    const auto sent = fake().AllCommands();
    // Mono streams follow the three stereo pairs: the first is stream 6.
    std::vector<int> ids;
    for (const SoundCommand& c : sent)
        ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<int>{SOUND_CMD_FREE_FILE_ID, SOUND_CMD_SET_FILE_INFO, SOUND_CMD_STORE_HOST0_FILENAME,
                                     SOUND_CMD_STOP_STREAM, SOUND_CMD_PLAY_STREAM, SOUND_CMD_GET_STATUS}));
    EXPECT_EQ(sent[1].ops, (Words{6, 0, 0, 0, 1000, 0, 0, 48}));  // past the 48-byte header
    const int level = 0x3FFF * 11655 >> 14;
    // The second word packs the channel in the low byte and the stream in the high byte: channel
    // 0, stream 6. The level is 0x3FFF x 11655 >> 14 = 11654 on both sides, and 26 and 10 are the
    // 0x1A and 0x0A of the default envelope.
    EXPECT_EQ(sent[4].ops, (Words{6, 0 + 256 * 6, uint16_t(level), uint16_t(level), 1881, 1, 26 + 256 * 10}));
    EXPECT_STREQ(bSndDrv.m_OpenFileList[6].Name, "host0:sound\\crowd.str");
    const SOUND_VOICE_INFO& v = bSndDrv.m_aVoice[0];
    EXPECT_EQ(v.Type, BSND_VOICE_STREAM);
    EXPECT_EQ(v.StreamChannel, 6);
    EXPECT_EQ(v.Pitch, 22050u);
    // With an offset, it plays from there for the size given.
    fake().blocks.clear();
    bSnd_VoicePlay("_STREAM", "crowd.str", 11025, 0x3FFF, int8_t(0), 200, 300);
    // Without this flag the loop would pass even if no such command had been sent.
    bool offsetSent = false;
    for (const SoundCommand& c : fake().AllCommands())
        if (c.id == SOUND_CMD_SET_FILE_OFFSET_AND_PLAYSIZE) {
            // Stream 6 is still in use, so this one is 7. Offset and size are 32-bit values sent
            // as high and low words: 0, 200 and 0, 300.
            EXPECT_EQ(c.ops, (Words{7, 0, 200, 0, 300}));
            offsetSent = true;
        }
    EXPECT_TRUE(offsetSent);
}

TEST_F(SoundVoices, AStereoStreamPairsTwoStreamsAndTwoChannels)
{
    WriteFile("music.str", std::vector<uint8_t>(2000, 4));
    const uint16_t ch = bSnd_VoicePlay("_STREAMS", "music.str", 44100, 0x3FFF, uint16_t(0), 0, 0, 48);
    ASSERT_EQ(ch, 0);
    const auto sent = fake().AllCommands();
    // The last six commands start after the registration of the file: two stops, the play, then
    // what joins the second stream to it.
    std::vector<SoundCommand> tail(sent.end() - 6, sent.end());
    EXPECT_EQ(tail[0].ops, Words{0});  // stop stream 0
    EXPECT_EQ(tail[1].ops, Words{1});  // and 1
    EXPECT_EQ(tail[2].id, SOUND_CMD_PLAY_STREAM);
    EXPECT_EQ(tail[2].ops, (Words{0, 0, 0x3FFF * 16383 >> 14, 0x3FFF * 5 >> 14, 3763, 1, 26 + 256 * 10}));
    EXPECT_EQ(tail[3].ops, (Words{0, 0, 0, 0x8000}));
    // The first word packs stream 1 above stream 0. The last two are the address 0x00015010, the
    // second 0x10000 of the buffer laid out for the pair at 0x00005010, and the levels mirror
    // those of the left stream.
    EXPECT_EQ(tail[4].ops, (Words{1 * 256 + 0, 1, 1, 0x3FFF * 5 >> 14, 0x3FFF * 16383 >> 14, 0x0001, 0x5010}));
    EXPECT_EQ(bSndDrv.m_aVoice[0].StreamChannel, 0);
    EXPECT_EQ(bSndDrv.m_aVoice[1].StreamChannel, 1);
    EXPECT_EQ(bSndDrv.m_aVoice[1].Pan, 127);
    // Stereo files are played from their start.
    for (const SoundCommand& c : sent) {
        if (c.id == SOUND_CMD_SET_FILE_INFO) {
            EXPECT_EQ(c.ops.back(), 0);
        }
    }
}

TEST_F(SoundVoices, StereoStreamsRunOut)
{
    WriteFile("music.str", std::vector<uint8_t>(2000, 4));
    // Uses up the three stereo pairs on channels 0-1, 2-3 and 4-5. The mono streams are still free
    // but do not serve a stereo file.
    for (int i = 0; i < 3; ++i)
        ASSERT_LT(bSnd_VoicePlay("_STREAMS", "music.str", -1, 0x3FFF, uint16_t(0), 0, 0, 48), 48);
    fake().blocks.clear();
    EXPECT_EQ(bSnd_VoicePlay("_STREAMS", "music.str", -1, 0x3FFF, uint16_t(0), 0, 0, 48), BSND_ERR_NO_STREAM);
    EXPECT_TRUE(fake().blocks.empty());
    EXPECT_TRUE(QueuedCommands().empty());
    // A stopped stream is free again at once.
    bSnd_VoiceStop(2);
    EXPECT_EQ(bSnd_VoicePlay("_STREAMS", "music.str", -1, 0x3FFF, uint16_t(0), 0, 0, 48), 2);
}

TEST_F(SoundVoices, ChainsPlayAsOneRunOfMonoFiles)
{
    for (const char* name : {"a.str", "b.str", "c.str"})
        WriteFile(name, std::vector<uint8_t>(500, 5));
    // A "_CHAIN" play just stores its entry: it returns 48, which is no channel, and sends nothing
    // until a "_STREAM" play closes the chain.
    EXPECT_EQ(bSnd_VoicePlay("_CHAIN", "a.str", 22050, 0x1000, uint16_t(0), 100, 200, 48), 48);
    EXPECT_EQ(bSnd_VoicePlay("_CHAIN", "b.str", 22050, 0x1000, uint16_t(0), 0, 300, 48), 48);
    EXPECT_TRUE(fake().blocks.empty());
    const uint16_t ch = bSnd_VoicePlay("_STREAM", "c.str", 11025, 0x2000, uint16_t(0), 0, 400, 48);
    ASSERT_EQ(ch, 0);
    std::vector<Words> info;
    Words play, chain, offset;
    for (const SoundCommand& c : fake().AllCommands()) {
        if (c.id == SOUND_CMD_SET_FILE_INFO)
            info.push_back(c.ops);
        if (c.id == SOUND_CMD_PLAY_STREAM)
            play = c.ops;
        if (c.id == SOUND_CMD_CHAIN_STREAMS)
            chain = c.ops;
        if (c.id == SOUND_CMD_SET_FILE_OFFSET_AND_PLAYSIZE)
            offset = c.ops;
    }
    // Chain files take the slots after the streams' (9, 10, 11), past their headers.
    ASSERT_EQ(info.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(info[k][0], 9 + k);
        EXPECT_EQ(info[k].back(), 48);
    }
    // The first file's offset and size go in a command of their own, since the chain command below
    // lists the files that follow it.
    EXPECT_EQ(offset, (Words{9, 0, 100, 0, 200}));
    const int level = 0x2000 * 11655 >> 14;
    // Rate and volume come from the closing play: 11025 Hz gives 940 and 0x2000 gives 5827. The
    // 22050 and 0x1000 of the two entries before it are not used.
    EXPECT_EQ(play, (Words{9, 0 + 256 * 6, uint16_t(level), uint16_t(level), 940, 1, 26 + 256 * 10}));
    // Stream 6, 2 more files, then for each its slot, size and offset: 10 with 300 from 0, 11 with
    // 400 from 0. Size comes before offset here, the reverse of the offset command above.
    EXPECT_EQ(chain, (Words{6, 2, 10, 0, 300, 0, 0, 11, 0, 400, 0, 0}));
    // The voice's record names the first file of the chain, not the "c.str" that started it.
    EXPECT_STREQ(bSndDrv.m_aVoice[0].Bank, "_CHAIN");
    EXPECT_STREQ(bSndDrv.m_aVoice[0].Patch, "a.str");
    EXPECT_EQ(bSndDrv.m_lNumChainPatches, 0);
}

TEST_F(SoundVoices, ANinthChainEntryDropsTheEightBeforeIt)
{
    for (int i = 0; i < 9; ++i)
        bSnd_VoicePlay("_CHAIN", i == 8 ? "last.str" : "x.str", -1, 0x1000, uint16_t(0), 0, 0, 48);
    // The list holds eight entries. The ninth starts it again at slot 0, so the count goes from 8
    // to 1.
    ASSERT_EQ(bSndDrv.m_lNumChainPatches, 1);
    EXPECT_STREQ(bSndDrv.m_aChain[0].Name, "last.str");
}

TEST_F(SoundVoices, StereoRefreshRepansBusyMonoVoicesOnly)
{
    const uint16_t mono = bSnd_VoicePlay("Mix", "Soft", -1, 0x1000, uint16_t(0xC000), 0, 0, 48);
    const uint16_t wide = bSnd_VoicePlay("Mix", "Wide", -1, 0x1000, uint16_t(0), 0, 0, 48);
    IOP_Cnt = 0;
    SOUND_COMMAND_COUNTER = 0;
    bSnd_SetStereo();
    const auto q = QueuedCommands();
    ASSERT_EQ(q.size(), 1u);
    // Sent again from the record: pan -127 at volume 0x1000 gives 4095 on the left and 1 on the
    // right. The stereo voice is busy too but gets no command.
    EXPECT_EQ(q[0].ops, (Words{mono, 0x1000 * 16383 >> 14, 0x1000 * 5 >> 14, 6}));
    EXPECT_NE(wide, mono);
    EXPECT_EQ(bSndDrv.m_nChannels, 2);
}

} // namespace
