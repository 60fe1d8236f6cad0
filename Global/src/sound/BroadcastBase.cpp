/*
 * Chooses what the broadcast speaker says and owns the queued copies he chooses from. NewSentence
 * takes a copy from the slot pool; the copy then waits in the singular list, picked by rules, or
 * in the path list, said in queue order. DoUpdate runs the cycle: count down the chosen sentence's
 * delay, start it, and once the speaker is free let ChooseNext hand a new one to PlaySentence.
 * DropSentence is where a copy is unlinked, uncounted and freed. NumSentences is shared by every
 * speaker, while m_nOwnCopies lets a destructor settle only its own share.
 */
#include "Global/src/sound/BroadcastBase.h"

#include <new>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBTeams.h"
#include "bWare/inc/bDebug.h"
#include "bWare/inc/bSlotPool.h"

int NumSentences = 0;
unsigned g_nSpeechCCSecondPartPriority = 9;
// Copied once at start-up: both begin at 9, but a later change to g_nSpeechCCSecondPartPriority
// does not move this limit.
unsigned ClearBasedOnTimePriority = g_nSpeechCCSecondPartPriority;
float g_nSpeechLastNowCommentTime = 0.0f;
cBroadcastSpeaker* g_pBroadcastAnnouncer = nullptr;
cGameSpeaker* g_pRinkAnnouncer = nullptr;

namespace {

// Whether the broadcast is switched on in the match settings; off without a
// match database.
bool BroadcastOn()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr && db->GetGameSettings() != nullptr && db->GetGameSettings()->broadcastSetting != 0;
}

// The work list of the selection, shared by every speaker; made on first use.
cSentenceList& SelectedSentenceList()
{
    static cSentenceList list;
    return list;
}

// Unsigned, so that the masks can test the topmost bit and compare with TOPICS_ALL without sign
// trouble.
uint32_t Topics(const cGameSentence* s) { return static_cast<uint32_t>(s->m_nLastActionType); }

cBroadcastSentence* First(const cSentenceList& list) { return static_cast<cBroadcastSentence*>(list.GetFirst()); }

cBroadcastSentence* Next(const cSentenceList& list, const cBroadcastSentence* s)
{
    return static_cast<cBroadcastSentence*>(list.GetNextOf(s));
}

// Matches the priority exactly: asking for 14 does not find a sentence of 15.
cBroadcastSentence* FirstOfPriority(const cSentenceList& list, unsigned priority)
{
    for (cBroadcastSentence* s = First(list); s != nullptr; s = Next(list, s))
        if (s->m_nPriority == priority)
            return s;
    return nullptr;
}

}  // namespace

cBroadcastBase::cBroadcastBase()
{
    m_pSentenceSlotPool = bNewSlotPool(static_cast<int>(sizeof(cBroadcastSentence)), MAX_SENTENCES,
                                       "Broadcast Sentences", 0);
}

cBroadcastBase::~cBroadcastBase()
{
    // Has to run while the pool still exists, because DropSentence gives each slot back to it.
    ClearAllQueued();
    // Copies made and never queued die with the speaker too.
    ::NumSentences -= m_nOwnCopies;
    m_nOwnCopies = 0;
    bDeleteSlotPool(m_pSentenceSlotPool);
    m_pSentenceSlotPool = nullptr;
}

cBroadcastSentence* cBroadcastBase::NewSentence(cGameSentence* s, unsigned char priority, float activeTime, float volume)
{
    // The limit of 64 counts the copies of all speakers together, so one speaker can be refused
    // while its own pool still has slots.
    if (s == nullptr || ::NumSentences >= MAX_SENTENCES || m_pSentenceSlotPool == nullptr)
        return nullptr;
    void* slot = bOMalloc(m_pSentenceSlotPool);
    if (slot == nullptr)
        return nullptr;
    // Counted only once a slot is in hand, so the refusals above have nothing to undo.
    ++::NumSentences;
    ++m_nOwnCopies;
    cBroadcastSentence* copy = new (slot) cBroadcastSentence;
    // The node's assignment keeps the copy out of the source's list.
    static_cast<cGameSentence&>(*copy) = *s;
    if (copy->m_pSentenceStatic == nullptr)
        copy->m_pSentenceStatic = s;  // the history stays with the source
    copy->m_nPriority = priority;
    copy->ClearAlternate();
    copy->m_nActiveTime = activeTime;
    copy->m_fPlayVolume = volume;
    copy->SetQueuedTime();
    copy->pSpeaker = this;
    copy->m_fDelayPlay = 0.0f;
    copy->m_pIndex = nullptr;
    return copy;
}

