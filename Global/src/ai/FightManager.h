// Fights between two players: the fight record and its event handler.
#pragma once

class tEvent;
class tEventHandlerNode;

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

    tEventHandlerNode* m_pEventHandler = nullptr;
    void* m_pFightRecord = nullptr;
};

extern tFightManager* pFightManager;
