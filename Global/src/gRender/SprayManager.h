// Skate spray: updated and drawn only in game.
#pragma once

class tTask;

class tSprayManager {
public:
    // The tasks "Update Skate Spray" and "Render Skate Spray".
    tSprayManager();
    ~tSprayManager();
    tSprayManager(const tSprayManager&) = delete;
    tSprayManager& operator=(const tSprayManager&) = delete;

    static void Update(tTask* task, float time, float dt);
    static void Render(tTask* task, float time, float dt);

    tTask* m_pUpdateTask = nullptr;
    tTask* m_pRenderTask = nullptr;
};

extern tSprayManager* pSprayManager;

// Spray is drawn only while set; the arena's per-frame work clears it.
extern int bDrawSpray;
