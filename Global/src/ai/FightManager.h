// Fights between two players: the fight record and its event handler.
#pragma once

#include "bWare/inc/bVector.h"

class tEvent;
class tEventHandlerNode;
class tPlayer;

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

    tEventHandlerNode* m_pEventHandler = nullptr;
    void* m_pFightRecord = nullptr;
    bVector2 vLocation{0.0f, 0.0f};  // where the fight is staged
};

extern tFightManager* pFightManager;
