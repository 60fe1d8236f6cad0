#include "Global/src/sound/BroadcastSpeech.h"

#include "Global/src/fe/FEManager.h"
#include "Global/src/sound/BroadcastSentences.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/sound/Speech/PlayerSpeaker.h"
#include "bSound/src/Psx2/bSound.h"
#include "bSound/src/Psx2/bSpeechSample.h"

int VariedPartElement = 0;

namespace {

// The player voices' speech sample, which holds the goal call; null when
// there are no player voices.
bSpeechSample* GoalCallSample()
{
    return g_pPlayerTalk != nullptr ? g_pPlayerTalk->m_pSpeechSample : nullptr;
}

}  // namespace

void cBroadcastSpeaker::DoUpdate(float frameTime)
{
    if (pSound != nullptr) {
        bSpeechSample* sample = GoalCallSample();
        if (pSound->m_goalSentenceState == SENTENCE_NOT_QUEUED) {
            if (pFEManager != nullptr && (pFEManager->mContext & eFE_IN_GAME) != 0)
                QueueNextGoalX();
        } else if (pSound->m_goalSentenceState == SENTENCE_IS_PLAYING && sample != nullptr && !sample->IsPlaying()) {
            QueueNextGoalX();
            Status = SPEECH_STATUS_STOPPED;
        }
    }
    cBroadcastBase::DoUpdate(frameTime);
}

// The first reading of the goal call is kept out of the rotation: the
// readings walk 1 to n - 1 in turn.
void cBroadcastSpeaker::QueueNextGoalX()
{
    bSpeechSample* sample = GoalCallSample();
    if (sample == nullptr)
        return;

    cPartIndex index(2);
    index.Num = 1;
    index.Alt[0] = 0;
    index.DataOffset[0] = 0;
    const int n = GetNumPartElements(GetPartId(GoalX.Id, 0));
    cGameSentence* statics = GoalX.m_pSentenceStatic != nullptr ? GoalX.m_pSentenceStatic : &GoalX;
    if (n >= 2) {
        VariedPartElement %= n - 1;
        statics->m_nLastVaryA = VariedPartElement;
        ++VariedPartElement;
        index.Index[0] = static_cast<uint32_t>(VariedPartElement);
    } else {
        // One reading is all there is: it is the one used.
        statics->m_nLastVaryA = 0;
        index.Index[0] = 0;
    }

    if (n <= 0 || GetParts(GoalX.Id, index) != 0 || index.Part[0] == nullptr) {
        bSnd->Printf("bSpeech Error: Missing part! Skipping play!\n");
        bSnd->Printf("  (%s)\n", GoalX.m_szName != nullptr ? GoalX.m_szName : "");
        return;
    }
    const tPartElement& element = *index.Part[0];
    if (element.Size < SPEECH_ELEMENT_OVERHEAD)
        return;

    const uint32_t dataHeader =
        pSpeechHeader != nullptr && pSpeechHeader->Use2kDataHeader != 0 ? SPEECH_DATA_HEADER_SIZE : 0;
    m_goalSpeechOffset = dataHeader + element.Offset + index.DataOffset[0] + SPEECH_ELEMENT_HEADER_SIZE;

    // The pack's name is complete: no sound folder in front of it.
    bSnd->SetPath("");
    sample->m_SampleRate = SPEECH_SAMPLE_RATE;
    sample->m_fCurrentVolume = g_fBroadcastAnnouncerVolume;
    sample->SetCategory(CT_BROADCASTANNOUNCER);
    sample->Queue(GOAL_CALL_DATA_PACK, m_goalSpeechOffset, element.Size - SPEECH_ELEMENT_OVERHEAD);
    bSnd->SetPath("sound\\");
    if (pSound != nullptr)
        pSound->m_goalSentenceState = SENTENCE_IS_LOADING;
}

void cBroadcastSpeaker::ResetFrequencyTimers()
{
    g_nSpeechLastNowCommentTime = 9999.0f;
}