void cBroadcastBase::DropSentence(cBroadcastSentence* s)
{
    if (s == nullptr)
        return;
    // A copy that was never queued, or was already taken off its list, has no links to undo.
    if (s->IsLinked())
        s->Remove();
    --::NumSentences;
    if (s == &m_DummyBroadcastSentence)
        return;
    --m_nOwnCopies;
    s->~cBroadcastSentence();
    bFree(m_pSentenceSlotPool, s);
}

void cBroadcastBase::AddPBPSentenceWithTeamName(cGameSentence& s, int side, float delay)
{
    if (::NumSentences >= TEAM_SENTENCE_LIMIT || !BroadcastOn() || (side != 0 && side != 1))
        return;
    // BroadcastOn has already shown that the database instance is not null.
    const tFETeam* team = cDBGame::mDBGameInstance->GetTeam(side);
    if (team == nullptr)
        return;
    cBroadcastSentence* copy = NewSentence(&s, TEAM_SENTENCE_PRIORITY, 1.0f, 1.0f);
    if (copy == nullptr)
        return;
    copy->m_fDelayPlay = delay;
    SentencePathList.AddTail(copy);
    // The giver part speaks the side's name.
    copy->m_nLastActionGiver = team->nicknameID;
}

void cBroadcastBase::AddCCSentenceWithTeamName(cGameSentence& s, int side, float delay)
{
    AddPBPSentenceWithTeamName(s, side, delay);
}

const cBroadcastSentence* cBroadcastBase::PathSentence(int i) const
{
    if (i < 0)
        return nullptr;
    // Counts down while walking: i = 2 passes two sentences and returns the third; an i past the
    // end gives null.
    for (cBroadcastSentence* s = First(SentencePathList); s != nullptr; s = Next(SentencePathList, s))
        if (i-- == 0)
            return s;
    return nullptr;
}

// With urgentFirst the first sentence of priority 14 wins outright.
// Otherwise the candidates are, for the "anything" masks, the sentences of
// the highest priority among those not kept for asking by topic, and else
// those with every wanted topic and none of the excluded ones. Of them, the
// first never said wins, else the one said longest ago (the earlier on a
// tie). The candidates end up at the back of the list in their order.
cBroadcastSentence* cBroadcastBase::SelectSentence(uint32_t topics, cSentenceList& list, bool urgentFirst,
                                                   uint32_t excluded)
{
    // The urgent sentence is returned whatever its topics, so a caller can get one it did not ask
    // for by topic.
    if (urgentFirst)
        if (cBroadcastSentence* urgent = FirstOfPriority(list, PRIORITY_URGENT))
            return urgent;

    const bool anything = topics == TOPICS_ALL || topics == TOPICS_GENERAL;
    unsigned highest = 0;
    if (anything)
        for (cBroadcastSentence* s = First(list); s != nullptr; s = Next(list, s))
            if ((Topics(s) & TOPICS_ASKED_ONLY) == 0 && s->m_nPriority > highest)
                highest = s->m_nPriority;

    cSentenceList& work = SelectedSentenceList();
    for (cBroadcastSentence* s = First(list); s != nullptr;) {
        // Fetched before Remove, which takes s out of this list's chain.
        cBroadcastSentence* next = Next(list, s);
        const uint32_t t = Topics(s);
        // A topic request needs all its bits: for pronoun and pass, 0x2000008, a sentence with
        // only 0x8 fails because 0x8 is not the whole mask. The excluded mask plays no part in an
        // "anything" request.
        const bool candidate = anything ? (t & TOPICS_ASKED_ONLY) == 0 && s->m_nPriority == highest
                                        : (t & topics) == topics && (t & excluded) == 0;
        if (candidate) {
            s->Remove();
            work.AddTail(s);
        }
        s = next;
    }

    cBroadcastSentence* winner = nullptr;
    float winnerAge = 0.0f;
    for (cBroadcastSentence* s = First(work); s != nullptr; s = Next(work, s)) {
        const float age = s->GetTimeSinceLastUsed();
        if (age == 0.0f) {
            winner = s;
            break;
        }
        // Ages of 12, 40 and 40 seconds choose the second sentence: an equal age does not replace
        // the winner.
        if (winner == nullptr || age > winnerAge) {
            winner = s;
            winnerAge = age;
        }
    }
    // The shared work list is left empty for the next call. The winner goes back too, so the
    // caller still has to drop it.
    while (!work.IsEmpty())
        list.AddTail(work.RemoveHead());
    return winner;
}

