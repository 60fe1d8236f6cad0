/*
 * Gives the hockey school its voice. On construction the speaker sorts the school's lines into one
 * set per lesson by their names; the Speak_ methods then pick a line from the current lesson's set
 * and hand it to PlaySentence. That plays the line at once or keeps it as the single queued
 * sentence, which Update speaks when the voice falls silent. The free functions at the end forward
 * to the global speaker and do nothing while it is null. The lesson must be set before its lines
 * are asked for.
 */
#include "Global/src/sound/Speech/HockeySchoolSpeaker.h"

#include <cstring>

#include "Global/src/sound/Sound.h"
#include "Global/src/sound/Speech/HockeySchoolSentences.h"

// Owned through this pointer: HockeySchool_CleanupAfterGame deletes the speaker, so it has to come
// from new.
cHockeySchoolSpeaker* g_pHockeySchoolSpeaker = nullptr;

namespace {

// The name prefix of each lesson's lines, by eTutorial. The skating lesson
// has no reset introduction; the three dump lessons take one set each.
const char* const kLessonPrefix[eTUTORIAL_NUM_TUTORIALS] = {
    "SKATINGANDTURBO",  // eTUTORIAL_SKATING
    "PASSING",          // eTUTORIAL_PASSING
    "WRISTSHOT",        // eTUTORIAL_WRISTSHOT
    "SLAPSHOT",         // eTUTORIAL_SLAPSHOT
    "DEKE",             // eTUTORIAL_DEKE
    "GUARDPUCK",        // eTUTORIAL_GUARDPUCK
    "SELECTPLAYER",     // eTUTORIAL_SELECT_PLAYER
    "BODYCHECK",        // eTUTORIAL_BODYCHECK
    "POKECHECK",        // eTUTORIAL_STICKCHECK
    "ONETIMERS",        // eTUTORIAL_ONETIMER
    "FAKESHOT",         // eTUTORIAL_FAKESHOT
    "FAKESHOTPASS",     // eTUTORIAL_FAKESHOTPASS
    "DUMPPUCK1",        // eTUTORIAL_DUMPPUCKALONGBOARDS
    "BLOCKPASS",        // eTUTORIAL_BLOCKPASS
    "BLOCKSHOT",        // eTUTORIAL_BLOCKSHOT
    "DUMPPUCK2",        // eTUTORIAL_SMALLDUMPPUCK
    "DUMPPUCK3",        // eTUTORIAL_BIGDUMPPUCK
};

// Where a line of the given name suffix goes in its lesson's set; any other
// suffix is the lesson's one further line.
cGameSentence** Slot(tTutorialSentenceSet& set, const char* suffix)
{
    struct Kind {
        const char* suffix;
        cGameSentence* tTutorialSentenceSet::*slot;
    };
    // Compared as whole strings, so "Intro" does not catch "ResetIntro" and the order of rows is
    // free.
    static const Kind kinds[] = {
        {"Intro", &tTutorialSentenceSet::introSntc},
        {"ResetIntro", &tTutorialSentenceSet::resetIntroSntc},
        {"Explain", &tTutorialSentenceSet::explainSntc},
        {"Success", &tTutorialSentenceSet::successSntc},
        {"Tutorial_NoAction", &tTutorialSentenceSet::noActionSntc},
        {"Tutorial_WrongButton", &tTutorialSentenceSet::wrongButtonSntc},
        {"Tutorial_WrongButtonOrNotHoldingX", &tTutorialSentenceSet::wrongButtonSntc},
        {"Tip", &tTutorialSentenceSet::tipSntc},
    };
    for (const Kind& k : kinds) {
        if (std::strcmp(suffix, k.suffix) == 0)
            return &(set.*k.slot);
    }
    return &set.altMessage1Sntc;
}

void FillSet(tTutorialSentenceSet& set, const char* prefix)
{
    // For "PASSING_Tip" and the prefix PASSING the length is 7; character 7 is the underscore, and
    // Slot receives the text from character 8 on, "Tip".
    const size_t length = std::strlen(prefix);
    for (unsigned id = 0; id < NUM_HOCKEY_SCHOOL_SENTENCES; ++id) {
        cGameSentence* s = HockeySchoolSentence(id);
        // The prefix must end at the underscore: FAKESHOT is not FAKESHOTPASS.
        if (std::strncmp(s->m_szName, prefix, length) != 0 || s->m_szName[length] != '_')
            continue;
        *Slot(set, s->m_szName + length + 1) = s;
    }
}

}  // namespace

