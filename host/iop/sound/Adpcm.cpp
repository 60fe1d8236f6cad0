// The console's 4-bit ADPCM: decoding for the voices, encoding for the test
// disc. See Adpcm.h for the frame layout.
#include "host/iop/sound/Adpcm.h"

#include <algorithm>
#include <cstring>

const int kAdpcmFilters[ADPCM_FILTERS][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};

namespace {

inline int clamp16(int v) { return std::min(std::max(v, -32768), 32767); }

// The same clamp for the decoder's chain, where a sample out of range is
// rare: a test and a branch the processor predicts cost the chain less
// than two conditional moves.
inline int clamp16Rarely(int v)
{
    if (__builtin_expect(static_cast<unsigned>(v + 32768) > 0xFFFFu, 0))
        v = v < 0 ? -32768 : 32767;
    return v;
}

// One sample from its nibble (already sign-extended), the shift and the
// prediction: the decoder's arithmetic, shared by the encoder's search.
inline int decodeSample(int nibble, int shift, int f0, int f1, int s1, int s2)
{
    int v = (nibble * 4096) >> shift;
    return clamp16(v + ((s1 * f0 + s2 * f1) >> 6));
}

// A frame's header read the damaged-safe way, and its 28 nibbles already
// scaled by the shift: what the filter adds to.
struct FrameSteps {
    int f0, f1;
    int steps[ADPCM_FRAME_SAMPLES];
};

inline void readFrame(const uint8_t* frame, FrameSteps& f)
{
    int shift = frame[0] & 0x0F;
    int filter = (frame[0] >> 4) & 0x07;
    if (filter >= ADPCM_FILTERS)
        filter = 0;
    if (shift > 12)
        shift = 12;
    f.f0 = kAdpcmFilters[filter][0];
    f.f1 = kAdpcmFilters[filter][1];
    // Two samples per byte, low nibble first; the nibble is sign-extended by
    // placing it in the top of a 16-bit word.
    for (int i = 0; i < ADPCM_FRAME_SAMPLES; i += 2) {
        int byte = frame[2 + i / 2];
        f.steps[i] = static_cast<int16_t>(byte << 12) >> shift;
        f.steps[i + 1] = static_cast<int16_t>((byte & 0xF0) << 8) >> shift;
    }
}

} // namespace

void adpcmDecodeFrame(const uint8_t* frame, int16_t* out, AdpcmHistory& history)
{
    FrameSteps f;
    readFrame(frame, f);
    int s1 = history.s1;
    int s2 = history.s2;
    for (int i = 0; i < ADPCM_FRAME_SAMPLES; ++i) {
        int a = clamp16(f.steps[i] + ((s1 * f.f0 + s2 * f.f1) >> 6));
        out[i] = static_cast<int16_t>(a);
        s2 = s1;
        s1 = a;
    }
    history.s1 = s1;
    history.s2 = s2;
}

