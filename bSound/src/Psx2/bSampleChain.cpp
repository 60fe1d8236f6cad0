/*
 * Passes stream elements to the driver's "_CHAIN" bank and drops them by zeroing the driver's
 * count of chained patches.
 */
#include "bSound/src/Psx2/bSampleChain.h"

#include "bSound/src/Psx2/bDriverPS2.h"
#include "bSound/src/Psx2/bVoiceMgr.h"

void bSampleChain::Chain(const char* fileName, uint32_t offset, uint32_t size)
{
    // Before the sample has a voice, the choice of channel is left to the driver.
    const uint16_t channel = m_pVoice ? m_pVoice->m_VoiceId : BSND_CHOOSE_CHANNEL;
    bSnd_VoicePlay("_CHAIN", fileName, static_cast<int>(CalcPitch(m_fCurrentPitch)), CalcVolume(m_fCurrentVolume),
                   CalcPan(m_fCurrentPan), offset, size, channel);
}

void bSampleChain::DropChain() { bSndDrv.m_lNumChainPatches = 0; }
