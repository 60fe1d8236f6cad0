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

// What a piece of the mix works in. Voices go through in groups: the frames
// each will reach in the piece are found from their flags first, then
// decoded together (a voice's frames are one serial chain, so several
// voices' chains are decoded side by side), then each voice is mixed from
// its decoded samples.
struct SndMixer::Ahead {
    static constexpr int kGroup = 8;
    // The frame playing and every frame a piece can reach at the top pitch.
    static constexpr int kMaxFrames = static_cast<int>((kFrameSpan - 1 + 0x3FFFu * kChunk) / kFrameSpan) + 1;
    // Per voice of a group: [0] the last sample before the frame playing,
    // then the frames' samples one after another.
    int16_t decoded[kGroup][kMaxFrames * ADPCM_FRAME_SAMPLES + 1];
    uint32_t addresses[kGroup][kMaxFrames];  // of each frame
    uint32_t loops[kGroup][kMaxFrames];      // the loop address once it is loaded
    int32_t left[kChunk], right[kChunk];
    int16_t steady[kChunk];
};

SndMixer::SndMixer(const uint8_t* memory) : memory_(memory), ahead_(new Ahead) {}

SndMixer::~SndMixer() = default;

int32_t SndMixer::attackSamples(int rate) { return rateSamples(std::min(rate, 127)); }
// The release rate has 5 bits where the attack has 7: each of its steps is
// four of the attack's.
int32_t SndMixer::releaseSamples(int rate) { return rateSamples(std::min(rate, 31) * 4); }

void SndMixer::reset()
{
    for (Voice& v : voices_)
        v = Voice();
    blockRing_ = nullptr;
    blockBytes_ = blockPosition_ = 0;
    inputVolume_[0] = inputVolume_[1] = 0;
}

