// The mixer against a plain model of the voices written here one output
// sample at a time: random frames (every filter, damaged headers, loop
// starts, loops and ends), random voices and random changes between mixes of
// random lengths. Every output sample and every voice's state must match, so
// that the mixer's faster paths can never drift from what a voice means.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/iop/sound/SoundMixer.h"

namespace {

// A deliberately simple model of the voices runs beside the real mixer on the same sound memory,
// and both get the same calls with the same random values. Each round changes some voices, mixes
// one block with both, then compares every output sample and the voices' visible state. In the
// model, mix first settles the paused voices for the whole block, then calls step for each other
// live voice per output sample, and step calls load whenever a voice moves to another frame. State
// carries over from round to round, so a small difference can surface later.
constexpr uint32_t kSpan = 28u << 12;  // a frame in position units
// Envelope and volumes keep their value in the upper 16 bits; the lower 16 hold the fraction that
// slow ramps add up.
constexpr int32_t kFull = 0x7FFF << 16;

int Clamp16(int v) { return std::min(std::max(v, -32768), 32767); }

// One voice, one sample at a time.
struct ModelVoice {
    SndMixer::Phase phase = SndMixer::Off;
    uint16_t pitch = 0;
    uint32_t address = 0, loopAddress = 0, position = 0;
    // Slot 0 holds the last sample of the frame before, so interpolation runs smoothly across the
    // border; the 28 decoded samples follow it.
    int16_t samples[29] = {};
    int s1 = 0, s2 = 0;
    int32_t envelope = 0, attackStep = 0, releaseStep = 0;
    int32_t volume[2] = {}, target[2] = {}, step[2] = {};
    int32_t glideLeft = 0;
};

class Model {
public:
    explicit Model(const uint8_t* memory) : memory_(memory) {}

    // The order matters: the loop address falls back to the start before load runs, because load
    // may replace it when the first frame carries the loop start flag. The reset clears the
    // decoder's history, so nothing of the voice's earlier sound leaks in.
    void keyOn(int i, uint32_t start, uint16_t pitch, int left, int right, int attackRate, int releaseRate)
    {
        ModelVoice& v = voices_[i];
        v = ModelVoice();
        // Wraps into sound memory, then rounds down to a whole 16-byte frame: 0x20007 becomes
        // 0x20000.
        v.address = start % SndMixer::kMemoryBytes / 16 * 16;
        v.loopAddress = v.address;
        v.pitch = std::min<uint16_t>(pitch, 0x3FFF);
        // A step is at least 1, so a very long ramp cannot round down to 0 and never end.
        v.attackStep = std::max<int32_t>(1, kFull / SndMixer::attackSamples(attackRate));
        v.releaseStep = std::max<int32_t>(1, kFull / SndMixer::releaseSamples(releaseRate));
        v.phase = SndMixer::Attack;
        load(v);
        setVolume(i, left, right);
    }
    void keyOff(int i)
    {
        // A voice that is off must stay off, and one already releasing simply goes on.
        if (voices_[i].phase == SndMixer::Attack || voices_[i].phase == SndMixer::Sustain)
            voices_[i].phase = SndMixer::Release;
    }
    void stop(int i)
    {
        voices_[i].phase = SndMixer::Off;
        voices_[i].envelope = 0;
    }
    void setPitch(int i, uint16_t pitch) { voices_[i].pitch = std::min<uint16_t>(pitch, 0x3FFF); }
    // Takes effect at once and cancels a running glide, or the old glide would go on moving the
    // new volume.
    void setVolume(int i, int left, int right)
    {
        ModelVoice& v = voices_[i];
        int values[2] = {left, right};
        for (int side = 0; side < 2; ++side) {
            v.volume[side] = v.target[side] = std::clamp(values[side], 0, 0x3FFF) << 16;
            v.step[side] = 0;
        }
        v.glideLeft = 0;
    }
    void glideVolume(int i, int left, int right, int samples)
    {
        if (samples <= 0) {
            setVolume(i, left, right);
            return;
        }
        ModelVoice& v = voices_[i];
        int values[2] = {left, right};
        for (int side = 0; side < 2; ++side) {
            v.target[side] = std::clamp(values[side], 0, 0x3FFF) << 16;
            // The division drops the remainder, which the last step makes up by landing on the
            // target. From 0 to 65536 in 1000 samples the step is 65; 999 steps reach 64935 and
            // the last one sets 65536.
            v.step[side] = (v.target[side] - v.volume[side]) / samples;
        }
        v.glideLeft = samples;
    }