void adpcmDecodeRuns(const uint8_t* memory, AdpcmRun* runs, int count)
{
    // Four chains side by side; a lane whose run is done takes the next run
    // waiting, and a lane with none left decodes silence, kept nowhere,
    // until the others are done.
    constexpr int kLanes = 4;
    static const uint8_t kSilence[ADPCM_FRAME_BYTES] = {};
    int run[kLanes], frame[kLanes];
    int nextRun = 0;
    auto take = [&](int lane) {
        while (nextRun < count && runs[nextRun].count <= 0)
            ++nextRun;
        run[lane] = nextRun < count ? nextRun++ : -1;
        frame[lane] = 0;
    };
    for (int lane = 0; lane < kLanes; ++lane)
        take(lane);
    // The lanes' steps in, their samples out, side by side in one block each
    // so that the chain's loads and stores share one index.
    FrameSteps f[kLanes];
    int16_t decoded[kLanes][ADPCM_FRAME_SAMPLES];
    int s1[kLanes], s2[kLanes];
    for (;;) {
        bool any = false;
        for (int lane = 0; lane < kLanes; ++lane) {
            if (run[lane] < 0) {
                readFrame(kSilence, f[lane]);
                s1[lane] = s2[lane] = 0;
                continue;
            }
            const AdpcmRun& r = runs[run[lane]];
            readFrame(memory + r.frames[frame[lane]], f[lane]);
            s1[lane] = r.history.s1;
            s2[lane] = r.history.s2;
            any = true;
        }
        if (!any)
            return;
        // Two samples a turn, so that the history needs no shuffling.
        for (int i = 0; i < ADPCM_FRAME_SAMPLES; i += 2) {
            for (int lane = 0; lane < kLanes; ++lane) {
                const int f0 = f[lane].f0, f1 = f[lane].f1;
                int a = clamp16Rarely(f[lane].steps[i] + ((s1[lane] * f0 + s2[lane] * f1) >> 6));
                int b = clamp16Rarely(f[lane].steps[i + 1] + ((a * f0 + s1[lane] * f1) >> 6));
                decoded[lane][i] = static_cast<int16_t>(a);
                decoded[lane][i + 1] = static_cast<int16_t>(b);
                s2[lane] = a;
                s1[lane] = b;
            }
        }
        for (int lane = 0; lane < kLanes; ++lane) {
            if (run[lane] < 0)
                continue;
            AdpcmRun& r = runs[run[lane]];
            std::memcpy(r.out + frame[lane] * ADPCM_FRAME_SAMPLES, decoded[lane], sizeof decoded[lane]);
            r.history.s1 = s1[lane];
            r.history.s2 = s2[lane];
            if (++frame[lane] == r.count)
                take(lane);
        }
    }
}

size_t adpcmEncodedBytes(size_t samples)
{
    size_t frames = (samples + ADPCM_FRAME_SAMPLES - 1) / ADPCM_FRAME_SAMPLES;
    return std::max<size_t>(frames, 1) * ADPCM_FRAME_BYTES;
}

namespace {

// Encodes 28 samples with one filter and shift, starting from `history`;
// returns the squared error and fills the nibbles and the history after.
// A trial whose error reaches `bound` (when not negative) cannot be the best
// and stops there: it returns an error of at least `bound`, its nibbles and
// history unfinished.
int64_t encodeTrial(const int* target, int filter, int shift, const AdpcmHistory& history, uint8_t* nibbles,
                    AdpcmHistory& after, int64_t bound)
{
    const int f0 = kAdpcmFilters[filter][0];
    const int f1 = kAdpcmFilters[filter][1];
    int s1 = history.s1, s2 = history.s2;
    int64_t error = 0;
    for (int i = 0; i < ADPCM_FRAME_SAMPLES; ++i) {
        int predicted = (s1 * f0 + s2 * f1) >> 6;
        int residual = target[i] - predicted;
        // The nibble whose decoded step lands nearest the residual; checked
        // against its neighbours because the decoder's shift truncates.
        int guess = static_cast<int>((static_cast<int64_t>(residual) << shift) / 4096);
        int best = 0, bestSample = 0;
        int64_t bestError = -1;
        for (int n = guess - 1; n <= guess + 1; ++n) {
            int nibble = std::clamp(n, -8, 7);
            int s = decodeSample(nibble, shift, f0, f1, s1, s2);
            int64_t e = static_cast<int64_t>(s - target[i]) * (s - target[i]);
            if (bestError < 0 || e < bestError) {
                bestError = e;
                best = nibble;
                bestSample = s;
            }
        }
        nibbles[i] = static_cast<uint8_t>(best & 0x0F);
        error += bestError;
        if (bound >= 0 && error >= bound)
            return error;
        s2 = s1;
        s1 = bestSample;
    }
    after.s1 = s1;
    after.s2 = s2;
    return error;
}

} // namespace

