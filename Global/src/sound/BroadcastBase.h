// The broadcast commentary: a queue of candidate sentences, copies of the
// catalogue's entries, from which the commentator picks at most one to say
// at a time, by priority, topic, freshness and repetition. He waits for a
// shot's result before talking about the shot, lets stale remarks go, and
// speaks the chosen one through the speech engine.
#pragma once

#include <cstdint>

#include "bSound/src/bSpeechGame.h"

// A queued copy of a catalogue sentence.
class cBroadcastSentence : public cGameSentence {
public:
    float m_fDelayPlay = 0.0f;     // seconds to wait before playing; -1 once started
    cPartIndex* m_pIndex = nullptr;  // the resolved parts, once chosen
};

class cBroadcastBase : public cGameSpeaker {
public:
    // Copies alive at once; the next one is refused.
    static constexpr int MAX_SENTENCES = 64;
    // Team sentences and the choice leave the last slots to whatever is
    // more urgent.
    static constexpr int TEAM_SENTENCE_LIMIT = 62;

    // Priorities with a fixed meaning.
    static constexpr unsigned char TEAM_SENTENCE_PRIORITY = 13;
    static constexpr unsigned char PRIORITY_URGENT = 14;     // said next; what is below it goes
    static constexpr unsigned char PRIORITY_INTERRUPT = 15;  // stops what is being said
    static constexpr unsigned char PRIORITY_KEPT = 16;       // below it, cleared when nothing fits

    // Topic bits the choice tests.
    static constexpr uint32_t TOPIC_HIT = 0x4;
    static constexpr uint32_t TOPIC_PASS = 0x8;
    static constexpr uint32_t TOPIC_SHOT = 0x10;
    static constexpr uint32_t TOPIC_POSSESSION = 0x400;
    static constexpr uint32_t TOPIC_GOAL_AND_GAME = 0x800;  // looked for before anything else
    static constexpr uint32_t TOPIC_SECOND_HALF = 0x10000;
    static constexpr uint32_t TOPIC_FIRST_HALF = 0x100000;
    static constexpr uint32_t TOPIC_PRONOUN = 0x2000000;    // starts with "he" instead of a name
    static constexpr uint32_t TOPIC_SHOT_RESULT = 0x40000000;
    // Sentences with any of these are only chosen when asked for by topic.
    static constexpr uint32_t TOPICS_ASKED_ONLY = 0x1E000000;
    // Either of these asks for anything but the asked-only sentences.
    static constexpr uint32_t TOPICS_ALL = 0xFFFFFFFF;
    static constexpr uint32_t TOPICS_GENERAL = 0xE1FFFFFF;

    // How long a shot's result is waited for, in milliseconds.
    static constexpr float RESULT_WAIT_MS = 2500.0f;
    // A pass older than this makes way for a remark on who has the puck.
    static constexpr float PASS_STALE_SECONDS = 3.0f;

    cBroadcastBase();
    // Every copy still alive goes back, and the pool with them.
    ~cBroadcastBase() override;

    // A queued copy of s (not yet in any list), or null when MAX_SENTENCES
    // copies are alive.
    cBroadcastSentence* NewSentence(cGameSentence* s, unsigned char priority, float activeTime, float volume);
    // A play-by-play or colour remark naming a side's team, said after the
    // delay in queue order; dropped while the queue is nearly full or the
    // broadcast is switched off. Both kinds queue alike.
    void AddPBPSentenceWithTeamName(cGameSentence& s, int side, float delay);
    void AddCCSentenceWithTeamName(cGameSentence& s, int side, float delay);

    // A sentence of the list with the topics (see the .cpp for the rules),
    // or null. The list keeps it; its candidates move to its end.
    cBroadcastSentence* SelectSentence(uint32_t topics, cSentenceList& list, bool urgentFirst, uint32_t excluded);
    // Drops every sentence of the list below the priority whose topics share
    // nothing with keptTopics, and `also` wherever it is.
    void ClearSentenceList(unsigned priorityLimit, uint32_t keptTopics, cSentenceList& list, cBroadcastSentence* also);
    // Makes the sentence to say from s: a copy of its own, its parts
    // resolved. It starts playing at a later update.
    void PlaySentence(cBroadcastSentence* s);

    // Once a frame.
    virtual void DoUpdate(float frameTime);
    // A chosen sentence waits to start, or the speaker plays.
    bool IsPlaying() override;
    // Stops the speaker and drops the chosen sentence.
    void Stop() override;
    // Stops, drops the chosen sentence and empties both lists.
    void ClearAllQueued() override;

    // The team sentences in queue order.
    int NumPathSentences() const { return SentencePathList.CountElements(); }
    const cBroadcastSentence* PathSentence(int i) const;

    uint8_t HasSomethingToSay = 0;
    cSentenceList SentenceList;
    cBroadcastSentence* m_pChosenSentence = nullptr;  // owned
    int32_t m_nChosenSentenceNumParts = 0;
    uint32_t m_nSelectionIntensity = 0;
    uint32_t m_nWaitResultType = 0;             // topics awaited; 0 when not waiting
    uint32_t m_nWaitResultQueueFrameCount = 0;  // cycle counter when the wait began
    cBroadcastSentence m_DummyBroadcastSentence;  // never freed
    cSentenceList SentenceSingularList;  // chosen by the rules of DoUpdate
    cSentenceList SentencePathList;      // said in queue order
    cPartIndex m_PartIndex;              // the chosen sentence's parts

protected:
    void DropSentence(cBroadcastSentence* s);

private:
    void StartWaiting(uint32_t topics);
    // The part of DoUpdate after the speaker has become free; false when the
    // update ends there without advancing the speech clock.
    bool ChooseNext();

    int m_nOwnCopies = 0;  // this speaker's copies alive
};

// Queued copies alive, of every speaker.
extern int NumSentences;
// Below this priority a sentence is let go once it has outlived its active
// time.
extern unsigned g_nSpeechCCSecondPartPriority;
extern unsigned ClearBasedOnTimePriority;
extern float g_nSpeechLastNowCommentTime;

class cBroadcastSpeaker;
// The television commentator; the game makes none, and every request is
// skipped while he is absent.
extern cBroadcastSpeaker* g_pBroadcastAnnouncer;
// The rink's public-address announcer; absent like the commentator.
extern cGameSpeaker* g_pRinkAnnouncer;
