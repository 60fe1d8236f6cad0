// The sentences of game commentary: which parts of a recorded sentence name
// the player or team that acted and the one acted upon, which parts rotate
// through alternative deliveries, and the bookkeeping that keeps a
// commentator from repeating himself. Playing them comes with the speech
// engine; the sentences themselves are plain records until then.
#pragma once

#include <cstdint>

#include "bWare/inc/bList.h"
#include "bWare/inc/bVector.h"

class cBaseSpeaker;

class cBaseSentence {
public:
    void SetId(unsigned id) { Id = id; }

    cBaseSpeaker* pSpeaker = nullptr;  // null in catalogue entries
    uint32_t Id = 0;                   // index into the speech header's sentence table
    bVector3 m_Position{0.0f, 0.0f, 0.0f};
};

// A catalogue entry is the "static" sentence: a queued copy points back to
// it, and the entry keeps when it was last said and which alternative of
// each rotating part comes next.
class cGameSentence : public cBaseSentence, public bTNode<cGameSentence> {
public:
    static constexpr int MAX_ALTERNATES = 8;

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
    cGameSentence* m_pSentenceStatic = nullptr;
    cGameSentence* m_pSentenceAlternate[MAX_ALTERNATES] = {};
    const char* m_szName = "";
    int32_t m_nUsage = 0;
    int32_t m_nTimesQueued = 0;
    int32_t m_nIntensity = 0;
    float m_fPlayVolume = 1.0f;
};
