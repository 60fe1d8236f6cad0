// The 48-voice mixer over its own sound memory: pitch, volumes, attack and
// release, loops and ends, pauses, the clamp, and repeatability.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "host/iop/sound/SoundMixer.h"

namespace {

// A frame whose 28 samples are all `level` (filter 0, shift 12 - `step`);
// written by hand from the format's table.
void PutConstantFrame(uint8_t* at, int nibble, int shift, uint8_t flags)
{
    at[0] = static_cast<uint8_t>(shift);
    at[1] = flags;
    uint8_t n = static_cast<uint8_t>(nibble & 0xF);
    for (int i = 2; i < 16; ++i)
        at[i] = static_cast<uint8_t>(n | n << 4);
}

class MixerTest : public ::testing::Test {
protected:
    MixerTest() : memory(new uint8_t[SndMixer::kMemoryBytes]()), mixer(memory.get()) {}

    // `frames` frames of a constant 4096 (nibble 1, shift 0) at `address`,
    // the last with `lastFlags`.
    void PutSample(uint32_t address, int frames, uint8_t lastFlags, uint8_t firstFlags = 0)
    {
        for (int f = 0; f < frames; ++f)
            PutConstantFrame(&memory[address + 16 * f], 1, 0,
                             static_cast<uint8_t>((f == frames - 1 ? lastFlags : 0) | (f == 0 ? firstFlags : 0)));
    }
    std::vector<int16_t> Mix(int frames)
    {
        std::vector<int16_t> out(2 * static_cast<size_t>(frames));
        mixer.mix(out.data(), frames);
        return out;
    }

