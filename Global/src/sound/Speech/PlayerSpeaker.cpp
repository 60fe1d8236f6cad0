#include "Global/src/sound/Speech/PlayerSpeaker.h"

#include "Global/src/human/FacialAnim.h"
#include "bSound/src/Psx2/bSpeechSample.h"
#include "bWare/inc/bFile.h"

cPlayerSpeaker* g_pPlayerTalk = nullptr;

cPlayerSpeaker::cPlayerSpeaker() { m_pSpeechSample = new bSpeechSample; }

cPlayerSpeaker::~cPlayerSpeaker()
{
    delete m_pSpeechSample;
    m_pSpeechSample = nullptr;
}

void cPlayerSpeaker::Stop()
{
    bSpeechSample* sample = m_pSpeechSample;
    if (sample == nullptr)
        return;
    if (sample->m_QueueState == BSPEECH_QUEUE_DATA_HELD) {
        sample->Cleanup();
        sample->m_QueueState = BSPEECH_QUEUE_EMPTY;
    }
    // Whoever waits for the facial animation hears that none is coming.
    if (sample->m_QueueState == BSPEECH_QUEUE_AWAITING_FACIAL)
        StartFacialAnimationCallback(nullptr, 0);
    if (sample->m_QueueState != BSPEECH_QUEUE_EMPTY)
        sample->m_QueueState = BSPEECH_QUEUE_STOPPED;
    // A call held in the driver lets its voice go too.
    sample->Stop();
}

void cPlayerSpeaker::CloseFP()
{
    Stop();
    if (pDatFile != nullptr) {
        bClose(pDatFile);
        pDatFile = nullptr;
    }
}