cPartIndex& cHockeySchoolSpeaker::PartIndex()
{
    // Shared by all speakers and overwritten by each SetPartIndex, so its content is good only for
    // a Play that follows directly.
    static cPartIndex index(PART_INDEX_MAX_NUM);
    return index;
}

cHockeySchoolSpeaker::cHockeySchoolSpeaker()
{
    // Called for its side effect: the index is built now and not in the middle of the first line.
    PartIndex();
    for (int lesson = 0; lesson < eTUTORIAL_NUM_TUTORIALS; ++lesson)
        FillSet(m_tSentenceSet[lesson], kLessonPrefix[lesson]);
}

const tTutorialSentenceSet& cHockeySchoolSpeaker::Lesson() const
{
    static const tTutorialSentenceSet kNone = {};
    // A lesson number out of range gives a set of nulls, which PlaySentence ignores, so the result
    // is silence and not a read outside the array.
    if (m_nTutorial < 0 || m_nTutorial >= eTUTORIAL_NUM_TUTORIALS)
        return kNone;
    return m_tSentenceSet[m_nTutorial];
}

void cHockeySchoolSpeaker::PlaySentence(cGameSentence* sentence, uint8_t priority)
{
    if (sentence == nullptr)
        return;
    if (IsPlaying() && sentence == m_pCurrentSentence)
        return;
    cPartIndex& index = PartIndex();
    // Fills the index and moves the line's rotation on, even if the line is only queued below. A
    // non-zero result drops the line and leaves the current and queued ones as they were.
    if (SetPartIndex(sentence, index) != 0)
        return;
    sentence->m_fPlayVolume = 1.0f;
    sentence->m_nPriority = priority;
    // Only a strictly lower priority waits. With a wrong-button line (127) speaking, a tip (100)
    // is queued; with a success line (100) speaking, a tip goes ahead at once. A newly queued line
    // replaces the one already waiting.
    if (IsPlaying() && m_pCurrentSentence != nullptr && priority < m_pCurrentSentence->m_nPriority) {
        m_pQueuedSentence = sentence;
        return;
    }
    m_pCurrentSentence = sentence;
    Play(sentence, index);
}

void cHockeySchoolSpeaker::Speak_Intro() { PlaySentence(Lesson().introSntc, PRIORITY_LINE); }
void cHockeySchoolSpeaker::Speak_ResetIntro() { PlaySentence(Lesson().resetIntroSntc, PRIORITY_LINE); }
void cHockeySchoolSpeaker::Speak_Explain() { PlaySentence(Lesson().explainSntc, PRIORITY_LINE); }
void cHockeySchoolSpeaker::Speak_Success() { PlaySentence(Lesson().successSntc, PRIORITY_LINE); }
// The higher priority lets this line cut in on any other, and makes the others wait until it ends.
void cHockeySchoolSpeaker::Speak_WrongButton() { PlaySentence(Lesson().wrongButtonSntc, PRIORITY_WRONG_BUTTON); }
void cHockeySchoolSpeaker::Speak_HockeySchoolTip() { PlaySentence(Lesson().tipSntc, PRIORITY_LINE); }
void cHockeySchoolSpeaker::Speak_HockeySchoolIntro() { PlaySentence(&HOCKEYSCHOOLINTRO, PRIORITY_LINE); }
void cHockeySchoolSpeaker::Speak_HockeySchoolComplete() { PlaySentence(&HOCKEYSCHOOLCOMPLETED, PRIORITY_LINE); }

void cHockeySchoolSpeaker::StopSpeaking()
{
    cBaseSpeaker::Stop();
    m_pQueuedSentence = nullptr;
}

void cHockeySchoolSpeaker::ButtonThroughIntro()
{
    if (IsPlaying())
        cBaseSpeaker::Stop();
    m_pQueuedSentence = nullptr;
}

void cHockeySchoolSpeaker::Update()
{
    cGameSpeaker::Update();
    if (m_pQueuedSentence == nullptr || IsPlaying())
        return;
    // Cleared before the call, so a line that fails in PlaySentence is dropped and not tried again
    // every frame.
    cGameSentence* next = m_pQueuedSentence;
    m_pQueuedSentence = nullptr;
    // Queueing already took the line's next reading; take the same one now
    // rather than skip it.
    RewindRotation(next, next->m_nLastVaryAPartNum, &cGameSentence::m_nLastVaryA);
    RewindRotation(next, next->m_nLastVaryBPartNum, &cGameSentence::m_nLastVaryB);
    PlaySentence(next, next->m_nPriority);
}

