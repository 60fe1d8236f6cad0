/*
 * Hands voice entries to samples and, once a frame, updates the holders and stops those gone
 * silent. An entry is free exactly when its m_pSample is null, so releasing one only clears that
 * pointer.
 */
#include "bSound/src/Psx2/bVoiceMgr.h"

#include "bSound/src/Psx2/bDriverPS2.h"
#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSource.h"

bVoice bVoiceMgr::Voices[bVoiceMgr::NUM_VOICES];
bVoiceMgr VoiceManager;

bVoice* bVoiceMgr::GetVoice(uint16_t channel, bSample* sample)
{
    bVoice* chosen = nullptr;
    for (bVoice& v : Voices) {
        // A released entry keeps its old channel number, so the number counts only while a sample
        // is set.
        if (v.m_pSample && v.m_VoiceId == channel) {
            // The channel changed hands: its old sample must not stop it.
            if (v.m_pSample != sample)
                v.m_pSample->m_pVoice = nullptr;
            chosen = &v;
            break;
        }
    }
    if (!chosen) {
        for (bVoice& v : Voices) {
            if (!v.m_pSample) {
                chosen = &v;
                break;
            }
        }
    }
    if (!chosen)
        return nullptr;
    chosen->m_VoiceId = channel;
    chosen->m_pSample = sample;
    chosen->uDelayUntilCheck = 0;
    return chosen;
}

void bVoiceMgr::ReleaseVoice(bVoice* voice)
{
    if (voice)
        voice->m_pSample = nullptr;
}

void bVoiceMgr::Initialize()
{
    for (bVoice& v : Voices)
        v.m_pSample = nullptr;
}

void bVoiceMgr::Update()
{
    for (bVoice& v : Voices) {
        bSample* sample = v.m_pSample;
        if (!sample)
            continue;
        if ((sample->m_nFlags & BSOUND_FLAG_POSITIONED) && sample->m_pSource)
            sample->m_pSource->Update();
        // Silence alone does not stop a sample: one that holds its voice lock without playing, or
        // has m_bQueue set, keeps its entry.
        const bool keepsIdleLock = sample->m_VoiceLock && !sample->m_VoiceLockPlaying;
        if (!bSnd_GetIsChannelBusy(v.m_VoiceId) && !keepsIdleLock && !sample->m_bQueue)
            sample->Stop();
        // Uses the local pointer, since stopping may have cleared the entry's own.
        sample->Update();
    }
}
