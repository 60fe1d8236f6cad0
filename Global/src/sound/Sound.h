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
// replay records and arena scripts, so they are fixed; only the ones the
// physics reports are named so far.
enum tSoundEventType {
    ET_SE_NONE = 0,
    ET_SE_PUCKHITBOARDS_LOW = 2,
    ET_SE_PUCKHITGLASS = 3,
    ET_SE_PUCKHITICE = 5,
    ET_SE_ANIM_PUCK_HIT_POST = 7,
    ET_SE_ANIM_PUCK_HIT_POST_SOFT = 123,
    ET_SE_ANIM_HELMET_HIT_ICE = 246,
    ET_SE_ANIM_GLOVE_HIT_ICE = 247,
    ET_SE_ANIM_STICK_HIT_ICE = 248,
    ET_SE_PUCKHITWATERBOTTLE = 270,
    ET_SE_PUCKHITBOARDS_HIGH = 476,
    _ET_SE_NUMBER_OF_EVENTS_ = 522,
};

// The game's sound-effect manager. Until the effects themselves are built a
// call plays nothing; the call is virtual so that a listener can stand in.
class tSFXManager {
public:
    virtual ~tSFXManager() {}
    // Callers without a player pass -1 for the roster number and the side.
    virtual void PlaySoundEffect(tSoundEventType type, const bVector3& position, unsigned int intensity,
                                 int rosterNumber, int side)
    {
        (void)type;
        (void)position;
        (void)intensity;
        (void)rosterNumber;
        (void)side;
    }
};

// Null while no sound-effect manager exists; callers then play nothing.
inline tSFXManager* pSndFX = nullptr;