void cBroadcastBase::ClearSentenceList(unsigned priorityLimit, uint32_t keptTopics, cSentenceList& list,
                                       cBroadcastSentence* also)
{
    for (cBroadcastSentence* s = First(list); s != nullptr;) {
        cBroadcastSentence* next = Next(list, s);
        // `also` is passed over here and dropped after the loop, so it is not freed twice. With a
        // limit of 14, priority 13 goes and 14 stays.
        if (s != also && s->m_nPriority < priorityLimit && (Topics(s) & keptTopics) == 0)
            DropSentence(s);
        s = next;
    }
    DropSentence(also);
}

void cBroadcastBase::PlaySentence(cBroadcastSentence* s)
{
    if (s == nullptr)
        return;
    // The old choice goes first, which may free the room the limit below asks for. For that reason
    // s must not be the chosen sentence itself: it is read further down.
    DropSentence(m_pChosenSentence);
    m_pChosenSentence = nullptr;
    if (::NumSentences >= TEAM_SENTENCE_LIMIT || !BroadcastOn())
        return;
    cBroadcastSentence* copy = NewSentence(s, s->m_nPriority, s->m_nActiveTime, 1.0f);
    if (copy == nullptr)
        return;
    // NewSentence has set the delay to 0, so the source's delay is carried over by hand.
    copy->m_fDelayPlay = s->m_fDelayPlay;
    m_nChosenSentenceNumParts = GetNumParts(copy->Id);
    if (SetPartIndex(copy, m_PartIndex) != 0) {
        DropSentence(copy);
        return;
    }
    // A part at data position 0 lies on the pack's own start, never on a
    // recording.
    for (uint32_t p = 0; p < m_PartIndex.Num; ++p) {
        const tPartElement* element = m_PartIndex.Part[p];
        if (element == nullptr || element->Offset + m_PartIndex.DataOffset[p] == 0) {
            DropSentence(copy);
            return;
        }
    }
    // There is one part index per speaker, so it describes one chosen sentence at a time.
    copy->m_pIndex = &m_PartIndex;
    m_pChosenSentence = copy;
}

bool cBroadcastBase::IsPlaying()
{
    return (m_pChosenSentence != nullptr && m_pChosenSentence->m_fDelayPlay != -1.0f) || cBaseSpeaker::IsPlaying();
}

void cBroadcastBase::Stop()
{
    cGameSpeaker::Stop();
    DropSentence(m_pChosenSentence);
    m_pChosenSentence = nullptr;
}

void cBroadcastBase::ClearAllQueued()
{
    if (IsPlaying())
        Stop();
    DropSentence(m_pChosenSentence);
    m_pChosenSentence = nullptr;
    while (!SentenceSingularList.IsEmpty())
        DropSentence(static_cast<cBroadcastSentence*>(SentenceSingularList.GetFirst()));
    while (!SentencePathList.IsEmpty())
        DropSentence(static_cast<cBroadcastSentence*>(SentencePathList.GetFirst()));
}

