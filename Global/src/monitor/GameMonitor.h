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
    // The puck carrier's attacking situation (a tPlayerSituation) as of the
    // last update; the shot, pass and goalie decisions read it.
    int mCurrentSituation = 0;
};

extern tGameMonitor* pGameMonitor;
