// The game side's door to the sound library: starts it, keeps the queue of
// sample regions to load, runs the sound of the load screen, applies the
// volume settings, answers game events with effects and music, and updates
// every sound service once a frame as the task "Update Sound".
#pragma once

#include <cstdint>

#include "Global/src/sound/CrowdSound.h"
#include "Global/src/sound/SFXManager.h"

class bRegion;
class bSample;
class bSlot;
class tClock;
class tEvent;
class tEventHandlerNode;
class tTask;
struct bVector3;

// The goal call held in memory, driven by the commentary.
enum IN_MEMORY_SENTENCE_STATE {
    SENTENCE_NOT_QUEUED = 0,
    SENTENCE_IS_LOADING = 1,
    SENTENCE_IS_PLAYING = 2,
    SENTENCE_IS_IDLE = 3,
};

// What the loads in flight are for (tSound::m_loadingState).
enum {
    SOUND_LOAD_IDLE = 0,
    SOUND_LOAD_STARTUP_DONE = 1,
    SOUND_LOAD_FRONT_END = 2,
    SOUND_LOAD_ARENA = 5,
};

class tSound {
public:
    // Starts the sound library and loads the start-up regions, waiting for
    // them.
    tSound();
    tSound(const tSound&) = delete;
    tSound& operator=(const tSound&) = delete;

    // The event handler, the music manager, the sound clock and the saved
    // settings; needs the clock manager and the task "Update Sound".
    void Initialize();
    // Stops music, commentary and crowd and unloads the arena's sound
    // regions.
    void CleanupAfterGame();
    static void Update(tTask* task, float time, float dt);
    static int EventHandler(tEvent* event);

    void UpdateVolumes();
    void ServiceRequiredRegionLoads();
    void BeginLoadScreen();
    // The load-screen sample is still playing.
    bool IsLoading();
    void QueueCrowdLoad();
    void FinalizeCrowdLoading();

    // Arena scripts.
    void Script_LoadRegion(char* name);
    void Script_UnloadRegion();
    bSample* Script_GetSampleRef(char* name);
    void Script_PlaySample(bSample* sample, bVector3* position, unsigned int flags);

    static void StringToLowerCase(char* text);
    // Every sample of every loaded region but the crowd's.
    void PauseGameSamples(bool pause);
    void CachePlayersInGame() {}

    static void bSoundCallbackFunc(uint32_t message, uintptr_t argument, uintptr_t self);
    static void SoundClockCallback(unsigned long param1, unsigned long param2);

    // Region queue. Names are appended and then one request starts the
    // first; false when the queue is full (the name is refused).
    bool QueueRegion(const char* name);
    void RequestRegionLoad();
    void IssuePendingRegionLoad();
    // Runs the library until every queued region is in (or given up).
    void WaitForAllRegions();

    // Tests only: the class-wide state, the region queue, the settings and
    // the volumes last applied back to their start-up values.
    static void ResetForTests();

    bRegion* m_pScriptRegion = nullptr;
    uint8_t m_bScriptLoadInProgress = 0;
    uint8_t m_bScriptLoadFinished = 0;
    char m_szScriptRegionName[255] = {};
    uint8_t m_bRestartClock = 0;
    tClock* m_pSoundClock = nullptr;
    uint32_t m_nPauseMusicState = 0;
    uint8_t m_bSoundLoadInProgress = 0;
    const char* m_pCommonRegionName = nullptr;
    const char* m_pCrowdRegionName = nullptr;
    const char* m_pSkatingRegionName = nullptr;
    char m_aLoadingSampleName[32] = {};
    uint8_t m_bLoadingSamplePlayed[5] = {};
    tEventHandlerNode* pEventHandler = nullptr;
    IN_MEMORY_SENTENCE_STATE m_goalSentenceState = SENTENCE_NOT_QUEUED;
    // Mirrors bInitialized for the start-up's checks.
    bool m_bInitialized = false;

    static uint8_t bInitialized;
    static uint8_t m_bLoadNextRegion;
    static uint32_t m_loadingState;
    static uint8_t m_bAllRegionLoaded;

    // Waiting passes after which a load that never arrives is given up
    // (about half a minute of fields).
    static constexpr int MAX_WAIT_PASSES = 1800;
};

extern tSound* pSound;

constexpr int SOUND_REGION_QUEUE_SIZE = 10;
constexpr int SOUND_REGION_NAME_SIZE = 255;
extern char g_szRegionQueue[SOUND_REGION_QUEUE_SIZE][SOUND_REGION_NAME_SIZE];
extern int g_nTotalRegion;
extern int g_nCurrentPos;

// "FeMusic1", "BroadcastAnnouncer", "RinkAnnouncer", "CrowdStream",
// "AmbientStream", made by the constructor.
constexpr int SOUND_NUM_STREAMING_SLOTS = 5;
extern bSlot* m_gStreamingSlots[SOUND_NUM_STREAMING_SLOTS];

extern tCrowdSound* g_pCrowdSound;

extern float g_fSfxVolume;
extern float g_fBroadcastAnnouncerVolume;
extern float g_fRinkAnnouncerVolume;
extern float g_fMusicVolume;
extern float g_fCrowdVolumeVolume;
extern float g_fSFXTuningVolume;
extern float g_fCrowdTuningVolume;
extern float g_fMusicFETuningScale;
extern float g_fMusicInGameTuningScale;
extern uint8_t g_bFrontEndMusicOn;
extern uint8_t g_bBroadcastVoiceOn;
extern uint8_t g_bPlayerSpeechOn;
extern uint8_t g_bCrowdOn;
extern uint8_t g_bFirstTimeGameStarted;

// The generic commentary topics raised from play.
enum tCommentGenericSubType {
    eCOMMENT_Scramble_InFront = 0,
    eCOMMENT_CC_Hit_HelmetOffAPlayer = 1,
    eCOMMENT_CC_GoingIntoOvertime_UserChoosesShootout = 2,
    eCOMMENT_CC_NoPenalty_HitTheGoalie = 3,
    eCOMMENT_CC_EarlyMidPeriod = 4,
    eCOMMENT_CC_MidPeriod = 5,
    eCOMMENT_CC_LateMidPeriod = 6,
};

// Posts ET_COMMENTARY_GENERIC with the topic as its sub-type; nothing
// without an event manager.
void SendCommentaryEvent(tCommentGenericSubType topic);
