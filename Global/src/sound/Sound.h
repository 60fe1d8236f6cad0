// The game's sound: effects, crowd, music and commentary over the sound
// library.
#pragma once

#include "bWare/inc/bVector.h"

class tEvent;
class tEventHandlerNode;
class tTask;

class tSound {
public:
    // Sets the sound path and starts the sound library and its streams.
    tSound();
    tSound(const tSound&) = delete;
    tSound& operator=(const tSound&) = delete;

    // The event handler, the music manager, the saved settings and the sound
    // clock; needs the clock manager.
    void Initialize();
    // Stops music, commentary, announcers and crowd and unloads the arena's
    // sound regions.
    void CleanupAfterGame();
    static void Update(tTask* task, float time, float dt);
    static int EventHandler(tEvent* event);

    const char* m_szSoundPath = nullptr;
    bool m_bInitialized = false;
    int m_nArenaRegionsLoaded = 0;
    tEventHandlerNode* m_pEventHandler = nullptr;
};

extern tSound* pSound;

// The numbered one-shot sound events. The values are carried by sample data,
// replay records and arena scripts, so they are fixed; only the ones the game
// plays so far are named.
enum tSoundEventType {
    ET_SE_NONE = 0,
    ET_SE_PUCKHITBOARDS_LOW = 2,
    ET_SE_PUCKHITGLASS = 3,
    ET_SE_ANIM_PUCKHITPLAYERPAD = 4,
    ET_SE_PUCKHITICE = 5,
    ET_SE_ANIM_PUCK_HIT_POST = 7,
    ET_SE_GUARD_PUCK = 10,
    ET_SE_PUCKHITGOALIEMASK = 12,
    ET_SE_GOAL = 20,
    ET_SE_HIT_ATTEMPTED = 22,
    ET_SE_PASSCOMPLETED = 27,
    ET_SE_ANIM_SLAPSHOT = 33,
    ET_SE_ANIM_DEFLECTION = 34,
    ET_SE_ANIM_PUNCH_CONNECTED = 45,
    ET_SE_ANIM_BIG_HIT2_FRONT = 52,
    ET_SE_ANIM_BIG_HIT2_LEFT = 53,
    ET_SE_ANIM_BIG_HIT2_RIGHT = 54,
    ET_SE_ANIM_BIG_HIT2_BACK = 55,
    ET_SE_ANIM_BIG_HIT1_FRONT = 56,
    ET_SE_ANIM_BIG_HIT1_LEFT = 57,
    ET_SE_ANIM_BIG_HIT1_RIGHT = 58,
    ET_SE_ANIM_BIG_HIT1_BACK = 59,
    ET_SE_ANIM_HIT_BOARDS_FRONT = 60,
    ET_SE_ANIM_HIT_BOARDS_BACK = 61,
    ET_SE_ANIM_HIT_SMALL_F = 62,
    ET_SE_ANIM_HIT_SMALL_L = 63,
    ET_SE_ANIM_HIT_SMALL_B = 64,
    ET_SE_ANIM_HIT_SMALL_R = 65,
    ET_SE_ANIM_STUMBLE_FROM_F = 66,
    ET_SE_ANIM_STUMBLE_FROM_L = 67,
    ET_SE_ANIM_STUMBLE_FROM_B = 68,
    ET_SE_ANIM_STUMBLE_FROM_R = 69,
    ET_SE_ANIM_HIT_OVER_BOARDS_FRONT = 70,
    ET_SE_ANIM_HIT_OVER_BOARDS_BACK = 71,
    ET_SE_PUCKHITGOALIEPAD = 77,
    ET_SE_PUCKHITGOALIEGLOVE = 79,
    ET_SE_PUCKHITGOALIEBLOCKER = 80,
    ET_SE_PUCKHITGOALIECHEST = 81,
    ET_SE_PUCKHITGOALIESTICK = 82,
    ET_SE_ANIM_GOALIE_POKE = 122,
    ET_SE_ANIM_PUCK_HIT_POST_SOFT = 123,
    ET_SE_ANIM_HIP_CHECK = 165,
    ET_SE_ANIM_PULL_DOWN = 166,
    ET_SE_ANIM_WRISTSHOT = 207,
    ET_SE_BACKHANDSHOT = 208,
    ET_SE_DUMPRELEASED = 219,
    ET_SE_ANIM_DEKE = 239,
    ET_SE_ANIM_STICK_SCRAPE = 242,
    ET_SE_ANIM_HELMET_HIT_ICE = 246,
    ET_SE_ANIM_GLOVE_HIT_ICE = 247,
    ET_SE_ANIM_STICK_HIT_ICE = 248,
    ET_SE_HOTSPOTSHOT = 249,
    ET_SE_PUCKHITWATERBOTTLE = 270,
    ET_SE_POKECHECK = 282,
    ET_SE_CLOCK_COUNT_TONE = 287,
    ET_SE_MENU_SEA_ROSTER_DISAPPEAR = 354,
    ET_SE_BLOCK_PASS = 473,
    ET_SE_PUCKHITPLAYERSTICK = 474,
    ET_SE_PUCKHITBOARDS_HIGH = 476,
    ET_SE_ANIM_DEKE_SUCCESSFUL = 477,
    ET_SE_BLOCK_SHOT = 478,
    _ET_SE_NUMBER_OF_EVENTS_ = 522,
};

// One request to play a numbered sound, as the manager received it.
struct tSoundRequest {
    tSoundEventType type;
    bVector3 position;
    unsigned int level;
    int rosterNumber;
    int side;
};

// The game's sound-effect manager. Until the effects themselves are built a
// request plays nothing: the manager keeps the latest requests, so that the
// game's choices of sound can be checked, and the call stays virtual so that
// a listener can stand in.
class tSFXManager {
public:
    static constexpr int MAX_KEPT_REQUESTS = 32;

    virtual ~tSFXManager() {}
    // Callers without a player pass -1 for the roster number and the side.
    virtual void PlaySoundEffect(tSoundEventType type, const bVector3& position, unsigned int intensity,
                                 int rosterNumber, int side);
    // Whether an animation's sound is kept to people near the puck. The hits
    // and falls always sound wherever they happen; every other animation
    // sound of a computer player away from the play would only be noise.
    static bool AnimSoundEffectDoCapRange(tSoundEventType type);

    // Requests since the last clear, and the k-th latest of those kept
    // (0 the latest); null beyond them.
    int NumRequests() const { return m_nRequests; }
    const tSoundRequest* Request(int k) const;
    void ClearRequests() { m_nRequests = 0; }

private:
    tSoundRequest m_aRequests[MAX_KEPT_REQUESTS];
    int m_nRequests = 0;
};

// Where the sounds of the whole rink (the whistle, the clock) are placed.
extern const bVector3 g_vCenterOfIce;

// Null while no sound-effect manager exists; callers then play nothing.
inline tSFXManager* pSndFX = nullptr;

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
