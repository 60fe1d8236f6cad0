// The fans of each side as the arena's events move them. Their animation
// choices and the crowd's replay are not built yet: a group keeps its
// excitement and the last point of the boards it leant over.
#pragma once

#include "bWare/inc/bVector.h"

class cDefaultCrowdGroupController {
public:
    explicit cDefaultCrowdGroupController(int team) : nTeam(team) {}

    // The fans near that point of the boards lean over.
    void Overboard(bVector3 position);

    int nTeam;                          // 0 home, 1 away
    float fExcitement = 0.0f;
    float fExcitementBeforeGoal = 0.0f; // as the last goal found it
    float fLastGoalTime = 0.0f;
    bVector3 vLastOverboard;
    int nOverboards = 0;
    // The arena script has set the fans' mood itself; the match leaves it.
    bool DontUpdateExcitement = false;
    // Waves asked for by the arena script, for the crowd to start.
    int nWavesRequested = 0;
    void StartWave() { ++nWavesRequested; }
};

// While set the crowd keeps its pose.
extern bool FreezeCrowd;

extern cDefaultCrowdGroupController HomeFans;
extern cDefaultCrowdGroupController AwayFans;

// The crowd's per-match memory and replay handler, let go at the arena's
// tear-down.
void RemoveCrowdMemory();
void DeleteCrowdReplayHandler();
