// Fights between two players: the fight record and its event handler.
#pragma once

#include "bWare/inc/bVector.h"

class tEvent;
class tEventHandlerNode;
class tPlayer;

enum tFightState : int {
    FS_NOT_STARTED = 0,
    FS_INITIALIZED = 1,
    FS_GRAB_SEQUENCE = 2,
    FS_ACTIVE = 3,
    FS_TIMEOUT = 4,
    FS_WINNER = 5,
    FS_OVER = 6,
};

// The fight under way. Until fights are staged there is none.
struct tFight {
    tFightState eFightState = FS_NOT_STARTED;
};

class tFightManager {
public:
    tFightManager();
    // Leaves the event bus and frees the fight record.
    ~tFightManager();
    tFightManager(const tFightManager&) = delete;
    tFightManager& operator=(const tFightManager&) = delete;

    static int EventHandler(void* manager, tEvent* event);
    // One match step of the fight under way.
    void MonitorFight(float dt);
    // The fighter of a side; nobody while no fight is staged.
    tPlayer* GetFighter(int side) const
    {
        (void)side;
        return nullptr;
    }
    // The fighters get their own looks back when the fight's cinematic
    // starts; with nobody staged there is nothing to give back.
    void CleanupAfterFight() {}

    // Between its start and its end (FS_INITIALIZED to FS_WINNER).
    bool IsFightInProgress() const
    {
        return pCurrentFight != nullptr && pCurrentFight->eFightState > FS_NOT_STARTED &&
               pCurrentFight->eFightState < FS_OVER;
    }

    tEventHandlerNode* m_pEventHandler = nullptr;
    void* m_pFightRecord = nullptr;
    tFight* pCurrentFight = nullptr;
    bVector2 vLocation{0.0f, 0.0f};  // where the fight is staged
};

extern tFightManager* pFightManager;
