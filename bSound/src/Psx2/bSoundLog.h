// A record of what the library was asked to play, for the checks of a
// headless run: the last entries of a fixed ring, each with the library
// update it happened in, the channel it took and the names involved. Writing
// an entry copies a few words; nothing is allocated.
#pragma once

#include <cstdint>

enum bSoundLogKind : uint8_t {
    BSOUNDLOG_SAMPLE_EVENT = 1,  // PlaySampleEvent asked
    BSOUNDLOG_GROUP_EVENT = 2,   // PlayGroupEvent asked
    BSOUNDLOG_SAMPLE_START = 3,  // a sample took a channel and started
};

struct bSoundLogEntry {
    uint32_t update;     // library updates run before it
    uint32_t ticker;     // cycle counter when it happened
    uint32_t event;      // sound event (events), 0 for a start
    int32_t channel;     // first channel of a start, -1 otherwise
    bSoundLogKind kind;
    char name[32];       // sample name of a start
    char region[32];     // its bank
};

class bSoundLog {
public:
    static constexpr int SIZE = 256;

    static void Add(bSoundLogKind kind, uint32_t event, int channel, const char* name, const char* region);
    static void OnUpdate() { ++s_nUpdates; }
    // Entries since the last clear, at most SIZE; 0 the oldest kept.
    static int Count();
    static const bSoundLogEntry& At(int index);
    static uint32_t Updates() { return s_nUpdates; }
    static void Clear();

private:
    static bSoundLogEntry s_aEntries[SIZE];
    static uint32_t s_nWritten;
    static uint32_t s_nUpdates;
};
