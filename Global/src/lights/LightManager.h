// The arena's lights and light maps.
#pragma once

#include "bWare/inc/bVector.h"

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
    // The arena's ambient light map, by the front end's arena number.
    void LoadAmbientLightMap(unsigned int arenaIndex);

    static void Update(tTask* task, float time, float dt);
    static void Draw(tTask* task, float time, float dt);
    static int EventHandler(tEvent* event);

    // out = the point relative to m's translation, in m's axes (the first
    // three rows), less offset when one is given.
    static void Localize(bVector3& out, bVector3& point, bMatrix4x4& m, bVector3* offset);
    // A zero vector has no direction: it becomes (0, 0, 1).
    static void vScaleTo(bVector3& v, float length);

    tEventHandlerNode* m_pEventHandler = nullptr;
    tTask* m_pUpdateTask = nullptr;
    tTask* m_pDrawTask = nullptr;
};

extern tLightManager* pLightManager;
