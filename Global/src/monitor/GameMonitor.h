// Turns the play of a match into commentary topics and story lines.
#pragma once

class tTask;

class tGameMonitor {
public:
    // Creates the task "Play Monitor".
    tGameMonitor();
    ~tGameMonitor();
    tGameMonitor(const tGameMonitor&) = delete;
    tGameMonitor& operator=(const tGameMonitor&) = delete;

    static void Update(tTask* task, float time, float dt);

    tTask* m_pTask = nullptr;
};

extern tGameMonitor* pGameMonitor;
