// The match's particle effects, in pools of large, medium and small systems.
#pragma once

struct bVector3;
class tTask;

class tEffectManager {
public:
    tEffectManager(unsigned int large, unsigned int medium, unsigned int small);
    virtual ~tEffectManager();
    // Every running effect ends; no effect runs until the effects are built.
    void DeleteAllEffects() {}
    tEffectManager(const tEffectManager&) = delete;
    tEffectManager& operator=(const tEffectManager&) = delete;

    // The frame's hook for the effect passes of the two sides (their
    // markers and indicators); the particle effects have none yet.
    static void Render(tTask* task, float time, float dt);
    static tTask* pRenderTask;

    unsigned int m_nLarge;
    unsigned int m_nMedium;
    unsigned int m_nSmall;
};

extern tEffectManager* pEffectManager;

// The top of the glass above the boards at a ground position: the arena's
// panes are not known here yet, so it is the standard glass everywhere.
float Stadium_GetGlassHeight(bVector3* position);
