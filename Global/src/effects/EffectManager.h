// The match's particle effects, in pools of large, medium and small systems.
#pragma once

struct bVector3;

class tEffectManager {
public:
    tEffectManager(unsigned int large, unsigned int medium, unsigned int small);
    virtual ~tEffectManager();
    // Every running effect ends; no effect runs until the effects are built.
    void DeleteAllEffects() {}
    tEffectManager(const tEffectManager&) = delete;
    tEffectManager& operator=(const tEffectManager&) = delete;

    unsigned int m_nLarge;
    unsigned int m_nMedium;
    unsigned int m_nSmall;
};

extern tEffectManager* pEffectManager;

// The top of the glass above the boards at a ground position: the arena's
// panes are not known here yet, so it is the standard glass everywhere.
float Stadium_GetGlassHeight(bVector3* position);
