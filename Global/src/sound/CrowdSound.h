// The arena crowd heard: loops that follow five emotions, cheers and groans,
// and the crowd's streams from its cartridge.
#pragma once

#include <cstdint>

#include "bSound/src/Psx2/bJukebox.h"
// The volume categories (tCategoryType) are the library's own.
#include "bSound/src/Psx2/bSoundData.h"
#include "bWare/inc/bTArray.h"

class bSample;
class bSlot;
class tClock;
class tEvent;
class tEventHandlerNode;
struct tFETeam;
struct tGameData;

enum eEmotionType {
    EMOTION_EXCITEMENT = 0,
    EMOTION_ANTICIPATION = 1,
    EMOTION_DISAPPOINTMENT = 2,
    EMOTION_ANGER = 3,
    EMOTION_PLEASED = 4,
    EMOTION_SIZE = 5,
};

enum eStreamCategory {
    eCJ_AMBIENT = 0,
    eCJ_INTRO_HOME = 1,
    eCJ_INTRO_AWAY = 2,
    eCJ_GOAL_HOME = 3,
    eCJ_GOAL_AWAY = 4,
    eCJ_RALLY = 5,
    eCJ_PERIOD_END = 6,
    eCJ_DISAPPOINTED = 7,
    eCJ_BIG_GOAL_HOME = 8,
    eCJ_MILD_ANGER = 9,
    eCJ_ORGAN_CLAP = 10,
    eCJ_HECKLE_HIT = 11,
    eCJ_HECKLE_SHOOT = 12,
    eCJ_HECKLE_CLEAR_IT = 13,
    eCJ_HECKLE_GENERIC = 14,
    eCJ_SIZE = 15,
};

// The tune value of PlayStream that means "the next one in rotation".
constexpr unsigned int CROWD_NEXT_TUNE = 5;

// The samples one emotion sounds through. Element 0 of each array is the
// region's own sample; the rest are clones the bank owns.
struct tCrowdSampleBank {
    tCrowdSampleBank() = default;
    ~tCrowdSampleBank();
    tCrowdSampleBank(const tCrowdSampleBank&) = delete;
    tCrowdSampleBank& operator=(const tCrowdSampleBank&) = delete;

    bSample* Loop(unsigned int i) { return i < m_nLoopSampleCount ? m_pLoopSampleArray[int(i)] : nullptr; }
    bSample* OneShot(unsigned int i)
    {
        return i < m_nOneShotSampleCount ? m_pOneShotSampleArray[int(i)] : nullptr;
    }

    bTArray<bSample> m_pLoopSampleArray;
    bTArray<bSample> m_pOneShotSampleArray;
    bool m_bIsClonedBank = false;
    unsigned int m_nLoopSampleCount = 0;
    unsigned int m_nOneShotSampleCount = 0;
    unsigned int m_nNextSampleToPlay = 0;
    float m_fLastOneShotTrigger = 1000000.0f;
    float m_nTriggerFrequency = 500.0f;
};

// The tunes of one cartridge category that serve one stream category.
struct tCrowdStreamSet {
    unsigned int m_nCategoryNum = 0;
    unsigned int m_nStreamCount = 0;
    float m_fStreamVolume = 1.0f;
    unsigned int m_nFadeTime = 0;
    unsigned int m_streamPosArray[JUKEBOX_MAX_TUNES] = {};
    unsigned int m_nNextStreamToPlay = 0;
};

// Tuning, by stream category and by emotion.
extern float gStreamVolumes[eCJ_SIZE];
extern unsigned int gStreamFades[eCJ_SIZE];
extern const float gEmotionStart[EMOTION_SIZE];
extern const float gEmotionMinimum[EMOTION_SIZE];
extern const float gEmotionMaximum[EMOTION_SIZE];
extern const float gEmotionRaise[EMOTION_SIZE];
extern const float gEmotionDrain[EMOTION_SIZE];
extern float gCrowdStreamVolumeScale;
extern float gCrowdInMemoryVolumeScale;
extern float gRallyCheerDelayInSeconds;

class tCrowdSound {
public:
    tCrowdSound();
    ~tCrowdSound();
    tCrowdSound(const tCrowdSound&) = delete;
    tCrowdSound& operator=(const tCrowdSound&) = delete;

    void InitializeTKBCrowd(const char* cartridge, const char* region, bSlot* slot);
    void InitializePondCrowd(const char* cartridge, const char* region, bSlot* slot, bSlot* altSlot);
    void InitializeParkCrowd(const char* cartridge, const char* region, bSlot* slot, bSlot* altSlot);
    void InitializeRollerCrowd(const char* cartridge, const char* region, bSlot* slot, bSlot* altSlot);

