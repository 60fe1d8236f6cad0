// The sound processor's 48 voices over sound memory, mixed into 48 kHz
// stereo. Each voice decodes ADPCM frames at its pitch word (4096 = one
// source sample per output sample), follows the frames' loop flags, and is
// shaped by its attack and release and its left and right volumes.
#pragma once

#include <cstdint>
#include <memory>

#include "host/iop/sound/Adpcm.h"

class SndMixer {
public:
    static constexpr int kVoices = 48;
    static constexpr uint32_t kMemoryBytes = 2u * 1024u * 1024u;
    static constexpr int kEnvelopeMax = 0x7FFF;
    static constexpr int kVolumeMax = 0x3FFF;

    enum Phase : uint8_t { Off, Attack, Sustain, Release };

    struct Voice {
        Phase phase = Off;
        bool effect = false;
        uint16_t pitch = 0;
        uint32_t address = 0;       // frame playing
        uint32_t loopAddress = 0;   // where LOOP_END | LOOP goes back to
        uint32_t position = 0;      // within the frame, 12-bit fraction of samples
        int16_t samples[ADPCM_FRAME_SAMPLES + 1] = {};  // [0] last of the previous frame
        AdpcmHistory history;
        int32_t envelope = 0;       // 16.16 of 0..0x7FFF
        int32_t attackStep = 0, releaseStep = 0;
        int32_t volume[2] = {0, 0}; // 16.16 of 0..0x3FFF
        int32_t volumeTarget[2] = {0, 0};
        int32_t volumeStep[2] = {0, 0};
        int32_t glideLeft = 0;      // samples of the volume glide still to go
    };

    // `memory` is the 2 MB of sound memory the voices read.
    explicit SndMixer(const uint8_t* memory);
    ~SndMixer();

    // Starts a voice at `start` (rounded down to a frame). Attack rate 0..127:
    // every 4 steps double the time, from one sample (0) upwards; release
    // rate 0..31 in steps of four of those. The driver's default attack (26)
    // takes 96 samples (2 ms), its release (10) 1024 (21 ms).
    void keyOn(int voice, uint32_t start, uint16_t pitch, int left, int right, int attackRate, int releaseRate);
    // Lets the voice fade out at its release rate.
    void keyOff(int voice);
    // Silences the voice at once.
    void stop(int voice);
    void setPitch(int voice, uint16_t pitch);
    void setVolume(int voice, int left, int right);
    // Moves the volumes to the new values over `samples` output samples.
    void glideVolume(int voice, int left, int right, int samples);
    void setEffect(int voice, bool on) { voices_[voice].effect = on; }
    void reset();

    // The block-transfer input: 16-bit 48 kHz stereo from a ring of 1024-byte
    // blocks, each 512 bytes of left then 512 bytes of right samples, added to
    // the voices at the input volume. `position` is the byte the transfer
    // starts at; in loop mode it goes round the ring, otherwise it stops at
    // its end. A null ring stops it.
    void setBlockInput(const uint8_t* ring, uint32_t bytes, uint32_t position, bool loop);
    // The byte of the ring the transfer plays next.
    uint32_t blockPosition() const { return blockPosition_; }
    bool blockInputActive() const { return blockRing_ != nullptr; }
    void setInputVolume(int left, int right);

    // Adds nothing to, but writes, `frames` interleaved stereo frames.
    void mix(int16_t* out, int frames);

    const Voice& voice(int v) const { return voices_[v]; }
    // 2 while keyed on, 1 while its release still sounds, 0 when silent.
    int keyStatus(int v) const;

    // Attack and release lengths in output samples for a rate.
    static int32_t attackSamples(int rate);
    static int32_t releaseSamples(int rate);

    // The longest piece mixed at once; longer mixes go in pieces.
    static constexpr int kChunk = 1024;

private:
    struct Ahead;
    void loadFrame(Voice& v);
    int planFrames(const Voice& v, int frames, uint32_t* addresses, uint32_t* loops, int& endCrossing) const;
    void mixVoice(Voice& v, const int16_t* decoded, const uint32_t* addresses, const uint32_t* loops,
                  int endCrossing, int frames);
    void mixChunk(int16_t* out, int frames);

    void mixBlockInput(int16_t* out, int frames);

    const uint8_t* memory_;
    const uint8_t* blockRing_ = nullptr;
    uint32_t blockBytes_ = 0;
    uint32_t blockPosition_ = 0;
    bool blockLoop_ = false;
    int inputVolume_[2] = {0, 0};
    Voice voices_[kVoices];
    std::unique_ptr<Ahead> ahead_;  // the frames decoded ahead of a piece, and its sums
};
