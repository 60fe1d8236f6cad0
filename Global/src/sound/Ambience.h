// The arena's background life (loops that swell and fade, one-shots now and
// then) and the log of the match's goals.
#pragma once

class bSample;
struct bVector3;

class cAmbienceSE {
public:
    cAmbienceSE();
    cAmbienceSE(const cAmbienceSE&) = delete;
    cAmbienceSE& operator=(const cAmbienceSE&) = delete;

    int CreateLoopingObject(bSample* sample, float freqOn, float freqOnMod, float freqOff, float freqOffMod,
                            float volumeOn, float volumeOnMod, float volumeOff, float volumeOffMod,
                            float fadeInSeconds, float fadeOutSeconds, bVector3* pos);
    void CreateOneShotObject(float freq, float freqMod, float volume, float volumeMod);
    void AddOneShotSample(bSample* sample, bVector3* pos);
    void Update();
    void Pause(bool pause);
    void Cleanup();
    void InitializeStadiumAmbience() {}
};

extern cAmbienceSE g_AmbienceSE;

class cGoalTimeKeeper {
public:
    void LogGoal(int side);
};

extern cGoalTimeKeeper gGoalTimeKeeper;
