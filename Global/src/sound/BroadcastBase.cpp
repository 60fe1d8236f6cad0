#include "Global/src/sound/BroadcastBase.h"

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBTeams.h"

int NumSentences = 0;
cBroadcastSpeaker* g_pBroadcastAnnouncer = nullptr;

namespace {

// Whether team sentences may be queued: the match's broadcast setting,
// taken as off without a match database.
bool BroadcastOn()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr && db->GetGameSettings() != nullptr && db->GetGameSettings()->broadcastSetting != 0;
}

}  // namespace

cBroadcastBase::~cBroadcastBase()
{
    ClearAllQueued();
    // Copies made and never queued die with the speaker too.
    for (cBroadcastSentence& s : m_aSentenceSlots)
        DropSentence(&s);
}

cBroadcastSentence* cBroadcastBase::NewSentence(cGameSentence* s, unsigned char priority, float activeTime, float volume)
{
    if (s == nullptr || NumSentences >= MAX_SENTENCES)
        return nullptr;
    int slot = 0;
    while (slot < MAX_SENTENCES && m_aSlotUsed[slot])
        ++slot;
    if (slot == MAX_SENTENCES)
        return nullptr;
    m_aSlotUsed[slot] = true;
    ++NumSentences;
    cBroadcastSentence& copy = m_aSentenceSlots[slot];
    static_cast<cGameSentence&>(copy) = *s;
    copy.m_nPriority = priority;
    for (cGameSentence*& alternate : copy.m_pSentenceAlternate)
        alternate = nullptr;
    copy.m_nNumAlternate = 0;
    copy.m_nActiveTime = activeTime;
    copy.m_fPlayVolume = volume;
    copy.m_fDelayPlay = 0.0f;
    return &copy;
}

void cBroadcastBase::AddPBPSentenceWithTeamName(cGameSentence& s, int side, float delay)
{
    if (NumSentences >= TEAM_SENTENCE_LIMIT || !BroadcastOn() || (side != 0 && side != 1))
        return;
    cBroadcastSentence* copy = NewSentence(&s, TEAM_SENTENCE_PRIORITY, 1.0f, 1.0f);
    if (copy == nullptr)
        return;
    copy->m_fDelayPlay = delay;
    copy->m_nLastActionGiver = cDBGame::mDBGameInstance->GetTeam(side)->nicknameID;
    m_apSentencePath[m_nNumPath++] = copy;
}

void cBroadcastBase::AddCCSentenceWithTeamName(cGameSentence& s, int side, float delay)
{
    AddPBPSentenceWithTeamName(s, side, delay);
}

void cBroadcastBase::ClearAllQueued()
{
    for (int i = 0; i < m_nNumPath; ++i)
        DropSentence(m_apSentencePath[i]);
    m_nNumPath = 0;
}

void cBroadcastBase::DropSentence(cBroadcastSentence* s)
{
    const int slot = static_cast<int>(s - m_aSentenceSlots);
    if (slot < 0 || slot >= MAX_SENTENCES || !m_aSlotUsed[slot])
        return;
    m_aSlotUsed[slot] = false;
    --NumSentences;
}
