/*
 * Turns skating events from the animation into short sounds. GetIceSkateReferences builds small
 * sample sets from a loaded region and remembers the index of each, Play picks a set by event type
 * and strength and starts its next sample, and Update stops samples whose time has run out. Update
 * has to be called regularly, since nothing else here ends a sound on time. The sets hold bare
 * pointers to the region's samples, so ReleaseReferences must run before that region is unloaded.
 */
#include "Global/src/sound/SkatingSound.h"

#include <initializer_list>

#include "bSound/src/Psx2/bRegion.h"
#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSoundData.h"
#include "bSound/src/Psx2/bSource.h"
#include "bWare/inc/bDebug.h"

cSkatingSound::cSkatingSound()
{
    EmptySets();
}

void cSkatingSound::EmptySets()
{
    for (cSkateSampleSet& set : m_SkateSampleSet)
        set = cSkateSampleSet();
    m_nNumSets = 0;
}

int cSkatingSound::AddSet(bRegion* region, const char* first, const char* second)
{
    // The new id is simply the count so far, so ids run from 0 in call order. There is no bounds
    // test: EmptySets must come first, and its caller's eight sets fill MAX_SETS exactly.
    const int id = m_nNumSets;
    cSkateSampleSet& set = m_SkateSampleSet[id];
    for (const char* name : {first, second}) {
        sSkateSample& entry = set.m_SkateSample[set.m_nNumSamples++];
        entry.pSample = region->Sample(name);
        entry.bIsPlaying = false;
    }
    ++m_nNumSets;
    return id;
}

void cSkatingSound::GetIceSkateReferences(bRegion* region)
{
    EmptySets();
    if (region == nullptr)
        return;
    // The long turn shares the long stops' samples, and the scrapes borrow
    // the turns' and stops': the region holds only the three pairs.
    m_nSkateShortTurnSetId = AddSet(region, "SkateTurnShort01", "SkateTurnShort02");
    m_nSkateTurnLongTurnSetId = AddSet(region, "SkateStopLong01", "SkateStopLong02");
    m_nSkateStopShortSetId = AddSet(region, "SkateStopShort01", "SkateStopShort02");
    m_nSkateStopLongSetId = AddSet(region, "SkateStopLong01", "SkateStopLong02");
    m_nSkateScrapeShortSetId = AddSet(region, "SkateTurnShort01", "SkateTurnShort02");
    m_nSkateScrapeLongSetId = AddSet(region, "SkateStopLong01", "SkateStopLong02");
    m_nSkateScrapeSlideShortSetId = AddSet(region, "SkateTurnShort01", "SkateTurnShort02");
    m_nSkateScrapeSlideLongSetId = AddSet(region, "SkateStopLong01", "SkateStopLong02");
}

void cSkatingSound::ReleaseReferences()
{
    EmptySets();
}

void cSkatingSound::Play(tSoundEventType type, float intensity, const bVector3& pos)
{
    // With no sets loaded the set ids may still hold old values or zeros, so they must not be
    // used.
    if (m_nNumSets == 0)
        return;
    // Strength 29 takes the short set and 30 the long one.
    const bool shortOne = intensity < SkatingSoundLongShortSelectionSet;
    int setId;
    switch (type) {
    case ET_SE_ANIM_SKATE_STRIDE_SLIDE:
        setId = shortOne ? m_nSkateScrapeSlideShortSetId : m_nSkateScrapeSlideLongSetId;
        break;
    case ET_SE_ANIM_SKATE_SCRAPE:
        setId = shortOne ? m_nSkateScrapeShortSetId : m_nSkateScrapeLongSetId;
        break;
    case ET_SE_ANIM_SKATE_STOP:
        setId = shortOne ? m_nSkateStopShortSetId : m_nSkateStopLongSetId;
        break;
    case ET_SE_ANIM_SKATE_TURN:
        setId = shortOne ? m_nSkateShortTurnSetId : m_nSkateTurnLongTurnSetId;
        break;
    default:
        // setId has no value for other events, so they must leave here.
        return;
    }
    cSkateSampleSet& set = m_SkateSampleSet[setId];
    // This also keeps the modulo below from dividing by zero.
    if (set.m_nNumSamples <= 0)
        return;
    // The stored number is the next sample to use, not the last. With two samples it goes 0, 1,
    // then 2 % 2 = 0 again.
    const unsigned int k = set.m_nLastUsedSampleId % static_cast<unsigned int>(set.m_nNumSamples);
    set.m_nLastUsedSampleId = k + 1;
    sSkateSample& entry = set.m_SkateSample[k];
    bSample* sample = entry.pSample;
    if (sample == nullptr)
        return;
    if ((sample->m_nFlags & BSOUND_FLAG_POSITIONED) && sample->m_pSource != nullptr)
        sample->m_pSource->SetPosition(pos);
    // The flag belongs to the entry, not the sample: a sample shared by several sets has its own
    // flag and stop time in each.
    if (entry.bIsPlaying)
        sample->Stop();
    // A harder movement sounds longer: the full selection strength is one
    // second.
    entry.fStopTime = 1000.0f * intensity / SkatingSoundLongShortSelectionSet;
    // Update measures from this tick. A strength of 15 allows 15 / 30 of a second, that is 500 ms.
    entry.nStartFrameCount = bGetTicker();
    sample->Play(1.0f, 0.0f, 0.0f);
    entry.bIsPlaying = true;
}

void cSkatingSound::Update()
{
    const unsigned int now = bGetTicker();
    for (int s = 0; s < m_nNumSets; ++s) {
        cSkateSampleSet& set = m_SkateSampleSet[s];
        for (int i = 0; i < set.m_nNumSamples; ++i) {
            sSkateSample& entry = set.m_SkateSample[i];
            // Entries that are silent or still within their time are left alone.
            if (!entry.bIsPlaying || !(bGetTickerDifference(entry.nStartFrameCount, now) > entry.fStopTime))
                continue;
            if (entry.pSample != nullptr)
                entry.pSample->Stop();
            entry.bIsPlaying = false;
        }
    }
}
