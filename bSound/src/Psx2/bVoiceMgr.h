// The table of the sound processor's 48 voice channels and the sample that
// holds each. Samples take an entry for their first channel when they start
// and give it back when they stop; once a frame the table stops the samples
// whose channels have fallen silent.
#pragma once

#include <cstdint>

class bSample;

struct bVoice {
    uint32_t uDelayUntilCheck;  // 0 when taken
    uint16_t m_VoiceId;         // the first channel; a two-channel sample also has the next
    bSample* m_pSample;         // null when the entry is free
};

class bVoiceMgr {
public:
    static constexpr int NUM_VOICES = 48;
    static bVoice Voices[NUM_VOICES];

    // The entry for the channel: one that already carries it is taken over
    // (its previous sample loses its voice), else the first free one; null
    // when every entry is in use.
    static bVoice* GetVoice(uint16_t channel, bSample* sample);
    static void ReleaseVoice(bVoice* voice);
    static void Initialize();
    // Once a frame, from the library's update.
    static void Update();
};

extern bVoiceMgr VoiceManager;