    void mix(int16_t* out, int frames)
    {
        bool paused[SndMixer::kVoices] = {};
        for (int i = 0; i < SndMixer::kVoices; ++i) {
            ModelVoice& v = voices_[i];
            if (v.phase == SndMixer::Off || v.pitch != 0)
                continue;
            // Remembered for the whole block, since the sample loop must skip this voice even
            // though its phase may still be live. Its position and glide stand still.
            paused[i] = true;
            // Paused: silent, the envelope moving all the same.
            int64_t e = v.envelope;
            // The product needs 64 bits: a step of 1000000 over 2600 frames already exceeds 32.
            // Clamping the total gives the same envelope as stepping sample by sample.
            if (v.phase == SndMixer::Attack)
                e = std::min<int64_t>(kFull, e + int64_t(v.attackStep) * frames);
            else if (v.phase == SndMixer::Release)
                e = std::max<int64_t>(0, e - int64_t(v.releaseStep) * frames);
            v.envelope = static_cast<int32_t>(e);
            if (v.phase == SndMixer::Attack && v.envelope == kFull)
                v.phase = SndMixer::Sustain;
            if (v.phase == SndMixer::Release && v.envelope == 0)
                v.phase = SndMixer::Off;
        }
        for (int i = 0; i < frames; ++i) {
            int64_t sum[2] = {0, 0};
            // The phase is tested for each sample because a voice can end in the middle of a
            // block.
            for (int k = 0; k < SndMixer::kVoices; ++k)
                if (voices_[k].phase != SndMixer::Off && !paused[k])
                    step(voices_[k], sum);
            // Clamped once, after all voices are added, so loud voices of opposite sign can cancel
            // before anything is cut off.
            out[2 * i] = static_cast<int16_t>(Clamp16(static_cast<int>(sum[0])));
            out[2 * i + 1] = static_cast<int16_t>(Clamp16(static_cast<int>(sum[1])));
        }
    }

    const ModelVoice& voice(int i) const { return voices_[i]; }

private:
    void load(ModelVoice& v)
    {
        const uint8_t* f = memory_ + v.address;
        v.samples[0] = v.samples[28];
        // Shifts 13 to 15 are treated as 12, and filters 5 to 7 as filter 0.
        int shift = std::min(f[0] & 15, 12);
        int filter = (f[0] >> 4) & 7;
        static const int kF[5][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};
        if (filter > 4)
            filter = 0;
        for (int n = 0; n < 28; ++n) {
            int nibble = (f[2 + n / 2] >> (n % 2 * 4)) & 15;
            if (nibble >= 8)
                nibble -= 16;
            // For nibble 15 (-1), shift 4, filter 1 and a last sample of 1000: -256 + (60000 >> 6)
            // = -256 + 937 = 681. The clamped value is also what enters the history, so clipping
            // affects the samples after it.
            int s = Clamp16(nibble * 4096 / (1 << shift) + ((v.s1 * kF[filter][0] + v.s2 * kF[filter][1]) >> 6));
            v.samples[1 + n] = static_cast<int16_t>(s);
            v.s2 = v.s1;
            v.s1 = s;
        }
        // Noted when the frame is loaded, before its end flags are looked at, so a frame that
        // carries both marks loops onto itself.
        if (f[1] & ADPCM_LOOP_START)
            v.loopAddress = v.address;
    }

