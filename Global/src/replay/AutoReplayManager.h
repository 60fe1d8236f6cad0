// Automatic replays of the match's best moments; one per match.
#pragma once

class cAutoReplayManager {
public:
    cAutoReplayManager();
    ~cAutoReplayManager();
    cAutoReplayManager(const cAutoReplayManager&) = delete;
    cAutoReplayManager& operator=(const cAutoReplayManager&) = delete;
    void Init() {}
};

extern cAutoReplayManager* pAutoReplayManager;
