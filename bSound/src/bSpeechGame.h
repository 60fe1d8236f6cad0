// The sentences and speakers of game commentary: which parts of a recorded
// sentence name the player or team that acted and the one acted upon, which
// parts rotate through alternative deliveries, the lists of queued sentences
// and the bookkeeping that keeps a commentator from repeating himself.
#pragma once

#include <cstdint>

#include "bSound/src/bSpeech.h"
#include "bWare/inc/bList.h"
#include "bWare/inc/bVector.h"

class SlotPool;

// A catalogue entry is the "static" sentence: a queued copy points back to
// it, and the entry keeps when it was last said, how often, and which
// alternative of each rotating part comes next.
class cGameSentence : public cBaseSentence, public bTNode<cGameSentence> {
public:
    static constexpr int MAX_ALTERNATES = 8;

    // Counts a use on the static sentence and speaks at m_fPlayVolume.
    void Play(cPartIndex& index);
    int GetUsage();
    void ClearAlternate();
    // Seconds of the speech clock since the static sentence was last said;
    // 0 when it never was.
    float GetTimeSinceLastUsed();
    void SetQueuedTime();
    float GetTimeSinceQueued();
    bool IsStillActive();

    int32_t m_nLastActionType = 0;  // topic bits
    int32_t m_nLastVaryA = 0;       // next alternative of the first rotating part
    int32_t m_nLastVaryAPartNum = -1;
    int32_t m_nLastVaryB = 0;
    int32_t m_nLastVaryBPartNum = -1;
    int32_t m_nLastActionPartNum = -1;
    int32_t m_nLastActionGiverPartNum = -1;
    int32_t m_nLastActionGiver = -1;  // element the giver part speaks
    int32_t m_nLastActionReceiverPartNum = -1;
    int32_t m_nLastActionReceiver = -1;
    int32_t m_nLastName = -1;
    int32_t m_nLastNamePartNum = -1;
    float m_nLastTimeUsed = 0.0f;  // seconds; 0 = never said
    uint8_t m_nPriority = 0;
    float m_nActiveTime = 0.0f;
    float m_nQueuedTime = 0.0f;
    uint8_t m_nNumAlternate = 0;
    cGameSentence* m_pSentenceAlternate[MAX_ALTERNATES] = {};
    cGameSentence* m_pSentenceStatic = nullptr;
    const char* m_szName = "";
    int32_t m_nUsage = 0;
    int32_t m_nTimesQueued = 0;
    int32_t m_nIntensity = 0;
    float m_fPlayVolume = 1.0f;

private:
    // The catalogue entry, or this sentence when it has none.
    cGameSentence* Static() { return m_pSentenceStatic ? m_pSentenceStatic : this; }
};

// A list of queued sentences; it does not own them.
class cSentenceList : public bList {
public:
    cGameSentence* GetFirst() const
    {
        return IsEmpty() ? nullptr : static_cast<cGameSentence*>(HeadNode.Next);
    }
    cGameSentence* GetNextOf(const cGameSentence* s) const
    {
        bNode* next = static_cast<const bNode*>(s)->Next;
        return next == &HeadNode ? nullptr : static_cast<cGameSentence*>(next);
    }
    void AddTail(cGameSentence* s) { bList::AddTail(s); }
    void AddHead(cGameSentence* s) { bList::AddHead(s); }
    cGameSentence* RemoveHead() { return static_cast<cGameSentence*>(bList::RemoveHead()); }
};

// The speech clock shared by every game speaker.
struct tSpeechTimer {
    float fElapsedMs = 0.0f;
    uint32_t uLastTicker = 0;  // cycle counter at the last advance
};

class cGameSpeaker : public cBaseSpeaker {
public:
    cGameSpeaker();
    // Empties the lists as ClearAllQueued does.
    ~cGameSpeaker() override;

    static tSpeechTimer Timer;
    // "Now" for sentences: seconds of the speech clock.
    static float Now() { return Timer.fElapsedMs / 1000.0f; }

    // Advances the speech clock by the cycle-counter time since the last
    // advance. Once a frame, by each speaker's owner.
    void Update();
    // 0 ready to play, -1 skip. Play only what this made ready.
    int SetPartIndex(cGameSentence* sentence, cPartIndex& index);
    void Play(cGameSentence* sentence, cPartIndex& index);
    using cBaseSpeaker::Play;
    // Stops what plays and empties the interrupt, always and priority lists;
    // each sentence goes back to m_pSentenceSlotPool, or is destroyed and
    // freed (bFree) when there is no pool.
    virtual void ClearAllQueued();

    cSentenceList SentenceInterruptList;
    cSentenceList SentenceAlwaysList;
    cSentenceList SentencePriorityList;
    int32_t m_nLastActionType;
    int32_t m_nLastActionCount;
    int32_t m_nLastActionGiver;
    int32_t m_nLastActionGiverCount;
    int32_t m_nLastActionReceiver;
    int32_t m_nLastActionReceiverCount;
    int32_t m_nLastName;
    uint32_t m_nWaitingForResultTime;
    uint8_t m_nWaitingForResult;
    uint32_t m_nWaitingForResultType;
    SlotPool* m_pSentenceSlotPool;
    uint8_t m_bOn;

private:
    void EmptyList(cSentenceList& list);
};
