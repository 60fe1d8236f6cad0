// Records the frame's sound effects and the puck's travel sound into the
// replay buffer and plays them again during replays.
#pragma once

#include "Global/src/replay/ReplayBuffer.h"

struct bVector3;

class cSoundReplayHandler : public tReplayPacketHandler {
public:
    cSoundReplayHandler();

    void StoreSoundEvent(unsigned int type, const bVector3& pos, unsigned int intensity);
    void StorePuckTravelStart(bool onFire, float volume);
    void StorePuckTravelPosition(const bVector3& pos);
    void StorePuckTravelStop();
    // Once a frame, at the end of the sound task.
    void SendPacketsForFrame();
};

// Made by the replay interface; null until then, and every caller checks.
extern cSoundReplayHandler* pSoundReplayHandler;
