// The loaded effect description files, one per region slot.
#pragma once

class EffectSystem {
public:
    static constexpr int NUM_REGIONS = 8;
    static constexpr int PATH_SIZE = 64;

    // Starts loading an effects file into a free slot; its handle (1 to
    // NUM_REGIONS), or -1 when every slot is taken.
    int Effects_LoadRegion(char* path);
    // Region 0 unloads every file.
    void Effects_UnLoadRegion(int region);
    int NumLoadedRegions() const;

    bool m_abUsed[NUM_REGIONS] = {};
    char m_aszPath[NUM_REGIONS][PATH_SIZE] = {};
};

extern EffectSystem gEffectsSystem;
