// Skate turns, stops and scrapes from small sets of samples, each cut off
// after a time that grows with the movement's strength.
#pragma once

#include "Global/src/sound/SFXManager.h"

class bRegion;
class bSample;

// The intensity at which the long variant of a movement is chosen, and the
// one that gives a second of sound.
constexpr float SkatingSoundLongShortSelectionSet = 30.0f;

struct sSkateSample {
    bSample* pSample = nullptr;
    float fStopTime = 0.0f;             // milliseconds the sample may sound
    unsigned int nStartFrameCount = 0;  // CPU ticker at the start
    bool bIsPlaying = false;
};

struct cSkateSampleSet {
    static constexpr int MAX_SAMPLES = 4;

    sSkateSample m_SkateSample[MAX_SAMPLES];
    unsigned int m_nLastUsedSampleId = 0;  // turns the samples in order
    int m_nNumSamples = 0;
};

class cSkatingSound {
public:
    static constexpr int MAX_SETS = 8;

    cSkatingSound();
    cSkatingSound(const cSkatingSound&) = delete;
    cSkatingSound& operator=(const cSkatingSound&) = delete;

    // The arena's skating region; null leaves every set empty.
    void GetIceSkateReferences(bRegion* region);
    void ReleaseReferences();
    void Play(tSoundEventType type, float intensity, const bVector3& pos);
    void Update();

    cSkateSampleSet m_SkateSampleSet[MAX_SETS];
    int m_nNumSets = 0;
    int m_nSkateShortTurnSetId = 0;
    int m_nSkateTurnLongTurnSetId = 0;
    int m_nSkateStopShortSetId = 0;
    int m_nSkateStopLongSetId = 0;
    int m_nSkateScrapeShortSetId = 0;
    int m_nSkateScrapeLongSetId = 0;
    int m_nSkateScrapeSlideShortSetId = 0;
    int m_nSkateScrapeSlideLongSetId = 0;

private:
    void EmptySets();
    // The next set, with the two samples of that name the region has.
    int AddSet(bRegion* region, const char* first, const char* second);
};
