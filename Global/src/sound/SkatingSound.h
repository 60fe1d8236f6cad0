// Skate turns, stops and scrapes from small sets of samples, each cut off
// after a time that grows with the movement's strength.
#pragma once

#include "Global/src/sound/SFXManager.h"

class bRegion;

class cSkatingSound {
public:
    cSkatingSound();
    cSkatingSound(const cSkatingSound&) = delete;
    cSkatingSound& operator=(const cSkatingSound&) = delete;

    // The arena's skating region; null leaves every set empty.
    void GetIceSkateReferences(bRegion* region);
    void ReleaseReferences();
    void Play(tSoundEventType type, float intensity, const bVector3& pos);
    void Update();
};