void SndMixer::loadFrame(Voice& v)
{
    v.samples[0] = v.samples[ADPCM_FRAME_SAMPLES];
    const uint8_t* frame = memory_ + v.address;
    adpcmDecodeFrame(frame, v.samples + 1, v.history);
    if (frame[1] & ADPCM_LOOP_START)
        v.loopAddress = v.address;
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

namespace {

// The voice's sample `at` (12-bit fraction) between the two decoded samples
// around it.
inline int32_t interpolate(const int16_t* decoded, uint32_t at)
{
    int32_t a = decoded[at >> 12], b = decoded[(at >> 12) + 1];
    return a + (((b - a) * static_cast<int32_t>(at & 0xFFF)) >> 12);
}

} // namespace

// Which frames the voice reaches in `frames` output samples, following the
// frames' flags: [0] the frame playing, then each frame it moves on to, with
// the loop address once that frame is loaded. Returns how many frames it
// moves on to. A frame that ends without a loop stops the list:
// `endCrossing` is then the frame boundary at which the voice falls silent
// (0 when none does).
int SndMixer::planFrames(const Voice& v, int frames, uint32_t* addresses, uint32_t* loops, int& endCrossing) const
{
    // A pitch of at most four samples never passes a whole frame in one step.
    const uint32_t crossings = (v.position + uint32_t(v.pitch) * static_cast<uint32_t>(frames)) / kFrameSpan;
    uint32_t address = v.address, loop = v.loopAddress;
    addresses[0] = address;
    loops[0] = loop;
    endCrossing = 0;
    for (uint32_t c = 1; c <= crossings; ++c) {
        uint8_t flags = memory_[address + 1];
        if (flags & ADPCM_LOOP_END) {
            if (!(flags & ADPCM_LOOP)) {
                // The sample has ended: the voice falls silent, as the
                // hardware's does when it meets an end without a loop.
                endCrossing = static_cast<int>(c);
                return endCrossing - 1;
            }
            address = loop;
        } else {
            address = (address + ADPCM_FRAME_BYTES) % kMemoryBytes;
        }
        if (memory_[address + 1] & ADPCM_LOOP_START)
            loop = address;
        addresses[c] = address;
        loops[c] = loop;
    }
    return static_cast<int>(crossings);
}

void SndMixer::mixVoice(Voice& v, const int16_t* decoded, const uint32_t* addresses, const uint32_t* loops,
                        int endCrossing, int frames)
{
    const uint32_t pitch = v.pitch;
    int limit = frames;
    if (endCrossing > 0) {
        // The last sample mixed is the one that steps past the end.
        const uint32_t toEnd = uint32_t(endCrossing) * kFrameSpan - v.position;
        limit = std::min<int>(frames, static_cast<int>((toEnd + pitch - 1) / pitch));
    }
    int32_t* left = ahead_->left;
    int32_t* right = ahead_->right;
    uint32_t at = v.position;  // from the start of decoded[]
    int k = 0;
    bool released = false;
    // While the envelope or the volumes move: one sample at a time.
    for (; k < limit && !(v.phase == Sustain && v.glideLeft == 0); ++k, at += pitch) {
        // Compared before the step is added: full scale is near the top of
        // 32 bits.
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
                released = true;
                break;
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
        const int64_t sample = interpolate(decoded, at);
        const int32_t envelope = v.envelope >> 16;
        left[k] += static_cast<int32_t>((sample * (envelope * (v.volume[0] >> 16))) >> 29);
        right[k] += static_cast<int32_t>((sample * (envelope * (v.volume[1] >> 16))) >> 29);
    }
    if (!released && k < limit) {
        // Steady: envelope and volumes hold for the rest of the piece. The
        // samples first, then the gains in plain loops the compiler can
        // vectorise. A gain g (0 <= g < 2^29) is split so that every product
        // fits 32 bits and the result stays that of the 64-bit product:
        // (s * g) >> 29 == (s * (g >> 14) + ((s * (g & 0x3FFF)) >> 14)) >> 15.
        int16_t* steady = ahead_->steady;
        for (int j = k; j < limit; ++j, at += pitch)
            steady[j] = static_cast<int16_t>(interpolate(decoded, at));
        const int32_t envelope = v.envelope >> 16;
        const int32_t gainLeft = envelope * (v.volume[0] >> 16), gainRight = envelope * (v.volume[1] >> 16);
        const int16_t highLeft = static_cast<int16_t>(gainLeft >> 14);
        const int16_t lowLeft = static_cast<int16_t>(gainLeft & 0x3FFF);
        const int16_t highRight = static_cast<int16_t>(gainRight >> 14);
        const int16_t lowRight = static_cast<int16_t>(gainRight & 0x3FFF);
        for (int j = k; j < limit; ++j) {
            const int32_t s = steady[j];
            left[j] += (s * highLeft + ((s * lowLeft) >> 14)) >> 15;
            right[j] += (s * highRight + ((s * lowRight) >> 14)) >> 15;
        }
    }
    // Where the voice is now: the frame its position has reached.
    const uint32_t crossed = at / kFrameSpan;
    v.position = at - crossed * kFrameSpan;
    int frame = static_cast<int>(crossed);
    if (endCrossing > 0 && frame == endCrossing) {
        v.phase = Off;
        v.envelope = 0;
        --frame;  // it stays on the frame that ended
    }
    if (frame > 0) {
        const int16_t* samples = decoded + frame * ADPCM_FRAME_SAMPLES;
        std::copy(samples, samples + ADPCM_FRAME_SAMPLES + 1, v.samples);
        v.history.s1 = samples[ADPCM_FRAME_SAMPLES];
        v.history.s2 = samples[ADPCM_FRAME_SAMPLES - 1];
        v.address = addresses[frame];
        v.loopAddress = loops[frame];
    }
}

void SndMixer::mixChunk(int16_t* out, int n)
{
    Ahead& w = *ahead_;
    std::fill(w.left, w.left + n, 0);
    std::fill(w.right, w.right + n, 0);
    int group[Ahead::kGroup];
    int count = 0;
    auto mixGroup = [&] {
        AdpcmRun runs[Ahead::kGroup];
        int endCrossing[Ahead::kGroup];
        for (int g = 0; g < count; ++g) {
            const Voice& v = voices_[group[g]];
            std::copy(v.samples, v.samples + ADPCM_FRAME_SAMPLES + 1, w.decoded[g]);
            runs[g].frames = w.addresses[g] + 1;
            runs[g].count = planFrames(v, n, w.addresses[g], w.loops[g], endCrossing[g]);
            runs[g].out = w.decoded[g] + ADPCM_FRAME_SAMPLES + 1;
            runs[g].history = v.history;
        }
        adpcmDecodeRuns(memory_, runs, count);
        for (int g = 0; g < count; ++g)
            mixVoice(voices_[group[g]], w.decoded[g], w.addresses[g], w.loops[g], endCrossing[g], n);
        count = 0;
    };
    for (int i = 0; i < kVoices; ++i) {
        Voice& v = voices_[i];
        if (v.phase == Off)
            continue;
        if (v.pitch != 0) {
            group[count++] = i;
            if (count == Ahead::kGroup)
                mixGroup();
            continue;
        }
        // A voice at pitch 0 (paused) is held where it is and kept silent;
        // its envelope goes on, so that a paused voice that is stopped still
        // ends.
        if (v.phase == Attack)
            v.envelope = std::min<int64_t>(kEnvelopeFull, v.envelope + int64_t(v.attackStep) * n);
        else if (v.phase == Release)
            v.envelope = std::max<int64_t>(0, v.envelope - int64_t(v.releaseStep) * n);
        if (v.phase == Attack && v.envelope == kEnvelopeFull)
            v.phase = Sustain;
        if (v.phase == Release && v.envelope == 0)
            v.phase = Off;
    }
    if (count > 0)
        mixGroup();
    for (int i = 0; i < n; ++i) {
        out[2 * i] = static_cast<int16_t>(clamp16(w.left[i]));
        out[2 * i + 1] = static_cast<int16_t>(clamp16(w.right[i]));
    }
}

void SndMixer::mix(int16_t* out, int frames)
{
    // One field at 48 kHz is 960 frames at most.
    while (frames > 0) {
        int n = std::min(frames, kChunk);
        mixChunk(out, n);
        mixBlockInput(out, n);
        out += 2 * n;
        frames -= n;
    }
}

void SndMixer::setBlockInput(const uint8_t* ring, uint32_t bytes, uint32_t position, bool loop)
{
    // Whole blocks only: a sample pair never straddles the ring's end.
    bytes -= bytes % 1024;
    if (!ring || bytes == 0) {
        blockRing_ = nullptr;
        blockBytes_ = 0;
        return;
    }
    blockRing_ = ring;
    blockBytes_ = bytes;
    blockPosition_ = (position & ~3u) % bytes;
    blockLoop_ = loop;
}

void SndMixer::setInputVolume(int left, int right)
{
    inputVolume_[0] = std::clamp(left, 0, 0x7FFF);
    inputVolume_[1] = std::clamp(right, 0, 0x7FFF);
}

void SndMixer::mixBlockInput(int16_t* out, int frames)
{
    for (int i = 0; i < frames && blockRing_; ++i) {
        // Four bytes of the ring a frame: the block's 256 frames are its two
        // halves' samples side by side.
        const uint32_t block = blockPosition_ / 1024, within = (blockPosition_ % 1024) / 2;
        const uint8_t* left = blockRing_ + block * 1024 + within;
        const uint8_t* right = left + 512;
        const int samples[2] = {static_cast<int16_t>(left[0] | left[1] << 8),
                                static_cast<int16_t>(right[0] | right[1] << 8)};
        for (int c = 0; c < 2; ++c) {
            const int v = out[2 * i + c] + samples[c] * inputVolume_[c] / 0x7FFF;
            out[2 * i + c] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
        }
        blockPosition_ += 4;
        if (blockPosition_ >= blockBytes_) {
            blockPosition_ = 0;
            if (!blockLoop_)
                blockRing_ = nullptr;
        }
    }
}