std::vector<uint8_t> adpcmEncode(const int16_t* samples, size_t count, const AdpcmLoop& loop)
{
    std::vector<uint8_t> out(adpcmEncodedBytes(count), 0);
    const size_t frames = out.size() / ADPCM_FRAME_BYTES;
    AdpcmHistory history;
    for (size_t f = 0; f < frames; ++f) {
        int target[ADPCM_FRAME_SAMPLES];
        for (int i = 0; i < ADPCM_FRAME_SAMPLES; ++i) {
            size_t index = f * ADPCM_FRAME_SAMPLES + i;
            target[i] = (samples && index < count) ? samples[index] : 0;
        }
        int64_t bestError = -1;
        int bestFilter = 0, bestShift = 12;
        uint8_t bestNibbles[ADPCM_FRAME_SAMPLES] = {};
        AdpcmHistory bestAfter;
        // A loop comes back to its start frame with the history of the loop's
        // end: the start frame predicts nothing, so it decodes the same
        // either way and the loop does not click.
        const bool loopStart = loop.loop && f == std::min(loop.loopStartFrame, frames - 1);
        const int filters = loopStart ? 1 : ADPCM_FILTERS;
        for (int filter = 0; filter < filters; ++filter) {
            for (int shift = 0; shift <= 12; ++shift) {
                uint8_t nibbles[ADPCM_FRAME_SAMPLES];
                AdpcmHistory after;
                int64_t error = encodeTrial(target, filter, shift, history, nibbles, after, bestError);
                if (bestError < 0 || error < bestError) {
                    bestError = error;
                    bestFilter = filter;
                    bestShift = shift;
                    std::memcpy(bestNibbles, nibbles, sizeof nibbles);
                    bestAfter = after;
                }
            }
        }
        uint8_t* frame = &out[f * ADPCM_FRAME_BYTES];
        frame[0] = static_cast<uint8_t>(bestFilter << 4 | bestShift);
        uint8_t flags = 0;
        if (loopStart)
            flags |= ADPCM_LOOP_START;
        if (f + 1 == frames)
            flags |= ADPCM_LOOP_END | (loop.loop ? ADPCM_LOOP : 0);
        frame[1] = flags;
        for (int i = 0; i < ADPCM_FRAME_SAMPLES; i += 2)
            frame[2 + i / 2] = static_cast<uint8_t>(bestNibbles[i] | bestNibbles[i + 1] << 4);
        history = bestAfter;
    }
    return out;
}

std::vector<int16_t> adpcmDecode(const uint8_t* data, size_t bytes)
{
    size_t frames = data ? bytes / ADPCM_FRAME_BYTES : 0;
    std::vector<int16_t> out(frames * ADPCM_FRAME_SAMPLES);
    AdpcmHistory history;
    for (size_t f = 0; f < frames; ++f)
        adpcmDecodeFrame(data + f * ADPCM_FRAME_BYTES, &out[f * ADPCM_FRAME_SAMPLES], history);
    return out;
}

std::vector<uint8_t> adpcmInterleaveStereo(const std::vector<uint8_t>& left, const std::vector<uint8_t>& right,
                                           size_t trackBytes)
{
    trackBytes = std::max<size_t>(ADPCM_FRAME_BYTES, trackBytes / ADPCM_FRAME_BYTES * ADPCM_FRAME_BYTES);
    size_t longest = std::max(left.size(), right.size());
    size_t blocks = std::max<size_t>(1, (longest + trackBytes - 1) / trackBytes);
    std::vector<uint8_t> out(blocks * 2 * trackBytes, 0);
    for (size_t b = 0; b < blocks; ++b) {
        for (int side = 0; side < 2; ++side) {
            const std::vector<uint8_t>& channel = side ? right : left;
            size_t from = b * trackBytes;
            if (from >= channel.size())
                continue;
            size_t n = std::min(trackBytes, channel.size() - from);
            std::memcpy(&out[(2 * b + side) * trackBytes], &channel[from], n);
        }
    }
    return out;
}