void cHockeySchoolSpeaker::RewindRotation(cGameSentence* sentence, int32_t position, int32_t cGameSentence::*next)
{
    if (position < 0)
        return;
    // Zero or fewer elements would make the modulo below a division by zero.
    const int n = GetNumPartElements(GetPartId(sentence->Id, static_cast<unsigned>(position)));
    if (n <= 0)
        return;
    cGameSentence* entry = sentence->m_pSentenceStatic ? sentence->m_pSentenceStatic : sentence;
    // Steps back one place with wrap-around. With n = 3, a counter of 2 becomes 1, and 0 becomes
    // 2: -1 % 3 is -1 in C++, so n is added before the second modulo.
    entry->*next = ((entry->*next - 1) % n + n) % n;
}

// ---- The lesson code's calls ----

void HockeySchool_SetTutorial(eTutorial lesson)
{
    // Affects later requests only; a line already speaking or queued stays.
    if (g_pHockeySchoolSpeaker != nullptr)
        g_pHockeySchoolSpeaker->m_nTutorial = lesson;
}

void HockeySchool_SpeakIntro()
{
    if (g_pHockeySchoolSpeaker != nullptr)
        g_pHockeySchoolSpeaker->Speak_Intro();
}

void HockeySchool_SpeakResetIntro()
{
    if (g_pHockeySchoolSpeaker != nullptr)
        g_pHockeySchoolSpeaker->Speak_ResetIntro();
}

void HockeySchool_SpeakExplain()
{
    if (g_pHockeySchoolSpeaker != nullptr)
        g_pHockeySchoolSpeaker->Speak_Explain();
}

void HockeySchool_SpeakSuccess()
{
    if (g_pHockeySchoolSpeaker != nullptr)
        g_pHockeySchoolSpeaker->Speak_Success();
}

void HockeySchool_SpeakWrongButton()
{
    if (g_pHockeySchoolSpeaker != nullptr)
        g_pHockeySchoolSpeaker->Speak_WrongButton();
}

void HockeySchool_SpeakTip()
{
    if (g_pHockeySchoolSpeaker != nullptr)
        g_pHockeySchoolSpeaker->Speak_HockeySchoolTip();
}

void HockeySchool_SpeakSchoolIntro()
{
    if (g_pHockeySchoolSpeaker != nullptr)
        g_pHockeySchoolSpeaker->Speak_HockeySchoolIntro();
}

void HockeySchool_SpeakSchoolComplete()
{
    if (g_pHockeySchoolSpeaker != nullptr)
        g_pHockeySchoolSpeaker->Speak_HockeySchoolComplete();
}

void HockeySchool_Stop()
{
    // Since the queued sentence survives, a later Update can still speak it;
    // HockeySchool_StopSpeaking drops it as well.
    if (g_pHockeySchoolSpeaker != nullptr)
        g_pHockeySchoolSpeaker->Stop();
}

void HockeySchool_StopSpeaking()
{
    if (g_pHockeySchoolSpeaker != nullptr)
        g_pHockeySchoolSpeaker->StopSpeaking();
}

void HockeySchool_ButtonThroughIntro()
{
    if (g_pHockeySchoolSpeaker != nullptr)
        g_pHockeySchoolSpeaker->ButtonThroughIntro();
}

bool HockeySchool_IsSpeaking() { return g_pHockeySchoolSpeaker != nullptr && g_pHockeySchoolSpeaker->IsPlaying(); }

// ---- The sound task's steps ----

void HockeySchool_UpdateSound()
{
    if (g_pHockeySchoolSpeaker == nullptr)
        return;
    // The school's voice and the commentary never speak over each other.
    g_bBroadcastVoiceOn = 0;
    g_pHockeySchoolSpeaker->Update();
}

void HockeySchool_CleanupAfterGame()
{
    cHockeySchoolSpeaker* speaker = g_pHockeySchoolSpeaker;
    if (speaker == nullptr)
        return;
    // The voice is silenced and its data closed before the object goes. Nulling the pointer last
    // turns the other calls back into no-ops and makes a second cleanup harmless.
    speaker->Stop();
    speaker->ClearAllQueued();
    speaker->Close();
    delete speaker;
    g_pHockeySchoolSpeaker = nullptr;
}