    std::unique_ptr<uint8_t[]> memory;
    SndMixer mixer;
};

TEST_F(MixerTest, ThePitchWordSetsHowFastFramesAreRead)
{
    // 4096 reads one source sample per output sample: 28 output samples per
    // frame. 2048 half as fast, 8192 twice.
    struct Case {
        uint16_t pitch;
        uint32_t framesAfter280;
    } cases[] = {{4096, 10}, {2048, 5}, {8192, 20}, {1024, 2}};
    for (const Case& c : cases) {
        mixer.reset();
        PutSample(0x1000, 64, ADPCM_LOOP_END | ADPCM_LOOP, ADPCM_LOOP_START);
        mixer.keyOn(3, 0x1000, c.pitch, 0x3FFF, 0x3FFF, 0, 0);
        Mix(280);
        EXPECT_EQ(mixer.voice(3).address, 0x1000u + 16u * c.framesAfter280) << "pitch " << c.pitch;
    }
    // The pitch word goes no higher than 0x3FFF (four times).
    mixer.setPitch(3, 0xFFFF);
    EXPECT_EQ(mixer.voice(3).pitch, 0x3FFF);
}

TEST_F(MixerTest, VolumesScaleEachSideAndTheEnvelopeRisesThenFalls)
{
    PutSample(0x2000, 4, ADPCM_LOOP_END | ADPCM_LOOP, ADPCM_LOOP_START);
    // Attack rate 8: 4 << 2 >> 2 = 4 samples; release rate 1: 2 samples.
    ASSERT_EQ(SndMixer::attackSamples(8), 4);
    ASSERT_EQ(SndMixer::releaseSamples(1), 2);
    mixer.keyOn(0, 0x2000, 4096, 0x3FFF, 0x2000, 8, 1);
    EXPECT_EQ(mixer.keyStatus(0), 2);
    std::vector<int16_t> out = Mix(40);
    // Rising: each of the first samples louder than the one before.
    for (int i = 2; i < 4; ++i)
        EXPECT_GT(out[2 * i], out[2 * (i - 1)]) << i;
    // At full envelope: left ~4096 (0x3FFF is unit gain less a 16384th),
    // right half of it. The first sample is interpolated from silence.
    EXPECT_NEAR(out[2 * 20], 4096, 2);
    EXPECT_NEAR(out[2 * 20 + 1], 2048, 2);
    mixer.keyOff(0);
    EXPECT_EQ(mixer.keyStatus(0), 1) << "a releasing voice still sounds";
    out = Mix(4);
    EXPECT_LT(std::abs(out[0]), 4096);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(mixer.keyStatus(0), 0);
    // The driver's default rates: attack about 2 ms, release about 21 ms.
    EXPECT_EQ(SndMixer::attackSamples(26), 96);
    EXPECT_EQ(SndMixer::releaseSamples(10), 1024);
}

TEST_F(MixerTest, AVolumeGlideMovesInStepsWithoutAJump)
{
    PutSample(0x2000, 4, ADPCM_LOOP_END | ADPCM_LOOP, ADPCM_LOOP_START);
    mixer.keyOn(1, 0x2000, 4096, 0x3FFF, 0x3FFF, 0, 0);
    Mix(30);
    mixer.glideVolume(1, 0, 0x3FFF, 100);
    std::vector<int16_t> out = Mix(120);
    for (int i = 1; i < 100; ++i) {
        EXPECT_LE(out[2 * i], out[2 * (i - 1)]) << i;
        EXPECT_LE(out[2 * (i - 1)] - out[2 * i], 60) << "no jump at " << i;
    }
    EXPECT_EQ(out[2 * 110], 0);
    EXPECT_NEAR(out[2 * 110 + 1], 4096, 2);
}

TEST_F(MixerTest, SamplesLoopToTheirLoopStartOrEnd)
{
    // Three frames, the loop from the second: after the third the voice
    // returns to the second, never to the first.
    PutSample(0x3000, 3, ADPCM_LOOP_END | ADPCM_LOOP);
    memory[0x3000 + 16 + 1] = ADPCM_LOOP_START;
    mixer.keyOn(5, 0x3000, 4096, 0x3FFF, 0x3FFF, 0, 0);
    for (int i = 0; i < 20; ++i) {
        Mix(28);
        uint32_t at = mixer.voice(5).address;
        if (i >= 1) {
            EXPECT_TRUE(at == 0x3010 || at == 0x3020) << std::hex << at;
        }
    }
    EXPECT_EQ(mixer.keyStatus(5), 2);
    EXPECT_EQ(mixer.voice(5).loopAddress, 0x3010u);

    // An end without the loop flag silences the voice after its frame.
    PutSample(0x4000, 2, ADPCM_LOOP_END);
    mixer.keyOn(6, 0x4000, 4096, 0x3FFF, 0x3FFF, 0, 0);
    mixer.stop(5);
    std::vector<int16_t> out = Mix(100);
    EXPECT_EQ(mixer.keyStatus(6), 0);
    EXPECT_NE(out[2 * 40], 0);
    EXPECT_EQ(out[2 * 57], 0) << "silent after its 56 samples";
}

TEST_F(MixerTest, APausedVoiceIsSilentHeldAndStillEndsWhenReleased)
{
    PutSample(0x5000, 4, ADPCM_LOOP_END | ADPCM_LOOP, ADPCM_LOOP_START);
    mixer.keyOn(7, 0x5000, 4096, 0x3FFF, 0x3FFF, 0, 1);
    Mix(30);
    uint32_t at = mixer.voice(7).address;
    uint32_t position = mixer.voice(7).position;
    mixer.setPitch(7, 0);
    std::vector<int16_t> out = Mix(50);
    for (int16_t s : out)
        EXPECT_EQ(s, 0);
    EXPECT_EQ(mixer.voice(7).address, at);
    EXPECT_EQ(mixer.voice(7).position, position);
    mixer.keyOff(7);
    Mix(10);
    EXPECT_EQ(mixer.keyStatus(7), 0) << "a paused voice that is stopped ends";
}

TEST_F(MixerTest, TheSumOfVoicesClampsInsteadOfWrapping)
{
    // 48 voices of 28672 (nibble 7, shift 0) in phase: far above 16 bits.
    for (int f = 0; f < 4; ++f)
        PutConstantFrame(&memory[0x6000 + 16 * f], 7, 0,
                         f == 3 ? ADPCM_LOOP_END | ADPCM_LOOP : (f == 0 ? ADPCM_LOOP_START : 0));
    for (int v = 0; v < SndMixer::kVoices; ++v)
        mixer.keyOn(v, 0x6000, 4096, 0x3FFF, v % 2 ? 0x3FFF : 0, 0, 0);
    std::vector<int16_t> out = Mix(20);
    EXPECT_EQ(out[2 * 10], 32767);
    EXPECT_EQ(out[2 * 10 + 1], 32767);
}

TEST_F(MixerTest, TheSameVoicesGiveTheSameSamples)
{
    uint32_t x = 99;
    for (uint32_t i = 0; i < 0x4000; ++i) {
        x = x * 1103515245u + 12345u;
        memory[0x8000 + i] = static_cast<uint8_t>(x >> 16);
    }
    for (uint32_t f = 0; f < 0x400; ++f)
        memory[0x8000 + 16 * f + 1] = f == 0x3FF ? ADPCM_LOOP_END | ADPCM_LOOP : 0;
    auto run = [&] {
        mixer.reset();
        for (int v = 0; v < SndMixer::kVoices; ++v)
            mixer.keyOn(v, 0x8000 + 16 * v, static_cast<uint16_t>(1000 + 97 * v), 0x800 + v * 50, 0x3000 - v * 40,
                        v % 30, v % 20);
        std::vector<int16_t> out = Mix(2000);
        for (int v = 0; v < SndMixer::kVoices; v += 3)
            mixer.keyOff(v);
        std::vector<int16_t> more = Mix(2000);
        out.insert(out.end(), more.begin(), more.end());
        return out;
    };
    std::vector<int16_t> first = run();
    EXPECT_EQ(run(), first);
    bool anySound = false;
    for (int16_t s : first)
        anySound |= s != 0;
    EXPECT_TRUE(anySound);
}

} // namespace
