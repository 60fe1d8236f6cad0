// The whoosh of a released puck, which follows it until it touches
// something, and the scrape of a puck sliding along the boards.
#pragma once

#include "Global/src/ai/aipuck.h"

class bRegion;
class bSample;
struct bVector3;

class cPuckTravelSound {
public:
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
};
