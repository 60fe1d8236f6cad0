// The arena's lights and light maps.
#pragma once

class tEvent;
class tEventHandlerNode;
class tTask;

class tLightManager {
public:
    // Registers the event handler and creates the tasks "Light Manager
    // Update" and "Light Manager Draw".
    tLightManager();
    tLightManager(const tLightManager&) = delete;
    tLightManager& operator=(const tLightManager&) = delete;

    // Unlinks and frees the inventory "lightmaps".
    void DumpInventory();

    static void Update(tTask* task, float time, float dt);
    static void Draw(tTask* task, float time, float dt);
    static int EventHandler(tEvent* event);

    tEventHandlerNode* m_pEventHandler = nullptr;
    tTask* m_pUpdateTask = nullptr;
    tTask* m_pDrawTask = nullptr;
};

extern tLightManager* pLightManager;