    // Each sample moves the envelope, then the glide, then produces output, then advances the
    // position. A release that reaches 0 returns early, so that sample adds nothing and leaves
    // glide and position alone.
    void step(ModelVoice& v, int64_t* sum)
    {
        if (v.phase == SndMixer::Attack) {
            // Compared by subtraction because adding the step first could overflow 32 bits near
            // the top.
            if (v.envelope >= kFull - v.attackStep) {
                v.envelope = kFull;
                v.phase = SndMixer::Sustain;
            } else {
                v.envelope += v.attackStep;
            }
        } else if (v.phase == SndMixer::Release) {
            v.envelope -= v.releaseStep;
            if (v.envelope <= 0) {
                v.envelope = 0;
                v.phase = SndMixer::Off;
                return;
            }
        }
        if (v.glideLeft > 0) {
            if (--v.glideLeft == 0) {
                v.volume[0] = v.target[0];
                v.volume[1] = v.target[1];
            } else {
                v.volume[0] += v.step[0];
                v.volume[1] += v.step[1];
            }
        }
        // The upper bits pick the sample and the lower 12 the way to the next: position 0x1800
        // lies halfway between slots 1 and 2. The index stays at 27 or below, so index + 1 is
        // still in the array.
        int index = static_cast<int>(v.position >> 12);
        int fraction = static_cast<int>(v.position & 0xFFF);
        int64_t a = v.samples[index], b = v.samples[index + 1];
        int64_t s = a + (((b - a) * fraction) >> 12);
        // The product takes up to about 44 bits, hence int64_t. The shift by 29 brings a sample at
        // full envelope and volume back to nearly its own size.
        for (int side = 0; side < 2; ++side)
            sum[side] += (s * (v.envelope >> 16) * (v.volume[side] >> 16)) >> 29;
        v.position += v.pitch;
        if (v.position < kSpan)
            return;
        // One subtraction is enough, as the capped pitch is far below a frame's span. The
        // remainder is kept so that the pitch stays exact over frame borders.
        v.position -= kSpan;
        // These are the flags of the frame just played out, so an end mark takes effect only after
        // its 28 samples.
        uint8_t flags = memory_[v.address + 1];
        if (flags & ADPCM_LOOP_END) {
            if (!(flags & ADPCM_LOOP)) {
                v.phase = SndMixer::Off;
                v.envelope = 0;
                return;
            }
            // The decoder's history is not reset here; the loop's first frame is decoded from the
            // samples that ended the last one.
            v.address = v.loopAddress;
        } else {
            v.address = (v.address + 16) % SndMixer::kMemoryBytes;
        }
        load(v);
    }

