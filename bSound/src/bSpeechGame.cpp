/*
 * Prepares queued game sentences for playing and keeps the memory of what was said last.
 * SetPartIndex fills a cPartIndex from a sentence's giver, receiver and rotating parts and
 * resolves it through the base speaker; Play then streams that resolved index, so it must come
 * second. Copies of a sentence share their usage, last-used time and rotation through a static
 * entry, while queue time stays with the copy. Update advances the one clock all speakers share.
 */
#include "bSound/src/bSpeechGame.h"

#include <new>

#include "bSound/src/Psx2/bSound.h"
#include "bWare/inc/bDebug.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bSlotPool.h"

tSpeechTimer cGameSpeaker::Timer;

namespace {

constexpr float CYCLES_PER_MS = 300000.0f;

}  // namespace

void cGameSentence::Play(cPartIndex& index)
{
    ++Static()->m_nUsage;
    cBaseSentence::Play(index, m_fPlayVolume);
}

int cGameSentence::GetUsage() { return Static()->m_nUsage; }

// Only forgets the pointers; the alternates themselves are not freed.
void cGameSentence::ClearAlternate()
{
    for (cGameSentence*& alternate : m_pSentenceAlternate)
        alternate = nullptr;
}

// A stored time of 0 means not used yet and gives 0, not the whole running time.
float cGameSentence::GetTimeSinceLastUsed()
{
    const float last = Static()->m_nLastTimeUsed;
    return last == 0.0f ? 0.0f : cGameSpeaker::Now() - last;
}

void cGameSentence::SetQueuedTime() { m_nQueuedTime = cGameSpeaker::Now(); }

float cGameSentence::GetTimeSinceQueued() { return cGameSpeaker::Now() - m_nQueuedTime; }

// The limit is inclusive: queued at 1000 with an active time of 500, a sentence is still active at
// 1500 but not at 1501.
bool cGameSentence::IsStillActive() { return cGameSpeaker::Now() - m_nQueuedTime <= m_nActiveTime; }

// Giver, receiver and name start at -1, so a first sentence using element 0 is not counted as a
// repeat.
cGameSpeaker::cGameSpeaker()
    : m_nLastActionType(0), m_nLastActionCount(0), m_nLastActionGiver(-1), m_nLastActionGiverCount(0),
      m_nLastActionReceiver(-1), m_nLastActionReceiverCount(0), m_nLastName(-1), m_nWaitingForResultTime(0),
      m_nWaitingForResult(0), m_nWaitingForResultType(0), m_pSentenceSlotPool(nullptr), m_bOn(1)
{
}

cGameSpeaker::~cGameSpeaker() { ClearAllQueued(); }

void cGameSpeaker::Update()
{
    const uint32_t now = bGetTicker();
    // Unsigned subtraction keeps the step right across one wrap of the ticker. A difference of
    // 600000 adds 2 ms.
    Timer.fElapsedMs += static_cast<float>(now - Timer.uLastTicker) / CYCLES_PER_MS;
    Timer.uLastTicker = now;
}