void cBroadcastBase::StartWaiting(uint32_t topics)
{
    m_nWaitResultType = topics;
    m_nWaitResultQueueFrameCount = bGetTicker();
}

void cBroadcastBase::DoUpdate(float frameTime)
{
    HasSomethingToSay = 1;

    // A chosen sentence starts once its delay has run out.
    if (m_pChosenSentence != nullptr && m_pChosenSentence->m_fDelayPlay != -1.0f) {
        // A delay of 0.04 s at 0.0167 s a frame leaves 0.0233, then 0.0066, and the sentence
        // starts on the third update.
        m_pChosenSentence->m_fDelayPlay -= frameTime;
        if (m_pChosenSentence->m_fDelayPlay <= 0.0f) {
            // The exact value -1 marks the sentence as started; from here IsPlaying depends on the
            // speaker alone.
            m_pChosenSentence->m_fDelayPlay = -1.0f;
            m_pChosenSentence->Play(*m_pChosenSentence->m_pIndex);
        }
    }

    if (IsPlaying() && FirstOfPriority(SentenceSingularList, PRIORITY_INTERRUPT) != nullptr)
        Stop();
    // Asked again because the Stop above may just have freed the speaker, in which case a new
    // sentence is chosen in this same update.
    if (IsPlaying())
        return;

    DropSentence(m_pChosenSentence);
    m_pChosenSentence = nullptr;
    if (SentenceSingularList.IsEmpty() && SentencePathList.IsEmpty()) {
        HasSomethingToSay = 0;
        return;
    }

    if (ChooseNext())
        Update();
}

