// The replay system's front door: its packet handlers, event handler and
// the way out of playback.
#pragma once

#include "Global/src/replay/ReplayBuffer.h"

class tEvent;
class tEventHandlerNode;

class tPropReplayHandler : public tReplayPacketHandler {
public:
    // While above 0, prop packets are stored every frame.
    int nForceStorePacket = 0;
};

class tReplayInterface {
public:
    tReplayInterface();
    tReplayInterface(const tReplayInterface&) = delete;
    tReplayInterface& operator=(const tReplayInterface&) = delete;

    static int EventHandler(tEvent* event);
    // Leaves replay playback; every handler returns to live play.
    void ExitReplay();
    // Recording starts again that many seconds on; the buffer keeps no
    // frames yet, so there is nothing to start.
    void StartRecording(float delay) { (void)delay; }

    tEventHandlerNode* m_pEventHandler = nullptr;
    int m_bInReplay = 0;
};

extern tReplayInterface* pReplay;
extern tPropReplayHandler* pPropReplayHandler;
