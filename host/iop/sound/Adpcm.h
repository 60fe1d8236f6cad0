// The console's 4-bit ADPCM, the one format of samples and streams in sound
// memory. One definition serves the sound module (decoding, as the voices
// play) and the test-disc builder (encoding banks and stream files), so that
// what the disc holds is exactly what the module plays.
//
// A frame is 16 bytes and holds 28 samples:
//   byte 0   shift (bits 0-3, 0..12) and filter (bits 4-6, 0..4)
//   byte 1   flags: ADPCM_LOOP_END, ADPCM_LOOP, ADPCM_LOOP_START
//   2..15    28 four-bit signed samples, low nibble first
// A sample is (nibble << 12 >> shift) plus the prediction of the frame's
// filter from the two previous output samples: (s1 * f0 + s2 * f1) / 64 with
// the pairs (0, 0), (60, 0), (115, -52), (98, -55), (122, -60), clamped to
// 16 bits.
//
// Flags: a frame with ADPCM_LOOP_END ends the sample. With ADPCM_LOOP set too
// the voice goes on at the last frame marked ADPCM_LOOP_START; without it the
// voice is released and falls silent. A frame marked ADPCM_LOOP_START is where
// a loop returns to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int ADPCM_FRAME_BYTES = 16;
constexpr int ADPCM_FRAME_SAMPLES = 28;
constexpr int ADPCM_FILTERS = 5;

enum : uint8_t {
    ADPCM_LOOP_END = 0x01,
    ADPCM_LOOP = 0x02,
    ADPCM_LOOP_START = 0x04,
};

// The prediction filters, in 64ths.
extern const int kAdpcmFilters[ADPCM_FILTERS][2];

// The two previous output samples, newest first.
struct AdpcmHistory {
    int s1 = 0;
    int s2 = 0;
};

// Decodes one frame into 28 samples. Damaged data never reads outside the
// tables: a filter number above 4 decodes as filter 0, a shift above 12 as 12.
void adpcmDecodeFrame(const uint8_t* frame, int16_t* out, AdpcmHistory& history);

// A run of frames decoded one after another, each continuing the last's
// history: `frames` holds the byte offsets of its `count` frames in the
// memory given, and `out` takes 28 samples per frame. `history` is the one
// before the first frame, and on return the one after the last.
struct AdpcmRun {
    const uint32_t* frames = nullptr;
    int count = 0;
    int16_t* out = nullptr;
    AdpcmHistory history;
};
// Decodes independent runs, sample for sample as adpcmDecodeFrame does.
// Each run is one long chain (every sample waits on the two before it), so
// several runs are decoded side by side for the processor to overlap.
void adpcmDecodeRuns(const uint8_t* memory, AdpcmRun* runs, int count);

// How a sample loops: `loop` false ends it after its last frame; true loops
// from frame `loopStartFrame` (0 = the whole sample) to the last frame.
struct AdpcmLoop {
    bool loop = false;
    size_t loopStartFrame = 0;
};

// Bytes of the encoding of `samples` samples: whole frames, the last frame
// padded with silence, and at least one frame.
size_t adpcmEncodedBytes(size_t samples);
// Encodes 16-bit samples. For each frame every filter and shift is tried and
// the pair with the smallest error taken, carrying the decoder's own history
// so that errors do not build up; the loop's start frame takes filter 0, as
// it is reached with two histories. The last frame carries ADPCM_LOOP_END (and
// ADPCM_LOOP when looping); the loop's start frame carries ADPCM_LOOP_START.
std::vector<uint8_t> adpcmEncode(const int16_t* samples, size_t count, const AdpcmLoop& loop);
// Decodes a whole encoding (every frame, flags ignored) into 16-bit samples.
std::vector<int16_t> adpcmDecode(const uint8_t* data, size_t bytes);

// Stereo stream files hold the two channels' ADPCM in alternating blocks of
// `trackBytes` bytes (a whole number of frames): left block, right block,
// left block, ... Both channels are padded with silent frames to whole
// blocks of the same count, so both blocks of a pair are always whole.
std::vector<uint8_t> adpcmInterleaveStereo(const std::vector<uint8_t>& left, const std::vector<uint8_t>& right,
                                           size_t trackBytes);