bool cBroadcastBase::ChooseNext()
{
    cSentenceList& singular = SentenceSingularList;

    // Stale remarks go.
    for (cBroadcastSentence* s = First(singular); s != nullptr;) {
        cBroadcastSentence* next = Next(singular, s);
        // Sentences of priority 9 and up outlive their active time; only lower ones go.
        if (!s->IsStillActive() && s->m_nPriority < ClearBasedOnTimePriority)
            DropSentence(s);
        s = next;
    }

    // Goals and the state of the game come before anything else.
    cBroadcastSentence* candidate = SelectSentence(TOPIC_GOAL_AND_GAME, singular, true, TOPICS_ASKED_ONLY);
    // A goal, or any urgent sentence, ends the wait for a result.
    if (candidate != nullptr)
        m_nWaitResultType = 0;

    // The result of what was just said, while it is worth waiting for.
    if (candidate == nullptr && m_nWaitResultType != 0) {
        if (bGetTickerDifference(m_nWaitResultQueueFrameCount, bGetTicker()) > RESULT_WAIT_MS) {
            m_nWaitResultType = 0;
        } else {
            // Urgent sentences may cut in only when the awaited mask holds an asked-only bit, as
            // the pronoun mask set further down does.
            candidate = SelectSentence(m_nWaitResultType, singular, (m_nWaitResultType & TOPICS_ASKED_ONLY) != 0, 0);
            if (candidate == nullptr) {
                // While the result is still awaited, the queue is thinned to sentences that share
                // a topic with it or have priority 14 and up.
                ClearSentenceList(PRIORITY_URGENT, m_nWaitResultType, singular, nullptr);
                return false;
            }
            m_nWaitResultType = 0;
        }
    }

    // Team sentences, in the order they came.
    if (candidate == nullptr && !SentencePathList.IsEmpty()) {
        cBroadcastSentence* taken = static_cast<cBroadcastSentence*>(SentencePathList.RemoveHead());
        PlaySentence(taken);
        // RemoveHead unlinked it and PlaySentence made its own copy, so the original is finished
        // with.
        DropSentence(taken);
        ClearSentenceList(PRIORITY_URGENT, m_nWaitResultType, singular, nullptr);
        return false;
    }

    if (candidate == nullptr) {
        candidate = SelectSentence(TOPICS_GENERAL, singular, true, TOPICS_ASKED_ONLY);
        if (candidate == nullptr) {
            // No topic is kept here, so everything below priority 16 goes.
            ClearSentenceList(PRIORITY_KEPT, 0, singular, nullptr);
            return false;
        }
    }
    if (!candidate->IsStillActive() && candidate->m_nPriority < ClearBasedOnTimePriority) {
        candidate = nullptr;
        m_nWaitResultType = 0;
    }

    // A pronoun only follows a line that named the same player, so it is
    // never used after a line that named nobody.
    const bool lastGiverNamed = m_nLastActionGiver >= 0 && m_nLastActionGiver == m_nLastName;
    const bool lastReceiverNamed = m_nLastActionReceiver >= 0 && m_nLastActionReceiver == m_nLastName;

    if (candidate != nullptr && (Topics(candidate) & TOPIC_PASS) != 0) {
        if (!candidate->IsStillActive()) {
            candidate = nullptr;
        } else if (candidate->GetTimeSinceQueued() > PASS_STALE_SECONDS) {
            // May return null; then nothing is said about the stale pass.
            candidate = SelectSentence(TOPIC_POSSESSION, singular, true, TOPICS_ASKED_ONLY);
        } else if (lastGiverNamed) {
            candidate = SelectSentence(TOPIC_PRONOUN | TOPIC_PASS, singular, true, 0);
            if (candidate == nullptr)
                candidate = SelectSentence(TOPIC_POSSESSION, singular, true, TOPICS_ASKED_ONLY);
        }
    }

    if (candidate != nullptr && (Topics(candidate) & TOPIC_POSSESSION) != 0 && !candidate->IsStillActive())
        candidate = nullptr;

    // True only for a shot without its result: 0x10 passes, 0x40000010 does not.
    if (candidate != nullptr && (Topics(candidate) & (TOPIC_SHOT | TOPIC_SHOT_RESULT)) == TOPIC_SHOT) {
        if (candidate->IsStillActive()) {
            if (lastGiverNamed)
                candidate = SelectSentence(TOPIC_PRONOUN | TOPIC_SHOT, singular, true, 0);
        } else {
            // Too late to call the shot: call it with its result.
            StartWaiting(TOPIC_SHOT_RESULT);
            candidate = SelectSentence(TOPIC_SHOT_RESULT | TOPIC_PRONOUN, singular, true, 0);
            if (candidate == nullptr) {
                // Widens the awaited topics but keeps the start time StartWaiting has just set.
                m_nWaitResultType = TOPIC_SHOT_RESULT | TOPIC_PRONOUN;
                return false;
            }
            m_nWaitResultType = 0;
        }
    }

    if (candidate != nullptr && (Topics(candidate) & TOPIC_HIT) != 0) {
        if (!candidate->IsStillActive())
            candidate = nullptr;
        else if (lastReceiverNamed)
            candidate = SelectSentence(TOPIC_PRONOUN | TOPIC_HIT, singular, true, 0);
    }

    // The wait keeps second halves in the queue through the clearing at the end.
    if (candidate != nullptr && (Topics(candidate) & TOPIC_FIRST_HALF) != 0)
        StartWaiting(TOPIC_SECOND_HALF);

    // The rink announcer is not talked over with more than a word or two.
    if (candidate != nullptr) {
        const bool rinkSpeaking = g_pRinkAnnouncer != nullptr && g_pRinkAnnouncer->IsPlaying();
        // When the rink announcer is speaking, a sentence of two or more parts is skipped, yet it
        // is still dropped below and not tried again.
        if (!rinkSpeaking || GetNumParts(candidate->Id) < 2)
            PlaySentence(candidate);
    }

    ClearSentenceList(PRIORITY_URGENT, m_nWaitResultType, singular, candidate);
    return true;
}
