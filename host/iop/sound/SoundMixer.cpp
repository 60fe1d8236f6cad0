// The voices and their mix. All integer arithmetic, so that the same frames
// give the same samples on every machine.
#include "host/iop/sound/SoundMixer.h"

#include <algorithm>

namespace {

constexpr uint32_t kFrameSpan = ADPCM_FRAME_SAMPLES << 12;  // a frame in position units
constexpr int32_t kEnvelopeFull = SndMixer::kEnvelopeMax << 16;

// Every 4 steps of a rate double the time; rates between take quarter steps.
int32_t rateSamples(int rate)
{
    rate = std::max(rate, 0);
    int octave = rate / 4;
    if (octave > 20)
        octave = 20;  // about 7 minutes: a rate this slow never ends in a match
    return std::max<int32_t>(1, ((4 + rate % 4) << octave) >> 2);
}

inline int clamp16(int32_t v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

} // namespace

int32_t SndMixer::attackSamples(int rate) { return rateSamples(std::min(rate, 127)); }
// The release rate has 5 bits where the attack has 7: each of its steps is
// four of the attack's.
int32_t SndMixer::releaseSamples(int rate) { return rateSamples(std::min(rate, 31) * 4); }

void SndMixer::reset()
{
    for (Voice& v : voices_)
        v = Voice();
}

void SndMixer::loadFrame(Voice& v)
{
    v.samples[0] = v.samples[ADPCM_FRAME_SAMPLES];
    const uint8_t* frame = memory_ + v.address;
    adpcmDecodeFrame(frame, v.samples + 1, v.history);
    if (frame[1] & ADPCM_LOOP_START)
        v.loopAddress = v.address;
}

// The frame at `address` has been played: follow its flags.
void SndMixer::nextFrame(Voice& v)
{
    uint8_t flags = memory_[v.address + 1];
    if (flags & ADPCM_LOOP_END) {
        if (!(flags & ADPCM_LOOP)) {
            // The sample has ended: the voice falls silent, as the hardware's
            // does when it meets an end without a loop.
            v.phase = Off;
            v.envelope = 0;
            return;
        }
        v.address = v.loopAddress;
    } else {
        v.address = (v.address + ADPCM_FRAME_BYTES) % kMemoryBytes;
    }
    loadFrame(v);
}

void SndMixer::keyOn(int index, uint32_t start, uint16_t pitch, int left, int right, int attackRate,
                     int releaseRate)
{
    Voice& v = voices_[index];
    bool effect = v.effect;
    v = Voice();
    v.effect = effect;
    v.address = (start % kMemoryBytes) & ~static_cast<uint32_t>(ADPCM_FRAME_BYTES - 1);
    v.loopAddress = v.address;
    v.pitch = std::min<uint16_t>(pitch, 0x3FFF);
    v.attackStep = std::max<int32_t>(1, kEnvelopeFull / attackSamples(attackRate));
    v.releaseStep = std::max<int32_t>(1, kEnvelopeFull / releaseSamples(releaseRate));
    v.phase = Attack;
    loadFrame(v);
    setVolume(index, left, right);
}

void SndMixer::keyOff(int index)
{
    Voice& v = voices_[index];
    if (v.phase == Attack || v.phase == Sustain)
        v.phase = Release;
}

void SndMixer::stop(int index)
{
    Voice& v = voices_[index];
    v.phase = Off;
    v.envelope = 0;
}

void SndMixer::setPitch(int index, uint16_t pitch) { voices_[index].pitch = std::min<uint16_t>(pitch, 0x3FFF); }

void SndMixer::setVolume(int index, int left, int right)
{
    Voice& v = voices_[index];
    int values[2] = {left, right};
    for (int side = 0; side < 2; ++side) {
        v.volume[side] = v.volumeTarget[side] = std::clamp(values[side], 0, kVolumeMax) << 16;
        v.volumeStep[side] = 0;
    }
    v.glideLeft = 0;
}

void SndMixer::glideVolume(int index, int left, int right, int samples)
{
    if (samples <= 0) {
        setVolume(index, left, right);
        return;
    }
    Voice& v = voices_[index];
    int values[2] = {left, right};
    for (int side = 0; side < 2; ++side) {
        v.volumeTarget[side] = std::clamp(values[side], 0, kVolumeMax) << 16;
        v.volumeStep[side] = (v.volumeTarget[side] - v.volume[side]) / samples;
    }
    v.glideLeft = samples;
}

int SndMixer::keyStatus(int index) const
{
    const Voice& v = voices_[index];
    switch (v.phase) {
    case Attack:
    case Sustain:
        return 2;
    case Release:
        return 1;
    default:
        return 0;
    }
}

// One output sample of a voice: the two decoded samples around the position,
// interpolated, times the envelope and the side's volume.
static inline void mixSample(const SndMixer::Voice& v, int32_t gainLeft, int32_t gainRight, int32_t* acc)
{
    uint32_t index = v.position >> 12;
    int32_t fraction = static_cast<int32_t>(v.position & 0xFFF);
    int32_t a = v.samples[index], b = v.samples[index + 1];
    int64_t sample = a + (((b - a) * fraction) >> 12);
    acc[0] += static_cast<int32_t>((sample * gainLeft) >> 29);
    acc[1] += static_cast<int32_t>((sample * gainRight) >> 29);
}

void SndMixer::mixVoice(Voice& v, int32_t* acc, int frames)
{
    int i = 0;
    while (i < frames) {
        // Samples until this frame is used up.
        int run = static_cast<int>((kFrameSpan - v.position + v.pitch - 1) / v.pitch);
        if (run > frames - i)
            run = frames - i;
        if (v.phase == Sustain && v.glideLeft == 0) {
            // Steady: envelope and volumes hold for the whole run.
            const int32_t envelope = v.envelope >> 16;
            const int32_t left = envelope * (v.volume[0] >> 16), right = envelope * (v.volume[1] >> 16);
            for (int k = 0; k < run; ++k, ++i) {
                mixSample(v, left, right, acc + 2 * i);
                v.position += v.pitch;
            }
        } else {
            for (int k = 0; k < run; ++k, ++i) {
                // Compared before the step is added: full scale is near the
                // top of 32 bits.
                if (v.phase == Attack) {
                    if (v.envelope >= kEnvelopeFull - v.attackStep) {
                        v.envelope = kEnvelopeFull;
                        v.phase = Sustain;
                    } else {
                        v.envelope += v.attackStep;
                    }
                } else if (v.phase == Release) {
                    v.envelope -= v.releaseStep;
                    if (v.envelope <= 0) {
                        v.envelope = 0;
                        v.phase = Off;
                        return;
                    }
                }
                if (v.glideLeft > 0) {
                    if (--v.glideLeft == 0) {
                        v.volume[0] = v.volumeTarget[0];
                        v.volume[1] = v.volumeTarget[1];
                    } else {
                        v.volume[0] += v.volumeStep[0];
                        v.volume[1] += v.volumeStep[1];
                    }
                }
                const int32_t envelope = v.envelope >> 16;
                mixSample(v, envelope * (v.volume[0] >> 16), envelope * (v.volume[1] >> 16), acc + 2 * i);
                v.position += v.pitch;
            }
        }
        if (v.position >= kFrameSpan) {
            // A pitch of at most four samples never passes a whole frame.
            v.position -= kFrameSpan;
            nextFrame(v);
            if (v.phase == Off)
                return;
        }
    }
}

void SndMixer::mix(int16_t* out, int frames)
{
    // One field at 48 kHz is 960 frames at most; longer mixes go in pieces.
    constexpr int kChunk = 1024;
    int32_t acc[2 * kChunk];
    while (frames > 0) {
        int n = std::min(frames, kChunk);
        std::fill(acc, acc + 2 * n, 0);
        for (Voice& v : voices_) {
            if (v.phase == Off)
                continue;
            if (v.pitch != 0) {
                mixVoice(v, acc, n);
                continue;
            }
            // A voice at pitch 0 (paused) is held where it is and kept
            // silent; its envelope goes on, so that a paused voice that is
            // stopped still ends.
            if (v.phase == Attack)
                v.envelope = std::min<int64_t>(kEnvelopeFull, v.envelope + int64_t(v.attackStep) * n);
            else if (v.phase == Release)
                v.envelope = std::max<int64_t>(0, v.envelope - int64_t(v.releaseStep) * n);
            if (v.phase == Attack && v.envelope == kEnvelopeFull)
                v.phase = Sustain;
            if (v.phase == Release && v.envelope == 0)
                v.phase = Off;
        }
        for (int i = 0; i < 2 * n; ++i)
            out[i] = static_cast<int16_t>(clamp16(acc[i]));
        out += 2 * n;
        frames -= n;
    }
}
