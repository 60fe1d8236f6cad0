// The arena's background life (loops that swell and fade, one-shots now and
// then) and the log of the match's goals.
#pragma once

#include <cstdint>

#include "bWare/inc/bList.h"
#include "bWare/inc/bVector.h"

class bSample;
class tClock;

enum eAMBLOOPSTATE {
    eAL_UNKNOWN = 0,
    eAL_ATTACK = 1,   // fading in
    eAL_SUSTAIN = 2,  // sounding
    eAL_DECAY = 3,    // fading out
    eAL_WAITING = 4,  // quiet
};

// A looping sample that never stops: its volume swells and fades in turn.
class cAmbienceLooping : public bTNode<cAmbienceLooping> {
public:
    cAmbienceLooping() = default;
    virtual ~cAmbienceLooping();
    cAmbienceLooping(const cAmbienceLooping&) = delete;
    cAmbienceLooping& operator=(const cAmbienceLooping&) = delete;

    static void ClockCallback(unsigned long object, unsigned long unused);
    static void SampleCallback(uint32_t reason, uintptr_t sample, uintptr_t object);
    // The clock's expiry or the end of a fade moves the cycle on.
    void Advance();
    // Re-arms a done clock for the phase the object is in.
    void Update();
    void Forget();

    eAMBLOOPSTATE m_state = eAL_UNKNOWN;
    bSample* m_pSample = nullptr;
    float m_fVolumeOn = 0.0f;
    float m_fVolumeOnMod = 0.0f;
    float m_fVolumeOff = 0.0f;
    float m_fVolumeOffMod = 0.0f;
    float m_fFreqOn = 0.0f;
    float m_fFreqOnMod = 0.0f;
    float m_fFreqOff = 0.0f;
    float m_fFreqOffMod = 0.0f;
    unsigned int m_uFadeInTime = 0;   // ms
    unsigned int m_uFadeOutTime = 0;  // ms
    bVector3 m_v3Pos{0.0f, 0.0f, 0.0f};
    tClock* m_pTriggerClock = nullptr;  // owned
};

// A handful of samples of which one sounds, now and then, at its place.
class cAmbienceOneShot : public bTNode<cAmbienceOneShot> {
public:
    static constexpr int MAX_SAMPLES = 10;

    cAmbienceOneShot();
    ~cAmbienceOneShot();
    cAmbienceOneShot(const cAmbienceOneShot&) = delete;
    cAmbienceOneShot& operator=(const cAmbienceOneShot&) = delete;

    static void ClockCallback(unsigned long object, unsigned long unused);
    void Fire();
    void Update();
    void Forget();

    int m_nOneShotSampleCount = 0;
    bSample* m_pSample[MAX_SAMPLES] = {};
    bVector3 m_v3SamplePos[MAX_SAMPLES] = {};
    float m_fVolume = 0.0f;
    float m_fVolumeMod = 0.0f;
    float m_fFreq = 0.0f;     // s
    float m_fFreqMod = 0.0f;  // s
    tClock* m_pTriggerClock = nullptr;  // owned
};

class cAmbienceSE {
public:
    static constexpr int NUM_OBJECTS = 5;

    cAmbienceSE();
    ~cAmbienceSE();
    cAmbienceSE(const cAmbienceSE&) = delete;
    cAmbienceSE& operator=(const cAmbienceSE&) = delete;

    // Both answer the objects left free (callers ignore it); with none free
    // nothing is made.
    int CreateLoopingObject(bSample* sample, float freqOn, float freqOnMod, float freqOff, float freqOffMod,
                            float volumeOn, float volumeOnMod, float volumeOff, float volumeOffMod,
                            float fadeInSeconds, float fadeOutSeconds, bVector3* pos);
    void CreateOneShotObject(float freq, float freqMod, float volume, float volumeMod);
    // Fills the one-shot object made last.
    void AddOneShotSample(bSample* sample, bVector3* pos);
    void Update();
    void Pause(bool pause);
    void Cleanup();
    void InitializeStadiumAmbience() {}

    bTList<cAmbienceOneShot> m_unusedOneShotList;
    bTList<cAmbienceOneShot> m_activeOneShotList;
    cAmbienceOneShot m_oneShotArray[NUM_OBJECTS];
    bTList<cAmbienceLooping> m_unusedLoopList;
    bTList<cAmbienceLooping> m_activeLoopList;
    cAmbienceLooping m_LoopArray[NUM_OBJECTS];
    cAmbienceOneShot* m_pLastOneShotCreated = nullptr;
};

extern cAmbienceSE g_AmbienceSE;

class cGoalTimeKeeper {
public:
    static constexpr int MAX_GOALS = 64;

    // Side 0 (home) or 1 (away); any other is not a goal of the match.
    void LogGoal(int side);

    int32_t m_nTime[MAX_GOALS] = {};  // displayed seconds since the start of the match
    int32_t m_nSide[MAX_GOALS] = {};
    int32_t m_nPeriod[MAX_GOALS] = {};
    int32_t m_nBiggestLead[2] = {};
    int32_t m_nScore[2] = {};
    int32_t m_nSideScoredLast = 0;
    int32_t m_nSideScoredOnLast = 0;
    int32_t m_nNumGoals = 0;
    int32_t m_nCurrentGoal = 0;
};

extern cGoalTimeKeeper gGoalTimeKeeper;