int cGameSpeaker::SetPartIndex(cGameSentence* sentence, cPartIndex& index)
{
    if (!sentence)
        return -1;
    // A sentence without a static entry is its own, so it keeps its own time and rotation.
    cGameSentence* statics = sentence->m_pSentenceStatic ? sentence->m_pSentenceStatic : sentence;
    statics->m_nLastTimeUsed = Now();
    const tSentenceAttr* record = Sentence(sentence->Id);
    if (!record) {
        bSnd->Printf("bSpeech Error: No sentence %d for %s - skipping play!\n", sentence->Id, sentence->m_szName);
        return -1;
    }
    // Never more parts than the index has room for.
    if (record->NumParts > index.MaxNum) {
        bSnd->Printf("bSpeech Error: Sentence %s has too many parts - skipping play!\n", sentence->m_szName);
        return -1;
    }
    index.Num = record->NumParts;
    // A position that is negative or beyond the sentence is ignored, leaving the caller's choice
    // in that slot.
    auto choose = [&index](int32_t position, int32_t element) {
        if (position >= 0 && static_cast<uint32_t>(position) < index.Num) {
            index.Index[position] = static_cast<uint32_t>(element);
            index.Alt[position] = 0;
        }
    };
    choose(sentence->m_nLastActionGiverPartNum, sentence->m_nLastActionGiver);
    choose(sentence->m_nLastActionReceiverPartNum, sentence->m_nLastActionReceiver);

    // The rotation is kept on the catalogue entry, so every copy takes the
    // next reading whichever was queued first.
    auto rotate = [&](int32_t position, int32_t& next) {
        if (position < 0 || static_cast<uint32_t>(position) >= index.Num)
            return;
        choose(position, next);
        const int n = GetNumPartElements(GetPartId(sentence->Id, static_cast<unsigned>(position)));
        if (n <= 0) {
            next = 0;
            return;
        }
        // With 3 elements, next 2 plays element 2 and stores 0. A negative remainder is lifted
        // back into range: next -5 gives -1, stored as 2.
        int v = (next + 1) % n;
        next = v < 0 ? v + n : v;
    };
    rotate(sentence->m_nLastVaryAPartNum, statics->m_nLastVaryA);
    rotate(sentence->m_nLastVaryBPartNum, statics->m_nLastVaryB);

    // Logged before GetParts, which replaces each chosen element with its position in the table.
    bSnd->Printf("bSpeech Info: Playing sentence %s with the following part indexes...\n", sentence->m_szName);
    for (uint32_t p = 0; p < index.Num; ++p)
        bSnd->Printf("bSpeech Info: Part index %d...\n", index.Index[p]);

    if (GetParts(sentence->Id, index) == -1) {
        bSnd->Printf("bSpeech Error: Missing part - skipping play!\n");
        return -1;
    }
    for (uint32_t p = 0; p < index.Num; ++p) {
        if (index.Part[p]->Size == 0) {
            bSnd->Printf("bSpeech Error: Zero size part %d - skipping play!\n", p);
            return -1;
        }
    }

    // Reached only once every part has resolved, so a refused sentence leaves this memory alone.
    // Counts are of repeats: the same type three times running gives 0, 1, 2.
    m_nLastActionCount = sentence->m_nLastActionType == m_nLastActionType ? m_nLastActionCount + 1 : 0;
    m_nLastActionType = sentence->m_nLastActionType;
    m_nLastActionGiverCount = sentence->m_nLastActionGiver == m_nLastActionGiver ? m_nLastActionGiverCount + 1 : 0;
    m_nLastActionGiver = sentence->m_nLastActionGiver;
    m_nLastActionReceiverCount =
        sentence->m_nLastActionReceiver == m_nLastActionReceiver ? m_nLastActionReceiverCount + 1 : 0;
    m_nLastActionReceiver = sentence->m_nLastActionReceiver;

    // The name is remembered only when its part is also the giver's or receiver's; otherwise -1.
    const int32_t namePart = sentence->m_nLastNamePartNum;
    if (namePart < 0)
        m_nLastName = -1;
    else if (namePart == sentence->m_nLastActionGiverPartNum)
        m_nLastName = sentence->m_nLastActionGiver;
    else if (namePart == sentence->m_nLastActionReceiverPartNum)
        m_nLastName = sentence->m_nLastActionReceiver;
    else
        m_nLastName = -1;
    return 0;
}

void cGameSpeaker::Play(cGameSentence* sentence, cPartIndex& index)
{
    if (sentence)
        cBaseSpeaker::Play(index, sentence->m_fPlayVolume);
}

void cGameSpeaker::ClearAllQueued()
{
    if (IsPlaying())
        Stop();
    EmptyList(SentenceInterruptList);
    EmptyList(SentenceAlwaysList);
    EmptyList(SentencePriorityList);
}

// The list owns its sentences, and the pool pointer decides how each is released, so it must not
// change while sentences are queued.
void cGameSpeaker::EmptyList(cSentenceList& list)
{
    while (!list.IsEmpty()) {
        cGameSentence* s = list.RemoveHead();
        if (m_pSentenceSlotPool) {
            bFree(m_pSentenceSlotPool, s);
        } else {
            // bFree stands in for delete here, so the destructor is called by hand first.
            s->~cGameSentence();
            bFree(s);
        }
    }
}