    const uint8_t* memory_;
    ModelVoice voices_[SndMixer::kVoices];
};

// A xorshift generator: the same seed repeats the same run, and the seed must not be 0, since that
// state never changes.
struct Random {
    uint32_t x;
    uint32_t next()
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

// Uses EXPECT so that one failure shows all the fields that differ.
void ExpectSameVoice(const SndMixer::Voice& v, const ModelVoice& m, int i, int round)
{
    EXPECT_EQ(v.phase, m.phase) << "voice " << i << " round " << round;
    EXPECT_EQ(v.address, m.address) << "voice " << i << " round " << round;
    EXPECT_EQ(v.loopAddress, m.loopAddress) << "voice " << i << " round " << round;
    EXPECT_EQ(v.envelope, m.envelope) << "voice " << i << " round " << round;
    EXPECT_EQ(v.volume[0], m.volume[0]) << "voice " << i << " round " << round;
    EXPECT_EQ(v.volume[1], m.volume[1]) << "voice " << i << " round " << round;
    EXPECT_EQ(v.position, m.position) << "voice " << i << " round " << round;
    EXPECT_EQ(v.pitch, m.pitch) << "voice " << i << " round " << round;
    EXPECT_EQ(v.glideLeft, m.glideLeft) << "voice " << i << " round " << round;
}

class MixerReference : public ::testing::TestWithParam<uint32_t> {};

TEST_P(MixerReference, EveryOutputSampleMatchesAPlainModelOfTheVoices)
{
    Random r{GetParam()};
    // Sound memory: a region of random frames, some ending, some looping
    // back, some marking a loop start; every few frames loud (shift 0).
    constexpr uint32_t kBase = 0x20000, kFrames = 3000;
    std::unique_ptr<uint8_t[]> memory(new uint8_t[SndMixer::kMemoryBytes]());
    for (uint32_t f = 0; f < kFrames; ++f) {
        uint8_t* at = &memory[kBase + 16 * f];
        for (int i = 0; i < 16; ++i)
            at[i] = static_cast<uint8_t>(r.next());
        // Three frames in four get a valid filter, a third of those with any shift up to 15; the
        // rest keep a fully random header.
        if (r.below(4) != 0)
            at[0] = static_cast<uint8_t>(r.below(5) << 4 | r.below(r.below(3) == 0 ? 16 : 13));
        int kind = r.below(40);
        // Of 40 kinds, one ends the voice, two loop back, three mark a loop start and 34 carry no
        // flag.
        at[1] = kind == 0 ? ADPCM_LOOP_END : kind < 3 ? ADPCM_LOOP_END | ADPCM_LOOP
                                       : kind < 6 ? ADPCM_LOOP_START : 0;
    }
    // A tail of sound memory so that a voice reads across the wrap to 0.
    for (uint32_t a = SndMixer::kMemoryBytes - 64; a < SndMixer::kMemoryBytes; ++a)
        memory[a] = static_cast<uint8_t>(r.next());
    SndMixer mixer(memory.get());
    Model model(memory.get());

    // Draws each value once and hands it to both sides; separate draws would make them differ.
    auto start = [&](int v) {
        // One start in eight lies three frames before the end of memory, to play across the wrap;
        // the others may be off a frame border, to test the rounding.
        uint32_t at = r.below(8) == 0 ? SndMixer::kMemoryBytes - 48 : kBase + 16 * r.below(kFrames) + r.below(16);
        uint16_t pitch = static_cast<uint16_t>(r.below(5) == 0 ? r.below(0x10000) : 1 + r.below(0x3000));
        int left = r.below(0x4400), right = r.below(0x4400);
        int attack = r.below(3) == 0 ? 0 : r.below(60), release = r.below(3) == 0 ? 0 : r.below(20);
        mixer.keyOn(v, at, pitch, left, right, attack, release);
        model.keyOn(v, at, pitch, left, right, attack, release);
    };
    for (int v = 0; v < SndMixer::kVoices; ++v)
        if (r.below(4) != 0)
            start(v);

    std::vector<int16_t> got, want;
    for (int round = 0; round < 60; ++round) {
        int changes = r.below(12);
        for (int c = 0; c < changes; ++c) {
            int v = r.below(SndMixer::kVoices);
            // Values 5 and 6 both fall to the default, so glides come up twice as often as each
            // other change.
            switch (r.below(7)) {
            case 0:
                start(v);
                break;
            case 1:
                mixer.keyOff(v);
                model.keyOff(v);
                break;
            case 2:
                mixer.stop(v);
                model.stop(v);
                break;
            case 3: {
                // Pitch 0 pauses the voice, and values above 0x3FFF exercise the cap.
                uint16_t pitch = static_cast<uint16_t>(r.below(4) == 0 ? 0 : r.below(0x4200));
                mixer.setPitch(v, pitch);
                model.setPitch(v, pitch);
                break;
            }
            case 4: {
                int left = r.below(0x4000), right = r.below(0x4000);
                mixer.setVolume(v, left, right);
                model.setVolume(v, left, right);
                break;
            }
            default: {
                // The length runs from -100 to 2899, so some glides take the path that sets the
                // volume at once.
                int left = r.below(0x4000), right = r.below(0x4000), samples = r.below(3000) - 100;
                mixer.glideVolume(v, left, right, samples);
                model.glideVolume(v, left, right, samples);
                break;
            }
            }
        }
        int frames = r.below(8) == 0 ? 1 + r.below(2600) : 1 + r.below(900);
        // The filler exposes samples the mixer fails to write, or adds to instead of overwriting.
        got.assign(2 * static_cast<size_t>(frames), 0x5555);
        want.assign(2 * static_cast<size_t>(frames), 0);
        mixer.mix(got.data(), frames);
        model.mix(want.data(), frames);
        for (int i = 0; i < 2 * frames; ++i)
            ASSERT_EQ(got[i], want[i]) << "sample " << i / 2 << (i % 2 ? " right" : " left") << " round " << round;
        for (int v = 0; v < SndMixer::kVoices; ++v)
            ExpectSameVoice(mixer.voice(v), model.voice(v), v, round);
        // Once the states have parted, later rounds would only repeat the failure.
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, MixerReference, ::testing::Values(1u, 77u, 4242u, 0xC0FFEEu));

} // namespace
