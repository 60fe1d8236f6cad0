// The game's sound: effects, crowd, music and commentary over the sound
// library.
#pragma once

#include "Global/src/sound/SFXManager.h"

class tClock;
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
    // Counts down from 9999 s of game time; the sound layer's rate limits
    // read it.
    tClock* m_pSoundClock = nullptr;
};

extern tSound* pSound;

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