    void Update(float dt);
    void UpdateEmotions(float dt);
    void ResetEmotions();
    void ResetFrequencyTimers();
    void ProcessEvent(int reaction, float amount);
    void PlayStream(eStreamCategory category, unsigned int tune);
    void AlternatePlayStream(eStreamCategory category);
    void Pause(bool pause);
    void Stop();
    void Close();
    void SetOn(bool on);
    void SetCrowdVolume(float volume);
    void SetCrowdCategory(tCategoryType category);

    // The stream set of a category from the main player's cartridge
    // categories whose names start with the prefix; with a tune prefix, just
    // the first tune whose name starts with it.
    void StoreStreamReferences(eStreamCategory category, const char* prefix, float volume, unsigned int fadeMs,
                               bool randomStart, const char* tunePrefix);
    // An emotion's loop or one-shots from the crowd region's samples whose
    // names start with the prefix.
    void CreateBankClones(eEmotionType emotion, const char* prefix, unsigned int count, bool oneShot);

    // The reactions to game events; works on m_pCrowdInstance, answers 0.
    static int EventHandler(tEvent* event);

    // The abbreviation whose tune is the home side's goal song: its own for
    // a league team, a borrowed league team's for the teams without one.
    static const char* GoalSongAbbreviation(const tFETeam* team);
    // The team-table index of the league team whose song a team identifier
    // borrows (the team itself for 0-29).
    static unsigned int GoalSongTeamIndex(unsigned int teamId);

    // The anticipation floor with the puck carried at that distance from
    // the net it attacks; the default beyond the range where it builds.
    static float AnticipationFloor(float distance, bool behindNet, float defaultFloor);

    // The crowd that exists, null when none.
    static tCrowdSound* m_pCrowdInstance;
    static bool m_bCrowdOn;

    float m_fEmotionTarget[EMOTION_SIZE] = {};
    float m_fEmotionMinimum[EMOTION_SIZE] = {};
    float m_fEmotionMaximum[EMOTION_SIZE] = {};
    float m_fEmotionCurrent[EMOTION_SIZE] = {};
    float m_fEmotionRaisePerSecond[EMOTION_SIZE] = {};
    float m_fEmotionDrainPerSecond[EMOTION_SIZE] = {};
    bool m_bEmotionLocked[EMOTION_SIZE] = {};
    float m_bEmotionLockedMaxVolume[EMOTION_SIZE] = {};
    float m_fEmotionBoostAmount[EMOTION_SIZE] = {};
    float m_fEmotionMinimumDefault[EMOTION_SIZE] = {};
    float m_fEmotionDrainDefault[EMOTION_SIZE] = {};
    float m_fEmotionRaiseDefault[EMOTION_SIZE] = {};
    float m_fVolume = 1.0f;
    char m_szCrowdRegion[255] = {};
    bool m_bInitialized = false;
    bool m_bPaused = false;
    bool m_bStarted = false;
    bool m_bStartDelayedSamples = false;
    uint32_t m_nDelayedSampleStartCount = 0;
    uint32_t m_nDelayedSampleLastTick = 0;
    tEventHandlerNode* m_pEventHandler = nullptr;
    tClock* m_pRallyClock = nullptr;
    float m_fLastAnticipateHackTime = 0.0f;
    float m_fLastDisappointHackTime = 0.0f;
    float m_fLastHeckleTime = 0.0f;
    float m_fGenericHeckleTime = 0.0f;
    int32_t m_nTriggerCheerCount = 0;
    tClock* m_pCheerClock = nullptr;
    cJukeboxPlayer* m_pJukeBox = nullptr;
    cJukeboxPlayer* m_pAlternateJukeBox = nullptr;
    tCrowdStreamSet* m_arryCrowdStream[eCJ_SIZE] = {};
    tCrowdSampleBank m_arryCrowdBank[EMOTION_SIZE];
    bSample* m_pAmbientSample = nullptr;

private:
    void InitializeOutdoorCrowd(const char* cartridge, const char* region, bSlot* slot, bSlot* altSlot);
    void OpenPlayers(const char* cartridge, const char* region, bSlot* slot, bool alternate, bSlot* altSlot);
    void PlayOneShot(eEmotionType bank, float amount);
    void PlaySetOn(cJukeboxPlayer* player, eStreamCategory category, unsigned int tune);
    void ArmDelayedStart(bool armed);
    void UpdateHeckles();
    void RemoveHandler();
    void ReleaseStreamSets();

    // The match's live score and period, null without a match.
    static tGameData* LiveGameData();

    // Reactions of the event table (CrowdReactions.cpp).
    void Start();
    void Lock(eEmotionType emotion, float level);
    bool GroanGatePasses();
    void ReactToEvent(tEvent* event);
    void ReactToShotResult(tEvent* event);
    void ReactToWhistle(tEvent* event);
};
