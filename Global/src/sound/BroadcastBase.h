// The broadcast commentary's queue: copies of catalogue sentences waiting to
// be said. Choosing and saying them comes with the speech; what is queued,
// and what is refused, is settled here.
#pragma once

#include "bSound/src/bSpeechGame.h"

// A queued copy of a catalogue sentence.
class cBroadcastSentence : public cGameSentence {
public:
    float m_fDelayPlay = 0.0f;  // seconds to wait before playing; -1 once started
};

class cBroadcastBase {
public:
    // Copies alive at once; the pool refuses the next one.
    static constexpr int MAX_SENTENCES = 64;
    // Team sentences leave the last slots to whatever is more urgent.
    static constexpr int TEAM_SENTENCE_LIMIT = 62;
    static constexpr unsigned char TEAM_SENTENCE_PRIORITY = 13;

    cBroadcastBase() = default;
    // Every copy still alive goes back to the pool.
    ~cBroadcastBase();
    cBroadcastBase(const cBroadcastBase&) = delete;
    cBroadcastBase& operator=(const cBroadcastBase&) = delete;

    // A queued copy of s, or null when MAX_SENTENCES copies are alive.
    cBroadcastSentence* NewSentence(cGameSentence* s, unsigned char priority, float activeTime, float volume);
    // A play-by-play or colour remark naming a side's team, said after the
    // delay in queue order; dropped while the queue is nearly full or the
    // broadcast is switched off. Both kinds queue alike.
    void AddPBPSentenceWithTeamName(cGameSentence& s, int side, float delay);
    void AddCCSentenceWithTeamName(cGameSentence& s, int side, float delay);
    // Drops every queued copy.
    void ClearAllQueued();

    // The team sentences in queue order.
    int NumPathSentences() const { return m_nNumPath; }
    const cBroadcastSentence* PathSentence(int i) const
    {
        return i >= 0 && i < m_nNumPath ? m_apSentencePath[i] : nullptr;
    }

private:
    void DropSentence(cBroadcastSentence* s);

    cBroadcastSentence m_aSentenceSlots[MAX_SENTENCES];
    bool m_aSlotUsed[MAX_SENTENCES] = {};
    cBroadcastSentence* m_apSentencePath[MAX_SENTENCES] = {};
    int m_nNumPath = 0;
};

// Queued copies alive, of every speaker.
extern int NumSentences;

class cBroadcastSpeaker;
// The television commentator. Nothing makes him yet: while he is absent
// every request to him is skipped.
extern cBroadcastSpeaker* g_pBroadcastAnnouncer;
