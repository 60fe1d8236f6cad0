// The whoosh of a released puck, which follows it until it touches
// something, and the scrape of a puck sliding along the boards.
#pragma once

#include "Global/src/ai/aipuck.h"

class bRegion;
class bSample;
struct bVector3;

// How close to the boards, and how nearly along them, a sliding puck must be
// to scrape.
extern float g_fPuckScrapeBoardsDistance;
extern float g_fPuckScrapeDotProdThreshhold;

class cPuckTravelSound {
public:
    static constexpr int NUM_BOARD_SAMPLES = 4;

    cPuckTravelSound();
    ~cPuckTravelSound();
    cPuckTravelSound(const cPuckTravelSound&) = delete;
    cPuckTravelSound& operator=(const cPuckTravelSound&) = delete;

    // The arena's common region; null forgets every sample.
    void GetPuckTravelReferences(bRegion* region);
    void StartTravel(tReleaseType release, bool onFire);
    void Update();
    void Pause(bool pause);

    // Playback of recorded travel.
    void ReplayStartTravel(bool onFire, float volume);
    void ReplayUpdateTravel(bVector3& pos);
    void ReplayStopTravel();

    bool m_bPBHInitialized = false;
    bSample* m_pPuckTravelNormalSample = nullptr;
    bSample* m_pPuckTravelOnFireSample = nullptr;
    bSample* m_pActivePuckTravelSample = nullptr;
    bSample* m_pActivePuckOnBoardSample = nullptr;
    float m_fLastSpeedOfPuck = 0.0f;
    bool m_bPuckSampleOn = false;
    bSample* m_pPuckBoardHitSample[NUM_BOARD_SAMPLES] = {};
    bSample* m_pLastPuckBoardSample = nullptr;
    unsigned char m_nLastPuckBoardIndex = 0;

private:
    void UpdateBoardScrape();
};
